/*
 * Finishes a data update after a multistep calculation: it walks a stretch of statement records
 * and turns the updated values of one to three calculations into one result per array. pqudex
 * positions the statement file and calls action until a "dn" record ends the walk. An "sf" record
 * opens a block's input and output files, "wr" moves one array, and "ef" closes the block; State
 * carries what one record leaves for the next. A handler must read all records of its action even
 * when it skips the work, because the next read starts where the last one stopped.
 */
#include "multistep/updateextrapolation.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "harray/arraycomments.hpp"
#include "harray/arraytext.hpp"
#include "harray/checkedread.hpp"
#include "harray/creation.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "harray/recordgroups.hpp"
#include "harray/statementfiles.hpp"
#include "harray/textarrays.hpp"
#include "harray/typedio.hpp"
#include "multistep/extrapolate.hpp"
#include "multistep/servants.hpp"
#include "results/rangetests.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"

namespace multistep {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQUDEX"};
constexpr std::int32_t kLongName = 70;
constexpr std::int32_t kNameLength = 12;
// Values of one array past which no allocation is tried: the product of
// seven sizes from the file could pass any 64-bit count.
constexpr std::int64_t kMostValues = std::int64_t{1} << 40;

// Tallies of grades over some set of values. State keeps three: overall for the whole walk, file
// for the current "sf" block, and initial for arrays that go to the formula-initial file.
struct Counters {
    CodeCounts codes{};
    CodeCounts least{};
    FigureCounts figures{};

    void reset(std::int32_t machf)
    {
        codes.fill(0);
        // least is lowered by std::min in add, so it has to start at the top value. A code that
        // never occurs therefore still shows machf, and codes tells whether least means anything.
        least.fill(machf);
        figures.fill(0);
    }
    void add(const Grade& g)
    {
        // Codes count from 1 and are stored from 0, so code 18 goes to index 17. A code outside
        // the range drops the grade altogether. A figs outside 0 to kMostFigures still counts
        // under its code but has no place in figures.
        if (g.code < 1 || g.code > kAgreementCodes) return;
        const auto c = static_cast<std::size_t>(g.code - 1);
        codes[c] += 1;
        least[c] = std::min(least[c], g.figs);
        if (g.figs >= 0 && g.figs <= kMostFigures) figures[static_cast<std::size_t>(g.figs)] += 1;
    }
    // Decides whether a summary is worth printing. It looks at figures alone, so grades that were
    // counted by code but had no usable figs do not make it true.
    bool anyFigures() const
    {
        return std::any_of(figures.begin(), figures.end(), [](std::int32_t n) { return n != 0; });
    }
};

}  // namespace

struct UpdateExtrapolation::State {
    // Both references are kept for the life of the object, so the call description and contsi must
    // outlive it. contsi is changed in place during the range tests.
    State(const UpdateExtrapolationCall& c, std::int32_t& cs) : call(c), contsi(cs) {}

    const UpdateExtrapolationCall& call;
    std::int32_t& contsi;
    std::int32_t n = 1;   // NMSTSL
    std::int32_t numfl = 0;
    std::int32_t machf = 6;
    std::int32_t reqf = 0;
    bool last = true;
    // Goes false when automatic accuracy is on and an extrapolated value fails its range test;
    // nothing in the walk sets it back.
    bool rtsiok = true;
    // Once set it stays set. The walk carries on, so that further problems are reported too, and
    // dn turns the flag into an error after the files are closed.
    bool arithmetic = false;
    // Number of summaries printed so far. It decides which summary has its lines kept and whether
    // an overall one is printed at the end.
    std::int32_t summaries = 0;
    Counters overall, file, initial;

    int fiUnit = 0;       // "SUIUN"
    bool fiOpen = false;
    int psUnit = 0;       // "UNPSIM"
    bool psOpen = false;

    // True while the action just finished was a "cv". The next action must then be a write, which
    // uses range; action resets the flag after that write.
    bool previousCv = false;
    bool pending3t = false;
    tables::UpdateRangeRecord range;

    // The current "sf" block.
    std::int32_t rdfn = 0, wrfn = 0;
    char form = ' ';
    // False means that the block's arrays are still read, for the post-simulation copy, but no
    // text file is opened or written.
    bool writeText = true;
    // Set for a block whose output is not produced. Its records are still read one by one, and its
    // input files may already be open, see opened.
    bool skip = false;
    // The units open are the first ones of updateUnits, so this is both a count and the highest
    // calculation that may be read.
    std::int32_t opened = 0;        // per-calculation units open
    bool outputOpen = false;
    std::int32_t outputFile = 0;    // the file whose name S the output holds
    // The name slot of the output: 2 for the final file, 8 or 9 for the intermediate files of odd
    // and even subintervals.
    std::int32_t S = 2;

    // ---- helpers ----
    bool failed(ErrMsg& err) const { return kTrace.failed(err); }
    bool internal(std::string_view message, ErrMsg& err) const
    {
        kTrace.internal(message, err);
        return false;
    }
    bool fail(std::string_view message, ErrMsg& err) const
    {
        kTrace.fail(message, err);
        return false;
    }
    // An open that did not take place: the open has said which file and
    // the system's words (a full disk, no descriptor left, a folder at the
    // name), which is no fault of the program's; a failure of its own
    // output passes on as a callee's.
    bool notOpened(std::string_view message, ErrMsg& err) const
    {
        if (err.isError()) return failed(err);
        return fail(message, err);
    }
    template <class Record>
    bool read(Record& rec, ErrMsg& err) const
    {
        if (tables::readStatementRecord(call.statementUnit, rec, tables::RecordReadReport::Plain, err)) return true;
        kTrace.trace();
        return false;
    }
    bool odd() const { return call.subinterval % 2 != 0; }
    bool extraFile(std::int32_t f) const { return f == numfl + 1; }
    char fludst(std::int32_t f) const { return tables::hsinc5().fludst(f); }
    // A file number of an "sf" record: 0 is the extra-data file.
    bool fileNumber(std::int32_t& f, std::string_view field, ErrMsg& err) const
    {
        if (f == 0) f = numfl + 1;
        const auto& t5 = tables::hsinc5();
        if (f < 1 || f > numfl + 1 || (!call.recordsOnly && f > t5.mmnfl))
            return internal("E-Unexpected " + std::string(field), err);
        return true;
    }
    bool setNumber(std::int32_t s, ErrMsg& err) const
    {
        if (s < 1 || s > tables::hsinc5().numst) return internal("E-Unexpected set number", err);
        return true;
    }
    bool readNumber(std::int32_t r, ErrMsg& err) const
    {
        if (r < 1 || r > tables::hsinc1().numrd) return internal("E-READNO out of range", err);
        return true;
    }
    // An array of n values; a failed allocation is reported by zvaerr.
    template <class T>
    bool allocate(std::vector<T>& v, std::int64_t count, const T& fill, ErrMsg& err) const
    {
        // A count past the limit is treated exactly like a failed allocation, with the same
        // message, and no memory is asked for.
        if (count <= kMostValues && tryAllocate(v, count, fill)) return true;
        zvaerr(kNoMemoryStatus, err);
        kTrace.trace();
        return false;
    }
    // Called before the reads and again before the writes of an array, because the two follow
    // different rules for showing headers.
    bool echoFor(bool on, ErrMsg& err) const
    {
        zvseha(on ? "on" : "off", err);
        return !failed(err);
    }

