/*
 * Makes sparse matrices of chosen shapes and computes simple reference results from them. A matrix
 * travels as Triplets with 1-based rows and columns: generators append entries to one, and the
 * converters regroup it by column, by row or as a dense array. The generators draw from the shared
 * engine rng_, so a case depends on the seed and on all draws made before it. The matching and
 * component searches look only at the pattern, never at the values, and the last two functions
 * carry triplets from and to Matrix Market files.
 */
#include "linear/tests/support/sparse_cases.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <queue>
#include <set>
#include <sstream>

namespace linear::testing {

// Counting sort by column, stable within a column and keeping repeated positions. With n = 2 and
// columns 2, 1, 2 the counts are 1 and 2, start becomes 1, 2, 4, and the three entries land in
// 0-based places 1, 0 and 2.
Columns toColumns(const Triplets& t)
{
    Columns c;
    c.m = t.m;
    c.n = t.n;
    std::vector<std::int32_t> count(static_cast<std::size_t>(t.n), 0);
    for (auto j : t.col) ++count[static_cast<std::size_t>(j - 1)];
    // One start more than there are columns: the last is the entry count plus 1, so column j
    // always ends just before start[j], even when it is empty.
    c.start.assign(static_cast<std::size_t>(t.n) + 1, 1);
    for (std::int32_t j = 0; j < t.n; ++j) c.start[j + 1] = c.start[j] + count[j];
    c.row.assign(t.row.size(), 0);
    c.val.assign(t.row.size(), 0.0f);
    // A copy of the starts serves as the next free place of each column, because the starts
    // themselves must stay unchanged for the caller.
    std::vector<std::int32_t> fill(c.start.begin(), c.start.end() - 1);
    for (std::size_t k = 0; k < t.row.size(); ++k) {
        const auto p = static_cast<std::size_t>(fill[static_cast<std::size_t>(t.col[k] - 1)]++ - 1);
        c.row[p] = t.row[k];
        c.val[p] = t.val[k];
    }
    return c;
}

// Same counting sort by row, but with no closing start: a row's end comes from ip and lenr
// together. Only the pattern is kept, the values are dropped.
RowLists toRowLists(const Triplets& t)
{
    RowLists r;
    r.lenr.assign(static_cast<std::size_t>(t.m), 0);
    for (auto i : t.row) ++r.lenr[static_cast<std::size_t>(i - 1)];
    r.ip.assign(static_cast<std::size_t>(t.m), 1);
    for (std::int32_t i = 1; i < t.m; ++i) r.ip[i] = r.ip[i - 1] + r.lenr[i - 1];
    // One element more than the entries, so the array has storage even for a matrix without
    // entries; the spare one stays 0.
    r.icn.assign(t.row.size() + 1, 0);
    std::vector<std::int32_t> fill(r.ip);
    for (std::size_t k = 0; k < t.row.size(); ++k)
        r.icn[static_cast<std::size_t>(fill[static_cast<std::size_t>(t.row[k] - 1)]++ - 1)] = t.col[k];
    return r;
}

TransversalLists analysisLists(const Triplets& t)
{
    TransversalLists l;
    std::vector<std::vector<std::int32_t>> cols(static_cast<std::size_t>(t.n) + 1);
    // The test comes before the decrement, so the unsigned k runs from size - 1 down to 0 and an
    // empty matrix skips the loop. Slot 0 of cols stays unused because columns count from 1.
    for (std::size_t k = t.row.size(); k-- > 0;) cols[static_cast<std::size_t>(t.col[k])].push_back(t.row[k]);
    for (std::int32_t j = 1; j <= t.n; ++j) {
        const auto& c = cols[static_cast<std::size_t>(j)];
        l.ip.push_back(static_cast<std::int32_t>(l.icn.size()) + 1);
        l.len.push_back(static_cast<std::int32_t>(c.size()));
        l.icn.insert(l.icn.end(), c.begin(), c.end());
    }
    return l;
}

// Column-major with m rows: for m = 3, entry (2, 3) goes to index 2 * 3 + 1 = 7. Repeated
// positions are summed, not overwritten.
std::vector<double> toDense(const Triplets& t)
{
    std::vector<double> a(static_cast<std::size_t>(t.m) * static_cast<std::size_t>(t.n), 0.0);
    for (std::size_t k = 0; k < t.row.size(); ++k)
        a[static_cast<std::size_t>(t.col[k] - 1) * static_cast<std::size_t>(t.m) +
          static_cast<std::size_t>(t.row[k] - 1)] += t.val[k];
    return a;
}

// Magnitudes start at 0.1, so a generated entry is never zero or nearly so and the pattern is also
// the numerical pattern. Each call advances rng_ for the magnitude and again for the sign, so an
// added call shifts all later cases of the same generator.
float Generator::value()
{
    std::uniform_real_distribution<float> mag(0.1f, 1.0f);
    std::bernoulli_distribution sign(0.5);
    const float v = mag(rng_);
    return sign(rng_) ? v : -v;
}

namespace {

// Adds entries to t (without duplicates): keeps a set per column.
struct PatternBuilder {
    Triplets& t;
    std::vector<std::set<std::int32_t>> cols;
    // The sets are sized from target.n here, so n must be set before the builder is made. They
    // start empty even if target already has entries; withDenseBlock therefore loads them itself.
    explicit PatternBuilder(Triplets& target) : t(target), cols(static_cast<std::size_t>(target.n)) {}
    bool add(std::int32_t i, std::int32_t j, float v)
    {
        // The first value given for a position wins. The caller has already drawn v by then, so a
        // rejected entry still uses up random numbers.
        if (!cols[static_cast<std::size_t>(j - 1)].insert(i).second) return false;
        t.add(i, j, v);
        return true;
    }
};

std::vector<std::int32_t> permutation(std::int32_t n, std::mt19937_64& rng)
{
    std::vector<std::int32_t> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), 1);
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

}  // namespace

