// Each variable of tessaly is typed as its results behave: solved as a
// process by Johansen's method on micro and on the same base with every
// flow doubled (the parameters as they were), under the manifest's
// closure, with the policy shock and shocks of technology, endowments and
// population beside it so that every welfare part moves.  A percentage
// change keeps its result; an ordinary change of a value doubles, and must
// be typed a change, so that a multi-step run adds its steps' results
// instead of compounding them.  The equivalent variations, their parts and
// contributions, the trade balances and the subsidy measures are such
// changes: typed as percentage changes, the world's equivalent variation
// of the 5 per cent cut came out 28.4 from Gragg's method where the sum
// of the steps gives about 25, and a welfare part near zero was
// compounded as if it were a percentage of nothing.  A result that
// neither keeps nor doubles shows a flow the base fills as a parameter:
// the endowment flow c00170, read beside VFM by the tax and subsidy
// equations, was drawn as one, and del_tax's results came out of scale.
// The updated data scale as the base does: each updated flow doubles, each
// updated share, ratio or parameter keeps its value (a constant in an
// update's change shows at once).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

class TessalyChangeTypes : public services::testing::RunFixture {};

TEST_F(TessalyChangeTypes, ResultsThatDoubleWithTheFlowsAreTypedAsChanges)
{
    const std::string shocks = policyShock(kPolicyCut) +
                               " shock aoall = uniform 1 ; shock afeall = uniform 1 ; shock afall = uniform 1 ;"
                               " shock avareg = uniform 1 ; shock ams = uniform 1 ; shock atm = uniform 1 ;"
                               " shock afecom = uniform 1 ; shock afcom = uniform 1 ; shock qo(FAC,REG) = uniform 2 ;"
                               " shock pop = uniform 1 ;";
    const FlowScaling s = scalingWithTheFlows(tessalyProgram(), shocks);
    ASSERT_EQ(s.failedRun, "");
    // The updates are homogeneous in the flows too: each updated flow
    // doubles, each updated share, ratio or parameter keeps its value.
    EXPECT_EQ(s.updates, std::vector<std::string>{});
    EXPECT_EQ(s.findings, std::vector<std::string>{});
    // The changes that double: the two trade balances, the equivalent
    // variations with their parts and contributions (all but
    // cnt_wev_dpar's, which stays 0 here), two tax and subsidy changes
    // and the two subsidy measures.  del_tax stays 0 here: on micro VFMT
    // is VFM's own flow and no shock parts their prices (it moved while
    // taxbuget2 priced VFM at the sector's output price).
    EXPECT_EQ(s.doubled, 54);
    EXPECT_GT(s.kept, 130);
}

}  // namespace
