/*
 * Writes the condensed equation matrix to a file, reads it back for a later run, and measures an
 * existing file so that room can be set aside for it. The write path runs through pqoreq, which
 * has eqrcz2 sort the triplets into column order and then hands them to wreq4 for the records. The
 * read path in rdeq4 checks counts, row numbers and column pointers before the pointers are moved
 * to the caller's start position. Both directions know two record forms, labelled "4b" records and
 * header arrays. Errors travel in the ErrMsg argument, and a step runs only while it is clear.
 */
#include "auxfiles/eqfile.hpp"
#include "auxfiles/labelrecords.hpp"

#include <array>
#include <vector>

#include "auxfiles/emptyrows.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/setheaders.hpp"
#include "blocks/sharedblock.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

// Whether this run has written its Equations file.
struct EquationsFileState {
    // Set when pqoreq begins, not when it ends, so it stays true after a failed attempt as well
    // and a second call is refused either way.
    bool written = false;
};

constexpr std::string_view kNrowName = "Number of rows in the condensed system of equations";
constexpr std::string_view kNonzName = "Nonzero entries in the condensed system of equations";
// This text and the one for CPTR end at exactly 70 characters, the length of the long-name buffers
// that rdeq4 and rdneq read into.
constexpr std::string_view kRposName = "Row numbers for the nonzero entries in the condensed system of equatio";
constexpr std::string_view kCptrName = "Column pointers into arrays of nonzeros and rows atheaders NONZ and RP";

// Tells the caller only whether the label went out; it adds no trace of its own, so wreq4 calls
// kTrace.trace() when this returns false.
[[nodiscard]] bool label(int unit, std::string_view name, ErrMsg& err)
{
    writeHeaderRecord(unit, name, err);
    return !err.isError();
}

}  // namespace

// The entries must already be in column order with the pointers filled, because the column numbers
// themselves are not written. With 2, 0 and 3 entries in three columns the pointers are 1, 3, 3
// and 6; CPTR gets 1, 3, 3, and rdeq4 rebuilds the 6 as nonzeros + 1. Any write type other than
// "4b" takes the header array form at the end.
void wreq4(int unit, std::string_view writeType, const ModelIdentity& id, const CondensedVariables& v,
           const EquationsMatrix& m, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WREQ4"};
    // Both values are fetched before the first record, so a failure here ends the call with
    // nothing yet written by it. Only the "4b" branch uses them.
    const std::int32_t mmrli = services::zvbnf1("mmrli", err);
    const std::int32_t mmrlr = services::zvbnf1("mmrlr", err);
    if (kTrace.failed(err)) return;
    wmodel(unit, writeType, id.model, id.version, id.identifier, err);
    if (!err.isError()) wrvars(unit, writeType, 'c', v.names, v.count, v.components, err);
    if (kTrace.failed(err)) return;
    // The spans cover the whole room of the caller's arrays, which may be larger than the matrix.
    // How much is written is decided by m.nonzeros and m.columns in the calls below.
    const std::span<const float> values(m.value.data(), m.value.size());
    const std::span<const std::int32_t> rows(m.row.data(), m.row.size());
    const std::span<const std::int32_t> pointers(m.columnPointers.data(), m.columnPointers.size());
    if (writeType == "4b") {
        if (!label(unit, "NROW", err)) return kTrace.trace();
        // The four blanks in front of the number are part of the record: rdeq4 reads them back and
        // refuses the file when they differ.
        writeLabelledInts(unit, "    ", {m.rows}, err);
        if (kTrace.failed(err)) return;
        if (!label(unit, "NONZ", err)) return kTrace.trace();
        harray::wr1r1b(unit, values, 1, m.nonzeros, mmrlr, "    ", err);
        if (kTrace.failed(err)) return;
        if (!label(unit, "RPOS", err)) return kTrace.trace();
        harray::wr1i1b(unit, rows, 1, m.nonzeros, mmrli, "    ", err);
        if (kTrace.failed(err)) return;
        if (!label(unit, "CPTR", err)) return kTrace.trace();
        // The count is m.columns, not one more. rdeq4 compares the number of pointers it finds
        // with the number of columns, so writing the closing pointer too would make the file
        // unreadable for it.
        harray::wr1i1b(unit, pointers, 1, m.columns, mmrli, "    ", err);
        if (kTrace.failed(err)) return;
        return;
    }
    const std::array<std::int32_t, 1> nrow{m.rows};
    harray::putiv(unit, "NROW", nrow, 1, 1, 1, kNrowName, err);
    if (!err.isError()) harray::putrv(unit, "NONZ", values, 1, m.nonzeros, 1, kNonzName, err);
    if (!err.isError()) harray::putiv(unit, "RPOS", rows, 1, m.nonzeros, 1, kRposName, err);
    if (!err.isError()) harray::putiv(unit, "CPTR", pointers, 1, m.columns, 1, kCptrName, err);
    if (kTrace.failed(err)) return;
}

