// pqscrs: write and display statements of coefficients and variables, the
// writes of one set, of all sets and of a set mapping, and the update-mode
// writes that keep updated data for later subintervals.
#include <algorithm>
#include <map>

#include "blocks/pqpostsim1.hpp"
#include "blocks/sharedblock.hpp"
#include "harray/arraycomments.hpp"
#include "harray/gamsform.hpp"
#include "harray/textarrays.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/display.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "services/core/memory.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace modelaccess::pqscrs_detail {

namespace {

// The result has exactly 70 characters: a 90-character label loses its last 20, and a 10-character
// one is padded out to 70.
std::string cut70(const std::string& s) { return services::padded(s.substr(0, std::min<std::size_t>(s.size(), 70)), 70); }

// The default long name of a Header Array write of a coefficient or
// variable: the long name an earlier read of the same part found on its
// file, else the label, else the name with its arguments and the label.
[[nodiscard]] bool defaultLongName(const Statement& st, std::string& longName, ErrMsg& err)
{
    const auto& t1 = tables::hsinc1();
    const auto& t5 = tables::hsinc5();
    if (!st.isVariable) {
        // The selection takes the form in which rdarg holds a read's arguments. A fixed argument
        // is entered as its negated value and a ranging one as its set, so a first argument fixed
        // at 3 and a second ranging over set 5 give -3, 5, 0, 0, 0, 0, 0. Places beyond narg stay
        // 0, which lets the comparison below run over all seven.
        std::array<std::int32_t, 7> selection{};
        for (std::int32_t i = 1; i <= st.narg; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            selection[k] = st.fixed[k] > 0 ? -st.fixed[k] : st.ranging[k];
        }
        // The rd tables are indexed by read number, not by statement number, so k counts the "rd"
        // statements passed so far. With statement types rd, xx, rd, the third statement is read
        // 2. The scan stops before the present statement, so a later read is not considered.
        std::int32_t k = 0;
        const std::int32_t last = std::min(st.ig - 1, static_cast<std::int32_t>(t5.igtp.size()));
        for (std::int32_t g = 1; g <= last; ++g) {
            if (t5.igtp(g) != "rd") continue;
            if (++k > t1.mmnrd) break;
            const std::int32_t file = t1.rdfln(k);
            // The file number is tested against 1 and mmnfl before it is used as an index into
            // flfm, so the order of these tests matters.
            if (file <= 0 || file > t5.mmnfl || t1.rdinit(k) != 'y' || t5.flfm(file) != 'h') continue;
            if (t1.rdcsn(k) != st.csno) continue;
            bool same = true;
            for (int d = 1; d <= 7 && same; ++d) same = t1.rdarg(k, d) == selection[static_cast<std::size_t>(d - 1)];
            // A matching read with a blank long name does not end the search, because a later read
            // of the same part may still supply one. The first that is not blank wins, and it is
            // returned as stored, without cut70.
            if (!same || services::isBlank(t1.rdlnm(k))) continue;
            longName = t1.rdlnm(k);
            return true;
        }
    }
    const std::string& label = st.isVariable ? t1.vclb(st.csno) : t1.cslb(st.csno);
    const bool haveLabel = !services::isBlank(label);
    // Under action 's' the label can stand alone. Otherwise the name and arguments go first and
    // the label last, so that the cut at 70 characters takes the end of the label before it
    // touches the part that tells which values were written.
    if (st.actp() == 's' && haveLabel) {
        longName = cut70(label);
        return true;
    }
    std::string text(services::trimmedView(st.obj.name));
    if (st.narg > 0) {
        std::array<std::int32_t, 7> sets{};
        for (std::int32_t i = 1; i <= st.narg; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            // A fixed argument has its own set entered here, while st.fixed is passed beside it to
            // zvses2, which thus receives both the set and the element position.
            sets[k] = st.fixed[k] > 0 ? st.argSets[k] : st.ranging[k];
        }
        // The text is sized to 256 before the call and only its first `length` characters are
        // used, which drops the blank fill after the argument list.
        std::string args(256, ' ');
        std::int32_t length = 0;
        harray::zvses2(st.narg, ',', sets, st.fixed, setNames(), args, length, err);
        if (kPqscrs.failed(err)) return false;
        text += args.substr(0, static_cast<std::size_t>(length));
    }
    if (haveLabel) text += " " + std::string(services::trimmedView(label));
    longName = cut70(text);
    return true;
}

// The long name of a Header Array write: the record's, the default when
// it is blank, nothing for the blank marker.
[[nodiscard]] bool headerLongName(const Statement& st, std::string& longName, ErrMsg& err)
{
    longName = st.longName;
    // With the blank marker a blank name is deliberate and stays blank. writeObject and
    // writeWholeAsReals later turn it into "%none%", while the direct integer writes pass it on as
    // it is.
    if (st.blankMarker || !services::isBlank(longName)) return true;
    return defaultLongName(st, longName, err);
}

// The terminal is addressed as unit 0, whatever textUnit holds.
int textUnitOf(const Statement& st) { return st.terminal ? 0 : st.textUnit; }

std::int32_t recordLength(const Statement& st)
{
    // The terminal case returns before the file table is indexed, so flno matters only for a file.
    // A negative stored length counts as 0.
    if (st.terminal) return 0;
    return std::max(tables::hsinc5().flrls(st.flno), 0);
}

[[nodiscard]] bool comments(const Statement& st, ErrMsg& err)
{
    // A number of 0 or less does not name a coefficient or variable (set writes carry the negated
    // set number here), so there are no comments to write and the call succeeds.
    if (st.csno <= 0) return true;
    harray::pqhwct(textUnitOf(st), st.obj.name, st.narg, st.count, st.commentSeparator, st.obj.label, st.ranging,
                   st.fixed, setNames(), err);
    return !kPqscrs.failed(err);
}

[[nodiscard]] bool realTextWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    if (!comments(st, err)) return false;
    const auto names = setNames();
    harray::RealTextTransfer t;
    t.knownSizes = 1;
    t.ndims = st.narg;
    t.vector = realWork();
    t.vectorSetting = "DWA";
    // Subset maps can pick scattered elements, which a start and a count cannot describe. The
    // values are therefore gathered into the work array and sent as a vector ('v'); without maps
    // the buffer is sent in place ('a') with its declared dimensions and first indices.
    if (st.subsetMapped()) {
        harray::pqtrss('f', realWork(), "DWA", st.count, st.declared, realBuffer(), st.first, sectionMaps(st), err);
        if (kPqscrs.failed(err)) return false;
        t.storage = 'v';
    } else {
        t.storage = 'a';
        t.array = realBuffer();
        t.dims = st.declared;
        t.start = st.first;
    }
    t.sizes = st.count;
    t.layout = st.terminal ? a.terminalLayout : st.obj.textOrder;
    textSettings(st, a, recordLength(st), names, t);
    if (!textTransfer("w", textUnitOf(st), t, err)) return false;
    return true;
}