    // Must run before the first action: it takes over n, machf and last, which the other methods
    // rely on, and opens the formula-initial file when this is the last subinterval.
    void begin(std::int32_t lmmres, std::int32_t lmmfig, ErrMsg& err);
    // Reads one type record and passes control to the method that reads the rest of that action.
    // done turns true after a successful "dn" and at no other point, so a caller has to watch err
    // as well.
    void action(bool& done, ErrMsg& err);
    bool st(ErrMsg& err);
    bool sf(ErrMsg& err);
    bool skipOrTextOff();
    // Picks one of three kinds of output by form and last: a Header Array file, the intermediate
    // extra-data file standing in for a text file, or the text file itself.
    bool openOutput(ErrMsg& err);
    // Works in a fixed order: read and check all records of the array, decide whether it is
    // handled, work out its sizes, write the text heading, then read, extrapolate, range-test and
    // write the values.
    bool wr(bool mapping, ErrMsg& err);
    // The copy is made from calculation 1 because these headers describe sets, which the update
    // does not extrapolate. The record is read and its set number checked even if nothing is
    // copied.
    bool copyHeader(bool names, ErrMsg& err);
    bool ef(ErrMsg& err);
    // Relies on rdfn still naming the block's input file, as the file status is recorded under
    // that number and slot.
    bool closeCalculations(char efact, ErrMsg& err);
    bool summary(const Counters& c, bool keepLines, std::string_view kind, ErrMsg& err);
    bool dn(ErrMsg& err);
};

// ---- start of a call ------------------------------------------------------

void UpdateExtrapolation::State::begin(std::int32_t lmmres, std::int32_t lmmfig, ErrMsg& err)
{
    err.clear();
    rtsiok = true;
    zvaprw("before calling subroutine PQUDEX", " ", err);
    if (failed(err)) return;
    // The caller states its table sizes, and they must equal the constants that CodeCounts and
    // FigureCounts are used with here.
    if (lmmres != kAgreementCodes || lmmfig != kMostFigures) return void(internal("E-LMMRES,LMMFIG problem", err));
    n = call.calculations;
    if (n < 1 || n > 3) return void(internal("E-Unexpected NMSTSL", err));
    numfl = tables::hsinc5().numfl;
    last = call.subinterval >= call.subintervals;
    machf = zvbnf1("machf", err);
    if (failed(err)) return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
    // machf 6 a request of 9 becomes 6 and one of -1 becomes 0.
    reqf = std::clamp(call.reqf, 0, std::max(machf, 0));
    // The resets have to follow the reading of machf, because it is the starting value of least.
    overall.reset(machf);
    initial.reset(machf);
    file.reset(machf);
    tstlei(machf, lmmfig, "E 1 861", err);
    if (kTrace.checkFailed(err)) return;

    // Opened once for the whole walk on a unit of its own, since a block may have its ordinary
    // output open at the same time. dn closes it.
    if (last && call.formulaInitialWanted && !call.recordsOnly) {
        zvuni2("new", fiUnit, std::string_view("SUIUN"), err);
        if (failed(err)) return;
        int ok = 0;
        opflpn(fiUnit, trimmedView(call.formulaInitialName), "new", "header", ok, err);
        if (err.isError() || ok == 0) return void(notOpened("E-suiun file not opened", err));
        fiOpen = true;
        // The creation and history headers go in ahead of any array. One check after both calls is
        // enough, because the second call is left out if the first has failed.
        harray::wrcref(fiUnit, call.creationText, "header", err);
        if (!err.isError())
            harray::pqwhs(fiUnit, "header", call.creationText, 0, n, call.steps, call.method, err);
        if (failed(err)) return;
    }
    if (n >= 2) {
        zvto(R"(\n (Beginning the update after the extrapolation.))", err);
        if (failed(err)) return;
    }
}

// ---- one action -------------------------------------------------------------

void UpdateExtrapolation::State::action(bool& done, ErrMsg& err)
{
    done = false;
    tables::TypeRecord kind;
    if (!read(kind, err)) return;
    std::string act = kind.type;
    bool mapping = false;
    if (call.caller == "hs") {
        // A "3t" record is a step of its own, and pending3t carries it to the next call, where
        // nothing but a write is accepted. It is recognised for the caller "hs"; from others it
        // ends as an unexpected type.
        if (pending3t) {
            if (act != "wr" && act != "wm") return void(internal("E-Expect wr but found " + act, err));
            pending3t = false;
        } else if (act == "3t") {
            pending3t = true;
            previousCv = false;
            return;
        }
    }
    // A mapping write has one extra record in front and then continues as an ordinary "wr".
    // Renaming act here also lets it satisfy the check after "cv" below.
    if (act == "wm") {
        tables::UpdateMappingRecord m;
        if (!read(m, err)) return;
        if (m.form != 'c') return void(internal(std::string("E-Expect WRMAPC2=c but found ") + m.form, err));
        act = "wr";
        mapping = true;
    }
    if (previousCv && act != "wr") return void(internal("E-Expect write after cv", err));
    bool ok = true;
    if (act == "st") ok = st(err);
    else if (act == "sf") ok = sf(err);
    else if (act == "cv") ok = read(range, err);
    else if (act == "wr") ok = wr(mapping, err);
    else if (act == "sn") ok = copyHeader(false, err);
    else if (act == "el") ok = copyHeader(true, err);
    else if (act == "ef") ok = ef(err);
    else if (act == "dn") {
        ok = dn(err);
        done = ok;
    } else {
        return void(internal("E-Unexpected ACTP:" + act, err));
    }
    // previousCv is updated after the handler has run, since wr still needs the old value to know
    // whether a range belongs to its array.
    if (!ok) return;
    previousCv = act == "cv";
}