// The work sits in a lambda so that every failure inside it leaves by one path, which deletes the
// file. An empty row is not such a failure: it is remembered in found and raised only after the
// lambda has succeeded, so the file survives the error.
void pqoreq(int unit, const CondensedVariables& v, EquationsMatrix& m, const ModelIdentity& id,
            std::int32_t& written, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQOREQ"};
    auto& state = blocks::sharedBlock<EquationsFileState>();
    // This return comes before the steps and so does not pass through the deletion below; the file
    // of the first call is left alone.
    if (state.written) return kTrace.internal("E-Equations file written twice", err);
    state.written = true;
    // Only emptyRow is acted on here. The other three findings neither stop the run nor affect the
    // file.
    EmptyLines found;
    auto steps = [&] {
        if (!kTrace.print(" (Writing the Equations file.)", err)) return false;
        services::zvto2i(R"(\nIn the coefficient matrix for all the equations)", R"(\n total number of rows is %i,)",
                         m.rows, 0, err);
        if (!err.isError())
            services::zvto2i(" total number of columns is %i, and", R"(\n total number of nonzero entries is %i.)",
                             m.columns, m.nonzeros, err);
        if (kTrace.failed(err)) return false;
        // Must come before wreq4: it reorders value, row and column together and fills
        // m.columnPointers, which wreq4 writes as CPTR. What it finds comes back in found, while
        // err is set only for wrong arguments.
        eqrcz2(m.rows, m.columns, "eqs", m.nonzeros, m.value, m.row, m.column, false, 0, 0, {1, 1, 1}, m.rowWork,
               m.columnPointers, found, err);
        if (kTrace.failed(err)) return false;
        wreq4(unit, services::zvbas1().programeqfilewritetype, id, v, m, err);
        if (kTrace.failed(err)) return false;
        services::zviefn(0, unit, "Equations file is", err);
        if (kTrace.failed(err)) return false;
        // Reached only after all the records are out. Finding an empty row does not take it back,
        // since that file is kept.
        written = 1;
        if (!found.emptyRow) return true;
        services::zvto2(R"(\n \%\% Because all entries in one or more rows of %s)",
                        "   are zero (see the earlier message to check which rows),", "the Equations file", "", 0, 0,
                        err);
        if (!err.isError())
            services::zvto2(R"(   this file cannot be used for simulations.\n  However)",
                            R"( the Equations file will be kept to assist you in\n%s)", "   remedying this problem.",
                            "", 0, 0, err);
        return !kTrace.failed(err);
    };
    if (!steps()) {
        // A file half written must never be taken for a good one.
        ErrMsg closeErr;
        // The close gets its own ErrMsg so that trouble in deleting the file cannot replace the
        // error in err that led here.
        services::clseq(unit, "delete", closeErr);
        services::zvtowe("t", 0, "x", " (Equations file deleted.)");
        return;
    }
    // Raised outside the lambda on purpose: returned from inside as a failure, it would delete the
    // file that the message has just promised to keep.
    if (found.emptyRow) kTrace.fail("E-One row is zero", err);
}

