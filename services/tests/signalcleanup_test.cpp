// What a signal that ends the run would remove, as the unit layer lists
// it: the files a run makes in place and the staged temporaries, each until
// it is deleted, committed or discarded; never the log nor an earlier file
// under a final name.  The lock of a Solution file name, and the staged
// temporaries that ended processes left.
#include "services/signalcleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
#include "services/tests/support/immutable.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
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

// A name is listed once, and the lists take as many as the run lists
// (they once took 512 and passed the rest over).
TEST_F(SignalCleanup, AFileIsListedOnceAndTheListsGrowAsTheRunNeeds)
{
    addSignalCleanupName("a.wk");
    addSignalCleanupName("./a.wk");
    EXPECT_EQ(signalCleanupFileCount(), 1);
    forgetSignalCleanupFile("a.wk");
    EXPECT_EQ(signalCleanupFileCount(), 0);
    for (int k = 0; k < 1200; ++k) addSignalCleanupName("f" + std::to_string(k));
    EXPECT_EQ(signalCleanupFileCount(), 1200);
    EXPECT_TRUE(isSignalCleanupFile("f1199"));
    forgetSignalCleanupFile("never.listed");
    forgetSignalCleanupFile("f600");
    EXPECT_EQ(signalCleanupFileCount(), 1199);
    EXPECT_FALSE(isSignalCleanupFile("f600"));
}

