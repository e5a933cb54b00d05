// The locks of a run's names: which lock file keeps which name apart (the
// intermediate versions' stem of an updated file, the one the naming of the
// versions uses; a Command file's root), the order they are taken in and the locks given back
// when one is refused, one file under two names locked once, and the lock
// failing closed on what is not a regular file at its name.
#include "services/runlock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/iofault_scope.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

TEST(IntermediateStem, DropsTheLengthOfTheVersionsSuffix)
{
    struct Case {
        std::string_view updated;
        std::string_view stem;
    };
    const Case cases[] = {
        {"basedata-upd.har", "basedata-upd"},
        {"basedata-upd.dat", "basedata-upd"},
        {"korvane-term.txt", "korvane-term"},
        {"dir/x.upd", "dir/x"},
        {"x.har     ", "x"},       // a blank-padded text of the file table
        {"noext-name", "noext-"},  // four characters, whatever they are
        {"abcde", "a"},
        {"abcd", ""},              // not longer than the suffix: no stem
        {"u.h", ""},
        {"        ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(intermediateStem(c.updated), c.stem) << c.updated;
    EXPECT_EQ(intermediateSuffixLength(), std::string(".ud5").size());
}

TEST(RunLockFile, OneLockFileForEachNameAndOneForAStem)
{
    struct Case {
        RunNameKind kind;
        std::string_view name;
        std::string_view lock;
    };
    const Case cases[] = {
        {RunNameKind::solution, "korvane.sl4", "korvane.sl4.lock"},
        {RunNameKind::updatedData, "basedata-upd.har", "basedata-upd.lock"},
        {RunNameKind::updatedData, "basedata-upd.dat", "basedata-upd.lock"},
        {RunNameKind::updatedTerminal, "korvane-term.txt", "korvane-term.lock"},
        {RunNameKind::updatedFormulaInitial, "run-suifil.ud0", "run-suifil.lock"},
        {RunNameKind::updatedData, "u.h", "u.h.lock"},
        {RunNameKind::intermediateBase, "tmp.dat", "tmp.dat.lock"},
        {RunNameKind::log, "../shared/k.log", "../shared/k.log.lock"},
        // A Command file's root, beside it: its suffix in any case is one root.
        {RunNameKind::commandFile, "korvane.cmf", "korvane.cmf.lock"},
        {RunNameKind::commandFile, "../cf/Run.CMF", "../cf/Run.cmf.lock"},
        {RunNameKind::commandFile, "run.Cmf   ", "run.cmf.lock"},
        {RunNameKind::commandFile, "run.txt", ""},   // names nothing from a root
        {RunNameKind::commandFile, ".cmf", ""},
        {RunNameKind::solution, "   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(runLockFile(RunName{c.kind, std::string(c.name)}), c.lock) << c.name;
}

class RunLocks : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
    void TearDown() override
    {
        detail::failRunLocksWith(0);
        for (const int fd : others_) ::close(fd);
        RunFixture::TearDown();
    }
    // The lock taken as another process would take it (another open file
    // description); false when it is held.
    bool lockAsAnother(const std::string& lockFile)
    {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        others_.push_back(fd);
        return true;
    }
    std::vector<int> others_;
};

// Taken in the order of the absolute names, whatever the order given: the
// refusal at the second gives the first back and never makes the third's
// lock file.
TEST_F(RunLocks, TakenInNameOrderAndGivenBackWhenOneIsHeld)
{
    ASSERT_TRUE(lockAsAnother("b-upd.lock"));
    ErrMsg err;
    takeRunLocks({{RunNameKind::updatedTerminal, "c-upd.txt"},
                  {RunNameKind::solution, "a.sl4"},
                  {RunNameKind::updatedData, "b-upd.dat"}},
                 err);
    EXPECT_EQ(err.trimmed(), "E-Another run is using updated data file b-upd.dat");
    EXPECT_TRUE(terminalHas("Another run is using the updated data file 'b-upd.dat',")) << terminalText();
    EXPECT_TRUE(terminalHas("or another file named from its stem 'b-upd'.")) << terminalText();
    EXPECT_FALSE(holdsRunLock(std::string("a.sl4")));
    EXPECT_TRUE(lockAsAnother("a.sl4.lock")) << "the lock taken before the refusal is given back";
    EXPECT_FALSE(fs::exists("c-upd.lock")) << "a lock after the refused one was tried";

    // Free again, all are taken; taking them again changes nothing.
    for (const int fd : others_) ::close(fd);
    others_.clear();
    ErrMsg ok;
    const std::vector<RunName> names{{RunNameKind::solution, "a.sl4"},
                                     {RunNameKind::updatedData, "b-upd.dat"},
                                     {RunNameKind::updatedTerminal, "c-upd.txt"}};
    takeRunLocks(names, ok);
    ASSERT_TRUE(ok.blank()) << ok.text();
    takeRunLocks(names, ok);
    EXPECT_TRUE(ok.blank()) << ok.text();
    for (const RunName& n : names) {
        EXPECT_TRUE(holdsRunLock(n)) << n.name;
        EXPECT_FALSE(lockAsAnother(runLockFile(n))) << n.name;
    }
    // Another stem of a held one is held with it.
    EXPECT_TRUE(holdsRunLock(RunName{RunNameKind::updatedData, "b-upd.har"}));
}

// The names made from a Command file's root: held, the lines name the
// Command file and its root; a run that shares the Solution file as well
// (one Command file run twice from one folder) is told of that first,
// though the Command file's lock comes first in the order.
TEST_F(RunLocks, AHeldCommandFilesRootNamesTheCommandFile)
{
    fs::create_directory("cf");
    ASSERT_TRUE(lockAsAnother("cf/korvane.cmf.lock"));
    ErrMsg err;
    takeRunLocks({{RunNameKind::solution, "korvane.sl4"}, {RunNameKind::commandFile, "cf/korvane.CMF"}}, err);
    EXPECT_EQ(err.trimmed(), "E-Another run is using Command file cf/korvane.CMF");
    EXPECT_TRUE(terminalHas("Another run is using the Command file 'cf/korvane.CMF',")) << terminalText();
    EXPECT_TRUE(terminalHas("or another file named from its root 'cf/korvane'.")) << terminalText();
    EXPECT_TRUE(terminalHas("or choose another Command file name.")) << terminalText();
    EXPECT_TRUE(lockAsAnother("korvane.sl4.lock")) << "given back";

    // The other process holds the Solution file's lock now too.
    clearOutput();
    ErrMsg both;
    takeRunLocks({{RunNameKind::commandFile, "cf/korvane.cmf"}, {RunNameKind::solution, "korvane.sl4"}}, both);
    EXPECT_EQ(both.trimmed(), "E-Another run is using Solution file korvane.sl4");
}

// One file under two names, or one stem twice: locked once, the run does
// not refuse itself.
TEST_F(RunLocks, OneFileUnderTwoNamesIsLockedOnce)
{
    fs::create_directory_symlink(".", "here");
    ErrMsg err;
    takeRunLocks({{RunNameKind::solution, "run.sl4"},
                  {RunNameKind::solution, "here/run.sl4"},
                  {RunNameKind::updatedData, "x-upd.har"},
                  {RunNameKind::updatedTerminal, "x-upd.txt"},
                  {RunNameKind::intermediateBase, "x-upd"}},
                 err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(lockAsAnother("run.sl4.lock"));
    EXPECT_FALSE(lockAsAnother("x-upd.lock"));
}

TEST_F(RunLocks, WhatIsNotARegularFileAtTheLockNameRefusesTheRun)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& lock);
        const char* why;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& l) { fs::create_directory(l); }, "it is a directory"},
        {"a symbolic link",
         [](const std::string& l) {
             std::ofstream("target") << "";
             fs::create_symlink("target", l);
         },
         "it is a symbolic link"},
        {"a dangling symbolic link", [](const std::string& l) { fs::create_symlink("nowhere", l); },
         "it is a symbolic link"},
        {"a FIFO", [](const std::string& l) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }, "it is not a regular file"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutput();
        const std::string solution = "run" + std::to_string(++k) + ".sl4";
        c.make(solution + ".lock");
        ErrMsg err;
        takeRunLock(solution, err);
        EXPECT_EQ(err.trimmed(), "E-Cannot lock " + solution + ".lock: " + c.why);
        EXPECT_TRUE(terminalHas("%% Cannot lock '" + solution + ".lock': " + c.why + ".")) << terminalText();
        EXPECT_TRUE(terminalHas("Remove what stands at that name")) << terminalText();
        EXPECT_FALSE(holdsRunLock(solution));
        EXPECT_FALSE(fs::exists("nowhere")) << "made through the link";
    }
    // The stem of an updated file: the same, naming its lock file.
    fs::create_directory("up.lock");
    ErrMsg err;
    takeRunLocks({{RunNameKind::solution, "fine.sl4"}, {RunNameKind::updatedData, "up.har"}}, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot lock up.lock: it is a directory");
    EXPECT_TRUE(lockAsAnother("fine.sl4.lock")) << "given back";
}

