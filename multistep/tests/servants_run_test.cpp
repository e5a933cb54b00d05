// The master's side against real servant processes: the test servant
// (tests/servant_program) is started through pqstsl and scripted by its
// scenario word.  Every scenario must end with the protocol's message and
// leave no servant process behind, reaped or running.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "blocks/mslave.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_fixture.hpp"
#include "multistep/tests/support/servant_pauses.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"
#include "services/runcontrol.hpp"
#include "services/stop.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace multistep {
namespace {

namespace fs = std::filesystem;
using blocks::mslave;

class ServantRuns : public testing::ServantFixture {
protected:
    void SetUp() override
    {
        ServantFixture::SetUp();
        // A master's second is 20 ms here: the waits keep their counts,
        // and a poll the protocol counts ends when what it waits for has
        // happened, however slow the machine.
        services::setSleepHook(pauses.hook());
    }
    void TearDown() override
    {
        ServantFixture::TearDown();
        expectNoServantLeft();
    }
    void master(const std::vector<int>& slots)
    {
        becomeMaster(slots);
        ErrMsg err;
        masterPrepareServantDirectories(err);
        ASSERT_OK(err);
    }
    // Starts slot k's servant on a scenario.
    ErrMsg start(int k, const std::string& scenario, std::vector<std::string> more = {})
    {
        more.insert(more.begin(), "scenario=" + scenario);
        setServantLaunch({ZV_TEST_SERVANT, more});
        ErrMsg err;
        masterEmptyServantDirectory(k, err);
        pids.push_back(servantProcess(k));
        pqstsl(k, {}, err);
        pids.back() = mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)];
        if (!err.isError()) mslave().doingkmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
        return err;
    }
    ErrMsg wait(int n = 3, bool autoAccuracy = true)
    {
        ErrMsg err;
        pqmwsf(n, autoAccuracy, false, stop, accept1, accept2, err);
        return err;
    }
    // No child of this process is left, neither a zombie nor running, and
    // none of the servants started lives on elsewhere.
    void expectNoServantLeft()
    {
        int status = 0;
        errno = 0;
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        for (std::int64_t pid : pids) {
            if (pid > 0) {
                EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "servant " << pid << " still runs";
            }
        }
    }
    testing::ServantPauses pauses{std::chrono::milliseconds(20)};
    std::vector<std::int64_t> pids;
    MasterStop stop;
    bool accept1 = true, accept2 = true;
};