// "st": the empty intermediate extra-data file that the text files' values
// later extend, or the post-simulation copy.
bool UpdateExtrapolation::State::st(ErrMsg& err)
{
    if (call.recordsOnly || !call.keepsIntermediateExtra) return true;
    // The file is needed in two cases: between subintervals when there are several calculations,
    // and at the last subinterval for the post-simulation copy.
    if (!((n > 1 && !last) || (last && call.postSimulation))) return true;
    auto& t5 = tables::hsinc5();
    const std::int32_t f = numfl + 1;
    // The slots alternate with the subinterval, 3 giving 8 and 4 giving 9, so this file does not
    // take the name of the one from the subinterval before.
    const std::int32_t s = odd() ? 8 : 9;
    harray::pqcfn(f, s, err);
    if (failed(err)) return false;
    const std::string name(trimmedView(t5.afn(f, s)));
    int ok = 0;
    if (!last) {
        // Created and closed again at once. A later text block reopens it and adds at its end, so
        // it has to exist before the first such block.
        opflpn(call.outputUnit, name, "new", "header", ok, err);
        if (err.isError() || ok == 0) return notOpened("E-EX89 file not opened", err);
        t5.afs(f, s) = 'r';
        clseq(call.outputUnit, "keep", err);
        if (failed(err)) return false;
    } else {
        // Unlike the intermediate file this one stays open: wr adds arrays to it from several
        // blocks, and dn closes it.
        zvuni2("new", psUnit, std::string_view("UNPSIM"), err);
        if (failed(err)) return false;
        opflpn(psUnit, name, "new", "header", ok, err);
        if (err.isError() || ok == 0) return notOpened("E-EX89 file on UnitForPostsim not opened", err);
        psOpen = true;
    }
    t5.afs(f, s) = pqdebg()(kDebugKeepIntermediateData) != 0 ? 'k' : 'd';
    return true;
}

// In a run followed by the post-simulation job a file that is not produced
// still gives its values to the copy, so only its text goes; otherwise the
// file is skipped.
bool UpdateExtrapolation::State::skipOrTextOff()
{
    if (call.postSimulation) writeText = false;
    else skip = true;
    return true;
}

bool UpdateExtrapolation::State::sf(ErrMsg& err)
{
    tables::UpdateFileRecord r;
    if (!read(r, err)) return false;
    if (pqdebg()(kDebugUpdateFileNumbers) != 0) {
        zvtog("t", 0, R"(\n RDFN=%i WRFN=%i)", R"(\x)", R"(\x)", " ", " ", " ", r.readFile, r.writeFile, 0.0f, 0.0f, err);
        if (failed(err)) return false;
    }
    rdfn = r.readFile;
    wrfn = r.writeFile;
    form = r.form;
    // Both numbers are put into their final form first, because extraFile compares with numfl + 1
    // and would not recognise a 0.
    if (!fileNumber(rdfn, "RDFN", err) || !fileNumber(wrfn, "WRFN", err)) return false;
    file.reset(machf);
    writeText = true;
    skip = false;
    opened = 0;
    outputOpen = false;
    outputFile = 0;
    // With skip set, the records that follow are read and checked without any file being opened.
    if (call.recordsOnly) {
        skip = true;
        return true;
    }
    auto& t5 = tables::hsinc5();
    // Blank means that no header has been noted for this file yet; the first "wr" of a header
    // block fills it in.
    t5.fludh1(wrfn) = blanks(4);
    std::int32_t k = n;
    if (n == 1) {
        // A single calculation leaves nothing to extrapolate, so a header block ends here with no
        // input file open, and ef has nothing to close for it.
        if (form != 't') {
            skip = true;
            return true;
        }
        if (extraFile(wrfn)) {
            if (!(call.readsTerminal || call.formulaInitialWanted)) skipOrTextOff();
            if (fludst(wrfn) != 'y' && !call.formulaInitialWanted) skipOrTextOff();
        }
        k = 1;
    }
    if (skip) return true;
    // Calculation c has name slot c + 4 and unit index c - 1, so calculations 1 to 3 use slots 5
    // to 7. opened is raised after each successful open and so never counts a unit that failed.
    for (std::int32_t c = 1; c <= k; ++c) {
        zvsefo(call.echo ? 1 : 0);
        harray::pqcfn(rdfn, c + 4, err);
        if (failed(err)) return false;
        if (servantVersionGone(c, t5.afn(rdfn, c + 4), err)) return false;
        int ok = 0;
        opflpn(call.updateUnits[static_cast<std::size_t>(c - 1)], trimmedView(t5.afn(rdfn, c + 4)), "wro", "header", ok,
               err);
        if (err.isError() || ok == 0) return notOpened("E-Old file not opened", err);
        t5.afs(rdfn, c + 4) = 'r';
        opened = c;
    }
    // For three calculations and four subintervals the slots are 8, 9, 8 and then 2. A single
    // calculation writes its final file every time.
    S = (n == 1 || last) ? 2 : (odd() ? 8 : 9);
    // Checked after the inputs are open. If this sets skip, the input files stay open until ef,
    // which keeps or deletes them by the usual rule.
    if (last) {
        if (wrfn >= 1 && wrfn <= numfl && fludst(wrfn) != 'y') skipOrTextOff();
        if (extraFile(wrfn) && (!call.readsTerminal || fludst(wrfn) != 'y')) skipOrTextOff();
    }
    zvsefo(1);
    if (skip) return true;
    return openOutput(err);
}

