// What proves a file a killed run's, through whole toysim runs: the run's
// journal, which proves itself by its first line.  A user's file under a
// journal's name form (text, empty, a named log of that name, one whose
// first line gives another file's identity) is no run's journal: every
// run leaves it as it is and names it once.  A run killed at each of its
// first journal writes (held there by the fault seam) leaves a journal
// whose files the next run removes, exactly those.  A journal line that
// fails is made again in a new journal, or the run names the file a kill
// would leave: after a SIGKILL each file of the killed run is removed by
// the next run or named.  The identity a journal lists is the one of the
// file the run made, never what its name leads to afterwards; a folder
// moved during a run is the folder its end and its signal clean-up remove
// from; and a journal written while its file system had another device
// number still proves its files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "services/leftovers.hpp"
#include "services/stagedfiles.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;
using services::testing::RunningProcess;

// The example's Command file with every file it makes named from `root`
// (its log, its updated files, its Solution file), and `extra`: a line of
// it replaces the statement of the same words before its "=".
void writeOtherCommandFile(const fs::path& dir, const std::string& root, const std::vector<std::string>& extra = {})
{
    std::istringstream in(services::testing::fileBytes(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf"));
    std::vector<std::string> lines = {"log file = " + root + ".log ;",
                                      "updated file BASEDATA = " + root + "-upd.har ;",
                                      "updated terminal data = " + root + "-term.txt ;",
                                      "solution file = " + root + " ;"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    const auto key = [](const std::string& l) { return l.substr(0, l.find('=')); };
    std::ofstream cmf(dir / (root + ".cmf"), std::ios::binary | std::ios::trunc);
    for (std::string l; std::getline(in, l);) {
        for (const std::string& with : lines)
            if (key(with) == key(l)) l = with;
        cmf << l << "\n";
    }
}

std::set<std::string> namesIn(const fs::path& dir) { return services::testing::namesIn(dir.string()); }

// A copy of a folder's files (the lock files left out: a run makes them).
void copyFolder(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().extension() != ".lock") fs::copy_file(e.path(), to / e.path().filename());
}

class ToyJournals : public services::testing::RunFixture {
protected:
    // A complete run's folder, made once a test.
    fs::path earlier()
    {
        const fs::path dir = tempPath("earlier");
        if (!fs::exists(dir / "toysim.sl4")) {
            const ToyProcessRun r = runToyProcess(ToyProgram{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE}, dir.string(), {});
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
        return dir;
    }
};

// The user's files of a journal's name form, and a named log given such
// a name by the user: a run with another Command file, then a run of the
// example, each leave every one as it is (inode and bytes) and name it
// once; the file the forged one lists stays too.
TEST_F(ToyJournals, AUsersFileNamedLikeAJournalStays)
{
    const fs::path dir = tempPath("forms");
    copyFolder(earlier(), dir);
    writeOtherCommandFile(dir, "logrun", {"log file = zvrun1-1.jnl ;"});
    services::testing::expectUsersFilesOfAJournalsFormStay(toysimIn(dir, "logrun.cmf"), toysimIn(dir), dir.string());
}

// A run held by the fault seam right before each of its first journal
// writes (the first: its journal made and locked, nothing written in it)
// and killed there; then a run with another Command file.  That run
// removes exactly what the killed run's journal proves its own, and names
// once a journal the kill left without its first line, which stays.
TEST_F(ToyJournals, ARunKilledAtEachOfItsFirstJournalWritesLeavesWhatItsJournalProves)
{
    const fs::path from = earlier();
    services::testing::expectARunKilledAtEachJournalWriteLeavesWhatItsJournalProves(
        toysimIn(from), toysimIn(from, "other.cmf"),
        [&](int n) {
            const fs::path dir = tempPath("killed" + std::to_string(n));
            copyFolder(from, dir);
            writeOtherCommandFile(dir, "other");
            return dir.string();
        },
        12, tempPath("killed.out"));
}

// The journal operations a run makes before it is held by the fault seam
// at `hold`: the lines of its journal there (it removes none before its
// end); -1 when the run is not held there.
long journalOperationsBefore(const fs::path& from, const fs::path& dir, const std::string& hold, const std::string& out)
{
    copyFolder(from, dir);
    RunningProcess run = services::testing::startProcessWithFault(toysimIn(dir), hold, out);
    const bool stopped = services::testing::waitUntilStoppedItself(run);
    long lines = 0;
    if (stopped) {
        for (const std::string& name : namesIn(dir))
            if (services::isJournalName(name))
                for (const char c : services::testing::fileBytes(dir / name)) lines += c == '\n' ? 1 : 0;
        EXPECT_EQ(::kill(run.pid, SIGKILL), 0);
    }
    (void)services::testing::waitProcess(run);
    return stopped ? lines : -1;
}

// A journal write failing at each of a run's journal operations before
// its rename point (the lines listing its start-up log, its work files,
// its staged outputs and its temporaries among them), the run killed at
// the first hold of the fault seam after it (its first lock, a temporary
// name's making, a log write, its rename point), then a run with another Command file:
// each file the killed run left is removed by that run, or named, by the
// killed run as one that no journal lists or by the next run as one left
// as it is.
TEST_F(ToyJournals, AFileWhoseJournalLineFailsIsRemovedAfterAKillOrNamed)
{
    const fs::path from = earlier();
    // What a run with the other Command file makes of its own.
    const fs::path reference = tempPath("reference");
    copyFolder(from, reference);
    writeOtherCommandFile(reference, "other");
    const std::set<std::string> untouched = namesIn(reference);
    const auto alone = services::testing::runProcess(toysimIn(reference, "other.cmf"));
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    std::set<std::string> itsOwn;
    for (const std::string& name : namesIn(reference))
        if (untouched.count(name) == 0) itsOwn.insert(name);

    // The holds of the fault seam to kill the run at, each with the journal
    // operations made before it: its first lock, its second temporary
    // name's making, every tenth log write, its rename point.
    std::vector<std::pair<long, std::string>> holds;
    const auto count = [&](const std::string& hold) {
        return journalOperationsBefore(from, tempPath("count"), hold, tempPath("count.out"));
    };
    const long atRenamePoint = count("fsync:1:stop");
    ASSERT_GT(atRenamePoint, 20);
    holds.emplace_back(atRenamePoint, "fsync:1:stop");
    for (const char* hold : {"lock:1:stop", "tempname:2:stop"}) holds.emplace_back(count(hold), hold);
    for (int m = 10;; m += 10) {
        const std::string hold = "logwrite:" + std::to_string(m) + ":stop";
        const long before = count(hold);
        if (before < 0 || before > atRenamePoint) break;
        holds.emplace_back(before, hold);
    }
    std::stable_sort(holds.begin(), holds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    int faults = 0;
    for (long n = 1; n <= atRenamePoint; ++n) {
        // The first hold after the fault (a run's count of log writes may
        // differ a little from the run that counted: one that comes before
        // the fault is passed over).  The rename point holds it too, so
        // that a log write the killed run makes later than the counting
        // run did never lets it rename its outputs first.
        for (const auto& [before, hold] : holds) {
            if (before < n) continue;
            const std::string fault = "journal:" + std::to_string(n) + ":EIO," + hold +
                                      (hold.starts_with("fsync:") ? "" : ",fsync:1:stop");
            SCOPED_TRACE(fault);
            const fs::path dir = tempPath("fault" + std::to_string(n));
            copyFolder(from, dir);
            writeOtherCommandFile(dir, "other");
            // The earlier files by name and identity (an inode number is
            // soon given again: the time of making tells them apart).
            const auto identity = [&](const std::string& name) {
                services::JournalEntry id;
                (void)services::leafIdentity(AT_FDCWD, (dir / name).string(), id);
                return std::make_tuple(id.dev, id.ino, id.birth);
            };
            std::map<std::string, std::tuple<unsigned long long, unsigned long long, unsigned long long>> earlierFiles;
            for (const std::string& name : namesIn(dir)) earlierFiles[name] = identity(name);
            RunningProcess killed =
                services::testing::startProcessWithFault(toysimIn(dir), fault, tempPath("fault.out"));
            const bool stopped = services::testing::waitUntilStoppedItself(killed);
            const bool fired = services::testing::fileBytes(tempPath("fault.out")).find("[ZV_IO_FAULT: journal") !=
                               std::string::npos;
            if (stopped) {
                ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
            }
            const auto end = services::testing::waitProcess(killed);
            ASSERT_TRUE(stopped) << end.output;
            if (!fired) continue;
            ++faults;
            const auto next = services::testing::runProcess(toysimIn(dir, "other.cmf"));
            ASSERT_EQ(next.exitCode, 0) << next.output;
            for (const std::string& name : namesIn(dir)) {
                const auto was = earlierFiles.find(name);
                if (was != earlierFiles.end() && was->second == identity(name)) continue;
                // A run's lock files and its named log stay on purpose.
                if (itsOwn.count(name) != 0 || name.ends_with(".lock") || name == "toysim.log") continue;
                const bool named =
                    end.output.find("(The file '" + name + "' cannot be listed in this run's journal (") !=
                        std::string::npos ||
                    next.output.find(services::testing::leftAsItIsLine(name)) != std::string::npos;
                EXPECT_TRUE(named) << "left without a word: " << name << "\n" << end.output << "\n" << next.output;
            }
            break;
        }
    }
    EXPECT_EQ(faults, atRenamePoint);
}

// A run held by the fault seam right after each temporary name's file is
// made and before it is listed, a user's file renamed over that name
// there, then the run let go and held again once it has listed the file
// (before its next journal operation but one), and ended there by SIGKILL
// (a run with another Command file after it) or by SIGTERM: the user's
// file stays (inode and bytes).
TEST_F(ToyJournals, AUsersFileRenamedOverAFileJustMadeIsNeverTheRunsFile)
{
    const fs::path from = earlier();
    int holds = 0;
    for (int n = 1;; ++n) {
        bool ended = false;
        for (const int signal : {SIGKILL, SIGTERM}) {
            SCOPED_TRACE("temporary name " + std::to_string(n) + (signal == SIGKILL ? ", SIGKILL" : ", SIGTERM"));
            // The journal operations before the listing: the lines of the
            // run's journal there, as counted at the hold (the listing
            // line is the next, after the journal's own where none is yet).
            const long lines = journalOperationsBefore(from, tempPath("overcount"),
                                                       "tempname:" + std::to_string(n) + ":stop", tempPath("over.out"));
            if (lines < 0) {
                ended = true;
                break;
            }
            const fs::path dir = tempPath("over" + std::to_string(n));
            copyFolder(from, dir);
            writeOtherCommandFile(dir, "other");
            const std::set<std::string> before = namesIn(dir);
            const std::string hold = "tempname:" + std::to_string(n) + ":stop,journal:" +
                                     std::to_string(lines + (lines == 0 ? 3 : 2)) + ":stop";
            RunningProcess run = services::testing::startProcessWithFault(toysimIn(dir), hold, tempPath("over.out"));
            if (!services::testing::waitUntilStoppedItself(run)) {
                (void)services::testing::waitProcess(run);
                ended = true;
                break;
            }
            // The file just made: of a temporary name, and not listed yet.
            std::string made;
            for (const std::string& name : namesIn(dir))
                if (before.count(name) == 0 && services::isTemporaryName(name) &&
                    !services::testing::runJournalLists(dir.string(), run.pid, name))
                    made = name;
            ASSERT_FALSE(made.empty());
            // The start-up log is opened again by its name to be written
            // (as a kept log is): a work file only is made and claimed here.
            if (!services::isNeverKeptTemporary(made)) {
                (void)::kill(run.pid, SIGKILL);
                (void)services::testing::waitProcess(run);
                continue;
            }
            std::ofstream(dir / "users.txt") << "the user's " << made;
            fs::rename(dir / "users.txt", dir / made);
            const services::testing::FileSeen users = services::testing::fileSeen(dir.string(), made);
            ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
            if (!services::testing::waitUntilStoppedItself(run)) {
                const auto end = services::testing::waitProcess(run);
                FAIL() << "not held after the listing\n" << end.output;
            }
            ASSERT_EQ(::kill(run.pid, signal), 0);
            if (signal != SIGKILL) {
                ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
            }
            const auto end = services::testing::waitProcess(run);
            if (signal == SIGKILL) {
                const auto next = services::testing::runProcess(toysimIn(dir, "other.cmf"));
                EXPECT_EQ(next.exitCode, 0) << next.output;
            }
            EXPECT_EQ(services::testing::fileSeen(dir.string(), made), users) << made << "\n" << end.output;
            ++holds;
        }
        if (ended) break;
    }
    EXPECT_GE(holds, 2);
}

// A run whose outputs are named in full, held at its rename point, its
// folder moved meanwhile and a copy of it put back at the old name (a user
// restoring a backup), then the run let go, or ended by SIGTERM: the copies stay (inode and bytes), and
// in the folder it was moved to its journal does not stay, nor its staged
// files; at its end its outputs have their names there.
TEST_F(ToyJournals, AFolderMovedDuringARunIsTheOneItsEndAndItsSignalRemoveFrom)
{
    const fs::path from = earlier();
    struct Case {
        const char* what;
        int signal;   // 0: the run goes on to its end
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"the run's end", 0}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = tempPath("moving" + std::to_string(++k));
        const fs::path moved = tempPath("moved" + std::to_string(k));
        fs::remove_all(moved);
        copyFolder(from, dir);
        // Its outputs by their full names, which lead to the copy once it
        // is there (the run's working folder moves with the folder, and
        // names from it with it).
        const std::string full = dir.string() + "/";
        writeOtherCommandFile(dir, "full",
                              {"log file = " + full + "toysim.log ;", "updated file BASEDATA = " + full + "basedata-upd.har ;",
                               "updated terminal data = " + full + "toysim-term.txt ;", "solution file = " + full + "toysim ;"});
        RunningProcess run =
            services::testing::startProcessWithFault(toysimIn(dir, "full.cmf"), "fsync:1:stop", tempPath("moving.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
        const std::string journal = [&] {
            for (const std::string& name : namesIn(dir))
                if (services::isJournalName(name) && services::testing::runJournalText(dir.string(), run.pid) != "")
                    return name;
            return std::string();
        }();
        ASSERT_FALSE(journal.empty());
        std::vector<std::string> stagedAtHold;
        for (const std::string& name : namesIn(dir))
            if (services::looksStaged(name)) stagedAtHold.push_back(name);
        ASSERT_FALSE(stagedAtHold.empty());
        fs::rename(dir, moved);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(moved)) fs::copy_file(e.path(), dir / e.path().filename());
        std::map<std::string, services::testing::FileSeen> copies;
        for (const std::string& name : namesIn(dir)) copies[name] = services::testing::fileSeen(dir.string(), name);
        if (c.signal != 0) {
            ASSERT_EQ(::kill(run.pid, c.signal), 0);
        }
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, c.signal != 0 ? 1 : 0) << end.output;
        for (const auto& [name, seen] : copies)
            EXPECT_EQ(services::testing::fileSeen(dir.string(), name), seen) << name << "\n" << end.output;
        EXPECT_EQ(namesIn(dir).size(), copies.size()) << end.output;
        for (const std::string& name : namesIn(moved))
            EXPECT_TRUE(!services::isJournalName(name) && !services::looksStaged(name)) << "left: " << name;
        if (c.signal == 0) {
            for (const std::string& staged : stagedAtHold) {
                const std::string final = staged.substr(0, staged.find(services::kStagedMark));
                EXPECT_TRUE(fs::exists(moved / final)) << final << "\n" << end.output;
            }
        }
    }
}

// A dead run's journal whose lines give another device than the one its
// folder has now (its file system mounted again on another device), and
// one that gives the folder's: a run with another Command file removes
// the files each lists that are still the files listed (inode and time of
// making), and the journal.  A file at the journal's inode made at
// another time (a copy put back at its name that got its inode) proves
// nothing, whatever device it gives: it stays, and so does every file it
// lists, each named.
TEST_F(ToyJournals, AJournalWrittenOnAnotherDeviceNumberStillProvesItsFiles)
{
    const fs::path from = earlier();
    struct Case {
        const char* what;
        bool otherDevice;
        bool copy;   // its own line's time of making is not the file's
    };
    const Case cases[] = {{"the folder's device", false, false},
                          {"another device", true, false},
                          {"a copy at its inode, the folder's device", false, true},
                          {"a copy at its inode, another device", true, true}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = tempPath("device" + std::to_string(++k));
        copyFolder(from, dir);
        writeOtherCommandFile(dir, "other");
        struct stat sb {};
        ASSERT_EQ(::stat(dir.c_str(), &sb), 0);
        const unsigned long long device = (static_cast<unsigned long long>(major(sb.st_dev)) << 32) | minor(sb.st_dev);
        const std::vector<std::string> names = {"zvxx7.el2", "toysim.sl4.zvnew1-1"};
        const std::string journal =
            services::testing::plantDeadRunFiles(dir.string(), names, "the killed run's ", c.otherDevice ? device + 7 : 0);
        if (c.copy) {
            std::string text;
            {
                std::ifstream in(journal);
                text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            services::JournalEntry own;
            ASSERT_TRUE(services::readJournalOwnLine(text, own)) << text;
            ++own.birth;
            // Written in place: the file keeps its inode.
            std::ofstream(journal, std::ios::in | std::ios::out | std::ios::binary)
                << services::journalOwnLine(own) + text.substr(text.find('\n') + 1);
        }
        std::map<std::string, services::testing::FileSeen> planted;
        for (const std::string& name : names) planted[name] = services::testing::fileSeen(dir.string(), name);
        const std::string journalName = fs::path(journal).filename().string();
        const services::testing::FileSeen journalSeen = services::testing::fileSeen(dir.string(), journalName);
        const auto next = services::testing::runProcess(toysimIn(dir, "other.cmf"));
        EXPECT_EQ(next.exitCode, 0) << next.output;
        if (!c.copy) {
            for (const std::string& name : names) EXPECT_FALSE(fs::exists(dir / name)) << name << "\n" << next.output;
            EXPECT_FALSE(fs::exists(journal)) << next.output;
            continue;
        }
        EXPECT_EQ(services::testing::fileSeen(dir.string(), journalName), journalSeen) << next.output;
        for (const std::string& name : std::vector<std::string>{journalName, names[0], names[1]})
            EXPECT_NE(next.output.find("(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)"),
                      std::string::npos)
                << name << "\n" << next.output;
        for (const auto& [name, seen] : planted)
            EXPECT_EQ(services::testing::fileSeen(dir.string(), name), seen) << name << "\n" << next.output;
    }
}

// A run killed at its rename point (held by the fault seam right before
// its first flush) in `dir`: its staged temporaries and journal stay.
void killAtTheRenamePoint(const fs::path& dir)
{
    RunningProcess run = services::testing::startProcessWithFault(toysimIn(dir), "fsync:1:stop", dir.string() + ".out");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
    ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
    (void)services::testing::waitProcess(run);
}

// Overlay folders, where each file shows its layer's device and never
// the folder's (mounted here where the machine lets a test mount):
//   - the upper layer on a tmpfs over a folder of the disk: a killed run's
//     files and journal, all made in the upper layer, are proved on the
//     journal's own device, and the next run removes them, naming none;
//   - both layers on one disk, the lower one holding a killed run's files
//     and journal: moving a file aside to check it copies it up as a new
//     file, which the check finds changed by its own move; the run says
//     so, the journal stays, and every file is left as it is.
TEST_F(ToyJournals, InAnOverlayAKilledRunsFilesAreProvedOnTheirJournalsDevice)
{
    using services::testing::ScratchMount;
    {
        SCOPED_TRACE("upper layer on a tmpfs");
        ScratchMount overlay(ScratchMount::Kind::overlayOnTmpfs, tempPath("tmpfs-overlay"));
        copyFolder(earlier(), overlay.lower());
        if (!overlay.mount()) GTEST_SKIP() << overlay.why();
        const fs::path dir = overlay.path();
        writeOtherCommandFile(dir, "other");
        killAtTheRenamePoint(dir);
        const auto left = namesIn(dir);
        ASSERT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& n) { return services::isJournalName(n); }));
        const auto next = services::testing::runProcess(toysimIn(dir, "other.cmf"));
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(next.output.find("looks like an unfinished run's file"), std::string::npos) << next.output;
        for (const std::string& name : namesIn(dir))
            EXPECT_FALSE(services::looksStaged(name) || services::isJournalName(name)) << name << "\n" << next.output;
    }
    {
        SCOPED_TRACE("both layers on one disk");
        ScratchMount overlay(ScratchMount::Kind::overlayOnOneDisk, tempPath("disk-overlay"));
        copyFolder(earlier(), overlay.lower());
        writeOtherCommandFile(overlay.lower(), "other");
        killAtTheRenamePoint(overlay.lower());
        if (!overlay.mount()) GTEST_SKIP() << overlay.why();
        const fs::path dir = overlay.path();
        std::map<std::string, std::string> left;
        std::string journal;
        for (const std::string& name : namesIn(dir)) {
            if (services::isJournalName(name)) journal = name;
            if (services::looksStaged(name)) left[name] = services::testing::fileBytes(dir / name);
        }
        ASSERT_FALSE(journal.empty());
        ASSERT_FALSE(left.empty());
        const auto next = services::testing::runProcess(toysimIn(dir, "other.cmf"));
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_NE(next.output.find("(The journal '" + journal + "' of a run that has ended stays: its file '"),
                  std::string::npos)
            << next.output;
        EXPECT_NE(next.output.find("' was another file once this run had moved it aside to check it"), std::string::npos)
            << next.output;
        EXPECT_TRUE(fs::exists(dir / journal));
        for (const auto& [name, bytes] : left) EXPECT_EQ(services::testing::fileBytes(dir / name), bytes) << name;
    }
}

// A machine stop before the rename point, on a loop xfs whose power the
// test cuts (its log flushed, the page cache lost: the shutdown the file
// system itself makes of a power cut), as USING says of it: a toysim run
// over an earlier complete run's files held by the fault seam right after
// it made its first work file (the first file it makes in place that is
// neither its log nor its journal), or at its rename point (before its
// first flush: every output staged, none renamed, its journal not yet
// flushed), the power cut there, the run killed, the file system mounted
// again; then a run of another Command file, and a run of the same one.
// Every final name holds its earlier file.  The journal the killed run
// left may be empty or short: the next run removes only what it proves
// (none of the files where it proves nothing) and names each that looks
// like an unfinished run's (the journal, the staged temporaries, the work
// files of temporary names); the work files named from the Solution file
// and the Command file stay until the run of that Command file makes them
// new and deletes them.
TEST_F(ToyJournals, AMachineStopBeforeTheRenamePointLeavesWhatUsingSays)
{
    using services::testing::ScratchMount;
    ScratchMount xfs(ScratchMount::Kind::xfsImage, tempPath("xfs"));
    if (!xfs.mount()) GTEST_SKIP() << xfs.why();
    const fs::path from = earlier();
    const auto before = services::testing::folderBytes(from.string());
    const auto made = [&](const fs::path& dir) {
        std::set<std::string> out;
        for (const std::string& name : namesIn(dir))
            if (before.count(name) == 0 && !name.ends_with(".lock") && name != "other.cmf") out.insert(name);
        return out;
    };
    // A copy of the earlier folder on the xfs, on its disk.
    const auto prepare = [&](const std::string& name) {
        const fs::path dir = fs::path(xfs.path()) / name;
        copyFolder(from, dir);
        writeOtherCommandFile(dir, "other");
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(fd >= 0 && ::syncfs(fd) == 0);
        if (fd >= 0) ::close(fd);
        return dir;
    };
    struct Row {
        const char* what;
        bool atFirstWorkFile;   // else at the rename point
    };
    for (const Row row : {Row{"the first work file made", true}, Row{"the rename point", false}}) {
        SCOPED_TRACE(row.what);
        fs::path dir;
        RunningProcess run;
        if (row.atFirstWorkFile) {
            // Held right after each file the unit layer makes, in turn,
            // until the file it has just made is a work file.
            for (long n = 1; run.pid <= 0; ++n) {
                dir = prepare("make" + std::to_string(n));
                RunningProcess tried = services::testing::startProcessWithFault(
                    toysimIn(dir), "make:" + std::to_string(n) + ":stop", dir.string() + ".out");
                ASSERT_TRUE(services::testing::waitUntilStoppedItself(tried)) << n;
                const auto its = made(dir);
                if (std::any_of(its.begin(), its.end(), [](const std::string& f) {
                        return !services::isJournalName(f) && !f.ends_with(".log") && !services::looksStaged(f);
                    })) {
                    run = tried;
                    break;
                }
                ASSERT_EQ(::kill(tried.pid, SIGKILL), 0);
                (void)services::testing::waitProcess(tried);
            }
        } else {
            dir = prepare("renamepoint");
            run = services::testing::startProcessWithFault(toysimIn(dir), "fsync:1:stop", dir.string() + ".out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
        }
        const bool cut = xfs.cutPower();
        ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(run);
        ASSERT_TRUE(cut) << xfs.why();
        ASSERT_TRUE(xfs.mountAgain()) << xfs.why();

        const std::set<std::string> left = made(dir);
        // What the journal on the disk proves of them.
        std::set<std::string> proven;
        for (const std::string& name : left) {
            if (!services::isJournalName(name)) continue;
            const std::string text = services::testing::fileBytes(dir / name);
            services::JournalEntry own;
            services::JournalEntry now;
            if (!services::readJournalOwnLine(text, own) || !services::leafIdentity(AT_FDCWD, (dir / name).string(), now) ||
                !services::sameFileInFolder(own, now, now.dev))
                continue;
            proven.insert(name);
            for (const auto& [file, id] : services::readJournal(text))
                if (services::leafIdentity(AT_FDCWD, (dir / file).string(), now) && services::sameFileInFolder(id, now, now.dev))
                    proven.insert(file);
        }
        const auto other = services::testing::runProcess(toysimIn(dir, "other.cmf"));
        EXPECT_EQ(other.exitCode, 0) << other.output;
        // The log is written in place: the killed run's replaced the earlier one.
        for (const auto& [name, bytes] : before) {
            if (name == "toysim.log") continue;
            EXPECT_TRUE(services::testing::fileBytes(dir / name) == bytes) << name << " is not the earlier file";
        }
        for (const std::string& name : left) {
            EXPECT_EQ(fs::exists(dir / name), proven.count(name) == 0) << name << "\n" << other.output;
            if (proven.count(name) != 0 ||
                !(services::isJournalName(name) || services::looksStaged(name) || services::isNeverKeptTemporary(name)))
                continue;
            EXPECT_NE(other.output.find("(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)"),
                      std::string::npos)
                << name << "\n" << other.output;
        }
        const auto same = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(same.exitCode, 0) << same.output;
        for (const std::string& name : left) {
            if (services::isJournalName(name) || services::looksStaged(name) || services::isTemporaryName(name)) continue;
            EXPECT_FALSE(fs::exists(dir / name)) << name << " stays after a run of its Command file\n" << same.output;
        }
    }
}

// What a run has done at its rename point (held by the fault seam right
// before its first flush, and killed there): the lines of its journal and
// the staged outputs it flushes before its journal.
struct AtRenamePoint {
    long journalLines = -1;
    long staged = 0;
};
AtRenamePoint atRenamePoint(const fs::path& from, const fs::path& dir, const std::string& out)
{
    AtRenamePoint at;
    at.journalLines = journalOperationsBefore(from, dir, "fsync:1:stop", out);
    for (const std::string& name : namesIn(dir)) at.staged += services::looksStaged(name) ? 1 : 0;
    return at;
}

// The run's journal is flushed at its rename point, right after its staged
// outputs and before any rename: the fault seam's next flushes (the
// journal's, then its folder's) failing there leave a run that goes on
// with a warning naming the journal.  Where the file system turns
// read-only at the renames (the journal taking no line from then on), each
// output stays under its temporary's name, still listed: the lines say the
// next run removes it, and it does; where the journal's flush failed too,
// they say it may; where the system refuses statx, which tells when a
// file was made, nothing proves the journal the run's: the lines say each
// later run names the file and removes none, and the next run leaves it.
TEST_F(ToyJournals, TheJournalIsOnTheDiskAtTheRenamePointOrTheLinesSayMay)
{
    const fs::path from = earlier();
    const AtRenamePoint at = atRenamePoint(from, tempPath("count"), tempPath("count.out"));
    ASSERT_GT(at.journalLines, 0);
    ASSERT_GT(at.staged, 0);
    const std::string readOnly = "rename:1:EROFS,journal:" + std::to_string(at.journalLines + 1) + ":EROFS";
    const auto flush = [&](long after) { return "fsync:" + std::to_string(at.staged + after) + ":EIO"; };
    struct Case {
        std::string fault;
        bool readOnly;   // the renames and the journal's lines fail
        bool flushFails;
        bool noStatx;    // the system refuses statx (EPERM), in this run and the next
    };
    const Case cases[] = {{flush(1), false, true, false},
                          {flush(2), false, true, false},
                          {readOnly, true, false, false},
                          {readOnly + "," + flush(1), true, true, false},
                          {readOnly + "," + flush(2), true, true, false},
                          {readOnly, true, false, true}};
    const std::string warning = " %%WARNING. Could not flush this run's journal 'zvrun";
    const std::string tail = "': this run could not record that it keeps it, so the next run in this folder ";
    const std::string namedOnly = "': this run could not record that it keeps it, but its journal there cannot prove "
                                  "itself this run's on this file system, so each later run in this folder names it "
                                  "and removes none.)";
    std::string noFilters;
    const bool filters = services::testing::callFiltersWork(noFilters);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault + (c.noStatx ? ", statx refused" : ""));
        if (c.noStatx && !filters) {
            std::cout << "[skipped] statx refused: " << noFilters << "\n";
            continue;
        }
        const fs::path dir = tempPath("flush");
        const auto start = [&](const std::string& cmf) {
            services::testing::ProcessStart s = toysimIn(dir, cmf);
            if (c.noStatx) s.refused = {{SYS_statx, EPERM}};
            return s;
        };
        copyFolder(from, dir);
        writeOtherCommandFile(dir, "other");
        ::setenv("ZV_IO_FAULT", c.fault.c_str(), 1);
        const auto run = services::testing::runProcess(start("toysim.cmf"));
        ::unsetenv("ZV_IO_FAULT");
        EXPECT_EQ(run.exitCode, c.readOnly ? 1 : 0) << run.output;
        EXPECT_EQ(run.output.find(warning) != std::string::npos, c.flushFails) << run.output;
        if (c.flushFails) {
            EXPECT_NE(run.output.find("': Input/output error."), std::string::npos) << run.output;
        }
        std::vector<std::string> left;
        for (const std::string& name : namesIn(dir))
            if (services::looksStaged(name)) left.push_back(name);
        EXPECT_EQ(left.size(), c.readOnly ? static_cast<std::size_t>(at.staged) : 0u) << run.output;
        for (const std::string& name : left) {
            const std::string line =
                "'" + name + (c.noStatx ? namedOnly : tail + (c.flushFails ? "may remove" : "removes") + " it.)");
            EXPECT_NE(run.output.find(line), std::string::npos) << name << "\n" << run.output;
        }
        if (!c.flushFails) {
            EXPECT_EQ(run.output.find("may remove"), std::string::npos) << run.output;
        }
        // The next run in the folder does what the lines said.
        const auto next = services::testing::runProcess(start("other.cmf"));
        ASSERT_EQ(next.exitCode, 0) << next.output;
        for (const std::string& name : left) {
            EXPECT_EQ(fs::exists(dir / name), c.noStatx) << name << "\n" << next.output;
            if (c.noStatx) {
                EXPECT_NE(next.output.find("'" + name + "'"), std::string::npos) << name << "\n" << next.output;
            }
        }
    }
}

