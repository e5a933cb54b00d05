/*
 * Writes the result columns and then the cumulative solution to the Solution file. pqcmst checks
 * the sizes, turns the work file's list of retained components into one flag per results-layout
 * position, and takes the columns in groups. For each column readColumn fills the shared Context
 * with a full-length vector, expandCounts spreads its component counts over the result variables,
 * and appendRetained drops the positions whose flag is zero. The subtotal files are read forward
 * from a single rewind, so columns must be taken in ascending order. One switch, haForm, chooses
 * between arrays that hold a whole group and labelled records written column by column.
 */
#include "results/solutionresults.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "auxfiles/labelrecords.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "closure/componentlist.hpp"
#include "closure/subtotals.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "results/cndwork.hpp"
#include "results/core/arraywrites.hpp"
#include "results/subtotalfiles.hpp"
#include "services/debugswitches.hpp"
#include "sets/memsharing.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQCMST"};
// Descriptions are padded to this one width, because the STDS array stores them as entries of
// equal length.
constexpr std::size_t kDescription = closure::kSubtotalDescriptionLength;
constexpr std::string_view kLabel = "    ";

// A view, not a copy: it must not outlive the array or a reallocation of it. The length is clamped
// to 0 .. size, so a count that is too large gives a shorter span without any error; callers check
// the count first where the full length matters.
template <class T>
[[nodiscard]] std::span<const T> firstOf(const FArray<T>& a, std::int64_t n)
{
    return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// One column of results as it goes to the file.
struct Column {
    std::vector<std::int32_t> counts;   // per result variable (NUMBVC)
    std::vector<std::int32_t> list;     // the listed components
    std::string description = blanks(kDescription);
};

// Everything the columns share.
struct Context {
    explicit Context(const ResultsWrite& r) : w(r) {}
    // Held by reference, so the ResultsWrite must outlive the Context; pqcmst keeps both for the
    // length of one call.
    const ResultsWrite& w;
    // tbcol is the length of a full results-layout vector, tcndr the number of its positions that
    // are retained, and nsubto the number of leading columns that are subtotals.
    std::int32_t numbvc = 0, numcvc = 0, tbcol = 0, tcndr = 0, nsubto = 0;
    std::vector<std::int32_t> flags;        // one per results-layout position
    std::vector<float> values;              // one column's values, all TBCOL
    // Scratch for the column being read, over the condensed variables. Both branches of readColumn
    // must leave their counts here, since expandCounts takes them from here.
    std::vector<std::int32_t> condensedCounts;
    std::vector<std::int32_t> condensedList;
    bool haForm = true;
    std::int32_t limitReals = 0, limitInts = 0;
};

// The retained values of a results-layout vector, appended to `out`.
void appendRetained(const Context& c, std::span<const float> results, std::vector<float>& out)
{
    // Values keep their layout order, so position i of one column's retained values is the same
    // component in every other column. The caller must supply at least tbcol values and catch a
    // failed allocation.
    for (std::int32_t i = 0; i < c.tbcol; ++i)
        if (c.flags[static_cast<std::size_t>(i)] != 0) out.push_back(results[static_cast<std::size_t>(i)]);
}

// The counts of the condensed variables spread over the result variables:
// a backsolved variable sums over none of its components.
[[nodiscard]] bool expandCounts(const Context& c, Column& col, ErrMsg& err)
{
    // Two counters run side by side: j numbers the 'c' and 'b' variables, k the 'c' ones alone.
    // With statuses c, b, c and condensed counts 2, 5 the result is 2, 0, 5. Variables of another
    // status take no place in either numbering.
    const tables::Hsinc1& m = tables::hsinc1();
    col.counts.assign(static_cast<std::size_t>(c.numbvc), 0);
    std::int32_t k = 0, j = 0;
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        const char s = m.vcstat(v);
        if (s != 'c' && s != 'b') continue;
        if (j >= c.numbvc) {
            kTrace.internal("E-More result variables than NUMBVC", err);
            return false;
        }
        if (s == 'c') {
            if (k >= static_cast<std::int32_t>(c.condensedCounts.size())) {
                kTrace.internal("E-More condensed variables than NUMCVC", err);
                return false;
            }
            col.counts[static_cast<std::size_t>(j)] = c.condensedCounts[static_cast<std::size_t>(k++)];
        }
        // Advances for a backsolved variable too, which leaves the zero from the assign in its
        // place.
        ++j;
    }
    return true;
}