bool UpdateExtrapolation::State::openOutput(ErrMsg& err)
{
    auto& t5 = tables::hsinc5();
    const int out = call.outputUnit;
    int ok = 0;
    if (form == 'h') {
        harray::pqcfn(wrfn, S, err);
        if (failed(err)) return false;
        const std::string name(trimmedView(t5.afn(wrfn, S)));
        // An ordinary final file is reopened and positioned at its end, so the arrays join what it
        // already holds. Other header outputs, intermediate ones and the extra-data file, start as
        // new files.
        if (!extraFile(wrfn) && S == 2) {
            opflpn(out, name, "WRO", "header", ok, err);
            if (err.isError() || ok == 0) return notOpened("E-WRO header file not opened", err);
            int positioned = 0;
            endseq(out, "header", positioned, err);
            if (err.isError() || positioned == 0) return fail("E-ENDSEQ failed", err);
        } else {
            opflpn(out, name, "new", "header", ok, err);
            if (err.isError() || ok == 0) return notOpened("E-New header file not opened", err);
        }
        t5.afs(wrfn, S) = 'w';
        outputOpen = true;
        outputFile = wrfn;
        // The creation and history headers belong to final files; intermediate files go without
        // them.
        if (S == 2) {
            harray::wrcref(out, call.creationText, "header", err);
            if (!err.isError()) harray::pqwhs(out, "header", call.creationText, 0, n, call.steps, call.method, err);
            if (failed(err)) return false;
        }
        return true;
    }
    // Before the last subinterval the values of a text file are held as Header Arrays in the
    // extra-data file. outputFile therefore differs from wrfn here, and ef needs it to mark the
    // right file as kept.
    if (form == 't' && !last) {
        const std::int32_t f = numfl + 1;
        harray::pqcfn(f, S, err);
        if (failed(err)) return false;
        opflpn(out, trimmedView(t5.afn(f, S)), "wro", "header", ok, err);
        if (err.isError() || ok == 0) return notOpened("E-EX89 file not reopened", err);
        t5.afs(f, S) = 'w';
        outputOpen = true;
        outputFile = f;
        int positioned = 0;
        endseq(out, "header", positioned, err);
        if (err.isError() || positioned == 0) return fail("E-ENDSEQ problem", err);
        return true;
    }
    if (form == 't') {
        // Success without an open file: outputOpen stays false, and that is what keeps wr from
        // writing text.
        if (!writeText) return true;
        harray::pqcfn(wrfn, S, err);
        if (failed(err)) return false;
        int used = 0;
        opsfpn(out, trimmedView(t5.afn(wrfn, S)), "new", "formatted", t5.flrls(wrfn), used, ok, err);
        if (err.isError() || ok == 0) return notOpened("E-New text file not opened", err);
        t5.afs(wrfn, S) = 'w';
        outputOpen = true;
        outputFile = wrfn;
        // The stored record length can grow but not shrink, so it remains enough for the longest
        // length used so far.
        t5.flrls(wrfn) = std::max(t5.flrls(wrfn), used);
        if (S == 2) {
            harray::wrcref(out, call.creationText, "print", err);
            if (!err.isError()) harray::pqwhs(out, "text", call.creationText, 0, n, call.steps, call.method, err);
            if (failed(err)) return false;
        }
        return true;
    }
    return internal("E-Unexpected WRFLTP", err);
}

// ---- "wr": one array --------------------------------------------------------