// The integer values of the statement's part, as a matrix of `rows` by
// `cols` at (row, col): the transfer buffer, or the work array gathered
// over the subset maps.
struct IntPart {
    // The span covers the whole array, not just the part, and row and col count from 1. Storage
    // runs down the columns, so the part's first value lies at offset (col - 1) * declRows + row -
    // 1: with 10 declared rows, row 3 and column 2 give offset 12.
    std::span<std::int32_t> values;
    std::int32_t declRows = 1;
    std::int32_t declCols = 1;
    std::int32_t row = 1;
    std::int32_t col = 1;
};

[[nodiscard]] bool intPart(const Statement& st, IntPart& part, ErrMsg& err)
{
    if (st.subsetMapped()) {
        harray::pqtiss('f', intWork(), "DIWA", st.count, st.declared, intBuffer(), st.first, sectionMaps(st), err);
        if (kPqscrs.failed(err)) return false;
        // The gathered values are packed from position 1, so the declared sizes become the counts.
        // They are kept at 1 or more, so an empty part still has a valid matrix shape; the counts
        // in the statement still say that it is empty.
        part = IntPart{intWork(), std::max(st.count[0], 1), std::max(st.count[1], 1), 1, 1};
    } else {
        // Only the first two dimensions are carried over, so an integer part of three or more
        // arguments must not come here. carryOutWrite sends those to gamsWrite or
        // writeWholeAsReals first.
        part = IntPart{intBuffer(), st.declared[0], st.declared[1], st.first[0], st.first[1]};
    }
    return true;
}

// An integer part as a 2I header: the block starts at the part's first
// indices, as the read of the same selection does.
[[nodiscard]] bool intHeaderArrayWrite(const Statement& st, int unit, const std::string& longName, ErrMsg& err)
{
    IntPart part;
    if (!intPart(st, part, err)) return false;
    harray::putis(unit, st.header, part.values, part.declRows, part.declCols, part.row, part.col, st.count[0],
                  st.count[1], longName, err);
    return !kPqscrs.failed(err);
}

