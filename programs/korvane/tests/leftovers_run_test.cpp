// What a killed korvane run leaves is removed by a later run only as far
// as the killed run's journal proves it its own: a file that merely looks
// like a staged temporary stays, with a word, and the run's results are
// whole; a file of a temporary name that no journal lists stays too, and
// a killed run's work files under such names go.  A run that a signal
// ends leaves no temporary, and the earlier results as they were.  An I/O
// fault leaves no mixture of two runs' files and no file kept without a
// word; a refused run removes a killed run's temporaries and work files.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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

class KorvaneLeftovers : public services::testing::RunFixture {};

// A copy in `dir` of an earlier complete run's folder, its lock files left
// out, and the identity of each file copied.
std::map<std::string, services::FileId> copyOfEarlier(const fs::path& earlier, const fs::path& dir)
{
    std::map<std::string, services::FileId> before;
    for (const auto& e : fs::directory_iterator(earlier)) {
        if (e.path().extension() == ".lock") continue;
        fs::copy_file(e.path(), dir / e.path().filename());
        before[e.path().filename().string()] = services::testing::identityOf((dir / e.path().filename()).string());
    }
    return before;
}

// A file that looks like a staged temporary but that no run's journal
// lists is nobody's to remove: one named by a process that has ended (a
// user's file, or a failed run's kept file) and one named by a live process
// both stay, the first with a line that says so; the run's results are
// whole.
TEST_F(KorvaneLeftovers, AStagedTemporaryNoJournalListsIsLeftWithAWord)
{
    const fs::path dir = tempPath("stale");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const pid_t gone = services::testing::endedProcess();
    ASSERT_GT(gone, 0);
    const std::string dead = "results.har.zvnew" + std::to_string(gone) + "-1";
    const std::string live = "results.har.zvnew" + std::to_string(::getpid()) + "-1";
    std::ofstream(dir / dead) << "half a file";
    std::ofstream(dir / live) << "being written";

    const services::testing::ProcessStart again = korvaneIn(dir);
    const auto run = services::testing::runProcess(again);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(fileBytes(dir / dead), "half a file");
    EXPECT_EQ(fileBytes(dir / live), "being written");
    EXPECT_NE(run.output.find("(The file '" + dead + "' looks like an unfinished run's file; it is left as it is.)"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// Files of the user's under the temporary names of every work file a run
// makes under such names, and a temporary log, in the folder of a
// complete run: no journal lists them, so the next run leaves each as it
// is, naming once each of those that look like a killed run's work file
// (not the log, a run's log), and its results are whole.
TEST_F(KorvaneLeftovers, AUsersFilesOfTemporaryNamesStayUntouched)
{
    const fs::path dir = tempPath("temporaries");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto planted = services::testing::plantUsersTemporaries(dir.string(), {"zvxx1", "zvx42"});
    std::ofstream(dir / "zvxx3.log") << "a run's log";
    const auto run = services::testing::runProcess(korvaneIn(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    services::testing::expectUsersTemporariesUntouched(dir.string(), planted);
    EXPECT_EQ(fileBytes(dir / "zvxx3.log"), "a run's log");
    for (const auto& [name, ino] : planted) {
        const std::string line = "(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)";
        const auto at = run.output.find(line);
        EXPECT_NE(at, std::string::npos) << name << "\n" << run.output;
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << name << " said twice";
    }
    EXPECT_EQ(run.output.find("zvxx3.log"), std::string::npos) << run.output;
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// The user's files of a journal's name form (text, empty, one whose first
// line gives another file's identity as a journal's own line would, and
// lists that file) and a log the user named so (`log file = zvrun1-1.jnl
// ;` in another Command file, a run that ends well): none proves itself a
// run's journal, so a run of the example leaves each as it is (inode and
// bytes), and the file the forged one lists, and names each once.
TEST_F(KorvaneLeftovers, AUsersFileNamedLikeAJournalStays)
{
    const fs::path dir = tempPath("forms");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    writeRenamedCommandFile(dir, "logrun", "zvrun1-1.jnl");
    services::testing::expectUsersFilesOfAJournalsFormStay(korvaneIn(dir, "logrun.cmf"), korvaneIn(dir), dir.string());
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// A run held by the fault seam right before each of its first journal
// writes and killed there, in a folder of a complete run; then a run with
// another Command file (the example's, its files named otherwise): it
// removes exactly what the killed run's journal
// proves its own, and names once a journal left without its first line.
TEST_F(KorvaneLeftovers, ARunKilledAtEachOfItsFirstJournalWritesLeavesWhatItsJournalProves)
{
    const fs::path from = tempPath("journalwrites");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, from.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    services::testing::expectARunKilledAtEachJournalWriteLeavesWhatItsJournalProves(
        korvaneIn(from), korvaneIn(from, "other.cmf"),
        [&](int n) {
            const fs::path dir = tempPath("journalwrite" + std::to_string(n));
            fs::remove_all(dir);
            fs::create_directories(dir);
            for (const auto& e : fs::directory_iterator(from))
                if (e.path().extension() != ".lock") fs::copy_file(e.path(), dir / e.path().filename());
            writeRenamedCommandFile(dir, "other");
            return dir.string();
        },
        10, tempPath("journalwrite.out"));
}

// A run killed while it holds work files under temporary names (its
// Command file's name does not end in ".cmf", so its statement, check, E2K
// and element files take such names): held by the fault seam as it clears
// the folder of its intermediate files (a dead journal there lists a
// file), before its first file there, and killed.  The next run removes
// exactly the killed run's temporaries, which its journal lists, and
// leaves the user's files of such names untouched.
TEST_F(KorvaneLeftovers, TheNextRunRemovesExactlyTheTemporariesAKilledRunsJournalLists)
{
    const fs::path dir = tempPath("killed");
    fs::create_directories(dir / "iw");
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
    fs::copy_file(dir / "korvane.cmf", dir / "korvane.txt");
    std::ofstream(dir / "korvane.txt", std::ios::app) << "intermediate file BASEDATA = iw/bd ;\n"
                                                      << "display file = korvane.dis ;\n";
    (void)services::testing::plantDeadRunFiles((dir / "iw").string(), {"old.txt"});
    const auto planted = services::testing::plantUsersTemporaries(dir.string(), {"zvxx1"});

    services::testing::expectTheNextRunRemovesAKilledRunsTemporaries(korvaneIn(dir, "korvane.txt"), dir.string(), planted,
                                                                     tempPath("killed.out"));
    EXPECT_TRUE(harray::testing::readHeaderArrayContents((dir / "results.har").string()).readable);
}

// A rename set across the run's folder and its Command file's: korvane
// started in cG on "../cF/korvane.cmf" (its Display file beside the
// Command file, its other outputs in cG, or its Solution file in cG/out:
// three folders) over an earlier complete run's files, its shock changed,
// and stopped at its rename point; then a run of another Command file in
// cG and a complete run of the killed one's.  The rows:
//   - SIGKILL right after its first rename: the other run finishes the set
//     in both folders, every final name the killed run's new file,
//     cF/korvane.dis included, and says that it gave the rest their names;
//   - SIGKILL at the second journal's flush, or once both are flushed,
//     before its first rename: no name changed, so the set has not begun,
//     and its new files go in both folders;
//   - three folders, SIGKILL right after its second rename, and the whole
//     tree moved: no journal's other folders can be reached by the paths
//     it recorded, so each run names what its own folder's names hold, and
//     the complete run, having replaced them, ends what the journals say;
//   - SIGKILL right after its first rename, the other run held at the start
//     of its finishing while a run of the killed Command file completes:
//     it renames nothing over that run's files and names no mixture.
// Once the complete run has ended nothing of the set is left in any
// folder, and a later run says nothing of it.
TEST_F(KorvaneLeftovers, ASetBesideACommandFileElsewhereIsFinishedThereToo)
{
    enum class Hold { afterFirstRename, secondJournalsFlush, bothJournalsFlushed, threeFoldersTreeMoved, finisherHeld };
    const std::pair<Hold, const char*> rows[] = {
        {Hold::afterFirstRename, "killed after its first rename"},
        {Hold::secondJournalsFlush, "killed at the second journal's flush"},
        {Hold::bothJournalsFlushed, "killed after both journals' flushes"},
        {Hold::threeFoldersTreeMoved, "three folders, killed after its second rename, the tree moved"},
        {Hold::finisherHeld, "killed after its first rename, the finisher held while a complete run ends"},
    };
    const auto identityOf = [](const fs::path& p) { return services::testing::identityOf(p.string()); };
    const auto sameFile = [](const services::FileId& a, const services::FileId& b) {
        return a.ino == b.ino && a.birth == b.birth;
    };
    int made = 0;
    // The folders of a row, each holding the example and an earlier
    // complete run's files; the final names (under the base) with their
    // files then.
    std::map<std::string, services::FileId> finals;
    const auto prepare = [&](bool threeFolders) {
        const fs::path base = tempPath("cmfelsewhere" + std::to_string(++made));
        fs::remove_all(base);
        const fs::path cF = base / "cF";
        const fs::path cG = base / "cG";
        copyExample(cF, "");
        copyExample(cG, "");
        writeRenamedCommandFile(cG, "other");
        if (threeFolders) {
            fs::create_directories(cG / "out");
            replaceStatements(cF, {{"solution file", "solution file = out/korvane ;"}});
        }
        const auto earlier = services::testing::runProcess(korvaneIn(cG, "../cF/korvane.cmf"));
        EXPECT_EQ(earlier.exitCode, 0) << earlier.output;
        replaceStatements(cF, {{"shock tm(TRD,\"reg01\")", "shock tm(TRD,\"reg01\") = uniform -3 ;"}});
        finals.clear();
        const std::string solution = threeFolders ? "cG/out/" : "cG/";
        const std::vector<std::string> names = {"cG/results.har",        "cG/basedata-upd.har",    "cG/korvane-term.txt",
                                                solution + "korvane.sl4", solution + "korvane.slc", "cF/korvane.dis"};
        for (const std::string& at : names) {
            finals[at] = identityOf(base / at);
            EXPECT_NE(finals[at].ino, 0u) << at;
        }
        return base;
    };
    // The rename point flushes every staged file, then each journal and
    // its folder: the holds at the journals' flushes come from the staged
    // files a run has there.
    std::size_t staged = 0;
    {
        const fs::path base = prepare(false);
        services::testing::RunningProcess run = services::testing::startProcessWithFault(
            korvaneIn(base / "cG", "../cF/korvane.cmf"), "fsync:1:stop", tempPath("probe.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
        for (const fs::path& d : {base / "cF", base / "cG"})
            for (const std::string& name : services::testing::namesIn(d.string())) staged += services::looksStaged(name);
        ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(run);
    }
    ASSERT_EQ(staged, finals.size());
    for (const auto& [hold, what] : rows) {
        SCOPED_TRACE(what);
        const bool threeFolders = hold == Hold::threeFoldersTreeMoved;
        fs::path base = prepare(threeFolders);
        const std::vector<std::string> folders =
            threeFolders ? std::vector<std::string>{"cF", "cG", "cG/out"} : std::vector<std::string>{"cF", "cG"};
        const bool beforeRenames = hold == Hold::secondJournalsFlush || hold == Hold::bothJournalsFlushed;
        const std::string fault = hold == Hold::secondJournalsFlush   ? "fsync:" + std::to_string(staged + 3) + ":stop"
                                  : hold == Hold::bothJournalsFlushed ? "fsync:" + std::to_string(staged + 4) + ":stop"
                                  : threeFolders                      ? "rename:2:stop"
                                                                      : "rename:1:stop";
        services::testing::RunningProcess run = services::testing::startProcessWithFault(
            korvaneIn(base / "cG", "../cF/korvane.cmf"), fault, tempPath("killed.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(run)) << fileBytes(tempPath("killed.out"));
        const pid_t killed = run.pid;
        // The killed run's new files: its temporaries in every folder, and
        // the final names it has renamed already.
        const std::string mark = ".zvnew" + std::to_string(killed) + "-";
        std::vector<services::FileId> itsFiles;
        std::size_t waiting = 0;
        for (const std::string& d : folders) {
            ASSERT_NE(services::testing::runJournalText((base / d).string(), killed).find("\nT "), std::string::npos) << d;
            for (const auto& e : fs::directory_iterator(base / d))
                if (e.path().filename().string().find(mark) != std::string::npos) {
                    itsFiles.push_back(identityOf(e.path()));
                    ++waiting;
                }
        }
        for (const auto& [at, id] : finals)
            if (!sameFile(identityOf(base / at), id)) itsFiles.push_back(identityOf(base / at));
        EXPECT_EQ(waiting, finals.size() - (beforeRenames ? 0 : threeFolders ? 2 : 1));
        EXPECT_EQ(itsFiles.size(), finals.size());
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        (void)services::testing::waitProcess(run);
        if (threeFolders) {
            const fs::path moved = base.string() + "-moved";
            fs::rename(base, moved);
            base = moved;
        }
        const auto holdsItsFile = [&](const std::string& at) {
            const services::FileId now = identityOf(base / at);
            return std::any_of(itsFiles.begin(), itsFiles.end(), [&](const services::FileId& f) { return sameFile(f, now); });
        };
        const services::testing::ProcessStart otherStart = korvaneIn(base / "cG", "other.cmf");
        const services::testing::ProcessStart sameStart = korvaneIn(base / "cG", "../cF/korvane.cmf");
        services::testing::ProcessEnd other;
        if (hold == Hold::finisherHeld) {
            services::testing::RunningProcess f =
                services::testing::startProcessWithFault(otherStart, "finish:1:stop", tempPath("finisher.out"));
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(f)) << fileBytes(tempPath("finisher.out"));
            const auto same = services::testing::runProcess(sameStart);
            EXPECT_EQ(same.exitCode, 0) << same.output;
            ASSERT_EQ(::kill(f.pid, SIGCONT), 0);
            other = services::testing::waitProcess(f);
        } else {
            const auto r = services::testing::runProcess(otherStart);
            other.exitCode = r.exitCode;
            other.output = r.output;
        }
        EXPECT_EQ(other.exitCode, 0) << other.output;
        EXPECT_EQ(other.output.find("cannot be found"), std::string::npos) << other.output;
        const bool finished = other.output.find("this run has given the rest theirs, each written whole before the "
                                                "renames began") != std::string::npos;
        EXPECT_EQ(finished, hold == Hold::afterFirstRename) << other.output;
        for (const auto& [at, id] : finals) {
            if (hold == Hold::afterFirstRename) {
                EXPECT_TRUE(holdsItsFile(at)) << at << " does not hold the killed run's new file\n" << other.output;
            } else if (beforeRenames) {
                EXPECT_TRUE(sameFile(identityOf(base / at), id)) << at << " is not the earlier file\n" << other.output;
            } else if (hold == Hold::finisherHeld) {
                EXPECT_FALSE(holdsItsFile(at)) << at << "\n" << other.output;
            }
        }
        if (beforeRenames || hold == Hold::finisherHeld) {
            EXPECT_EQ(other.output.find(" stays"), std::string::npos) << other.output;
            EXPECT_EQ(other.output.find("cannot take theirs"), std::string::npos) << other.output;
        }
        const auto same = services::testing::runProcess(sameStart);
        EXPECT_EQ(same.exitCode, 0) << same.output;
        for (const auto& [at, id] : finals) EXPECT_FALSE(holdsItsFile(at) || sameFile(identityOf(base / at), id)) << at;
        const auto later = services::testing::runProcess(otherStart);
        EXPECT_EQ(later.exitCode, 0) << later.output;
        EXPECT_EQ(later.output.find(" stays"), std::string::npos) << later.output;
        EXPECT_EQ(later.output.find("A run that has ended"), std::string::npos) << later.output;
        for (const std::string& d : folders)
            for (const std::string& name : services::testing::namesIn((base / d).string())) {
                EXPECT_EQ(name.find(".zvnew"), std::string::npos) << d << "/" << name << "\n" << later.output;
                EXPECT_FALSE(services::isJournalName(name)) << d << "/" << name << "\n" << later.output;
                EXPECT_FALSE(services::looksSetAside(name)) << d << "/" << name << "\n" << later.output;
            }
    }
}

}  // namespace

namespace {

// A run stopped by SIGTERM while its results file is still staged: the
// temporary goes with the run's work files and the earlier results file
// stays as it was.

TEST_F(KorvaneLeftovers, ASignalWhileTheResultsAreStagedKeepsTheEarlierResults)
{
    const fs::path dir = tempPath("signal");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string earlier = fileBytes(dir / "results.har");
    const auto staged = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("results.har.zvnew")) return true;
        return false;
    };
    const services::testing::ProcessStart start = korvaneIn(dir);
    // The fault seam holds the run right before its first flush, the first
    // step of its rename point: every output staged, none renamed.
    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(start, "fsync:1:stop", tempPath("run.out"));
    const bool held = services::testing::waitUntilStoppedItself(run);
    if (!held) {
        const auto end = services::testing::waitProcess(run);
        FAIL() << "the run ended before its rename point (exit " << end.exitCode << ")\n" << end.output;
    }
    EXPECT_TRUE(staged());
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(run);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_NE(end.output.find("%% Run stopped by the signal SIGTERM"), std::string::npos) << end.output;
    EXPECT_FALSE(staged());
    EXPECT_TRUE(fileBytes(dir / "results.har") == earlier);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        EXPECT_FALSE(ext.size() == 4 && ext.back() == 'k') << "work file left: " << e.path();
    }
}

}  // namespace

namespace {

// A sample of the I/O fault seam on the shipped example, over an earlier
// complete run's files: a write, an fsync or the K-th rename failing ends
// the run with exit 1 and the system's message; the final names renamed are
// exactly the renames before the failing one (none for a write or an
// fsync); every file kept beside them is named in the output.
TEST_F(KorvaneLeftovers, AnIoFaultLeavesNoMixtureAndEveryKeptFileNamed)
{
    struct Case {
        const char* fault;
        std::size_t renamed;   // final names holding new files after it
        const char* reason;
    };
    const Case cases[] = {{"write:20:EIO", 0, "Input/output error"},
                          {"fsync:3:ENOSPC", 0, "No space left on device"},
                          {"rename:1:EIO", 0, "Input/output error"},
                          {"rename:4:ENOSPC", 3, "No space left on device"}};
    const char* outputs[] = {"results.har", "basedata-upd.har", "korvane-term.txt", "korvane.sl4", "korvane.slc", "korvane.dis"};
    const fs::path earlier = tempPath("earlier");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, earlier.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path dir = tempPath(std::string("fault-") + c.fault);
        fs::create_directories(dir);
        const std::map<std::string, services::FileId> before = copyOfEarlier(earlier, dir);
        const services::testing::ProcessStart start = korvaneIn(dir);
        ::setenv("ZV_IO_FAULT", c.fault, 1);
        const auto run = services::testing::runProcess(start);
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_NE(run.output.find("[ZV_IO_FAULT:"), std::string::npos) << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        std::size_t renamed = 0;
        for (const char* name : outputs) {
            ASSERT_TRUE(fs::exists(dir / name)) << name;
            if (services::testing::identityOf((dir / name).string()) == before.at(name)) {
                EXPECT_TRUE(fileBytes(dir / name) == fileBytes(earlier / name)) << name;
            } else {
                ++renamed;
            }
        }
        EXPECT_EQ(renamed, c.renamed);
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (!name.ends_with(".failed") && name.find(".zvnew") == std::string::npos) continue;
            EXPECT_NE(run.output.find("'" + name + "'"), std::string::npos) << "kept without a word: " << name;
        }
    }
}

}  // namespace

namespace {

// The n-th write to a log failing (the start-up log, the named log, the
// run's last lines): never a success, the cause on the terminal, and the
// outputs all the earlier run's, or all the new run's with a line that
// says so, with no file kept without a word.
TEST_F(KorvaneLeftovers, AWriteToTheLogThatFailsFailsTheRun)
{
    const char* outputs[] = {"results.har", "basedata-upd.har", "korvane-term.txt", "korvane.sl4", "korvane.slc", "korvane.dis"};
    const fs::path earlier = tempPath("logearlier");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, earlier.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    struct Outcome {
        fs::path dir;
        std::map<std::string, services::FileId> before;
        services::testing::ProcessResult run;
    };
    const auto runWith = [&](long n) {
        Outcome o;
        o.dir = tempPath("logwrite" + std::to_string(n));
        fs::remove_all(o.dir);
        fs::create_directories(o.dir);
        o.before = copyOfEarlier(earlier, o.dir);
        const services::testing::ProcessStart start = korvaneIn(o.dir);
        const std::string fault = "logwrite:" + std::to_string(n) + (n % 2 == 1 ? ":EIO" : ":ENOSPC");
        ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
        o.run = services::testing::runProcess(start);
        ::unsetenv("ZV_IO_FAULT");
        return o;
    };
    const long last = services::testing::lastThatFires(
        [&](long n) { return runWith(n).run.output.find("[ZV_IO_FAULT:") != std::string::npos; });
    ASSERT_GT(last, 40);
    for (const long planned : {2L, 34L, last / 2, last - 1, last}) {
        // A run's count of log writes may differ by a few from the run that
        // measured it (its elapsed-time lines), so a write near the end is
        // sought downward from the planned one until one of this run fires.
        long n = planned;
        Outcome o = runWith(n);
        while (o.run.output.find("[ZV_IO_FAULT: logwrite") == std::string::npos && n > planned - 20) o = runWith(--n);
        SCOPED_TRACE("logwrite " + std::to_string(n));
        const std::string& out = o.run.output;
        ASSERT_NE(out.find("[ZV_IO_FAULT: logwrite"), std::string::npos) << out;
        EXPECT_EQ(o.run.exitCode, 1) << out;
        EXPECT_NE(out.find("(E-WRITE ERROR in ZVTOW)"), std::string::npos) << out;
        EXPECT_NE(out.find(n % 2 == 1 ? "Input/output error" : "No space left on device"), std::string::npos) << out;
        EXPECT_EQ(out.find("Problem in reading the Creation Information"), std::string::npos) << out;
        // The terminal never shows the run ending well; where the new
        // files have their names, a line says so.
        EXPECT_EQ(out.find("(The program has completed without error.)"), std::string::npos) << out;
        const bool saysNewNames = out.find("files have their new names") != std::string::npos;
        std::size_t renamed = 0;
        for (const char* name : outputs) {
            ASSERT_TRUE(fs::exists(o.dir / name)) << name;
            if (services::testing::identityOf((o.dir / name).string()) == o.before.at(name))
                EXPECT_TRUE(fileBytes(o.dir / name) == fileBytes(earlier / name)) << name;
            else ++renamed;
        }
        EXPECT_TRUE(renamed == 0 || (renamed == std::size(outputs) && saysNewNames)) << renamed << "\n" << out;
        EXPECT_EQ(saysNewNames, renamed != 0) << out;
        for (const auto& e : fs::directory_iterator(o.dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".zvnew"), std::string::npos) << name;
            if (name.ends_with(".failed")) {
                EXPECT_NE(out.find("'" + name + "'"), std::string::npos) << "kept without a word: " << name;
            }
        }
    }
}

// A run refused because a servant folder of its name is still in use (a
// killed master's servant still holds it; here the test does) removes what
// a killed run (SIGKILL while its results were staged) left before it is
// refused: the staged temporaries and the work files its journal lists.
// A user's file named from the Solution file that the killed run did not
// make stays.
TEST_F(KorvaneLeftovers, ARunRefusedForABusyServantFolderLeavesNoDeadRunsFiles)
{
    const fs::path dir = tempPath("busy");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::ofstream(dir / "korvane.css") << "the user's";
    const services::testing::ProcessStart start = korvaneIn(dir);
    const auto temporaries = [&] {
        std::vector<std::string> t;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".zvnew") != std::string::npos) t.push_back(e.path().filename());
        return t;
    };
    const auto staged = [&] {
        for (const std::string& name : temporaries())
            if (name.starts_with("results.har.zvnew")) return true;
        return false;
    };
    bool killed = false;
    while (!killed) {
        services::testing::RunningProcess run = services::testing::startProcess(start, tempPath("killed.out"));
        killed = services::testing::waitWhileRunning(run, staged) && services::testing::holdProcess(run) && staged() &&
                 services::testing::everyTemporaryJournaled(dir.string());
        ASSERT_EQ(::kill(run.pid, killed ? SIGKILL : SIGCONT), 0);
        (void)services::testing::waitProcess(run);
    }
    const std::vector<std::string> dead = temporaries();
    ASSERT_FALSE(dead.empty());
    std::ofstream(dir / "korvane.cmf", std::ios::app) << "servants = 2 ;\n";
    fs::create_directory(dir / "korvane-ms3");
    fs::permissions(dir / "korvane-ms3", fs::perms::owner_all);
    const int held = ::open((dir / "korvane-ms3").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto refused = services::testing::runProcess(start);
    ::close(held);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("(E-Servant directory in use by another run)"), std::string::npos) << refused.output;
    for (const std::string& name : dead) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(fileBytes(dir / "korvane.css"), "the user's");
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".zvnew"), std::string::npos) << name;
        EXPECT_FALSE(services::isJournalName(name)) << name;
        const std::string ext = e.path().extension().string();
        EXPECT_FALSE(ext.size() == 4 && ext.back() == 'k') << "work file left: " << name;
    }
}

}  // namespace

