// tessaly's shipped example as users run it: the executable started as a
// process in a fresh copy of examples/tessaly with its own Command file
// (tessaly's closure, a 5 per cent cut of reg01's import tax, Euler 2-4-6
// extrapolated, one subtotal): exit code 0, the inputs unchanged byte for
// byte, no work file left, the Solution file's headers in order, the
// subtotal equal to the result (the one shock is all of it), the slack of
// the market the model leaves out (Walras' law) zero within 1e-5 of global
// investment in the result and in the subtotal, and the updated data base
// holding every header of the base.  The balance of the updated data is
// the balance tests' (they check the identities on a statement pass over
// the updated files).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaly::testing;

class TessalyExample : public services::testing::RunFixture {};

// What a run of the example's Command file that ended must have left.
void expectTheExamplesFiles(const SimRun& run)
{
    expectTheExampleRunEnded(run);
    // The model writes and displays nothing, so no results file or display file.
    EXPECT_EQ(run.madeFiles(), (std::set<std::string>{"basedata-upd.har", "tessaly-term.txt", "tessaly.log", "tessaly.log.lock",
                                                      "tessaly.sl4", "tessaly.sl4.lock", "tessaly.cmf.lock", "basedata-upd.lock", "tessaly-term.lock", "tessaly.slc"}));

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

    // The extrapolated update reads every header from the calculations'
    // updated files and writes every header of the base (the integer flags
    // and the parameters read but never updated among them): the updated
    // data base serves as the base of the next simulation.
    const auto base = harray::testing::readHeaderArrayContents(run.path("basedata.har"));
    const auto updated = harray::testing::readHeaderArrayContents(run.updatedData());
    ASSERT_TRUE(base.readable);
    ASSERT_TRUE(updated.readable);
    const std::set<std::string> has(updated.headers.begin(), updated.headers.end());
    std::vector<std::string> missing;
    for (const std::string& h : base.headers)
        if (!has.count(h)) missing.push_back(h);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_F(TessalyExample, RunsAsTheScriptRunsIt)
{
    const SimRun run = runShippedExample(tessalyProgram(), ZV_TESSALY_EXAMPLE, tempPath("example"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTheExamplesFiles(run);
}

// The example's Command file with the tax cut at a hundredth of its size
// (-0.05 per cent), a path that stays close to linear: every check of the
// shipped run holds.  Kept beside the whole cut while the whole cut stops
// the run on larger bases (on the phases benchmark's 30 regions reg01's
// government demand turns negative and the utility equation takes the
// logarithm of a negative DPARGOV + UTILGOV).
TEST_F(TessalyExample, AtAHundredthOfItsShockTheExampleRunsToItsEnd)
{
    const fs::path copy = tempPath("scaled-example");
    fs::create_directories(copy);
    for (const auto& e : fs::directory_iterator(ZV_TESSALY_EXAMPLE))
        fs::copy_file(e.path(), copy / e.path().filename());
    std::string cmf = services::testing::fileBytes((copy / "tessaly.cmf").string());
    const std::string cut = "= uniform -5 ;", scaled = "= uniform -0.05 ;";
    const std::size_t at = cmf.find(cut);
    ASSERT_NE(at, std::string::npos) << cmf;
    cmf.replace(at, cut.size(), scaled);
    std::ofstream(copy / "tessaly.cmf", std::ios::binary | std::ios::trunc) << cmf;

    const SimRun run = runShippedExample(tessalyProgram(), copy.string(), tempPath("run"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTheExamplesFiles(run);
}

}  // namespace
