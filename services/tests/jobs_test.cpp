#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

class Jobs : public testing::RunFixture {};

TEST_F(Jobs, CurrentDirectory)
{
    std::string dir = blanks(512);
    int found = -1;
    zvgetcurrentdirectory(dir, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(trimmed(dir), std::filesystem::current_path().string());
    EXPECT_EQ(dir.size(), 512u);

    // A directory that does not fit the text is not given cut.
    std::string tiny = blanks(1);
    zvgetcurrentdirectory(tiny, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tiny, " ");
}

TEST_F(Jobs, ProgramPath)
{
    std::string path = blanks(512);
    int found = -1, third = -1;
    zvgetprogrampathname(path, found, third);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(third, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(trimmed(path)));
    EXPECT_NE(trimmed(path).find("services_tests"), std::string::npos);

    std::string tiny = blanks(3);
    zvgetprogrampathname(tiny, found, third);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tiny, "   ");
}

TEST_F(Jobs, OperatingSystemVersion)
{
    std::int32_t platform = 9, major = 9, minor = 9, build = 9, known = 9;
    zvosversion(platform, major, minor, build, known);
    ASSERT_EQ(known, 1);
    EXPECT_EQ(platform, 0);
    EXPECT_GE(major, 2);
    EXPECT_GE(minor, 0);
    EXPECT_GE(build, 0);
}

TEST_F(Jobs, FileExistence)
{
    const std::string dir = tempDir();
    const std::string file = dir + "/data file.har";
    std::ofstream(file) << "x";

    struct Case {
        std::string name;
        int exists;
    };
    const std::vector<Case> cases = {
        {file, 1},
        {file + "   ", 1},              // trailing blanks are not part of the name
        {dir, 0},                       // a directory is not a file
        {dir + "/missing.har", 0},
        {"", 0},
        {"    ", 0},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int known = -1, exists = -1;
        zvfileexists(c.name, known, exists, err);
        EXPECT_EQ(known, 1);
        EXPECT_EQ(exists, c.exists) << "'" << c.name << "'";
        EXPECT_TRUE(err.blank());
    }
}

// A file that cannot be inspected is not taken for absent: a delete would
// report success with the file still there.
TEST_F(Jobs, AFileThatCannotBeInspectedIsAnErrorNotAbsent)
{
    startRun();
    const std::string loop = tempDir() + "/loop";
    std::filesystem::create_symlink("loop", loop);
    const std::vector<std::string> names = {loop, loop + "/inside.har", tempDir() + "/" + std::string(300, 'n')};
    for (const auto& name : names) {
        ErrMsg err;
        int known = -1, exists = -1;
        zvfileexists(name, known, exists, err);
        EXPECT_EQ(err.trimmed(), "E-Unable to find out whether a file exists") << name;
        EXPECT_TRUE(terminalHas(R"(Unable to find out whether file ")")) << terminalText();
    }
    // Through a path that passes a plain file nothing can be there.
    const std::string plain = tempDir() + "/plain";
    std::ofstream(plain) << "x";
    ErrMsg err;
    int known = -1, exists = -1;
    zvfileexists(plain + "/below", known, exists, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(exists, 0);
}

TEST_F(Jobs, SleepIsInWholeSeconds)
{
    std::vector<std::int32_t> asked;
    setSleepHook([&asked](std::int32_t s, const services::Pause&) { asked.push_back(s); });
    for (std::int32_t ms : {0, 12, 999, -5000, 1000, 1999, 2000, 12500}) zvsleep(ms);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{1, 1, 2, 12}));
}

TEST_F(Jobs, DirectoryTestAndMachine)
{
    const std::string dir = tempDir();
    std::ofstream(dir + "/file") << "x";
    std::filesystem::create_directory(dir + "/sub");
    struct Case {
        std::string name;
        int exists;
    };
    for (const Case& c : {Case{dir + "/sub", 1}, Case{dir + "/sub   ", 1}, Case{dir + "/file", 0},
                          Case{dir + "/none", 0}, Case{"   ", 0}}) {
        int known = -1, exists = -1;
        zvdirexists(c.name, known, exists);
        EXPECT_EQ(known, 1);
        EXPECT_EQ(exists, c.exists) << c.name;
    }
    // The memory is counted in 64 bits: a machine of more than 2 GiB keeps
    // its size.
    MemStatus m;
    mem_stat(m);
    EXPECT_GT(m.totalPhysical, std::int64_t{1} << 27);
    EXPECT_EQ(zvgetphysicalram(), m.totalPhysical);
    EXPECT_LE(m.availablePhysical, m.totalPhysical);
    EXPECT_GE(getnumlogicalproc(), 1);
    EXPECT_EQ(winexecwait(), 0);
}

TEST_F(Jobs, EnvironmentValues)
{
    ::setenv("ZV_JOBS_TEST_VALUE", "abc", 1);
    ::setenv("ZV_JOBS_TEST_EMPTY", "", 1);
    ::unsetenv("ZV_JOBS_TEST_NONE");
    struct Case {
        std::string variable;
        std::size_t field;
        std::string value;
        std::int32_t length;
        int ok;
    };
    for (const Case& c : {Case{"ZV_JOBS_TEST_VALUE", 8, "abc", 3, 1}, Case{"ZV_JOBS_TEST_EMPTY", 8, "", 1, 1},
                          Case{"ZV_JOBS_TEST_NONE", 8, "?", 1, 0}, Case{"ZV_JOBS_TEST_VALUE", 2, "?", 1, 0}}) {
        std::string value = blanks(c.field);
        std::int32_t length = -1;
        int ok = -1;
        zvgetenvwin32(c.variable, value, length, ok);
        EXPECT_EQ(c.value.empty() ? std::string(isBlank(value) ? "" : "?") : trimmed(value), c.value) << c.variable;
        EXPECT_EQ(length, c.length) << c.variable;
        EXPECT_EQ(ok, c.ok) << c.variable;
    }
    EXPECT_TRUE(terminalHas("Calling ZVGetEnvWin32"));
}