bool UpdateExtrapolation::State::wr(bool mapping, ErrMsg& err)
{
    auto& t1 = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    // Taken at the start for the range test much further down; it says whether range was read for
    // this very array.
    const bool wasCv = previousCv;
    tables::WriteObjectRecord obj;
    tables::LongNameRecord nameRec;
    // The length must be set before the read, because it tells the record how much text to expect.
    nameRec.length = kLongName;
    if (!read(obj, err)) return false;
    // Every size and index of the record, checked before anything uses it.
    if (obj.objectKind != 's' && obj.objectKind != 'c' && obj.objectKind != 'S')
        return internal("E-Unexpected ACTP", err);
    if (obj.nargs < 0 || obj.nargs > 7) return internal("E-Unexpected NIND", err);
    for (std::int32_t s : obj.sets)
        if (!setNumber(s, err)) return false;
    if (obj.file < -1 || obj.file > numfl + 1) return internal("E-Unexpected FLNO", err);
    if (obj.longNameLength < 0 || obj.longNameLength > kLongName)
        return internal("E-Unexpected long-name length", err);
    // 0 is let through here as "no read statement". The places that index by this number call
    // readNumber first or test the range themselves.
    if (obj.readNumber < 0 || obj.readNumber > t1.numrd) return internal("E-READNO out of range", err);
    if (!read(nameRec, err)) return false;
    std::string longName = padded(nameRec.text.substr(0, static_cast<std::size_t>(obj.longNameLength)), kLongName);
    const std::int32_t nind = obj.nargs;
    const char inread = obj.readFlag;
    const bool updated = obj.csiufm == 'y';
    const std::string name12 = obj.name.substr(0, kNameLength);
    const std::string coef(trimmedView(name12));

    // The post-simulation copy's rules, before the index records.
    const bool copyApplies = !call.recordsOnly && last && call.postSimulation && extraFile(rdfn);
    // Whether the array's own file is written as well as the copy. For the extra-data file this
    // depends on the read flag: 'y' follows readsTerminal and 'n' follows formulaInitialWanted; an
    // ordinary file follows its fludst mark.
    bool produced = false;
    if (copyApplies) {
        if (extraFile(wrfn)) {
            if (inread == 'y') {
                if (obj.file != -1) return internal("E-expect FLNO=-1 here", err);
                produced = call.readsTerminal;
            } else {
                if (inread != 'n') return internal(R"(E-Expect INREAD="n" here)", err);
                produced = call.formulaInitialWanted;
            }
        } else {
            if (wrfn != obj.file) return internal("E-Expect WRFN=FLNO here", err);
            if (inread == 'n') return internal(R"(E-Expect INREAD="y" or "f" here)", err);
            produced = fludst(wrfn) == 'y';
        }
    }

    tables::UpdateIndexRecord index;
    if (obj.objectKind != 's') {
        index.maps = obj.objectKind == 'S';
        index.nind = nind;
        if (!read(index, err)) return false;
        for (std::int32_t e : index.ieint)
            if (e < 0) return internal("E-Unexpected IEINT", err);
        // nssmap may hold negative counts, so their absolute values are added up: 2, -1 and 0
        // match a total of 3. An argument fixed at one element cannot have maps too.
        if (index.maps) {
            for (std::int32_t s : index.subsets)
                if (!setNumber(s, err)) return false;
            if (index.totalMaps < 0) return internal("E-Unexpected map count", err);
            std::int64_t sum = 0;
            for (std::int32_t m : index.nssmap) sum += std::llabs(static_cast<long long>(m));
            tsteqi(sum, index.totalMaps, "E 1 123", err);
            if (kTrace.checkFailed(err)) return false;
            for (std::size_t i = 0; i < index.ieint.size(); ++i)
                if (index.ieint[i] >= 1 && index.nssmap[i] != 0) return internal("E-IEINT,NSSMAP error", err);
        }
    }
    // Notes the first header of the block, even if that array then turns out not to be handled.
    if (!call.recordsOnly && form == 'h' && trimmedView(t5.fludh1(wrfn)).empty()) t5.fludh1(wrfn) = obj.header;

    // Handled?  A coefficient never read goes to the formula-initial file
    // or an intermediate file; nothing is read from a unit not open.
    bool handled = inread == 'n' ? ((call.formulaInitialWanted || !last) && !(skip && opened == 0)) : !skip;
    // An example of the rule above: a never-read coefficient in a skipped block is still handled
    // when the formula-initial file is wanted and the inputs are open, because it goes to that
    // file and not to the block's output.
    if (call.recordsOnly) handled = false;
    if (!handled) return true;

    // An array that is not updated is the same in all calculations as far as this walk goes, so
    // calculation 1 alone is read. The next check stops a read from a unit that sf did not open.
    const std::int32_t R = updated ? n : 1;
    if (R > opened) return internal("E-Old file not opened", err);
    char T = form;
    // Text form is real text in slot 2 alone; in slots 8 and 9 the values travel as Header Arrays.
    // Arrays for the formula-initial file are written as Header Arrays too, whatever the block's
    // form.
    if (T == 't' && S != 2) T = 'h';
    const bool toInitial = extraFile(wrfn) && S == 2 && inread == 'n';
    if (toInitial) T = 'h';
    const int target = toInitial ? fiUnit : call.outputUnit;
    const bool targetOpen = toInitial ? fiOpen : outputOpen;
    const bool text = T == 't' && writeText && outputOpen;

    // Has to come before the text heading and the choice of long name, since both look up what is
    // stored here under the read number.
    if (inread == 'f') {
        if (!readNumber(obj.readNumber, err)) return false;
        if (T == 'h') t1.rdlnm(obj.readNumber) = longName;
        else t1.rdtxor(obj.readNumber) = 'r';
    }

    // Sizes: a fixed argument has size 1; through a subset, the subset's.
    harray::Sizes7 sizes = harray::kOnes7;
    std::array<std::int32_t, 7> labelSet{};
    std::array<std::int32_t, 7> fixed{};
    std::int64_t N = 1;
    // Take three arguments: a set of 4, a fixed element, and a subset of 3. The sizes become 4, 1,
    // 3 and then ones, and N is 12. The fixed element is checked against the argument's own set,
    // not against a subset.
    for (std::int32_t i = 0; i < nind; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::int32_t own = obj.sets[k];
        const std::int32_t e = k < index.ieint.size() ? index.ieint[k] : 0;
        labelSet[k] = index.maps && e == 0 ? index.subsets[k] : own;
        const std::int32_t size = t5.ssz(labelSet[k]);
        if (size < 0 || t5.ssz(own) < 0) return internal("E-Unexpected set size", err);
        if (e >= 1) {
            if (e > t5.ssz(own)) return internal("E-Unexpected IEINT", err);
            fixed[k] = e;
            sizes[k] = 1;
        } else {
            sizes[k] = size;
        }
        N *= sizes[k];
        if (N > kMostValues) N = kMostValues + 1;
    }

    std::string layout = "row";
    if (text) {
        if (!readNumber(obj.readNumber, err)) return false;
        const char order = t1.rdtxor(obj.readNumber);
        if (order == 'c') layout = "col";
        else if (order == 'r') layout = "row";
        else if (order == 's') {
            // This order ties the text to one file, so a file number given in the record must be
            // the one being written; -1 means none was given.
            layout = "sso";
            if (obj.file > 0) {
                tsteqi(obj.file, wrfn, "E 1 123", err);
                if (kTrace.checkFailed(err)) return false;
            } else if (obj.file != -1) {
                return internal("E-Unexpected FLNO", err);
            }
        } else {
            return internal("E-Unexpected text order", err);
        }
        const harray::SetNameTables names{t5.stnm, t5.stelst, t5.elad, tables::hsinc3().stel};
        harray::pqhwct(call.outputUnit, coef, nind, sizes, ',', t1.rdlnm(obj.readNumber),
                       std::span<const std::int32_t>(labelSet.data(), 7), std::span<const std::int32_t>(fixed.data(), 7),
                       names, err);
        if (failed(err)) return false;
    }
    std::int32_t coefficientNumber = 0;
    {
        // The position found is handed to the range test further down. A name that is missing from
        // the list ends the update for all kinds of array.
        std::int32_t found = 0, position = 0;
        std::span<const std::string> list(t1.csnam.data(), static_cast<std::size_t>(t1.csnam.size()));
        gicfd(coef, static_cast<std::int32_t>(list.size()), list, 1, t1.numcs, found, position, err);
        if (failed(err)) return false;
        if (found == 0) return internal("E-Unknown coefficient " + coef, err);
        coefficientNumber = position;
    }
    const std::string header = obj.header;
    const std::string fileLongName = [&] {
        if (obj.readNumber >= 1 && obj.readNumber <= t1.numrd && !trimmedView(t1.rdlnm(obj.readNumber)).empty())
            return std::string(t1.rdlnm(obj.readNumber));
        return std::string();
    }();

    // The Header Array writes of one array: with the post-simulation copy,
    // to the copy, and to the output as well only when the file itself is
    // produced; otherwise once, to the output (or the formula-initial file).
    const auto writeArray = [&](const auto& put) {
        if (copyApplies) {
            // The copy is written first, and an error there stops the second write. If neither
            // target is open nothing is written and the result is still success.
            if (psOpen) put(psUnit);
            if (!err.isError() && produced && T == 'h' && targetOpen) put(target);
        } else if (T == 'h' && targetOpen) {
            put(target);
        }
        return !failed(err);
    };
    if (obj.objectType == 'r') {
        // Calculation k + 1 fills the stretch of N values starting at k * N. The results then
        // replace those of calculation 1, so everything after the loop reads the first N values
        // whether or not the array was extrapolated.
        std::vector<float> work;
        if (!allocate(work, (R + 1) * N, 0.0f, err)) return false;
        const auto n64 = static_cast<std::size_t>(N);
        std::string found = blanks(kLongName);
        for (std::int32_t k = 0; k < R; ++k) {
            if (!echoFor(call.echo, err)) return false;
            harray::Sizes7 got = harray::kOnes7;
            harray::gtrvad(call.updateUnits[static_cast<std::size_t>(k)], header,
                           std::span<float>(work).subspan(static_cast<std::size_t>(k) * n64, n64), coef, 1, got, 7,
                           found, 0, err);
            if (failed(err)) return false;
            // The sizes on the file must be those worked out from the sets; otherwise position j
            // would mean different components in different calculations.
            if (got != sizes) return internal("E-RDSZ() and N() differ", err);
        }
        Counters& counters = toInitial ? initial : file;
        // If this is passed over, the values of calculation 1 go on unchanged.
        if (n >= 2 && updated) {
            const ComponentNamer namer = [&coef](int, std::int64_t component, std::string& textOut, ErrMsg&) {
                assign(textOut, coef + "(" + std::to_string(component) + ")");
            };
            if (pqdebg()(kDebugUpdateProblemNames) != 0) {
                zvto1(R"(\n %t)", coef, 0, err);
                if (failed(err)) return false;
            }
            // With N = 12 and three calculations, component 5 has j = 4 and uses work[4], work[16]
            // and work[28]; its result goes back to work[4]. The grade is taken before that, as it
            // needs the first calculation's value.
            for (std::size_t j = 0; j < n64; ++j) {
                const double x1 = work[j], x2 = work[n64 + j], x3 = n == 3 ? work[2 * n64 + j] : 0.0;
                double xext = x2;
                pqrex1(n, call.steps, x1, x2, x3, xext, err);
                if (failed(err)) return false;
                // A grade compares three results, so with two calculations all tallies stay empty
                // and no summary is printed.
                if (n == 3) {
                    Grade g;
                    pqtds(3, call.steps[0], call.steps[1], call.steps[2], work[j], work[n64 + j], work[2 * n64 + j],
                          call.method, machf, reqf, g, ' ', err);
                    if (failed(err)) return false;
                    overall.add(g);
                    counters.add(g);
                    if (pqdebg()(kDebugUpdateProblemNames) != 0) {
                        zvtog("t", 0, R"(\n %i %i %t)", R"(\x)", R"(\x)", agreementTag(g.code), " ", " ",
                              static_cast<std::int32_t>(j + 1), g.figs, 0.0f, 0.0f, err);
                        if (failed(err)) return false;
                    }
                }
                work[j] = static_cast<float>(xext);
                int problem = 0;
                zvapsc(0, 0, static_cast<std::int64_t>(j + 1), "while extrapolating to find updated values", "  of",
                       namer, problem, err);
                if (failed(err)) return false;
                // Tested component by component so that the message can name the component. The
                // loop goes on with the next one.
                if (problem != 0) {
                    arithmetic = true;
                    if (pqdebg()(kDebugArithmeticProblemReport) != 0) {
                        zvtog("t", 0, R"(\n %r %r)", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, static_cast<float>(x1),
                              static_cast<float>(x2), err);
                        if (failed(err)) return false;
                    }
                }
            }
        }
        const std::span<const float> values(work.data(), n64);
        const char setting = blocks::pqrcw2().updatedValues;
        // A range counts when a "cv" came directly before this array and the run's setting asks
        // for tests of extrapolated values. The test sees the results, as values covers the first
        // N entries of work.
        if (wasCv && (setting == 'e' || setting == 'b' || setting == 'w')) {
            statements::RangeTest test;
            test.relation = range.relation;
            test.bound = range.bound;
            test.name = name12;
            test.coefficient = coefficientNumber;
            test.when = 'e';
            test.sizes = sizes;
            test.values = values;
            test.nargs = nind;
            for (std::int32_t i = 0; i < nind; ++i) test.sets[static_cast<std::size_t>(i)] = labelSet[static_cast<std::size_t>(i)];
            test.subintervalLength = call.subintervalLength;
            test.minimumSubintervalLength = call.minimumSubintervalLength;
            test.action = call.minimumAction;
            std::int32_t accepted = 1;
            results::pqcuv(test, contsi, accepted, err);
            if (failed(err)) return false;
            // A warning is dropped here so that it does not stay in err while the array is
            // written.
            if (err.isWarning()) err.clear();
            // With automatic accuracy the caller learns of a refused value through rtsiok. Without
            // it, dn looks at contsi and ends the run with an error.
            if (blocks::pqrcw1().automaticAccuracy != 0 && accepted == 0) rtsiok = false;
        }
        // The writes of the first and the last subinterval are shown even when call.echo is off.
        if (!echoFor(call.echo || call.subinterval == 1 || last, err)) return false;

        std::array<std::string, 7> stname, stelst;
        std::array<std::int32_t, 7> elad{}, elements{};
        for (std::int32_t i = 0; i < 7; ++i) {
            const auto k = static_cast<std::size_t>(i);
            stname[k] = blanks(kNameLength);
            stelst[k] = " ";
            if (i >= nind) continue;
            // A fixed argument is labelled by its own set but narrowed to one element: with names
            // starting at 40 and element 3 fixed, the start becomes 42. Other arguments use the
            // whole labelling set.
            const std::int32_t s = fixed[k] >= 1 ? obj.sets[k] : labelSet[k];
            stname[k] = t5.stnm(s);
            stelst[k] = fixed[k] >= 1 ? "e" : std::string(1, t5.stelst(s));
            elad[k] = t5.elad(s) + (fixed[k] >= 1 ? fixed[k] - 1 : 0);
            elements[k] = fixed[k];
        }
        const auto& stel = tables::hsinc3().stel;
        harray::Labelling lab;
        lab.labelling = true;
        lab.argCountIsDims = true;
        lab.acdim = nind;
        lab.coefName = name12;
        lab.setInfo = true;
        lab.stname = stname;
        lab.stelst = stelst;
        lab.eltNumbers = elements;
        lab.elad = elad;
        lab.mmel = static_cast<std::int32_t>(std::max<std::int64_t>(1, stel.size()));
        lab.stel = std::span<const std::string>(stel.data(), static_cast<std::size_t>(stel.size()));
        // The name stored for the read statement comes first; the one found on the input file
        // fills in when that is blank.
        const std::string writeName = trimmedView(fileLongName).empty() ? found : fileLongName;
        harray::Sizes7 dims = sizes;
        // An empty set gives size 0, but the block's dimensions are raised to 1; the sizes passed
        // beside them still say that there are no values.
        for (std::int32_t& d : dims) d = std::max(d, 1);
        const harray::RealBlock block{values, dims, harray::kOnes7, sizes};
        if (!writeArray([&](int unit) { harray::put7re(unit, header, block, lab, writeName, false, err); })) return false;
        if (text) {
            harray::RealTextTransfer tx;
            tx.storage = 'v';
            tx.ndims = nind;
            tx.vector = std::span<float>(work.data(), n64);
            tx.sizes = sizes;
            tx.layout = layout;
            tx.header = header;
            tx.longName = writeName;
            std::int32_t done = 0;
            harray::rwr7tx("w", call.outputUnit, tx, done, err);
            if (err.isError() || done == 0) return fail("E-Stop because of RWR7TX error", err);
        }
    } else if (obj.objectType == 'i') {
        // Integer arrays go through calls with two dimensions, hence the limit. They are carried
        // over from calculation 1 and not extrapolated.
        if (nind > 2) return internal("E-Unexpected NIND for integer", err);
        if (updated) return internal("E-Cannot update integers", err);
        if (!echoFor(call.echo, err)) return false;
        const std::int32_t s1 = std::max(sizes[0], 1), s2 = std::max(sizes[1], 1);
        const std::int64_t count = static_cast<std::int64_t>(s1) * s2;
        std::string found = blanks(kLongName);
        const int unit1 = call.updateUnits[0];
        if (mapping) {
            std::vector<std::string> strings;
            // Mappings are stored as element names of 12 characters, so this branch moves strings
            // although the record calls the array an integer one.
            if (!allocate(strings, count, blanks(kNameLength), err)) return false;
            std::int32_t got = static_cast<std::int32_t>(count), width = kNameLength;
            harray::getcvn(unit1, header, strings, kNameLength, 1, got, width, found, err);
            if (failed(err)) return false;
            if (got != count) return internal("E-Unexpected number of strings read", err);
            if (!echoFor(true, err)) return false;
            if (T == 'h' && targetOpen) {
                harray::putcv(target, header, strings, kNameLength, 1, got, kNameLength, found, err);
                if (failed(err)) return false;
            } else if (text) {
                zvtog("u", call.outputUnit, "%i strings length %i ;", R"(\x)", R"(\x)", " ", " ", " ", got, kNameLength,
                      0.0f, 0.0f, err);
                for (std::int32_t k = 0; k < got && !err.isError(); ++k)
                    zvtog("u", call.outputUnit, "%t", R"(\x)", R"(\x)", strings[static_cast<std::size_t>(k)], " ", " ", 0,
                          0, 0.0f, 0.0f, err);
                if (failed(err)) return false;
            }
        } else {
            std::vector<std::int32_t> ints;
            if (!allocate(ints, count, std::int32_t{0}, err)) return false;
            harray::getisc(unit1, header, ints, s1, s2, 1, 1, s1, s2, found, err);
            if (failed(err)) return false;
            if (!echoFor(true, err)) return false;
            const std::string writeName = trimmedView(fileLongName).empty() ? found : fileLongName;
            if (!writeArray([&](int unit) { harray::putim(unit, header, ints, s1, s2, s1, s2, writeName, err); }))
                return false;
            if (text && (!copyApplies || produced)) {
                harray::IntTextTransfer tx;
                tx.layout = layout;
                tx.ndims = nind;
                tx.array = ints;
                tx.dim1 = s1;
                tx.dim2 = s2;
                tx.size1 = s1;
                tx.size2 = s2;
                tx.header = header;
                tx.longName = writeName;
                std::int32_t done = 0;
                harray::rwi2tx("w", call.outputUnit, tx, done, err);
                if (err.isError() || done == 0) return fail("E-Stop because of RWI2TX error", err);
            }
        }
    }
    // A last look for arithmetic problems after all the work on this array, so that the message
    // can name the coefficient.
    int problem = 0;
    zvapw2(" The problem occurred while extrapolating", "\\n  to find updated values of coefficient \"" + coef + "\".",
           0, problem, err);
    if (failed(err)) return false;
    if (problem != 0) arithmetic = true;
    return true;
}