// Unlike realTextWrite this writes no comment lines of its own: carryOutWrite calls comments()
// beforehand, and the mapping write uses the values alone.
[[nodiscard]] bool intTextWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    IntPart part;
    if (!intPart(st, part, err)) return false;
    const auto names = setNames();
    harray::IntTextTransfer t;
    t.layout = st.terminal ? a.terminalLayout : st.obj.textOrder;
    t.ndims = st.narg;
    t.array = part.values;
    t.dim1 = part.declRows;
    t.dim2 = part.declCols;
    t.start1 = part.row;
    t.start2 = part.col;
    t.size1 = st.count[0];
    t.size2 = st.count[1];
    textSettings(st, a, recordLength(st), names, t);
    if (!textTransfer("w", textUnitOf(st), t, err)) return false;
    return true;
}

// The sets already defined on each GAMS-form file of the run, so that a
// file defines each set once, before the first coefficient over it.
struct GamsSetsWritten {
    // The key is the file number, and each vector holds one mark per set, 'n' until the set has
    // been written.
    std::map<std::int32_t, std::vector<char>> byFile;
};

[[nodiscard]] bool gamsWrite(const Statement& st, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    // A file met for the first time gets an empty vector, whose size differs from the number of
    // sets, so it is filled with 'n'. Later writes to the same file find the size equal and keep
    // their marks. `written` is a reference, so marks changed by pqwrig carry over to the next
    // statement.
    auto& written = blocks::sharedBlock<GamsSetsWritten>().byFile[st.flno];
    if (static_cast<std::int64_t>(written.size()) != t5.mmnst) written.assign(static_cast<std::size_t>(t5.mmnst), 'n');
    const auto r = realBuffer();
    const auto i = intBuffer();
    // Only the buffer of the coefficient's own type is passed and the other span is empty. The
    // declared sizes are given twice, once for each.
    harray::pqwrig(textUnitOf(st), st.cstp(), st.narg, st.cstp() == 'r' ? r : std::span<float>{}, st.declared,
                   st.cstp() == 'i' ? i : std::span<std::int32_t>{}, st.declared, st.name12, st.argSets,
                   tables::hsinc1().echo1 ? 1 : 0, 1, written, 1, st.obj.label, err);
    return !kPqscrs.failed(err);
}

// The mapping's values and the element number each names in the set it
// maps into; a value outside that set is refused before anything is
// written, naming the mapping, the position and the value.
[[nodiscard]] bool mappingValues(const Statement& st, IntPart& part, ErrMsg& err)
{
    if (!intPart(st, part, err)) return false;
    const std::int32_t top = tables::hsinc5().ssz(st.toSet);
    // `base` is the zero-based offset of the part's first value. In place, with row 4 and column
    // 1, it is 3, and a bad value at k = 2 is reported at position 5 of the storage. For a
    // gathered part base is 0, so the position counts within the part.
    const std::int64_t base = static_cast<std::int64_t>(part.col - 1) * part.declRows + part.row - 1;
    // A mapping is one-dimensional, so count[0] is its full length. With a count of 0 nothing is
    // checked and the write goes on.
    for (std::int32_t k = 1; k <= st.count[0]; ++k) {
        const std::int32_t v = part.values[static_cast<std::size_t>(base + k - 1)];
        if (v >= 1 && v <= top) continue;
        services::zvtog("t", 0, R"( Mapping '%t': the value at position %i)", R"( is %i.)", R"(\x)",
                        services::trimmedView(st.mapName), " ", " ", base + k, v, 0.0f, 0.0f, err);
        if (kPqscrs.failed(err)) return false;
        return kPqscrs.failFalse("E-Mapping value out of range", err);
    }
    return true;
}

