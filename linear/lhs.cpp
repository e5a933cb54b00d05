/*
 * Turns the collected equations matrix into the left-hand side by closing up its endogenous
 * columns in place. The compaction and the separate count of its entries both go through
 * walkEndogenous, which takes the endogenous columns from the closure's tables in ascending order.
 * Values, rows and columns live in the shared pqmnz arrays and the column starts in COLPTR of
 * hsinc5, so the count must be taken while COLPTR still describes the uncompacted matrix. Further
 * routines rebuild row and column numbers from a KEEP array, compare two matrices held by columns,
 * and decide whether a new analysis is needed.
 */
#include "linear/lhs.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "auxfiles/emptyrows.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/pqsin1.hpp"
#include "closure/componentlist.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/typedio.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/farray.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::FArray;
using services::RoutineTrace;

namespace {

// The span is a view of the array's own storage, so a callee that writes through it changes the
// shared array.
template <class T>
std::span<T> whole(NzArray<T>& a)
{
    return std::span<T>(a.data(), static_cast<std::size_t>(a.size()));
}

// Calls visit(c) for every endogenous column c of the collected matrix
// (numbered over all components of the condensed variables), in order;
// false when the closure's tables do not fit the model (the internal
// error set in err) or when visit returned false.
template <class Visit>
bool walkEndogenous(const RoutineTrace& trace, Visit visit, ErrMsg& err)
{
    tables::Hsinc1& t1 = tables::hsinc1();
    tables::Hsinc5& t5 = tables::hsinc5();
    const std::int32_t numcvc = t1.numcvc;
    const std::int32_t tndlst = blocks::closureListLengths().tndlst;
    // Summed in 64 bits, so that adding up the component counts cannot overflow before the total
    // is compared with the limits.
    std::int64_t columns = 0;
    // Starts at 1 so that the work array below has a valid length even when there are no
    // variables.
    std::int32_t widest = 1;
    services::tstlei(numcvc, std::min(t1.cvcncp.size(), t1.endcmp.size()), "E 3 210", err);
    if (trace.checkFailed(err)) return false;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        columns += t1.cvcncp(v);
        widest = std::max(widest, t1.cvcncp(v));
    }
    services::tstlei(columns, t5.mmncol, "E 3 220", err);
    if (trace.checkFailed(err)) return false;
    // One start more than there are columns is needed, because the visitors read COLPTR(c + 1) as
    // the end of column c.
    services::tstlei(columns + 1, t5.colptr.size(), "E 3 230", err);
    if (trace.checkFailed(err)) return false;
    services::tstlei(tndlst, t5.endlst.size(), "E 3 240", err);
    if (trace.checkFailed(err)) return false;
    FArray<std::int32_t> position;
    if (!position.allocate({widest})) return (trace.noMemory(err), false);
    closure::ListWalker walker(std::span<const std::int32_t>(t5.endlst.data(), static_cast<std::size_t>(tndlst)));
    std::int64_t before = 0;   // columns of the earlier variables
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        const std::int32_t ncp = t1.cvcncp(v);
        const std::int32_t count = t1.endcmp(v);
        if (count > 0) {
            if (count > ncp) return (trace.internal("E-ENDCMP exceeds the components of its variable", err), false);
            closure::cntpos(ncp, count, walker, whole(position));
            for (std::int32_t i = 1; i <= ncp; ++i)
                if (position(i) != 0 && !visit(before + i)) return false;
        }
        // Done for a variable without endogenous components too, or later columns would be
        // misnumbered. With 3, 2 and 4 components and none endogenous in the second variable,
        // component 1 of the third is still column 5 + 1 = 6.
        before += ncp;
    }
    return true;
}

}  // namespace

