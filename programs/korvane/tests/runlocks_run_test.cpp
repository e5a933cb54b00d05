// korvane's shipped example as processes in a folder that holds an earlier
// complete run's files: a second run with its own Solution file whose
// updated data file shares only its stem with the first's
// ("basedata-upd.dat" beside "basedata-upd.har": one set of intermediate
// versions "basedata-upd.ud5" ...) is refused at once while the first
// runs, and the first's files are those of a lone run; a directory, a
// symbolic link or a dangling one at "korvane.sl4.lock" refuses the run
// and leaves the earlier files as they were.  Two runs of one Command
// file, one started from another folder (its files named from the Command
// file's root lie beside the Command file), exclude each other in either
// order and when started together, and what the other one left when it
// was killed is removed by the next run in the Command file's folder.
#include <signal.h>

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
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using Folder = services::testing::FolderBytes;
using namespace korvane::testing;

// The example's Command file with each line of `from` replaced by `to`.
void writeCommandFile(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& changes,
                      const char* name)
{
    std::ifstream in(fs::path(ZV_KORVANE_EXAMPLE) / "korvane.cmf");
    std::ofstream out(dir / name, std::ios::trunc);
    for (std::string line; std::getline(in, line);) {
        for (const auto& [from, to] : changes)
            if (line == from) line = to;
        out << line << "\n";
    }
}

// Only the earlier files, each as it was, the refused run's temporary log
// and lock files (never removed) of names it was not refused on.
void expectTheEarlierFiles(const fs::path& dir, const Folder& before)
{
    const Folder after = services::testing::folderBytes(dir);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name) != 0) << "gone";
        EXPECT_TRUE(after.at(name) == bytes) << "changed";
    }
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.count(name) != 0 || (name.starts_with("zvx") && name.ends_with(".log")) ||
                    name.ends_with(".lock"))
            << "made by the refused run: " << name;
}

class KorvaneRunLocks : public services::testing::RunFixture {};

TEST_F(KorvaneRunLocks, ASecondRunSharingOnlyTheUpdatedFilesStemIsRefused)
{
    const fs::path alone = tempPath("alone");
    const SimRun lone = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, alone.string());
    ASSERT_EQ(lone.exitCode, 0) << lone.output;
    const fs::path dir = tempPath("pair");
    const SimRun earlier = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
    writeCommandFile(dir,
                     {{"solution file = korvane ;", "solution file = b ;"},
                      {"log file = korvane.log ;", "log file = b.log ;"},
                      {"file RESULTS = results.har ;", "file RESULTS = b-results.har ;"},
                      {"updated file BASEDATA = basedata-upd.har ;", "updated file BASEDATA = basedata-upd.dat ;"},
                      {"updated terminal data = korvane-term.txt ;", "updated terminal data = b-term.txt ;"},
                      {"shock tm(TRD,\"reg01\") = uniform -5 ;", "shock tm(TRD,\"reg01\") = uniform -2 ;"}},
                     "b.cmf");
    {
        // Held at work (a work file listed): it holds its locks.
        services::testing::RunningProcess first = services::testing::startProcessWithFault(
            korvaneIn(dir, "korvane.cmf"), "listed:korvane.pwk:stop", tempPath("first.out"));
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(first));
        const Folder during = services::testing::folderBytes(dir);
        const auto second = services::testing::runProcess(korvaneIn(dir, "b.cmf"));
        EXPECT_EQ(second.exitCode, 1) << second.output;
        EXPECT_NE(second.output.find("E-Another run is using updated data file basedata-upd.dat"), std::string::npos)
            << second.output;
        EXPECT_NE(second.output.find("%% Another run is using the updated data file 'basedata-upd.dat',"),
                  std::string::npos)
            << second.output;
        expectTheEarlierFiles(dir, during);
        ASSERT_EQ(::kill(first.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(first);
        EXPECT_EQ(end.exitCode, 0) << end.output;
    }
    for (const char* file : {"korvane.sl4", "korvane.slc", "basedata-upd.har", "results.har"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(harray::testing::differingHeaders((alone / file).string(), (dir / file).string()).empty());
    }
    EXPECT_FALSE(fs::exists(dir / "basedata-upd.dat"));
    EXPECT_FALSE(fs::exists(dir / "b.sl4"));
}

TEST_F(KorvaneRunLocks, WhatIsNotARegularFileAtTheSolutionFilesLockRefusesTheRun)
{
    const fs::path dir = tempPath("obstructed");
    const SimRun earlier = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, dir.string());
    ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
    const fs::path lock = dir / "korvane.sl4.lock";
    struct Obstruction {
        const char* what;
        void (*make)(const fs::path& lock);
        const char* why;
    };
    const Obstruction obstructions[] = {
        {"directory", [](const fs::path& l) { fs::create_directory(l); }, "it is a directory"},
        {"symlink", [](const fs::path& l) { fs::create_symlink("korvane.cmf", l); }, "it is a symbolic link"},
        {"dangling", [](const fs::path& l) { fs::create_symlink("nowhere", l); }, "it is a symbolic link"},
    };
    for (const Obstruction& o : obstructions) {
        SCOPED_TRACE(o.what);
        fs::remove(lock);
        o.make(lock);
        const Folder before = services::testing::folderBytes(dir);
        const auto refused = services::testing::runProcess(korvaneIn(dir, "korvane.cmf"));
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find(std::string("E-Cannot lock korvane.sl4.lock: ") + o.why), std::string::npos)
            << refused.output;
        EXPECT_NE(refused.output.find(std::string("%% Cannot lock 'korvane.sl4.lock': ") + o.why + "."),
                  std::string::npos)
            << refused.output;
        expectTheEarlierFiles(dir, before);
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".zvnew"), std::string::npos) << e.path();
        fs::remove(lock);
    }
}

