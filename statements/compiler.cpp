/*
 * Walks the stored statements of the Command file in order and hands those that begin with an
 * extra keyword to the driver of their kind. A driver parses the statement and completes its table
 * rows; sets, subsets, transfers, writes and displays then go to a qbcd routine that writes to the
 * EXS unit. The flag zvok is raised afresh for each statement, while noerr stays down after a
 * mistake, so checking goes on and pqpend stops the run. The letter dfPostsim lives across
 * statements: xpostsim changes it and later statements take it over. Both check files must be open
 * before a driver runs.
 */
#include "statements/compiler.hpp"
#include "services/debugswitches.hpp"

#include <array>
#include <string>

#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "command/runfiles.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "statements/exsrecords.hpp"
#include "statements/fileparser.hpp"
#include "statements/nssbfi.hpp"
#include "statements/parsecontext.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/setparser.hpp"
#include "statements/subsetparser.hpp"
#include "statements/transferparser.hpp"
#include "statements/units1.hpp"
#include "statements/writeparser.hpp"
#include "statements/writerecords.hpp"
#include "tables/runtables.hpp"

namespace statements {

using namespace services::switches;

namespace {

// Each constant carries the routine name under which its function reports, so a failure that
// passes through several of them leaves one trace line for each level.
constexpr services::RoutineTrace kEac{"PQPEAC"};
constexpr services::RoutineTrace kEbg{"PQPEBG"};
constexpr services::RoutineTrace kEnd{"PQPEND"};
constexpr services::RoutineTrace kPs{"QBSPS"};
constexpr services::RoutineTrace kEfl{"PQPEFL"};
constexpr services::RoutineTrace kEtr{"PQPETR"};
constexpr services::RoutineTrace kEss{"PQPESS"};
constexpr services::RoutineTrace kEst{"PQPEST"};
constexpr services::RoutineTrace kE3t{"PQPE3T"};
// The intertemporal values of set s as its set record, or the record of a
// subset whose small set it is, carries them.
template <class Facts>
void intertemporalOf(std::int32_t s, Facts& facts)
{
    const tables::Hsinc5& t = tables::hsinc5();
    facts.iscn = t.stiscn(s);
    facts.iecn = t.stiecn(s);
    facts.isin = t.stisin(s);
    facts.iein = t.stiein(s);
}

// Compared character by character with the first word in pqpeac, so a keyword in capitals has to
// be in lower case in the store by then to be recognised.
constexpr std::array<std::string_view, 7> kKeywords{"xfile",  "xset",      "xsubset", "xwrite",
                                                    "xdisplay", "xtransfer", "xpostsim"};

// Opens one of the two files: under the Command file's root when it has
// one (made new, an earlier file of the name deleted first with its line),
// else under a temporary name this run created exclusively.
[[nodiscard]] bool openCheckFile(int unit, std::string_view suffixCode, std::string_view form, ErrMsg& err)
{
    // The suffix comes back in a blank-filled buffer of four characters; its trailing blanks are
    // trimmed before it joins a name, since they would otherwise become part of the file name.
    std::string suffix(4, ' ');
    int suffixLength = 0;
    services::zvsuf(suffixCode, suffix, suffixLength, err);
    if (err.isError()) return false;
    int isCmf = 0;
    std::string root(services::kMaxFileName, ' ');
    int rootLength = 0;
    command::pqcmrt(isCmf, root, rootLength, err);
    if (err.isError()) return false;
    int opened = 0;
    // Both conditions count: with an empty root the name would be the bare suffix, the same for
    // every such run, so that case takes a temporary name too.
    if (isCmf != 0 && rootLength > 0) {
        const std::string name = root.substr(0, static_cast<std::size_t>(rootLength)) +
                                 std::string(services::trimmedView(suffix));
        command::opnout(unit, name, form, opened, err);
    } else {
        std::string name(services::kMaxFileName, ' ');
        services::zvtmpn(services::trimmedView(suffix), name, err);
        if (err.isError()) return false;
        int recl = 0;
        services::opseq(unit, name, "new", form, 0, recl, opened, err);
    }
    if (err.isError()) return false;
    // An open that fails without raising an error gives false with err still clear. pqpebg tests
    // err to tell the two cases apart and supplies its own message in this one.
    return opened != 0;
}

// Closes and drops the INF file and gives its unit back. Calling it twice does no harm: infOpen is
// cleared the first time and the second call returns at once, which is why pqpeac can use it in
// its error exit after pqpend has already run it.
void deleteInf(int& infUnit, bool& infOpen)
{
    if (!infOpen) return;
    services::IoStatus st;
    (void)services::closeUnit(infUnit, false, st);
    // The unit is released under a separate error object, so a failure here neither replaces the
    // error that led to the clean-up nor is stopped by it.
    ErrMsg local;
    services::zvunit("end", infUnit, local);
    infOpen = false;
    // Messages take their second unit from this field, so it must not go on naming a unit that has
    // been closed and released.
    units1().information = 0;
    infUnit = 0;
}

// The length test makes the match cover the whole token, and letter case is ignored: "begin"
// matches "BEGIN", while "BEG" and "BEGINS" do not.
[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

// The first word of statement i, up to its first blank.
std::string_view firstWord(std::int32_t i)
{
    const std::string_view text = command::zvcm().statement(i);
    const std::size_t blank = text.find(' ');
    return blank == std::string_view::npos ? text : text.substr(0, blank);
}

}  // namespace

void pqpebg(int& exsUnit, bool& exsOpen, int& infUnit, bool& infOpen, ErrMsg& err)
{
    // The switch goes to 0 just for the two opens and back to 1 before an open failure is
    // reported, so the message is issued under the normal setting.
    services::zvsefo(0);
    services::zvuni2("new", exsUnit, "EXSUN ", err);
    if (kEbg.failed(err)) return;
    if (!openCheckFile(exsUnit, "exs", "unformatted", err)) {
        services::zvsefo(1);
        if (err.isError()) return kEbg.trace();
        return kEbg.fail("E-Unable to open EXS file", err);
    }
    // Set as soon as the file is open, before the INF file is tried, so that if the second open
    // fails the caller still learns that the EXS file is there to be closed.
    exsOpen = true;
    if (!openCheckFile(infUnit, "inx", "formatted", err)) {
        services::zvsefo(1);
        if (err.isError()) return kEbg.trace();
        return kEbg.fail("E-Unable to open INF file", err);
    }
    infOpen = true;
    services::zvsefo(1);
    // Semantic checking has to be on before the drivers run, because qbsme2 turns a semantic
    // mistake into an internal error while semchk is 0.
    pflgl().semchk = 1;
    pflgl().noerr = 1;
}

void pqpend(int exsUnit, int exsWritten, int& infUnit, bool& infOpen, ErrMsg& err)
{
    // Comes before the result is examined, so the INF file is removed whether the statements
    // passed or failed.
    deleteInf(infUnit, infOpen);
    if (pflgl().noerr != 0) {
        // With no record written there is nothing to end or rewind, and the caller sees from
        // exsWritten that the file is empty.
        if (exsWritten == 0) return;
        qbcddn(exsUnit, err);
        if (kEnd.failed(err)) return;
        services::IoStatus st;
        services::RecordFile* f = services::unitFile(exsUnit);
        // The rewind puts the file back at its first record, ready to be read from the start; a
        // unit without an open file is treated like a failed rewind.
        if (f == nullptr || !f->rewind(st)) {
            services::zvwerr(exsUnit, st.code, err);
            return kEnd.trace();
        }
        return;
    }
    services::zvto1(R"(\n \%\% Stopping because errors have been found in\n%s)",
                    R"(  the "extra" QUENDIL-like statements on the Command file.)", 0, err);
    if (kEnd.failed(err)) return;
    kEnd.fail(R"(E-Errors found in "extra" statements on Command file)", err);
}

// Runs a small state machine in which the state is the number of the token expected next.
// "(BEGIN);" takes it through states 1 to 4: the bracket, the word, which sets dfPostsim to 'y',
// the closing bracket, and the semicolon, which returns. END sets 'n' instead. The letter then
// holds for the statements that follow, until another xpostsim changes it.
void qbsps(bool& endOfText, const StatementText& st, ErrMsg& err)
{
    endOfText = false;
    ParseContext pc(st, "QBSPS");
    int state = 1;
    LexToken tok;
    // Reads state when it is called, not when it is defined, so the text names whatever token was
    // due at the moment of the mistake.
    auto message = [&](ErrMsg& e) {
        switch (state) {
        case 1: return pc.say(R"( Expected '('.)", kNoSegment, "", 0, e);
        case 2: return pc.say(R"( Expected "BEGIN" or "END".)", kNoSegment, "", 0, e);
        case 3: return pc.say(R"( Expected ')'.)", kNoSegment, "", 0, e);
        default: return pc.say(R"( Expected '%s'.)", kNoSegment, ";", 0, e);
        }
    };
    Qbsdec& q = qbsdec();
    for (;;) {
        if (!pc.next(tok, err)) return;
        if (tok.kind == 'e') {
            message(err);
            return;
        }
        if (tok.kind == 'f') endOfText = true;
        bool ok = false;
        switch (state) {
        case 1: ok = tok.isOperator("("); break;
        case 2:
            if (isWord(tok, "BEGIN")) {
                q.dfPostsim = 'y';
                ok = true;
            } else if (isWord(tok, "END")) {
                q.dfPostsim = 'n';
                ok = true;
            }
            break;
        case 3: ok = tok.isOperator(")"); break;
        case 4:
            if (tok.isOperator(";")) return;
            break;
        default: return kPs.internal("E-Unexpected state", err);
        }
        if (!ok) {
            // The place is marked first and the expected token explained after it; if marking the
            // place fails, err already holds the reason and the explanation is left out.
            if (pc.syntaxAt(tok.column, err)) message(err);
            return;
        }
        ++state;
    }
}

void pqpefl(const StatementText& st, ErrMsg& err)
{
    bool endOfText = false;
    std::int32_t row = 0;
    std::string information;
    qbsfl(endOfText, row, information, st, err);
    if (kEfl.failed(err)) return;
    if (endOfText) return kEfl.internal("E-EOF error", err);
    // The parser has already shown the mistake and cleared the flags. Returning without an error
    // lets pqpeac go on to the next statement, so further mistakes are listed in the same run.
    if (!qbsdec().zvok) return;
    tables::Hsinc5& t = tables::hsinc5();
    // The parser leaves numfl at the file it has just entered. Table room for that row was made by
    // pqpeac before the call.
    t.flsm(t.numfl) = 1;
    t.fludst(t.numfl) = 'n';
}

void pqpetr(ExtraCompilation& run, const StatementText& st, ErrMsg& err)
{
    bool endOfText = false;
    std::int32_t row = 0;
    qbstr(endOfText, row, st, err);
    if (kEtr.failed(err)) return;
    if (endOfText) return kEtr.internal("E-EOF error", err);
    if (!qbsdec().zvok) return;
    tables::Hsinc5& t = tables::hsinc5();
    const std::int32_t from = t.trfln1(row);
    // A transfer to the updated version of a file is held as the negative of that file's number.
    // With trfln1 at 3 and trfln2 at -3 the sum is 0, so file 3 is its own target, and this is
    // refused unless fludst(3) is 'y'.
    if (from + t.trfln2(row) == 0 && t.fludst(from) != 'y') {
        if (!explain3("PQPETR", R"(\%\% Semantic problem. Nothing on file '%t' is being)",
                      R"(\n   updated, so updated version of this file is %s.)",
                      R"(\n  Hence transferring to updated version is not allowed.)",
                      services::trimmed(t.fllnam(from)), " ", "", err))
            return;
        // Sets the flags directly and leaves err clear, so the mistake ends this statement but not
        // the checking of the others.
        qbsdec().zvok = false;
        pflgl().noerr = 0;
        // Not entered: the row is reused by the next transfer.
        t.numtr = row - 1;
        return;
    }
    qbcdtr(run.exsUnit, t.numtr, err);
    if (kEtr.failed(err)) return;
    run.exsWritten = 1;
}

void pqpest(ExtraCompilation& run, const StatementText& st, ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    const tables::Hsinc1& c = tables::hsinc1();
    Qbsdec& q = qbsdec();
    // Marks where the tables stood before parsing. The statement's own row is k0 and the parser
    // may add rows after it; s0 counts subsets, so those the definition creates start at s0 + 1.
    const std::int32_t k0 = t.numig;
    const std::int32_t s0 = t.numss;
    SetStatement out;
    qbsst(out, st, services::pqdebg()(kDebugSetExpressionStack) == 0, err);
    if (kEst.failed(err)) return;
    if (out.endOfText) return kEst.internal("E-EOF error", err);
    if (!q.zvok) return;
    const std::int32_t s = t.numst;
    SetStatementFacts& f = out.facts;
    // The set's size or its ends may come from coefficients, whose values must exist before the
    // set can be built. A number of 0 or less means that no coefficient is used there. Letter 'a'
    // passes silently, 'n' rejects the statement and 's' gives a warning and carries on.
    for (std::int32_t cn : {f.szcn, f.iscn, f.iecn}) {
        if (cn <= 0) continue;
        const char as = c.csas(cn);
        if (as == 'a') continue;
        if (as != 'n' && as != 's') return kEst.internal("E-Unexpected CSAS", err);
        services::zvtog("b", units1().information, R"(\n Coefficient '%t' used in "extra" statement)",
                        R"( to define set '%t'.)", kNoSegment, services::trimmed(c.csnam(cn)),
                        services::trimmed(t.stnm(s)), "", 0, 0, 0.0f, 0.0f, err);
        if (kEst.failed(err)) return;
        if (as == 'n') {
            if (!explain("PQPEST", R"(\%\% Semantic problem. No values have been %s)", kNoSegment,
                         "assigned to this coefficient.", 0, err))
                return;
            q.zvok = false;
            pflgl().noerr = 0;
            return;
        }
        // Partly assigned values are a warning only: the set is entered.
        if (!explain("PQPEST", R"(\%\%WARNING Only some values have been %s)", kNoSegment,
                     "assigned to this coefficient.", 0, err))
            return;
    }
    t.stiscn(s) = f.iscn;
    t.stiecn(s) = f.iecn;
    t.stisin(s) = f.isin;
    t.stiein(s) = f.iein;
    t.stistm(s) = services::padded(f.istem, 6);
    t.stelhd(s) = services::padded(f.elementHeader, 4);
    t.stelfn(s) = f.elementFile;
    // Every row the statement made starts with no coefficients, since append below counts up from
    // this zero and adds to row k0 alone.
    for (std::int32_t k = k0; k <= t.numig; ++k) t.ncsrig(k) = 0;
    // Makes room before it stores, then advances the shared fill count and the statement's own
    // count together. With csrigFill at 10 and end coefficients 4 and 7, the calls put 4 in entry
    // 11 and 7 in entry 12 and leave ncsrig(k0) at 2. False means err is set.
    auto append = [&](std::int32_t cn) {
        services::incpar(run.csrigFill + 1, t.dcsrig, "DCSRIG", err);
        if (kEst.failed(err)) return false;
        t.csrig(++run.csrigFill) = cn;
        ++t.ncsrig(k0);
        return true;
    };
    if (t.sttp(s) == 'n') {
        if (f.szcn > 0 && !append(f.szcn)) return;
    } else if (t.sttp(s) == 'i') {
        if (f.iscn > 0 && !append(f.iscn)) return;
        if (f.iecn > 0 && !append(f.iecn)) return;
    } else {
        return kEst.internal("E-Unexpected STTP", err);
    }
    for (std::int32_t k = k0; k <= t.numig; ++k) t.igpostsim(k) = q.dfPostsim;
    t.stpostsim(s) = q.dfPostsim;
    // The set's record goes out before those of its subsets, which refer to it.
    qbcdst(run.exsUnit, s, q.dfPostsim, f, err);
    if (kEst.failed(err)) return;
    run.exsWritten = 1;
    // The subsets the definition implies, each with the statement's letter:
    // an equality or a ranked set two, a set expression any number.
    std::int32_t firstSubset = 0;
    // For these definitions the last two subsets are the new ones: with s0 at 5 and numss at 7,
    // records are written for 6 and 7. An equality may add none and then ends here, but a ranked
    // set without new subsets is an internal error.
    if (out.definition == '=' || out.definition == 'r') {
        if (t.numss == s0) {
            if (out.definition == 'r') kEst.internal("E-Expect new subsets", err);
            return;
        }
        firstSubset = t.numss - 1;
    } else if (out.definition == 'e') {
        // If the expression added no subset, this start lies one past numss and the loop below
        // does not run.
        firstSubset = s0 + 1;
    } else {
        return;
    }
    for (std::int32_t k = firstSubset; k <= t.numss; ++k) {
        t.sspostsim(k) = q.dfPostsim;
        const std::int32_t small = t.ssltsn(k);
        SubsetStatementFacts facts;
        facts.kind = out.subsetKind;
        intertemporalOf(small, facts);
        qbcdss(run.exsUnit, k, q.dfPostsim, facts, err);
        if (kEst.failed(err)) return;
    }
}

void pqpe3t(ExtraCompilation& run, std::string_view caller, std::string_view igtype, const StatementText& st,
            ErrMsg& err)
{
    if (caller != "pq" && caller != "hs") return kE3t.internal("E-unexpected caller", err);
    if (igtype != "wr" && igtype != "ds") return kE3t.internal("E-Unexpected IGTYPE", err);
    if (st.extras == 0) return kE3t.internal("E-Expect EXTRAS true", err);
    tables::Hsinc5& t = tables::hsinc5();
    const bool write = igtype == "wr";
    // A write needs a row of its own for file, header and value type, so the table is grown before
    // parsing; a display keeps no such row.
    if (write) {
        services::incpar(t.numwr + 1, t.mmnwr, "MMNWR", err);
        if (kE3t.failed(err)) return;
    }
    // These counts let the new rows be matched up later: anything past k0, s0 or ss0 was made
    // while this statement was parsed.
    const std::int32_t k0 = t.numig, s0 = t.numst, ss0 = t.numss;
    StatementTokens tokens;
    if (!tokens.records.allocate({StatementTokens::kRoom})) return kE3t.noMemory(err);
    WriteStatement result;
    qbsrwd(igtype, tokens, run.displays, result, st, err);
    if (kE3t.failed(err)) return;
    if (result.eofhit) return kE3t.internal("E-EOF encountered", err);
    // Tests the flag of the whole run, not zvok. After a mistake in an earlier statement a write
    // or display is still parsed, so its own mistakes are shown, but nothing more is entered or
    // written for it.
    if (pflgl().noerr == 0) return;
    if (write) {
        t.wrfln(t.numwr) = result.wrfile;
        t.wrhd(t.numwr) = result.wrhead;
        t.wrvltp(t.numwr) = result.wrvt;
    }
    services::incpar(run.csrigFill + 1, t.dcsrig, "DCSRIG", err);
    if (kE3t.failed(err)) return;
    // The entry is claimed now and filled after the loop with the coefficient or variable number
    // being shown; the loop gives the added rows a count of 0, so they claim none.
    ++run.csrigFill;
    t.ncsrig(k0) = 1;
    // A statement that the parser flags with 'y' takes that letter even when the current default
    // is 'n', and its added sets and subsets follow it.
    const char letter = result.psflag == 'y' ? 'y' : qbsdec().dfPostsim;
    for (std::int32_t k = k0; k <= t.numig; ++k) t.igpostsim(k) = letter;
    // The one-element sets and their subsets that element arguments made.
    std::int32_t ks = s0, kss = ss0;
    // Pairs the added rows with sets and subsets by order alone. With k0 = 20, s0 = 8 and ss0 = 5,
    // a row 21 of type "st" is set 9 and a row 22 of type "ss" is subset 6. The parser must
    // therefore add the rows in the same order as the sets and subsets themselves.
    for (std::int32_t k = k0 + 1; k <= t.numig; ++k) {
        t.ncsrig(k) = 0;
        if (t.igtp(k) == "st") {
            const std::int32_t s = ++ks;
            SetStatementFacts facts;
            facts.szst = 'f';
            facts.szcn = 0;
            facts.elementFile = t.stelfn(s);
            facts.elementHeader = t.stelhd(s);
            intertemporalOf(s, facts);
            qbcdst(run.exsUnit, s, letter, facts, err);
            if (kE3t.failed(err)) return;
            t.stpostsim(s) = letter;
        } else if (t.igtp(k) == "ss") {
            const std::int32_t x = ++kss;
            const std::int32_t small = t.ssltsn(x);
            SubsetStatementFacts facts;
            facts.kind = 'e';
            facts.elementFile = t.ssenfn(x);
            facts.elementHeader = t.ssenhd(x);
            intertemporalOf(small, facts);
            qbcdss(run.exsUnit, x, letter, facts, err);
            if (kE3t.failed(err)) return;
            t.sspostsim(x) = letter;
        } else {
            return kE3t.internal("E - Unexpected IGTP", err);
        }
    }
    t.csrig(run.csrigFill) = write ? result.wrobj : result.dsobj;
    nssbfi().subsetsBefore = t.numss;
    // Confirms the pairing: if rows were added, the subsets counted in the loop must end exactly
    // at numss, otherwise some record would describe the wrong subset.
    if (t.numig > k0 && kss != t.numss) return kE3t.internal("E-expect NUMSS=KSS here", err);
    // Written last, so the sets and subsets that the element arguments need already stand before
    // this statement on the EXS file.
    qbcd3t(k0, run.exsUnit, igtype, tokens, result, letter, err);
    if (kE3t.failed(err)) return;
    run.exsWritten = 1;
}

void pqpess(ExtraCompilation& run, const StatementText& st, ErrMsg& err)
{
    SubsetStatement out;
    qbsss(out, st, err);
    if (kEss.failed(err)) return;
    if (out.endOfText) return kEss.internal("E-EOF error", err);
    if (!qbsdec().zvok) return;
    tables::Hsinc5& t = tables::hsinc5();
    // After a successful parse numss is the subset just entered. Its table rows are completed
    // here, while pqpeac stores its letter after the return.
    const std::int32_t q = t.numss;
    t.ssenfn(q) = out.file;
    t.ssenhd(q) = services::padded(out.header, 4);
    // A subset's record also carries the intertemporal values of its small set, so that set has to
    // be complete in the tables by now.
    const std::int32_t small = t.ssltsn(q);
    SubsetStatementFacts facts;
    facts.kind = out.kind;
    facts.elementFile = out.file;
    facts.elementHeader = out.header;
    facts.iscn = t.stiscn(small);
    facts.iecn = t.stiecn(small);
    facts.isin = t.stisin(small);
    facts.iein = t.stiein(small);
    qbcdss(run.exsUnit, q, qbsdec().dfPostsim, facts, err);
    if (kEss.failed(err)) return;
    run.exsWritten = 1;
}

void pqpeac(ExtraCompilation& run, ErrMsg& err)
{
    int infUnit = 0;
    bool infOpen = false;
    // Used for failures that come from a called routine: it adds this routine's trace line and
    // removes the INF file. The EXS file stays as it is, and exsOpen tells the caller whether
    // there is one to close.
    auto errorExit = [&] {
        kEac.trace();
        deleteInf(infUnit, infOpen);
    };
    services::zvto1(R"(\n [Starting to check "extra" statements %t.]\n)", "on the Command file", 0, err);
    if (kEac.failed(err)) return;
    services::zvuni2("new", infUnit, "INFUN ", err);
    if (kEac.failed(err)) return;
    // Must be set before the first statement is parsed, because the explanations of mistakes take
    // their second unit from here.
    units1().information = infUnit;
    units1().directWork = run.elementUnit;
    units1().tokenRecords = 0;
    tables::Hsinc5& t = tables::hsinc5();
    t.numin = 0;
    pflgl().semchk = 1;
    pflgl().noerr = 1;
    Qbsdec& q = qbsdec();
    q.rqszub = 0;
    // Until the first xpostsim, statements take the letter 'n'.
    q.dfPostsim = 'n';
    q.currentPostsim = 'n';

    pqpebg(run.exsUnit, run.exsOpen, infUnit, infOpen, err);
    if (err.isError()) return errorExit();

    const command::Zvcm& store = command::zvcm();
    for (std::int32_t i = 1; i <= store.ncm; ++i) {
        if (store.taken(i)) continue;
        const std::string_view word = firstWord(i);
        bool extra = false;
        for (auto k : kKeywords)
            if (word == k) extra = true;
        if (!extra) continue;
        // Tested only once an extra statement has been found, so a Command file without any passes
        // even when the model does not allow them.
        if (!run.extrasAllowed) {
            services::zvto2(R"(\n Cannot have "extra" statements here.)",
                            R"(\n (These can only be allowed if you rerun QUENDIL\n%s)",
                            "  without selecting option NXS at the Code stage.)", " ", 0, 0, err);
            if (err.isError()) return errorExit();
            // Found here: the message goes out with this routine's trace line.
            kEac.fail("E-Extra statements not allowed", err);
            deleteInf(infUnit, infOpen);
            return;
        }
        StatementText st;
        st.statement = i;
        st.last = store.cmen(i);
        st.extras = 1;
        // Reading resumes after the keyword: for "xset" starting at 101 the position becomes 105,
        // so the parser's first token is the one that follows it.
        q.rdcpos = store.start(i) + static_cast<std::int32_t>(word.size());
        nssbfi().subsetsBefore = t.numss;
        // Each extra statement takes one row here, whatever its kind and before it is known to be
        // right. The drivers find their row through numig, so this must come before they are
        // called.
        ++t.numig;
        services::incpar(t.numig, t.mmnig, "MMNIG", err);
        if (err.isError()) return errorExit();
        const std::int32_t n = t.numig;
        // Raised for each statement, so one mistake does not make the drivers drop the sound
        // statements after it; noerr is deliberately not reset here.
        q.zvok = true;
        if (word == "xfile") {
            t.igtp(n) = "fl";
            t.igpostsim(n) = q.dfPostsim;
            services::incpar(t.numfl + 1, t.mmnfl, "MMNFL", err);
            if (err.isError()) return errorExit();
            pqpefl(st, err);
            if (err.isError()) return errorExit();
            t.ncsrig(n) = 0;
        } else if (word == "xsubset") {
            t.igtp(n) = "ss";
            t.igpostsim(n) = q.dfPostsim;
            services::incpar(t.numss + 1, t.mmnss, "MMNSS", err);
            if (err.isError()) return errorExit();
            const std::int32_t before = t.numss;
            pqpess(run, st, err);
            if (err.isError()) return errorExit();
            t.ncsrig(n) = 0;
            // Only a subset the statement entered takes the letter: after
            // an error NUMSS still names an earlier subset.
            if (t.numss != before) t.sspostsim(t.numss) = q.dfPostsim;
        } else if (word == "xset") {
            t.igtp(n) = "st";
            t.igpostsim(n) = q.dfPostsim;
            services::incpar(t.numst + 1, t.mmnst, "MMNST", err);
            if (err.isError()) return errorExit();
            pqpest(run, st, err);
            if (err.isError()) return errorExit();
        } else if (word == "xtransfer") {
            t.igtp(n) = "tr";
            t.igpostsim(n) = q.dfPostsim;
            pqpetr(run, st, err);
            if (err.isError()) return errorExit();
            t.ncsrig(n) = 0;
        } else if (word == "xpostsim") {
            t.igtp(n) = "ps";
            t.igpostsim(n) = q.dfPostsim;
            bool endOfText = false;
            qbsps(endOfText, st, err);
            if (err.isError()) return errorExit();
            t.ncsrig(n) = 0;
        } else {
            const std::string_view type = word == "xwrite" ? "wr" : "ds";
            t.igtp(n) = type;
            pqpe3t(run, "hs", type, st, err);
            if (err.isError()) return errorExit();
        }
    }

    // Stops with an error if any statement was wrong, so the table check below is reached only
    // after a run without mistakes.
    pqpend(run.exsUnit, run.exsWritten, infUnit, infOpen, err);
    if (err.isError()) return errorExit();

    // Checks every set and subset in the tables, not just those of the extra statements. Each must
    // hold 'y' or 'n'; all bad ones are listed before the run stops, so one run shows the whole
    // extent.
    bool bad = false;
    for (std::int32_t k = 1; k <= t.numst; ++k) {
        const char c = t.stpostsim(k);
        if (c == 'y' || c == 'n') continue;
        bad = true;
        services::zvtog("t", 0, R"( \n \%\% STPOSTSIM(%i)="%t" - bad value - STNAM here is "%t")", kNoSegment,
                        kNoSegment, std::string(1, c), services::trimmed(t.stnm(k)), "", k, 0, 0.0f, 0.0f, err);
        if (err.isError()) return errorExit();
    }
    for (std::int32_t k = 1; k <= t.numss; ++k) {
        const char c = t.sspostsim(k);
        if (c == 'y' || c == 'n') continue;
        bad = true;
        services::zvtog("t", 0, R"( \n \%\% SSPOSTSIM(%i)="%t" - bad value)",
                        R"( STNAM(LITSN)="%t" and STNAM(BIGSN)="%t" here)", kNoSegment, std::string(1, c),
                        services::trimmed(t.stnm(t.ssltsn(k))), services::trimmed(t.stnm(t.ssbgsn(k))), k, 0, 0.0f,
                        0.0f, err);
        if (err.isError()) return errorExit();
    }
    if (bad) {
        kEac.internal("E-Bad ST/SSPOSTSIM - see earlier messages", err);
        return errorExit();
    }
    services::zvto1(R"(\n [Finished checking "extra" statements %t.]\n)", "on the Command file", 0, err);
    if (kEac.failed(err)) return;
}

}  // namespace statements
