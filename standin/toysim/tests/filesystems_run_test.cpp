// The machines and file systems users run on, through whole toysim runs.
// Calls the system refuses, as a filter of system calls installed before
// the program refuses them (an older container runtime's answers EPERM for
// statx and renameat2, a network or FUSE file system EINVAL for a rename
// that refuses to replace and ENOLCK for a lock): the run works round what
// it can (statx read by fstatat, without a time of making; the way of a
// file system that cannot rename without replacing) and ends exit 1 naming
// the call and the system's words where it cannot, with nothing left
// behind.  A killed run's files are removed where no rename refuses to
// replace; a file system without locks is warned of once, and a kill's
// leftovers said once a folder, servants included; a servant folder that
// cannot be removed is named; on a FUSE mount (bindfs, where installed) a
// servants run leaves no servant folder and warns once that its locks hold
// within the mount only.  Two users in one folder: the files a killed run
// of another user's left stay that user's, and this user's run stops
// before it deletes one, naming the file and its owner; another user's
// outputs are replaced, each named with its owner.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/leftovers.hpp"
#include "services/runfolder.hpp"
#include "services/tests/support/another_user.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::ProcessStart;
using RefusedCall = ProcessStart::RefusedCall;

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// The words of the lines that follow the line `first` of `text`, up to a
// blank one, each line's own blanks at its ends left out and the lines
// joined by one blank: what a reader takes in, however the line width
// broke it.  "(none)" where no line is `first`.
std::string wordsAfter(const std::string& text, const std::string& first)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != first) {
    }
    if (line != first) return "(none)";
    std::string words;
    while (std::getline(in, line)) {
        const std::size_t b = line.find_first_not_of(' ');
        if (b == std::string::npos) break;
        words += (words.empty() ? "" : " ") + line.substr(b, line.find_last_not_of(' ') + 1 - b);
    }
    return words;
}

// What no complete run leaves: a staged temporary, a journal, an aside
// name, a temporary log.
std::vector<std::string> runsLeftovers(const fs::path& dir)
{
    std::vector<std::string> left;
    for (const std::string& name : services::testing::namesIn(dir.string()))
        if (services::looksStaged(name) || services::isJournalName(name) || services::looksSetAside(name) ||
            services::isTemporaryName(name))
            left.push_back(name);
    return left;
}

class ToyFileSystems : public services::testing::RunFixture {
protected:
    // A fresh copy of the shipped example, `extra` added to its Command
    // file.
    fs::path example(const std::string& name, const std::string& extra = "")
    {
        const fs::path dir = tempPath(name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
            fs::copy_file(e.path(), dir / e.path().filename());
        if (!extra.empty()) std::ofstream(dir / "toysim.cmf", std::ios::app) << extra;
        return dir;
    }
    static ProcessStart refusing(const fs::path& dir, std::vector<RefusedCall> calls)
    {
        ProcessStart start = toysim::testing::toysimIn(dir);
        start.refused = std::move(calls);
        return start;
    }
    // A complete run's folder without any call refused, made once a test.
    const fs::path& plain()
    {
        if (plain_.empty()) {
            plain_ = example("plain");
            const auto r = services::testing::runProcess(toysim::testing::toysimIn(plain_));
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
        return plain_;
    }

private:
    fs::path plain_;
};

#define SKIP_WITHOUT_CALL_FILTERS()                                          \
    do {                                                                     \
        std::string why;                                                     \
        if (!services::testing::callFiltersWork(why)) GTEST_SKIP() << why;   \
    } while (0)

// A run of another Command file in the same folder, with outputs of its
// own: the next run there after a killed one, which sweeps the folder.
constexpr const char* kOtherRunCmf =
    "file BASEDATA = basedata.har ;\nlog file = b.log ;\n"
    "updated file BASEDATA = b-upd.har ;\nupdated terminal data = b-term.txt ;\n"
    "solution file = b ;\nverbal description = the other run ;\nmethod = euler ;\nsteps = 2 4 6 ;\nexogenous a_y ;\n"
    "rest endogenous ;\nshock a_y = 1 4 ;\n";

constexpr unsigned long kNoReplace = 1;   // RENAME_NOREPLACE, renameat2's fifth argument

// A call refused that the run works round: statx (read by fstatat, no
// time of making), renameat2 (the way of a file system that cannot rename
// without replacing), and its no-replace rename alone answered as such a
// file system answers it.  Each run, and a second one over its files, ends
// complete with the plain run's files and nothing else; the second deletes
// the first's log and renames over its outputs.
TEST_F(ToyFileSystems, ACallTheSystemRefusesIsWorkedRoundWhereItCanBe)
{
    SKIP_WITHOUT_CALL_FILTERS();
    struct Case {
        const char* name;
        RefusedCall refused;
    };
    const Case cases[] = {
        {"statx EPERM", {SYS_statx, EPERM}},
        {"statx ENOSYS", {SYS_statx, ENOSYS}},
        {"renameat2 EPERM", {SYS_renameat2, EPERM}},
        {"no-replace rename EINVAL", {SYS_renameat2, EINVAL, 4, kNoReplace}},
    };
    const std::set<std::string> names = services::testing::namesIn(plain().string());
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = example("refused" + std::to_string(++k));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const auto r = services::testing::runProcess(refusing(dir, {c.refused}));
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(services::testing::namesIn(dir.string()), names) << r.output;
            EXPECT_EQ(toysim::testing::differingHeaders((plain() / "toysim.sl4").string(), (dir / "toysim.sl4").string()),
                      std::vector<std::string>{});
            EXPECT_EQ(r.output.find("is not the one this run made there"), std::string::npos) << r.output;
        }
    }
}

