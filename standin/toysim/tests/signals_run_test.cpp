// toysim as a process in a folder that holds an earlier complete run's
// files: SIGTERM, SIGINT and SIGHUP sent while it is in its passes end it
// with exit code 1 and the line naming the signal, leaving no work file, no
// staged temporary and no servant process, the earlier files as they were;
// a second run with the same Solution file name is refused while the first
// holds the name, and the first's results are its own; a run with another
// Solution file name works beside it; what a killed run left is removed
// by the next run of that name, a killed run's work files under temporary
// names by the next run in the folder, as its journal proves them its own
// (a user's file of such a name stays).  A master stopped by a signal keeps
// its servant's folder and says so.
// Every moment is chosen by what the folder shows, never by elapsed time.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/leftovers.hpp"
#include "services/tests/support/immutable.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using Folder = services::testing::FolderBytes;
using namespace toysim::testing;
using services::testing::ProcessStart;
using services::testing::RunningProcess;

// The example's Command file with its statements of the same words before
// "=" replaced by `lines` and the others added.
void writeCommandFile(const fs::path& dir, const std::vector<std::string>& lines, const char* name = "toysim.cmf")
{
    std::istringstream in(fileBytes(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    const auto key = [](const std::string& l) { return l.substr(0, l.find('=')); };
    for (const std::string& l : lines) {
        bool replaced = false;
        for (std::string& o : out)
            if (l.find('=') != std::string::npos && key(o) == key(l)) {
                o = l;
                replaced = true;
            }
        if (!replaced) out.push_back(l);
    }
    std::ofstream cmf(dir / name, std::ios::binary | std::ios::trunc);
    for (const std::string& l : out) cmf << l << "\n";
}

// A complete run in a fresh folder: the earlier files of every case.
void earlierRun(const fs::path& dir)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const ToyProcessRun r = runToyProcess(toy, dir.string(), {});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The folder after a run that a signal or a refusal ended: the earlier
// files unchanged (but for the log when `logMayDiffer`), the lock file,
// and nothing else but what `alsoAllowed` accepts.
void expectOnlyEarlierFiles(const fs::path& dir, const Folder& before, bool logMayDiffer,
                            const std::function<bool(const std::string&)>& alsoAllowed = {})
{
    const Folder after = services::testing::folderBytes(dir);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        const auto it = after.find(name);
        // Every output is staged: a signal removes only temporaries.
        ASSERT_NE(it, after.end()) << "an earlier file is gone";
        if (logMayDiffer && name == "toysim.log") continue;
        EXPECT_TRUE(it->second == bytes) << "an earlier file has changed";
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) != 0 || name == "toysim.sl4.lock") continue;
        EXPECT_TRUE(alsoAllowed && alsoAllowed(name)) << "left behind: " << name;
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".zvnew"), std::string::npos) << e.path();
}

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// The run is in the passes of its long calculation.
bool inLongCalculation(const fs::path& dir)
{
    return present(dir / "toysim.pwk") &&
           fileBytes(dir / "toysim.log").find("Beginning pass number 2 of 2000000000-pass") != std::string::npos;
}

class ToySignals : public services::testing::RunFixture {};

struct SignalCase {
    const char* name;
    int signal;
};