// A job waited for to its end, however long it takes; the status that
// waitpid gave.
std::int32_t waitForJob(std::int64_t pid)
{
    std::int32_t status = 0;
    while (zvisjobdone(0, pid, 0, status) != 1) ::usleep(5000);
    return status;
}

TEST_F(Jobs, LaunchedWordsArriveWhole)
{
    // Each argument reaches the job as one word: nothing a shell would act
    // on is acted on.
    const std::string odd = tempDir() + "/a;b $(x) 'q\" \n`y` &";
    std::int64_t thread = -1, pid = -1;
    std::string reason;
    ASSERT_EQ(zvlaunchjob({"/usr/bin/touch", odd}, thread, pid, reason), 0) << reason;
    EXPECT_EQ(thread, 0);
    EXPECT_GT(pid, 0);
    const std::int32_t status = waitForJob(pid);
    EXPECT_EQ(jobEndText(status), "exit status 0");
    EXPECT_TRUE(std::filesystem::exists(odd));
    std::size_t made = 0;
    for (const auto& e : std::filesystem::directory_iterator(tempDir())) {
        (void)e;
        ++made;
    }
    EXPECT_EQ(made, 1u);
    // Reaped once: a second test knows it only as not ours.
    std::int32_t again = 0;
    EXPECT_EQ(zvisjobdone(0, pid, 0, again), 1);
    EXPECT_EQ(again, -1);
    EXPECT_EQ(jobEndText(again), "an unknown status");
}

TEST_F(Jobs, LaunchFailuresAndEndings)
{
    std::int64_t thread = -1, pid = -1;
    std::string reason;
    // No search of PATH, and a program that is not there is no job.
    EXPECT_EQ(zvlaunchjob({"touch", "x"}, thread, pid, reason), -1);
    EXPECT_EQ(pid, 0);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(zvlaunchjob({tempDir() + "/missing"}, thread, pid, reason), -1);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(zvlaunchjob({}, thread, pid, reason), -1);

    ASSERT_EQ(zvlaunchjob({"/bin/false"}, thread, pid, reason), 0) << reason;
    EXPECT_EQ(jobEndText(waitForJob(pid)), "exit status 1");

    // A running job is reported running; a termination request ends it.
    // (One that never ends by itself, however slow the machine.)
    ASSERT_EQ(zvlaunchjob({"/bin/sleep", "infinity"}, thread, pid, reason), 0) << reason;
    std::int32_t status = 0;
    EXPECT_EQ(zvisjobdone(0, pid, 300, status), 0);
    zvsignaljob(pid, false);
    EXPECT_EQ(jobEndText(waitForJob(pid)), "signal 15 (Terminated)");
}

// A wait for a job's end ends with the job, not with the limit given (a
// wait that ran to its limit would hang the test, which the test runner's
// own limit reports); a job that goes on is a job that has not ended once
// the limit has passed; a test's pause hook takes the wait instead.
TEST_F(Jobs, AWaitForAJobEndsWhenTheJobEnds)
{
    std::int64_t thread = -1, pid = -1;
    std::string reason;
    ASSERT_EQ(zvlaunchjob({"/bin/sleep", "infinity"}, thread, pid, reason), 0) << reason;
    std::int32_t status = 0;
    EXPECT_EQ(zvawaitjob(pid, 0, {}, status), 0);
    EXPECT_EQ(zvawaitjob(pid, 1, {}, status), 0);
    std::int32_t ended = 0;
    std::int32_t endStatus = 0;
    std::thread waiter([&] { ended = zvawaitjob(pid, 1'000'000, {}, endStatus); });
    zvsignaljob(pid, false);
    waiter.join();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(jobEndText(endStatus), "signal 15 (Terminated)");

    ASSERT_EQ(zvlaunchjob({"/bin/sleep", "infinity"}, thread, pid, reason), 0) << reason;
    std::vector<std::pair<std::int32_t, PauseKind>> asked;
    setSleepHook([&](std::int32_t seconds, const Pause& pause) {
        asked.emplace_back(seconds, pause.kind);
        // The job ends within the hook's pause: ended, not yet reaped.
        zvsignaljob(pid, true);
        siginfo_t info{};
        (void)::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    });
    EXPECT_EQ(zvawaitjob(pid, 3, {PauseKind::AwaitEnd, 2}, status), 1);
    setSleepHook({});
    EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, PauseKind>>{{3, PauseKind::AwaitEnd}}));
    EXPECT_EQ(jobEndText(status), "signal 9 (Killed)");
}

TEST_F(Jobs, RunningJobsStopIsCalledWhenInstalled)
{
    EXPECT_EQ(stopRunningJobs(true), "");  // nothing installed: nothing to do, nothing kept
    std::vector<bool> calls;
    setRunningJobsStop([&calls](bool failed) {
        calls.push_back(failed);
        return failed ? std::string("folder 'x' stays") : std::string();
    });
    EXPECT_EQ(stopRunningJobs(false), "");
    EXPECT_EQ(stopRunningJobs(true), "folder 'x' stays");
    setRunningJobsStop({});
    EXPECT_EQ(stopRunningJobs(true), "");
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace services