TEST_F(ServantRuns, NormalServantFinishesAndIsReaped)
{
    master({2, 3});
    // Servant 2 finishes only after servant 3 has: the master, waiting for
    // 2 first, then finds 3 finished already.
    const std::string thirdFinished = (fs::absolute("sim-ms3") / "servant-finished.ms0").string();
    ASSERT_OK(start(2, "normal", {"load=200", "after=" + thirdFinished}));
    ASSERT_OK(start(3, "early"));
    EXPECT_TRUE(terminalHas("[Servant to do multi-step calculation 2 started at "));
    EXPECT_OK(wait());
    EXPECT_FALSE(stop.stop);
    EXPECT_EQ(mslave().doingkmstslbyslave, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(firstLine("sim-ms2/servant-output"), "MSTS");
    EXPECT_TRUE(terminalHas("[Servant doing multi-step calculation 3 has already finished.]")) << terminalText();
    EXPECT_EQ(servantProcess(2), 0);
    EXPECT_EQ(servantProcess(3), 0);
    // The close-down removes both directories.
    masterEndServants(false);
    EXPECT_FALSE(fs::exists("sim-ms2"));
    EXPECT_FALSE(fs::exists("sim-ms3"));
}

struct EndCase {
    const char* scenario;
    bool started;
    std::string message;
    std::string shown;
    // Where the master says the servant's words are ("" where it sends
    // the user to its Master Stop file's message or says nothing).
    std::string where = {};
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.scenario; }

class ServantEnds : public ServantRuns, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ServantEnds, EndsWithTheProtocolMessage)
{
    const EndCase& c = GetParam();
    master({3});
    const ErrMsg started = start(3, c.scenario);
    if (!c.started) {
        EXPECT_EQ(started.trimmed(), c.message);
    } else {
        ASSERT_OK(started);
        EXPECT_EQ(wait(3, true).trimmed(), c.message);
    }
    EXPECT_TRUE(terminalHas(c.shown)) << terminalText();
    // A servant that did not finish is an internal error (exit code 4);
    // the banner, which blames the program, only where it may be its
    // fault.
    const bool abnormal = c.message == "E-Servant job has terminated abnormally";
    EXPECT_EQ(services::zvbas1().zvinternalerroroccurred, abnormal);
    EXPECT_EQ(terminalHas("internal program error"), abnormal && c.scenario != std::string("killed"))
        << terminalText();
    if (!c.where.empty()) {
        EXPECT_TRUE(terminalHas("Perhaps the servant met a run-time error:\n     " + c.where)) << terminalText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ServantEnds,
    ::testing::Values(
        // It ends before it makes a file: nothing holds its words.
        EndCase{"norunning", false, "E-Servant did not start running", "(It ended with exit status 3.)",
                "it made no log: what it met is on no file."},
        EndCase{"crash", true, "E-Servant job has terminated abnormally", "ended with signal 6",
                "see its log 'sim-ms3/servant-log.ms0'."},
        // Killed from outside: no fault of the program's (no banner), but
        // the servant did not finish.
        EndCase{"killed", true, "E-Servant job has terminated abnormally", "ended with signal 9 (Killed)\n"
                "     has terminated abnormally.\n     It was ended from outside (another process, or the system"},
        EndCase{"nofinish", true, "E-Servant job has terminated abnormally", "ended with exit status 0",
                "see its log 'sim-ms3/servant-log.ms0'."},
        // An error's exit status without its report (its writes failed):
        // the servant's fatal error, not the master's internal one.
        EndCase{"exit1", true, "E-Stopping because a servant has stopped with fatal error",
                "(It ended with exit status 1 without writing its report, its Master"},
        EndCase{"exit2", true, "E-Stopping because a servant has stopped with fatal error",
                "(It ended with exit status 2 without writing its report, its Master"},
        EndCase{"exit4", true, "E-Stopping because a servant has stopped with fatal error",
                "(It ended with exit status 4 without writing its report, its Master"},
        EndCase{"exit3", true, "E-Servant job has terminated abnormally", "ended with exit status 3"},
        EndCase{"fatal", true, "E-Stopping because a servant has stopped with fatal error",
                "Servant running KMSTSL=3 has had fatal error"},
        EndCase{"outrange", true, "", "Servant running KMSTSL=3 has encountered"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.scenario); });

// A servant folder that another has taken the name of since the master
// made and filled it (moved aside, a folder of someone else's put there):
// the master starts no servant on it, says why, and its last lines say
// where its folder is, after the folder it keeps at its name (whatever
// the order of their slots, one sentence each).
TEST_F(ServantRuns, AFolderReplacedSinceTheMasterMadeItStartsNoServant)
{
    master({2, 3});
    ErrMsg err;
    masterEmptyServantDirectory(2, err);
    ASSERT_OK(err);
    fs::rename("sim-ms2", "aside");
    ASSERT_EQ(::mkdir("sim-ms2", 0700), 0);
    std::ofstream("sim-ms3/servant-log.ms0") << "what servant 3 met\n";
    setServantLaunch({ZV_TEST_SERVANT, {"scenario=normal"}});
    pqstsl(2, {}, err);
    EXPECT_EQ(err.trimmed(), "E-Servant directory replaced");
    EXPECT_TRUE(terminalHas("%% The servant folder 'sim-ms2' is not the one this run made\n"
                            "     and filled for the servant: another folder, or nothing, has taken its name."))
        << terminalText();
    EXPECT_EQ(servantProcess(2), 0);
    EXPECT_TRUE(fs::is_empty("sim-ms2"));
    // The failed run's last lines name its folder where it is, and nothing
    // at its name as its own: the next run would not find its folder there.
    EXPECT_EQ(masterEndServants(true),
              "servant folder 'sim-ms3' stays for inspection, and the next run with Solution file 'sim.sl4' removes "
              "it; its servant folder made as 'sim-ms2' is now '" +
                  fs::canonical("aside").string() + "', and stays for you to remove (nothing at 'sim-ms2' is this run's)");
}

// A servant's version of the data gone before the master reads it: of a
// servant that had not finished, its fatal error; of one that had written
// its Finished file (its calculation whole), its results lost, not an
// error of its own.
TEST_F(ServantRuns, AVersionGoneIsAFatalErrorOnlyOfAServantThatHadNotFinished)
{
    master({2, 3});
    ASSERT_OK(start(2, "waitstop"));
    ASSERT_OK(start(3, "early"));
    while (!fs::exists("sim-ms3/servant-finished.ms0")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const int k : {2, 3}) {
        SCOPED_TRACE(k);
        clearOutput();
        ErrMsg err;
        EXPECT_TRUE(servantVersionGone(k, "sim.ud" + std::to_string(k + 4), err));
        EXPECT_EQ(err.trimmed(), "E-Stopping because a servant has stopped with fatal error");
        EXPECT_EQ(terminalHas("Servant running KMSTSL=" + std::to_string(k) + " has had fatal error"), k == 2)
            << terminalText();
        EXPECT_EQ(terminalHas("Servant running KMSTSL=" + std::to_string(k) + " had finished, but its results are lost"),
                  k == 3)
            << terminalText();
    }
    ErrMsg err;
    masterStopServantsForRedo(3, true, stop, accept1, accept2, err);
    EXPECT_OK(err);
}

// The master's last lines say why a servant stopped the run: its own
// error message, from its Master Stop file, after the master's; a run no
// servant stopped repeats nothing.
TEST_F(ServantRuns, TheMasterRepeatsTheErrorOfTheServantThatStoppedIt)
{
    master({2, 3});
    repeatServantFailure();
    EXPECT_FALSE(terminalHas("stopped the run with the error")) << terminalText();
    ASSERT_OK(start(3, "fatal"));
    EXPECT_EQ(wait(3, true).trimmed(), "E-Stopping because a servant has stopped with fatal error");
    clearOutput();
    repeatServantFailure();
    EXPECT_TRUE(terminalHas("%% The servant doing multi-step calculation 3 stopped the run with the error"))
        << terminalText();
    EXPECT_TRUE(terminalHas("(E-Test servant met a fatal error)")) << terminalText();
}

// A servant that could not write its report: the master's lines say so,
// and where its own words are; its error is no internal error of the
// master's.
TEST_F(ServantRuns, TheMasterSaysWhereTheWordsAreOfAServantThatCouldNotReport)
{
    master({2, 3});
    ASSERT_OK(start(2, "exit1"));
    ASSERT_OK(start(3, "waitstop"));
    EXPECT_EQ(wait(3, true).trimmed(), "E-Stopping because a servant has stopped with fatal error");
    EXPECT_TRUE(terminalHas("Servant running KMSTSL=2 has had fatal error")) << terminalText();
    EXPECT_TRUE(terminalHas("Stop file: its log, 'sim-ms2/servant-log.ms0', says what it met,")) << terminalText();
    EXPECT_TRUE(terminalHas("Master telling servant 3 to stop ASAP")) << terminalText();
    EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
    clearOutput();
    repeatServantFailure();
    EXPECT_TRUE(terminalHas("%% The servant doing multi-step calculation 2 stopped the run with an error\n"
                            "     that it could not report (it ended with exit status 1): what it met\n"
                            "     is in its log 'sim-ms2/servant-log.ms0', or, where it could not\n"
                            "     write there, on this run's error output."))
        << terminalText();
}

TEST_F(ServantRuns, MasterStopThenFinishedAlwaysGivesTheRedo)
{
    master({2});
    pauses = testing::ServantPauses{std::chrono::milliseconds(5)};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_OK(start(2, "stopfinish"));
        stop = MasterStop{};
        accept1 = accept2 = true;
        ASSERT_OK(wait(2, true));
        ASSERT_TRUE(stop.stop);
        ASSERT_EQ(services::trimmed(stop.jumpTo), "8260");
        ASSERT_FALSE(accept1);
    }
}

