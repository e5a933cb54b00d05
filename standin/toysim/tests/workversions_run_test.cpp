// The intermediate versions of the data (".ud3" to ".ud9") are work files:
// a complete run deletes them at its end, a failed one as it fails, and
// the versions of a killed run are removed by the next run, whose own
// versions then take their first names.  toysim runs as a process on its
// shipped example: without final updates ("nud = yes ;") its made-up
// versions carry the Command file's name ("toysim-ZVXXX1.ud5" ...); with a
// UDC file its post-simulation job reads the terminal data's version 8.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace toysim::testing;

using standin::testing::workFilesLeft;

class ToyWorkVersions : public services::testing::RunFixture {};

// Two runs one after the other in one folder: after each, no intermediate
// version is left (before, every run without final updates left six, and
// the next one six more under "-2" names; a run with a UDC file left
// "toysim-term.ud8").
TEST_F(ToyWorkVersions, ACompleteRunDeletesItsIntermediateVersions)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no final updates", {"nud = yes ;"}},
        {"no final updates, two subintervals", {"nud = yes ;", "subintervals = 2 ;"}},
        {"UDC file", {"udc file = yes ;"}},
        {"UDC file, two subintervals", {"udc file = yes ;", "subintervals = 2 ;"}},
        {"named intermediate versions, no final updates", {"nud = yes ;", "intermediate file BASEDATA = iv ;"}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath("complete" + std::to_string(++k));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const ToyProcessRun r = runToyProcess(toy, dir, c.lines);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(workFilesLeft(dir), std::vector<std::string>{});
        }
    }
}

// A run without final updates, and one with a UDC file, that a failed
// write ends, at every write of the run in turn: its intermediate
// versions go with it, and so does the post-simulation job's own
// formula-initial file (before, a failure in the job left
// "toysim-suifil.ud0").
TEST_F(ToyWorkVersions, AFailedRunDeletesItsVersions)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {{"no final updates", "nud = yes ;"}, {"UDC file", "udc file = yes ;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("write " + std::to_string(n));
            const std::string dir = tempPath(std::string(c.name) + "-write" + std::to_string(n));
            ::setenv("ZV_IO_FAULT", ("write:" + std::to_string(n) + ":EIO").c_str(), 1);
            const ToyProcessRun r = runToyProcess(toy, dir, {c.line});
            ::unsetenv("ZV_IO_FAULT");
            if (r.output.find("[ZV_IO_FAULT:") == std::string::npos) break;
            ++fired;
            EXPECT_EQ(workFilesLeft(dir), std::vector<std::string>{}) << r.output;
            EXPECT_FALSE(fs::exists(fs::path(dir) / "toysim-suifil.ud0")) << r.output;
        }
        EXPECT_GT(fired, 5);
    }
}

// The example's Command file with `lines` added (or replacing the
// statement of the same words before "=").
void writeCommandFile(const fs::path& dir, const std::vector<std::string>& lines)
{
    std::istringstream in(fileBytes(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    for (const std::string& l : lines) {
        const std::string key = l.substr(0, l.find('='));
        auto same = std::find_if(out.begin(), out.end(), [&](const std::string& o) { return o.substr(0, o.find('=')) == key; });
        if (same != out.end()) *same = l;
        else out.push_back(l);
    }
    std::ofstream cmf(dir / "toysim.cmf", std::ios::binary | std::ios::trunc);
    for (const std::string& l : out) cmf << l << "\n";
}

// A run without final updates killed (SIGKILL: nothing of its own runs) in
// its third calculation leaves the versions of the first two; its journal
// proves them its own, so the next run removes them, and its own versions
// take the first names: after it, nothing is left.
TEST_F(ToyWorkVersions, TheNextRunRemovesAKilledRunsVersions)
{
    const fs::path dir = fs::path(tempPath("killed"));
    fs::create_directories(dir);
    fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / "basedata.har", dir / "basedata.har");
    writeCommandFile(dir, {"nud = yes ;", "steps = 2 4 2000000000 ;"});
    services::testing::ProcessStart start = toysimIn(dir);
    services::testing::RunningProcess run = services::testing::startProcess(start, tempPath("killed.out"));
    ASSERT_TRUE(services::testing::waitWhileRunning(run, [&] {
        std::error_code ec;
        return fs::exists(dir / "toysim.log", ec) &&
               fileBytes(dir / "toysim.log").find("Beginning pass number 2 of 2000000000-pass") != std::string::npos;
    }));
    ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
    const auto end = services::testing::waitProcess(run);
    ASSERT_EQ(end.signal, SIGKILL) << end.output;
    const std::vector<std::string> left = workFilesLeft(dir);
    for (const char* name : {"toysim-ZVXXX1.ud5", "toysim-ZVXXX1.ud6", "toysim-ZVXXX2.ud5", "toysim-ZVXXX2.ud6"})
        EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;

    writeCommandFile(dir, {"nud = yes ;"});
    // Debug switch 174 names the versions the run will use.
    start.args.push_back("-deb=174");
    const auto next = services::testing::runProcess(start);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(workFilesLeft(dir), std::vector<std::string>{});
    // Its versions had their first names: none was taken when it named them.
    EXPECT_NE(next.output.find("toysim-ZVXXX1.ud5"), std::string::npos) << next.output;
    EXPECT_EQ(next.output.find("-2.ud"), std::string::npos) << next.output;
}

}  // namespace
