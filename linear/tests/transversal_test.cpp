#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "linear/tests/support/sparse_cases.hpp"
#include "linear/transversal.hpp"
#include "services/core/memory.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

struct Transversal {
    std::vector<std::int32_t> rowperm;
    std::int32_t ndiag = -1;
};

Transversal runMc21(const Triplets& t)
{
    const auto r = testing::toRowLists(t);
    Transversal out;
    out.rowperm.assign(static_cast<std::size_t>(t.n), -7);
    std::vector<std::int32_t> iw(4 * static_cast<std::size_t>(t.n) + 1, -7);
    mc21a(t.n, r.icn.data(), static_cast<std::int64_t>(r.icn.size()), r.ip.data(), r.lenr.data(),
          out.rowperm.data(), out.ndiag, iw.data());
    return out;
}

bool isPermutation(const std::vector<std::int32_t>& p)
{
    std::vector<std::int32_t> s(p);
    std::sort(s.begin(), s.end());
    for (std::size_t k = 0; k < s.size(); ++k)
        if (s[k] != static_cast<std::int32_t>(k + 1)) return false;
    return true;
}

Triplets fromRows(std::int32_t n, const std::vector<std::vector<std::int32_t>>& rows)
{
    Triplets t;
    t.m = n;
    t.n = n;
    for (std::int32_t i = 1; i <= n; ++i)
        for (auto j : rows[static_cast<std::size_t>(i - 1)]) t.add(i, j, 1.0f);
    return t;
}

TEST(Mc21a, EdgeCases)
{
    // Every row lists its diagonal entry first: the identity.
    auto diagFirst = runMc21(fromRows(4, {{1, 3}, {2, 1}, {3, 4}, {4, 2}}));
    EXPECT_EQ(diagFirst.ndiag, 4);
    EXPECT_EQ(diagFirst.rowperm, (std::vector<std::int32_t>{1, 2, 3, 4}));
    // With the diagonal later, the look-ahead gives row 1 its first free column.
    auto later = runMc21(fromRows(2, {{2, 1}, {2}}));
    EXPECT_EQ(later.ndiag, 2);
    EXPECT_EQ(later.rowperm, (std::vector<std::int32_t>{1, 2}));   // augmented: row 2 took column 2
    auto noDiag = runMc21(fromRows(3, {{2, 1}, {3, 2}, {1, 3}}));
    EXPECT_EQ(noDiag.ndiag, 3);
    EXPECT_EQ(noDiag.rowperm, (std::vector<std::int32_t>{3, 1, 2}));
    // An empty row: structurally singular, still a permutation; the
    // unmatched position takes the unmatched row.
    auto singular = runMc21(fromRows(3, {{1, 2}, {}, {1, 2}}));
    EXPECT_EQ(singular.ndiag, 2);
    EXPECT_TRUE(isPermutation(singular.rowperm));
    EXPECT_EQ(singular.rowperm[2], 2);
    // Two empty rows and two unmatched columns: increasing order on both sides.
    auto two = runMc21(fromRows(4, {{}, {1}, {}, {1}}));
    EXPECT_EQ(two.ndiag, 1);
    EXPECT_EQ(two.rowperm, (std::vector<std::int32_t>{2, 1, 3, 4}));
    // Rows 1 and 2 hold columns 1 and 2 only: once both are matched no path
    // through them reaches a free column, and the searches from rows 4 and 5
    // that pass them find their paths further on.
    auto closed = runMc21(fromRows(6, {{1, 2}, {1, 2}, {5, 4, 6}, {1, 2, 5}, {1, 2, 4}, {3}}));
    EXPECT_EQ(closed.ndiag, 6);
    EXPECT_EQ(closed.rowperm, (std::vector<std::int32_t>{1, 2, 6, 5, 4, 3}));
    // N = 0 touches nothing.
    std::int32_t ndiag = -5, nblk = -5;
    mc21a(0, nullptr, 0, nullptr, nullptr, nullptr, ndiag, nullptr);
    mc13d(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nblk, nullptr);
    EXPECT_EQ(ndiag, 0);
    EXPECT_EQ(nblk, 0);
}