// The two permutations pair min(m, n) distinct rows with distinct columns, which guarantees full
// structural rank whatever is added later. The extra entries are attempts, perColumn * n rounded
// down; those hitting a taken position are lost, so the final count may be lower. Both m and n
// must be at least 1.
Triplets Generator::randomWithTransversal(std::int32_t m, std::int32_t n, double perColumn)
{
    Triplets t;
    t.m = m;
    t.n = n;
    PatternBuilder b(t);
    const auto rp = permutation(m, rng_);
    const auto cp = permutation(n, rng_);
    for (std::int32_t k = 0; k < std::min(m, n); ++k) b.add(rp[k], cp[k], value());
    std::uniform_int_distribution<std::int32_t> ri(1, m), cj(1, n);
    const auto extra = static_cast<std::int64_t>(perColumn * n);
    for (std::int64_t k = 0; k < extra; ++k) b.add(ri(rng_), cj(rng_), value());
    return t;
}

// Each order must be at least 1, or the range for drawing inside the block would be empty. Since
// entries outside the blocks lie only to their left, no cycle can join two blocks, and the
// unpermuted matrix has exactly these blocks as its strong components.
Triplets Generator::blockTriangular(const std::vector<std::int32_t>& orders, double perColumn,
                                    bool permute)
{
    std::int32_t n = 0;
    for (auto o : orders) n += o;
    Triplets t;
    t.m = n;
    t.n = n;
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    auto add = [&](std::int32_t i, std::int32_t j) {
        if (seen.insert({i, j}).second) entries.emplace_back(i, j);
    };
    std::int32_t first = 1;
    for (auto o : orders) {
        // An irreducible block: the diagonal and a cycle through its nodes.
        for (std::int32_t k = 0; k < o; ++k) {
            add(first + k, first + k);
            // The modulo closes the cycle: with first = 4 and o = 3 the entries are (4,5), (5,6)
            // and (6,4), so every node reaches every other.
            if (o > 1) add(first + k, first + (k + 1) % o);
        }
        std::uniform_int_distribution<std::int32_t> in(first, first + o - 1);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(perColumn * o / 2); ++k) add(in(rng_), in(rng_));
        // Entries left of the block (rows of this block, columns of earlier blocks).
        if (first > 1) {
            std::uniform_int_distribution<std::int32_t> before(1, first - 1);
            // At least one entry ties each later block to an earlier column, even when perColumn
            // is small enough for the product to round down to 0.
            for (std::int32_t k = 0; k < std::max<std::int32_t>(1, static_cast<std::int32_t>(perColumn * o / 2)); ++k)
                add(in(rng_), before(rng_));
        }
        first += o;
    }
    std::vector<std::int32_t> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), 1);
    std::vector<std::int32_t> q = p;
    // Rows and columns get separate permutations, so the diagonal is scattered too and has to be
    // found again by a matching. The pattern is drawn before this point, so for the same generator
    // state permute only moves it, though the values then differ.
    if (permute) {
        p = permutation(n, rng_);
        q = permutation(n, rng_);
    }
    for (auto [i, j] : entries) t.add(p[static_cast<std::size_t>(i - 1)], q[static_cast<std::size_t>(j - 1)], value());
    return t;
}

