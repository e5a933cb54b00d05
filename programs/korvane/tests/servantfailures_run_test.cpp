// korvane as a master with two servants, started as a process on a copy of
// the shipped example.  A servant whose file system turns read-only under
// it (every write from the n-th on failing) cannot write its report: its
// master stops as for a servant's fatal error (exit 1, no internal error's
// banner), says where the servant's own words are, and leaves the files of
// the complete run before it under their names, each of its own kept
// under a name its lines give, and the servant folders, named.  A master
// killed once a servant has ended has listed that servant's versions of
// the data in its journal: the next run in the folder, with another
// Command file, removes them with the killed run's other files.
#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace korvane::testing;

class KorvaneServantFailures : public services::testing::RunFixture {};

// What only a run that went wrong leaves in the folder: versions of the
// data (".ud5" to ".ud7"), work files under temporary names, staged
// temporaries, journals, files set aside by a clean-up, servant folders.
std::vector<std::string> leftovers(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext == ".ud5" || ext == ".ud6" || ext == ".ud7" || name.starts_with("zvx") ||
            name.find(".zvnew") != std::string::npos || name.starts_with("zvrun") || name.starts_with("zvdel") ||
            name.starts_with("korvane-ms"))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(KorvaneServantFailures, AServantOnAFileSystemTurnedReadOnlyStopsTheRunWithItsFatalError)
{
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const auto first = runKorvaneIn(dir);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::map<std::string, std::string> earlier = outputsIn(dir);
    // The master makes fewer than 130 writes to files other than logs
    // before its servants end (some 100 of them its copies into their
    // folders); each servant some 370 before its Finished file, the one of
    // calculation 3 (six steps) only a few more than the one of
    // calculation 2, so that which of them finishes first at a write near
    // there is the machine's timing: both fail early, and both late, well
    // before that. (One servant failing while the other finishes is the
    // servants' own tests'.)
    for (const long n : {130L, 200L, 300L}) {
        SCOPED_TRACE(n);
        const std::string fault = "write:" + std::to_string(n) + ":EROFS";
        ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
        const auto run = runKorvaneIn(dir);
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_NE(run.output.find("[ZV_IO_FAULT: write " + std::to_string(n) + " fails with EROFS]"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("Read-only file system"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("(E-Stopping because a servant has stopped with fatal error)"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("without writing its report, its Master"), std::string::npos) << run.output;
        // Its log could not take the error: the last lines say where it is.
        EXPECT_NE(run.output.find("that it could not report (it ended with exit status 1): what it met\n"
                                  "     is in its log 'korvane-ms"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("', or, where it could not\n     write there, on this run's error output."),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("internal program error"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("(E-Servant job has terminated abnormally)"), std::string::npos) << run.output;
        EXPECT_TRUE(outputsIn(dir) == earlier) << "a final name holds another file than the earlier run's";
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (!name.ends_with(".failed")) continue;
            EXPECT_NE(run.output.find("'" + name + "'"), std::string::npos) << "kept without a word: " << name;
        }
        EXPECT_EQ(leftovers(dir), (std::vector<std::string>{"korvane-ms2", "korvane-ms3"}));
        EXPECT_NE(run.output.find("(This failed run's servant folders 'korvane-ms2' and 'korvane-ms3' stay for "
                                  "inspection"),
                  std::string::npos)
            << run.output;
    }
    const auto next = runKorvaneIn(dir);
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// A disk that fills while the master copies its files into a servant
// folder (the n-th write to a file of the run fails with ENOSPC, one copy
// of each kind in turn: the Solution file's start, an Auxiliary file, a
// work file): the run says the system's own error and stops, exit 1, with
// every unit in a state it can close (no file it cannot find), and leaves
// no work file of its own: the next run finds none of them to delete.
TEST_F(KorvaneServantFailures, ADiskFullUnderTheCopyIntoAServantFolderIsToldAndLeavesNoWorkFile)
{
    struct Case {
        long write;
        const char* copied;   // the end of the name of the file being copied
    };
    const Case cases[] = {{17, "korvane.slc.zvnew"}, {27, "korvane.axs"}, {40, "korvane.pwk"}};
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const auto first = runKorvaneIn(dir);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(dir)) before.push_back(e.path().filename().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        const std::string fault = "write:" + std::to_string(c.write) + ":ENOSPC";
        ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
        const auto run = runKorvaneIn(dir);
        ::unsetenv("ZV_IO_FAULT");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const auto copying = run.output.find("Unable to copy file \"");
        ASSERT_NE(copying, std::string::npos) << run.output;
        const auto nameEnd = run.output.find('"', copying + 21);
        ASSERT_NE(nameEnd, std::string::npos);
        EXPECT_NE(run.output.substr(copying, nameEnd - copying).find(c.copied), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("(No space left on device)"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Input/output error"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("There is no file connected"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("internal program error"), std::string::npos) << run.output;
        // What the folder holds: what the complete run before it left, the
        // failed runs' kept files (the later ones' at ".failed-1" ...) and
        // the servant folders, which its lines name.
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(std::find(before.begin(), before.end(), name) != before.end() ||
                        name.find(".failed") != std::string::npos || name == "korvane-ms2" || name == "korvane-ms3")
                << name;
        }
        // The next run deletes no file of this one's but its log.
        const auto next = runKorvaneIn(dir);
        EXPECT_EQ(next.exitCode, 0) << next.output;
        for (auto at = next.output.find("(Existing file '"); at != std::string::npos;
             at = next.output.find("(Existing file '", at + 1))
            EXPECT_EQ(next.output.substr(at, 29), "(Existing file 'korvane.log' ") << next.output;
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

// Another Command file in the folder, of the run in korvane.cmf without
// its servants, with names of its own for every file it writes: its name.
std::string writeOtherCommandFile(const fs::path& dir)
{
    std::ifstream in(dir / "korvane.cmf");
    std::ostringstream other;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("servants")) continue;
        if (line.starts_with("solution file")) line = "solution file = other ;";
        if (line.starts_with("updated file BASEDATA")) line = "updated file BASEDATA = other-upd.har ;";
        if (line.starts_with("updated terminal data")) line = "updated terminal data = other-term.txt ;";
        if (line.starts_with("log file")) line = "log file = other.log ;";
        if (line.starts_with("file RESULTS")) line = "file RESULTS = other-results.har ;";
        other << line << "\n";
    }
    std::ofstream(dir / "other.cmf") << other.str();
    return "other.cmf";
}

// Whether the process lives (a zombie, which nobody has reaped yet, has
// ended).
bool living(pid_t pid)
{
    const std::string stat = fileBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The master's servant of calculation k killed (SIGKILL) and ended;
// false where the master has no such servant.
bool killServant(const services::testing::RunningProcess& master, int k)
{
    const std::string word = "-servant" + std::to_string(k) + "=";
    pid_t servant = 0;
    for (const pid_t s : services::testing::childrenOf(master.pid))
        if (fileBytes("/proc/" + std::to_string(s) + "/cmdline").find(word) != std::string::npos) servant = s;
    if (servant <= 0 || ::kill(servant, SIGKILL) != 0) return false;
    while (living(servant)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

class KorvaneMasterKilled : public KorvaneServantFailures, public ::testing::WithParamInterface<int> {};

// The master SIGKILLed as soon as the servant of calculation k has ended
// (its Finished file written, its process gone): the other servant, if it
// still works, stops for its master has gone.  The next run in the folder
// with another Command file (its own Solution and updated files, no
// servants) leaves nothing of the killed run's but the servant folders,
// which the next run with its Solution file removes: no version of the
// data stays without a line.
TEST_P(KorvaneMasterKilled, OnceAServantHasEndedTheNextRunRemovesItsVersions)
{
    const int k = GetParam();
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const services::testing::ProcessStart start = korvaneIn(dir);
    services::testing::RunningProcess master = services::testing::startProcess(start, tempPath("master.out"));
    const std::string word = "-servant" + std::to_string(k) + "=";
    pid_t servant = 0;
    const auto ended = [&] {
        if (servant == 0) {
            for (const pid_t c : services::testing::childrenOf(master.pid))
                if (fileBytes("/proc/" + std::to_string(c) + "/cmdline").find(word) != std::string::npos) servant = c;
            return false;
        }
        std::error_code ec;
        return fs::exists(dir / ("korvane-ms" + std::to_string(k)) / "servant-finished.ms0", ec) && !living(servant);
    };
    ASSERT_TRUE(services::testing::waitWhileRunning(master, ended)) << fileBytes(tempPath("master.out"));
    const pid_t group = master.pid;
    ASSERT_EQ(::kill(master.pid, SIGKILL), 0);
    const auto end = services::testing::waitProcess(master);
    EXPECT_EQ(end.signal, SIGKILL);
    ASSERT_TRUE(services::testing::groupEnds(group));

    services::testing::ProcessStart next = start;
    next.args = {"-cmf", writeOtherCommandFile(dir)};
    const auto run = services::testing::runProcess(next);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(leftovers(dir), (std::vector<std::string>{"korvane-ms2", "korvane-ms3"})) << run.output;
}

INSTANTIATE_TEST_SUITE_P(korvane, KorvaneMasterKilled, ::testing::Values(2, 3),
                         [](const auto& info) { return "AfterServant" + std::to_string(info.param); });

struct HandOverCase {
    int hold;        // the servant's hold in its hand-over (handover:N:stop)
    int signal;      // what ends it there
    bool otherRun;   // a run of another Command file in the folder once it has gone
};

void PrintTo(const HandOverCase& c, std::ostream* os)
{
    *os << "hold " << c.hold << " SIG" << ::sigabbrev_np(c.signal) << (c.otherRun ? " other run" : "");
}

std::vector<HandOverCase> handOverCases()
{
    std::vector<HandOverCase> out;
    for (const int hold : {1, 2, 3})
        for (const int signal : {SIGKILL, SIGTERM})
            for (const bool otherRun : {false, true}) out.push_back({hold, signal, otherRun});
    return out;
}

class KorvaneServantHandOver : public KorvaneServantFailures, public ::testing::WithParamInterface<HandOverCase> {};

// Two servants, each held by the fault seam at the same hold of its
// hand-over of its versions of the data (right after its Finished file,
// while it waits for its master's word that it has taken them over, once
// it has that word); the first held is killed or stopped by SIGTERM there,
// the other goes on.  With or without a run of another Command file in the
// folder once it has gone, the master's versions are its own: the run ends
// exit 0 with the outputs of a complete run, byte for byte, and nothing
// left; or, where the killed servant's versions were removed before its
// master could take them over (SIGKILL before the master's word, and
// another run's clean-up), exit 1 with the servant's failure, the earlier
// outputs under their names.  Never the internal error of a version the
// master had taken over and cannot find, and no warning first that the
// lost results are whole.
TEST_P(KorvaneServantHandOver, LeavesTheMasterItsVersionsOrEndsWithTheServantsFailure)
{
    const HandOverCase c = GetParam();
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const auto first = runKorvaneIn(dir);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::map<std::string, std::string> complete = outputsIn(dir);
    const services::testing::ProcessStart start = korvaneIn(dir);
    services::testing::ProcessStart other = start;
    other.args = {"-cmf", writeOtherCommandFile(dir)};

    services::testing::RunningProcess master = services::testing::startProcessWithFault(
        start, "handover:" + std::to_string(c.hold) + ":stop", tempPath("master.out"));
    pid_t victim = 0;
    // Every servant held but the victim goes on.
    const auto goOn = [&] {
        for (const pid_t s : services::testing::childrenOf(master.pid))
            if (s != victim && services::testing::isStopped(s)) (void)::kill(s, SIGCONT);
    };
    const bool held = services::testing::waitWhileRunning(master, [&] {
        for (const pid_t s : services::testing::childrenOf(master.pid))
            if (services::testing::isStopped(s)) victim = s;
        return victim != 0;
    });
    ASSERT_TRUE(held) << fileBytes(tempPath("master.out"));
    ASSERT_EQ(::kill(victim, c.signal), 0);
    (void)::kill(victim, SIGCONT);
    (void)services::testing::waitWhileRunning(master, [&] {
        goOn();
        return !living(victim);
    });
    services::testing::ProcessResult otherResult;
    std::thread otherRun;
    if (c.otherRun) otherRun = std::thread([&] { otherResult = services::testing::runProcess(other); });
    (void)services::testing::waitWhileRunning(master, [&] {
        goOn();
        return false;
    });
    if (otherRun.joinable()) otherRun.join();
    const auto end = services::testing::waitProcess(master);
    if (c.otherRun) {
        EXPECT_EQ(otherResult.exitCode, 0) << otherResult.output;
    }

    EXPECT_EQ(end.output.find("UNABLE TO OPEN EXISTING FILE"), std::string::npos) << end.output;
    EXPECT_EQ(end.output.find("A fatal error has occurred while running this program."), std::string::npos)
        << end.output;
    // Only a servant killed before its master took its versions over can
    // lose them, and only to another run.
    const bool mayFail = c.signal == SIGKILL && c.otherRun && c.hold < 3;
    if (end.exitCode != 0 && mayFail) {
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_NE(end.output.find("(E-Stopping because a servant has stopped with fatal error)"), std::string::npos)
            << end.output;
        EXPECT_NE(end.output.find("' is gone: removed since as what"), std::string::npos) << end.output;
        // Never first said to be whole.
        EXPECT_EQ(end.output.find("its results are whole"), std::string::npos) << end.output;
        const std::map<std::string, std::string> kept = outputsIn(dir);
        for (const auto& [name, bytes] : complete)
            EXPECT_TRUE(kept.at(name) == bytes) << name << ": not the earlier run's\n" << end.output;
        return;
    }
    ASSERT_EQ(end.exitCode, 0) << end.output;
    const std::map<std::string, std::string> made = outputsIn(dir);
    for (const auto& [name, bytes] : complete)
        EXPECT_TRUE(timeless(made.at(name)) == timeless(bytes)) << name << " differs from a complete run's";
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << end.output;
}

INSTANTIATE_TEST_SUITE_P(korvane, KorvaneServantHandOver, ::testing::ValuesIn(handOverCases()),
                         [](const auto& info) {
                             const HandOverCase& c = info.param;
                             return "Hold" + std::to_string(c.hold) + "SIG" + ::sigabbrev_np(c.signal) +
                                    (c.otherRun ? "AndAnotherRun" : "");
                         });

// A servant killed once its Finished file is there, before its master
// has taken over its versions of the data (the master held by the fault
// seam right before it takes over those of its servant of calculation 2),
// whose versions a run of another Command file in the folder then removes
// as what a dead run left: the master, let go, ends exit 1 saying that
// servant's results are lost, the earlier outputs under their names, and
// never first that its results are whole.  (Before, it warned "its
// results are whole" and then stopped saying they were lost.)
TEST_F(KorvaneServantFailures, AServantsVersionsLostBeforeTheMasterTookThemAreNeverCalledWhole)
{
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    // The protocol's seconds take 10 ms: no verdict rests on them.
    ::setenv("ZV_IO_FAULT", "second:10", 1);
    const auto first = runKorvaneIn(dir);
    ::unsetenv("ZV_IO_FAULT");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::map<std::string, std::string> complete = outputsIn(dir);
    const services::testing::ProcessStart start = korvaneIn(dir);
    services::testing::ProcessStart other = start;
    other.args = {"-cmf", writeOtherCommandFile(dir)};
    services::testing::RunningProcess master =
        services::testing::startProcessWithFault(start, "second:10,takeover:2:stop", tempPath("master.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(master)) << fileBytes(tempPath("master.out"));
    ASSERT_TRUE(killServant(master, 2));
    const auto cleaned = services::testing::runProcess(other);
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.output;
    ASSERT_FALSE(fs::exists(dir / "basedata-upd.ud6")) << cleaned.output;
    // Its second hold, once it has taken over what there was.
    ASSERT_EQ(::kill(master.pid, SIGCONT), 0);
    (void)services::testing::waitWhileRunning(master, [&] {
        if (services::testing::isStopped(master.pid)) (void)::kill(master.pid, SIGCONT);
        return false;
    });
    const auto end = services::testing::waitProcess(master);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_NE(end.output.find("Servant running KMSTSL=2 had finished, but its results are lost"), std::string::npos)
        << end.output;
    EXPECT_EQ(end.output.find("its results are whole"), std::string::npos) << end.output;
    const std::map<std::string, std::string> kept = outputsIn(dir);
    for (const auto& [name, bytes] : complete)
        EXPECT_TRUE(kept.at(name) == bytes) << name << ": not the earlier run's\n" << end.output;
}

// A clean-up that has read what is live as a master is about to take over
// the versions of the data of a servant that has just died: the master
// held by the fault seam right before it takes over those of its servant
// of calculation 2 (its Finished file in place), that servant killed there,
// so that its journal, which lists its versions, is a dead run's; a run of
// another Command file in the folder then held at its first removal of a
// file that journal lists (every journal read, the file not yet locked);
// the master let go to its second hold, its take-over done (the versions
// listed); then the clean-up let go.  It finds the versions listed by a
// live run and leaves them, naming the dead journal, and ends complete; so
// does the master, with nothing left.  (A clean-up that read what lives
// only before it locked the file removed a version the master had listed:
// the master ended exit 1 saying that the servant had ended before it took
// the versions over.)
TEST_F(KorvaneServantFailures, ACleanUpLeavesAVersionTheMasterTookOverWhileItRan)
{
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const services::testing::ProcessStart start = korvaneIn(dir);
    services::testing::ProcessStart other = start;
    other.args = {"-cmf", writeOtherCommandFile(dir)};
    services::testing::RunningProcess master =
        services::testing::startProcessWithFault(start, "takeover:2:stop", tempPath("master.out"));
    services::testing::RunningProcess cleaner;
    // Whatever fails, no process of the test is left held.
    struct Reap {
        std::vector<services::testing::RunningProcess*> runs;
        ~Reap()
        {
            for (services::testing::RunningProcess* r : runs)
                if (r->pid > 0 && ::kill(r->pid, SIGKILL) == 0) (void)services::testing::waitProcess(*r);
        }
    } reap{{&cleaner, &master}};
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(master)) << fileBytes(tempPath("master.out"));
    ASSERT_TRUE(fs::exists(dir / "korvane-ms2" / "servant-finished.ms0"));
    ASSERT_TRUE(killServant(master, 2));

    cleaner = services::testing::startProcessWithFault(other, "unlink:1:stop", tempPath("other.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(cleaner)) << fileBytes(tempPath("other.out"));
    ASSERT_EQ(::kill(master.pid, SIGCONT), 0);
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(master)) << fileBytes(tempPath("master.out"));
    ASSERT_EQ(::kill(cleaner.pid, SIGCONT), 0);
    const auto otherEnd = services::testing::waitProcess(cleaner);
    EXPECT_EQ(otherEnd.exitCode, 0) << otherEnd.output;
    EXPECT_NE(otherEnd.output.find("is listed by a run that is still running.)"), std::string::npos) << otherEnd.output;
    ASSERT_EQ(::kill(master.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(master);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(end.output.find("is gone"), std::string::npos) << end.output;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << end.output;
}

}  // namespace