// A signal in the passes removes every file of the run's; one the system
// will not remove (immutable) is left and named, and the journal that
// lists it stays, so that the next run in the folder removes it; where the
// system refuses statx, which tells when a file was made, nothing proves
// that journal the run's: the line says each later run names the file and
// removes none, and the next run leaves it.
TEST_F(ToySignals, ASignalEndsTheRunWithoutLeftovers)
{
    const struct {
        SignalCase signal;
        const char* unremovable;   // a work file the system will not remove (immutable) when the signal comes
        bool noStatx;              // the system refuses statx (EPERM), in this run and the next
    } cases[] = {{{"SIGTERM", SIGTERM}, "", false},
                 {{"SIGINT", SIGINT}, "", false},
                 {{"SIGHUP", SIGHUP}, "", false},
                 {{"SIGTERM", SIGTERM}, "toysim.pwk", false},
                 {{"SIGTERM", SIGTERM}, "toysim.pwk", true}};
    int k = 0;
    for (const auto& [c, unremovableFile, noStatx] : cases) {
        SCOPED_TRACE(std::string(c.name) + (*unremovableFile != '\0' ? ", a work file the system will not remove" : "") +
                     (noStatx ? ", statx refused" : ""));
        const fs::path dir = fs::path(tempDir()) / ("signal" + std::to_string(++k));
        earlierRun(dir);
        const std::string unremovable = unremovableFile;
        if (std::string why; !unremovable.empty() && !services::testing::immutableWorksIn(dir.string(), why)) {
            std::cout << "[" << c.name << " skipped] " << why << "\n";
            continue;
        }
        if (std::string why; noStatx && !services::testing::callFiltersWork(why)) {
            std::cout << "[" << c.name << ", statx refused, skipped] " << why << "\n";
            continue;
        }
        const auto start = [&] {
            services::testing::ProcessStart s = toysimIn(dir);
            if (noStatx) s.refused = {{SYS_statx, EPERM}};
            return s;
        };
        const Folder before = services::testing::folderBytes(dir);
        // The user's own huge number of steps: the run goes on until it is
        // stopped.
        writeCommandFile(dir, {"steps = 2 4 2000000000 ;"});
        Folder expected = before;
        expected["toysim.cmf"] = fileBytes(dir / "toysim.cmf");
        RunningProcess run = services::testing::startProcess(start(), dir.string() + ".out");
        ASSERT_TRUE(services::testing::waitWhileRunning(run, [&] { return inLongCalculation(dir); }));
        std::optional<services::testing::ImmutableWhile> immutable;
        if (!unremovable.empty()) {
            immutable.emplace((dir / unremovable).string());
            ASSERT_TRUE(immutable->set());
        }
        ASSERT_EQ(::kill(run.pid, c.signal), 0);
        const pid_t group = run.pid;
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        const std::string line =
            std::string("%% Run stopped by the signal ") + c.name +
            (unremovable.empty() ? std::string("; its unfinished files are deleted.")
                                 : "; its unfinished files are deleted except those named here. (The file '" +
                                       unremovable + "' could not be removed (Operation not permitted): it is left, "
                                       "and this run's journal still lists it, " +
                                       (noStatx ? "but that journal cannot prove itself this run's on this file "
                                                  "system, so each later run in this folder names it and removes none.)"
                                                : "so the next run in this folder removes it.)"));
        EXPECT_NE(end.output.find(line), std::string::npos) << end.output;
        EXPECT_NE(fileBytes(dir / "toysim.log").find(line), std::string::npos);
        EXPECT_TRUE(services::testing::groupEnds(group));
        std::set<std::string> journals;
        expectOnlyEarlierFiles(dir, expected, true, [&](const std::string& name) {
            if (unremovable.empty()) return false;
            if (name.ends_with(".jnl")) journals.insert(name);
            return name == unremovable || name.ends_with(".jnl");
        });
        if (unremovable.empty()) continue;
        EXPECT_TRUE(present(dir / unremovable));
        EXPECT_EQ(journals.size(), 1u);
        // Once the system lets it go, the next run in the folder removes
        // it as the killed run's file, before it makes its own of the name.
        immutable.reset();
        writeCommandFile(dir, {});
        const auto next = services::testing::runProcess(start());
        EXPECT_EQ(next.exitCode, 0) << next.output;
        if (noStatx) {
            // Named, and left by the clean-up: the run's own open of a work
            // file's name then deletes it as any file of the name.
            EXPECT_NE(next.output.find("'" + unremovable + "'"), std::string::npos) << next.output;
            for (const std::string& journal : journals) EXPECT_TRUE(present(dir / journal)) << journal;
            continue;
        }
        EXPECT_EQ(next.output.find("Existing file '" + unremovable + "'"), std::string::npos) << next.output;
        for (const std::string& journal : journals) EXPECT_FALSE(present(dir / journal)) << journal;
        EXPECT_FALSE(present(dir / unremovable));
    }
}

