// A work file the run writes in place is made new: an earlier file of its
// name is deleted, with the line that says so whatever the file-opening
// echo, and the file is created exclusively, so that it is a file of its
// own.  A dead run's journal that lists the earlier file can then never
// take the new one for its own.  Another user's file at the name stays.
#include "services/fileopen.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class NewInPlace : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        // The line is said whatever the echo: the work files are opened
        // with it off.
        zvsefo(0);
    }
    int newUnit()
    {
        ErrMsg err;
        int unit = 0;
        zvunit("new", unit, err);
        EXPECT_TRUE(err.blank()) << err.text();
        return unit;
    }
    // Opens the name as a new text work file on the unit.
    bool open(int unit, const std::string& name, IoStatus& st)
    {
        OpenRequest request;
        request.path = name;
        request.status = FileStatus::New;
        request.form = FileForm::Formatted;
        ErrMsg err;
        const bool ok = openNewInPlace(unit, request, st, err);
        EXPECT_TRUE(err.blank()) << err.text();
        return ok;
    }
    static ino_t inode(const std::string& name)
    {
        struct stat sb {};
        return ::lstat(name.c_str(), &sb) == 0 ? sb.st_ino : 0;
    }
    static std::string deletedLine(const std::string& name) { return "(Existing file '" + name + "' has been deleted.)"; }
};