// A run in a folder whose whole path is longer than the system allows a
// name (reached by a shorter path from the folder the run starts in): its
// files are reached through the folder it holds, as anywhere else.  A
// complete run leaves nothing of its own, flushes the folder and says
// nothing of its journal;
// a SIGTERM deletes its unfinished files and its journal there.
TEST_F(ToyJournals, AFolderPastThePathLimitIsCleanedUpLikeAnyOther)
{
    // What a complete run leaves in a folder of a short path (and the
    // standard input the test gave it).
    std::set<std::string> leftByARun = namesIn(earlier());
    leftByARun.insert(".stdin");
    // Each half shorter than the limit, the whole longer.
    fs::path half;
    for (int k = 0; k < 9; ++k) half /= std::string(250, 'd');
    const fs::path start = fs::path(tempPath("long")) / half;
    fs::create_directories(start);
    const fs::path saved = fs::current_path();
    fs::current_path(start);
    const fs::path& deep = half;
    fs::create_directories(deep);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), deep / e.path().filename());

    const auto complete = services::testing::runProcess(toysimIn(deep));
    EXPECT_EQ(complete.exitCode, 0) << complete.output;
    EXPECT_EQ(complete.output.find("cannot be listed"), std::string::npos) << complete.output;
    EXPECT_EQ(complete.output.find("Could not flush the folder"), std::string::npos) << complete.output;
    const std::set<std::string> before = namesIn(deep);
    for (const std::string& name : before) EXPECT_TRUE(leftByARun.count(name) != 0) << name;

    RunningProcess run = services::testing::startProcessWithFault(toysimIn(deep), "fsync:1:stop", tempPath("long.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
    const std::set<std::string> staged = namesIn(deep);
    EXPECT_TRUE(std::any_of(staged.begin(), staged.end(),
                            [](const std::string& name) { return name.find(".zvnew") != std::string::npos; }));
    EXPECT_EQ(::kill(run.pid, SIGTERM), 0);
    EXPECT_EQ(::kill(run.pid, SIGCONT), 0);
    const auto stopped = services::testing::waitProcess(run);
    EXPECT_EQ(stopped.exitCode, 1) << stopped.output;
    EXPECT_EQ(stopped.output.find("cannot be listed"), std::string::npos) << stopped.output;
    EXPECT_NE(stopped.output.find("%% Run stopped by the signal SIGTERM; its unfinished files are deleted.\n"),
              std::string::npos)
        << stopped.output;
    EXPECT_EQ(namesIn(deep), before);
    // Removed by a path the system takes, before the fixture's own clean-up.
    fs::remove_all(deep.begin()->string());
    fs::current_path(saved);
}

}  // namespace