// Compacts the matrix in one pass, then fills EQCOL, looks for empty rows and columns and tests
// that the system is square. NZ is set before those last tests, so it holds the new count even
// when they end in an error. A failed walk leaves NZ as it was, though columns visited before the
// failure have already moved.
void xqflhm(std::string_view caller, std::int32_t& nz, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQFLHM"};
    if (caller != "pq" && caller != "xq") return kTrace.internal("E-Unexpected CALLER", err);
    tables::Hsinc1& t1 = tables::hsinc1();
    tables::Hsinc5& t5 = tables::hsinc5();
    Pqmnz& m = pqmnz();
    // The values and rows a column may occupy.
    const std::int64_t room = std::min(m.mmnz1, m.mmnz);
    std::int32_t nendog = 0;
    std::int32_t kept = 0;
    float* value = m.eqcoef.data();
    std::int32_t* row = m.eqrow.data();
    // The tables must describe the matrix the arrays hold before a single
    // entry moves: the walk checks them first.
    const bool walked = walkEndogenous(
        kTrace,
        [&](std::int64_t c) {
            // Both old starts are read before COLPTR(NENDOG), which may
            // be COLPTR(c) itself, is written.
            const std::int32_t first = t5.colptr(c);
            const std::int32_t end = t5.colptr(c + 1);
            // KEPT is never negative, so the first test also rejects a start below 1. It
            // guarantees that a column moves towards the front or stays, and so cannot overwrite
            // entries of a column not yet visited.
            if (first <= kept || end < first || end - 1 > room) {
                kTrace.internal("E-Column starts of the equations out of order", err);
                return false;
            }
            ++nendog;
            // NENDOG never exceeds c, so the starts of later columns are still the old ones when
            // they are read. With starts 1, 4, 6, 9 and column 2 exogenous, column 3 moves from
            // 6..8 to 4..6 and the new starts become 1, 4, 7.
            t5.colptr(nendog) = kept + 1;
            const std::int32_t n = end - first;
            if (first != kept + 1 && n > 0) {
                // Source and target may overlap when the gap is shorter than the column, hence
                // memmove and not memcpy.
                std::memmove(value + kept, value + (first - 1), static_cast<std::size_t>(n) * sizeof(float));
                std::memmove(row + kept, row + (first - 1), static_cast<std::size_t>(n) * sizeof(std::int32_t));
            }
            kept += n;
            return true;
        },
        err);
    if (!walked) return;
    services::tstlei(nendog, t5.mmncol, "E 3 250", err);
    if (kTrace.checkFailed(err)) return;
    // The closing start can be written only after the walk: during it, this element may still hold
    // an old start that a later column needs.
    t5.colptr(nendog + 1) = kept + 1;
    // EQCOL is about to be written up to position KEPT, so the count is tested first.
    services::tstlei(kept, m.mmnz2, "E 3 260", err);
    if (kTrace.checkFailed(err)) return;
    std::int32_t* col = m.eqcol.data();
    for (std::int32_t j = 1; j <= nendog; ++j)
        for (std::int32_t e = t5.colptr(j); e < t5.colptr(j + 1); ++e) col[e - 1] = j;
    nz = kept;

    auxfiles::EmptyLines found;
    auxfiles::eqrcz2(t1.totrow, nendog, "lhs", kept, whole(m.eqcoef), whole(m.eqrow), whole(m.eqcol), false, 0, 0,
                     {1, 1, 1}, whole(t5.iww), whole(t5.colptr), found, err);
    if (kTrace.failed(err)) return;

    services::zvto1(R"x(\n  (Total number of endogenous variables is %i.))x", " ", nendog, err);
    if (kTrace.failed(err)) return;
    services::zvto2("  (Total number of nonzero entries ", R"x(\n   in the left hand side matrix is %i.))x", " ", " ",
                    kept, 0, err);
    if (kTrace.failed(err)) return;

    if (found.emptyRow || found.emptyColumn) {
        services::zvto2(R"(\n  LHS matrix must be structurally singular, because )",
                        "   at least one row or column contains no entries.", " ", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        services::zvto2("  See above for detailed information about which row(s)", " and/or column(s).", " ", " ", 0,
                        0, err);
        if (kTrace.failed(err)) return;
        // Set before the error is returned, so that a caller can tell structural singularity from
        // other failures.
        blocks::pqsin1().singular = 1;
        return kTrace.fail("E-One row or column of LHS matrix has no entries", err);
    }
    if (nendog != t1.totrow) {
        services::zvto1(" **STOP since NENDOG is not equal to the %s", "number of equations.", 0, err);
        if (kTrace.failed(err)) return;
        if (!kTrace.print(" DO NOT do LU decomposition.", err)) return;
        return kTrace.fail("E-NENDOG does not equal NEQUAT", err);
    }
}

// Gives the count that xqflhm would arrive at, without moving anything. It must run before xqflhm,
// which overwrites the column starts read here. NZ keeps its old value if the walk fails.
void lhsEntriesOfEquations(std::int32_t& nz, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQFLHM"};
    tables::Hsinc5& t5 = tables::hsinc5();
    std::int32_t kept = 0;
    const bool walked = walkEndogenous(
        kTrace,
        [&](std::int64_t c) {
            const std::int32_t first = t5.colptr(c);
            const std::int32_t end = t5.colptr(c + 1);
            if (end < first) {
                kTrace.internal("E-Column starts of the equations out of order", err);
                return false;
            }
            kept += end - first;
            return true;
        },
        err);
    if (walked) nz = kept;
}

// Restores original row and column numbers for entries stored in permuted order. KEEP holds the
// row permutation in 1..n, the column permutation in n+1..2n, and two sets of n+1 column starts
// from 4n+1 and 5n+2. Positions 2n+1..3n are overwritten with the inverse row permutation. For n =
// 3 the starts lie in 13..16 and 17..20, and 20 is 6n + 2.
void pqolhs(std::int32_t nz, std::int32_t n, std::span<std::int32_t> keep, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQOLHS"};
    Pqmnz& m = pqmnz();
    // The KEEP of a square matrix reaches the last off-diagonal start,
    // KEEP(6n + 2); the rows are copied behind themselves.
    if (nz < 0 || n < 1 || static_cast<std::int64_t>(keep.size()) < 6 * static_cast<std::int64_t>(n) + 2 ||
        2 * static_cast<std::int64_t>(nz) > m.mmnz || nz > m.mmnz2)
        return kTrace.internal("E-Sizes of the rebuilt LHS problem", err);
    auto K = [&](std::int64_t i) -> std::int32_t& { return keep[static_cast<std::size_t>(i - 1)]; };
    std::int32_t* row = m.eqrow.data();
    std::int32_t* col = m.eqcol.data();
    const std::int64_t n2 = 2 * static_cast<std::int64_t>(n);

    // The mark -1 stays on each position that neither set of column starts covers; the last loop
    // looks for it.
    std::fill_n(col, nz, -1);
    std::memcpy(row + nz, row, static_cast<std::size_t>(nz) * sizeof(std::int32_t));
    for (std::int32_t i = 1; i <= n; ++i) {
        if (K(i) < 1 || K(i) > n) return kTrace.internal("E-KEEP row permutation out of range", err);
        // If original row 1 went to position 3, K(1) is 3 and K(2n + 3) becomes 1, so a stored row
        // 3 is turned back into 1.
        K(n2 + K(i)) = i;
    }
    auto place = [&](std::int32_t j, std::int64_t first, std::int64_t end) -> bool {
        if (first < 1 || end - 1 > nz || K(n + j) < 1 || K(n + j) > n) return false;
        for (std::int64_t k = first; k < end; ++k) {
            // Read from the copy behind the entries, so a position covered by two ranges is not
            // translated twice.
            const std::int32_t permuted = row[nz + k - 1];
            if (permuted < 1 || permuted > n) return false;
            col[k - 1] = K(n + j);
            row[k - 1] = K(n2 + permuted);
        }
        return true;
    };
    const std::int64_t iptrd = 4 * static_cast<std::int64_t>(n), iptro = 5 * static_cast<std::int64_t>(n) + 1;
    for (std::int32_t j = 1; j <= n; ++j)
        if (!place(j, K(iptrd + j), K(iptrd + j + 1)) || !place(j, K(iptro + j), K(iptro + j + 1)))
            return kTrace.internal("E-KEEP column pointers out of range", err);
    for (std::int32_t k = 1; k <= nz; ++k) {
        if (col[k - 1] >= 1) continue;
        services::zvto1(" (EQCOL(%i) is not positive.)", " ", k, err);
        if (kTrace.failed(err)) return;
        return kTrace.internal("E-EQCOL problem", err);
    }
}

// Looks up each nonzero of matrix 1 in the same column of matrix 2 and reports those without an
// equal partner. The search goes one way: entries found only in matrix 2 are not reported. Rows
// within a column need no order, since the column is scanned from its start. Values must be
// exactly equal, with no tolerance.
void pqcsp(std::int32_t n, const ColumnMatrix& m1, const ColumnMatrix& m2, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCSP"};
    if (m1.nz < m2.nz) return kTrace.internal("E-NZ problem", err);
    // Column q runs from p(q) to p(q + 1) - 1, the last column to nz.
    auto fits = [n](const ColumnMatrix& x) {
        if (n < 0 || x.nz < 0 || static_cast<std::int64_t>(x.p.size()) < n ||
            static_cast<std::int64_t>(x.a.size()) < x.nz || static_cast<std::int64_t>(x.r.size()) < x.nz)
            return false;
        std::int32_t last = 1;
        for (std::int32_t q = 1; q <= n; ++q) {
            const std::int32_t s = x.p[static_cast<std::size_t>(q - 1)];
            // Starts may repeat, which means an empty column, and may reach nz + 1 for empty
            // columns at the end. With nz = 5 and starts 1, 3, 3, column 2 is empty and column 3
            // holds entries 3 to 5.
            if (s < last || s > x.nz + 1) return false;
            last = s;
        }
        return true;
    };
    if (!fits(m1) || !fits(m2)) return kTrace.internal("E-Column starts out of range", err);
    auto endOf = [n](const ColumnMatrix& x, std::int32_t q) {
        return q < n ? x.p[static_cast<std::size_t>(q)] : x.nz + 1;
    };
    constexpr int kMaxReports = 20;
    int reports = 0;
    for (std::int32_t q = 1; q <= n && reports < kMaxReports; ++q) {
        for (std::int32_t r = m1.p[static_cast<std::size_t>(q - 1)]; r < endOf(m1, q) && reports < kMaxReports; ++r) {
            const float v = m1.a[static_cast<std::size_t>(r - 1)];
            // Such a value equals nothing, itself included, so it ends up reported as unmatched.
            if (v == 0.0f) continue;   // a value that is not a number is not zero
            const std::int32_t rowOf = m1.r[static_cast<std::size_t>(r - 1)];
            bool matched = false;
            for (std::int32_t s = m2.p[static_cast<std::size_t>(q - 1)]; s < endOf(m2, q); ++s) {
                if (m2.r[static_cast<std::size_t>(s - 1)] != rowOf) continue;
                const float w = m2.a[static_cast<std::size_t>(s - 1)];
                if (w == v) {
                    matched = true;
                    break;
                }
                services::zvto1(R"(\n Entry number %i in matrix 1 has a different value %t.)", " in matrix 2", r, err);
                if (kTrace.failed(err)) return;
                services::zvto2r(R"(\n This entry is equal to %r in matrix 1 but to %r in matrix 2.)", R"(\x)", " ",
                                 " ", v, w, err);
                if (kTrace.failed(err)) return;
                services::zvto2i(" This entry is in row %i and column %i of both matrices.", R"(\x)", rowOf, q, err);
                if (kTrace.failed(err)) return;
                if (++reports == kMaxReports) break;
            }
            if (matched || reports == kMaxReports) continue;
            services::zvto1(R"(\n Entry number %i in matrix 1 is not in matrix 2.)", " ", r, err);
            if (kTrace.failed(err)) return;
            services::zvto2r(R"(\n This entry is equal to %r.)", R"(\x)", " ", " ", v, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvto2i(" This entry is in row %i and column %i of matrix 1.", R"(\x)", rowOf, q, err);
            if (kTrace.failed(err)) return;
            ++reports;
        }
    }
    // The differences have been printed by now; the error is raised once, after the loops, so that
    // up to 20 reports appear first.
    if (reports > 0) kTrace.internal("E-Matrices not equal", err);
}

// Decides between a new analysis and reuse of the one on file. When the first test already demands
// a new one, the file is not touched and the other result fields keep their values. Otherwise the
// records must be read in exactly this order, and the result is filled only after all reads have
// succeeded.
void pqsim4(const Pqsim4Args& args, Pqsim4Result& result, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM4"};
    if ((args.pass == 1 && args.calc == 1) || !args.nrp || !args.fresh) {
        result.newanalysis = true;
        return;
    }
    // The file is rewound so that the search for the header does not depend on where earlier
    // reading stopped.
    services::zvrew(args.unit, err);
    if (kTrace.failed(err)) return;
    std::string found(4, ' ');
    harray::posfil(args.unit, args.header, found, err);
    if (kTrace.failed(err)) return;
    harray::InRecord rec;
    if (!harray::readNextRecord(args.unit, rec, kTrace, err)) return;
    const std::string solver = rec.text(4);
    if (harray::reportShort(args.unit, rec, kTrace, err)) return;
    services::tsteqc(solver, "MA28", "E 1 928", err);
    if (kTrace.checkFailed(err)) return;
    if (!harray::readNextRecord(args.unit, rec, kTrace, err)) return;
    rec.skip(4);
    const std::int32_t idisp1 = rec.i32();
    if (harray::reportShort(args.unit, rec, kTrace, err)) return;
    std::int32_t total = 0;
    harray::rhmd1(args.unit, 1, total, err);
    if (kTrace.failed(err)) return;
    result.idisp1 = idisp1;
    result.idisp2 = total;
    result.count = total;
    // Equality already forces a new analysis: with room 1000, a total of 999 allows reuse and 1000
    // does not.
    result.newanalysis = total >= args.room;
}

}  // namespace linear