// The values must have passed mappingValues first: they are used here to form positions in stel
// without a check against the size of the set.
void mappingNames(const Statement& st, const IntPart& part, std::vector<std::string>& names)
{
    const auto& t5 = tables::hsinc5();
    const auto& stel = tables::hsinc3().stel;
    const std::int64_t base = static_cast<std::int64_t>(part.col - 1) * part.declRows + part.row - 1;
    // At least one blank name of 12 characters is kept, so the writer receives a list with an
    // entry in it even when the count is 0.
    names.assign(static_cast<std::size_t>(std::max(st.count[0], 1)), services::blanks(12));
    for (std::int32_t k = 1; k <= st.count[0]; ++k) {
        const std::int32_t v = part.values[static_cast<std::size_t>(base + k - 1)];
        // elad gives the position of the set's first element in stel, counted from 1, so with elad
        // 101 the value 3 names the element at 103. If the set has no position there, or the
        // element lies past the end of stel, the number itself is written as text of width 12.
        const std::int64_t at = static_cast<std::int64_t>(t5.elad(st.toSet)) + v - 1;
        if (t5.elad(st.toSet) >= 1 && at <= stel.size()) names[static_cast<std::size_t>(k - 1)] = stel(at);
        else names[static_cast<std::size_t>(k - 1)] = services::padded(std::to_string(v), 12);
    }
}

// The long name as the writer takes it: its marker for a blank one.
std::string_view writerLongName(const std::string& longName)
{
    // Unless it is the marker, the result is a view of the argument, so the caller's string has to
    // outlive its use.
    return services::isBlank(longName) ? std::string_view("%none%") : std::string_view(longName);
}

// A Header Array write of the statement's part straight from storage
// (`updated`: the coefficient's updated values).
[[nodiscard]] bool writeObject(const Statement& st, const PqscrsArgs& a, bool updated, const std::string& longName, ErrMsg& err)
{
    // The destination is fixed as a Header Array on a.writeUnit, so text and terminal statements
    // must take another route. The values do not pass through the transfer buffer; selection(st)
    // tells pqwcvva which part to take.
    WriteRequest w;
    w.caller = a.callerKind;
    w.csvctp = st.isVariable ? "vc" : "cs";
    w.number = st.csno;
    w.writeUpdatedValues = updated ? 1 : 0;
    w.writeTo = "har";
    w.outUnit = a.writeUnit;
    w.outHeader = st.header;
    w.longName = writerLongName(longName);
    w.selection = selection(st);
    pqwcvva(w, err);
    return !kPqscrs.failed(err);
}

// A whole integer coefficient written as reals to the statement's file or
// the terminal.
[[nodiscard]] bool writeWholeAsReals(const Statement& st, const PqscrsArgs& a, const std::string& longName, ErrMsg& err)
{
    // headerArray is tested first and so decides over terminal. No selection is passed to pqwcvv,
    // which is why the caller admits only action 's' here.
    const std::string_view to = st.headerArray ? "har" : (st.terminal ? "ter" : "txt");
    const int unit = st.headerArray ? a.writeUnit : textUnitOf(st);
    pqwcvv(a.callerKind, "cs", st.csno, to, unit, st.header, writerLongName(longName), 0, 1, err);
    return !kPqscrs.failed(err);
}

}  // namespace

// The value type and the destination together choose the writer. Real Header Array writes go
// straight from storage, while the text, GAMS-form and small integer writes take their values from
// the transfer buffers, which must be filled by then.
bool carryOutWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    // A Header Array write is never treated as GAMS form, even if the file kind is 'g'.
    const bool gams = st.fileKind() == 'g' && !st.headerArray;
    if (st.cstp() == 'r') {
        if (st.headerArray) {
            std::string longName;
            if (!headerLongName(st, longName, err)) return false;
            return writeObject(st, a, false, longName, err);
        }
        if (gams) return gamsWrite(st, err);
        return realTextWrite(st, a, err);
    }
    if (st.cstp() != 'i') return kPqscrs.internal("E-Unexpected CSTP", err), false;
    // The integer writers below handle a matrix of at most two dimensions, so three or more
    // arguments go out as reals. GAMS form is exempt because pqwrig receives all the declared
    // sizes.
    if (st.narg > 2 && !gams) {
        if (st.actp() != 's') return kPqscrs.internal("E-Only simple write of int coeff of dim 3 plus allowed", err), false;
        if (!kPqscrs.print1(R"( !  [Writing values of this integer coefficient as %t.])", "real numbers", 0, err))
            return false;
        // The default name is worked out only for a Header Array; for text the record's own name
        // is passed on, blank or not.
        std::string longName = st.longName;
        if (st.headerArray && !headerLongName(st, longName, err)) return false;
        return writeWholeAsReals(st, a, longName, err);
    }
    if (st.headerArray) {
        std::string longName;
        if (!headerLongName(st, longName, err)) return false;
        return intHeaderArrayWrite(st, a.writeUnit, longName, err);
    }
    if (gams) return gamsWrite(st, err);
    // The comments have to precede the values on the file, and a failure there stops the statement
    // before any value is written.
    return comments(st, err) && intTextWrite(st, a, err);
}

