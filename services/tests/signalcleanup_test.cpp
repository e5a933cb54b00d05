// What a signal that ends the run would remove, as the unit layer lists
// it: the files a run makes in place and the staged temporaries, each until
// it is deleted, committed or discarded; never the log nor an earlier file
// under a final name.  The lock of a Solution file name, and the staged
// temporaries that ended processes left.
#include "services/signalcleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/fileopen.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"
#include "services/runlock.hpp"
#include "services/stagedfiles.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "services/tests/support/unit_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class SignalCleanup : public testing::UnitFixture {
protected:
    bool open(const std::string& name, FileStatus status)
    {
        IoStatus st;
        return openOn(name, status, status == FileStatus::Old ? FileAction::Read : FileAction::ReadWrite, st);
    }
    bool close(bool keep)
    {
        IoStatus st;
        return closeKeeping(keep, st);
    }
};

TEST_F(SignalCleanup, AFileMadeInPlaceIsListedUntilItIsDeleted)
{
    std::ofstream("input.txt") << "the user's";
    ASSERT_TRUE(open("input.txt", FileStatus::Old));
    ASSERT_TRUE(close(true));
    EXPECT_FALSE(isSignalCleanupFile("input.txt"));

    ASSERT_TRUE(open("run.swk", FileStatus::Replace));
    EXPECT_TRUE(isSignalCleanupFile("run.swk"));
    // Kept for a later pass: still the run's.
    ASSERT_TRUE(close(true));
    EXPECT_TRUE(isSignalCleanupFile("run.swk"));
    ASSERT_TRUE(open("run.swk", FileStatus::Old));
    ASSERT_TRUE(close(false));
    EXPECT_FALSE(isSignalCleanupFile("run.swk"));
    EXPECT_EQ(signalCleanupFileCount(), 0);
}

TEST_F(SignalCleanup, AStagedTemporaryIsListedAndItsFinalNameNever)
{
    std::ofstream("results.har") << "earlier";
    ASSERT_TRUE(open("results.har", FileStatus::Staged));
    const std::string temp = stagedDiskName("results.har");
    ASSERT_NE(temp, "results.har");
    EXPECT_TRUE(isSignalCleanupFile(temp));
    EXPECT_FALSE(isSignalCleanupFile("results.har"));
    IoStatus st;
    ASSERT_TRUE(commitStagedFile("results.har", st));
    EXPECT_FALSE(isSignalCleanupFile(temp));
    EXPECT_FALSE(isSignalCleanupFile("results.har"));
    ASSERT_TRUE(close(true));

    ASSERT_TRUE(open("other.har", FileStatus::Staged));
    const std::string second = stagedDiskName("other.har");
    EXPECT_TRUE(isSignalCleanupFile(second));
    discardStagedFile("other.har");
    EXPECT_FALSE(isSignalCleanupFile(second));
}

TEST_F(SignalCleanup, TheLogMadeByAnNwkOpenIsNotListed)
{
    ErrMsg err;
    int opened = 0;
    opflpn(unit_, "run.log", "nwk", "formatted", opened, err);
    ASSERT_TRUE(err.blank()) << err.text();
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(isSignalCleanupFile("run.log"));
}

TEST_F(SignalCleanup, AFileIsListedOnceAndTheListIsBounded)
{
    addSignalCleanupName("a.wk");
    addSignalCleanupName("./a.wk");
    EXPECT_EQ(signalCleanupFileCount(), 1);
    forgetSignalCleanupFile("a.wk");
    EXPECT_EQ(signalCleanupFileCount(), 0);
    for (int k = 0; k < 600; ++k) addSignalCleanupName("f" + std::to_string(k));
    EXPECT_EQ(signalCleanupFileCount(), 512);
    forgetSignalCleanupFile("never.listed");
    EXPECT_EQ(signalCleanupFileCount(), 512);
}

