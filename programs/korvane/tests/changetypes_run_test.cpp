// Each variable of korvane is typed as its results behave: solved as a
// process by Johansen's method on micro and on the same base with every
// flow doubled (the parameters as they were), under the manifest's
// closure, with the import tax cut and shocks of technology, endowments
// and population beside it.  A percentage change keeps its result; an
// ordinary change of a value doubles, and must be typed a change, so that
// a multi-step run adds its steps' results instead of compounding them.
// The equivalent variations and the trade balances are such changes:
// typed as percentage changes, the world's equivalent variation of the
// example's cut came out -60 from Gragg's method where Johansen's gives
// -92, all of the gap the compounding of a change as if it were a
// percentage.
// The updated data scale as the base does: each updated flow doubles, each
// updated share, ratio or parameter keeps its value (a constant in an
// update's change shows at once).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneChangeTypes : public services::testing::RunFixture {};

TEST_F(KorvaneChangeTypes, ResultsThatDoubleWithTheFlowsAreTypedAsChanges)
{
    const std::string shocks =
        "shock tm(TRD,\"reg01\") = uniform -5 ; shock ao = uniform 1 ; shock afe = uniform 1 ; shock af = uniform 1 ;"
        " shock ava = uniform 1 ; shock atm = uniform 1 ; shock qo(FAC,REG) = uniform 2 ; shock pop = uniform 1 ;";
    const FlowScaling s = scalingWithTheFlows(korvaneProgram(), shocks);
    ASSERT_EQ(s.failedRun, "");
    // The updates are homogeneous in the flows too: each updated flow
    // doubles, each updated share, ratio or parameter keeps its value.
    EXPECT_EQ(s.updates, std::vector<std::string>{});
    EXPECT_EQ(s.findings, std::vector<std::string>{});
    // The changes that double: the two equivalent variations, the two
    // trade balances and the change of the sector tax revenue.
    EXPECT_EQ(s.doubled, 5);
    EXPECT_GT(s.kept, 90);
}

// The same on spread, where VFM differs from VFMT: x141_taxbuget, 100
// times the change of VFM - VFMT, doubles too (on micro VFM - VFMT is 0).
TEST_F(KorvaneChangeTypes, OnSpreadTheTaxBudgetDoublesWithTheFlows)
{
    const std::string shocks =
        "shock tm(TRD,\"reg01\") = uniform -5 ; shock ao = uniform 1 ; shock afe = uniform 1 ; shock af = uniform 1 ;"
        " shock ava = uniform 1 ; shock atm = uniform 1 ; shock qo(FAC,REG) = uniform 2 ; shock pop = uniform 1 ;";
    const FlowScaling s = scalingWithTheFlows(korvaneProgram(), shocks, "spread");
    ASSERT_EQ(s.failedRun, "");
    EXPECT_EQ(s.updates, std::vector<std::string>{});
    EXPECT_EQ(s.findings, std::vector<std::string>{});
    // The five of micro and x141_taxbuget.
    EXPECT_EQ(s.doubled, 6);
    EXPECT_GT(s.kept, 90);
}

}  // namespace