// A folder that does not exist, and a file system without locks: the run
// goes on, the second with a warning that two runs are not kept apart.
TEST_F(RunLocks, AMissingFolderAndAFileSystemWithoutLocksGoOn)
{
    ErrMsg none;
    takeRunLocks({{RunNameKind::solution, "no/such/folder/run.sl4"}, {RunNameKind::updatedData, "no/such/u.har"}},
                 none);
    EXPECT_TRUE(none.blank()) << none.text();
    EXPECT_EQ(terminalText().find("lock"), std::string::npos) << terminalText();

    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        startRun();   // a fresh run, which has warned of nothing
        clearOutput();
        detail::failRunLocksWith(error);
        const std::string solution = "nolocks" + std::to_string(error) + ".sl4";
        ErrMsg err;
        takeRunLock(solution, err);
        EXPECT_TRUE(err.blank()) << err.text();
        EXPECT_TRUE(terminalHas("%% Warning: the file system of '" + solution + ".lock' has no locks"))
            << terminalText();
        EXPECT_TRUE(terminalHas(std::string("(") + std::strerror(error) + ").")) << terminalText();
        EXPECT_TRUE(terminalHas("or a Command file's root are not kept apart.")) << terminalText();
        // Warned once for the file system.
        clearOutput();
        takeRunLock(solution, err);
        takeRunLock(RunName{RunNameKind::updatedData, "nolocks" + std::to_string(error) + "-upd.har"}, err);
        EXPECT_TRUE(err.blank()) << err.text();
        EXPECT_TRUE(terminalText().empty()) << terminalText();
    }
    // Any other failure of the lock, or of the lock file's open, refuses
    // with the system's words, and advises nothing of what stands at the
    // name: the error says nothing of it (a sick disk, no descriptor left).
    detail::failRunLocksWith(EIO);
    clearOutput();
    ErrMsg err;
    takeRunLock("io.sl4", err);
    EXPECT_EQ(err.trimmed(), std::string("E-Cannot lock io.sl4.lock: ") + std::strerror(EIO));
    EXPECT_FALSE(terminalHas("Remove what stands")) << terminalText();
    detail::failRunLocksWith(0);
    if (testing::ioFaultSeamBuilt()) {
        startRun();
        clearOutput();
        const testing::IoFaultScope fault("lock:1:EIO");
        ErrMsg refused;
        takeRunLock("open.sl4", refused);
        EXPECT_EQ(refused.trimmed(), std::string("E-Cannot lock open.sl4.lock: ") + std::strerror(EIO));
        EXPECT_TRUE(terminalHas("%% Cannot lock 'open.sl4.lock': " + std::string(std::strerror(EIO)) + "."))
            << terminalText();
        EXPECT_FALSE(terminalHas("Remove what stands")) << terminalText();
        EXPECT_FALSE(terminalHas("must be one it may write to")) << terminalText();
    }
}