// Column K: its values (all TBCOL), counts, list and description.
[[nodiscard]] bool readColumn(Context& c, std::int32_t k, Column& col, ErrMsg& err)
{
    const tables::Hsinc5& h = tables::hsinc5();
    const ResultsWrite& w = c.w;
    // Columns 1 .. nsubto are the subtotals; the multi-step solutions are numbered after them.
    if (k <= c.nsubto) {
        std::int32_t number = 0, ignored = 0, count = 0;
        // Takes the next group on the file, wherever it stands. The number that comes back is
        // compared with k, so a column read out of turn stops the run instead of being stored
        // under another subtotal's description.
        readTotalsGroup(w.ensUnit, false, number, ignored, c.values, count, kTrace, err);
        if (err.isError()) return false;
        if (number != k) {
            kTrace.internal("E-Unexepcted SubtNoRead (ENSUN)", err);
            return false;
        }
        // appendRetained reads tbcol values, so a shorter group would leave values of the previous
        // column in the tail.
        if (count != c.tbcol) {
            kTrace.internal("E-TBCOL problem after R1R1BD", err);
            return false;
        }
        if (!w.sbtOpen) {
            kTrace.internal("E - Subtotal unit not open", err);
            return false;
        }
        // Rewound for the first subtotal and not again; the matching rewind of the totals file is
        // done in pqcmst before the loop.
        if (k == 1) {
            zvrew(w.sbtUnit, err);
            if (kTrace.failed(err)) return false;
        }
        // The read goes straight into the Context's buffers, which the next column overwrites. The
        // list is therefore copied into the column below, cut to the length actually read.
        closure::SubtotalRead into;
        into.counts = c.condensedCounts;
        into.list = c.condensedList;
        closure::readSubtotal(w.sbtUnit, k, c.numcvc, into, kTrace, err);
        if (err.isError()) return false;
        col.description = padded(into.description, kDescription);
        col.list.assign(c.condensedList.begin(), c.condensedList.begin() + into.length);
    } else {
        // For 'a' the calculations follow the subtotals: with 2 subtotals, column 4 is calculation
        // 2. For 'l' the single extra column is the last calculation, nmstsl.
        const std::int32_t calc = w.ssl == 'a' ? k - c.nsubto : w.nmstsl;
        if (calc < 1 || calc > 3 || static_cast<std::int64_t>(c.values.size()) < c.tbcol) {
            kTrace.internal("E-Multi-step solution outside MSTSOL", err);
            return false;
        }
        if (blocks::pqmemwf().usemstsolwk != 0) {
            // With memory sharing the multi-step solutions stand on their
            // work file: the full solution's vector of this calculation is
            // read from it.
            sets::readpartmstsol(1, calc, c.values, err);
            if (kTrace.failed(err)) return false;
        } else {
            if (calc > h.mstsol.extent(3) || c.tbcol > h.mstsol.extent(1)) {
                kTrace.internal("E-Multi-step solution outside MSTSOL", err);
                return false;
            }
            // Copies one contiguous run of tbcol values starting at the first element of this
            // calculation; the extents tested above keep the run inside the array.
            const float* first = h.mstsol.data() + h.mstsol.offset(1, 1, calc);
            std::copy_n(first, c.tbcol, c.values.begin());
        }
        // calc counts from 1 and mstsl is indexed from 0. If its second entry is 4, calculation 2
        // is described as "Results from the 4-step solution".
        col.description = padded("Results from the " + std::to_string(h.mstsl[static_cast<std::size_t>(calc - 1)]) +
                                     "-step solution",
                                 kDescription);
        // A multi-step column is a result of the whole shock, so the components it sums over are
        // the complete shocked list. Its lengths are tested before the two copies below rely on
        // them.
        const closure::StoredList& s = w.shocked;
        if (static_cast<std::size_t>(c.numcvc) > s.counts.size() || s.length < 0 ||
            static_cast<std::size_t>(s.length) > s.list.size()) {
            kTrace.internal("E-Shocked list outside its arrays", err);
            return false;
        }
        std::copy_n(s.counts.begin(), c.numcvc, c.condensedCounts.begin());
        col.list.assign(s.list.begin(), s.list.begin() + s.length);
    }
    return expandCounts(c, col, err);
}