// The Command file's folder "cf" (the example after a complete run) and a
// sibling "cg" with a copy of its data only, whose run is started with
// "-cmf ../cf/korvane.cmf": its Solution file, log and updated data go to
// "cg", its check files, E2K file and Display file to "cf".
class KorvaneOneCommandFileTwoFolders : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        cf_ = tempPath("cf");
        cg_ = tempPath("cg");
        alone_ = tempPath("alone");
        const SimRun lone = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, alone_.string());
        ASSERT_EQ(lone.exitCode, 0) << lone.output;
        fs::create_directories(cg_);
        for (const char* f : {"sets.har", "basedata.har"})
            fs::copy_file(fs::path(ZV_KORVANE_EXAMPLE) / f, cg_ / f);
        const SimRun earlier = runShippedExample(korvaneProgram(), ZV_KORVANE_EXAMPLE, cf_.string());
        ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
        ASSERT_EQ(runG().exitCode, 0);
    }
    services::testing::ProcessStart f() const { return korvaneIn(cf_, "korvane.cmf"); }
    services::testing::ProcessStart g() const { return korvaneIn(cg_, "../cf/korvane.cmf"); }
    services::testing::ProcessResult runF() const { return services::testing::runProcess(f()); }
    services::testing::ProcessResult runG() const { return services::testing::runProcess(g()); }

    // The run held right after its journal in "cf" lists its check file:
    // it holds its live check file (it goes at the run's end).
    services::testing::RunningProcess startHeld(const services::testing::ProcessStart& s, const std::string& out)
    {
        return services::testing::startProcessWithFault(s, "listed:korvane.exs:stop", tempPath(out));
    }

    // Whether the run's journal in "cf" lists its check file now.
    bool listsTheCheckFile(pid_t pid) const
    {
        return services::testing::runJournalLists(cf_.string(), pid, "korvane.exs");
    }
    std::string journalInCf(pid_t pid) const { return services::testing::runJournalText(cf_.string(), pid); }

    // No file of the Command file's root was there to delete: the other
    // run's live one is never, a dead run's is removed as proven first.
    static void expectNoCheckOrE2kFileDeleted(const std::string& output)
    {
        for (const char* file : {"korvane.exs' has been deleted.", "korvane.inx' has been deleted.",
                                 "korvane.e2k' has been deleted."})
            EXPECT_EQ(output.find(file), std::string::npos) << output;
    }

    // The run ended as a lone run does, its outputs those of the lone run
    // in `alone_`, or it was refused at once with the lock's lines.
    void expectWholeOrRefused(const services::testing::ProcessEnd& end, const fs::path& dir, const char* named)
    {
        SCOPED_TRACE(dir.filename().string());
        expectNoCheckOrE2kFileDeleted(end.output);
        if (end.exitCode == 1) {
            EXPECT_NE(end.output.find(std::string("(E-Another run is using Command file ") + named + ")"),
                      std::string::npos)
                << end.output;
            EXPECT_NE(end.output.find(std::string("%% Another run is using the Command file '") + named + "',"),
                      std::string::npos)
                << end.output;
            return;
        }
        ASSERT_EQ(end.exitCode, 0) << end.output;
        for (const char* file : {"korvane.sl4", "korvane.slc", "basedata-upd.har", "results.har"}) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(harray::testing::differingHeaders((alone_ / file).string(), (dir / file).string()).empty());
        }
    }

    // Held with its check file listed, the run is refused by none of its
    // own (the other is refused, having deleted nothing), then ends whole.
    void expectTheHeldRunExcludesTheOther(bool holdF)
    {
        SCOPED_TRACE(holdF ? "F held" : "G held");
        services::testing::RunningProcess held =
            startHeld(holdF ? f() : g(), holdF ? "f.out" : "g.out");
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(held));
        if (!listsTheCheckFile(held.pid)) {
            ADD_FAILURE() << "held before its check file is listed: " << journalInCf(held.pid);
            (void)::kill(held.pid, SIGKILL);
            (void)services::testing::waitProcess(held);
            return;
        }
        const Folder during = services::testing::folderBytes(cf_.string());
        const services::testing::ProcessResult other = holdF ? runG() : runF();
        services::testing::ProcessEnd otherEnd;
        otherEnd.exitCode = other.exitCode;
        otherEnd.output = other.output;
        EXPECT_EQ(otherEnd.exitCode, 1) << otherEnd.output;
        expectWholeOrRefused(otherEnd, holdF ? cg_ : cf_, holdF ? "../cf/korvane.cmf" : "korvane.cmf");
        // Nothing of the held run's in "cf" was touched.
        for (const auto& [name, bytes] : during) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(fs::exists(cf_ / name)) << "deleted";
            EXPECT_TRUE(!fs::exists(cf_ / name) || fileBytes(cf_ / name) == bytes) << "changed";
        }
        ASSERT_EQ(::kill(held.pid, SIGCONT), 0);
        expectWholeOrRefused(services::testing::waitProcess(held), holdF ? cf_ : cg_,
                             holdF ? "korvane.cmf" : "../cf/korvane.cmf");
    }

    fs::path cf_, cg_, alone_;
};