// SIGQUIT keeps its default action: the process ends by the signal (with
// a core dump where the limits allow one, none here), no line of the run's.
TEST_F(ToySignals, SigquitKeepsItsDefaultAction)
{
    const struct rlimit noCore {0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    const fs::path dir = fs::path(tempDir()) / "quit";
    earlierRun(dir);
    writeCommandFile(dir, {"steps = 2 4 2000000000 ;"});
    RunningProcess run = services::testing::startProcess(toysimIn(dir), tempPath("quit.out"));
    ASSERT_TRUE(services::testing::waitWhileRunning(run, [&] { return inLongCalculation(dir); }));
    ASSERT_EQ(::kill(run.pid, SIGQUIT), 0);
    const auto end = services::testing::waitProcess(run);
    EXPECT_EQ(end.signal, SIGQUIT) << end.output;
    EXPECT_EQ(end.output.find("%% Run stopped by the signal"), std::string::npos) << end.output;
}

TEST_F(ToySignals, AMasterStoppedBySigtermLeavesNoServantAndTheNextRunRemovesItsDirectory)
{
    const fs::path dir = fs::path(tempDir()) / "master";
    earlierRun(dir);
    writeCommandFile(dir, {"steps = 2 4 2000000000 ;", "servants = 1 ;"});
    RunningProcess run = services::testing::startProcess(toysimIn(dir), tempPath("master.out"));
    // The servant of the long calculation runs.
    ASSERT_TRUE(services::testing::waitWhileRunning(run, [&] {
        return present(dir / "toysim-ms3" / "servant-running.ms0") &&
               fileBytes(dir / "toysim.log").find("[Waiting for multi-step calculation 3 to finish.]") !=
                   std::string::npos;
    }));
    ASSERT_GE(services::testing::livingInGroup(run.pid), 2);
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    const pid_t group = run.pid;
    const auto end = services::testing::waitProcess(run);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    // It keeps its servant's folder for inspection, and says so, and who
    // removes it; the servant's own line, in its log there, says the same.
    const std::string line = "%% Run stopped by the signal SIGTERM; its servant folder 'toysim-ms3' stays for "
                             "inspection, and the next run with Solution file 'toysim.sl4' removes it; its other "
                             "unfinished files are deleted.";
    EXPECT_NE(end.output.find(line), std::string::npos) << end.output;
    EXPECT_NE(fileBytes(dir / "toysim.log").find(line), std::string::npos);
    EXPECT_TRUE(services::testing::groupEnds(group)) << "a servant still runs";
    EXPECT_TRUE(present(dir / "toysim-ms3"));
    EXPECT_NE(fileBytes(dir / "toysim-ms3" / "servant-log.ms0")
                  .find("%% Run stopped by the signal SIGTERM; its folder 'toysim-ms3' stays for inspection until "
                        "its master removes it"),
              std::string::npos);
    // Nothing else of the run's: neither the servant's versions of the
    // data in this folder nor its work files under temporary names.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.rfind("zvx", 0) == 0 || e.path().extension() == ".ud7") << "left behind: " << name;
    }

    // The next run of that Solution file name takes the directory its
    // killed master left as what it is.
    writeCommandFile(dir, {});
    const auto next = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_FALSE(present(dir / "toysim-ms3"));
}

// The line the clean-up says of a file that looks like a run's but that no
// journal lists.
std::string leftLine(const std::string& name)
{
    return "(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)";
}

// Files of the user's under the temporary names of every work file a run
// makes under such names, and a temporary log: no journal lists them, so a
// run leaves each as it is, naming once each of those that look like a
// killed run's work file (not the log, a run's log).
TEST_F(ToySignals, AUsersFilesOfTemporaryNamesStayUntouched)
{
    const fs::path dir = fs::path(tempDir()) / "temporaries";
    earlierRun(dir);
    const auto planted = services::testing::plantUsersTemporaries(dir.string(), {"zvxx1", "zvx42"});
    std::ofstream(dir / "zvxx3.log") << "a run's log";
    const auto run = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    services::testing::expectUsersTemporariesUntouched(dir.string(), planted);
    EXPECT_EQ(fileBytes(dir / "zvxx3.log"), "a run's log");
    std::size_t lines = 0;
    for (const auto& [name, ino] : planted) {
        const std::string line = leftLine(name);
        const auto at = run.output.find(line);
        EXPECT_NE(at, std::string::npos) << name << "\n" << run.output;
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << name << " said twice";
        ++lines;
    }
    EXPECT_EQ(lines, planted.size());
    EXPECT_EQ(run.output.find("zvxx3.log"), std::string::npos) << run.output;
}

