// A refused run in a folder that holds an earlier complete run of
// korvane's shipped example: with the first closure line one exogenous
// short the run stops with "E-Environment not ok for using." after its
// files were opened, and leaves every earlier file as it was (the updated
// data were emptied, and the Solution, SLC and terminal data files
// deleted), with no temporary and no work file beside them.  Extra new
// files take their names with the rest, however many a run makes.  Files
// the run cannot read (a network file system whose connection drops in
// its passes) are never removed nor renamed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

// The folder's files but the log (written in place), the Command file and
// the runner's input.
std::map<std::string, std::string> filesOf(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "korvane.log" || name == "korvane.cmf" || name == ".stdin") continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A text data file's lines but its comments (which say when it was made).
std::string dataLines(const std::string& text)
{
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] != '!')
            kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

// A copy of the shipped example in dir, and the run of korvane there on
// its Command file.
services::testing::ProcessStart exampleIn(const std::string& dir)
{
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
        fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
    return korvane::testing::korvaneIn(dir);
}

class KorvaneStagedOutputs : public services::testing::RunFixture {};

// Statements that add `files` new files, "xf0.har" on, each with the GDP.
std::string extraNewFiles(int files)
{
    std::string extra;
    for (int k = 0; k < files; ++k)
        extra += "xfile (new) XF" + std::to_string(k) + " \"xf" + std::to_string(k) + ".har\" ;\nxwrite GDP to file XF" +
                 std::to_string(k) + " header \"XGDP\" ;\n";
    return extra;
}

TEST_F(KorvaneStagedOutputs, ARefusedClosureLeavesTheEarlierRunsFiles)
{
    const std::string dir = tempPath("refused");
    const auto start = exampleIn(dir);
    const auto first = services::testing::runProcess(start);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto earlier = filesOf(dir);
    for (const char* made : {"korvane.sl4", "korvane.slc", "korvane-term.txt", "basedata-upd.har", "results.har"})
        ASSERT_TRUE(earlier.count(made)) << made;

    const fs::path cmf = fs::path(dir) / "korvane.cmf";
    std::vector<std::string> lines;
    {
        std::ifstream in(cmf);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::ofstream out(cmf, std::ios::trunc);
    for (const std::string& line : lines)
        out << (line == "exogenous pop qo(FAC,REG) x058_pwldex ;" ? "exogenous pop qo(FAC,REG) ;" : line) << "\n";
    out.close();
    const auto refused = services::testing::runProcess(start);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("E-Environment not ok for using."), std::string::npos) << refused.output;
    const auto now = filesOf(dir);
    ASSERT_EQ(now.size(), earlier.size());
    for (const auto& [name, bytes] : earlier) {
        ASSERT_TRUE(now.count(name)) << name;
        EXPECT_TRUE(now.at(name) == bytes) << name << " changed";
    }
}

// An "xfile (new ...)" statement adds a file after the model's own; the
// updated terminal data the user asked for is written all the same, the
// earlier run's file replaced by this run's (with or without an xwrite).
TEST_F(KorvaneStagedOutputs, AnExtraNewFileKeepsTheUpdatedTerminalData)
{
    const char* extras[][2] = {{"xfile (new) XOUT \"xout.har\" ;", ""},
                               {"xfile (new) XOUT \"xout.har\" ;", "xwrite GDP to file XOUT header \"XGDP\" ;"}};
    int k = 0;
    for (const auto& extra : extras) {
        SCOPED_TRACE(std::string(extra[0]) + " " + extra[1]);
        const std::string dir = tempPath("xfile" + std::to_string(++k));
        const auto start = exampleIn(dir);
        ASSERT_EQ(services::testing::runProcess(start).exitCode, 0);
        const std::string earlier = dataLines(filesOf(dir).at("korvane-term.txt"));
        std::ofstream(fs::path(dir) / "korvane-term.txt", std::ios::app) << "! the earlier run's\n";
        std::ofstream(fs::path(dir) / "korvane.cmf", std::ios::app) << extra[0] << "\n" << extra[1] << "\n";
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("Nothing read from the terminal is updated"), std::string::npos) << r.output;
        const auto now = filesOf(dir);
        ASSERT_TRUE(now.count("xout.har"));
        EXPECT_EQ(now.at("korvane-term.txt").find("the earlier run's"), std::string::npos) << "not this run's";
        EXPECT_TRUE(dataLines(now.at("korvane-term.txt")) == earlier);
    }
}