// "sn" and "el": headers copied from calculation 1's file unchanged.
bool UpdateExtrapolation::State::copyHeader(bool names, ErrMsg& err)
{
    tables::UpdateCopyRecord r;
    if (!read(r, err)) return false;
    if (!setNumber(r.set, err)) return false;
    if (call.recordsOnly || n < 2 || opened == 0 || !outputOpen) return true;
    auto& t5 = tables::hsinc5();
    const std::int32_t size = t5.ssz(r.set);
    if (size < 0) return true;
    if (!echoFor(call.echo, err)) return false;
    std::string found = blanks(kLongName);
    const int unit1 = call.updateUnits[0];
    if (!names) {
        std::vector<std::int32_t> values;
        if (!allocate(values, std::max(size, 1), std::int32_t{0}, err)) return false;
        std::int32_t rows = 0, cols = 0;
        harray::getivn(unit1, r.header, values, 1, rows, cols, found, err);
        if (failed(err)) return false;
        // Both a column and a row are accepted: a set of 5 may come as 5 by 1 or 1 by 5. It is
        // written back as a column.
        if (!((rows == size && cols == 1) || (rows == 1 && cols == size))) return internal("E-Sizes not as expected", err);
        if (!echoFor(true, err)) return false;
        harray::putiv(call.outputUnit, r.header, values, 1, size, 1, found, err);
        return !failed(err);
    }
    auto& stel = tables::hsinc3().stel;
    const std::int32_t start = t5.elad(r.set);
    // Positions count from 1, so a set of 5 starting at 40 needs entries up to 44. The sum is
    // formed in 64 bits so that it cannot overflow. The names are read into the set's own place in
    // the table and written from there.
    if (start < 1 || static_cast<std::int64_t>(start) + size - 1 > stel.size())
        return internal("E-Unexpected set size", err);
    std::span<std::string> all(stel.data(), static_cast<std::size_t>(stel.size()));
    harray::getcvc(unit1, r.header, all, kNameLength, start, size, kNameLength, found, err);
    if (failed(err)) return false;
    if (!echoFor(true, err)) return false;
    harray::putcv(call.outputUnit, r.header, all, kNameLength, start, size, kNameLength, found, err);
    return !failed(err);
}

