// The work files of a korvane run are made new: a file of a work file's
// name beside the Solution file (a user's, or a killed run's) is deleted
// with "(Existing file '...' has been deleted.)", and the new file is a
// file of its own, which no dead run's journal can take for its own.  A
// run clears what dead runs left in each folder before its first file
// there, also in a folder only an `intermediate file` statement names.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/leftovers.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace korvane::testing;

class KorvaneWorkFiles : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // A copy of the shipped example with `extra` statements added to its
    // Command file.
    fs::path example(const std::string& name, const std::vector<std::string>& extra = {})
    {
        const fs::path dir = tempPath(name);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
        std::ofstream cmf(dir / "korvane.cmf", std::ios::app);
        for (const std::string& line : extra) cmf << line << "\n";
        return dir;
    }
    static std::vector<fs::path> journals(const fs::path& dir)
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (services::isJournalName(e.path().filename().string())) found.push_back(e.path());
        return found;
    }
    // The files one run's journal lists as still its own, with their
    // identities.
    static std::map<std::string, services::JournalEntry> listed(const fs::path& journal)
    {
        return services::readJournal(fileBytes(journal.string()));
    }
    static std::string deletedLine(const std::string& name) { return "(Existing file '" + name + "' has been deleted.)"; }
    // What a killed run leaves in the folder: its files of these names,
    // and its journal (nobody holds it) listing them with their
    // identities.  The journal's path.
    static fs::path plantDeadRun(const fs::path& folder, const std::set<std::string>& names)
    {
        return services::testing::plantDeadRunFiles(folder.string(), {names.begin(), names.end()});
    }
    // The names a run of the example (in `folder` of it) makes in place.
    std::set<std::string> probeNames(const std::string& name, const std::vector<std::string>& extra = {},
                                     const std::string& folder = ".")
    {
        const fs::path probe = example(name, extra);
        fs::create_directories(probe / folder);
        return services::testing::namesMadeInPlace(korvaneIn(probe), folder, tempPath(name + ".out"));
    }
};