// A lock the system refuses itself (EPERM, ENOSYS from a container's
// filter: flock refuses no open file so) refuses the run naming the call
// refused and the system's words, with no word of what stands at the
// name; a lock taken on a FUSE mount is warned of once for its file
// system, and again in the run's last lines.
TEST_F(RunLocks, ARefusedLockCallIsNamedAndAFuseMountWarnedOfOnce)
{
    for (const int error : {EPERM, ENOSYS}) {
        SCOPED_TRACE(error);
        startRun();
        clearOutput();
        detail::failRunLocksWith(error);
        ErrMsg err;
        takeRunLock("r.sl4", err);
        EXPECT_EQ(err.trimmed(), std::string("E-Cannot lock r.sl4.lock: flock refused (") + std::strerror(error) + ")");
        EXPECT_TRUE(terminalHas(std::string("the system refuses the call flock (") + std::strerror(error) + ")"))
            << terminalText();
        EXPECT_TRUE(terminalHas("A run needs file locks (flock)")) << terminalText();
        EXPECT_FALSE(terminalHas("Remove what stands")) << terminalText();
        EXPECT_FALSE(holdsRunLock("r.sl4"));
    }
    detail::failRunLocksWith(0);
    startRun();
    clearOutput();
    detail::seeFuseMounts(true);
    ErrMsg err;
    takeRunLocks({{RunNameKind::solution, "f.sl4"}, {RunNameKind::updatedData, "f-upd.har"}}, err);
    detail::seeFuseMounts(false);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(holdsRunLock("f.sl4"));
    const std::string said = terminalText();
    EXPECT_EQ(std::count(said.begin(), said.end(), '%'), 2) << said;   // one " %% Warning:" line
    EXPECT_TRUE(terminalHas("is a FUSE mount")) << said;
    EXPECT_TRUE(terminalHas("may not be kept apart")) << said;
    EXPECT_EQ(runLockWarnings().size(), 1u);
    EXPECT_NE(runLockWarnings().front().find("is a FUSE mount: its locks may keep apart only the runs that reach it"),
              std::string::npos);
}

// The other ways to a FUSE mount's files the warning names, for what the
// mount is: another machine's files, a disk this machine's driver reads
// (exFAT, NTFS: no server), a folder shown again (bindfs).
TEST(FuseOtherWays, SayWhatTheMountIs)
{
    struct Case {
        const char* source;   // as /proc/self/mountinfo records it
        const char* ways;
    };
    const Case cases[] = {
        {"me@host:/data", "on the machine that serves 'me@host:/data', or through another mount"},
        {"/dev/sdb1", "through another mount of '/dev/sdb1'"},
        {"/srv/lower", "in '/srv/lower' itself, or through another mount"},
        {"fusefs", "through another mount"},
        {"", "through another mount"},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::fuseOtherWays(c.source), c.ways) << c.source;
}

}  // namespace
}  // namespace services