// ---- "ef" -------------------------------------------------------------------

bool UpdateExtrapolation::State::closeCalculations(char efact, ErrMsg& err)
{
    auto& t5 = tables::hsinc5();
    const char sup = call.keepUpdated;
    for (std::int32_t k = 1; k <= opened; ++k) {
        // With three calculations, keepUpdated 'l' and an action 'd', slots 5 and 6 are deleted
        // and slot 7 is kept. keepUpdated 'a', an action 'k' or the debug switch keeps them all.
        const bool keep = sup == 'a' || efact == 'k' || pqdebg()(kDebugKeepExtrapolationFiles) != 0 || (k == n && sup == 'l');
        clseq(call.updateUnits[static_cast<std::size_t>(k - 1)], keep ? "keep" : "delete", err);
        if (failed(err)) return false;
        t5.afs(rdfn, k + 4) = keep ? 'k' : 'd';
    }
    opened = 0;
    return true;
}

bool UpdateExtrapolation::State::summary(const Counters& c, bool keepLines, std::string_view kind, ErrMsg& err)
{
    SummaryRequest request;
    request.machf = machf;
    request.summary = true;
    request.keepLines = keepLines;
    request.keptKind = kind;
    std::array<std::string, kAgreementCodes> tags;
    // The updated data have one set of figures, which serves for both figure arguments. The tags
    // are filled in by the call and not used here.
    pqwexs(request, kAgreementCodes, c.codes, c.least, tags, kMostFigures + 1, c.figures, c.figures, err);
    if (failed(err)) return false;
    ++summaries;
    return true;
}