// A killed run (held at its rename point, every output staged) where no
// rename refuses to replace: the next run removes every file the killed
// one's journal proves, at its name under the file's own lock, and names
// none as unsafe to remove.  Where statx is refused nothing proves them
// (no time of making): they stay, and the run says once which call the
// system refuses.
TEST_F(ToyFileSystems, AKilledRunsFilesGoWhereNoRenameRefusesToReplace)
{
    SKIP_WITHOUT_CALL_FILTERS();
    struct Case {
        const char* name;
        RefusedCall refused;
        bool removed;
    };
    const Case cases[] = {
        {"no-replace rename EINVAL", {SYS_renameat2, EINVAL, 4, kNoReplace}, true},
        {"statx EPERM", {SYS_statx, EPERM}, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = example("killed" + std::to_string(++k));
        services::testing::RunningProcess killed = services::testing::startProcessWithFault(
            refusing(dir, {c.refused}), "fsync:1:stop", tempPath("killed.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(killed));
        ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(killed);
        ASSERT_FALSE(runsLeftovers(dir).empty());
        const auto next = services::testing::runProcess(refusing(dir, {c.refused}));
        ASSERT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(next.output.find("cannot be removed safely"), std::string::npos) << next.output;
        if (c.removed) {
            EXPECT_EQ(runsLeftovers(dir), std::vector<std::string>{}) << next.output;
            EXPECT_EQ(next.output.find("looks like an unfinished run's file"), std::string::npos) << next.output;
        } else {
            EXPECT_EQ(count(next.output, "(The system refuses the call statx (" + std::string(std::strerror(EPERM)) +
                                             "), which tells when a file was made"),
                      1u)
                << next.output;
            for (const std::string& name : runsLeftovers(dir)) {
                if (services::looksStaged(name)) {
                    EXPECT_NE(next.output.find(services::testing::leftAsItIsLine(name)), std::string::npos) << name;
                }
            }
        }
    }
}

// A run killed after the first rename of its set where no rename refuses
// to replace (the no-replace rename answered as such a file system answers
// it, or renameat2 refused whole): a run of another Command file gives the
// rest of the set their names, each checked at its name right before its
// rename, and leaves nothing of the killed run's.
TEST_F(ToyFileSystems, ASetCutByAKillIsFinishedWhereNoRenameRefusesToReplace)
{
    SKIP_WITHOUT_CALL_FILTERS();
    struct Case {
        const char* name;
        RefusedCall refused;
    };
    const Case cases[] = {
        {"no-replace rename EINVAL", {SYS_renameat2, EINVAL, 4, kNoReplace}},
        {"renameat2 EPERM", {SYS_renameat2, EPERM}},
    };
    const auto identity = [](const fs::path& p) { return services::testing::identityOf(p.string()); };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = example("cut" + std::to_string(++k));
        ASSERT_EQ(services::testing::runProcess(refusing(dir, {c.refused})).exitCode, 0);
        std::map<std::string, services::FileId> before;
        for (const std::string& name : services::testing::namesIn(dir.string())) before[name] = identity(dir / name);
        services::testing::RunningProcess killed = services::testing::startProcessWithFault(
            refusing(dir, {c.refused}), "rename:1:stop", tempPath("cut.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(killed));
        // The set: the files still at a temporary name of the killed run's,
        // and the one whose name holds another file than before.
        const std::string mark = ".zvnew" + std::to_string(killed.pid) + "-";
        std::map<std::string, services::FileId> set;
        for (const std::string& name : services::testing::namesIn(dir.string())) {
            if (const auto at = name.find(mark); at != std::string::npos) set[name.substr(0, at)] = identity(dir / name);
            else if (before.count(name) != 0 && identity(dir / name) != before[name] && !name.ends_with(".log"))
                set[name] = identity(dir / name);
        }
        ASSERT_GT(set.size(), 1u);
        ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(killed);
        std::ofstream(dir / "b.cmf") << kOtherRunCmf;
        ProcessStart other = refusing(dir, {c.refused});
        other.args = {"-cmf", "b.cmf"};
        const auto r = services::testing::runProcess(other);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("this run has given the rest theirs, each written whole before the renames began"),
                  std::string::npos)
            << r.output;
        for (const auto& [name, id] : set)
            EXPECT_TRUE(identity(dir / name) == id) << name << " does not hold the killed run's new file\n" << r.output;
        EXPECT_EQ(runsLeftovers(dir), std::vector<std::string>{}) << r.output;
    }
}

// A set whose journal cannot prove itself (statx refused: no time of
// making, as on a file system that tells none), its run killed right after
// its first rename or right after its last: a run of another Command file
// names it, renames nothing and says how long that lasts; a complete run
// of the killed Command file then replaces every name, and from then on no
// run says anything of the set, nor is its journal left.  The killed
// run's temporaries that never took a name stay, named as what they look
// like.
TEST_F(ToyFileSystems, ASetWhoseJournalCannotProveItselfIsNamedUntilACompleteRunReplacesIt)
{
    SKIP_WITHOUT_CALL_FILTERS();
    const RefusedCall statx{SYS_statx, EPERM};
    const std::size_t outputs = [&] {
        std::size_t n = 0;
        const fs::path dir = example("count");
        services::testing::RunningProcess held = services::testing::startProcessWithFault(
            refusing(dir, {statx}), "fsync:1:stop", tempPath("count.out"));
        EXPECT_TRUE(services::testing::waitUntilStoppedItself(held));
        for (const std::string& name : services::testing::namesIn(dir.string())) n += services::looksStaged(name);
        (void)::kill(held.pid, SIGKILL);
        (void)services::testing::waitProcess(held);
        return n;
    }();
    ASSERT_GE(outputs, 2u);
    for (const std::size_t k : {std::size_t{1}, outputs}) {
        SCOPED_TRACE("killed after rename " + std::to_string(k));
        const fs::path dir = example("unproven" + std::to_string(k));
        ASSERT_EQ(services::testing::runProcess(refusing(dir, {statx})).exitCode, 0);
        // The new run's files differ from the earlier ones.
        std::string cmf = services::testing::fileBytes(dir / "toysim.cmf");
        const std::size_t shock = cmf.find("shock a_y = 1 4 ;");
        ASSERT_NE(shock, std::string::npos) << cmf;
        cmf.replace(shock, 17, "shock a_y = 2 3 ;");
        std::ofstream(dir / "toysim.cmf", std::ios::trunc) << cmf;
        services::testing::RunningProcess killed = services::testing::startProcessWithFault(
            refusing(dir, {statx}), "rename:" + std::to_string(k) + ":stop", tempPath("unproven.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(killed));
        const std::string journal = "zvrun" + std::to_string(killed.pid) + "-1.jnl";
        ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(killed);
        std::ofstream(dir / "b.cmf") << kOtherRunCmf;
        ProcessStart other = refusing(dir, {statx});
        other.args = {"-cmf", "b.cmf"};
        const std::string named = "(The journal '" + journal + "' says that its run was stopped while its new files took "
                                  "their names; without a time of making nothing proves which of ";
        const std::string until = "Each run says so until a complete run of those names has replaced them all, and "
                                  "that run removes the journal.)";
        const auto b = services::testing::runProcess(other);
        ASSERT_EQ(b.exitCode, 0) << b.output;
        EXPECT_EQ(count(b.output, named), 1u) << b.output;
        EXPECT_EQ(count(b.output, until), 1u) << b.output;
        ASSERT_TRUE(fs::exists(dir / journal)) << b.output;
        const auto same = services::testing::runProcess(refusing(dir, {statx}));
        ASSERT_EQ(same.exitCode, 0) << same.output;
        EXPECT_FALSE(fs::exists(dir / journal)) << same.output;
        const auto later = services::testing::runProcess(other);
        ASSERT_EQ(later.exitCode, 0) << later.output;
        EXPECT_EQ(later.output.find("says that its run was stopped"), std::string::npos) << later.output;
        EXPECT_EQ(later.output.find(journal), std::string::npos) << later.output;
        // What never took a name stays, named by its form.
        for (const std::string& name : runsLeftovers(dir)) {
            EXPECT_TRUE(services::looksStaged(name)) << name << "\n" << later.output;
            EXPECT_NE(later.output.find(services::testing::leftAsItIsLine(name)), std::string::npos) << name;
        }
        EXPECT_EQ(runsLeftovers(dir).size(), outputs - k) << later.output;
    }
}

// A lock the system refuses itself (flock EPERM): the run cannot keep two
// runs apart, and stops exit 1 naming the call and the system's words,
// with nothing left behind but the lock files (which every run leaves).
TEST_F(ToyFileSystems, ALockTheSystemRefusesEndsTheRunNamingTheCall)
{
    SKIP_WITHOUT_CALL_FILTERS();
    const fs::path dir = example("flock");
    const std::set<std::string> before = services::testing::namesIn(dir.string());
    const auto r = services::testing::runProcess(refusing(dir, {{SYS_flock, EPERM}}));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string words = std::strerror(EPERM);
    EXPECT_NE(r.output.find("the system refuses the call flock (" + words + ")."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("flock refused (" + words + "))"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Remove what stands at that name"), std::string::npos) << r.output;
    // Once for the folder, not once a file.
    EXPECT_EQ(count(r.output, "(This run keeps no journal in the folder '"), 1u) << r.output;
    EXPECT_EQ(r.output.find("cannot be listed in this run's journal"), std::string::npos) << r.output;
    std::set<std::string> left;
    for (const std::string& name : services::testing::namesIn(dir.string()))
        if (before.count(name) == 0 && !name.ends_with(".lock") && name != ".stdin") left.insert(name);
    EXPECT_EQ(left, std::set<std::string>{}) << r.output;
}

// A file system without locks (flock ENOLCK), with servants: the run goes
// on, as README promises, warned once of the file system and told once for
// the folder that a kill would leave its files; a servant folder the system
// will not remove (rmdir refused as not empty) is named, and the next run
// of the Solution file removes it.
TEST_F(ToyFileSystems, WithoutLocksAServantsRunGoesOnAndAFolderThatStaysIsNamed)
{
    SKIP_WITHOUT_CALL_FILTERS();
    constexpr unsigned long kRemoveDir = AT_REMOVEDIR;
    const fs::path dir = example("nolocks", "servants = 2 ;\n");
    ::setenv("ZV_IO_FAULT", "second:10", 1);
    const auto r = services::testing::runProcess(
        refusing(dir, {{SYS_flock, ENOLCK}, {SYS_unlinkat, ENOTEMPTY, 2, kRemoveDir}}));
    ::unsetenv("ZV_IO_FAULT");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(count(r.output, "%% Warning: the file system of"), 1u) << r.output;
    EXPECT_EQ(r.output.find("Cannot use"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot be listed in this run's journal"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "(This run keeps no journal in the folder '"), 1u) << r.output;
    for (const char* servant : {"toysim-ms2", "toysim-ms3"}) {
        EXPECT_NE(r.output.find(std::string("(The servant folder '") + servant + "' cannot be removed (" +
                                std::strerror(ENOTEMPTY) + "); it is left as it is.)"),
                  std::string::npos)
            << r.output;
        EXPECT_TRUE(fs::is_directory(dir / servant));
    }
    EXPECT_EQ(runsLeftovers(dir), std::vector<std::string>{});
    // The next run of the Solution file, without servants.
    fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf", dir / "next.cmf");
    const auto next = services::testing::runProcess(toysim::testing::toysimIn(dir, "next.cmf"));
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_FALSE(fs::exists(dir / "toysim-ms2"));
    EXPECT_FALSE(fs::exists(dir / "toysim-ms3"));
}

// A FUSE mount (bindfs): a complete servants run there leaves no servant
// folder (nothing of the run's is held open in one as it goes: the file
// system keeps a hidden copy of a file removed while open), and warns once
// that the mount's locks may hold within it only.
TEST_F(ToyFileSystems, OnAFuseMountAServantsRunLeavesNoServantFolder)
{
    services::testing::ScratchMount fuse(services::testing::ScratchMount::Kind::fuseBind, tempPath("fuse"));
    if (!fuse.mount()) GTEST_SKIP() << fuse.why();
    const fs::path dir = fs::path(fuse.path()) / "run";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
    std::ofstream(dir / "toysim.cmf", std::ios::app) << "servants = 2 ;\n";
    // The protocol's seconds take 10 ms: no verdict rests on them.
    ::setenv("ZV_IO_FAULT", "second:10", 1);
    const auto r = services::testing::runProcess(toysim::testing::toysimIn(dir));
    ::unsetenv("ZV_IO_FAULT");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir / "toysim-ms2")) << r.output;
    EXPECT_FALSE(fs::exists(dir / "toysim-ms3")) << r.output;
    // bindfs may forward its locks to the folder it shows, which nothing
    // records where the run can read it: the warning holds either way, and
    // names that folder, never a server.
    EXPECT_EQ(count(r.output, "' is a FUSE mount of"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "is a FUSE mount: its locks may keep apart only the runs that reach it"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "server"), 0u) << r.output;
    EXPECT_EQ(runsLeftovers(dir), std::vector<std::string>{});
}

// Two users in one folder: a sticky one (as /tmp), or a group's (setgid,
// group-writable), each run started as a user who shares a folder starts
// it (umask 002), from a copy of the program both can reach.  The files a
// killed run of the other user's left are that user's: this user's run of
// the same Command file stops at the log, exit 1, naming the file and its
// owner; with a log of its own it stops at the first work file of the
// other's, in the same words; either way each of that user's files stays
// as it was.  Outputs of the other user's at the names of this run's are
// replaced, as the Command file asks, each named once with its owner in
// the run's last lines; root over a user's, and a user over root's in the
// group's folder.  A run whose set of renames breaks names only the ones
// it did replace; a user's run over root's outputs in the sticky folder,
// which refuses its renames, keeps its files as a failed run's and names
// none.  Run as another user, which only a process that may
// change its user can do.
TEST_F(ToyFileSystems, TwoUsersShareAFolder)
{
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs a process that may change its user";
    constexpr uid_t kOther = 54321;
    const services::testing::AnotherUsersPlace place(ZV_TOYSIM, tempDir(), kOther, kOther);
    if (!place.ready()) GTEST_SKIP() << place.why();
    struct Case {
        const char* name;
        bool group;              // a group's folder, or a sticky one
        bool otherFirst;         // the other user's run first, then root's; otherwise the reverse
        const char* firstHeld;   // where the first run is held and killed; nullptr: it ends complete
        bool ownLog;             // the second run's log has a name of its own
        const char* secondFault; // ZV_IO_FAULT of the second run
        int exitCode;
        int replaces;            // how many of the first run's outputs the second replaces (-1: every one)
    };
    const Case cases[] = {
        {"sticky: a killed run's files", false, true, "fsync:1:stop", false, nullptr, 1, 0},
        {"sticky: a killed run's work file", false, true, "listed:toysim.swk:stop", true, nullptr, 1, 0},
        {"sticky: a user's outputs, root's run", false, true, nullptr, true, nullptr, 0, -1},
        // The sticky folder refuses the renames: kept as a failed run's.
        {"sticky: root's outputs, a user's run", false, false, nullptr, true, nullptr, 1, 0},
        {"group: a user's outputs, root's run", true, true, nullptr, true, nullptr, 0, -1},
        {"group: root's outputs, a user's run", true, false, nullptr, true, nullptr, 0, -1},
        {"group: a user's outputs, root's set broken", true, true, nullptr, true, "rename:2:EIO", 1, 1},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = place.folderWith("shared" + std::to_string(++k), ZV_TOYSIM_EXAMPLE, c.group ? 02775 : 01777);
        if (c.group) {
            ASSERT_EQ(::chown(dir.c_str(), 0, kOther), 0);
        }
        std::ifstream example(dir / "toysim.cmf");
        std::ofstream second(dir / "second.cmf");
        for (std::string line; std::getline(example, line);)
            second << (line.starts_with("log file") ? std::string("log file = second.log ;") : line) << "\n";
        second.close();
        fs::permissions(dir / "second.cmf", fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
        const auto runAs = [&](bool other, const std::string& cmf) {
            ProcessStart start = toysim::testing::toysimIn(dir, cmf);
            start.program = place.program();
            start.umask = 002;
            if (other) start.uid = start.gid = kOther;
            return start;
        };
        const std::set<std::string> made = services::testing::namesIn(dir.string());
        const ProcessStart first = runAs(c.otherFirst, "toysim.cmf");
        const uid_t firstUser = c.otherFirst ? kOther : 0;
        if (c.firstHeld != nullptr) {
            services::testing::RunningProcess killed =
                services::testing::startProcessWithFault(first, c.firstHeld, tempPath("first.out"));
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(killed));
            ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
            (void)services::testing::waitProcess(killed);
        } else {
            const auto r = services::testing::runProcess(first);
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        std::map<std::string, services::testing::FileSeen> theirs;
        for (const std::string& name : services::testing::namesIn(dir.string())) {
            struct stat sb {};
            if (made.count(name) == 0 && !name.ends_with(".lock") && name != ".stdin" && ::lstat((dir / name).c_str(), &sb) == 0 &&
                sb.st_uid == firstUser)
                theirs[name] = services::testing::fileSeen(dir.string(), name);
        }
        ASSERT_TRUE(theirs.count("toysim.log"));
        ASSERT_GT(theirs.size(), 3u);
        const ProcessStart next = runAs(!c.otherFirst, c.ownLog ? "second.cmf" : "toysim.cmf");
        ::setenv("ZV_IO_FAULT", c.secondFault != nullptr ? c.secondFault : "", 1);
        const auto r = services::testing::runProcess(next);
        ::unsetenv("ZV_IO_FAULT");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        const std::string whose = services::userText(firstUser);
        if (c.firstHeld != nullptr) {
            // Refused before it deletes a file of theirs, the file and its
            // owner named.
            if (c.ownLog) {
                EXPECT_EQ(wordsAfter(r.output, "   (Unable to create or replace file 'toysim.swk'.)"),
                          "(It is another user's file: it belongs to " + whose + "; this run does not delete it)")
                    << r.output;
            } else {
                EXPECT_EQ(wordsAfter(r.output, "  %% UNABLE TO CREATE NEW FILE 'toysim.log'."),
                          "It is another user's file: it belongs to " + whose +
                              ". This run does not delete another user's file: remove it as that user, or choose "
                              "another name for this run's file.")
                    << r.output;
            }
            EXPECT_EQ(r.output.find("\n   (\n"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("of another user's run that has ended stays"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("has been deleted"), std::string::npos) << r.output;
            for (const auto& [name, seen] : theirs)
                EXPECT_TRUE(services::testing::fileSeen(dir.string(), name) == seen) << name << " changed";
            continue;
        }
        // Each name that held their file and holds this run's now is named
        // once, and no other; their log stays theirs.
        std::size_t replaced = 0;
        for (const auto& [name, seen] : theirs) {
            if (services::testing::fileSeen(dir.string(), name) == seen) continue;
            ++replaced;
            const std::string line = " (The file '" + name + "' of user " + whose +
                                     (whose.find(',') != std::string::npos ? "," : "") + " is replaced by this run's.)";
            EXPECT_EQ(count(r.output, line + "\n"), 1u) << name << "\n" << r.output;
        }
        EXPECT_EQ(count(r.output, "is replaced by this run's.)"), replaced) << r.output;
        EXPECT_EQ(replaced, c.replaces < 0 ? theirs.size() - 1 : static_cast<std::size_t>(c.replaces)) << r.output;
        EXPECT_TRUE(services::testing::fileSeen(dir.string(), "toysim.log") == theirs["toysim.log"]);
    }
}

}  // namespace
