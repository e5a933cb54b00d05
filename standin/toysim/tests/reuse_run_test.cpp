// A run from the Equations and SLC ("BCV") files of an earlier run: its
// preliminary pass takes the sets from the SLC file, its first pass the
// coefficient values from it and the equations from the Equations file,
// and it gives the earlier run's results.  toysim runs as a process twice
// on its shipped example (without the subtotal and the levels results,
// which such a run cannot have): once writing the Equations file, once
// from it.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

struct ReuseCase {
    const char* name;
    std::vector<std::string> method;
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

class ToyReuse : public services::testing::RunFixture, public ::testing::WithParamInterface<ReuseCase> {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    // The example's Command file with `method` and without the statements
    // a run from old files refuses.
    static std::vector<std::string> commands(const std::vector<std::string>& method, const std::vector<std::string>& more)
    {
        std::vector<std::string> lines = {"file BASEDATA = basedata.har ;", "log file = toysim.log ;",
                                          "updated file BASEDATA = basedata-upd.har ;",
                                          "updated terminal data = toysim-term.txt ;", "solution file = toysim ;",
                                          "verbal description = reuse ;", "exogenous a_y ;", "rest endogenous ;",
                                          "shock a_y = 1 4 ;", "levels results = no ;"};
        lines.insert(lines.end(), method.begin(), method.end());
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }
};

TEST_P(ToyReuse, GivesTheEarlierRunsResults)
{
    const std::string first = tempPath("first");
    const ToyProcessRun writing = runToyProcess(toy, first, commands(GetParam().method, {"equations file = eqs ;"}), true);
    ASSERT_EQ(writing.exitCode, 0) << writing.log;
    ASSERT_TRUE(fs::exists(first + "/eqs.eq4")) << writing.log;
    // The second run starts from the first one's files, copied in.
    const std::string second = tempPath("second");
    fs::create_directories(second);
    fs::copy_file(first + "/eqs.eq4", second + "/eqs.eq4");
    fs::copy_file(first + "/toysim.slc", second + "/old.slc");
    const ToyProcessRun reusing = runToyProcess(
        toy, second, commands(GetParam().method, {"use equations file eqs ;", "use slc file old ;"}), true);
    ASSERT_EQ(reusing.exitCode, 0) << reusing.log;
    EXPECT_NE(reusing.log.find("(Using existing Equations file 'eqs.eq4'.)"), std::string::npos);
    EXPECT_NE(reusing.log.find("(Reading pre-sim values from the old SLC file.)"), std::string::npos);
    // Its first pass builds no equations: they are the old file's.
    EXPECT_EQ(reusing.log.find("(Writing the Equations file.)"), std::string::npos);
    // Where each variable's levels come from is known only to a run that
    // worked them out: the reusing run has no levels.
    EXPECT_EQ(differingHeaders(first + "/toysim.sl4", second + "/toysim.sl4"),
              std::vector<std::string>{"VCLE (only in the first)"});
    EXPECT_EQ(differingHeaders(first + "/basedata-upd.har", second + "/basedata-upd.har"), std::vector<std::string>{});
    EXPECT_EQ(undatedLines(second + "/toysim-term.txt"), undatedLines(first + "/toysim-term.txt"));
    // The files it started from are as they were.
    EXPECT_EQ(differingHeaders(first + "/toysim.slc", second + "/old.slc"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Runs, ToyReuse,
                         ::testing::Values(ReuseCase{"OneStep", {"method = euler ;", "steps = 1 ;"}},
                                           // Later passes build their equations from the
                                           // data the first pass updated.
                                           ReuseCase{"Euler4", {"method = euler ;", "steps = 4 ;"}},
                                           ReuseCase{"Euler246", {"method = euler ;", "steps = 2 4 6 ;"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
