// Memory sharing changes where the arrays are while a phase does not need
// them, never a result: toysim run as a process on its shipped example
// with "share_memory = yes ;" (coefficients on the Update Work file during
// the solve, the nonzero arrays cut back after it, the variable and update
// arrays released between their phases, the solution, statistics and
// accuracy-text groups on their work files) and with "share_memory = yes
// no_coeff ;" writes the Solution file, the updated data, the SLC file and
// the updated terminal data of the run without sharing, value for value,
// and leaves no work file behind.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

struct SharingCase {
    const char* name;
    std::vector<std::string> method;   // lines after the example's own
};

void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

class ToySharing : public services::testing::RunFixture, public ::testing::WithParamInterface<SharingCase> {
protected:
    static std::set<std::string> files(const std::string& dir)
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        names.erase("toysim.log");
        return names;
    }
};

TEST_P(ToySharing, SameFilesAsWithoutSharing)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const std::string plain = tempPath("plain");
    const ToyProcessRun base = runToyProcess(toy, plain, GetParam().method);
    ASSERT_EQ(base.exitCode, 0) << base.log;
    for (const char* statement : {"share_memory = yes ;", "share_memory = yes no_coeff ;"}) {
        SCOPED_TRACE(statement);
        const std::string dir = tempPath(statement[19] == 'n' ? "nocoeff" : "shared");
        std::vector<std::string> lines = GetParam().method;
        lines.emplace_back(statement);
        const ToyProcessRun run = runToyProcess(toy, dir, lines);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_NE(run.log.find(statement[19] == 'n' ? "[Sharing memory, but coefficients do not.]" : "[Sharing memory.]"),
                  std::string::npos);
        for (const char* file : {"toysim.sl4", "basedata-upd.har", "toysim.slc"})
            EXPECT_EQ(differingHeaders(plain + "/" + file, dir + "/" + file), std::vector<std::string>{}) << file;
        EXPECT_EQ(undatedLines(dir + "/toysim-term.txt"), undatedLines(plain + "/toysim-term.txt"));
        // The work files of the shared groups are gone with the run.
        EXPECT_EQ(files(dir), files(plain));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ToySharing,
    ::testing::Values(
        // The example: Euler 2-4-6 extrapolated, a subtotal, levels results.
        SharingCase{"Example", {}},
        // Gragg's passes carry LSTSOL from pass to pass on its work file.
        SharingCase{"Gragg246", {"method = gragg ;"}},
        // Two subintervals: the accuracy texts and the convergence
        // statistics are kept from one to the next.
        SharingCase{"TwoSubintervals", {"subintervals = 2 ;"}},
        // Automatic accuracy: subintervals of its own lengths.
        SharingCase{"AutomaticAccuracy", {"automatic accuracy = yes ;"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