// The request is first filled for showing the transfer buffer in place; over subsets the values,
// sizes and first indices are then replaced by those of a gathered copy.
bool carryOutDisplay(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    harray::DisplayRequest d;
    d.unit = a.displayUnit;
    harray::DisplayArray& shown = d.array;
    shown.kind = st.cstp();
    // Both buffers are handed over, and `kind` tells which one holds the values.
    shown.reals = realBuffer();
    shown.ints = intBuffer();
    shown.ndim = st.narg;
    shown.realSizes = st.declared;
    shown.intSizes = st.declared;
    shown.first = st.first;
    shown.counts = st.count;
    shown.name = st.obj.name;
    shown.shownSets = st.ranging;
    shown.fixed = st.fixed;
    // These are the sizes of the whole argument sets, while shown.counts holds those of the part,
    // so the two differ when only a subset is shown.
    for (std::size_t i = 0; i < static_cast<std::size_t>(st.narg); ++i) d.fullSizes[i] = t5.ssz(st.argSets[i]);
    d.declaredSets = st.argSets;
    const std::array<std::string, 1> labels{st.obj.label};
    d.labels = labels;
    d.work = {realWork(), "DWA", intWork(), "DIWA"};

    // Over subsets the shown values are gathered first, into an array of
    // their own: the display copies each submatrix into the work arrays,
    // which must not be the values it is copying from.
    std::vector<float> gatheredReals;
    std::vector<std::int32_t> gatheredInts;
    if (st.subsetMapped()) {
        // The product is formed in 64 bits so that large counts do not overflow: counts 4, 3 and 5
        // give 60. A count of 0 would give 0 and is raised to 1.
        std::int64_t size = 1;
        for (std::size_t i = 0; i < static_cast<std::size_t>(st.narg); ++i) size *= st.count[i];
        size = std::max<std::int64_t>(size, 1);
        const bool real = st.cstp() == 'r';
        if (!(real ? services::tryAllocate(gatheredReals, size) : services::tryAllocate(gatheredInts, size)))
            return kPqscrs.noMemory(err), false;
        if (real) {
            harray::pqtrss('f', gatheredReals, "DWA", st.count, st.declared, realBuffer(), st.first, sectionMaps(st),
                           err);
            // gatheredReals is declared outside this block because the display still reads from it
            // after the block ends.
            shown.reals = gatheredReals;
        } else {
            harray::pqtiss('f', gatheredInts, "DIWA", st.count, st.declared, intBuffer(), st.first, sectionMaps(st),
                           err);
            shown.ints = gatheredInts;
        }
        if (kPqscrs.failed(err)) return false;
        // The gathered array holds the part alone, from position 1.
        for (std::size_t i = 0; i < 7; ++i) {
            shown.first[i] = 1;
            // All seven places are set, not just the first narg, and none is below 1: counts 4 and
            // 0 give sizes 4 and 1. shown.counts is left alone and still says that the part is
            // empty.
            shown.realSizes[i] = shown.intSizes[i] = std::max(st.count[i], 1);
        }
    }
    displayModelObject(d, err);
    return !kPqscrs.failed(err);
}

// Type 'S' writes all sets and 's' a single one. In both cases csno is negative.
bool carryOutSetWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    if (st.cstp() == 'S') {
        if (!st.headerArray || st.csno >= 0) return kPqscrs.internal("E-Problem when CSTP=S", err), false;
        // The third argument is true only for a write on the first pass and at the first attempt,
        // so a repeated pass calls pqwase with false.
        harray::pqwase('h', a.writeUnit, st.isWrite && a.firstPass && a.attempt == 1,
                       blocks::pqpostsim1().postsimPass3 != 0, err);
        return !kPqscrs.failed(err);
    }
    if (!st.isWrite || st.csno >= 0) return kPqscrs.internal("E-Unexpected when CSTP=s", err), false;
    // The set number is stored negated, so csno -4 means set 4; the test above rules out 0 and
    // positive numbers.
    const std::int32_t set = -st.csno;
    // A Header Array statement decides the form before the file kind is looked at, and whatever is
    // neither that nor 'g' is plain text, the terminal included.
    const char form = st.headerArray ? 'h' : (st.fileKind() == 'g' ? 'g' : 't');
    if (form == 't') {
        services::zvtog("u", textUnitOf(st), R"(\n! Elements of the set '%t')", R"(\n! -------------------------\n)",
                        R"(\x)", st.name12, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kPqscrs.failed(err)) return false;
    }
    std::string longName = st.longName;
    // Only a Header Array gets a default name, built from the set's name and label: set REG
    // labelled "Regions" gives "Set REG Regions", fitted to 70 characters.
    if (form == 'h' && !st.blankMarker && services::isBlank(longName))
        longName = cut70("Set " + std::string(services::trimmedView(t5.stnm(set))) + " " + t5.stlb(set));
    harray::pqwse(form, form == 'h' ? a.writeUnit : textUnitOf(st), set, st.header, longName, err);
    return !kPqscrs.failed(err);
}

