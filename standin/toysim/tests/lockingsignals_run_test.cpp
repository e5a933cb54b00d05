// A run stopped while it takes its locks leaves no start-up log: its log
// holds nothing the terminal has not shown, as a run refused there deletes
// its own.  SIGTERM, SIGINT and SIGHUP delete it with the run's other
// files, and the line says no more than that; after SIGQUIT or SIGKILL
// (nothing of the run's own runs) the run's journal proves the log its
// own, and the next run in the folder removes it.  The I/O fault seam
// holds the run right after its first lock ("lock:1:stop").  The same
// holds from the log's making on, before the run has read its Command
// file: held right after the log's file is made and before it is listed
// ("tempname:1:stop", its signals blocked until it is listed), and right
// before the log's first line ("logwrite:2:stop"; the first write is the
// open's probe).  And a run refused at its locks stopped at each of its
// journal operations, its last lines' among them: its line is true of the
// start-up log it leaves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::testing::toysimIn;

// The start-up logs ("zvxx1.log" ...) and run journals in the folder.
std::vector<std::string> logsAndJournals(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if ((name.starts_with("zv") && e.path().extension() == ".log") || name.starts_with("zvrun")) out.push_back(name);
    }
    return out;
}

struct Signal {
    const char* name;
    int signal;
    bool handled;   // the run's own handler ends it
};
constexpr Signal kSignals[] = {{"SIGTERM", SIGTERM, true}, {"SIGINT", SIGINT, true},   {"SIGHUP", SIGHUP, true},
                               {"SIGQUIT", SIGQUIT, false}, {"SIGKILL", SIGKILL, false}};

// toysim's example made in `dir` and started, held by the fault seam at
// `seam` with its start-up log made (`made`: the log's identity then), then
// sent `c`'s signal: how it ended, in `end`.  A signal the run handles ends
// it exit 1 with its line and leaves no start-up log and no journal.
void signalWhileHeld(const fs::path& dir, const std::string& seam, const Signal& c, struct stat& made,
                     services::testing::ProcessEnd& end)
{
    fs::create_directories(dir);
    for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(toysimIn(dir), seam, dir.string() + ".out");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
    ASSERT_EQ(::stat((dir / "zvxx1.log").c_str(), &made), 0);
    ASSERT_EQ(::kill(run.pid, c.signal), 0);
    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    end = services::testing::waitProcess(run);
    if (!c.handled) return;
    EXPECT_EQ(end.exitCode, 1) << end.output;
    const std::string line = std::string("%% Run stopped by the signal ") + c.name + "; its unfinished files are deleted.\n";
    EXPECT_NE(end.output.find(line), std::string::npos) << end.output;
    EXPECT_EQ(logsAndJournals(dir), std::vector<std::string>{});
}

class ToyLockingSignals : public services::testing::RunFixture {};

TEST_F(ToyLockingSignals, ARunStoppedWhileItTakesItsLocksLeavesNoStartUpLog)
{
    // No core file of SIGQUIT's in the test's folders.
    const struct rlimit noCore {0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    for (const Signal& c : kSignals) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(tempPath(c.name));
        // Held at its locks: its start-up log is there, and listed.
        struct stat made {};
        services::testing::ProcessEnd end;
        signalWhileHeld(dir, "lock:1:stop", c, made, end);
        if (HasFatalFailure()) return;
        if (c.handled) continue;
        EXPECT_EQ(end.signal, c.signal) << end.output;
        EXPECT_NE(logsAndJournals(dir), std::vector<std::string>{});
        const auto next = services::testing::runProcess(toysimIn(dir));
        ASSERT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(logsAndJournals(dir), std::vector<std::string>{});
    }
}

