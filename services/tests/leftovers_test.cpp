// Work files under temporary names ("zvxx1.e2k" ...) name no process: a
// run lists each it makes in its journal, as every work file, and a later
// run removes one only when a dead run's journal proves it that run's.  A
// file of such a name that no journal lists stays.
#include "services/leftovers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/signalcleanup.hpp"
#include "services/tests/support/iofault_scope.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

std::size_t count(const std::string& text, const std::string& piece);
std::string fileText(const std::string& path);
std::string deadJournal();

class TemporaryNames : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
    static void write(const std::string& name, const std::string& text = "bytes") { std::ofstream(name) << text; }
};

TEST_F(TemporaryNames, AreTheNamesTheReservationMakes)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {{"zvxx1.e2k", true}, {"zvxx9.rdt", true}, {"zvx10.el2", true}, {"zvx99.log", true},
                          {"zvxxx.w5k", false}, {"zvxx0.e2k", false}, {"zvx09.e2k", false}, {"zvxx1e2k", false},
                          {"zvxx1.", false},    {"zvxy1.e2k", false}, {"korvane.e2k", false}};
    for (const Case& c : cases) EXPECT_EQ(isTemporaryName(c.name), c.temporary) << c.name;
}

// No journal lists them: each stays as it is, whatever its name; the
// regular files of the names of work files a run never keeps are named
// once (they look like a killed run's), a temporary log (a run's log) and
// a directory are not; a symbolic link of such a name, or of a staged
// temporary's or a journal's, is named once as a link.
TEST_F(TemporaryNames, AFileOfATemporaryNameThatNoJournalListsStays)
{
    std::vector<std::string> named;
    for (const std::string_view suffix : kNeverKeptTemporary)
        for (const char* stem : {"zvxx1", "zvx42"}) named.push_back(stem + std::string(suffix));
    for (const std::string& name : named) write(name, "the user's " + name);
    write("zvxx3.log", "a run's log");
    write("target");
    const std::vector<std::string> links = {"zvxx4.e2k", "out.har.zvnew1-1", "zvrun1-1.jnl"};
    for (const std::string& link : links) fs::create_symlink("target", link);
    fs::create_directory("zvxx5.e2k");
    std::map<std::string, ino_t> before;
    for (const auto& e : fs::directory_iterator(".")) {
        struct stat sb {};
        ASSERT_EQ(::lstat(e.path().c_str(), &sb), 0);
        before[e.path().filename().string()] = sb.st_ino;
    }
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_EQ(removeDeadRunFilesAgain("."), 0);
    for (const auto& [name, ino] : before) {
        struct stat sb {};
        ASSERT_EQ(::lstat(name.c_str(), &sb), 0) << name;
        EXPECT_EQ(sb.st_ino, ino) << name;
    }
    for (const std::string& name : named) EXPECT_EQ(fileText(name), "the user's " + name);
    const std::string said = terminalText();
    for (const std::string& name : named)
        EXPECT_EQ(count(said, "(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)"), 1u)
            << name << "\n" << said;
    EXPECT_EQ(count(said, "looks like an unfinished run's file"), named.size()) << said;
    for (const std::string& link : links)
        EXPECT_EQ(count(said, "(The link '" + link + "' has the name of a run's file; it is no run's, and it is left as "
                                                     "it is.)"),
                  1u)
            << link << "\n" << said;
}

// Another run's temporary, listed in its journal as it reserves it: kept
// while the run lives (its process number may mean nothing here), removed
// once it has been killed; this run's own, a name further on, stays.
TEST_F(TemporaryNames, AnotherRunsTemporaryGoesOnlyOnceItIsDead)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        startRunJournal();
        std::string name = blanks(512);
        ErrMsg err;
        zvtmpn(".e2k", name, err);
        const char c = err.blank() && trimmed(name) == "zvxx1.e2k" ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_TRUE(fs::exists("zvxx1.e2k"));
    std::string name = blanks(512);
    ErrMsg err;
    zvtmpn(".e2k", name, err);
    EXPECT_EQ(trimmed(name), "zvxx2.e2k");
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    startRun();
    enterTempDir();
    EXPECT_EQ(removeDeadRunFiles("."), 1);
    EXPECT_FALSE(fs::exists("zvxx1.e2k"));
    EXPECT_TRUE(fs::exists("zvxx2.e2k"));
}

// A process that lists the file in its journal, as a run that made it or
// took it over does, and then waits to be killed.
pid_t listingProcess(const std::string& name)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        startRunJournal();
        journalRunFile(name);
        const char c = runJournalFiles().size() == 1 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool listed = child > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    return listed ? child : -1;
}

// A file that a dead run's journal lists and a live run's journal lists
// too (a servant killed once it had handed its version of the data over
// to its master, which lists it; a master killed once it had taken its
// live servant's over): the live run's, whether the live journal is the
// sweeping run's own (a master's sweep once its servants have ended) or
// another process's (another run in the folder).  It stays.  The dead
// journal goes where the sweeping run has taken the file over; where
// another live run lists it, it stays with the file, named, and goes with
// it once that run has ended too.
TEST_F(TemporaryNames, AFileALiveJournalListsStaysWhateverADeadOneSays)
{
    for (const bool liveHere : {true, false}) {
        SCOPED_TRACE(liveHere ? "the sweeping run's journal" : "another run's journal");
        startRun();
        enterTempDir();
        write("basedata-upd.ud6", "the master's version");
        const pid_t dead = listingProcess("basedata-upd.ud6");
        ASSERT_GT(dead, 0);
        pid_t live = -1;
        if (liveHere) {
            startRunJournal();
            journalRunFile("basedata-upd.ud6");
            ASSERT_EQ(runJournalFiles().size(), 1u);
        } else {
            live = listingProcess("basedata-upd.ud6");
            ASSERT_GT(live, 0);
        }
        ASSERT_EQ(::kill(dead, SIGKILL), 0);
        ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
        EXPECT_EQ(removeDeadRunFiles("."), 0);
        EXPECT_EQ(fileText("basedata-upd.ud6"), "the master's version");
        const std::string deadJournal = "zvrun" + std::to_string(dead) + "-1.jnl";
        EXPECT_EQ(fs::exists(deadJournal), !liveHere);
        if (live > 0) {
            EXPECT_TRUE(fs::exists("zvrun" + std::to_string(live) + "-1.jnl"));
            EXPECT_EQ(count(terminalText(), "(The journal '" + deadJournal +
                                                "' of a run that has ended stays: its file 'basedata-upd.ud6' is "
                                                "listed by a run that is still running.)"), 1u)
                << terminalText();
            ASSERT_EQ(::kill(live, SIGKILL), 0);
            ASSERT_EQ(::waitpid(live, nullptr, 0), live);
            startRun();
            enterTempDir();
            EXPECT_EQ(removeDeadRunFiles("."), 1);
            EXPECT_FALSE(fs::exists("basedata-upd.ud6"));
            EXPECT_FALSE(fs::exists(deadJournal));
            EXPECT_FALSE(fs::exists("zvrun" + std::to_string(live) + "-1.jnl"));
        }
    }
}

}  // namespace
}  // namespace services