namespace {


// SIGTERM right after the K-th rename of the rename point, for each K (the
// I/O fault seam stops the process there, its signals blocked): the signal
// takes effect after the last rename, so every output's final name holds
// the new run's file; exit 1 and the stop line, no temporary left.
TEST_F(KorvaneLeftovers, ASigtermRightAfterEachRenameLeavesEveryFinalNameTheNewRunsFile)
{
    const char* outputs[] = {"results.har", "basedata-upd.har", "korvane-term.txt", "korvane.sl4", "korvane.slc", "korvane.dis"};
    const fs::path earlier = tempPath("renames");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, earlier.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::size_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k));
        const fs::path dir = tempPath("held" + std::to_string(k));
        fs::create_directories(dir);
        const std::map<std::string, services::FileId> before = copyOfEarlier(earlier, dir);
        const services::testing::ProcessStart start = korvaneIn(dir);
        const std::string hold = "rename:" + std::to_string(k) + ":stop";
        services::testing::RunningProcess run =
            services::testing::startProcessWithFault(start, hold, tempPath("held.out"));
        const bool held = services::testing::waitUntilStoppedItself(run);
        if (!held) {
            const auto end = services::testing::waitProcess(run);
            EXPECT_EQ(end.exitCode, 0) << end.output;
            break;
        }
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_NE(end.output.find("%% Run stopped by the signal SIGTERM"), std::string::npos) << end.output;
        for (const char* name : outputs) {
            ASSERT_TRUE(fs::exists(dir / name)) << name;
            EXPECT_NE(services::testing::identityOf((dir / name).string()), before.at(name))
                << name << " still holds the earlier run's file";
        }
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".zvnew"), std::string::npos) << e.path();
    }
    // One rename for each output, all at the one point.
    EXPECT_EQ(k, std::size(outputs) + 1);
}

}  // namespace