// Many extra new files, each with the GDP under its own name: every one
// takes its name at a normal end, over 512 of them (the lists of the files
// a signal removes once held 512, and the rename point took the rest for
// another's), and 300 of them under a limit of 256 open files (the run
// holds a descriptor of each listed file only within a share of its limit,
// and proves the rest by their identity and time of making).  The same
// share where no time of making is told (the system refuses statx, or an
// ext2 without them): there the files past it are listed for naming only,
// which the lines say once, and still take their names.
TEST_F(KorvaneStagedOutputs, EveryOneOfManyNewFilesTakesItsName)
{
    services::testing::ScratchMount ext2(services::testing::ScratchMount::Kind::ext2WithoutBirthTimes,
                                         tempPath("ext2"));
    std::string filters;
    const bool filtered = services::testing::callFiltersWork(filters);
    struct Case {
        const char* name;
        int files;
        unsigned long long openFiles;   // 0: the test's own limit
        bool noTimes;                   // where no time of making is told
        std::string folder;             // empty: not to be had here
        std::vector<services::testing::ProcessStart::RefusedCall> refused;
    };
    const Case cases[] = {
        {"600 new files", 600, 0, false, tempPath("many600"), {}},
        {"300 new files under 256 open files", 300, 256, false, tempPath("many300"), {}},
        {"300 new files under 256 open files, statx refused", 300, 256, true,
         filtered ? tempPath("refused300") : std::string(), {{SYS_statx, EPERM}}},
        {"300 new files under 256 open files on an ext2 without times of making", 300, 256, true,
         ext2.mount() ? ext2.path() + "/many300" : std::string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.empty()) continue;   // the row's system cannot be had here
        const std::string& dir = c.folder;
        korvane::testing::copyExample(dir, "", extraNewFiles(c.files));
        auto start = korvane::testing::korvaneIn(dir);
        if (c.openFiles != 0) start.limits = {{RLIMIT_NOFILE, c.openFiles}};
        start.refused = c.refused;
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
        // Said once for the folder, where no time of making is told.
        std::size_t said = 0;
        const std::string line = "(This run keeps open at most 64 of the files it makes, a quarter of its limit";
        for (std::size_t at = r.output.find(line); at != std::string::npos; at = r.output.find(line, at + 1)) ++said;
        EXPECT_EQ(said, c.noTimes ? 1u : 0u) << r.output.substr(0, 4000);
        const auto now = filesOf(dir);
        ASSERT_TRUE(now.count("xf0.har"));
        for (int k = 0; k < c.files; ++k) {
            const std::string name = "xf" + std::to_string(k) + ".har";
            ASSERT_TRUE(now.count(name)) << name;
            EXPECT_TRUE(now.at(name).size() == now.at("xf0.har").size()) << name;
        }
        for (const auto& [name, bytes] : now) {
            EXPECT_EQ(name.find(".zvnew"), std::string::npos) << name;
            EXPECT_FALSE(name.starts_with("zvrun")) << name;
        }
    }
}

