// What a killed korvane run leaves under its staged output's name, removed
// by the next run that makes that output: the temporary of the results
// file left by a process that has ended goes, one that a live process is
// writing stays, and the run's results are whole.  A run that a signal
// ends leaves no temporary, and the earlier results as they were.
#include <signal.h>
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

namespace {

// A run stopped by SIGTERM while its results file is still staged: the
// temporary goes with the run's work files and the earlier results file
// stays as it was.  The run is held (SIGSTOP) the moment its folder shows
// the temporary; when it has already reached its rename point by then, it
// runs on and the test tries again.
TEST_F(KorvaneLeftovers, ASignalWhileTheResultsAreStagedKeepsTheEarlierResults)
{
    const fs::path dir = tempPath("signal");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string earlier = contents(dir / "results.har");
    const auto staged = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("results.har.zvnew")) return true;
        return false;
    };
    services::testing::ProcessStart start;
    start.program = korvaneProgram().executable;
    start.args = {"-cmf", "korvane.cmf"};
    start.directory = dir.string();
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        services::testing::RunningProcess run = services::testing::startProcess(start, tempPath("run.out"));
        caught = services::testing::waitWhileRunning(run, staged) && services::testing::holdProcess(run);
        // Held before the rename point: the log does not yet report the
        // SLC file, which the closing of the main files does just before
        // it renames anything.
        if (caught && (!staged() || contents(dir / "korvane.log").find("(SLC file is") != std::string::npos)) {
            caught = false;
            (void)::kill(run.pid, SIGCONT);
        }
        if (!caught) {
            const auto end = services::testing::waitProcess(run);
            ASSERT_EQ(end.exitCode, 0) << end.output;
            continue;
        }
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_NE(end.output.find("%% Run stopped by the signal SIGTERM"), std::string::npos) << end.output;
    }
    ASSERT_TRUE(caught) << "the results were renamed before the run was seen staging them";
    EXPECT_FALSE(staged());
    EXPECT_TRUE(contents(dir / "results.har") == earlier);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        EXPECT_FALSE(ext.size() == 4 && ext.back() == 'k') << "work file left: " << e.path();
    }
}

}  // namespace