// The descriptors the lists hold stay within a quarter of the process's
// limit of open files: the files listed past it are proven by the
// identity and time of making they were listed with, so each is the run's
// own exactly while it is there (a file put at its name since is not), and
// a signal or the run's own removal takes only the run's.
TEST_F(SignalCleanup, PastTheirShareOfDescriptorsTheListsProveAFileByItsIdentity)
{
    testing::ScratchMount ext2(testing::ScratchMount::Kind::ext2WithoutBirthTimes, tempPath("ext2"));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto openNow = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    constexpr int kFiles = 60;
    // The limit read at the run's first listing: a share of 32.
    struct rlimit low = before;
    low.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    startRun();
    std::vector<std::string> made;
    int open = 0;   // once the first is listed (its folder held, the journal made)
    for (int k = 0; k < kFiles; ++k) {
        made.push_back(tempPath("f" + std::to_string(k) + ".wk"));
        std::ofstream(made.back()) << "the run's";
        testing::listMadeFile(made.back());
        if (k == 0) open = openNow();
    }
    EXPECT_EQ(openNow() - open, 32 - 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    for (const std::string& path : made) EXPECT_EQ(heldLeaf(path), HeldLeaf::same) << path;
    // The last one removed and another file put at its name: not the run's.
    const std::string& last = made.back();
    fs::remove(last);
    std::ofstream(last) << "the user's";
    EXPECT_EQ(heldLeaf(last), HeldLeaf::other);
    EXPECT_LT(ListedDescriptor(last).fd(), 0);
    EXPECT_GE(ListedDescriptor(made[kFiles - 2]).fd(), 0);
    for (const std::string& path : made) (void)removeSignalCleanupFile(path);
    for (int k = 0; k + 1 < kFiles; ++k) EXPECT_FALSE(fs::exists(made[static_cast<std::size_t>(k)])) << k;
    EXPECT_EQ(testing::fileBytes(last), "the user's");
    EXPECT_EQ(signalCleanupFileCount(), 0);
}

// Where no time of making is told (an ext2 without them, a system that
// refuses statx) the lists hold the same share of descriptors: the files
// past it are listed for naming only, once said for the folder, with the
// device and inode all that can be read of them (what the rename point
// gives a name on); nothing of the run's removes one, and a signal leaves
// each, named, while it removes the files it holds.
TEST_F(SignalCleanup, WhereNoTimeOfMakingIsToldTheFilesPastTheShareAreListedForNamingOnly)
{
    testing::ScratchMount ext2(testing::ScratchMount::Kind::ext2WithoutBirthTimes, tempPath("ext2"));
    std::string filters;
    struct Case {
        const char* name;
        std::string folder;   // empty: not to be had here
        std::vector<testing::ProcessStart::RefusedCall> refused;
        const char* why;
    };
    const Case cases[] = {
        {"ext2 without times of making", ext2.mount() ? ext2.path() : std::string(), {},
         "does not tell when a file was made"},
        {"statx refused", testing::callFiltersWork(filters) ? tempPath("refused") : std::string(),
         {{SYS_statx, EPERM}}, "the system refuses the call statx (Operation not permitted)"},
    };
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.empty()) continue;
        ++ran;
        fs::create_directories(c.folder);
        constexpr int kFiles = 40;
        constexpr int kShare = 32;   // a quarter of a limit of 128
        const auto file = [&](int k) { return c.folder + "/g" + std::to_string(k); };
        std::string said;
        const int code = testing::runRefusingCalls(
            c.refused,
            [&] {
                struct rlimit low {};
                if (::getrlimit(RLIMIT_NOFILE, &low) != 0) return 10;
                low.rlim_cur = 128;
                if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 10;
                startRun();
                const auto openNow = [] {
                    int n = 0;
                    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
                    return n;
                };
                int open = 0;
                for (int k = 0; k < kFiles; ++k) {
                    std::ofstream(file(k)) << "the run's";
                    testing::listMadeFile(file(k));
                    if (k == 0) open = openNow();
                }
                if (openNow() - open != kShare - 1) return 11;
                if (heldLeaf(file(kShare - 1)) != HeldLeaf::same || heldLeaf(file(kShare)) != HeldLeaf::inodeOnly)
                    return 12;
                FileId id;
                if (ListedDescriptor(file(kShare)).fd() < 0 || !listedIdentity(file(kShare), id) || id.birth != 0)
                    return 13;
                if (!terminalHas("(This run keeps open at most 32 of the files it makes, a quarter of its limit of "
                                 "open files, and ") ||
                    !terminalHas(c.why))
                    return 14;
                if (removeSignalCleanupFile(file(kFiles - 1)) != ListedRemoval::left || !fs::exists(file(kFiles - 1)) ||
                    !terminalHas("(The file '" + file(kFiles - 1) + "' is left for you to remove: this run could not "
                                 "keep it open to prove it its own.)"))
                    return 15;
                installSignalCleanup();
                ::raise(SIGTERM);
                return 3;
            },
            said);
        ASSERT_EQ(code, 1) << said;
        for (int k = 0; k < kFiles; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(fs::exists(file(k)), k >= kShare);
            const std::string named = "(It could not keep 'g" + std::to_string(k) +
                                      "' open to prove it its own: that file is left for you to remove.)";
            EXPECT_EQ(said.find(named) != std::string::npos, k >= kShare && k < kFiles - 1) << said;
        }
    }
    if (ran == 0) GTEST_SKIP() << "neither an ext2 mount nor a filter of system calls can be had here: " << filters;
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
        EXPECT_EQ(removeSignalCleanupFile(path), ListedRemoval::left);
        EXPECT_EQ(testing::fileBytes(path), "the user's");
        EXPECT_NE(terminalText().find("(The file '" + path + "' is not the one this run made there: another has taken "
                                      "its name, and it is left as it is.)"),
                  std::string::npos)
            << terminalText();
        EXPECT_FALSE(isSignalCleanupFile(path));
    }
}