TEST_F(ToyLockingSignals, ARunStoppedBeforeItsLocksLeavesNoStartUpLog)
{
    const struct rlimit noCore {0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    struct Hold {
        const char* seam;
        // Killed there, the log is not listed yet: nothing proves it the
        // run's, and it stays (the one instant between a file's making and
        // its listing).
        bool killedLeavesIt;
    };
    const Hold holds[] = {{"tempname:1:stop", true}, {"logwrite:2:stop", false}};
    for (const Hold& h : holds) {
        for (const Signal& c : kSignals) {
            SCOPED_TRACE(std::string(h.seam) + " " + c.name);
            const fs::path dir = fs::path(tempPath(std::string(c.name) + "-" + h.seam));
            struct stat made {};
            services::testing::ProcessEnd end;
            signalWhileHeld(dir, h.seam, c, made, end);
            if (HasFatalFailure()) return;
            if (c.handled) continue;
            EXPECT_EQ(end.signal, c.signal) << end.output;
            const auto next = services::testing::runProcess(toysimIn(dir));
            ASSERT_EQ(next.exitCode, 0) << next.output;
            if (!h.killedLeavesIt) {
                EXPECT_EQ(logsAndJournals(dir), std::vector<std::string>{});
                continue;
            }
            // Left as it is: the very file, and no journal of the dead run.
            EXPECT_EQ(logsAndJournals(dir), std::vector<std::string>{"zvxx1.log"});
            struct stat after {};
            ASSERT_EQ(::stat((dir / "zvxx1.log").c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, made.st_ino);
        }
    }
}

// A run refused at its locks (another run of its Command file holds
// them), held right before each of its journal operations in turn (its
// journal's own line, the listing of its start-up log, and in its last
// lines the journal's removal, once its files are settled) and sent
// SIGTERM there: its line is true of what it leaves.  A start-up log it
// leaves is the one the line names as kept; otherwise none is left, and
// no journal.
TEST_F(ToyLockingSignals, ARefusedRunStoppedInItsLastLinesSaysTrulyWhatItLeaves)
{
    const fs::path dir = tempPath("refused");
    fs::create_directories(dir);
    for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
    services::testing::RunningProcess holder =
        services::testing::startProcessWithFault(toysimIn(dir), "listed:toysim.pwk:stop", dir.string() + ".holder");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(holder));
    const std::vector<std::string> before = logsAndJournals(dir);
    int held = 0;
    int kept = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("journal operation " + std::to_string(n));
        services::testing::RunningProcess run = services::testing::startProcessWithFault(
            toysimIn(dir), "journal:" + std::to_string(n) + ":stop", dir.string() + ".out");
        if (!services::testing::waitUntilStoppedItself(run)) {
            const auto end = services::testing::waitProcess(run);
            EXPECT_EQ(end.exitCode, 1) << end.output;
            EXPECT_NE(end.output.find("(E-Another run is using "), std::string::npos) << end.output;
            EXPECT_EQ(logsAndJournals(dir), before);
            break;
        }
        ++held;
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        const std::string line = "%% Run stopped by the signal SIGTERM; its unfinished files are deleted.";
        const auto at = end.output.find(line);
        ASSERT_NE(at, std::string::npos) << end.output;
        const std::string said = end.output.substr(at, end.output.find('\n', at) - at);
        std::vector<std::string> expected = before;
        constexpr std::string_view kKept = " (Its log so far is kept in '";
        if (const auto k = said.find(kKept); k != std::string::npos) {
            const std::string log = said.substr(k + kKept.size(), said.find('\'', k + kKept.size()) - k - kKept.size());
            EXPECT_TRUE(fs::is_regular_file(dir / log)) << log;
            expected.push_back(log);
            ++kept;
        }
        std::vector<std::string> left = logsAndJournals(dir);
        std::sort(left.begin(), left.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << end.output;
        for (const std::string& name : left)
            if (std::find(before.begin(), before.end(), name) == before.end()) fs::remove(dir / name);
    }
    EXPECT_GE(held, 3);
    // Held at its journal's removal, its files settled: the log is kept.
    EXPECT_GE(kept, 1);
    ASSERT_EQ(::kill(holder.pid, SIGCONT), 0);
    EXPECT_EQ(services::testing::waitProcess(holder).exitCode, 0);
}

}  // namespace
