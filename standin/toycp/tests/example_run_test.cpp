// The shipped example as users run it: toycp started as a process in a
// fresh copy of examples/toycp with its own Command file (Euler 2, a_x
// shocked): exit code 0, the approximate and then the accurate run in the
// log, the states of the complementarity, the Solution file's results,
// the updated data and the complementarity's array on the SLC file
// against the hand computation, and the inputs unchanged byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toycp/tests/support/solution.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toycp::testing;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ToyCpExample : public services::testing::RunFixture {};

TEST_F(ToyCpExample, RunsApproximatelyThenAccuratelyToTheHandComputedResults)
{
    std::set<std::string> inputs;
    for (const auto& e : fs::directory_iterator(ZV_TOYCP_EXAMPLE)) {
        fs::copy_file(e.path(), tempPath(e.path().filename().string()));
        inputs.insert(e.path().filename().string());
    }
    services::testing::ProcessStart start;
    start.program = ZV_TOYCP;
    start.args = {"-cmf", "toycp.cmf"};
    start.directory = tempDir();
    const auto run = services::testing::runProcess(start);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The log: the approximate run, its states, the accurate run, the
    // states over the whole simulation, in that order.
    const std::string log = contents(tempPath("toycp.log"));
    std::size_t at = 0;
    for (const char* line : {"===> Beginning approximate complementarity run (2-step Euler).",
                             "[Complementarity CP1. Numbers initially in states",
                             "===> Beginning accurate complementarity calculation.",
                             "Summary of state changes over whole simulation:", "[Are no state changes.]",
                             "(The program has completed without error.)"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }

    const auto cums = harray::testing::readLabelledRealArray(tempPath("toycp.sl4"), "CUMS");
    ASSERT_EQ(cums.values.size(), kCums.size()) << run.output;
    for (std::size_t k = 0; k < kCums.size(); ++k) EXPECT_NEAR(cums.values[k], kCums[k], kTolerance) << k;
    const auto xlev = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "XLEV");
    ASSERT_EQ(xlev.values.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(xlev.values[k], kXlev[k], kTolerance);
    // The SLC file is closed by the final state check with the
    // complementarity's array last.
    const auto slcFile = harray::testing::readHeaderArrayContents(tempPath("toycp.slc"));
    ASSERT_TRUE(slcFile.readable);
    ASSERT_FALSE(slcFile.headers.empty());
    EXPECT_EQ(slcFile.headers.back(), "C001");
    const auto slc = harray::testing::readLabelledRealArray(tempPath("toycp.slc"), "C001");
    ASSERT_EQ(slc.values.size(), kSlc.size());
    for (std::size_t k = 0; k < kSlc.size(); ++k) EXPECT_NEAR(slc.values[k], kSlc[k], kTolerance) << k;

    // Every input is as it was shipped, and only the run's own results
    // are left beside them.
    const std::set<std::string> results = {"toycp.log", "toycp.log.lock", "toycp.sl4", "toycp.sl4.lock", "toycp.cmf.lock", "basedata-upd.lock", "toycp-term.lock", "toycp.slc", "basedata-upd.har", "toycp-term.txt"};
    for (const auto& e : fs::directory_iterator(tempDir())) {
        const std::string name = e.path().filename().string();
        if (inputs.count(name)) {
            EXPECT_EQ(contents(e.path().string()), contents(std::string(ZV_TOYCP_EXAMPLE) + "/" + name)) << name;
            continue;
        }
        EXPECT_TRUE(results.count(name) || name.starts_with(".")) << "left behind: " << name;
    }
}

}  // namespace
