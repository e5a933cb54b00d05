/*
 * Measures how close a sparse square system is to singular, in two ways, both on the matrix scaled
 * by equilibrated(). equilibratedLuRank() hands it in single precision to MA48 and returns the
 * rank reported; equilibratedPivots() passes it to completePivots(), which eliminates in double
 * precision and keeps every pivot. That elimination takes singletons first, then large pivots that
 * cause little fill, then a dense core. PivotReadout derives a smallest-to-largest ratio and a
 * rank from the pivots. Rows and columns are numbered from 1, and slot 0 of the work arrays is
 * unused.
 */
#include "driver/tests/support/lurank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <limits>
#include <queue>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "linear/controls.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"

namespace driver::testing {

// Numbers the columns not marked exogenous from 1 in order and leaves 0 for the others: {true,
// false, false} gives {0, 1, 2} and n = 2.
std::vector<std::int32_t> endogenousNumbers(const std::vector<bool>& exogenous, std::int32_t& n)
{
    std::vector<std::int32_t> number(exogenous.size(), 0);
    n = 0;
    for (std::size_t c = 0; c < exogenous.size(); ++c)
        if (!exogenous[c]) number[c] = ++n;
    return number;
}

// Divides each row by its largest magnitude, then each column by the largest left in it. Rows (2,
// 8) and (0, 5) become (0.25, 1) and (0, 1), then (1, 1) and (0, 1). A positive copyOf replaces
// row 1 by a copy of that row, which makes the system singular.
LhsEntries equilibrated(const LhsEntries& lhs, std::int32_t n, std::int32_t copyOf)
{
    // These maxima include the original row 1 even when it is about to be replaced, so the other
    // rows are scaled the same with and without the copy.
    std::vector<double> rowMax(static_cast<std::size_t>(n) + 1, 0.0), colMax(static_cast<std::size_t>(n) + 1, 0.0);
    for (const auto& [rc, v] : lhs) rowMax[rc.first] = std::max(rowMax[rc.first], std::fabs(v));
    // Zero entries are passed over here and below; in a row of zeros the division would be 0 / 0.
    for (const auto& [rc, v] : lhs)
        if (v != 0.0) colMax[rc.second] = std::max(colMax[rc.second], std::fabs(v) / rowMax[rc.first]);
    LhsEntries out;
    for (const auto& [rc, v] : lhs) {
        if (v == 0.0 || (copyOf > 0 && rc.first == 1)) continue;
        const double scaled = v / rowMax[rc.first] / colMax[rc.second];
        out[rc] = scaled;
        if (copyOf > 0 && rc.first == copyOf) out[{1, rc.second}] = scaled;
    }
    return out;
}

std::int32_t equilibratedLuRank(const LhsEntries& lhs, std::int32_t n, float tolerance, std::int32_t copyOf)
{
    std::vector<float> a;
    std::vector<std::int32_t> irn, jcn;
    for (const auto& [rc, v] : equilibrated(lhs, n, copyOf)) {
        // Scaling is done in double and narrowed afterwards. An entry too small for float becomes
        // 0 and is left out of the pattern.
        const auto scaled = static_cast<float>(v);
        if (scaled == 0.0f) continue;
        a.push_back(scaled), irn.push_back(rc.first), jcn.push_back(rc.second);
    }
    const auto ne = static_cast<std::int32_t>(a.size());
    linear::Ma48Cntl cntl;
    linear::Ma48Icntl icntl;
    linear::ma48i(cntl, icntl);
    cntl(4) = tolerance;
    linear::Ma48Info info;
    float rinfo = 0.0f;
    // Room doubled until the factors fit (-3: too little room).
    for (std::int32_t la = 8 * ne;; la *= 2) {
        // Each attempt starts from fresh copies, because ma48a rearranges the arrays it is given.
        // The first ne places hold the entries and the rest, up to la, is room for the factors.
        std::vector<float> av(a);
        std::vector<std::int32_t> ir(irn), jc(jcn);
        av.resize(static_cast<std::size_t>(la)), ir.resize(static_cast<std::size_t>(la)), jc.resize(static_cast<std::size_t>(la));
        std::vector<std::int32_t> keep(10 * static_cast<std::size_t>(n) + 7), iw(9 * static_cast<std::size_t>(n));
        linear::ma48a(n, n, ne, 1, la, av.data(), ir.data(), jc.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
        if (info(1) == -3) continue;
        // A failure marks the running test as failed without stopping it, and the caller gets -1,
        // which is no possible rank.
        if (info(1) < 0) {
            ADD_FAILURE() << "analysis: " << info(1);
            return -1;
        }
        std::vector<float> w(static_cast<std::size_t>(n));
        std::vector<std::int32_t> iw2(4 * static_cast<std::size_t>(n));
        linear::ma48b(n, n, ne, 1, la, av.data(), ir.data(), jc.data(), keep.data(), cntl, icntl, w.data(), iw2.data(),
                      info, rinfo);
        // Too little room in the factorisation also goes back to the analysis, since the arrays
        // have been overwritten by then.
        if (info(1) == -3) continue;
        if (info(1) < 0) {
            ADD_FAILURE() << "factorisation: " << info(1);
            return -1;
        }
        return info(5);
    }
}

double PivotReadout::largest() const
{
    double m = 0.0;
    for (const double p : pivots) m = std::max(m, std::fabs(p));
    return m;
}

// With fewer pivots than the order the elimination ended short, so the missing ones count as 0.
// This makes ratio() 0 for such a system, however good the pivots found are.
double PivotReadout::smallest() const
{
    if (pivots.empty() || static_cast<std::int32_t>(pivots.size()) < order) return 0.0;
    double m = std::numeric_limits<double>::infinity();
    for (const double p : pivots) m = std::min(m, std::fabs(p));
    return m;
}

// Between 0 and 1; a system without a nonzero pivot gives 0 and avoids the division.
double PivotReadout::ratio() const
{
    const double big = largest();
    return big > 0.0 ? smallest() / big : 0.0;
}

// The tolerance is relative to the largest pivot and the comparison is strict. Pivots 4, 2 and
// 1e-9 with tolerance 1e-6 give a floor of 4e-6 and rank 2.
std::int32_t PivotReadout::rank(double tolerance) const
{
    const double floor = tolerance * largest();
    return static_cast<std::int32_t>(
        std::count_if(pivots.begin(), pivots.end(), [&](double p) { return p != 0.0 && std::fabs(p) > floor; }));
}

namespace {

struct Entry {
    std::int32_t col;
    double value;
};

// The active part of the matrix: rows as entries sorted by column, columns
// as the rows they have entries in (unordered), each line's count kept in
// an ordered set so that the Markowitz search visits short lines first,
// and the largest magnitude of every row in a heap whose stale records
// (a row changed since) are skipped.
class SparseElimination {
public:
    // Rows take their entries in the iteration order of `a`, which must go up by column within a
    // row, because find() bisects and eliminate() merges on that order. Explicit zeros are left
    // out, so each stored entry counts as a possible pivot.
    SparseElimination(const LhsEntries& a, std::int32_t n)
        : n_(n), rows_(static_cast<std::size_t>(n) + 1), cols_(static_cast<std::size_t>(n) + 1),
          stamp_(static_cast<std::size_t>(n) + 1, 0), rowLive_(static_cast<std::size_t>(n) + 1, true),
          colLive_(static_cast<std::size_t>(n) + 1, true)
    {
        for (const auto& [rc, v] : a) {
            if (rc.first < 1 || rc.first > n || rc.second < 1 || rc.second > n) {
                ADD_FAILURE() << "entry (" << rc.first << ", " << rc.second << ") outside a system of order " << n;
                continue;
            }
            if (v == 0.0) continue;
            rows_[static_cast<std::size_t>(rc.first)].push_back({rc.second, v});
            cols_[static_cast<std::size_t>(rc.second)].push_back(rc.first);
            ++entries_;
        }
        // Slot 0 belongs to no line and is marked dead from the start.
        rowLive_[0] = colLive_[0] = false;
        for (std::int32_t i = 1; i <= n; ++i) {
            rowCounts_.insert({count(rows_[static_cast<std::size_t>(i)]), i});
            colCounts_.insert({count(cols_[static_cast<std::size_t>(i)]), i});
            pushMaximum(i);
        }
    }

    // Pivots until the core is dense by `rule` or nothing is left; the
    // pivots go to `out`.
    void run(const PivotRule& rule, PivotReadout& out)
    {
        while (live_ > 0) {
            dropEmptyLines();
            if (rowCounts_.empty() || colCounts_.empty()) break;
            const std::int32_t rowCount = rowCounts_.begin()->first, colCount = colCounts_.begin()->first;
            // A singleton is taken whatever its magnitude: eliminating it causes no fill and
            // changes no other value. A lone entry in its row has nothing to subtract elsewhere,
            // and a lone entry in its column has no rows to update.
            if (rowCount == 1 || colCount == 1) {
                const auto [p, q] = rowCount == 1 ? rowSingleton() : colSingleton();
                out.pivots.push_back(value(p, q));
                ++out.singletons;
                eliminate(p, q);
                continue;
            }
            // m counts the rows left. With denseFrom 0.5 and 10 rows the switch comes at 50
            // entries.
            const auto m = static_cast<double>(rowCounts_.size());
            if (static_cast<double>(entries_) >= rule.denseFrom * m * m) {
                dense(out);
                return;
            }
            const double largest = largestMagnitude();
            // Taking the factor as at least 1 keeps the floor from rising above the largest entry,
            // so some entry qualifies. A factor of 1 is strict complete pivoting; 10 admits
            // entries down to a tenth of the largest.
            const auto [p, q] = pivotAtLeast(largest / std::max(rule.withinFactor, 1.0), largest);
            out.pivots.push_back(value(p, q));
            eliminate(p, q);
        }
    }

private:
    template <typename Line>
    static std::int32_t count(const Line& line)
    {
        return static_cast<std::int32_t>(line.size());
    }

    // A row or column without entries is no pivot: the system is short of
    // full rank by one for each such row (the columns pair with them).
    void dropEmptyLines()
    {
        while (!rowCounts_.empty() && rowCounts_.begin()->first == 0) {
            const std::int32_t i = rowCounts_.begin()->second;
            rowCounts_.erase(rowCounts_.begin());
            rowLive_[static_cast<std::size_t>(i)] = false;
            --live_;
        }
        while (!colCounts_.empty() && colCounts_.begin()->first == 0) {
            const std::int32_t j = colCounts_.begin()->second;
            colCounts_.erase(colCounts_.begin());
            colLive_[static_cast<std::size_t>(j)] = false;
        }
    }

    std::pair<std::int32_t, std::int32_t> rowSingleton() const
    {
        const std::int32_t i = rowCounts_.begin()->second;
        return {i, rows_[static_cast<std::size_t>(i)].front().col};
    }

    std::pair<std::int32_t, std::int32_t> colSingleton() const
    {
        const std::int32_t j = colCounts_.begin()->second;
        return {cols_[static_cast<std::size_t>(j)].front(), j};
    }

    // Bisects the row by column. The pointer holds until the row is changed.
    const Entry* find(std::int32_t i, std::int32_t j) const
    {
        const auto& row = rows_[static_cast<std::size_t>(i)];
        const auto it =
            std::lower_bound(row.begin(), row.end(), j, [](const Entry& e, std::int32_t c) { return e.col < c; });
        return it != row.end() && it->col == j ? &*it : nullptr;
    }

    // The entry has to exist: find() gives null for a position without one.
    double value(std::int32_t i, std::int32_t j) const { return find(i, j)->value; }

    // A new stamp makes the row's earlier heap records stale. A row that has come out empty pushes
    // nothing and keeps its stamp, so its old record still matches until dropEmptyLines() marks
    // the row dead; that has to happen before the heap is read.
    void pushMaximum(std::int32_t i)
    {
        double m = 0.0;
        for (const Entry& e : rows_[static_cast<std::size_t>(i)]) m = std::max(m, std::fabs(e.value));
        if (m > 0.0) maxima_.push({m, i, ++stamp_[static_cast<std::size_t>(i)]});
    }

    // Stale records are thrown away on the way, while the valid one stays on the heap. Needs a
    // live row with entries, or the heap would run empty.
    double largestMagnitude()
    {
        for (;;) {
            const auto [m, i, s] = maxima_.top();
            if (rowLive_[static_cast<std::size_t>(i)] && s == stamp_[static_cast<std::size_t>(i)]) return m;
            maxima_.pop();
        }
    }

    // The entry of least Markowitz cost among those of magnitude at least
    // `floor` (ties: the larger; none is above `largest`).  Lines are
    // visited by increasing count k.  An entry not seen when the lines of
    // count k are reached has a row and a column of count k at least (a
    // shorter line was searched whole), so it costs at least (k - 1)^2: the
    // search ends when the best is below that, or equal to it and as large
    // as any entry.
    std::pair<std::int32_t, std::int32_t> markowitzPivot(double floor, double largest) const
    {
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        double bestValue = 0.0;
        std::pair<std::int32_t, std::int32_t> best{0, 0};
        std::int64_t bound = 0;
        // True means that no entry still unseen can beat the best. `bound` is captured by
        // reference and follows the count being visited. An entry under the floor neither competes
        // nor ends the search.
        auto consider = [&](std::int32_t i, std::int32_t j, double v, std::int64_t cost) {
            const double a = std::fabs(v);
            if (a < floor) return false;
            if (cost < bestCost || (cost == bestCost && a > bestValue)) bestCost = cost, bestValue = a, best = {i, j};
            return bestCost < bound || (bestCost == bound && bestValue >= largest);
        };
        // Two cursors move through rows and columns together by increasing count; one that has
        // reached its end offers kNone and so no longer decides k.
        auto r = rowCounts_.begin();
        auto c = colCounts_.begin();
        while (r != rowCounts_.end() || c != colCounts_.end()) {
            constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
            const std::int32_t k = std::min(r != rowCounts_.end() ? r->first : kNone,
                                            c != colCounts_.end() ? c->first : kNone);
            // For k = 4 an unseen entry costs at least 3 * 3 = 9, so a best of cost 6 is final.
            // The test is repeated here since the bound has just risen, which may settle a best
            // found among shorter lines.
            bound = std::int64_t{k - 1} * (k - 1);
            if (best.first > 0 && (bestCost < bound || (bestCost == bound && bestValue >= largest))) break;
            for (; r != rowCounts_.end() && r->first == k; ++r)
                for (const Entry& e : rows_[static_cast<std::size_t>(r->second)])
                    if (consider(r->second, e.col, e.value,
                                 std::int64_t{k - 1} * (count(cols_[static_cast<std::size_t>(e.col)]) - 1)))
                        return best;
            // Columns hold row numbers without values, so each value is looked up in its row.
            for (; c != colCounts_.end() && c->first == k; ++c)
                for (const std::int32_t i : cols_[static_cast<std::size_t>(c->second)])
                    if (consider(i, c->second, find(i, c->second)->value,
                                 std::int64_t{count(rows_[static_cast<std::size_t>(i)]) - 1} * (k - 1)))
                        return best;
        }
        return best;
    }

    // The pivot of least cost among entries of magnitude at least `floor`:
    // from the few rows whose largest entry reaches it when there are few
    // (strict complete pivoting, past the first steps), else by the search
    // over the lines by count.
    std::pair<std::int32_t, std::int32_t> pivotAtLeast(double floor, double largest)
    {
        constexpr std::size_t kFewRows = 32;
        std::vector<std::tuple<double, std::int32_t, std::uint32_t>> reaching;
        bool few = true;
        // The heap gives rows by falling maximum, so the first valid record under the floor ends
        // the collection. A 33rd row that reaches the floor ends it too and sends the choice to
        // markowitzPivot().
        while (!maxima_.empty()) {
            const auto top = maxima_.top();
            const std::int32_t i = std::get<1>(top);
            if (!rowLive_[static_cast<std::size_t>(i)] || std::get<2>(top) != stamp_[static_cast<std::size_t>(i)]) {
                maxima_.pop();
                continue;
            }
            if (std::get<0>(top) < floor) break;
            if (reaching.size() == kFewRows) {
                few = false;
                break;
            }
            reaching.push_back(top);
            maxima_.pop();
        }
        // The collected records are still valid and must go back, or later steps would miss these
        // rows' maxima.
        for (const auto& t : reaching) maxima_.push(t);
        if (!few) return markowitzPivot(floor, largest);
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        double bestValue = 0.0;
        std::pair<std::int32_t, std::int32_t> best{0, 0};
        // An entry that reaches the floor lies in a row whose maximum reaches it, so these rows
        // hold all candidates.
        for (const auto& t : reaching) {
            const std::int32_t i = std::get<1>(t);
            const auto& row = rows_[static_cast<std::size_t>(i)];
            for (const Entry& e : row) {
                const double a = std::fabs(e.value);
                if (a < floor) continue;
                // The cost bounds the fill: a row of 3 entries and a column of 4 cost 2 * 3 = 6.
                // The product is formed in 64 bits, as two 32-bit counts could overflow it.
                const std::int64_t cost =
                    std::int64_t{count(row) - 1} * (count(cols_[static_cast<std::size_t>(e.col)]) - 1);
                if (cost < bestCost || (cost == bestCost && a > bestValue))
                    bestCost = cost, bestValue = a, best = {i, e.col};
            }
        }
        return best;
    }

    // Fills the gap with the last element, which is fine as column lists have no order. The row
    // must be in the list.
    static void erase(std::vector<std::int32_t>& line, std::int32_t i)
    {
        const auto it = std::find(line.begin(), line.end(), i);
        *it = line.back();
        line.pop_back();
    }

    // Row p, column q pivot: every other row of column q less its multiple
    // of row p.  An entry that comes out exactly 0 is dropped.
    void eliminate(std::int32_t p, std::int32_t q)
    {
        auto& pivotRow = rows_[static_cast<std::size_t>(p)];
        const double pivot = value(p, q);
        std::vector<std::int32_t> others;
        for (const std::int32_t i : cols_[static_cast<std::size_t>(q)])
            if (i != p) others.push_back(i);
        // The count sets are keyed by (count, line), so a record can be found only under its old
        // count. Records of touched lines are taken out before the lines change and put back
        // afterwards with the new count. Fill and cancellation touch the columns of the pivot row
        // alone.
        rowCounts_.erase({count(pivotRow), p});
        colCounts_.erase({count(cols_[static_cast<std::size_t>(q)]), q});
        for (const Entry& e : pivotRow)
            if (e.col != q) colCounts_.erase({count(cols_[static_cast<std::size_t>(e.col)]), e.col});
        for (const Entry& e : pivotRow)
            if (e.col != q) erase(cols_[static_cast<std::size_t>(e.col)], p);
        // Takes off the pivot row; the other entries of column q leave the total through the row
        // differences below.
        entries_ -= count(pivotRow);
        // Plain pointers and indices: the merge is the elimination's inner
        // loop, and the sanitizer build calls every iterator operator.
        const Entry* const pb = pivotRow.data();
        const std::size_t nb = pivotRow.size();
        std::vector<Entry> merged;
        // Both rows are sorted by column and merged like sorted lists. With pivot row {1: 2, 3:
        // 4}, row {1: 1, 2: 5} and q = 1, l is 0.5: column 1 is skipped, column 2 keeps 5 and
        // column 3 is filled with -0.5 * 4 = -2.
        for (const std::int32_t i : others) {
            auto& row = rows_[static_cast<std::size_t>(i)];
            rowCounts_.erase({count(row), i});
            const double l = value(i, q) / pivot;
            const Entry* const pa = row.data();
            const std::size_t na = row.size();
            // Each merge step writes at most one entry and uses up at least one, so na + nb places
            // are enough. The data pointer is taken anew for each row because the swap below
            // exchanges the storage.
            merged.resize(na + nb);
            Entry* const out = merged.data();
            std::size_t x = 0, y = 0, z = 0;
            while (x < na || y < nb) {
                if (y == nb || (x < na && pa[x].col < pb[y].col)) {
                    if (pa[x].col != q) out[z++] = pa[x];
                    ++x;
                } else if (x == na || pb[y].col < pa[x].col) {
                    // Fill (column q of row i is never reached here: it is in both).
                    const double v = -l * pb[y].value;
                    if (v != 0.0) out[z++] = {pb[y].col, v}, cols_[static_cast<std::size_t>(pb[y].col)].push_back(i);
                    ++y;
                } else {
                    if (pa[x].col != q) {
                        const double v = pa[x].value - l * pb[y].value;
                        // An exact cancellation also removes the row from that column's list, so
                        // that rows and columns keep describing the same pattern.
                        if (v != 0.0)
                            out[z++] = {pa[x].col, v};
                        else
                            erase(cols_[static_cast<std::size_t>(pa[x].col)], i);
                    }
                    ++x, ++y;
                }
            }
            merged.resize(z);
            entries_ += count(merged) - count(row);
            row.swap(merged);
            rowCounts_.insert({count(row), i});
            pushMaximum(i);
        }
        // A column left without entries goes back with count 0, and dropEmptyLines() takes it out
        // in the next round.
        for (const Entry& e : pivotRow)
            if (e.col != q) colCounts_.insert({count(cols_[static_cast<std::size_t>(e.col)]), e.col});
        pivotRow.clear();
        cols_[static_cast<std::size_t>(q)].clear();
        rowLive_[static_cast<std::size_t>(p)] = colLive_[static_cast<std::size_t>(q)] = false;
        ++stamp_[static_cast<std::size_t>(p)];
        --live_;
    }

    // The core left, dense, by strict complete pivoting: rows and columns
    // swapped into place, the largest entry of the next step found while
    // this step updates the rows.  Exact zeros stay zero: a step whose
    // largest entry is 0 ends the elimination short.
    void dense(PivotReadout& out)
    {
        std::vector<std::int32_t> colAt(static_cast<std::size_t>(n_) + 1, -1);
        std::size_t cols = 0;
        // Live columns get consecutive places in the dense array. A live row has entries in live
        // columns alone, so no -1 is used as an index below.
        for (const auto& [k, j] : colCounts_) colAt[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(cols++);
        const std::size_t rows = rowCounts_.size();
        // Dropped empty lines can leave the core rectangular; the longer side is reported.
        out.denseOrder = static_cast<std::int32_t>(std::max(rows, cols));
        std::vector<double> d(rows * cols, 0.0);
        std::size_t r = 0;
        for (const auto& [k, i] : rowCounts_) {
            for (const Entry& e : rows_[static_cast<std::size_t>(i)])
                d[r * cols + static_cast<std::size_t>(colAt[static_cast<std::size_t>(e.col)])] = e.value;
            ++r;
        }
        double big = 0.0;
        std::size_t pr = 0, pc = 0;
        for (std::size_t x = 0; x < d.size(); ++x)
            if (std::fabs(d[x]) > big) big = std::fabs(d[x]), pr = x / cols, pc = x % cols;
        // `big`, pr and pc come from the scan above for the first step and from the previous
        // update afterwards. As big > 0 is tested, the pivot divided by is not zero. Ending early
        // leaves fewer pivots than the order, which smallest() reports as 0.
        for (std::size_t s = 0; s < std::min(rows, cols) && big > 0.0; ++s) {
            if (pr != s)
                std::swap_ranges(d.begin() + static_cast<std::ptrdiff_t>(s * cols),
                                 d.begin() + static_cast<std::ptrdiff_t>((s + 1) * cols),
                                 d.begin() + static_cast<std::ptrdiff_t>(pr * cols));
            // Columns are swapped from row s down; the finished rows above are not read again.
            if (pc != s)
                for (std::size_t i = s; i < rows; ++i) std::swap(d[i * cols + s], d[i * cols + pc]);
            const double* pivotRow = &d[s * cols];
            const double pivot = pivotRow[s];
            out.pivots.push_back(pivot);
            big = 0.0;
            for (std::size_t i = s + 1; i < rows; ++i) {
                double* row = &d[i * cols];
                const double l = row[s] / pivot;
                row[s] = 0.0;
                // With a multiplier of 0 the row stays as it is, but the search below must still
                // cover it.
                if (l != 0.0)
                    for (std::size_t c = s + 1; c < cols; ++c) row[c] -= l * pivotRow[c];
                for (std::size_t c = s + 1; c < cols; ++c)
                    if (std::fabs(row[c]) > big) big = std::fabs(row[c]), pr = i, pc = c;
            }
        }
    }

    std::int32_t n_;
    // Rows hold the values and columns only the pattern. An entry must appear in both, so a change
    // to one side needs the matching change to the other.
    std::vector<std::vector<Entry>> rows_;
    std::vector<std::vector<std::int32_t>> cols_;
    // The number of each row's newest record in maxima_; records with another number are stale.
    std::vector<std::uint32_t> stamp_;
    std::vector<bool> rowLive_, colLive_;
    // (count, line) pairs of the lines still in play, so begin() is the shortest line and the
    // lowest number among equals.
    std::set<std::pair<std::int32_t, std::int32_t>> rowCounts_, colCounts_;
    // (magnitude, row, stamp), largest magnitude on top.
    std::priority_queue<std::tuple<double, std::int32_t, std::uint32_t>> maxima_;
    // The sum of the lengths of the rows still in play, kept up to date for the density test in
    // run().
    std::int64_t entries_ = 0;
    // Starts from n_, which has to stay declared above it: members are initialised in order of
    // declaration.
    std::int32_t live_ = n_;
};

}  // namespace

// The order is stored along with the pivots because smallest() needs it to notice that some are
// missing.
PivotReadout completePivots(const LhsEntries& a, std::int32_t n, const PivotRule& rule)
{
    PivotReadout out;
    out.order = n;
    SparseElimination(a, n).run(rule, out);
    return out;
}

PivotReadout equilibratedPivots(const LhsEntries& lhs, std::int32_t n, const PivotRule& rule, std::int32_t copyOf)
{
    return completePivots(equilibrated(lhs, n, copyOf), n, rule);
}

// Checks the system twice: as it is, expecting full rank and a ratio above the floor, then with
// row 1 replaced by a copy of row 2, expecting a ratio below the floor and a rank one less. The
// second part shows that the floor does tell a singular system apart. Needs n of at least 2.
void expectPivotsAbove(const LhsEntries& lhs, std::int32_t n, double floor)
{
    const PivotReadout whole = equilibratedPivots(lhs, n);
    EXPECT_EQ(static_cast<std::int32_t>(whole.pivots.size()), n);
    EXPECT_GT(whole.ratio(), floor) << "smallest " << whole.smallest() << ", largest " << whole.largest();
    EXPECT_EQ(whole.rank(floor), n);
    // Four significant digits through a stream; std::to_string would print a ratio of 1e-9 as
    // 0.000000.
    std::ostringstream ratio;
    ratio << std::setprecision(4) << whole.ratio();
    ::testing::Test::RecordProperty("order", n);
    ::testing::Test::RecordProperty("pivot_ratio", ratio.str());
    ::testing::Test::RecordProperty("singletons", whole.singletons);
    ::testing::Test::RecordProperty("dense_core", whole.denseOrder);
    const PivotReadout copied = equilibratedPivots(lhs, n, {}, 2);
    EXPECT_LT(copied.ratio(), floor);
    EXPECT_EQ(copied.rank(floor), n - 1);
}

}  // namespace driver::testing