// One file of each name the run makes in place, planted beside the
// Solution file: each is deleted with its line (the names come from the
// journal of a run of the same example, held once it has made them all).
TEST_F(KorvaneWorkFiles, EveryFileOfAWorkFilesNameIsDeletedWithALine)
{
    const std::set<std::string> names = probeNames("probe");
    ASSERT_FALSE(names.empty());
    SCOPED_TRACE(::testing::PrintToString(names));

    const fs::path dir = example("planted");
    for (const std::string& name : names) std::ofstream(dir / name) << "the user's " << name;
    const auto run = services::testing::runProcess(korvaneIn(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& name : names) {
        EXPECT_NE(run.output.find(deletedLine(name)), std::string::npos) << name << "\n" << run.output;
        EXPECT_NE(fileBytes((dir / name).string()), "the user's " + name) << name;
    }
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// A symbolic link at each name the run makes in place, whether what it
// leads to exists or not (a link left from a moved project, another user's
// in a shared folder): each link goes with its line, the run ends as one
// without them does, and nothing is written or made through a link.  (A
// link leading nowhere failed the run: the E2K work file's with the
// internal error, the DWK file's open with IOSTAT 17.)
TEST_F(KorvaneWorkFiles, ALinkAtAWorkFilesNameGoesWhateverItLeadsTo)
{
    const std::set<std::string> names = probeNames("links-probe");
    ASSERT_EQ(names.count("korvane.e2k"), 1u) << ::testing::PrintToString(names);
    SCOPED_TRACE(::testing::PrintToString(names));
    const fs::path outside = tempPath("outside");
    fs::create_directories(outside);
    services::testing::expectLinksAtNamesMadeInPlaceGo(
        korvaneIn(tempPath("unused")), names,
        [&](const std::string& kind) { return example("links-" + kind).string(); }, outside.string());
}

// Run X was killed with its work files made; run Z begins the clean-up of
// X's journal and is held there (this test holds the journal's lock) while
// run Y of X's Command file makes its work files over X's; Y is held once
// it has made the last of its work files of the start, the ENS work file.
// Y could not clear X's files: it deletes each it makes with its line.
// When Z goes on, none of the files Y has made is taken for X's: they all
// stay, and Y ends whole.  (Work files opened in place over X's kept X's
// inode and time of making, and Z deleted Y's EXS, shock, pivot, RDT, E2K
// and ENS work files under it.)
TEST_F(KorvaneWorkFiles, AKilledRunsCleanUpLeavesTheNextRunsWorkFiles)
{
    const std::set<std::string> names = probeNames("race-probe");
    ASSERT_EQ(names.count("korvane.en0"), 1u) << ::testing::PrintToString(names);
    const fs::path dir = example("race");
    const fs::path xJournal = plantDeadRun(dir, names);
    const int zHold = ::open(xJournal.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zHold, 0);
    ASSERT_EQ(::flock(zHold, LOCK_EX), 0);

    // Y's terminal is a pipe of 4 KB that the test reads only until Y has
    // made its ENS work file: Y then waits at its next lines, long before it
    // deletes its work files, however fast or slow the machine.
    const std::string fifo = tempPath("y.terminal");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int terminal = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_GE(::fcntl(terminal, F_SETPIPE_SZ, 4096), 0);
    // Until Y's first bytes come, a writer of the test's own keeps the
    // pipe from reading as ended.
    int ownWriter = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(ownWriter, 0);
    services::testing::RunningProcess y = services::testing::startProcess(korvaneIn(dir), fifo);
    ASSERT_GT(y.pid, 0);
    struct Reap {
        pid_t& pid;
        ~Reap()
        {
            if (pid <= 0) return;
            (void)::kill(pid, SIGKILL);
            (void)::waitpid(pid, nullptr, 0);
        }
    } reap{y.pid};
    ASSERT_EQ(::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) & ~O_NONBLOCK), 0);
    std::string shown;
    const auto readSome = [&] {
        char buf[256];
        ssize_t n = 0;
        while ((n = ::read(terminal, buf, sizeof buf)) < 0 && errno == EINTR) {
        }
        if (n > 0) shown.append(buf, static_cast<std::size_t>(n));
        if (n > 0 && ownWriter >= 0) {
            ::close(ownWriter);
            ownWriter = -1;
        }
        return n > 0;
    };
    fs::path yJournal;
    const auto made = [&] {
        for (const fs::path& j : journals(dir))
            if (j != xJournal) yJournal = j;
        return !yJournal.empty() && listed(yJournal).count("korvane.en0") != 0;
    };
    while (!made() && readSome()) {
    }
    ASSERT_TRUE(services::testing::holdProcess(y)) << shown;
    const auto yFiles = listed(yJournal);
    ASSERT_EQ(yFiles.count("korvane.en0"), 1u) << "Y deleted its ENS work file before it waited\n" << shown;
    ::close(zHold);

    // Z: this process has swept no folder yet.
    (void)services::removeDeadRunFiles(dir.string());
    std::size_t remade = 0;
    for (const std::string& name : names) {
        if (yFiles.count(name) == 0) continue;
        ++remade;
        EXPECT_TRUE(fs::exists(dir / name)) << "Y's live " << name << " was removed";
    }
    EXPECT_GT(remade, 1u);
    EXPECT_FALSE(fs::exists(xJournal));

    ASSERT_EQ(::kill(y.pid, SIGCONT), 0);
    while (readSome()) {
    }
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(y.pid, &status, 0), y.pid);
    y.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find(deletedLine("korvane.swk")), std::string::npos) << shown;
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// A folder only `intermediate file BASEDATA = iw/bd ;` names: a dead run's
// journal there, listing its files of the names the run makes there, is
// cleared by the run before its first file there (the files go as the
// dead run's, without a line, and the journal with them), so that no
// journal is left there to take a later file of the name for its own.
TEST_F(KorvaneWorkFiles, AFolderOfIntermediateFilesIsClearedBeforeTheRunsFirstFileThere)
{
    const std::vector<std::string> statement{"intermediate file BASEDATA = iw/bd ;"};
    const std::set<std::string> names = probeNames("iw-probe", statement, "iw");
    ASSERT_FALSE(names.empty());
    SCOPED_TRACE(::testing::PrintToString(names));
    const fs::path dir = example("iw", statement);
    fs::create_directories(dir / "iw");
    const fs::path dead = plantDeadRun(dir / "iw", names);
    ASSERT_EQ(listed(dead).size(), names.size());

    const auto run = services::testing::runProcess(korvaneIn(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(dead)) << "the dead run's journal is left in iw/";
    for (const std::string& name : names) {
        EXPECT_EQ(run.output.find(deletedLine("iw/" + name)), std::string::npos)
            << name << " was taken for a user's file\n" << run.output;
        EXPECT_FALSE(fs::exists(dir / "iw" / name)) << name;
    }
    EXPECT_TRUE(journals(dir / "iw").empty());
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "basedata-upd.har").string()).readable);
}