// The block's k rows and k columns are scattered by the permutations rather than adjacent. k may
// not exceed n, as it indexes both permutations.
Triplets Generator::withDenseBlock(std::int32_t n, std::int32_t k, double perColumn)
{
    Triplets t = randomWithTransversal(n, n, perColumn);
    PatternBuilder b(t);
    // Registers the entries already present; without this the block would add second entries at
    // their positions. Where the two overlap, the earlier value stays.
    for (std::size_t e = 0; e < t.row.size(); ++e) b.cols[static_cast<std::size_t>(t.col[e] - 1)].insert(t.row[e]);
    const auto rp = permutation(n, rng_);
    const auto cp = permutation(n, rng_);
    for (std::int32_t a = 0; a < k; ++a)
        for (std::int32_t c = 0; c < k; ++c) b.add(rp[a], cp[c], value());
    return t;
}

// Empties rows and columns chosen independently by filtering a full matrix, so structural rank is
// at most n - empty. Other lines may become empty as well if their only entries were removed.
// empty must lie between 0 and n.
Triplets Generator::withEmptyLines(std::int32_t n, std::int32_t empty, double perColumn)
{
    Triplets full = randomWithTransversal(n, n, perColumn);
    const auto rp = permutation(n, rng_);
    const auto cp = permutation(n, rng_);
    std::set<std::int32_t> rows(rp.begin(), rp.begin() + empty), cols(cp.begin(), cp.begin() + empty);
    Triplets t;
    t.m = n;
    t.n = n;
    for (std::size_t e = 0; e < full.row.size(); ++e)
        if (!rows.count(full.row[e]) && !cols.count(full.col[e])) t.add(full.row[e], full.col[e], full.val[e]);
    return t;
}

// Columns j and j + groups take the same row set: with groups = 3, columns 1, 4 and 7 use
// patterns[1], and columns 3 and 6 use patterns[0]. A column whose diagonal row is not in its set
// has that one entry more. groups must be at least 1.
Triplets Generator::duplicatedPatterns(std::int32_t n, std::int32_t groups, double perColumn)
{
    Triplets t;
    t.m = n;
    t.n = n;
    PatternBuilder b(t);
    std::uniform_int_distribution<std::int32_t> ri(1, n);
    std::vector<std::vector<std::int32_t>> patterns(static_cast<std::size_t>(groups));
    for (auto& p : patterns) {
        std::set<std::int32_t> s;
        for (std::int32_t k = 0; k < std::max(1, static_cast<int>(perColumn)); ++k) s.insert(ri(rng_));
        p.assign(s.begin(), s.end());
    }
    for (std::int32_t j = 1; j <= n; ++j) {
        // Goes in before the shared pattern, so if the pattern also holds row j the larger
        // diagonal value is the one kept.
        b.add(j, j, value() * 4.0f);   // keeps it nonsingular in structure
        for (auto i : patterns[static_cast<std::size_t>(j % groups)]) b.add(i, j, value());
    }
    return t;
}

// Builds n - loss independent-looking columns, then fills the rest with combinations of them, so
// the rank is at most n - loss apart from float rounding. loss must be less than n, since the
// combinations need a column to draw from.
Triplets Generator::rankLoss(std::int32_t n, std::int32_t loss, double perColumn)
{
    Triplets base = randomWithTransversal(n, n - loss, perColumn);
    Triplets t;
    t.m = n;
    t.n = n;
    auto c = toColumns(base);
    for (std::size_t e = 0; e < base.row.size(); ++e) t.add(base.row[e], base.col[e], base.val[e]);
    std::uniform_int_distribution<std::int32_t> cj(1, n - loss);
    for (std::int32_t j = n - loss + 1; j <= n; ++j) {
        // Column j = 2 * column a - 0.5 * column b, on the union pattern.
        const std::int32_t a = cj(rng_), bcol = cj(rng_);
        std::vector<float> dense(static_cast<std::size_t>(n), 0.0f);
        std::vector<bool> used(static_cast<std::size_t>(n), false);
        // The used marks, not the sums, decide what is stored, so a position where the two terms
        // cancel stays as an explicit zero and the union pattern is complete.
        for (auto [col, f] : {std::pair{a, 2.0f}, std::pair{bcol, -0.5f}})
            for (std::int32_t p = c.start[col - 1]; p < c.start[col]; ++p) {
                dense[static_cast<std::size_t>(c.row[p - 1] - 1)] += f * c.val[p - 1];
                used[static_cast<std::size_t>(c.row[p - 1] - 1)] = true;
            }
        for (std::int32_t i = 1; i <= n; ++i)
            if (used[static_cast<std::size_t>(i - 1)]) t.add(i, j, dense[static_cast<std::size_t>(i - 1)]);
    }
    return t;
}

