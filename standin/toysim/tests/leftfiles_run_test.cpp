// The intermediate files a run leaves in its folder on purpose: none after
// a complete run (the terminal data's extrapolated version the
// post-simulation job read as its data goes at the end with the other
// intermediate versions), the work files debug switch 124 keeps (with
// debug switch 161's extra passes' updated coefficient values), and after
// "E-Insufficient accuracy" the extrapolated versions 8 and 9 the last
// subintervals read and wrote (kept once read or written, as when they
// name the original data).  toysim runs as a process on its shipped
// example.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

struct LeftCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> words;
    int exitCode;
    std::vector<std::string> kept;   // intermediate files left in the run's folder
};

class ToyLeftFiles : public services::testing::RunFixture {};

TEST_F(ToyLeftFiles, TheIntermediateFilesARunKeeps)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const LeftCase cases[] = {
        {"post-simulation job", {"udc file = yes ;"}, {}, 0, {}},
        // The extra passes' temporary UDC files, which nothing reads back,
        // stay only with the work files kept.
        {"debug switch 161", {"udc file = yes ;"}, {"-deb=161"}, 0, {}},
        {"debug switches 161 and 124", {"udc file = yes ;"}, {"-deb=161", "-deb=124"}, 0,
         {"toysim-term.ud8", "toysim.uc5", "toysim.uc6", "toysim.uc7"}},
        {"insufficient accuracy",
         {"automatic accuracy = yes ;", "minimum subinterval length = 0.1 ;", "shock a_y = -99 -99 ;"},
         {},
         1,
         {"basedata-upd.ud8", "basedata-upd.ud9", "toysim-term.ud8", "toysim-term.ud9"}},
        {"plain run", {}, {}, 0, {}},
    };
    int k = 0;
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath("run" + std::to_string(++k));
        const ToyProcessRun r = runToyProcess(toy, dir, c.lines, false, c.words);
        ASSERT_EQ(r.exitCode, c.exitCode) << r.log;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            // ".ud3" to ".ud9", ".uc5" to ".uc7": not the run's results
            // (".udc").
            const bool intermediate = ext.size() == 4 && (ext.starts_with(".ud") || ext.starts_with(".uc")) &&
                                      std::isdigit(static_cast<unsigned char>(ext[3])) != 0;
            if (intermediate) left.push_back(e.path().filename());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.kept);
    }
}

// A run with two subintervals that a failed write ends, at every write of
// the run in turn: no calculation's own version of the data (".ud3" to
// ".ud7") is left, nor any temporary or journal of the run.
TEST_F(ToyLeftFiles, AFailedWriteWithSubintervalsLeavesNoCalculationsVersions)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    int fired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        const std::string dir = tempPath("write" + std::to_string(n));
        ::setenv("ZV_IO_FAULT", ("write:" + std::to_string(n) + ":EIO").c_str(), 1);
        const ToyProcessRun r = runToyProcess(toy, dir, {"subintervals = 2 ;"});
        ::unsetenv("ZV_IO_FAULT");
        if (r.output.find("[ZV_IO_FAULT:") == std::string::npos) break;
        ++fired;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            const std::string ext = e.path().extension().string();
            const bool own = ext.size() == 4 && ext.starts_with(".ud") && ext[3] >= '3' && ext[3] <= '7';
            EXPECT_FALSE(own || name.find(".zvnew") != std::string::npos || name.starts_with("zvrun"))
                << "left: " << name << "\n" << r.output;
        }
    }
    EXPECT_GT(fired, 10);
}

}  // namespace