// The example's Command file with every name a run writes or derives its
// work files from changed to one of `stem`'s: a run of it works beside one
// of the example's in the same folder.
void writeOtherCommandFile(const fs::path& dir, const std::string& stem)
{
    std::istringstream in(fileBytes((fs::path(ZV_KORVANE_EXAMPLE) / "korvane.cmf").string()));
    std::ofstream out(dir / (stem + ".cmf"));
    const std::map<std::string, std::string> renamed{
        {"file RESULTS", "file RESULTS = " + stem + "-results.har ;"},
        {"log file", "log file = " + stem + ".log ;"},
        {"solution file", "solution file = " + stem + " ;"},
        {"updated file BASEDATA", "updated file BASEDATA = " + stem + "-upd.har ;"},
        {"updated terminal data", "updated terminal data = " + stem + "-term.txt ;"},
    };
    for (std::string line; std::getline(in, line);) {
        const auto it = renamed.find(line.substr(0, line.find(" =")));
        out << (it == renamed.end() ? line : it->second) << "\n";
    }
}

services::JournalEntry identityOf(const fs::path& path)
{
    services::JournalEntry id;
    EXPECT_TRUE(services::leafIdentity(AT_FDCWD, path.string(), id)) << path;
    return id;
}

bool sameFile(const services::JournalEntry& a, const services::JournalEntry& b)
{
    return a.dev == b.dev && a.ino == b.ino && a.birth == b.birth;
}