// The rows' 300 files under 256 open files in a folder that holds an
// earlier complete run's, the run killed among its renames: its journal
// records every file of the set, each by what the run holds (the rename
// point once opened every file past the lists' share at once, and past the
// limit left a file out of the set without a word), so the next run, of
// another Command file, finishes the whole set: every name holds the
// killed run's new file, and nothing of the set is left.
TEST_F(KorvaneStagedOutputs, AKillAmongTheRenamesOfManyNewFilesLeavesASetTheNextRunFinishes)
{
    constexpr int kFiles = 300;
    const std::string dir = tempPath("killedmany");
    korvane::testing::copyExample(dir, "");
    korvane::testing::writeRenamedCommandFile(dir, "other");
    std::vector<std::string> outputs = {"results.har", "basedata-upd.har", "korvane-term.txt",
                                        "korvane.sl4", "korvane.slc",      "korvane.dis"};
    std::ofstream(fs::path(dir) / "korvane.cmf", std::ios::app) << extraNewFiles(kFiles);
    for (int k = 0; k < kFiles; ++k) outputs.push_back("xf" + std::to_string(k) + ".har");
    const auto under256 = [&](const std::string& cmf) {
        auto start = korvane::testing::korvaneIn(dir, cmf);
        start.limits = {{RLIMIT_NOFILE, 256}};
        return start;
    };
    const auto first = services::testing::runProcess(under256("korvane.cmf"));
    ASSERT_EQ(first.exitCode, 0) << first.output.substr(first.output.size() > 4000 ? first.output.size() - 4000 : 0);
    const auto before = services::testing::identitiesIn(dir);
    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(under256("korvane.cmf"), "rename:150:stop", dir + ".out");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
    ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
    (void)services::testing::waitProcess(run);
    // The set as the journal records it: "* <here> <in all>".
    std::string recorded;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".jnl") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("* ")) recorded = line;
    }
    EXPECT_EQ(recorded, "* " + std::to_string(outputs.size()) + " " + std::to_string(outputs.size()));
    const auto next = services::testing::runProcess(under256("other.cmf"));
    EXPECT_EQ(next.exitCode, 0) << next.output.substr(next.output.size() > 4000 ? next.output.size() - 4000 : 0);
    const auto now = services::testing::identitiesIn(dir);
    std::vector<std::string> earlierStill;
    for (const std::string& name : outputs) {
        ASSERT_TRUE(now.count(name)) << name;
        if (now.at(name) == before.at(name)) earlierStill.push_back(name);
    }
    EXPECT_EQ(earlierStill, std::vector<std::string>{})
        << next.output.substr(next.output.size() > 4000 ? next.output.size() - 4000 : 0);
    for (const auto& [name, id] : now) {
        EXPECT_EQ(name.find(".zvnew"), std::string::npos) << name;
        EXPECT_FALSE(name.starts_with("zvrun")) << name;
    }
}

#ifdef ZV_DROPPEDLINK
// A network file system whose connection drops in the run's passes (toysim's
// test module makes every fstat of a descriptor of a file the run made fail
// with EIO from the moment the test drops it, held by the fault seam; the
// names are still read): the run fails at its next file, which it cannot
// list, or a signal ends it; every file it has made is left and named as
// one it cannot tell, never called another's nor removed, and a file put
// at such a name meanwhile is left byte for byte; the earlier files keep
// their names.  The next run leaves the temporaries and completes.
TEST_F(KorvaneStagedOutputs, FilesTheRunCannotReadAreNeverRemovedNorRenamed)
{
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "signalled" : "a failure");
        const std::string dir = tempPath(signalled ? "dropped-term" : "dropped");
        const services::testing::ProcessStart start = exampleIn(dir);
        ASSERT_EQ(services::testing::runProcess(start).exitCode, 0);
        const std::map<std::string, std::string> before = filesOf(dir);
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        const toysim::testing::DroppedLink how{"signal", "listed:korvane.cdk:stop", true, signalled};
        const toysim::testing::DroppedLinkRun r =
            toysim::testing::runWithDroppedLink(ZV_DROPPEDLINK, start, how, names, dir + ".out");
        const std::string& out = r.end.output;
        EXPECT_EQ(r.end.exitCode, 1) << out;
        for (const char* never : {"Another file has taken the name", "another has taken its name", "has gone from the disk"})
            EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;
        std::set<fs::path> left;
        for (const std::string& name : r.made) left.insert(fs::path(dir) / name);
        toysim::testing::expectLeftAsUntold(left, out);
        for (const auto& [p, text] : r.users) EXPECT_EQ(services::testing::fileBytes(p.string()), text) << p;
        const std::map<std::string, std::string> after = filesOf(dir);
        for (const auto& [name, bytes] : before) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " has changed";
        }
        std::map<fs::path, std::string> temporaries;
        for (const fs::path& p : left)
            if (p.filename().string().find(".zvnew") != std::string::npos)
                temporaries[p] = services::testing::fileBytes(p.string());
        EXPECT_FALSE(temporaries.empty());
        const auto next = services::testing::runProcess(start);
        EXPECT_EQ(next.exitCode, 0) << next.output;
        for (const auto& [p, bytes] : temporaries)
            EXPECT_EQ(services::testing::fileBytes(p.string()), bytes) << p << "\n" << next.output;
    }
}
#endif

}  // namespace
