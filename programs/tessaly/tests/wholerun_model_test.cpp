// tessaly's example at scale: the example's Command file (its closure, the
// cut of reg01's import tax, Euler 2-4-6 extrapolated, one subtotal) on a
// synthdb base of 10 regions and 14 goods, 29,000 rows, as a process.  The
// run ends without error after the extrapolation, leaves no work file and
// its inputs as they were; the slack of the market the model leaves out
// (Walras' law) is zero within 1e-5 of global investment in the result and
// in the subtotal, and the updated data base passes synthdb's check of a
// balanced base (the parameters the model updates may leave their range).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

class TessalyAtScale : public services::testing::RunFixture {};

TEST_F(TessalyAtScale, TheExampleOnTenRegionsEndsWithWalrasSlackZeroAndBalancedData)
{
    SimInput in = policyRun("micro", kPolicyCut, Method::euler, {2, 4, 6});
    in.synthdbArgs = {"--reg", "10", "--trd", "14"};
    in.sim.subtotals = manifestCommandKeys().subtotals;
    const SimRun run = runSimulation(tempPath("run"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTheExampleRunEnded(run);
    const CheckResult check = checkBase(run);
    EXPECT_NE(check.output.find(" identities (to 0.0001)"), std::string::npos) << check.output;
    EXPECT_EQ(failuresBesideUpdatedParameters(check.output), std::vector<std::string>{}) << check.output;
}

}  // namespace
