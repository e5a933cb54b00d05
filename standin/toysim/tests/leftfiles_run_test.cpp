// The intermediate files a run leaves in its folder on purpose: none after
// a complete run (the terminal data's extrapolated version the
// post-simulation job read as its data goes at the end with the other
// intermediate versions), the work files debug switch 124 keeps (with
// debug switch 161's extra passes' updated coefficient values), and after
// a failure once a subinterval has ended (for accuracy, or a write of the
// next subinterval that fails) the extrapolated version that subinterval
// wrote, each named by a line; none where none ended.  toysim runs as a
// process on its shipped example.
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
    std::string fault = {};          // ZV_IO_FAULT for the run
    int ended = 0;                   // the last subinterval to end, when the run fails and keeps its version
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
        // Subintervals 1 to 3 accepted, 4 stopped at the minimum length:
        // subinterval 3's version, not the one subinterval 4's rejected
        // try wrote.
        {"insufficient accuracy",
         {"automatic accuracy = yes ;", "minimum subinterval length = 0.1 ;", "shock a_y = -99 -99 ;"},
         {},
         1,
         {"basedata-upd.ud8", "toysim-term.ud8"},
         {},
         3},
        // Subinterval 1 stopped at the minimum length: none ended, none kept
        // (before, its rejected try's version stayed, named by no line).
        {"insufficient accuracy in subinterval 1",
         {"automatic accuracy = yes ;", "minimum subinterval length = 0.9 ;", "shock a_y = -99 -99 ;"},
         {},
         1,
         {}},
        // The updated file of the last subinterval cannot be written: the
        // version subinterval 1 wrote, which subinterval 2 started from
        // (before, deleted once read).
        {"a full disk in subinterval 2",
         {"subintervals = 2 ;"},
         {},
         1,
         {"basedata-upd.ud8", "toysim-term.ud8"},
         "close:basedata-upd.har:1:ENOSPC",
         1},
        {"plain run", {}, {}, 0, {}},
    };
    int k = 0;
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath("run" + std::to_string(++k));
        if (!c.fault.empty()) ::setenv("ZV_IO_FAULT", c.fault.c_str(), 1);
        const ToyProcessRun r = runToyProcess(toy, dir, c.lines, false, c.words);
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_EQ(r.exitCode, c.exitCode) << r.log;
        if (!c.fault.empty()) {
            EXPECT_NE(r.output.find("[ZV_IO_FAULT:"), std::string::npos) << r.output;
        }
        // A failed run names each version it keeps.
        for (const std::string& kept : c.exitCode == 0 ? std::vector<std::string>{} : c.kept)
            EXPECT_NE(r.output.find(" (This failed run keeps '" + kept + "': the data that subinterval " +
                                    std::to_string(c.ended) + ", the last to end, reached.)"),
                      std::string::npos)
                << kept << "\n" << r.output;
        EXPECT_EQ(r.output.find("This failed run keeps") != std::string::npos, c.ended != 0) << r.output;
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