bool carryOutMappingWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    if (st.cstp() != 'i') return kPqscrs.internal("E-Unexpected CSTP", err), false;
    if (st.headerArray) {
        std::string longName = st.longName;
        if (!st.blankMarker && services::isBlank(longName)) {
            // Each set is shown with its size, so a mapping M from a set COM of 10 elements to a
            // set AGG of 3 reads "Mapping M from COM(10) to AGG(3)".
            auto setText = [&](std::int32_t s) {
                return std::string(services::trimmedView(t5.stnm(s))) + "(" + std::to_string(t5.ssz(s)) + ")";
            };
            longName = cut70("Mapping " + std::string(services::trimmedView(st.mapName)) + " from " +
                             setText(st.fromSet) + " to " + setText(st.toSet));
        }
        IntPart part;
        if (!mappingValues(st, part, err)) return false;
        // Form 'c' writes the names of the elements mapped to; any other form writes their
        // numbers. Both come after the range check, so a refused mapping leaves no header behind.
        if (st.mapForm != 'c') {
            harray::putis(a.writeUnit, st.header, part.values, part.declRows, part.declCols, part.row, part.col,
                          st.count[0], st.count[1], longName, err);
            return !kPqscrs.failed(err);
        }
        std::vector<std::string> names;
        mappingNames(st, part, names);
        harray::putcv(a.writeUnit, st.header, names, 12, 1, st.count[0], 12, longName, err);
        return !kPqscrs.failed(err);
    }
    const int unit = textUnitOf(st);
    // Action 's' hands the buffer to wrmptx together with both sets, without the statement's first
    // indices or counts. A selected part is therefore handled only by the branches below.
    if (st.actp() == 's') {
        harray::wrmptx(st.mapForm, unit, st.mapName, intBuffer(), 0, st.fromSet, st.toSet, t5.ssz, setNames(), err);
        return !kPqscrs.failed(err);
    }
    if (st.mapForm != 'c') return intTextWrite(st, a, err);
    IntPart part;
    if (!mappingValues(st, part, err)) return false;
    std::vector<std::string> names;
    mappingNames(st, part, names);
    // The heading gives the number of strings and their width, for example "3 strings length 12
    // ;". The 12 must agree with the width that mappingNames gives to its entries.
    services::zvtog("u", unit, R"(%i strings length 12 ;)", R"(\x)", R"(\x)", " ", " ", " ", st.count[0], 0, 0.0f,
                    0.0f, err);
    if (kPqscrs.failed(err)) return false;
    for (std::int32_t k = 1; k <= st.count[0]; ++k) {
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", names[static_cast<std::size_t>(k - 1)], " ", " ", 0, 0, 0.0f,
                        0.0f, err);
        if (kPqscrs.failed(err)) return false;
    }
    return true;
}

bool carryOutUpdateWrite(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    const auto& t1 = tables::hsinc1();
    std::string longName = t1.rdlnm(st.obj.readNumber);
    // The name comes from the read that this update write belongs to; if that is blank, the
    // coefficient's label takes its place.
    if (services::isBlank(longName)) longName = cut70(t1.cslb(st.csno));
    // This test comes before the type tests, so a coefficient marked 'y' has its updated values
    // written whatever its type.
    if (t1.csiufm(st.csno) == 'y') return writeObject(st, a, true, longName, err);
    if (st.cstp() == 'r') return writeObject(st, a, false, longName, err);
    if (st.cstp() != 'i') return kPqscrs.internal("E-Unexpected CSTP", err), false;
    // An integer part is taken from the transfer buffer, which must hold the values by now; the
    // two writes above go to storage instead.
    return intHeaderArrayWrite(st, a.writeUnit, longName, err);
}

}  // namespace modelaccess::pqscrs_detail
