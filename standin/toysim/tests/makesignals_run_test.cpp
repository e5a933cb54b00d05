// A file the run makes is listed before a signal can end the run: toysim's
// example held by the fault seam right after each file the unit layer
// makes, before it is listed ("make:N:stop", every N to the run's last
// making: its work files made in place and its outputs' staged
// temporaries), and sent SIGTERM there, ends exit 1 with the line that
// says its unfinished files are deleted, and its folder keeps only what it
// held before the run, the lock files and the logs its line names: no
// staged temporary, no work file, no journal.
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

class ToyMakeSignals : public services::testing::RunFixture {};

TEST_F(ToyMakeSignals, ASignalRightAfterAFileIsMadeFindsItListedAndDeletesIt)
{
    int staged = 0;
    int inPlace = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("make " + std::to_string(n));
        const fs::path dir = tempPath("make" + std::to_string(n));
        fs::create_directories(dir);
        for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
        const std::set<std::string> before = services::testing::namesIn(dir.string());
        services::testing::RunningProcess run = services::testing::startProcessWithFault(
            toysim::testing::toysimIn(dir), "make:" + std::to_string(n) + ":stop", dir.string() + ".out");
        if (!services::testing::waitUntilStoppedItself(run)) {
            // Past the run's last making: it ran to its end.
            const services::testing::ProcessEnd end = services::testing::waitProcess(run);
            EXPECT_EQ(end.exitCode, 0) << end.output;
            break;
        }
        // The file just made: the one of the run's not listed yet (a log,
        // the start-up log once it is the run's or the named one, is kept
        // in place and never listed; ".stdin" is the test's).
        std::set<std::string> unlisted;
        for (const std::string& name : services::testing::namesIn(dir.string()))
            if (before.count(name) == 0 && !name.ends_with(".lock") && !name.ends_with(".jnl") && !name.ends_with(".log") &&
                name != ".stdin" && !services::testing::runJournalLists(dir.string(), run.pid, name))
                unlisted.insert(name);
        EXPECT_LE(unlisted.size(), 1u) << ::testing::PrintToString(unlisted);
        for (const std::string& name : unlisted) ++(name.find(".zvnew") != std::string::npos ? staged : inPlace);
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const services::testing::ProcessEnd end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        const std::string line = "%% Run stopped by the signal SIGTERM; its unfinished files are deleted.";
        const std::string keptLog = " (Its log so far is kept in 'zvxx1.log'.)";
        const bool logKept = end.output.find(line + keptLog + "\n") != std::string::npos;
        EXPECT_TRUE(logKept || end.output.find(line + "\n") != std::string::npos) << end.output;
        for (const std::string& name : services::testing::namesIn(dir.string()))
            EXPECT_TRUE(before.count(name) != 0 || name.ends_with(".lock") || name == "toysim.log" || name == ".stdin" ||
                        (logKept && name == "zvxx1.log"))
                << "left: " << name << "\n"
                << end.output;
    }
    // Both kinds were held at: the outputs' temporaries and the files made
    // in place.
    EXPECT_GT(staged, 0);
    EXPECT_GT(inPlace, 0);
}

}  // namespace