// Row and column factors multiply, so magnitudes spread over twice the exponent range: spread = 3
// gives values from about 1e-7 to 1e6. A spread of 20 could already reach 1e40, beyond the range
// of float.
Triplets Generator::badlyScaled(std::int32_t n, double perColumn, int spread)
{
    Triplets t = randomWithTransversal(n, n, perColumn);
    std::uniform_int_distribution<int> e(-spread, spread);
    std::vector<float> r(static_cast<std::size_t>(n)), c(static_cast<std::size_t>(n));
    for (auto& x : r) x = std::pow(10.0f, static_cast<float>(e(rng_)));
    for (auto& x : c) x = std::pow(10.0f, static_cast<float>(e(rng_)));
    for (std::size_t k = 0; k < t.row.size(); ++k)
        t.val[k] *= r[static_cast<std::size_t>(t.row[k] - 1)] * c[static_cast<std::size_t>(t.col[k] - 1)];
    return t;
}

// Regions and commodities count from 0, variables from 1. For R = 2 and C = 3 the grid takes 1 to
// 24, the price indices 25 and 26, the macro variables 27 to 30, so n = 30; d(1, 2) is 21,
// followed by its s, p and x. Rows use the same numbers.
Triplets Generator::cge(std::int32_t regions, std::int32_t commodities)
{
    // Variables per (region, commodity): demand d, supply s, price p, trade
    // shares x; per region a price index; a few macro variables.  The rows
    // mirror them: one equation per variable, so the matrix is square.
    const std::int32_t R = regions, C = commodities;
    auto d = [&](int r, int c) { return 1 + 4 * (r * C + c); };
    auto s = [&](int r, int c) { return d(r, c) + 1; };
    auto p = [&](int r, int c) { return d(r, c) + 2; };
    auto x = [&](int r, int c) { return d(r, c) + 3; };
    const std::int32_t pindex0 = 4 * R * C + 1;   // price index of region r: pindex0 + r
    const std::int32_t macro0 = pindex0 + R;      // 4 macro variables
    const std::int32_t n = macro0 + 4 - 1;
    Triplets t;
    t.m = n;
    t.n = n;
    PatternBuilder b(t);
    std::uniform_real_distribution<float> share(0.01f, 1.0f), elast(0.2f, 20.0f);
    std::uniform_int_distribution<int> pick(0, C - 1), region(0, R - 1);
    std::bernoulli_distribution scale(0.1);
    // About 9 in 100 coefficients shrink by 1000 and 1 in 100 grows by 1000, since the second draw
    // also succeeds with chance 0.1.
    auto v = [&](float f) {
        if (scale(rng_)) f *= (scale(rng_) ? 1000.0f : 0.001f);
        return f;
    };
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // Demand: own price, price index, income (macro), a few substitutes.
            b.add(d(r, c), d(r, c), 1.0f);
            b.add(d(r, c), p(r, c), v(elast(rng_)));
            b.add(d(r, c), pindex0 + r, v(-elast(rng_)));
            b.add(d(r, c), macro0 + r % 4, v(-share(rng_)));
            // A substitute may turn out to be the own price or a repeat; the builder then drops it
            // and the earlier coefficient stands.
            for (int k = 0; k < 2; ++k) b.add(d(r, c), p(r, pick(rng_)), v(share(rng_)));
            // Supply: definitional, +-1 diagonal, output price and factor price.
            b.add(s(r, c), s(r, c), -1.0f);
            b.add(s(r, c), p(r, c), v(elast(rng_)));
            b.add(s(r, c), macro0 + (r + 1) % 4, v(share(rng_)));
            // Price link: price depends on the trade-share block of this commodity.
            b.add(p(r, c), p(r, c), 1.0f);
            for (int r2 = 0; r2 < R; ++r2) b.add(p(r, c), x(r2, c), v(-share(rng_)));
            // Market clearing: supply equals the demands of all regions for it.
            b.add(x(r, c), s(r, c), 1.0f);
            for (int r2 = 0; r2 < R; ++r2) b.add(x(r, c), d(r2, c), v(-share(rng_)));
        }
    for (int r = 0; r < R; ++r) {
        b.add(pindex0 + r, pindex0 + r, 1.0f);
        for (int c = 0; c < C; ++c) b.add(pindex0 + r, p(r, c), -share(rng_));
    }
    for (int k = 0; k < 4; ++k) {
        b.add(macro0 + k, macro0 + k, 1.0f);
        // Macro rows touch many columns (income sums over regions).
        for (int r = 0; r < R; ++r) b.add(macro0 + k, s(r, pick(rng_)), v(-share(rng_)));
    }
    return t;
}