// Two servants that both meet a range failure: each is reported and its
// log appended, and the master redoes the subinterval once.
TEST_F(ServantRuns, TwoOutrangesGiveOneRedo)
{
    master({2, 3});
    const int log = openTextUnit("master.log", 132);
    ErrMsg err;
    services::zvslog(1, log, "b", err);
    ASSERT_OK(err);
    ASSERT_OK(start(2, "stopfinish"));
    ASSERT_OK(start(3, "stopfinish"));
    EXPECT_OK(wait(3, true));
    EXPECT_TRUE(stop.stop);
    EXPECT_EQ(services::trimmed(stop.jumpTo), "8260");
    EXPECT_TRUE(terminalHas("Servant running KMSTSL=2 has encountered"));
    EXPECT_TRUE(terminalHas("Servant running KMSTSL=3 has encountered"));
    int appended = 0;
    for (const std::string& line : unitLines(log)) appended += line.rfind("servant ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(appended, 2);
}

TEST_F(ServantRuns, RedoStopsTheRunningServantsAndWaits)
{
    master({2, 3});
    ASSERT_OK(start(2, "waitstop"));
    ASSERT_OK(start(3, "waitstop"));
    ErrMsg err;
    masterStopServantsForRedo(3, true, stop, accept1, accept2, err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("[Master telling servant doing multi-step calculation 3 to stop ASAP."));
    EXPECT_EQ(mslave().doingkmstslbyslave, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_FALSE(fs::exists("sim-ms2/servant-output"));
}

// A master's stop while two servants run stops and reaps both, one that
// acts on its stop file and one that refuses every request but the kill.
// A stop on an error keeps both directories, with the servants' logs, for
// inspection and its last lines name them in the words of a signal's
// line; a stop without one (a warning is none) removes them and says
// nothing of them.
struct StopCase {
    const char* name;
    const char* error;   // the run's final message
    int exitCode;
    bool kept;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class MasterStops : public ServantRuns, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MasterStops, ReapBothServantsAndKeepTheDirectoriesOnlyAfterAFailure)
{
    const StopCase& c = GetParam();
    master({2, 3});
    ASSERT_OK(start(2, "waitstop"));
    ASSERT_OK(start(3, "stubborn"));
    // The run's one way out reaches the servants first.
    const int code = expectExit([&c] {
        ErrMsg err;
        if (*c.error != '\0') err.set(c.error);
        services::zvstop(err);
    });
    EXPECT_EQ(code, c.exitCode);
    for (const std::string dir : {"sim-ms2", "sim-ms3"}) {
        EXPECT_EQ(fs::exists(dir), c.kept) << dir;
        EXPECT_EQ(fs::exists(dir + "/servant-log.ms0"), c.kept) << dir;
    }
    // Named just before the run's last word on its end.
    EXPECT_EQ(terminalHas("(This failed run's servant folders 'sim-ms2' and 'sim-ms3' stay for inspection, and "
                          "the next run with Solution file 'sim.sl4' removes them.)\n  (The program terminated with "
                          "an error.)"),
              c.kept)
        << terminalText();
    EXPECT_EQ(terminalHas("servant folder"), c.kept) << terminalText();
}

INSTANTIATE_TEST_SUITE_P(Ends, MasterStops,
                         ::testing::Values(StopCase{"failed", "E-Stopping on an error of the master", 1, true},
                                           StopCase{"warning", "W-Have been arithmetic problems", 0, false},
                                           StopCase{"complete", "", 0, false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A servant whose master has gone without stopping it stops at its next
// test of the stop file, and finishes.
TEST_F(ServantRuns, AServantWhoseMasterHasGoneStops)
{
    ASSERT_EQ(::mkdir("orphan", 0700), 0);
    std::int64_t thread = 0, pid = 0;
    std::string reason;
    ASSERT_EQ(services::zvlaunchjob({ZV_TEST_SERVANT, "-servant2=orphan", "scenario=orphan"}, thread, pid, reason), 0)
        << reason;
    std::int32_t status = 0;
    while (services::zvisjobdone(0, pid, 0, status) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(services::jobEndText(status), "exit status 0");
    // Its servant (no child of this process) finishes once it sees that
    // its master has gone: whenever that is, its Finished file comes.
    while (!fs::exists("orphan/servant-finished.ms0")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists("orphan/servant-output"));
}

// A servant whose master ended before the servant first asked for its
// parent has another parent, which lives (here this process): nobody holds
// its directory locked any more, so it stops, writes its Finished file and
// ends at once, without waiting for a Taken file that no master writes.
TEST_F(ServantRuns, AServantWhoseDirectoryNobodyHoldsStopsAndEnds)
{
    ASSERT_EQ(::mkdir("unheld", 0700), 0);
    std::int64_t thread = 0, pid = 0;
    std::string reason;
    ASSERT_EQ(services::zvlaunchjob({ZV_TEST_SERVANT, "-servant2=unheld", "scenario=waitstop"}, thread, pid, reason),
              0)
        << reason;
    std::int32_t status = 0;
    while (services::zvisjobdone(0, pid, 0, status) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(services::jobEndText(status), "exit status 0");
    EXPECT_TRUE(fs::exists("unheld/servant-finished.ms0"));
    EXPECT_FALSE(fs::exists("unheld/servant-taken"));
}

TEST_F(ServantRuns, OddWordsArriveWhole)
{
    master({2});
    const std::string odd = "a;b $(x) 'q\" \n`y` & | > z";
    ASSERT_OK(start(2, "echo", {odd}));
    EXPECT_OK(wait(2));
    const services::testing::Lines log = readTextFile("sim-ms2/servant-log.ms0");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1], "-servant2=sim-ms2");
    EXPECT_EQ(log[2], "scenario=echo");
    EXPECT_EQ(log[3] + "\n" + log[4], odd);
}

TEST_F(ServantRuns, TheLogIsAppendedOnlyWhenThereIsOne)
{
    master({2});
    ASSERT_OK(start(2, "early"));
    EXPECT_OK(wait(2));
    EXPECT_FALSE(terminalHas("Appending servant log"));

    const int log = openTextUnit("master.log", 132);
    ErrMsg err;
    services::zvslog(1, log, "b", err);
    ASSERT_OK(err);
    ASSERT_OK(start(2, "early"));
    EXPECT_OK(wait(2));
    EXPECT_TRUE(terminalHas("Appending servant log from KMSTSL=2 to master log file"));
    bool found = false;
    for (const std::string& line : unitLines(log)) found = found || line == "servant 2 scenario early";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace multistep
