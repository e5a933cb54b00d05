// korvane's example at scale: the example's Command file (its closure, the
// cut of reg01's import tax, Gragg 2-4-6 extrapolated, one subtotal) on a
// synthdb base of 10 regions and 14 goods, 86,000 rows, as a process.  The
// run ends without error after the extrapolation, leaves no work file and
// its inputs as they were; the slack of the market the model leaves out
// (Walras' law) is zero in the result and in the subtotal, and the updated
// data base passes synthdb's check of a balanced base.  The pivots of the
// first pass are reused in later passes or analysed afresh (whichever the
// reuse check decides), so this is the run whose factorisations the
// whole-run benchmark times.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneAtScale : public services::testing::RunFixture {};

TEST_F(KorvaneAtScale, TheExampleOnTenRegionsEndsWithWalrasSlackZeroAndBalancedData)
{
    const CommandKeys keys = manifestCommandKeys();
    SimInput in;
    in.synthdbArgs = {"--reg", "10", "--trd", "14"};
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    in.sim.method = Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.subtotals = keys.subtotals;
    const SimRun run = runSimulation(tempPath("run"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.missingInLog({"(Extrapolating from 2, 4 and 6-step solutions.)", "Beginning the extrapolation.",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});

    const SolutionResults results = run.results(), subtotal = run.results(1);
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(subtotal.readable) << subtotal.why;
    for (const SolutionResults* s : {&results, &subtotal}) {
        const VariableResults& walras = (*s)["x120_walras"];
        ASSERT_EQ(walras.values.size(), 1u);
        EXPECT_LE(std::fabs(walras.values[0]), 1e-4) << walras.values[0];
    }
    const CheckResult check = checkBase(run);
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