struct Blocks {
    std::vector<std::int32_t> neword, blkstart;
    std::int32_t nblk = -1;
};

Blocks runMc13(const Triplets& t)
{
    const auto r = testing::toRowLists(t);
    Blocks b;
    b.neword.assign(static_cast<std::size_t>(t.n), -7);
    b.blkstart.assign(static_cast<std::size_t>(t.n), -7);
    std::vector<std::int32_t> iw(3 * static_cast<std::size_t>(t.n) + 1, -7);
    mc13d(t.n, r.icn.data(), static_cast<std::int64_t>(r.icn.size()), r.ip.data(), r.lenr.data(),
          b.neword.data(), b.blkstart.data(), b.nblk, iw.data());
    b.blkstart.resize(static_cast<std::size_t>(b.nblk));
    return b;
}

TEST(Mc13d, EdgeCases)
{
    // Irreducible: one block.
    auto cycle = runMc13(fromRows(3, {{1, 2}, {2, 3}, {3, 1}}));
    EXPECT_EQ(cycle.nblk, 1);
    EXPECT_EQ(cycle.blkstart, (std::vector<std::int32_t>{1}));
    // Lower triangular with a full diagonal: N blocks, a block depending on
    // no other first.
    auto lower = runMc13(fromRows(3, {{1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(lower.nblk, 3);
    EXPECT_EQ(lower.neword, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(lower.blkstart, (std::vector<std::int32_t>{1, 2, 3}));
    auto upper = runMc13(fromRows(3, {{1, 2}, {2, 3}, {3}}));
    EXPECT_EQ(upper.neword, (std::vector<std::int32_t>{3, 2, 1}));
    // Within a block the root of the search comes last.
    auto two = runMc13(fromRows(4, {{1, 2}, {2, 1}, {3, 4, 1}, {4, 3}}));
    EXPECT_EQ(two.nblk, 2);
    EXPECT_EQ(two.neword, (std::vector<std::int32_t>{2, 1, 4, 3}));
    EXPECT_EQ(two.blkstart, (std::vector<std::int32_t>{1, 3}));
}

// The search sets aside rows that can no longer reach a free column; on
// many small patterns, where such sets form early and later searches pass
// them (blocks filled one after the other, empty lines, sparse random), the
// permutation and the rank stay those of the plain search.
TEST(Mc21a, GivesThePlainSearchsPermutation)
{
    Generator g(20261228);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::int32_t n = 4 + (round * 37) % 300;
        Triplets t;
        switch (round % 5) {
            case 0: t = g.randomWithTransversal(n, n, 0.7 + 0.1 * (round % 9)); break;
            case 1: t = g.blockTriangular({1 + round % 5, 30, 1, 2 + round % 70, 1, 40}, 1.0 + 0.2 * (round % 5)); break;
            case 2: t = g.withEmptyLines(n, 1 + round % 3, 1.5); break;
            case 3: t = g.rankLoss(n, 1 + round % 2, 2.0); break;
            default: t = g.cge(2 + round % 5, 4 + round % 13); break;
        }
        const auto r = testing::toRowLists(t);
        const auto got = runMc21(t);
        std::vector<std::int32_t> plain(static_cast<std::size_t>(t.n)), iw(4 * static_cast<std::size_t>(t.n));
        std::int32_t ndiag = -1;
        mc21bPlain(t.n, r.icn.data(), static_cast<std::int64_t>(r.icn.size()), r.ip.data(), r.lenr.data(),
                   plain.data(), ndiag, iw.data(), iw.data() + t.n, iw.data() + 2 * t.n, iw.data() + 3 * t.n);
        ASSERT_EQ(got.rowperm, plain);
        ASSERT_EQ(got.ndiag, ndiag);
        // Without the memory of its faster form (refused at the first or
        // the second of its two allocations) it falls back on the plain
        // search and gives the same.
        for (std::int64_t skip : {0, 1}) {
            services::FailAllocations fail(1, skip);
            const auto fallback = runMc21(t);
            ASSERT_EQ(fallback.rowperm, plain) << "skip " << skip;
            ASSERT_EQ(fallback.ndiag, ndiag) << "skip " << skip;
        }
    }
}

// On generated patterns: NDIAG equals an independent maximum matching; with
// the rows permuted, the blocks equal the independent strong components and
// the permuted pattern is block lower triangular.
TEST(TransversalAndBlocks, AgreeWithIndependentRoutinesOnGeneratedPatterns)
{
    Generator g(20261217);
    const std::int32_t big = testing::kSmallCases ? 3000 : 20000;
    std::vector<Triplets> cases = {
        g.randomWithTransversal(50, 50, 1.5),
        g.randomWithTransversal(400, 400, 0.8),   // sparse: many blocks
        g.blockTriangular({1, 5, 1, 1, 30, 2, 7, 1, 100}, 2.0),
        g.blockTriangular({3, 3, 3, 3, 3, 3}, 1.0, false),
        g.withEmptyLines(200, 5, 2.0),
        g.withDenseBlock(150, 20, 1.0),
        g.duplicatedPatterns(120, 4, 3.0),
        g.cge(5, 12),
        g.randomWithTransversal(big, big, 1.2),
        g.cge(testing::kSmallCases ? 10 : 30, testing::kSmallCases ? 40 : 100),
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Triplets& t = cases[c];
        SCOPED_TRACE(c);
        const auto tr = runMc21(t);
        ASSERT_TRUE(isPermutation(tr.rowperm));
        ASSERT_EQ(tr.ndiag, testing::maximumMatching(t));
        if (tr.ndiag < t.n) continue;
        // Rows permuted so that the transversal is on the diagonal.
        std::vector<std::int32_t> newRow(static_cast<std::size_t>(t.n) + 1);
        for (std::int32_t k = 1; k <= t.n; ++k) newRow[static_cast<std::size_t>(tr.rowperm[k - 1])] = k;
        Triplets p = t;
        for (auto& i : p.row) i = newRow[static_cast<std::size_t>(i)];
        const auto b = runMc13(p);
        std::int32_t count = 0;
        const auto comp = testing::strongComponents(p, count);
        ASSERT_EQ(b.nblk, count);
        ASSERT_EQ(b.blkstart[0], 1);
        std::vector<std::int32_t> pos(static_cast<std::size_t>(t.n) + 1), blockOf(static_cast<std::size_t>(t.n) + 1);
        for (std::int32_t k = 1; k <= t.n; ++k) pos[static_cast<std::size_t>(b.neword[k - 1])] = k;
        for (std::int32_t blk = 1; blk <= b.nblk; ++blk) {
            const std::int32_t first = b.blkstart[blk - 1];
            const std::int32_t last = blk < b.nblk ? b.blkstart[blk] - 1 : t.n;
            ASSERT_LE(first, last);
            std::set<std::int32_t> comps;
            for (std::int32_t k = first; k <= last; ++k) {
                blockOf[static_cast<std::size_t>(b.neword[k - 1])] = blk;
                comps.insert(comp[static_cast<std::size_t>(b.neword[k - 1])]);
            }
            ASSERT_EQ(comps.size(), 1u) << "block " << blk << " mixes components";
        }
        for (std::size_t e = 0; e < p.row.size(); ++e)
            ASSERT_GE(blockOf[static_cast<std::size_t>(p.row[e])], blockOf[static_cast<std::size_t>(p.col[e])]);
    }
}

}  // namespace
}  // namespace linear