TEST_F(KorvaneOneCommandFileTwoFolders, EachOrderKeepsTheRunsApart)
{
    expectTheHeldRunExcludesTheOther(true);
    expectTheHeldRunExcludesTheOther(false);
    // Started together: one takes the Command file's lock, the other is
    // refused, or the first has ended before the second begins.
    services::testing::RunningProcess first = services::testing::startProcess(f(), tempPath("f-together.out"));
    services::testing::RunningProcess second = services::testing::startProcess(g(), tempPath("g-together.out"));
    const services::testing::ProcessEnd endF = services::testing::waitProcess(first);
    const services::testing::ProcessEnd endG = services::testing::waitProcess(second);
    expectWholeOrRefused(endF, cf_, "korvane.cmf");
    expectWholeOrRefused(endG, cg_, "../cf/korvane.cmf");
    EXPECT_TRUE(endF.exitCode == 0 || endG.exitCode == 0) << endF.output << endG.output;
}

// G killed while it holds "../cf/korvane.exs": its journal in "cf" lists
// what it made there; the next run in "cf" removes exactly those (the
// files of a complete run are left, no journal), and G's files in "cg"
// wait for the next run there.
TEST_F(KorvaneOneCommandFileTwoFolders, TheNextRunInTheCommandFilesFolderRemovesAKilledRunsFiles)
{
    std::set<std::string> complete;
    for (const auto& e : fs::directory_iterator(cf_)) complete.insert(e.path().filename().string());
    services::testing::RunningProcess g = startHeld(this->g(), "g.out");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(g));
    ASSERT_TRUE(listsTheCheckFile(g.pid)) << journalInCf(g.pid);
    ASSERT_EQ(::kill(g.pid, SIGKILL), 0);
    (void)services::testing::waitProcess(g);
    ASSERT_TRUE(fs::exists(cf_ / "korvane.exs"));
    const Folder leftInCg = services::testing::folderBytes(cg_.string());

    const services::testing::ProcessResult next = runF();
    ASSERT_EQ(next.exitCode, 0) << next.output;
    expectNoCheckOrE2kFileDeleted(next.output);
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(cf_)) after.insert(e.path().filename().string());
    EXPECT_EQ(after, complete);
    EXPECT_TRUE(services::testing::folderBytes(cg_.string()) == leftInCg) << "a run in cf touched cg";
    ASSERT_EQ(runG().exitCode, 0);
    std::set<std::string> inCg;
    for (const auto& e : fs::directory_iterator(cg_))
        if (e.path().filename().string().starts_with("zvrun")) inCg.insert(e.path().filename().string());
    EXPECT_EQ(inCg, std::set<std::string>{});
}

}  // namespace