// Each row is tried once. A row with no augmenting path now will not gain one through later
// augmentations, so one sweep reaches the maximum. Repeated entries do no harm, as a stamped
// column is skipped.
std::int32_t maximumMatching(const Triplets& t)
{
    std::vector<std::vector<std::int32_t>> adj(static_cast<std::size_t>(t.m) + 1);
    for (std::size_t k = 0; k < t.row.size(); ++k) adj[static_cast<std::size_t>(t.row[k])].push_back(t.col[k]);
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(t.n) + 1, 0), colOf(static_cast<std::size_t>(t.m) + 1, 0);
    std::int32_t size = 0;
    // Columns reached in the search from row r carry the stamp r.
    std::vector<std::int32_t> stamp(static_cast<std::size_t>(t.n) + 1, 0);
    std::vector<std::int32_t> viaRow(static_cast<std::size_t>(t.n) + 1, 0);
    for (std::int32_t r = 1; r <= t.m; ++r) {
        // Breadth-first search for an augmenting path from row r.
        std::queue<std::int32_t> rows;
        rows.push(r);
        std::int32_t freeCol = 0;
        while (!rows.empty() && freeCol == 0) {
            const std::int32_t i = rows.front();
            rows.pop();
            for (auto j : adj[static_cast<std::size_t>(i)]) {
                if (stamp[static_cast<std::size_t>(j)] == r) continue;
                stamp[static_cast<std::size_t>(j)] = r;
                viaRow[static_cast<std::size_t>(j)] = i;
                if (rowOf[static_cast<std::size_t>(j)] == 0) {
                    freeCol = j;
                    break;
                }
                rows.push(rowOf[static_cast<std::size_t>(j)]);
            }
        }
        if (freeCol == 0) continue;
        ++size;
        // Walks back from the free column, giving each row the column it was reached through and
        // passing on its old one, until the root, which had none. With row 1 on column 1 and also
        // holding column 2, and row 2 holding only column 1, row 1 moves to column 2 and row 2
        // takes column 1.
        for (std::int32_t j = freeCol; j != 0;) {
            const std::int32_t i = viaRow[static_cast<std::size_t>(j)];
            const std::int32_t previous = colOf[static_cast<std::size_t>(i)];
            rowOf[static_cast<std::size_t>(j)] = i;
            colOf[static_cast<std::size_t>(i)] = j;
            j = previous;
        }
    }
    return size;
}