namespace services {
namespace {

namespace fs = std::filesystem;

// A journal's text as a run writes it ("+ device inode birth name", "-
// name"), and what a reader of a damaged one makes of it: the files listed
// and not yet given up (inode and birth here), nothing outside the folder.
TEST(RunJournalText, ListsTheFilesNotGivenUp)
{
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::pair<unsigned long long, unsigned long long>> files;
    };
    const Case cases[] = {
        {"listed", "+ 1 2 7 a.har.zvnew5-1\n+ 1 3 0 run.cdk\n", {{"a.har.zvnew5-1", {2, 7}}, {"run.cdk", {3, 0}}}},
        {"given up", "+ 1 2 7 a\n+ 1 3 7 b\n- a\n", {{"b", {3, 7}}}},
        {"listed again", "+ 1 2 7 a\n- a\n+ 1 9 8 a\n", {{"a", {9, 8}}}},
        {"cut last line", "+ 1 2 7 a\n+ 1 3 7 b", {{"a", {2, 7}}}},
        {"cut give-up", "+ 1 2 7 a\n- a", {{"a", {2, 7}}}},
        {"outside the folder", "+ 1 2 7 ../x\n+ 1 2 7 /etc/x\n+ 1 2 7 ..\n+ 1 2 7 .\n", {}},
        {"damaged", "+ x 2 7 a\n+ 1 2 a\n+ 1 2 7\n* 1 2 7 a\n+1 2 7 a\n\n+ -1 2 7 a\n+ 1 2 a\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::pair<unsigned long long, unsigned long long>> got;
        for (const auto& [name, e] : readJournal(c.text)) got[name] = {e.ino, e.birth};
        EXPECT_EQ(got, c.files);
    }
    // The journal's own line: first, whole, of the form; it lists no file.
    struct OwnCase {
        const char* text;
        bool own;
        unsigned long long ino;
    };
    const OwnCase own[] = {{"= 1 2 7\n+ 1 3 7 a\n", true, 2},
                           {"= 1 2 0\n", true, 2},
                           {"= 1 2 7", false, 0},
                           {"= 1 2\n", false, 0},
                           {"= 1 2 7 a\n", false, 0},
                           {"+ 1 3 7 a\n= 1 2 7\n", false, 0},
                           {"the user's notes\n", false, 0},
                           {"", false, 0}};
    for (const OwnCase& c : own) {
        SCOPED_TRACE(c.text);
        JournalEntry e;
        EXPECT_EQ(readJournalOwnLine(c.text, e), c.own);
        if (c.own) {
            EXPECT_EQ(e.ino, c.ino);
        }
        EXPECT_EQ(readJournal(c.text).count("7"), 0u);
    }
    JournalEntry back;
    EXPECT_TRUE(readJournalOwnLine(journalOwnLine(JournalEntry{5, 6, 9}), back));
    EXPECT_EQ(back.birth, 9u);
    for (const char* name : {"zvrun1-1.jnl", "zvrun4711-12.jnl"}) EXPECT_TRUE(isJournalName(name)) << name;
    for (const char* name : {"zvrun1.jnl", "zvrun-1.jnl", "zvrun1-1.jnlx", "xzvrun1-1.jnl", "zvrun1-a.jnl"})
        EXPECT_FALSE(isJournalName(name)) << name;
    for (const char* name : {"a.har.zvnew1-1", "mynotes.txt.zvnew4567-1"}) EXPECT_TRUE(looksStaged(name)) << name;
    for (const char* name : {".zvnew1-1", "a.har.zvnew1", "a.har.zvnew1-x", "a.har.failed"})
        EXPECT_FALSE(looksStaged(name)) << name;
}

// A clean-up held in another process (holdCleanerBeforeItsFirstMove).
struct HeldCleaner {
    pid_t pid = -1;
    std::string aside;
};

// Another run, in a process of its own: it lists its files in its journal
// and then either lives (holding the journal's lock) until the test lets
// it go, or is killed at once, as SIGKILL leaves a run.
class RunJournals : public TemporaryNames {
protected:
    // A clean-up of the folder in another process, held by the fault seam right
    // before its first move aside (its journal lists the aside name by then):
    // its process (-1 when it could not be started or held) and the aside
    // name.  `said`: a file where it writes its lines once it is let go on.
    HeldCleaner holdCleanerBeforeItsFirstMove(const std::string& said = {})
    {
        HeldCleaner held;
        const pid_t cleaner = ::fork();
        if (cleaner < 0) return held;
        if (cleaner == 0) {
            ::setenv("ZV_IO_FAULT", "unlink:1:stop", 1);
            detail::rereadIoFault();
            (void)removeDeadRunFiles(".");
            if (!said.empty()) std::ofstream(said) << terminalText();
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(cleaner, &status, WUNTRACED) != cleaner || !WIFSTOPPED(status)) return held;
        held.pid = cleaner;
        for (const auto& [name, id] : readJournal(fileText("zvrun" + std::to_string(cleaner) + "-1.jnl")))
            if (looksSetAside(name)) held.aside = name;
        return held;
    }
    void TearDown() override
    {
        if (child_ > 0) {
            (void)::kill(child_, SIGKILL);
            (void)::waitpid(child_, nullptr, 0);
        }
        TemporaryNames::TearDown();
    }
    // The other run makes `made` (each listed), gives up `givenUp` (kept
    // where it is), and then stays alive or dies.
    void otherRun(const std::vector<std::string>& made, const std::vector<std::string>& givenUp, bool dies)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            startRunJournal();
            for (const std::string& name : made) {
                std::ofstream(name) << "the other run's";
                services::testing::listMadeFile(name);
            }
            for (const std::string& name : givenUp) forgetSignalCleanupFile(name);
            if (dies) ::raise(SIGKILL);
            const char c = 'y';
            (void)!::write(ready[1], &c, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        if (!dies) {
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
        }
        ::close(ready[0]);
        if (dies) {
            ASSERT_EQ(::waitpid(child_, nullptr, 0), child_);
            child_ = 0;
        }
    }
    void killOtherRun()
    {
        ASSERT_EQ(::kill(child_, SIGKILL), 0);
        ASSERT_EQ(::waitpid(child_, nullptr, 0), child_);
        child_ = 0;
    }
    // A new run of this process: a folder is swept once a run.
    void nextRun()
    {
        startRun();
        enterTempDir();
    }
    // The folder's names, but for this run's own journal, where a clean-up
    // lists the names it moves files aside to.
    static std::vector<std::string> folder()
    {
        std::vector<std::string> own;
        for (const std::string& j : runJournalFiles()) own.push_back(fs::path(j).filename().string());
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("."))
            if (std::find(own.begin(), own.end(), e.path().filename().string()) == own.end())
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    pid_t child_ = 0;
};

using JournalFault = testing::IoFaultScope;

// How often a piece stands in a text.
std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A live run's files stay, whatever their names say (its process number
// may mean nothing here: another PID namespace, another machine); once it
// has died they go, and its journal with them.
TEST_F(RunJournals, ALiveRunsFilesStayADeadRunsGo)
{
    otherRun({"out.har.zvnew1-1", "run.cdk", "zvxx1.exs"}, {}, false);
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    for (const char* name : {"out.har.zvnew1-1", "run.cdk", "zvxx1.exs"}) EXPECT_TRUE(fs::exists(name)) << name;
    // Its staged file is accounted for: nothing is said of it.
    EXPECT_EQ(terminalText().find("looks like an unfinished run's file"), std::string::npos) << terminalText();
    killOtherRun();
    nextRun();
    EXPECT_EQ(removeDeadRunFiles("."), 3);
    EXPECT_EQ(folder(), std::vector<std::string>{});
}

// What a dead run's journal cannot prove its own stays: a file it gave up
// (a failed run's kept file), a file put in the place of one it listed
// (another inode), one held locked by a live process, and files that only
// look like a run's; each of the staged-looking ones is named, once.
TEST_F(RunJournals, OnlyWhatTheJournalProvesGoes)
{
    otherRun({"kept.sl4.zvnew1-1", "replaced.cdk", "held.e2k", "gone.har.zvnew1-2"}, {"kept.sl4.zvnew1-1"}, true);
    // Made before the listed one goes, so that it cannot take its inode
    // (which, within one tick of the clock that stamps the time of making,
    // would be the file listed again).
    std::ofstream("replaced.cdk.new") << "the user's";
    fs::rename("replaced.cdk.new", "replaced.cdk");
    const int held = ::open("held.e2k", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    std::ofstream("mynotes.txt.zvnew4567-1") << "the user's";
    std::ofstream("report.css") << "the user's";
    EXPECT_EQ(removeDeadRunFiles("."), 1);
    EXPECT_FALSE(fs::exists("gone.har.zvnew1-2"));
    std::vector<std::string> left = folder();
    // The journal stays while a file it lists is held.
    ASSERT_EQ(left.size(), 6u) << ::testing::PrintToString(left);
    EXPECT_TRUE(isJournalName(left.back())) << left.back();
    const std::string journalName = left.back();
    left.pop_back();
    EXPECT_EQ(left, (std::vector<std::string>{"held.e2k", "kept.sl4.zvnew1-1", "mynotes.txt.zvnew4567-1",
                                              "replaced.cdk", "report.css"}));
    const std::string said = terminalText();
    for (const char* name : {"kept.sl4.zvnew1-1", "mynotes.txt.zvnew4567-1"}) {
        const std::string line = std::string("(The file '") + name + "' looks like an unfinished run's file; it is left as it is.)";
        const auto at = said.find(line);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said twice: " << said;
    }
    EXPECT_EQ(said.find("replaced.cdk"), std::string::npos) << said;
    // Which journal stays, and why, once.
    const std::string stays = "(The journal '" + journalName + "' of a run that has ended stays: its file 'held.e2k' is in use by another process.)";
    EXPECT_EQ(count(said, "of a run that has ended stays"), 1u) << said;
    EXPECT_NE(said.find(stays), std::string::npos) << said;
    // Once unheld, the held file goes too, and then the journal.
    ::close(held);
    nextRun();
    EXPECT_EQ(removeDeadRunFiles("."), 1);
    EXPECT_EQ(folder(), (std::vector<std::string>{"kept.sl4.zvnew1-1", "mynotes.txt.zvnew4567-1", "replaced.cdk",
                                                  "report.css"}));
}

// A "- name" line that cannot be written, in a run that keeps
// "kept.sl4.zvnew1-1" where it is and still holds "work.cdk" at its end:
// what the run's journal lists then, what the run's end says, and what the
// next run in the folder removes agree.  One failure: the journal is
// replaced by one without the file.  A read-only file system (EROFS from
// that write on, removals too): the journal still lists it, the run's end
// says that the next run removes what it lists, and it does (that it may,
// where the journal cannot be flushed to the disk).  A journal that only
// its removal fails leaves nothing the next run removes.
TEST_F(RunJournals, WhatTheJournalStillListsIsWhatTheLinesSay)
{
    if (!testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    struct Case {
        const char* name;
        const char* fault;   // journal operations: its own line 1, "+ kept" 2, "+ work" 3, "- kept" 4, then "- work" or the removal
        bool giveUpWork;
        bool stillLists;     // the journal lists the kept file after it was given up
        std::vector<std::string> said;
        std::vector<std::string> afterNextRun;
        bool noBirthTimes = false;   // a file system that tells no time of making: no later run can prove it
    };
    const std::string stays = "(This run's journal 'zvrun" + std::to_string(::getpid()) + "-1.jnl' cannot be removed (Read-only file system)";
    const Case cases[] = {
        {"no fault", "", false, false, {}, {"kept.sl4.zvnew1-1", "work.cdk"}},
        {"one write fails", "journal:4:EIO", false, false, {}, {"kept.sl4.zvnew1-1", "work.cdk"}},
        {"read-only from the give-up", "journal:4:EROFS", false, true,
         {stays + "; the next run in this folder removes the files it still lists.)",
          "(The file 'work.cdk' is left, and this run's journal still lists it: the next run in this folder removes "
          "it.)"},
         {}},
        {"only the removal fails", "journal:6:EROFS", true, false,
         {stays + "; it lists none of the run's files, and a later run in this folder removes it.)"},
         {"kept.sl4.zvnew1-1", "work.cdk"}},
        // The journal's flush (its descriptor's, then its folder's) fails as
        // the run's end says what it lists: it may have lost its lines.
        {"read-only, its flush fails", "journal:4:EROFS,fsync:1:EIO", false, true,
         {stays + "; the next run in this folder may remove the files it still lists.)",
          "(The file 'work.cdk' is left, and this run's journal still lists it: the next run in this folder may "
          "remove it.)"},
         {}},
        {"read-only, its folder's flush fails", "journal:4:EROFS,fsync:2:EIO", false, true,
         {stays + "; the next run in this folder may remove the files it still lists.)",
          "(The file 'work.cdk' is left, and this run's journal still lists it: the next run in this folder may "
          "remove it.)"},
         {}},
        {"only the removal fails, and its flush", "journal:6:EROFS,fsync:1:EIO", true, false,
         {stays + "; it lists none of the run's files, and a later run in this folder may remove it.)"},
         {"kept.sl4.zvnew1-1", "work.cdk"}},
        // Where nothing can prove it this run's, no later run removes it.
        {"no time of making, only the removal fails", "journal:6:EROFS", true, false,
         {stays + "; it cannot prove itself this run's journal on this file system, so each later run in this folder "
                  "names it and removes none.)"},
         {},
         true},
        {"no time of making, read-only from the give-up", "journal:4:EROFS", false, true,
         {stays + "; it cannot prove itself this run's journal on this file system, so each later run in this folder "
                  "names it and the files it still lists and removes none.)",
          "(The file 'work.cdk' is left, and this run's journal still lists it: no later run removes it.)"},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        clearOutput();
        detail::setNoBirthTimes(c.noBirthTimes);
        startRunJournal();
        for (const char* name : {"kept.sl4.zvnew1-1", "work.cdk"}) {
            std::ofstream(name) << "the run's";
        }
        std::string journal;
        {
            const JournalFault fault(c.fault);
            for (const char* name : {"kept.sl4.zvnew1-1", "work.cdk"}) services::testing::listMadeFile(name);
            ASSERT_EQ(runJournalFiles().size(), 1u);
            forgetSignalCleanupFile("kept.sl4.zvnew1-1");
            if (c.giveUpWork) forgetSignalCleanupFile("work.cdk");
            EXPECT_EQ(runJournalStillLists("kept.sl4.zvnew1-1"), c.stillLists);
            // What a later run would read now.
            journal = runJournalFiles().front();
            EXPECT_EQ(readJournal(fileText(journal)).count("kept.sl4.zvnew1-1"), c.stillLists ? 1u : 0u);
            forgetSignalCleanupFiles();
        }
        const std::string said = terminalText();
        for (const std::string& line : c.said) EXPECT_EQ(count(said, line), 1u) << line << "\n" << said;
        EXPECT_EQ(count(said, "may remove"), std::string(c.fault).find("fsync:") != std::string::npos ? c.said.size() : 0u)
            << said;
        if (c.said.empty()) {
            EXPECT_FALSE(fs::exists(journal)) << said;
        }
        // The kept file was said to go with the next run in the lines of its
        // keeping (stagedfiles), not again here.
        EXPECT_EQ(count(said, "kept.sl4.zvnew1-1"), 0u) << said;
        detail::setNoBirthTimes(false);
        if (!c.noBirthTimes) {
            nextRun();
            (void)removeDeadRunFiles(".");
            EXPECT_EQ(folder(), c.afterNextRun);
        }
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    }
}

// A line listing a file that cannot be written: the file is listed again
// in a new journal of the run (its own line too failing once: another
// journal is made), or, where no journal can take it (read-only from that
// line on), the run says once that a kill would leave it.
TEST_F(RunJournals, AListingThatFailsIsMadeAgainOrNamed)
{
    if (!testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    struct Case {
        const char* name;
        const char* fault;   // journal operations: its own line 1, "+ work" 2
        bool listed;
    };
    const Case cases[] = {
        {"the line fails once", "journal:2:EIO", true},
        {"the journal's own line fails once", "journal:1:ENOSPC", true},
        {"read-only from the line", "journal:2:EROFS", false},
    };
    const std::string line = "(The file 'work.cdk' cannot be listed in this run's journal (";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        clearOutput();
        startRunJournal();
        std::ofstream("work.cdk") << "the run's";
        {
            const JournalFault fault(c.fault);
            services::testing::listMadeFile("work.cdk");
            services::testing::listMadeFile("work.cdk");
            // What a later run would find, were the run killed now.
            bool listed = false;
            for (const auto& e : fs::directory_iterator(".")) {
                const std::string name = e.path().filename().string();
                JournalEntry own;
                JournalEntry id;
                const std::string text = fileText(name);
                if (isJournalName(name) && readJournalOwnLine(text, own) && leafIdentity(AT_FDCWD, name, id) &&
                    own.ino == id.ino && own.birth == id.birth)
                    listed = listed || readJournal(text).count("work.cdk") == 1;
            }
            EXPECT_EQ(listed, c.listed);
            const std::string said = terminalText();
            EXPECT_EQ(count(said, line), c.listed ? 0u : 1u) << said;
            forgetSignalCleanupFiles();
        }
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    }
}

// Where the file system does not tell when a file was made, an inode number
// proves nothing (ext2 gives it to the next file at once), a journal's own
// included: a copy of a dead run's journal put back at its name (played by
// a journal-form file whose own line gives its inode, with no time of
// making), a killed run's journal there, and a journal that proves itself
// but lists its files without a time of making each remove nothing and go
// nowhere.  Every file listed and the journal stay, and each run names
// each of them once (the journal that proves itself with why), and says
// once for the folder why.
TEST_F(RunJournals, WithoutTimesOfMakingNothingIsRemovedAndAllIsNamed)
{
    struct NoBirthTimes {
        explicit NoBirthTimes(bool none) { detail::setNoBirthTimes(none); }
        ~NoBirthTimes() { detail::setNoBirthTimes(false); }
        NoBirthTimes(const NoBirthTimes&) = delete;
        NoBirthTimes& operator=(const NoBirthTimes&) = delete;
    };
    // And a journal that cannot prove itself where times of making are
    // told: its own line gives another inode (a file system that changes a
    // file's inode number as it grows), or no time of making (written where
    // none was told, read where one is).  Never acted on, only named.
    enum class Made { copyAtItsInode, killedRun, filesWithoutTimes, ownLineOtherInode, ownLineWithoutTimes };
    const Made made[] = {Made::copyAtItsInode, Made::killedRun, Made::filesWithoutTimes, Made::ownLineOtherInode,
                         Made::ownLineWithoutTimes};
    const std::vector<std::string> files = {"out.har.zvnew1-1", "run.cdk", "zvxx1.log"};
    const std::string folderLine = "(The file system of the folder '" + fs::current_path().string() +
                                   "' does not tell when a file was made, so what a killed run left there cannot be "
                                   "proved its own: this run removes none of it as a killed run's.)";
    for (const Made m : made) {
        SCOPED_TRACE(static_cast<int>(m));
        nextRun();
        clearOutput();
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        const bool noTimes = m == Made::copyAtItsInode || m == Made::killedRun;
        const NoBirthTimes none(noTimes);
        if (m == Made::killedRun) {
            otherRun(files, {}, true);
        } else {
            // The journal's own line, then its files', each without a time of
            // making.
            std::string listed;
            for (const std::string& name : files) {
                std::ofstream(name) << "the user's";
                JournalEntry id;
                ASSERT_TRUE(leafIdentity(AT_FDCWD, name, id));
                id.birth = 0;
                listed += "+ " + std::to_string(id.dev) + " " + std::to_string(id.ino) + " 0 " + name + "\n";
            }
            std::ofstream("zvrun1-1.jnl") << "";
            JournalEntry own;
            ASSERT_TRUE(leafIdentity(AT_FDCWD, "zvrun1-1.jnl", own));
            EXPECT_EQ(own.birth == 0, m == Made::copyAtItsInode);
            if (m == Made::ownLineOtherInode) own.ino += 1;
            if (m == Made::ownLineWithoutTimes) own.birth = 0;
            std::ofstream("zvrun1-1.jnl") << journalOwnLine(own) << listed;
        }
        const std::string journal = deadJournal();
        ASSERT_FALSE(journal.empty());
        std::vector<std::string> all = files;
        all.push_back(journal);
        std::sort(all.begin(), all.end());
        // Each run names each once, however often it sweeps the folder.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "the first run" : "the next run");
            nextRun();
            clearOutput();
            EXPECT_EQ(removeDeadRunFiles("."), 0);
            EXPECT_EQ(removeDeadRunFiles(fs::current_path().string()), 0);
            EXPECT_EQ(removeDeadRunFilesAgain("."), 0);
            EXPECT_EQ(folder(), all);
            const std::string said = terminalText();
            EXPECT_EQ(count(said, folderLine), noTimes || m == Made::filesWithoutTimes ? 1u : 0u) << said;
            // A file of a name a run makes in place is not said to be left:
            // a run that makes that name deletes it as it would any file.
            for (const std::string& name : files)
                EXPECT_EQ(count(said, "(The file '" + name + "' looks like an unfinished run's file; " +
                                          (name == "run.cdk" ? "this run does not remove it as one.)"
                                                             : "it is left as it is.)")),
                          1u)
                    << name << "\n" << said;
            const std::string named =
                m == Made::filesWithoutTimes
                    ? "(The journal '" + journal + "' of a run that has ended stays: its file '" + files.front() +
                          "' cannot be proved its run's.)"
                    : "(The file '" + journal + "' looks like an unfinished run's file; it is left as it is.)";
            EXPECT_EQ(count(said, named), 1u) << said;
            EXPECT_EQ(count(said, "'" + journal + "'"), 1u) << said;
        }
    }
}

// A dead journal that lists a file now another user's (chowned) cannot
// remove it: the journal stays for a later run, and the sweep says which
// journal and why, once.
TEST_F(RunJournals, ADeadJournalThatStaysIsNamedWithWhy)
{
    otherRun({"theirs.cdk"}, {}, true);
    if (::chown("theirs.cdk", 65534, 65534) != 0) GTEST_SKIP() << "no other user's file can be made here";
    const std::vector<std::string> before = folder();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_EQ(removeDeadRunFiles(fs::current_path().string()), 0);
    EXPECT_EQ(folder(), before);
    const std::string said = terminalText();
    EXPECT_EQ(count(said, "(The journal '" + before.back() +
                              "' of a run that has ended stays: its file 'theirs.cdk' is another user's.)"),
              1u)
        << said;
}

// Another user's run's journal and files (chowned), while that run lives
// (its journal held locked) and once it has ended: its files are that
// user's, and none is called an unfinished run's file (a user who may
// remove them, root, would take a live run's files for leftovers); the
// dead journal is named, once, and everything stays.
TEST_F(RunJournals, AnotherUsersRunsFilesAreThatUsersLiveOrDead)
{
    const std::vector<std::string> names = {"theirs.har.zvnew77-1", "zvxx3.e2k"};
    const std::string journal = fs::path(testing::plantDeadRunFiles(".", names)).filename().string();
    for (const std::string& name : std::vector<std::string>{journal, names[0], names[1]})
        if (::chown(name.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "no other user's file can be made here";
    const std::vector<std::string> before = folder();
    for (const bool lives : {true, false}) {
        SCOPED_TRACE(lives ? "its run lives" : "its run has ended");
        nextRun();
        clearOutput();
        const int held = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (lives) {
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        EXPECT_EQ(removeDeadRunFiles("."), 0);
        ::close(held);
        EXPECT_EQ(folder(), before);
        const std::string said = terminalText();
        EXPECT_EQ(count(said, "looks like an unfinished run's file"), 0u) << said;
        EXPECT_EQ(count(said, "(The journal '" + journal +
                                  "' of another user's run that has ended stays, with the files it lists: this run "
                                  "removes only its own user's files.)"),
                  lives ? 0u : 1u)
            << said;
    }
}

// A file of the user's at a name a dead run's journal lists, with the
// inode number listed but made at another time (the file system gave the
// freed number again): no run's, so the run that finds the journal names
// it, as any file that looks like a run's, and removes only the journal.
TEST_F(RunJournals, AUsersFileAtADeadRunsListedInodeIsNamedAtOnce)
{
    const std::string name = "work.har.zvnew1-1";
    const std::string journal = testing::plantDeadRunFiles(".", {name});
    std::string text = fileText(journal);
    const auto line = text.find("+ ");
    const auto space = text.rfind(' ', text.find(" " + name, line));
    ASSERT_NE(line, std::string::npos);
    const std::string birth = text.substr(text.rfind(' ', space - 1) + 1, space - text.rfind(' ', space - 1) - 1);
    text.replace(text.rfind(' ', space - 1) + 1, birth.size(), std::to_string(std::stoull(birth) + 1));
    {
        // Written in place: the journal keeps its inode, and so its own line.
        std::ofstream(journal, std::ios::in | std::ios::out | std::ios::binary) << text;
    }
    nextRun();
    clearOutput();
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_EQ(folder(), std::vector<std::string>{name});
    EXPECT_EQ(count(terminalText(), "(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)"), 1u)
        << terminalText();
}

// The dead run's journal in the folder (not this run's own).
std::string deadJournal()
{
    std::vector<std::string> own;
    for (const std::string& j : runJournalFiles()) own.push_back(fs::path(j).filename().string());
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (isJournalName(name) && std::find(own.begin(), own.end(), name) == own.end()) return name;
    }
    return {};
}

// A clean-up (another process) killed right after it moved a dead run's
// file aside, played by holding it right before its move and making the
// move for it: its journal listed the aside name first, with the identity
// the file there must have, so the next run removes what is there when it
// is that file, and leaves anything else (the user's file, put at the name
// in the moment before the move, which went aside instead) with a line.
TEST_F(RunJournals, ACleanUpKilledAfterItsMoveLeavesOnlyWhatTheNextRunCanProve)
{
    if (!testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    for (const bool usersFile : {false, true}) {
        SCOPED_TRACE(usersFile ? "the user's file went aside" : "the listed file went aside");
        nextRun();
        clearOutput();
        otherRun({"work.cdk"}, {}, true);
        const HeldCleaner held = holdCleanerBeforeItsFirstMove();
        ASSERT_GT(held.pid, 0);
        const pid_t cleaner = held.pid;
        const std::string aside = held.aside;
        ASSERT_FALSE(aside.empty()) << fileText("zvrun" + std::to_string(cleaner) + "-1.jnl");
        if (usersFile) {
            write("mine", "the user's");
            fs::rename("mine", "work.cdk");
        }
        fs::rename("work.cdk", aside);
        int status = 0;
        ASSERT_EQ(::kill(cleaner, SIGKILL), 0);
        ASSERT_EQ(::waitpid(cleaner, &status, 0), cleaner);

        nextRun();
        EXPECT_EQ(removeDeadRunFiles("."), usersFile ? 0 : 1);
        EXPECT_EQ(folder(), usersFile ? std::vector<std::string>{aside} : std::vector<std::string>{});
        const std::string said = terminalText();
        if (usersFile) {
            EXPECT_EQ(fileText(aside), "the user's");
            EXPECT_EQ(count(said, "(The file '" + aside + "' looks like an unfinished run's file; it is left as it is.)"),
                      1u)
                << said;
        }
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    }
}

// A process that keeps a journal (listing "master.txt") and, when the test
// asks, takes a file over as a master takes its servant's version of the
// data (takeOverRunFile: listed while it holds the file locked), then
// lives on; it tells whether it listed it.
struct TakingOver {
    pid_t pid = -1;
    int ask = -1;
    int told = -1;
};

TakingOver startTakingOver(const std::string& name)
{
    TakingOver t;
    int ask[2];
    int told[2];
    if (::pipe(ask) != 0 || ::pipe(told) != 0) return t;
    std::ofstream("master.txt") << "the master's";
    t.pid = ::fork();
    if (t.pid == 0) {
        startRunJournal();
        journalRunFile("master.txt");
        char c = 0;
        c = ::read(ask[0], &c, 1) == 1 && takeOverRunFile(name) ? 'y' : 'n';
        (void)!::write(told[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(ask[0]);
    ::close(told[1]);
    t.ask = ask[1];
    t.told = told[0];
    return t;
}

bool takeOverNow(TakingOver& t)
{
    char c = 'y';
    return ::write(t.ask, &c, 1) == 1 && ::read(t.told, &c, 1) == 1 && c == 'y';
}

void endTakingOver(TakingOver& t)
{
    (void)::kill(t.pid, SIGKILL);
    (void)::waitpid(t.pid, nullptr, 0);
    ::close(t.ask);
    ::close(t.told);
}

// What is live is read when a file is removed, never once before the
// clean-up (held by the fault seam at its first removal, in another
// process, while the test changes what lives):
//   - a run live when the clean-up began and killed before its journal is
//     handled: its journal's own entries are no other live run's, so its
//     files go with it;
//   - a dead servant's version taken over by a live master meanwhile (its
//     journal lists it): the version stays, and so does the dead journal
//     that lists it, named; both go once the master has ended too;
//   - the same with the clean-up held at that very version's removal: what
//     lives is read once the removal holds the file locked, after the
//     master's line.
TEST_F(RunJournals, WhatIsLiveIsReadWhenAFileIsRemoved)
{
    if (!testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    {
        SCOPED_TRACE("a run killed while the clean-up ran");
        nextRun();
        otherRun({"r1.cdk", "r2.swk"}, {}, false);
        // A dead run's journal handled first (its name sorts first), whose
        // file's removal holds the clean-up.
        const std::string first = testing::plantDeadRunFiles(".", {"first.tmp"});
        fs::rename(first, "zvrun1-1.jnl");
        const std::string killed = "zvrun" + std::to_string(child_) + "-1.jnl";
        const HeldCleaner held = holdCleanerBeforeItsFirstMove();
        ASSERT_GT(held.pid, 0);
        killOtherRun();
        ASSERT_EQ(::kill(held.pid, SIGCONT), 0);
        ASSERT_EQ(::waitpid(held.pid, nullptr, 0), held.pid);
        for (const char* name : {"first.tmp", "zvrun1-1.jnl", "r1.cdk", "r2.swk"})
            EXPECT_FALSE(fs::exists(name)) << name;
        EXPECT_FALSE(fs::exists(killed));
        // What the held clean-up itself left (its journal) goes with the next.
        nextRun();
        (void)removeDeadRunFiles(".");
        EXPECT_EQ(folder(), std::vector<std::string>{});
    }
    // Held at the removal of the dead journal's first file (another), or
    // at that of the version itself.
    for (const bool atItsRemoval : {false, true}) {
        SCOPED_TRACE(atItsRemoval ? "a version taken over while the clean-up was held at its removal"
                                  : "a version taken over while the clean-up ran");
        nextRun();
        TakingOver master = startTakingOver("basedata-upd.ud6");
        ASSERT_GT(master.pid, 0);
        otherRun(atItsRemoval ? std::vector<std::string>{"basedata-upd.ud6"}
                              : std::vector<std::string>{"a-first.ud5", "basedata-upd.ud6"},
                 {}, true);
        std::string servantJournal;
        for (const auto& e : fs::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            if (isJournalName(name) && name != "zvrun" + std::to_string(master.pid) + "-1.jnl") servantJournal = name;
        }
        ASSERT_FALSE(servantJournal.empty());
        const std::string said = (fs::temp_directory_path() / ("cleaner-" + std::to_string(::getpid()) + ".out")).string();
        const HeldCleaner held = holdCleanerBeforeItsFirstMove(said);
        ASSERT_GT(held.pid, 0);
        ASSERT_TRUE(takeOverNow(master));
        ASSERT_EQ(::kill(held.pid, SIGCONT), 0);
        ASSERT_EQ(::waitpid(held.pid, nullptr, 0), held.pid);
        EXPECT_FALSE(fs::exists("a-first.ud5"));
        EXPECT_EQ(fileText("basedata-upd.ud6"), "the other run's");
        EXPECT_TRUE(fs::exists(servantJournal));
        EXPECT_EQ(count(fileText(said), "(The journal '" + servantJournal +
                                            "' of a run that has ended stays: its file 'basedata-upd.ud6' is listed "
                                            "by a run that is still running.)"),
                  1u)
            << fileText(said);
        endTakingOver(master);
        fs::remove(said);
        nextRun();
        EXPECT_EQ(removeDeadRunFiles("."), 2);
        EXPECT_EQ(folder(), std::vector<std::string>{});
    }
}

// A folder of more dead runs than the run may hold descriptors (a job
// array killed, run again under a low `ulimit -n`): the clean-up holds a
// dead journal only while it deals with it, so every dead run's file and
// journal goes.
TEST_F(RunJournals, MoreDeadRunsThanTheRunMayHoldDescriptorsAllGo)
{
    constexpr int kRuns = 60;
    for (int k = 0; k < kRuns; ++k) (void)testing::plantDeadRunFiles(".", {"w" + std::to_string(k) + ".swk"});
    long open = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++open;
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = static_cast<rlim_t>(open + 16);
    ASSERT_LT(low.rlim_cur, static_cast<rlim_t>(kRuns));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const int removed = removeDeadRunFiles(".");
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(removed, kRuns);
    EXPECT_EQ(folder(), std::vector<std::string>{}) << terminalText();
}

// The take-over's side: a master that takes over a version while a
// clean-up holds it locked (here the test, as a clean-up's removal does
// between its lock and its unlink) waits for that lock, and once the
// version is gone from its name lists nothing: its lines then tell the
// truth, that the servant's version was removed before the take-over.  A
// version no clean-up holds is taken over at once.
TEST_F(RunJournals, ATakeOverWaitsForACleanUpThatHoldsTheFile)
{
    const std::string locks = fileText("/proc/locks");
    if (locks.empty()) GTEST_SKIP() << "no /proc/locks to see a lock waited for";
    otherRun({"basedata-upd.ud6", "basedata-upd.ud7"}, {}, true);
    TakingOver master = startTakingOver("basedata-upd.ud6");
    ASSERT_GT(master.pid, 0);
    const int fd = ::open("basedata-upd.ud6", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    struct stat sb {};
    ASSERT_EQ(::fstat(fd, &sb), 0);
    char ask = 'y';
    ASSERT_EQ(::write(master.ask, &ask, 1), 1);
    // Its shared lock waits behind this one ("->" in the kernel's list).
    const std::string waiting = ":" + std::to_string(sb.st_ino) + " ";
    const auto blocked = [&] {
        std::istringstream lines(fileText("/proc/locks"));
        for (std::string line; std::getline(lines, line);)
            if (line.find("-> FLOCK") != std::string::npos && line.find(waiting) != std::string::npos &&
                line.find(" " + std::to_string(master.pid) + " ") != std::string::npos)
                return true;
        return false;
    };
    while (!blocked()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(::unlink("basedata-upd.ud6"), 0);
    ::close(fd);
    char told = 0;
    ASSERT_EQ(::read(master.told, &told, 1), 1);
    EXPECT_EQ(told, 'n');
    const std::string journal = "zvrun" + std::to_string(master.pid) + "-1.jnl";
    EXPECT_EQ(readJournal(fileText(journal)).count("basedata-upd.ud6"), 0u) << fileText(journal);
    endTakingOver(master);

    TakingOver again = startTakingOver("basedata-upd.ud7");
    ASSERT_GT(again.pid, 0);
    EXPECT_TRUE(takeOverNow(again));
    const std::string itsJournal = "zvrun" + std::to_string(again.pid) + "-1.jnl";
    EXPECT_EQ(readJournal(fileText(itsJournal)).count("basedata-upd.ud7"), 1u) << fileText(itsJournal);
    endTakingOver(again);
}

// A clean-up whose aside name is taken between its choice and the move
// (held by the fault seam right before the move, the name made then): the
// file stays at its name, the file at the aside name is untouched, and the
// line says why as the aside name's, not as the listed file's.
TEST_F(RunJournals, AnAsideNameTakenMeanwhileIsSaidAsItsOwn)
{
    if (!testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    otherRun({"work.cdk"}, {}, true);
    const std::string journal = deadJournal();
    ASSERT_FALSE(journal.empty());
    const std::string said = tempPath("cleaner.out");
    const HeldCleaner held = holdCleanerBeforeItsFirstMove(said);
    ASSERT_GT(held.pid, 0);
    const pid_t cleaner = held.pid;
    const std::string aside = held.aside;
    ASSERT_FALSE(aside.empty());
    int status = 0;
    write(aside, "the user's");
    ASSERT_EQ(::kill(cleaner, SIGCONT), 0);
    ASSERT_EQ(::waitpid(cleaner, &status, 0), cleaner);
    EXPECT_EQ(fileText("work.cdk"), "the other run's");
    EXPECT_EQ(fileText(aside), "the user's");
    const std::string text = fileText(said);
    EXPECT_EQ(count(text, "(The journal '" + journal + "' of a run that has ended stays: its file 'work.cdk' cannot be "
                          "removed now (the name '" + aside + "' it was to be moved aside to was taken meanwhile).)"),
              1u)
        << text;
}

// Where the file cannot be moved aside safely, it stays where it is, and
// so does the dead journal, with why: no journal of this run can be kept
// in the folder to list the aside name, or the move itself fails.  The
// journal's line names the first file that stays; each other one that
// stays is named on a line of its own.
TEST_F(RunJournals, AFileThatCannotBeMovedAsideSafelyStaysWithWhy)
{
    struct Case {
        const char* name;
        bool noJournalHere;
        const char* fault;
        const char* why;
        const char* also;   // the second file's line ("": it goes)
    };
    const Case cases[] = {
        {"no journal of this run there", true, "",
         "its file 'work.cdk' cannot be removed safely (this run cannot keep a journal of its own there)",
         "(The file 'zwork.cdk' of a run that has ended stays: it cannot be removed safely (this run cannot keep a "
         "journal of its own there).)"},
        {"the move fails", false, "unlink:1:EIO", "its file 'work.cdk' cannot be removed (Input/output error)", ""},
        {"every move fails", false, "unlink:1:EROFS", "its file 'work.cdk' cannot be removed (Read-only file system)",
         "(The file 'zwork.cdk' of a run that has ended stays: it cannot be removed (Read-only file system).)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.fault != '\0' && !testing::ioFaultSeamBuilt()) continue;
        nextRun();
        clearOutput();
        otherRun({"work.cdk", "zwork.cdk"}, {}, true);
        struct stat before {};
        ASSERT_EQ(::stat("work.cdk", &before), 0);
        const std::string journal = deadJournal();
        ASSERT_FALSE(journal.empty());
        if (c.noJournalHere) keepNoJournalIn(fs::current_path().string());
        {
            const JournalFault fault(c.fault);
            EXPECT_EQ(removeDeadRunFiles("."), *c.also == '\0' ? 1 : 0);
        }
        struct stat after {};
        ASSERT_EQ(::stat("work.cdk", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        std::vector<std::string> left = {"work.cdk", journal};
        if (*c.also != '\0') left.push_back("zwork.cdk");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folder(), left);
        for (const std::string& own : runJournalFiles())
            for (const auto& [name, id] : readJournal(fileText(own))) EXPECT_FALSE(looksSetAside(name)) << name;
        const std::string said = terminalText();
        EXPECT_EQ(count(said, "(The journal '" + journal + "' of a run that has ended stays: " + c.why + ".)"), 1u)
            << said;
        if (*c.also != '\0') {
            EXPECT_EQ(count(said, c.also), 1u) << said;
        }
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    }
}

// A file that only looks like a run's is named once a run, under the name
// the user gave its folder, whatever other name a later sweep reaches the
// folder by.
TEST_F(RunJournals, AFileLeftIsNamedOnceUnderTheUsersName)
{
    fs::create_directory("sub");
    std::ofstream("mynotes.txt.zvnew4567-1") << "the user's";
    std::ofstream("sub/other.har.zvnew4567-2") << "the user's";
    for (const std::string& f : {std::string("."), fs::current_path().string(), fs::current_path().string() + "/",
                                 std::string("sub/.."), std::string("sub"), fs::current_path().string() + "/sub"})
        (void)removeDeadRunFiles(f);
    const std::string said = terminalText();
    EXPECT_EQ(count(said, "looks like an unfinished run's file"), 2u) << said;
    EXPECT_EQ(count(said, "(The file 'mynotes.txt.zvnew4567-1' looks like"), 1u) << said;
    EXPECT_EQ(count(said, "(The file 'sub/other.har.zvnew4567-2' looks like"), 1u) << said;
}

// The run's own journal: made with its first file, holding the lock while
// the run lives, gone once the run has settled its files.
TEST_F(RunJournals, TheRunsOwnJournalLivesWithTheRun)
{
    startRunJournal();
    std::ofstream("work.cdk") << "x";
    services::testing::listMadeFile("work.cdk");
    const std::vector<std::string> journals = runJournalFiles();
    ASSERT_EQ(journals.size(), 1u);
    const int probe = ::open(journals.front().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(removeDeadRunFiles("."), 0);
    EXPECT_TRUE(fs::exists("work.cdk"));
    forgetSignalCleanupFiles();
    EXPECT_FALSE(fs::exists(journals.front()));
    EXPECT_TRUE(runJournalFiles().empty());
    ::close(probe);
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// The one decision of a dead run's begun rename set, from the states of
// its files in every folder of it: never begun where no final name
// changed, whatever a folder's journal lacks; finished only where every
// file not renamed waits as the run left it; a mixture named where one
// does not; over where later files hold the names and nothing waits;
// nothing of it removed while a folder of it cannot be read, or while
// later files hold some names and new files wait for the others.
TEST(RenameSetDecision, FollowsTheStatesOfEveryFileOfTheSet)
{
    using detail::SetFileState;
    using detail::SetVerdict;
    constexpr SetFileState R = SetFileState::renamed;
    constexpr SetFileState W = SetFileState::waiting;
    constexpr SetFileState C = SetFileState::changed;
    constexpr SetFileState P = SetFileState::replaced;
    constexpr SetFileState T = SetFileState::untouched;
    constexpr SetFileState U = SetFileState::unreached;
    struct Case {
        const char* name;
        std::vector<SetFileState> files;
        SetVerdict verdict;
    };
    const Case cases[] = {
        {"none renamed", {W, W, W}, SetVerdict::notBegun},
        {"none renamed, one gone", {W, C, W}, SetVerdict::notBegun},
        {"none renamed, another folder's journal not read", {W, W, T}, SetVerdict::notBegun},
        {"all renamed", {R, R, R}, SetVerdict::none},
        {"every name replaced by a later run", {P, P, P}, SetVerdict::none},
        {"replaced in part, nothing waits", {P, C, T}, SetVerdict::none},
        {"replaced in part, the rest waiting", {P, W, W}, SetVerdict::leave},
        {"renamed in part, the rest waiting", {R, W, W}, SetVerdict::finish},
        {"renamed in part, one gone", {R, W, C}, SetVerdict::name},
        {"renamed in part, one replaced", {R, W, P}, SetVerdict::name},
        {"renamed in part, another folder's journal not read", {R, W, T}, SetVerdict::name},
        {"renamed in part, another folder unread", {R, W, U}, SetVerdict::name},
        {"none renamed here, another folder unread", {W, W, U}, SetVerdict::leave},
        {"replaced here, another folder unread", {P, P, U}, SetVerdict::leave},
        {"empty", {}, SetVerdict::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::decideRenameSet(c.files), c.verdict);
    }
}

}  // namespace
}  // namespace services
