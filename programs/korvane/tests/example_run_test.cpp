// korvane's shipped example as users run it: the executable started as a
// process in a fresh copy of examples/korvane with its own Command file
// (korvane's closure, the numeraire shock, Gragg 2-4-6 extrapolated, one
// subtotal): exit code 0, the inputs unchanged byte for byte, no work file
// left, the Solution file's headers in order, the updated data base passing
// synthdb's check of a balanced base, and the slack of the market the model
// leaves out (Walras' law) zero in the result and in the subtotal.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;


class KorvaneExample : public services::testing::RunFixture {};

TEST_F(KorvaneExample, RunsAsTheScriptRunsItAndItsUpdatedDataBalance)
{
    const SimRun run = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, tempPath("example"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTheExampleRunEnded(run);
    EXPECT_EQ(run.madeFiles(), (std::set<std::string>{"basedata-upd.har", "korvane-term.txt", "korvane.dis",
                                                      "korvane.log", "korvane.log.lock", "korvane.sl4", "korvane.sl4.lock", "korvane.cmf.lock", "basedata-upd.lock", "korvane-term.lock", "korvane.slc",
                                                      "results.har"}));

    // The Solution file: the variables and the closure before the shocks,
    // the subtotal's column and then the cumulative solution.
    EXPECT_EQ(solutionHeadersFound(run), oneSubtotalSolutionHeaders());

    const SolutionResults results = run.results(), subtotal = run.results(1);
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(subtotal.readable) << subtotal.why;
    // One shock, so the subtotal is the whole result.
    ASSERT_EQ(results.all.size(), subtotal.all.size());
    for (std::size_t k = 0; k < results.all.size(); ++k)
        EXPECT_NEAR(subtotal.all[k], results.all[k], 1e-5 * std::max(1.0f, std::fabs(results.all[k]))) << k;

    // The updated data base is a balanced base again.
    const CheckResult check = checkBase(run);
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