// A run killed while it holds work files under temporary names (its
// Command file's name does not end in ".cmf", so its statement, check, E2K
// and element files take such names): it is held by the fault seam at its
// clearing of the folder of its intermediate files (a dead journal there
// lists a file), before its first file there, and killed.  The next run
// removes exactly the killed run's temporaries, which its journal lists,
// and leaves the user's files of such names untouched.
TEST_F(ToySignals, TheNextRunRemovesExactlyTheTemporariesAKilledRunsJournalLists)
{
    const fs::path dir = fs::path(tempDir()) / "killed";
    earlierRun(dir);
    writeCommandFile(dir, {"intermediate file BASEDATA = iw/bd ;"}, "toysim.txt");
    fs::create_directories(dir / "iw");
    (void)services::testing::plantDeadRunFiles((dir / "iw").string(), {"old.txt"});
    const auto planted = services::testing::plantUsersTemporaries(dir.string(), {"zvxx1"});
    ProcessStart start = toysimIn(dir);
    start.args = {"-cmf", "toysim.txt"};

    services::testing::expectTheNextRunRemovesAKilledRunsTemporaries(start, dir.string(), planted, tempPath("killed.out"));
}

// The lock file held by another process (here the test): the run stops at
// once, before it has opened its named log or made any file.
TEST_F(ToySignals, ARunIsRefusedWhileAnotherHoldsItsSolutionFileName)
{
    const fs::path dir = fs::path(tempDir()) / "held";
    earlierRun(dir);
    const Folder before = services::testing::folderBytes(dir);
    const int fd = ::open((dir / "toysim.sl4.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto refused = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("E-Another run is using Solution file toysim.sl4"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("Another run is using the Solution file 'toysim.sl4'"), std::string::npos);
    // Only its temporary log, if it kept one; the named log untouched.
    expectOnlyEarlierFiles(dir, before, false, [](const std::string& name) {
        return name.rfind("zvx", 0) == 0 && fs::path(name).extension() == ".log";
    });
    ::close(fd);
    // Released, the name can be used again.
    const auto again = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(present(dir / "toysim.sl4.lock"));
}

// Two real runs: the first is held still (SIGSTOP) once its folder shows
// its work files, the second is refused meanwhile, and the first then
// completes with results of its own, its log its own.  A run with another
// Solution file name (and other output names) runs beside the held one.
TEST_F(ToySignals, TwoRunsOfOneSolutionFileName)
{
    const fs::path alone = fs::path(tempDir()) / "alone";
    earlierRun(alone);
    const fs::path dir = fs::path(tempDir()) / "shared";
    earlierRun(dir);
    writeCommandFile(dir, {"shock a_y = 2 3 ;"});
    fs::copy_file(dir / "toysim.cmf", alone / "toysim.cmf", fs::copy_options::overwrite_existing);
    ASSERT_EQ(services::testing::runProcess(toysimIn(alone)).exitCode, 0);

    writeCommandFile(dir,
                     {"shock a_y = 2 3 ;", "solution file = other ;", "updated file BASEDATA = other-upd.har ;",
                      "updated terminal data = other-term.txt ;", "log file = other.log ;"},
                     "other.cmf");
    const auto end = runHeldAtWork(toysimIn(dir), "toysim.pwk", tempPath("first.out"), [&] {
        const auto second = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(second.exitCode, 1) << second.output;
        EXPECT_NE(second.output.find("E-Another run is using Solution file toysim.sl4"), std::string::npos)
            << second.output;
        ProcessStart other = toysimIn(dir);
        other.args = {"-cmf", "other.cmf"};
        const auto beside = services::testing::runProcess(other);
        EXPECT_EQ(beside.exitCode, 0) << beside.output;
    });
    ASSERT_EQ(end.exitCode, 0) << end.output;
    for (const char* file : {"toysim.sl4", "toysim.slc", "basedata-upd.har"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(differingHeaders((alone / file).string(), (dir / file).string()).empty());
    }
    EXPECT_EQ(undatedLines((alone / "toysim-term.txt").string()), undatedLines((dir / "toysim-term.txt").string()));
    EXPECT_TRUE(differingHeaders((alone / "basedata-upd.har").string(), (dir / "other-upd.har").string()).empty());
    const std::string log = fileBytes(dir / "toysim.log");
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
    EXPECT_EQ(log.find("Another run"), std::string::npos);
}

}  // namespace