// Start positions count from 1, so several matrices can share the arrays. The order of work
// matters: the variables give the number of columns, which sizes the pointer check, and the row
// and pointer checks need the counts read before them. The arrays are filled before the last
// checks, so after an error their contents must not be used.
void rdeq4(int unit, std::span<std::string> names, std::span<std::int32_t> components, std::int32_t roomRows,
           std::span<float> value, std::span<std::int32_t> row, std::span<std::int32_t> columnPointers,
           std::int32_t valueStart, std::int32_t pointerStart, EquationsRead& r, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDEQ4"};
    std::string type(2, ' ');
    harray::zvflwt("rd", unit, type, err);
    if (kTrace.failed(err)) return;
    // A start below 1 would turn into a huge unsigned offset when from() subtracts one, so both
    // starts are tested before any use.
    services::tstlei(1, valueStart, "E 1  80", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, pointerStart, "E 1  90", err);
    if (kTrace.checkFailed(err)) return;
    rmodel(unit, true, type, r.identity.model, r.identity.version, r.identity.identifier, err);
    if (kTrace.failed(err)) return;
    std::int32_t largest = 0;
    rdvars(unit, true, type, "NUMCVC", largest, r.variables, names, components, err);
    if (kTrace.failed(err)) return;
    // Summed in 64 bits so that the total and the room check after it cannot overflow. With
    // pointerStart 5 and 10 columns, positions 5 to 15 are needed, and 4 + 10 + 1 = 15 is compared
    // with the size.
    std::int64_t columns = 0;
    for (std::int32_t k = 0; k < r.variables; ++k) columns += components[static_cast<std::size_t>(k)];
    // One more pointer than columns: the one after the last column.
    if (pointerStart - 1 + columns + 1 > static_cast<std::int64_t>(columnPointers.size()))
        return kTrace.internal("E-MMTCOL too small", err);
    r.columns = static_cast<std::int32_t>(columns);
    std::string buffer(4, ' ');
    if (type == "4b") {
        harray::InRecord rec;
        if (!harray::readRecordAfter(unit, "NROW", rec, kTrace, err)) return;
        // The lead must be taken before the number, as the record is read from front to back. It
        // is compared with blanks only after the record is known to be long enough.
        const std::string lead = rec.text(4);
        r.rows = rec.i32();
        if (harray::reportShort(unit, rec, kTrace, err)) return;
        services::tsteqc(lead, "    ", "E 2 115", err);
        if (kTrace.checkFailed(err)) return;
    } else {
        std::array<std::int32_t, 1> n{0};
        std::string longName = services::blanks(70);
        harray::getimc(unit, "NROW", n, 1, 1, 1, 1, longName, err);
        if (kTrace.failed(err)) return;
        r.rows = n[0];
    }
    // roomRows is the caller's limit for arrays indexed by row; no array passed to this function
    // has that length, so this is the only place it is used.
    if (r.rows > roomRows) return kTrace.internal("E-MMTOTE too small", err);
    services::zvto2i(" The model has %i variables and ", "%i equations.", r.columns, r.rows, err);
    if (kTrace.failed(err)) return;

    const auto from = [](auto span, std::int32_t start) { return span.subspan(static_cast<std::size_t>(start - 1)); };
    // A start one past the end is allowed and gives an empty span: with room for 100 values, 101
    // passes and 102 is refused. Going further would make subspan undefined. The pointer array
    // needs no such test, since the room check above already covers its start.
    if (static_cast<std::size_t>(valueStart) > value.size() + 1 || static_cast<std::size_t>(valueStart) > row.size() + 1)
        return kTrace.internal("E-MMNZ too small", err);
    std::int32_t nonzeros = 0, rowCount = 0, pointerCount = 0;
    std::string longName = services::blanks(70);
    if (type == "4b") {
        // Values and rows are read in the order wreq4 wrote them. The same buffer passes through
        // each positioning call and the read that follows it.
        harray::posfil(unit, "NONZ", buffer, err);
        if (!err.isError()) harray::r1r1bd(unit, "MMNZ1", from(value, valueStart), 1, nonzeros, "    ", buffer, err);
        if (!err.isError()) harray::posfil(unit, "RPOS", buffer, err);
        if (!err.isError()) harray::r1i1bd(unit, "MMNZ", from(row, valueStart), 1, rowCount, "    ", buffer, err);
    } else {
        std::int32_t cols = 1;
        harray::getrvn(unit, "NONZ", from(value, valueStart), 1, nonzeros, cols, longName, err);
        if (!err.isError()) harray::getivn(unit, "RPOS", from(row, valueStart), 1, rowCount, cols, longName, err);
    }
    if (kTrace.failed(err)) return;
    // Entry k is value k together with row k, so unequal counts would leave entries without a
    // partner.
    services::tsteqi(nonzeros, rowCount, "E 2 120", err);
    if (kTrace.checkFailed(err)) return;
    r.nonzeros = nonzeros;
    const auto pointers = from(columnPointers, pointerStart);
    if (type == "4b") {
        harray::posfil(unit, "CPTR", buffer, err);
        if (!err.isError()) harray::r1i1bd(unit, "MMNCOL", pointers, 1, pointerCount, "    ", buffer, err);
    } else {
        std::int32_t cols = 1;
        harray::getivn(unit, "CPTR", pointers, 1, pointerCount, cols, longName, err);
    }
    if (kTrace.failed(err)) return;
    // The column total came from the variables and the pointer count from the matrix, so this also
    // catches a file whose two parts do not belong together.
    services::tsteqi(pointerCount, r.columns, "E 4 130", err);
    if (kTrace.checkFailed(err)) return;
    // Indexes the caller's whole pointer array from 1, unlike the span pointers, which begins at
    // pointerStart. Hence the loops below start at pointerStart.
    auto P = [&](std::int64_t j) -> std::int32_t& { return columnPointers[static_cast<std::size_t>(j - 1)]; };
    // The closing pointer is not in the file. It has to be set before the pointer check, which
    // compares the last column with it.
    P(pointerStart + r.columns) = nonzeros + 1;

    // k counts the file's own entries from 1, while the array position adds valueStart - 1. The
    // message reports k, the position within the file.
    for (std::int32_t k = 1; k <= nonzeros; ++k) {
        const std::int32_t i = row[static_cast<std::size_t>(valueStart - 1 + k - 1)];
        if (i >= 1 && i <= r.rows) continue;
        services::zvto2i(R"(\n **STOP because a row is out of range.)", R"(\x)", 0, 0, err);
        if (!err.isError()) services::zvto2i(" When I = %i", " IRN(I) = %i", k, i, err);
        if (!err.isError()) services::zvto2i(R"( but number of equations is %i.\n)", R"(\x)", r.rows, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E--TYPE: 2", err);
    }
    // The nonzeros before the first pointer would be lost without a word:
    // the first column must start at the first value.
    for (std::int64_t j = pointerStart; j < pointerStart + r.columns; ++j) {
        const bool firstWrong = j == pointerStart && P(j) != 1;
        // Equal neighbours are allowed and mean an empty column. With 4 nonzeros, pointers 1, 3, 3
        // and the closing 5 pass and give columns of 2, 0 and 2 entries; 1, 4, 3 stops at the
        // second. As the chain ends at nonzeros + 1, no accepted pointer can lie beyond that.
        if (!firstWrong && P(j) >= 1 && P(j) <= P(j + 1)) continue;
        services::zvto2i(" **STOP because inconsistent column pointer (COLPTR) input.", R"(\x)", 0, 0, err);
        if (!err.isError())
            services::zvto2i(" When I = %i", " COLPTR(I) = %i", static_cast<std::int32_t>(j), P(j), err);
        if (!err.isError()) services::zvto2i(R"( but COLPTR(I+1) = %i.\n)", R"(\x)", P(j + 1), 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E--TYPE: 2", err);
    }
    // The file's pointers count from its own first value, so they are moved to where the values
    // were stored, closing pointer included. With valueStart 101, the pointers 1, 3, 3, 5 become
    // 101, 103, 103, 105. This must follow the checks, which expect the first pointer to be 1.
    if (valueStart > 1)
        for (std::int64_t j = pointerStart; j <= pointerStart + r.columns; ++j) P(j) += valueStart - 1;
}

// Strings are built for all variables, not just the condensed ones, because the common length is
// taken over all of them. Both results are assigned only after the loop, so an unexpected level
// code or a lack of memory leaves them as they were. The numbers in condensed must lie in
// 1..numvc; they are used as indexes without a test.
void vcleStrings(std::span<const std::int32_t> condensed, std::vector<std::string>& strings, std::int32_t& length,
                 ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"VCLESTRINGS"};
    const auto& m = tables::hsinc1();
    const std::int32_t numvc = m.numvc;
    std::vector<std::string> all;
    if (!services::tryAllocate(all, numvc, std::string(80, ' '))) return kTrace.noMemory(err);
    std::size_t longest = 0;
    for (std::int32_t v = 1; v <= numvc; ++v) {
        std::string& s = all[static_cast<std::size_t>(v - 1)];
        const std::int32_t lev = m.vclev(v);
        std::string_view code;  // always one of the two-letter literals below
        std::string source;
        if (lev > 0) {
            // A positive level code is an index into the coefficient tables. If vclev(7) is 3,
            // variable 7 gets "lv" when csdif(3) is 7 and "ol" when it is another variable; the
            // source is csnam(3) in both cases.
            code = m.csdif(lev) == v ? "lv" : "ol";
            source = m.csnam(lev);
        } else if (lev == 0) {
            code = "ln";
        } else if (lev == -1) {
            code = "ol";
            source = services::padded(m.vclevc(v), 16);
        } else {
            return kTrace.fail("E-Unexpected VCLEV value", err);
        }
        // Fixed columns, counted from 0: code at 1 to 2, name at 4 to 18, source at 20 to 79, with
        // blanks between. Each replacement has exactly the width it replaces, which keeps the
        // string at 80 characters and the later fields in place.
        s.replace(1, 2, code);
        s.replace(4, 15, services::padded(m.vcnam(v), 15));
        s.replace(20, 60, services::padded(source, 60));
        longest = std::max(longest, services::sigLen(s));
    }
    length = static_cast<std::int32_t>(longest);
    strings.clear();
    for (std::int32_t v : condensed) strings.push_back(all[static_cast<std::size_t>(v - 1)].substr(0, longest));
}

// Returns silently when the nonzeros fit, equality included. Otherwise it prints the advice and
// always ends in an error, so a caller cannot carry on with too little room.
void qbinz(std::string_view kind, std::string_view where, std::int32_t present, std::string_view parameter,
           std::int32_t nonzeros, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBINZ"};
    if (kind != "eq") return kTrace.internal("E-Unexpected type", err);
    if (nonzeros <= present) return;
    // Once a print has failed the remaining calls do nothing, so the first error is kept and a
    // single test after the last message is enough.
    auto two = [&](std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2,
                   std::int32_t i1 = 0, std::int32_t i2 = 0) {
        if (!err.isError()) services::zvto2(f1, f2, t1, t2, i1, i2, err);
    };
    two(" ** There are %i nonzeros in the Equations file.", R"(\x)", "", "", nonzeros);
    two(" Not enough room in memory %s", R"(\x)", "has been allocated for these nonzeros.", "");
    two(R"(\n To rectify this, you must change the PARAMETER '%t')", R"(\x)", parameter, "");
    if (where == "main")
        two("  declared in the main program you are %s", R"(\x)", "now running from", "");
    else if (where == "hs")
        two("  declared in HESKET Include file HSINC from", R"(\x)", "", "");
    else
        two("  declared in subroutine '%t'", " (in the program you are now running) from", where, "");
    two("    its present value of %i to at least %i.", R"(\x)", "", "", present, nonzeros);
    two("  If this program can carry out multi-step simulations,%s",
        R"(\n   probably need to make this parameter twice %s)", " you will", "as large as suggested above,");
    two(" and you will probably have to increase the value of the %s", R"(\x)", "parameter MMNZ1 set", "");
    two("   in the same part of the code. MMNZ1 must be at least %s",
        R"(\n  If you will use MA48 routines, we suggest setting %s)", "as large as MMNZ.", "MMNZ1 equal to MMNZ.");
    two("  If you will use MA28 routines, as a rough rule of %s",
        R"(\n   making MMNZ1 about 20 per cent larger than MMNZ.)", "thumb, we suggest", "");
    // Only "hs" gets the recompiling advice for the Include file; "main" and a routine's name
    // share the other text, since both point into the program being run.
    if (where == "hs") {
        two(R"(\n    (Use a text editor to edit Include file HSINC.)",
            R"(\n     Then recompile and relink HESKET following\n%s)", "     your machine-specific documentation.)", "");
    } else {
        two(R"(\n  Either use a text editor to edit this %s)", R"(\n    or rerun QUENDIL and choose Code option CDM.)",
            "QUENDIL-generated program", "");
        two("  (In either case you must then recompile and %s", R"(\x)", "relink the program.)", "");
    }
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Must increase MMNZ", err);
}

// Equal sizes are accepted. The message with both numbers is printed first, and the internal error
// follows it.
void pqtzz1(std::int32_t mmnz1, std::int32_t mmnz, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQTZZ1"};
    if (mmnz1 >= mmnz) return;
    services::zvto2i(R"( \%\% MMNZ1 should be at least as large as MMNZ.)", "  But MMNZ=%i and MMNZ1=%i.", mmnz, mmnz1, err);
    if (kTrace.failed(err)) return;
    kTrace.internal("E-MMNZ1 less than MMNZ", err);
}

namespace {

// A given type is padded to two characters and used as it is; with given 0 the file is asked.
// Whatever the source, only "4b" and "ha" pass, so callers may treat "not 4b" as "ha". The
// caller's trace is used, so errors appear under its name.
[[nodiscard]] bool readTypeOf(int unit, int given, std::string_view readType, std::string& type, RoutineTrace trace, ErrMsg& err)
{
    type = services::padded(readType, 2);
    if (given == 0) {
        harray::zvflwt("rd", unit, type, err);
        if (trace.failed(err)) return false;
    }
    if (type == "4b" || type == "ha") return true;
    trace.unexpected("ThisReadType:", type, err);
    return false;
}

}  // namespace

// Expects a freshly made z: fields that belong to a missing header are not all reset, for example
// vclb when VCAR is absent. The variables and sets are read in full, because the component total
// and the element counts are worked out from their contents, not from header sizes alone.
void rdneqsl(int unit, int readTypeGiven, std::string_view readType, EquationsFileSizes& z, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDNEQSL"};
    std::string type;
    if (!readTypeOf(unit, readTypeGiven, readType, type, kTrace, err)) return;
    std::int32_t found = 0;
    harray::rhmdv2(unit, type, "VARS", 1, found, z.variables, err);
    if (kTrace.failed(err)) return;
    {
        // Work arrays of this call only, freed on every way out.
        std::vector<std::string> names;
        std::vector<std::int32_t> components;
        // At least one entry is allocated, so a file with no variables still gives rdvars an array
        // with an element in it.
        const std::int64_t n = std::max<std::int32_t>(z.variables, 1);
        if (!services::tryAllocate(names, n, std::string(15, ' ')) || !services::tryAllocate(components, n, 0))
            return kTrace.noMemory(err);
        std::int32_t largest = 0, nvar = 0;
        rdvars(unit, true, type, "MMNVC - local to this routine", largest, nvar, names, components, err);
        if (kTrace.failed(err)) return;
        std::int64_t total = 0;
        // The sum runs over nvar, the number rdvars really read, and not over the size found
        // earlier.
        for (std::int32_t k = 0; k < nvar; ++k) total += components[static_cast<std::size_t>(k)];
        z.components = static_cast<std::int32_t>(total);
    }
    std::int32_t stnm = 0, elst = 0, total = 0;
    harray::rhmdv2(unit, type, "STNM", 1, stnm, z.sets, err);
    if (!err.isError()) harray::rhmdv2(unit, type, "ELST", 0, elst, total, err);
    if (kTrace.failed(err)) return;
    // Both headers must be there before the sets are read. The size returned for ELST is not kept;
    // zvhmel supplies the element figures below.
    z.setHeaders = stnm != 0 && elst != 0;
    if (z.setHeaders) {
        std::vector<std::string> names, labels, status;
        std::vector<std::int32_t> sizes;
        const std::int64_t n = std::max<std::int32_t>(z.sets, 1);
        if (!services::tryAllocate(names, n, std::string(12, ' ')) || !services::tryAllocate(labels, n, std::string(80, ' ')) ||
            !services::tryAllocate(status, n, std::string(1, ' ')) || !services::tryAllocate(sizes, n, 0))
            return kTrace.noMemory(err);
        bool read = false;
        std::int32_t numst = 0;
        rdsts(unit, true, type, "MMNST - local to this routine", read, numst, names, sizes, labels, err);
        if (kTrace.failed(err)) return;
        zvhmel(unit, numst, sizes, z.elementList, status, z.elementNames, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t vcar = 0;
    // VCAR is asked for as required in an "ha" file and as optional in a "4b" file. When it is not
    // found the size is put to 0 explicitly, so nothing depends on what the search left there.
    harray::rhmdv2(unit, type, "VCAR", type == "ha" ? 1 : 0, vcar, z.vcarValues, err);
    if (kTrace.failed(err)) return;
    if (vcar == 0) z.vcarValues = 0;
    if (vcar != 0) {
        std::int32_t vclb = 0;
        harray::rhmdv2(unit, type, "VCLB", 0, vclb, total, err);
        if (kTrace.failed(err)) return;
        z.vclb = vclb != 0;
    }
    std::int32_t subsets = 0;
    // The subset information is looked for under a different header in each form. Without it the
    // function ends normally, and SSMP is not looked for.
    harray::rhmdv2(unit, type, type == "4b" ? "SSI1" : "SSLS", 0, subsets, z.subsets, err);
    if (kTrace.failed(err)) return;
    z.subsetHeaders = subsets != 0;
    if (!z.subsetHeaders) {
        z.subsets = 0;
        return;
    }
    std::int32_t ssmp = 0;
    harray::rhmdv2(unit, type, "SSMP", 0, ssmp, z.ssmpValues, err);
    if (kTrace.failed(err)) return;
    if (ssmp == 0) z.ssmpValues = 0;
}

// The resolved type is passed on to rdneqsl with the given flag set to 1, so the file is not asked
// for its type a second time. The matrix sizes follow, then EQNM, EQAR and EQLB as a chain in
// which a missing header ends the search.
void rdneq(int unit, int readTypeGiven, std::string_view readType, EquationsFileSizes& z, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDNEQ"};
    std::string type;
    if (!readTypeOf(unit, readTypeGiven, readType, type, kTrace, err)) return;
    rdneqsl(unit, 1, type, z, err);
    if (kTrace.failed(err)) return;
    if (type == "4b") {
        harray::InRecord rec;
        if (!harray::readRecordAfter(unit, "NROW", rec, kTrace, err)) return;
        // Steps over the four leading characters to reach the number; unlike rdeq4, this function
        // does not compare them with blanks.
        rec.skip(4);
        z.rows = rec.i32();
        if (harray::reportShort(unit, rec, kTrace, err)) return;
    } else {
        std::array<std::int32_t, 1> n{0};
        std::string longName = services::blanks(70);
        harray::getimc(unit, "NROW", n, 1, 1, 1, 1, longName, err);
        if (kTrace.failed(err)) return;
        z.rows = n[0];
    }
    std::int32_t found = 0, total = 0;
    harray::rhmdv2(unit, type, "NONZ", 1, found, z.nonzeros, err);
    if (!err.isError()) harray::rhmdv2(unit, type, "CPTR", 1, found, z.pointers, err);
    if (kTrace.failed(err)) return;
    const std::int32_t required = type == "ha" ? 1 : 0;
    harray::rhmdv2(unit, type, "EQNM", required, found, z.eqnmValues, err);
    if (kTrace.failed(err)) return;
    // A "4b" file without EQNM is a normal end, not an error. eqarValues and eqlb are then left as
    // the caller passed them, which is one more reason to start from a fresh z.
    if (found == 0) {
        z.eqnmValues = 0;
        return;
    }
    harray::rhmdv2(unit, type, "EQAR", required, found, z.eqarValues, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        z.eqarValues = 0;
        return;
    }
    // Optional in both forms, and only its presence is recorded; the size that comes back in total
    // is dropped.
    harray::rhmdv2(unit, type, "EQLB", 0, found, total, err);
    if (kTrace.failed(err)) return;
    z.eqlb = found != 0;
}

}  // namespace auxfiles
