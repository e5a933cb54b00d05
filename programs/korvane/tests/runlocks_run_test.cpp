// korvane's shipped example as processes in a folder that holds an earlier
// complete run's files: a second run with its own Solution file whose
// updated data file shares only its stem with the first's
// ("basedata-upd.dat" beside "basedata-upd.har": one set of intermediate
// versions "basedata-upd.ud5" ...) is refused at once while the first
// runs, and the first's files are those of a lone run; a directory, a
// symbolic link or a dangling one at "korvane.sl4.lock" refuses the run
// and leaves the earlier files as they were.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

services::testing::ProcessStart korvaneIn(const fs::path& dir, const char* cmf)
{
    services::testing::ProcessStart s;
    s.program = korvaneProgram().executable;
    s.args = {"-cmf", cmf};
    s.directory = dir.string();
    return s;
}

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
    bool held = false;
    for (int attempt = 0; attempt < 20 && !held; ++attempt) {
        services::testing::RunningProcess first =
            services::testing::startProcess(korvaneIn(dir, "korvane.cmf"), tempPath("first.out"));
        // A staged temporary of the first run: it holds its locks.
        const std::string mine = ".zvnew" + std::to_string(first.pid) + "-";
        const auto atWork = [&] {
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().find(mine) != std::string::npos) return true;
            return false;
        };
        held = services::testing::waitWhileRunning(first, atWork) && services::testing::holdProcess(first);
        if (!held) {
            (void)services::testing::waitProcess(first);
            continue;
        }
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
    ASSERT_TRUE(held) << "the first run always ended before it was seen at work";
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

}  // namespace