// What is at the name decides: nothing (made, no line); a file (deleted
// with the line, the new one another inode and empty); a link (the link
// goes, its target stays as it was); a folder, or a file the run has open
// on another unit (refused, left as it is, no line).
TEST_F(NewInPlace, WhatIsAtTheNameGoesWithALineOrTheOpenIsRefused)
{
    std::ofstream("target.txt") << "the user's";
    std::ofstream("onunit.swk") << "open here";
    const int other = newUnit();
    {
        OpenRequest held;
        held.path = "onunit.swk";
        held.status = FileStatus::Old;
        held.action = FileAction::Read;
        IoStatus st;
        ASSERT_TRUE(openUnit(other, held, st)) << st.message;
    }
    struct Case {
        const char* name;
        void (*plant)(const char*);
        bool opens;
        bool said;
    };
    const Case cases[] = {
        {"none.swk", [](const char*) {}, true, false},
        {"file.swk", [](const char* n) { std::ofstream(n) << "an earlier run's"; }, true, true},
        {"link.swk", [](const char* n) { fs::create_symlink("target.txt", n); }, true, true},
        {"folder.swk", [](const char* n) { fs::create_directory(n); }, false, false},
        {"onunit.swk", [](const char*) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant(c.name);
        // Held open, the earlier file keeps its inode: the new one cannot
        // be given it again.
        const int earlier = ::open(c.name, O_RDONLY | O_CLOEXEC);
        const ino_t before = inode(c.name);
        clearOutput();
        const int unit = newUnit();
        IoStatus st;
        EXPECT_EQ(open(unit, c.name, st), c.opens) << st.message;
        EXPECT_EQ(terminalHas(deletedLine(c.name)), c.said) << terminalText();
        if (c.opens) {
            struct stat sb {};
            ASSERT_EQ(::lstat(c.name, &sb), 0);
            EXPECT_TRUE(S_ISREG(sb.st_mode));
            EXPECT_EQ(sb.st_size, 0);
            // (A link's own inode is free again once it is gone.)
            if (before != 0 && !std::string_view(c.name).starts_with("link")) {
                EXPECT_NE(sb.st_ino, before);
            }
            EXPECT_TRUE(closeUnit(unit, false, st)) << st.message;
        } else {
            EXPECT_EQ(inode(c.name), before);
        }
        if (earlier >= 0) ::close(earlier);
    }
    EXPECT_EQ(readFileBytes("target.txt"), "the user's");
    EXPECT_EQ(readFileBytes("onunit.swk"), "open here");
}

// A temporary name the run reserved is taken over as it is: its empty file
// was made for it, exclusively; nothing is said.
TEST_F(NewInPlace, AReservedTemporaryNameIsTakenOverSilently)
{
    ErrMsg err;
    std::string name(512, ' ');
    zvtmpn(".rdt", name, err);
    ASSERT_TRUE(err.blank()) << err.text();
    const std::string reserved(trimmedView(name));
    const ino_t before = inode(reserved);
    ASSERT_NE(before, 0u);
    clearOutput();
    const int unit = newUnit();
    IoStatus st;
    ASSERT_TRUE(open(unit, reserved, st)) << st.message;
    EXPECT_EQ(inode(reserved), before);
    EXPECT_FALSE(terminalHas("Existing file")) << terminalText();
    EXPECT_FALSE(isReservedTempName(reserved));
    EXPECT_TRUE(closeUnit(unit, false, st)) << st.message;
    EXPECT_FALSE(fs::exists(reserved));
}

// A name the run stages (one of its results) is made afresh under a
// temporary name: the earlier file of the name stays, without a word,
// until the run renames the new one over it.
TEST_F(NewInPlace, AStagedResultsEarlierFileStays)
{
    std::ofstream("results.har") << "the earlier run's";
    stageResult("results.har");
    const int unit = newUnit();
    IoStatus st;
    ASSERT_TRUE(open(unit, "results.har", st)) << st.message;
    EXPECT_EQ(readFileBytes("results.har"), "the earlier run's");
    EXPECT_FALSE(terminalHas("Existing file")) << terminalText();
    EXPECT_TRUE(closeUnit(unit, false, st)) << st.message;
    EXPECT_EQ(readFileBytes("results.har"), "the earlier run's");
}

// Run X was killed with its work file listed; run Z, this process, has
// begun its clean-up of X's journal (it holds the journal's lock) when run
// Y makes its own work file of that name: Y cannot sweep the journal,
// deletes X's file with the line and makes its own.  When Z goes on, the
// journal does not prove Y's file X's: it stays, and the journal goes.  (A
// file opened in place over X's kept X's inode and time of making, and Z
// deleted the live run's file.)
TEST_F(NewInPlace, AWorkFileMadeOverADeadRunsListedFileIsNotTheDeadRunsFile)
{
    const pid_t x = ::fork();
    ASSERT_GE(x, 0);
    if (x == 0) {
        startRunJournal();
        std::ofstream("korvane.swk") << "run X's";
        services::testing::listMadeFile("korvane.swk");
        ::raise(SIGKILL);
    }
    ASSERT_EQ(::waitpid(x, nullptr, 0), x);
    std::string journal;
    for (const auto& e : fs::directory_iterator("."))
        if (isJournalName(e.path().filename().string())) journal = e.path().string();
    ASSERT_FALSE(journal.empty());
    ASSERT_EQ(readJournal(readFileBytes(journal)).count("korvane.swk"), 1u);
    // Held open (as a reader of X's file may), X's file keeps its inode
    // number from the new file: only the way the file is made decides.
    const int xFile = ::open("korvane.swk", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(xFile, 0);
    const int zHold = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zHold, 0);
    ASSERT_EQ(::flock(zHold, LOCK_EX), 0);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t y = ::fork();
    ASSERT_GE(y, 0);
    if (y == 0) {
        ::close(ready[0]);
        startRunJournal();
        const int unit = newUnit();
        IoStatus st;
        const bool made = open(unit, "korvane.swk", st);
        // Z's lock is Z's alone from here.
        ::close(zHold);
        const std::string bytes = "run Y's";
        const bool written = made && unitFile(unit)->writeLine(bytes, st) && unitFile(unit)->flush(st);
        const char said = !written ? 'f' : terminalHas(deletedLine("korvane.swk")) ? 'y' : 'n';
        (void)!::write(ready[1], &said, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(said, 'y') << "f: Y could not make its file; n: it said nothing of X's";
    ::close(zHold);
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_EQ(readFileBytes("korvane.swk"), "run Y's\n");
    EXPECT_FALSE(fs::exists(journal));
    ::close(xFile);
    (void)::kill(y, SIGKILL);
    (void)::waitpid(y, nullptr, 0);
}

// Another user's file at the name of a work file (a shared project folder,
// a sticky one as /tmp): one that user owns, a link of that user's, or a
// file of this user's that that user's run's journal lists.  The run
// deletes none of them: the open is refused with whose it is, no line says
// a file was deleted, and each stays as it was.  Made with another owner,
// which only a process that may change owners can do.
TEST_F(NewInPlace, AnotherUsersFileAtTheNameStaysAndTheOpenIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making a file of another user's needs a process that may change owners";
    constexpr uid_t kOther = 54321;
    const std::string journal = services::testing::plantDeadRunFiles(".", {"listed.swk"});
    ASSERT_EQ(::chown(journal.c_str(), kOther, kOther), 0);
    std::ofstream("owned.swk") << "the other user's";
    ASSERT_EQ(::chown("owned.swk", kOther, kOther), 0);
    fs::create_symlink("owned.swk", "link.swk");
    ASSERT_EQ(::lchown("link.swk", kOther, kOther), 0);
    struct Case {
        const char* name;
        std::string whose;
    };
    const std::string owner = userText(kOther);
    const Case cases[] = {
        {"owned.swk", "it belongs to " + owner},
        {"link.swk", "it belongs to " + owner},
        {"listed.swk", "the journal '" + fs::path(journal).filename().string() + "' of a run of " + owner + " lists it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ino_t before = inode(c.name);
        const std::string bytes = readFileBytes(c.name);
        clearOutput();
        const int unit = newUnit();
        IoStatus st;
        EXPECT_FALSE(open(unit, c.name, st));
        EXPECT_EQ(st.code, kAnotherUsersFile);
        EXPECT_EQ(st.message, "It is another user's file: " + c.whose + "; this run does not delete it");
        EXPECT_FALSE(terminalHas(deletedLine(c.name))) << terminalText();
        EXPECT_EQ(inode(c.name), before);
        EXPECT_EQ(readFileBytes(c.name), bytes);
        EXPECT_EQ(unitFile(unit), nullptr);
    }
}

}  // namespace
}  // namespace services