bool UpdateExtrapolation::State::ef(ErrMsg& err)
{
    tables::UpdateFileEndRecord r;
    if (!read(r, err)) return false;
    // A skipped extra-data block still takes the full path if the formula-initial file is wanted
    // or its own inputs are open, since its arrays may have been handled all the same.
    const bool goOn = extraFile(wrfn) && (call.formulaInitialWanted || (extraFile(rdfn) && opened > 0));
    if (skip && !goOn) {
        // A file skipped after its per-calculation files were opened (at
        // the last subinterval) closes them here by the same rule, rather
        // than leaving them open for the end of the run.
        if (opened > 0) {
            if (r.action != 'd' && r.action != 'k') return internal("E-Unexpected EFACT", err);
            if (!closeCalculations(r.action, err)) return false;
        }
        form = ' ';
        wrfn = 0;
        return true;
    }
    if (r.action != 'd' && r.action != 'k') return internal("E-Unexpected EFACT", err);
    if (!closeCalculations(r.action, err)) return false;
    if (outputOpen) {
        if (form == 'h') harray::clnwhf(call.outputUnit, "keep", err);
        else clseq(call.outputUnit, "keep", err);
        if (failed(err)) return false;
        tables::hsinc5().afs(outputFile, S) = 'k';
        outputOpen = false;
    }
    // Printed per block; arrays sent to the formula-initial file are not in this tally and get
    // their own summary in dn.
    if (n == 3 && file.anyFigures()) {
        if (extraFile(wrfn)) {
            zvto1(R"(\n NEXT SUMMARY IS FOR UPDATED DATA READ FROM TERMINAL %s)", "and/or", 0, err);
            if (!err.isError())
                zvto1(R"(\n  INITIALISED VIA FORMULA(INITIAL)s (not %s)\n)", "written elsewhere", 0, err);
        } else {
            zvto1(R"(\n NEXT SUMMARY IS FOR UPDATED DATA FROM LOGICAL FILE %t\n)",
                  trimmedView(tables::hsinc5().fllnam(wrfn)), 0, err);
        }
        if (failed(err)) return false;
        // Lines are kept for the first summary of a run with one subinterval; later ones are
        // printed without being kept.
        if (!summary(file, summaries == 0 && call.subintervals == 1, "d", err)) return false;
    }
    form = ' ';
    wrfn = 0;
    return true;
}

// ---- "dn" -------------------------------------------------------------------

bool UpdateExtrapolation::State::dn(ErrMsg& err)
{
    if (fiOpen) {
        harray::clnwhf(fiUnit, "keep", err);
        if (failed(err)) return false;
        fiOpen = false;
        zvuni2("end", fiUnit, std::string_view(" "), err);
        if (failed(err)) return false;
        // Comes before the overall summary below, because it may raise the number of summaries
        // that decides whether that one is printed.
        if (n == 3 && initial.anyFigures()) {
            zvto1(R"(\n NEXT SUMMARY IS FOR %s\n)", "UPDATED FORMULA INITIAL DATA FILE", 0, err);
            if (failed(err)) return false;
            if (!summary(initial, summaries == 0 && call.subintervals == 1, "d", err)) return false;
        }
    }
    // After a single summary the overall one would add little, so it takes at least two.
    if (n == 3 && summaries > 1) {
        zvto(R"(\n NEXT SUMMARY IS FOR ALL UPDATED DATA\n)", err);
        if (failed(err)) return false;
        if (!summary(overall, call.subintervals == 1, "od", err)) return false;
    }
    if (psOpen) {
        harray::clnwhf(psUnit, "keep", err);
        if (failed(err)) return false;
        psOpen = false;
        zvuni2("end", psUnit, std::string_view(" "), err);
        if (failed(err)) return false;
    }
    // The errors wait until the files above are closed and the summaries printed, so a run that
    // stops here has still finished its output. A range problem is raised ahead of an arithmetic
    // one.
    if (blocks::pqrcw1().automaticAccuracy == 0 && contsi == 0) {
        zvto1(R"(\n Extrapolated values of at least one coefficient are \n%s.)", "  not in the required range", 0, err);
        if (!err.isError())
            zvto1(R"(\n (See the earlier message(s) referring to %s.))", "\"test that extrapolated value\"", 0, err);
        if (failed(err)) return false;
        return fail("E-Extrap value out of range", err);
    }
    if (arithmetic) return fail("E-Arithmetic problem encountered during routine PQUDEX", err);
    zvaprw("while updating coefficients in subroutine PQUDEX", " ", err);
    return !failed(err);
}

// ---- the class --------------------------------------------------------------

UpdateExtrapolation::UpdateExtrapolation(const UpdateExtrapolationCall& call, std::int32_t& contsi)
    : s_(std::make_unique<State>(call, contsi))
{
}
// Defined here, where State is complete, because std::unique_ptr needs the full type to delete it.
UpdateExtrapolation::~UpdateExtrapolation() = default;

void UpdateExtrapolation::begin(std::int32_t lmmres, std::int32_t lmmfig, ErrMsg& err) { s_->begin(lmmres, lmmfig, err); }
void UpdateExtrapolation::action(bool& done, ErrMsg& err) { s_->action(done, err); }
const CodeCounts& UpdateExtrapolation::codes() const { return s_->overall.codes; }
const FigureCounts& UpdateExtrapolation::figures() const { return s_->overall.figures; }
bool UpdateExtrapolation::rtsiok() const { return s_->rtsiok; }

void pqudex(const UpdateExtrapolationCall& call, std::int32_t lmmres, std::int32_t lmmfig, CodeCounts& codes,
            FigureCounts& figures, std::int32_t& contsi, bool& rtsiok, ErrMsg& err)
{
    // Set first so that the caller finds a defined value after an early return. The counts are not
    // touched in that case.
    rtsiok = true;
    HeaderEchoOff quiet(err);
    if (kTrace.failed(err)) return;
    UpdateExtrapolation walk(call, contsi);
    walk.begin(lmmres, lmmfig, err);
    if (err.isError()) return;
    std::string buffer(4, ' ');
    // The records of the update start at this mark. The file must be placed there after begin and
    // before the first action.
    harray::posfil(call.statementUnit, "BUDX", buffer, err);
    if (kTrace.failed(err)) return;
    bool done = false;
    while (!done) {
        walk.action(done, err);
        if (err.isError()) break;
    }
    // Reached after a failed action as well, so the caller then receives the counts gathered up to
    // the failure along with err.
    codes = walk.codes();
    figures.fill(0);
    const FigureCounts& f = walk.figures();
    std::copy(f.begin(), f.end(), figures.begin());
    rtsiok = walk.rtsiok();
}

}  // namespace multistep
