// What a killed korvane run leaves under its staged output's name, removed
// by the next run that makes that output: the temporary of the results
// file left by a process that has ended goes, one that a live process is
// writing stays, and the run's results are whole.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KorvaneLeftovers : public services::testing::RunFixture {};

TEST_F(KorvaneLeftovers, AStagedTemporaryOfAnEndedProcessGoesOneOfALiveProcessStays)
{
    const fs::path dir = tempPath("stale");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const pid_t gone = services::testing::endedProcess();
    ASSERT_GT(gone, 0);
    const std::string dead = "results.har.zvnew" + std::to_string(gone) + "-1";
    const std::string live = "results.har.zvnew" + std::to_string(::getpid()) + "-1";
    std::ofstream(dir / dead) << "half a file";
    std::ofstream(dir / live) << "being written";

    services::testing::ProcessStart again;
    again.program = korvaneProgram().executable;
    again.args = {"-cmf", "korvane.cmf"};
    again.directory = dir.string();
    const auto run = services::testing::runProcess(again);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(dir / dead));
    EXPECT_EQ(contents(dir / live), "being written");
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

}  // namespace