// Binds the trace of this routine to the matrix writer. A false return means the error is already
// in err, and the caller just returns.
[[nodiscard]] bool putInts(int unit, std::string_view header, std::span<const std::int32_t> v, std::int32_t rows,
                           std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    return core::writeIntMatrix(unit, header, v, rows, cols, longName, kTrace, err);
}

[[nodiscard]] bool putReals(int unit, std::string_view header, std::span<const float> v, std::int32_t rows,
                            std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    return core::writeRealMatrix(unit, header, v, rows, cols, longName, kTrace, err);
}

// Labelled-record pieces.
[[nodiscard]] bool labelledInts(const Context& c, std::initializer_list<std::int32_t> v, ErrMsg& err)
{
    auxfiles::writeLabelledInts(c.w.solutionUnit, kLabel, v, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool intVector(const Context& c, std::span<const std::int32_t> v, ErrMsg& err)
{
    // An empty vector is still written, with length 0. The one-element array stands in as the
    // data, so the writer is handed a real address; its zero is not counted in the length.
    const std::int32_t zero[1] = {0};
    harray::wr1i1b(c.w.solutionUnit, v.empty() ? std::span<const std::int32_t>(zero) : v, 1,
                   static_cast<std::int32_t>(v.size()), c.limitInts, kLabel, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool realVector(const Context& c, std::span<const float> v, ErrMsg& err)
{
    const float zero[1] = {0.0f};
    harray::wr1r1b(c.w.solutionUnit, v.empty() ? std::span<const float>(zero) : v, 1,
                   static_cast<std::int32_t>(v.size()), c.limitReals, kLabel, err);
    return !kTrace.failed(err);
}

}  // namespace

std::string groupHeader(std::int32_t group, char letter)
{
    // Three digits with leading zeros, so group 7 with letter 'S' gives "007S" and every header up
    // to group 999 has four characters.
    std::string digits;
    (void)editInt(group, IntEdit{3, 3}, digits);   // asterisks beyond 999
    return digits + letter;
}

std::int32_t columnsPerGroup(std::int32_t columns, bool debugGroups)
{
    // The smallest width that keeps the group number within three digits: 999 columns give 1, 1000
    // give 2, 1998 still 2, and 1999 give 3. No columns gives 1, so the loop that steps by this
    // value never has a zero step.
    const std::int32_t n = columns > 0 ? (columns - 1) / 999 + 1 : 1;
    return debugGroups ? std::max(n, 2) : n;
}

void pqcmst(const ResultsWrite& w, ErrMsg& err)
{
    err.clear();
    tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& h = tables::hsinc5();
    Context c{w};
    c.numbvc = m.numbvc;
    c.numcvc = m.numcvc;
    c.tbcol = h.tbcol;
    c.nsubto = h.nsubto;
    c.haForm = trimmedView(zvbas1().programslfilewritetype) != "4b";
    c.limitReals = zvbnf1("mmrlr", err);
    // Skipped after a failed first call, so that the first error is the one reported.
    if (!err.isError()) c.limitInts = zvbnf1("mmrli", err);
    if (kTrace.failed(err)) return;
    std::int32_t nstot = 0;
    // The number of columns before the cumulative solution. With 2 subtotals and 3 multi-step
    // calculations it is 5 for 'a', 3 for 'l' and 2 for 'n'.
    switch (w.ssl) {
    case 'a': nstot = c.nsubto + w.nmstsl; break;
    case 'l': nstot = c.nsubto + 1; break;
    case 'n': nstot = c.nsubto; break;
    default: return kTrace.unexpected("SSL: ", std::string(1, w.ssl), err);
    }
    if (c.nsubto > 0) {
        if (!w.ensOpen) return kTrace.internal("E-Expect ENSOP to be true", err);
        // Puts the totals file at its first group, which readColumn expects to be number 1.
        zvrew(w.ensUnit, err);
        if (kTrace.failed(err)) return;
    }
    // The room every vector read back goes into is checked before the
    // first value is copied.
    if (c.tbcol < 0 || c.tbcol > h.mbncol || c.tbcol > h.endsol.size() || c.numbvc < 1 ||
        c.numbvc > m.bvcncp.size() || c.numcvc < 0)
        return kTrace.internal("E-TBCOL outside the results arrays", err);

    // The retained components, one flag per results-layout position.
    std::vector<std::int32_t> cmndCounts, cmndList;
    std::int32_t listed = 0;
    rdcndwk("CMND", cmndCounts, cmndList, listed, err);
    if (kTrace.failed(err)) return;
    // The work array for sbset is sized by the variable with the most components, and starts from
    // 1 so that it is never empty.
    std::int32_t largest = 1;
    for (std::int32_t v = 1; v <= c.numbvc; ++v) largest = std::max(largest, m.bvcncp(v));
    std::vector<std::int32_t> work;
    if (!tryAllocate(c.flags, std::max(1, c.tbcol), 0) || !tryAllocate(work, largest, 0) ||
        !tryAllocate(c.values, std::max(1, c.tbcol), 0.0f) ||
        !tryAllocate(c.condensedCounts, std::max(1, c.numcvc), 0) ||
        !tryAllocate(c.condensedList, std::max(1, h.mmlist), 0))
        return kTrace.noMemory(err);
    const std::span<const std::int32_t> ncp = firstOf(m.bvcncp, c.numbvc);
    std::int32_t walked = 0, ones = 0;
    // Sets the flag of each retained component. It also returns how many positions it walked,
    // which must equal tbcol or the flags would not line up with the result vectors, and how many
    // flags it set, which becomes tcndr.
    closure::sbset(c.numbvc, ncp, ncp, {}, cmndCounts, std::span<const std::int32_t>(cmndList).first(listed), c.flags,
                   walked, ones, work, err);
    if (kTrace.failed(err)) return;
    if (walked != c.tbcol) return kTrace.internal("E-Check after SBSET failed", err);
    c.tcndr = ones;
    // The run's tables take the count as well as the Context, before anything is written; the
    // value stays set if a later write fails.
    m.tcndr = ones;

    const std::int32_t nper = columnsPerGroup(nstot, pqdebg()(kDebugColumnsPerGroup) != 0);
    std::vector<std::string> descriptions;
    std::vector<std::int32_t> listLengths;
    if (!tryAllocate(descriptions, nstot, blanks(kDescription)) || !tryAllocate(listLengths, std::max(1, nstot), 0))
        return kTrace.noMemory(err);
    const int unit = w.solutionUnit;

    // The groups of columns, then the cumulative solution in every case.
    std::vector<float> groupValues;
    std::vector<std::int32_t> groupCounts, groupList;
    Column col;
    std::int32_t group = 0;
    // With 1999 columns nper is 3, giving 667 groups, the last of which holds column 1999 alone.
    // With no columns the loop body does not run, so NS1A and STLS are not written either.
    for (std::int32_t first = 1; first <= nstot; first += nper) {
        const std::int32_t lastCol = std::min(nstot, first + nper - 1);
        const std::int32_t mcols = lastCol - first + 1;
        ++group;
        groupValues.clear();
        groupCounts.clear();
        groupList.clear();
        try {
            // Values and counts have a known size per column, so their room is reserved at once.
            // The lists vary in length and grow as the columns are read.
            groupValues.reserve(static_cast<std::size_t>(c.tcndr) * static_cast<std::size_t>(mcols));
            groupCounts.reserve(static_cast<std::size_t>(c.numbvc) * static_cast<std::size_t>(mcols));
        } catch (const std::bad_alloc&) {
            return kTrace.noMemory(err);
        }
        // The layout headers go ahead of the first group, since they give the group width and the
        // vector length.
        if (group == 1) {
            if (c.haForm) {
                const std::int32_t ns1a[1] = {nper};
                const std::int32_t stls[2] = {nstot, c.tcndr};
                if (!putInts(unit, "NS1A", ns1a, 1, 1,
                             "Number of subtotals in all dddS arrays (may be fewer in the last one)", err) ||
                    !putInts(unit, "STLS", stls, 2, 1,
                             "Number of subtotals and total number of cum-retained endog components", err))
                    return;
            } else {
                auxfiles::writeHeaderRecord(unit, "STLS", err);
                if (kTrace.failed(err)) return;
                if (!labelledInts(c, {nstot}, err) || !labelledInts(c, {c.tcndr}, err)) return;
            }
        }
        for (std::int32_t k = first; k <= lastCol; ++k) {
            if (!readColumn(c, k, col, err)) return;
            // Marks where this column starts in the group's values; the count check and the
            // labelled record below both use it.
            const std::size_t before = groupValues.size();
            try {
                appendRetained(c, c.values, groupValues);
                groupCounts.insert(groupCounts.end(), col.counts.begin(), col.counts.end());
                groupList.insert(groupList.end(), col.list.begin(), col.list.end());
            } catch (const std::bad_alloc&) {
                return kTrace.noMemory(err);
            }
            // Each column must add exactly tcndr values, because the 'S' array is written as tcndr
            // rows by mcols columns and one missing value would shift every later column.
            tsteqi(static_cast<std::int64_t>(groupValues.size() - before), c.tcndr, "E 1 110", err);
            if (kTrace.checkFailed(err)) return;
            descriptions[static_cast<std::size_t>(k - 1)] = col.description;
            listLengths[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(col.list.size());
            // In labelled form the column is written now, as number, description, counts, list and
            // values. The array form has to wait until the whole group is gathered.
            if (!c.haForm) {
                if (!labelledInts(c, {0, k}, err)) return;
                auxfiles::writeLabelledText(unit, kLabel, col.description, err);
                if (kTrace.failed(err)) return;
                if (!intVector(c, col.counts, err) || !intVector(c, col.list, err) ||
                    !realVector(c, std::span<const float>(groupValues).subspan(before), err))
                    return;
            }
            zvto1(R"(\n Subtotal %i written to Solution file.)", " ", k, err);
            if (kTrace.failed(err)) return;
        }
        if (c.haForm) {
            const std::string t = mcols == 1 ? "for subtotal number " + std::to_string(first)
                                             : "for subtotal numbers " + std::to_string(first) + " to " + std::to_string(lastCol);
            // Counts and values are matrices with one column per subtotal. The lists are joined
            // end to end with no separator, and the lengths in STNL tell where each one stops.
            if (!putInts(unit, groupHeader(group, 'C'), groupCounts, c.numbvc, mcols, "COMP arrays " + t, err) ||
                !putInts(unit, groupHeader(group, 'L'), groupList, static_cast<std::int32_t>(groupList.size()), 1,
                         "LIST arrays " + t, err) ||
                !putReals(unit, groupHeader(group, 'S'), groupValues, c.tcndr, mcols,
                          "Results " + t + " (cum-retained endog comps only)", err))
                return;
        }
    }

    groupValues.clear();
    try {
        // tbcol was checked against the size of endsol near the top, so the clamp in firstOf does
        // not shorten the vector here.
        appendRetained(c, firstOf(h.endsol, c.tbcol), groupValues);
    } catch (const std::bad_alloc&) {
        return kTrace.noMemory(err);
    }
    if (c.haForm) {
        if (!putReals(unit, "CUMS", groupValues, c.tcndr, 1,
                      "Cumulative solution (cum-retained endogenous components only)", err))
            return;
    } else {
        auxfiles::writeHeaderRecord(unit, "CUMS", err);
        if (kTrace.failed(err)) return;
        // The second record is 0, 0 where a numbered column has 0, k; column numbers start at 1,
        // so the pair differs from every one of theirs.
        if (!labelledInts(c, {c.tcndr}, err) || !labelledInts(c, {0, 0}, err) || !realVector(c, groupValues, err))
            return;
    }
    zvto(R"(\n (Final solution written to Solution file.) )", err);
    if (kTrace.failed(err)) return;
    if (c.haForm && nstot > 0) {
        // Descriptions and list lengths cover the columns of all groups, so they can be written
        // only after the loop. The labelled form has already put each description beside its
        // column.
        harray::putcv(unit, "STDS", descriptions, static_cast<std::int32_t>(kDescription), 1, nstot,
                      static_cast<std::int32_t>(kDescription), padded("Subtotal Descriptions", 70), err);
        if (kTrace.failed(err)) return;
        // With a single column the length of its 'L' array is already the length of its list, so
        // STNL is left out.
        if (nstot > 1 && !putInts(unit, "STNL", listLengths, nstot, 1, "Number in LIST arrays for all subtotals", err))
            return;
    }
    // Only now does the Solution file hold its results: the closing of
    // the run's files keeps it from here on.
    blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
}

}  // namespace results