// Treats entry (i, j) as an edge from i to j, so the matrix must be square. Components are
// numbered so that an edge between two of them leads from the lower number to the higher; element
// 0 of the result is unused.
std::vector<std::int32_t> strongComponents(const Triplets& t, std::int32_t& count)
{
    const std::int32_t n = t.n;
    std::vector<std::vector<std::int32_t>> out(static_cast<std::size_t>(n) + 1), in(static_cast<std::size_t>(n) + 1);
    for (std::size_t k = 0; k < t.row.size(); ++k) {
        out[static_cast<std::size_t>(t.row[k])].push_back(t.col[k]);
        in[static_cast<std::size_t>(t.col[k])].push_back(t.row[k]);
    }
    // First pass: finishing order by an iterative depth-first search.
    std::vector<std::int32_t> order;
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t s = 1; s <= n; ++s) {
        if (seen[static_cast<std::size_t>(s)]) continue;
        std::vector<std::pair<std::int32_t, std::size_t>> stack{{s, 0}};
        seen[static_cast<std::size_t>(s)] = 1;
        while (!stack.empty()) {
            // v and next refer into the top of the stack, and push_back may move its storage. They
            // are therefore not used after a push, and v is recorded before the pop.
            auto& [v, next] = stack.back();
            const auto& list = out[static_cast<std::size_t>(v)];
            if (next < list.size()) {
                const std::int32_t w = list[next++];
                if (!seen[static_cast<std::size_t>(w)]) {
                    seen[static_cast<std::size_t>(w)] = 1;
                    stack.push_back({w, 0});
                }
            } else {
                order.push_back(v);
                stack.pop_back();
            }
        }
    }
    // Second pass on the reversed graph in reverse finishing order.
    std::vector<std::int32_t> comp(static_cast<std::size_t>(n) + 1, 0);
    count = 0;
    // The last node finished lies in a component no other one leads into, so following edges
    // backwards from it cannot leave that component. Later starts meet only components already
    // numbered.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (comp[static_cast<std::size_t>(*it)]) continue;
        ++count;
        std::vector<std::int32_t> stack{*it};
        comp[static_cast<std::size_t>(*it)] = count;
        while (!stack.empty()) {
            const std::int32_t v = stack.back();
            stack.pop_back();
            for (auto w : in[static_cast<std::size_t>(v)])
                if (!comp[static_cast<std::size_t>(w)]) {
                    comp[static_cast<std::size_t>(w)] = count;
                    stack.push_back(w);
                }
        }
    }
    return comp;
}

// On failure why tells the reason. t is untouched if the header or size line is refused, but holds
// the entries read so far if a later entry is bad.
bool readMatrixMarket(const std::string& path, Triplets& t, std::string& why)
{
    std::ifstream f(path);
    if (!f) {
        why = "cannot open " + path;
        return false;
    }
    std::string line;
    if (!std::getline(f, line)) {
        why = "empty file";
        return false;
    }
    std::istringstream head(line);
    std::string banner, object, format, field, symmetry;
    head >> banner >> object >> format >> field >> symmetry;
    // Only these four words are matched without regard to case; the banner must match exactly.
    for (auto* s : {&object, &format, &field, &symmetry})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::tolower(c); });
    if (banner != "%%MatrixMarket" || object != "matrix" || format != "coordinate" ||
        (field != "real" && field != "integer") || (symmetry != "general" && symmetry != "symmetric")) {
        why = "not a coordinate real general or symmetric Matrix Market file";
        return false;
    }
    do {
        if (!std::getline(f, line)) {
            why = "no size line";
            return false;
        }
    } while (line.empty() || line[0] == '%');
    std::istringstream size(line);
    std::int64_t m = 0, n = 0, nz = 0;
    if (!(size >> m >> n >> nz) || m < 1 || n < 1 || nz < 0 || m > 2147483647 || n > 2147483647) {
        why = "bad size line";
        return false;
    }
    t = Triplets{};
    t.m = static_cast<std::int32_t>(m);
    t.n = static_cast<std::int32_t>(n);
    for (std::int64_t k = 0; k < nz; ++k) {
        std::int64_t i = 0, j = 0;
        double v = 0;
        if (!(f >> i >> j >> v) || i < 1 || i > m || j < 1 || j > n) {
            why = "bad entry " + std::to_string(k + 1);
            return false;
        }
        t.add(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), static_cast<float>(v));
        // A symmetric file stores one triangle, so each off-diagonal entry is mirrored: entries
        // (1,1), (2,1) and (2,2) become four triplets. The diagonal is excluded, or it would count
        // twice wherever duplicates are summed.
        if (symmetry == "symmetric" && i != j)
            t.add(static_cast<std::int32_t>(j), static_cast<std::int32_t>(i), static_cast<float>(v));
    }
    return true;
}

bool writeMatrixMarket(const std::string& path, const Triplets& t)
{
    std::ofstream f(path);
    if (!f) return false;
    f << "%%MatrixMarket matrix coordinate real general\n";
    f << t.m << ' ' << t.n << ' ' << t.ne() << '\n';
    // Nine significant digits are enough for any finite float to be read back as the same value.
    f.precision(9);
    for (std::size_t k = 0; k < t.row.size(); ++k) f << t.row[k] << ' ' << t.col[k] << ' ' << t.val[k] << '\n';
    return static_cast<bool>(f);
}

}  // namespace linear::testing