// Run X is killed with its work files made: a run of the example with an
// intermediate folder that a dead journal lists a file in is held (the
// fault seam's first removal) as it clears that folder, before its first
// file there, its work files all made; then SIGKILL.  Run Z, of another
// Solution file in the folder, finds X's journal at its start and is held
// right before it removes X's shock work file, every check of that file
// passed (the removals go in the order of the names).  Meanwhile (a) run
// Y of X's Command file deletes X's file with its line and makes its own
// (Y is then held the way X was), or (b) the user moves a file of their
// own onto the name.  Z goes on: what is at the name now is not the file
// X's journal lists, so it stays, and Y ends whole.  (Z's removal by name
// after its checks deleted Y's file, or the user's, without a word.)
TEST_F(KorvaneWorkFiles, ACleanUpRemovesOnlyTheFileItProvedNotOnePutAtItsNameSince)
{
    const std::vector<std::string> intermediate{"intermediate file BASEDATA = iw/bd ;"};
    for (const bool users : {false, true}) {
        SCOPED_TRACE(users ? "(b) the user's file" : "(a) run Y's file");
        const fs::path dir = example(users ? "aside-user" : "aside-run", intermediate);
        writeOtherCommandFile(dir, "z");
        fs::create_directories(dir / "iw");
        // Held at its first removal: the dead file in iw/.
        const auto startAtItsFirstRemoval = [&](const services::testing::ProcessStart& s, const std::string& out,
                                                long n) {
            services::testing::RunningProcess run =
                services::testing::startProcessWithFault(s, "unlink:" + std::to_string(n) + ":stop", tempPath(out));
            EXPECT_TRUE(services::testing::waitUntilStoppedItself(run)) << fileBytes(run.outputPath);
            return run;
        };
        // Whatever fails, no process of the test is left held (a process
        // waited for has pid -1).
        services::testing::RunningProcess x, y, z;
        struct Reap {
            std::vector<services::testing::RunningProcess*> runs;
            ~Reap()
            {
                for (services::testing::RunningProcess* r : runs)
                    if (r->pid > 0 && ::kill(r->pid, SIGKILL) == 0) (void)services::testing::waitProcess(*r);
            }
        } reap{{&x, &y, &z}};
        (void)plantDeadRun(dir / "iw", {"old.txt"});
        x = startAtItsFirstRemoval(korvaneIn(dir), "x.out", 1);
        const std::vector<fs::path> xJournals = journals(dir);
        ASSERT_EQ(xJournals.size(), 1u);
        ASSERT_EQ(::kill(x.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(x);
        const auto xFiles = listed(xJournals.front());
        const auto swk = xFiles.find("korvane.swk");
        ASSERT_NE(swk, xFiles.end()) << ::testing::PrintToString(journals(dir));
        ASSERT_TRUE(sameFile(identityOf(dir / "korvane.swk"), swk->second));

        services::testing::ProcessStart zStart = korvaneIn(dir);
        zStart.args = {"-cmf", "z.cmf"};
        z = startAtItsFirstRemoval(zStart, "z.out", 1 + std::distance(xFiles.begin(), swk));
        // Z is held at X's shock work file: its journal lists the name it
        // moves that file to, with the file's identity.
        std::string aside;
        for (const fs::path& j : journals(dir))
            for (const auto& [name, id] : listed(j))
                if (services::looksSetAside(name) && sameFile(id, swk->second)) aside = name;
        ASSERT_FALSE(aside.empty());

        if (users) {
            std::ofstream(dir / "mine.txt") << "the user's";
            fs::rename(dir / "mine.txt", dir / "korvane.swk");
        } else {
            y = startAtItsFirstRemoval(korvaneIn(dir), "y.out", 1);
        }
        const services::JournalEntry put = identityOf(dir / "korvane.swk");
        ASSERT_FALSE(sameFile(put, swk->second));

        ASSERT_EQ(::kill(z.pid, SIGCONT), 0);
        const auto zEnd = services::testing::waitProcess(z);
        EXPECT_EQ(zEnd.exitCode, 0) << zEnd.output;
        EXPECT_TRUE(sameFile(identityOf(dir / "korvane.swk"), put)) << "the file put at the name is gone";
        EXPECT_FALSE(fs::exists(dir / aside));
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(services::looksSetAside(e.path().filename().string())) << e.path();
        if (users) {
            EXPECT_EQ(fileBytes((dir / "korvane.swk").string()), "the user's");
            continue;
        }
        ASSERT_EQ(::kill(y.pid, SIGCONT), 0);
        const auto yEnd = services::testing::waitProcess(y);
        EXPECT_EQ(yEnd.exitCode, 0) << yEnd.output;
        EXPECT_NE(yEnd.output.find(deletedLine("korvane.swk")), std::string::npos) << yEnd.output;
        for (const char* output : {"results.har", "basedata-upd.har", "korvane.sl4"})
            EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / output).string()).readable) << output;
        EXPECT_FALSE(fs::exists(dir / "korvane.swk"));
        EXPECT_TRUE(journals(dir).empty());
    }
}

}  // namespace