// A listed file removed by the run's own removal (the stop's, a temporary
// name given back) goes only while its name leads to the very file the
// run made, which the lists hold open: another file made at the name
// since stays, named, also on an ext2 without times of making, which
// would give the freed inode number to the next file made there.
TEST_F(SignalCleanup, TheRunsOwnRemovalTakesOnlyTheFileItHolds)
{
    testing::ScratchMount ext2(testing::ScratchMount::Kind::ext2WithoutBirthTimes, tempPath("ext2"));
    std::vector<std::string> folders = {tempDir()};
    if (ext2.mount()) folders.push_back(ext2.path());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/run.swk";
        std::ofstream(path) << "the run's";
        testing::listMadeFile(path);
        ASSERT_TRUE(isSignalCleanupFile(path));
        struct stat made {};
        ASSERT_EQ(::stat(path.c_str(), &made), 0);
        // Removed and made again, with the freed inode number where the
        // file system gives it (a file made beside it until one has it).
        fs::remove(path);
        for (int k = 0; k < 64 && !fs::exists(path); ++k) {
            const std::string fill = path + std::to_string(k);
            std::ofstream(fill) << "the user's";
            struct stat now {};
            ASSERT_EQ(::stat(fill.c_str(), &now), 0);
            if (now.st_ino == made.st_ino) fs::rename(fill, path);
            else fs::remove(fill);
        }
        if (!fs::exists(path)) std::ofstream(path) << "the user's";
        EXPECT_FALSE(removeSignalCleanupFile(path));
        EXPECT_EQ(testing::fileBytes(path), "the user's");
        EXPECT_NE(terminalText().find("(The file '" + path + "' is not the one this run made there: another has taken "
                                      "its name, and it is left as it is.)"),
                  std::string::npos)
            << terminalText();
        EXPECT_FALSE(isSignalCleanupFile(path));
    }
}

TEST_F(SignalCleanup, ASolutionFileNameHeldByAnotherIsRefused)
{
    ErrMsg err;
    takeRunLock("run.sl4", err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(holdsRunLock("run.sl4"));
    takeRunLock("run.sl4", err);
    EXPECT_TRUE(err.blank()) << "taken again by its holder";
    // Another open of the lock file, as another process would have.
    const int fd = ::open("run.sl4.lock", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    const int other = ::open("held.sl4.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    takeRunLock("held.sl4", err);
    EXPECT_EQ(err.trimmed(), "E-Another run is using Solution file held.sl4");
    EXPECT_NE(terminalText().find("Another run is using the Solution file 'held.sl4'."), std::string::npos);
    EXPECT_FALSE(holdsRunLock("held.sl4"));
    ::close(other);
    // A folder that does not exist: left to the opens that follow.
    ErrMsg none;
    takeRunLock("no/such/folder/run.sl4", none);
    EXPECT_TRUE(none.blank());
    EXPECT_FALSE(fs::exists("held.sl4"));
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// A run started with a signal ignored (under nohup) keeps it ignored; the
// others end the run through the clean-up.
TEST(SignalCleanupHandler, ASignalIgnoredAtTheStartStaysIgnored)
{
    struct sigaction saved[3] {};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int k = 0; k < 3; ++k) ASSERT_EQ(::sigaction(signals[k], nullptr, &saved[k]), 0);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_DFL);
    installSignalCleanup();
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_DFL);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(::sigaction(signals[k], &saved[k], nullptr), 0);
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// The handler's line says what the folder holds: before the rename point
// the unfinished files are deleted; after it every new file has its name
// (or the run's own lines said where its files are); and while the
// temporary log is the run's log, that it is kept.  Each case is a child
// process that the signal ends.
TEST(SignalCleanupHandler, TheLineSaysWhatTheFolderHolds)
{
    struct Case {
        const char* name;
        SignalRenamed renamed;
        const char* keptLog;
        const char* line;
    };
    const Case cases[] = {
        {"before", SignalRenamed::none, "", " %% Run stopped by the signal SIGTERM; its unfinished files are deleted.\n"},
        {"after", SignalRenamed::finalNames, "",
         " %% Run stopped by the signal SIGTERM; its new files have their names already, and its work files are "
         "deleted.\n"},
        {"kept as failed", SignalRenamed::asTheLinesSay, "",
         " %% Run stopped by the signal SIGTERM; its files are where the lines above say, and its work files are "
         "deleted.\n"},
        {"start-up log", SignalRenamed::none, "zvxx1.log",
         " %% Run stopped by the signal SIGTERM; its unfinished files are deleted. (Its log so far is kept in "
         "'zvxx1.log'.)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            setSignalRenamed(c.renamed);
            setSignalKeptLog(c.keptLog);
            installSignalCleanup();
            ::raise(SIGTERM);
            ::_exit(3);
        }
        ::close(out[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        EXPECT_EQ(said, std::string("\n") + c.line);
    }
}

}  // namespace
}  // namespace services
