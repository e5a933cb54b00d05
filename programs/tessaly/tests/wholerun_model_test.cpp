// tessaly's example at scale: the example's Command file (its closure, the
// cut of reg01's import tax, Euler 2-4-6 extrapolated, one subtotal) on a
// synthdb base of 10 regions and 14 goods, 29,000 rows, as a process.  The
// run ends without error after the extrapolation, leaves no work file and
// its inputs as they were; the slack of the market the model leaves out
// (Walras' law) is zero within 1e-5 of global investment in the result and
// in the subtotal, and the updated data base passes synthdb's check of a
// balanced base (the parameters the model updates may leave their range).
#include <cmath>
#include <set>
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
    EXPECT_EQ(run.missingInLog({"(Extrapolating from 2, 4 and 6-step solutions.)", "Beginning the extrapolation.",
                                "(Beginning the update after the extrapolation.)",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});

    const SolutionResults results = run.results(), subtotal = run.results(1);
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(subtotal.readable) << subtotal.why;
    const double globinv = globalInvestment(run.path("basedata.har"));
    ASSERT_GT(globinv, 0.0);
    for (const SolutionResults* s : {&results, &subtotal}) {
        const VariableResults& walras = (*s)["x132_walras"];
        ASSERT_EQ(walras.values.size(), 1u);
        EXPECT_LE(std::fabs(walras.values[0]), 1e-5 * globinv) << walras.values[0];
    }
    const CheckResult check = checkBase(run);
    EXPECT_NE(check.output.find(" identities (to 0.0001)"), std::string::npos) << check.output;
    EXPECT_EQ(failuresBesideUpdatedParameters(check.output), std::vector<std::string>{}) << check.output;
}

}  // namespace
