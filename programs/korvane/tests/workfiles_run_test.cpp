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
#include <cstdlib>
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
    static services::testing::ProcessStart start(const fs::path& dir)
    {
        services::testing::ProcessStart s;
        s.program = korvaneProgram().executable;
        s.args = {"-cmf", "korvane.cmf"};
        s.directory = dir.string();
        return s;
    }
    // The run started with the I/O fault seam holding it right after its
    // first rename (its work files all made, none deleted yet).
    services::testing::RunningProcess startHeld(const fs::path& dir, const std::string& out)
    {
        ::setenv("ZV_IO_FAULT", "rename:1:stop", 1);
        services::testing::RunningProcess run = services::testing::startProcess(start(dir), tempPath(out));
        ::unsetenv("ZV_IO_FAULT");
        EXPECT_TRUE(services::testing::waitUntilStoppedItself(run))
            << "the run ended before its first rename";
        return run;
    }
    static std::vector<fs::path> journals(const fs::path& dir)
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (services::isJournalName(e.path().filename().string())) found.push_back(e.path());
        return found;
    }
    // Every file a run made in place in the folder, as its journal there
    // lists them ("+" lines, whether given up since or not): its work files
    // and its log, not its staged outputs' temporaries, and not the
    // temporary names, which are made only where no file has the name.
    static std::set<std::string> madeInPlace(const fs::path& dir)
    {
        std::set<std::string> names;
        for (const fs::path& journal : journals(dir)) {
            std::istringstream lines(fileBytes(journal.string()));
            std::string mark, dev, ino, birth, name;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                if (!(words >> mark >> dev >> ino >> birth >> name) || mark != "+") continue;
                if (!services::looksStaged(name) && !services::isTemporaryName(name)) names.insert(name);
            }
        }
        return names;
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
        const pid_t gone = services::testing::endedProcess();
        EXPECT_GT(gone, 0);
        const fs::path dead = folder / ("zvrun" + std::to_string(gone) + "-1.jnl");
        std::ofstream journal(dead);
        for (const std::string& name : names) {
            const fs::path file = folder / name;
            std::ofstream(file) << "the killed run's";
            struct statx sx {};
            EXPECT_EQ(::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx), 0);
            const unsigned long long device = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
            const unsigned long long birth =
                (sx.stx_mask & STATX_BTIME) != 0
                    ? static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1'000'000'000ULL + sx.stx_btime.tv_nsec
                    : 0;
            journal << "+ " << device << " " << sx.stx_ino << " " << birth << " " << name << "\n";
        }
        return dead;
    }
    // The names a run of the example (in `folder` of it) makes in place.
    std::set<std::string> probeNames(const std::string& name, const std::vector<std::string>& extra = {},
                                     const std::string& folder = ".")
    {
        const fs::path probe = example(name, extra);
        fs::create_directories(probe / folder);
        services::testing::RunningProcess held = startHeld(probe, name + ".out");
        const std::set<std::string> names = madeInPlace(probe / folder);
        EXPECT_EQ(::kill(held.pid, SIGCONT), 0);
        EXPECT_EQ(services::testing::waitProcess(held).exitCode, 0);
        return names;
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
    const auto run = services::testing::runProcess(start(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& name : names) {
        EXPECT_NE(run.output.find(deletedLine(name)), std::string::npos) << name << "\n" << run.output;
        EXPECT_NE(fileBytes((dir / name).string()), "the user's " + name) << name;
    }
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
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
    services::testing::RunningProcess y = services::testing::startProcess(start(dir), fifo);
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

    const auto run = services::testing::runProcess(start(dir));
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

}  // namespace
