// korvane's shipped example started with nonzero arrays far too small, run
// as a process: every array, the column indices included, grows as the
// analyses ask, and the run gives the results of the example run with the
// program's own sizes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class KorvaneNonzeroGrowth : public services::testing::RunFixture {
protected:
    // The example in `name` with `extra` added to its Command file: the
    // exit code, the log in `log`.
    int run(const std::string& name, const std::vector<std::string>& extra, std::string& log)
    {
        const std::string directory = tempPath(name);
        fs::create_directories(directory);
        for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
            fs::copy_file(e.path(), fs::path(directory) / e.path().filename());
        {
            std::ofstream cmf(directory + "/korvane.cmf", std::ios::app);
            for (const std::string& line : extra) cmf << line << "\n";
        }
        services::testing::ProcessStart start;
        start.program = ZV_KORVANE;
        start.args = {"-cmf", "korvane.cmf"};
        start.directory = directory;
        const auto result = services::testing::runProcess(start);
        log = services::testing::fileBytes(directory + "/korvane.log");
        return result.exitCode;
    }
};

TEST_F(KorvaneNonzeroGrowth, TinyStartingSizesGrowAndKeepTheResults)
{
    std::string baseLog, tinyLog;
    ASSERT_EQ(run("base", {}, baseLog), 0) << baseLog;
    // Debug option 106 grows the arrays by the slow rate: the union the
    // reuse of pivots builds then outgrows the column indices alone.
    ASSERT_EQ(run("tiny",
                  {"start with MMNZ = 1000 ;", "start with MMNZ1 = 1000 ;", "start with MMNZ2 = 1000 ;",
                   "debug options = 106 ;"},
                  tinyLog),
              0)
        << tinyLog;
    EXPECT_EQ(tinyLog.find("A fatal error has occurred"), std::string::npos);
    startRun();   // the Header Array readers of the test need a run's flags
    const auto want = harray::testing::readLabelledRealArray(tempPath("base/korvane.sl4"), "CUMS").values;
    const auto got = harray::testing::readLabelledRealArray(tempPath("tiny/korvane.sl4"), "CUMS").values;
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-4 * std::max(1.0f, std::fabs(want[k]))) << k;
}

}  // namespace
