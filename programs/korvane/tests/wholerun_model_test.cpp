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
    SimInput in = exampleOnTenRegions(keys);
    in.sim.subtotals = keys.subtotals;
    const SimRun run = runSimulation(tempPath("run"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTheExampleRunEnded(run);
    const CheckResult check = checkBase(run);
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