namespace {

// A failed run keeps its files whole under failed run's names; a signal at
// its first keep (the fault seam holds it right after that rename, its
// signals blocked) leaves every final name the earlier run's file, and its
// line never calls a kept file deleted:
//   - "E-LHS numerically singular" (debug option 46 with every pass
//     analysed afresh): the rename point keeps its files, and the signal
//     ends the run only once it has named every file it keeps, so the
//     signal's line, which points to those lines, comes after them;
//   - "E-Updated value out of range" (VST driven below zero in one Johansen
//     step): the updated data the run wrote into is kept, possibly
//     incomplete, as soon as the run fails, before any line of the run
//     names it: the signal's line names it itself, and the other new files
//     go.
TEST_F(KorvaneLeftovers, ASignalAtAFailedRunsFirstKeepComesAfterItsLines)
{
    struct Failure {
        const char* name;
        const char* error;
        std::vector<std::string> lines;                      // added to the example's Command file
        std::vector<std::string> dropped;                    // the example's statements left out
        std::vector<std::string> keptWhole;                  // the outputs kept as whole failed files
        const char* retained;                                // the one retained possibly incomplete, or none
        const char* stopped;                                 // what the signal's line says after its name
    };
    const Failure failures[] = {
        {"numerically singular", "(E-LHS numerically singular - DEBG(46))", {"debug options = 46 ;"}, {},
         {"results.har", "korvane.slc", "korvane.dis"}, nullptr, "; its files are where the lines above say"},
        {"updated value out of range", "(E-Updated value out of range)",
         {"method = johansen ;", "shock ao = uniform -95 ;", "range test updated values = updated ;"},
         {"method = ", "steps = "}, {}, "basedata-upd.har",
         "; its unfinished files are deleted except those named here. (%%Information. Retained (possibly "
         "incomplete) file 'basedata-upd.har.failed'.)"},
    };
    const char* outputs[] = {"results.har", "basedata-upd.har", "korvane-term.txt", "korvane.slc", "korvane.dis"};
    const fs::path earlier = tempPath("keepearlier");
    const SimRun first = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, earlier.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    int k = 0;
    for (const Failure& f : failures) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGHUP";
            SCOPED_TRACE(std::string(f.name) + ", " + name);
            const fs::path dir = tempPath("keep" + std::to_string(++k));
            fs::create_directories(dir);
            const std::map<std::string, services::FileId> before = copyOfEarlier(earlier, dir);
            std::string cmf;
            {
                std::ifstream in(dir / "korvane.cmf");
                for (std::string line; std::getline(in, line);)
                    if (std::none_of(f.dropped.begin(), f.dropped.end(),
                                     [&](const std::string& d) { return line.starts_with(d); }))
                        cmf += line + "\n";
            }
            for (const std::string& line : f.lines) cmf += line + "\n";
            std::ofstream(dir / "korvane.cmf", std::ios::trunc) << cmf;
            services::testing::RunningProcess run = services::testing::startProcessWithFault(
                korvaneIn(dir, "korvane.cmf", {"-nrp"}), "rename:1:stop", dir.string() + ".out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
            ASSERT_EQ(::kill(run.pid, signal), 0);
            ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
            const auto end = services::testing::waitProcess(run);
            EXPECT_EQ(end.exitCode, 1) << end.output;
            EXPECT_NE(end.output.find(f.error), std::string::npos) << end.output;
            const std::size_t stopped = end.output.find("%% Run stopped by the signal " + name + f.stopped);
            ASSERT_NE(stopped, std::string::npos) << end.output;
            for (const std::string& output : f.keptWhole) {
                const std::string line = "(This failed run's new file '" + output + "' is kept as '" + output + ".failed'.)";
                EXPECT_LT(end.output.find(line), stopped) << line << "\n" << end.output;
            }
            // Every file left beside the earlier ones is one the lines name
            // as kept, and every final name keeps the earlier run's file.
            std::set<std::string> kept;
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string leaf = e.path().filename().string();
                EXPECT_EQ(leaf.find(".zvnew"), std::string::npos) << leaf;
                if (leaf.ends_with(".failed")) kept.insert(leaf.substr(0, leaf.size() - 7));
            }
            std::set<std::string> expected(f.keptWhole.begin(), f.keptWhole.end());
            if (f.retained != nullptr) expected.insert(f.retained);
            EXPECT_EQ(kept, expected) << end.output;
            for (const char* output : outputs)
                EXPECT_EQ(services::testing::identityOf((dir / output).string()), before.at(output)) << output;
        }
    }
}

}  // namespace
