// The double-precision elimination with complete pivoting that reads out
// the pivots of an assembled system (K3 of the programs' closure tests), on
// small matrices whose pivots are known.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "driver/tests/support/lurank.hpp"

namespace {

using driver::testing::LhsEntries;
using driver::testing::PivotReadout;
using driver::testing::PivotRule;

struct KnownPivots {
    std::string name;
    std::int32_t n;
    LhsEntries a;
    // The pivots complete pivoting takes, in order; a singular system's
    // further pivots (rounding residues, or none) are below 1e-14.
    std::vector<double> pivots;
    std::int32_t singletons;     // of them taken as a line with one entry (sparse stage only)
    std::int32_t rank;           // at tolerance 1e-8
};

void PrintTo(const KnownPivots& k, std::ostream* os) { *os << k.name; }

const std::vector<KnownPivots>& knownPivots()
{
    static const std::vector<KnownPivots> cases{
        // Every row and column one entry: each a pivot as it stands, however
        // small against the others.
        {"permutation",
         4,
         {{{1, 3}, 4.0}, {{2, 1}, 0.5}, {{3, 4}, 1e-6}, {{4, 2}, -3.0}},
         {4.0, 0.5, 1e-6, -3.0},
         4,
         4},
        // 10 first, then -1.1 of the 2 x 2 left ((1 2; 4 5) less (7 8) times
        // 0.3 and 0.6), then 0.2 + 0.4 x 0.2 / 1.1 = 3/11: det -3.
        {"three_by_three",
         3,
         {{{1, 1}, 1.0}, {{1, 2}, 2.0}, {{1, 3}, 3.0}, {{2, 1}, 4.0}, {{2, 2}, 5.0}, {{2, 3}, 6.0},
          {{3, 1}, 7.0}, {{3, 2}, 8.0}, {{3, 3}, 10.0}},
         {10.0, -1.1, 3.0 / 11.0},
         1,
         3},
        // Row 3 = 2 row 2 - row 1: 9, -4/3, then what rounding leaves (here
        // exactly 0: the last row is left without an entry).
        {"singular",
         3,
         {{{1, 1}, 1.0}, {{1, 2}, 2.0}, {{1, 3}, 3.0}, {{2, 1}, 4.0}, {{2, 2}, 5.0}, {{2, 3}, 6.0},
          {{3, 1}, 7.0}, {{3, 2}, 8.0}, {{3, 3}, 9.0}},
         {9.0, -4.0 / 3.0},
         0,
         2},
        // Two equal rows beside a singleton: the second row cancels exactly
        // and is left without an entry, so only two pivots are found.
        {"equal_rows",
         3,
         {{{1, 1}, 1.0}, {{1, 2}, 1.0}, {{2, 1}, 1.0}, {{2, 2}, 1.0}, {{3, 3}, 2.0}},
         {2.0, 1.0},
         1,
         2},
    };
    return cases;
}

class Pivots : public ::testing::TestWithParam<KnownPivots> {};

// The same pivots whether the core is eliminated dense or sparse (the
// sparse search with strict complete pivoting takes the largest entry too).
TEST_P(Pivots, CompletePivotingReadsOutTheKnownPivots)
{
    const KnownPivots& k = GetParam();
    for (const bool dense : {true, false}) {
        SCOPED_TRACE(dense ? "dense core" : "sparse throughout");
        PivotRule rule;
        if (!dense) rule.denseFrom = 2.0;
        const PivotReadout out = driver::testing::completePivots(k.a, k.n, rule);
        ASSERT_GE(out.pivots.size(), k.pivots.size());
        ASSERT_LE(out.pivots.size(), static_cast<std::size_t>(k.n));
        for (std::size_t s = 0; s < out.pivots.size(); ++s)
            EXPECT_NEAR(out.pivots[s], s < k.pivots.size() ? k.pivots[s] : 0.0, 1e-14 * std::fabs(k.pivots[0]))
                << "pivot " << s + 1;
        EXPECT_EQ(out.rank(1e-8), k.rank);
        const bool full = k.rank == k.n;
        if (full) {
            EXPECT_GT(out.ratio(), 1e-13);
        } else {
            EXPECT_LT(out.ratio(), 1e-14);
        }
        if (!dense) {
            EXPECT_EQ(out.singletons, k.singletons);
            EXPECT_EQ(out.denseOrder, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Small, Pivots, ::testing::ValuesIn(knownPivots()));

// The check's mutation: a row copied over row 1 after equilibration leaves
// the system one short, which the pivots show, where the system itself
// has full rank and every pivot of its equilibrated form at most 1.
TEST(PivotsOfAnEquilibratedSystem, ACopiedRowDrivesTheRatioToZero)
{
    const KnownPivots& k = knownPivots()[1];
    const PivotReadout whole = driver::testing::equilibratedPivots(k.a, k.n);
    EXPECT_EQ(whole.rank(1e-8), 3);
    EXPECT_DOUBLE_EQ(whole.largest(), 1.0);
    const PivotReadout copied = driver::testing::equilibratedPivots(k.a, k.n, {}, 2);
    EXPECT_EQ(copied.rank(1e-8), 2);
    EXPECT_LT(copied.ratio(), 1e-14);
}

}  // namespace