// A listed file whose held descriptor cannot be read is proven neither the
// run's nor another's: heldLeaf cannot tell, with the system's error; the
// run's own removal leaves it, named with the system's words and never as
// another's file; and a signal leaves it, its line naming it.
TEST_F(SignalCleanup, AFileWhoseDescriptorCannotBeReadIsLeftNamedAndNeverCalledAnothers)
{
    std::string why;
    if (!testing::callFiltersWork(why)) GTEST_SKIP() << why;
    const std::string path = tempPath("run.swk");
    std::ofstream(path) << "the run's";
    testing::listMadeFile(path);
    ASSERT_EQ(heldLeaf(path), HeldLeaf::same);
    std::string said;
    const int removal = testing::runRefusingCalls(
        testing::fstatRefused(),
        [&] {
            int code = 0;
            if (heldLeaf(path, &code) != HeldLeaf::cannotTell || code != EIO) return 1;
            if (removeSignalCleanupFile(path) != ListedRemoval::left) return 2;
            if (!terminalHas(cannotTellLine(path, EIO)) || terminalHas("another has taken its name")) return 3;
            return isSignalCleanupFile(path) ? 4 : 0;
        },
        said);
    if (removal == -1) GTEST_SKIP() << "this machine does not let a process filter its system calls";
    EXPECT_EQ(removal, 0);
    EXPECT_NE(cannotTellLine(path, EIO).find("(Input/output error)"), std::string::npos);
    EXPECT_EQ(testing::fileBytes(path), "the run's");
    said.clear();
    const int signalled = testing::runRefusingCalls(
        testing::fstatRefused(),
        [] {
            installSignalCleanup();
            ::raise(SIGTERM);
            return 3;
        },
        said);
    EXPECT_EQ(signalled, 1) << said;
    EXPECT_EQ(said, "\n %% Run stopped by the signal SIGTERM; its unfinished files are deleted except those named "
                    "here. (It cannot tell whether 'run.swk' is still the file it made there (Input/output error): "
                    "that file is left as it is.)\n");
    EXPECT_EQ(testing::fileBytes(path), "the run's");
    EXPECT_EQ(removeSignalCleanupFile(path), ListedRemoval::removed);
    EXPECT_FALSE(fs::exists(path));
}

// A listed file the system will not remove (immutable) stays when a signal
// ends the run, and its line says so with the system's words: the journal
// that lists it stays with it, so that the next run in its folder removes
// it, or, where no journal lists it, it is left for the user.  The other
// files go, and no line says that every file is deleted.
TEST_F(SignalCleanup, AFileTheSystemWillNotRemoveIsNamedAndItsJournalStays)
{
    if (std::string why; !testing::immutableWorksIn(tempDir(), why)) GTEST_SKIP() << why;
    const struct {
        const char* name;
        bool journal;
        const char* what;
    } cases[] = {
        {"in no journal", false, "it is left for you to remove."},
        {"listed in the run's journal", true,
         "it is left, and this run's journal still lists it, so the next run in this folder removes it."},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.journal) startRunJournal();
        const std::string dir = tempPath("case" + std::to_string(++k));
        fs::create_directory(dir);
        for (const char* name : {"/kept.swk", "/gone.swk"}) {
            std::ofstream(dir + name) << "the run's";
            testing::listMadeFile(dir + name);
        }
        const std::vector<std::string> journals = runJournalFiles();
        EXPECT_EQ(journals.size(), c.journal ? 1u : 0u);
        testing::ImmutableWhile immutable(dir + "/kept.swk");
        ASSERT_TRUE(immutable.set());
        std::string said;
        const int signalled = testing::runRefusingCalls(
            {},
            [] {
                installSignalCleanup();
                ::raise(SIGTERM);
                return 3;
            },
            said);
        EXPECT_EQ(signalled, 1) << said;
        EXPECT_EQ(said, std::string("\n %% Run stopped by the signal SIGTERM; its unfinished files are deleted except "
                                    "those named here. (The file 'kept.swk' could not be removed (Operation not "
                                    "permitted): ") +
                            c.what + ")\n");
        EXPECT_TRUE(fs::exists(dir + "/kept.swk"));
        EXPECT_FALSE(fs::exists(dir + "/gone.swk"));
        for (const std::string& journal : journals) EXPECT_TRUE(fs::exists(journal)) << journal;
        immutable.clear();
        EXPECT_EQ(removeSignalCleanupFile(dir + "/kept.swk"), ListedRemoval::removed);
        (void)removeSignalCleanupFile(dir + "/gone.swk");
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
