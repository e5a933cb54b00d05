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

class ToyFromEarlierFiles : public services::testing::RunFixture {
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

class ToyReuse : public ToyFromEarlierFiles, public ::testing::WithParamInterface<ReuseCase> {};
class ToyReuseStops : public ToyFromEarlierFiles {};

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

// A run that stops while it opens the earlier run's files, or as soon as
// it has both open, leaves them as they were: they are its inputs, never a
// new Equations file of its own to delete as incomplete.
TEST_F(ToyReuseStops, LeaveTheEarlierRunsFilesAsTheyWere)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool slcCopied;
        const char* message;
    };
    const std::string first = tempPath("first");
    const ToyProcessRun writing = runToyProcess(toy, first, commands({"method = euler ;", "steps = 1 ;"},
                                                                     {"equations file = eqf ;"}), true);
    ASSERT_EQ(writing.exitCode, 0) << writing.log;
    const std::string equations = services::testing::fileBytes(first + "/eqf.eq4");
    const std::string slc = services::testing::fileBytes(first + "/toysim.slc");
    ASSERT_FALSE(equations.empty()) << writing.log;
    int runs = 0;
    for (const Case& c :
         {// Its SLC file is gone: the run stops between the two opens.
          Case{"no SLC file", {"use equations file eqf ;"}, false, "%% UNABLE TO OPEN EXISTING FILE 'eqf.slc'."},
          Case{"a BCV file", {"use equations file eqf ;", "use bcv file eqf ;"}, false,
               "E-Use BCV file no longer supported"},
          // Both open, then a statement such a run refuses.
          Case{"both open", {"use equations file eqf ;", "SVI file = toysim.svi ;"}, true,
               "E-WRSVI,USOEBC incompatible"}}) {
        SCOPED_TRACE(c.name);
        const std::string second = tempPath("second-" + std::to_string(++runs));
        fs::create_directories(second);
        fs::copy_file(first + "/eqf.eq4", second + "/eqf.eq4");
        if (c.slcCopied) fs::copy_file(first + "/toysim.slc", second + "/eqf.slc");
        const ToyProcessRun reusing = runToyProcess(toy, second, commands({"method = euler ;", "steps = 1 ;"}, c.lines), true);
        EXPECT_EQ(reusing.exitCode, 1) << reusing.output;
        EXPECT_NE(reusing.output.find(c.message), std::string::npos) << reusing.output;
        EXPECT_EQ(reusing.output.find("Incomplete new Equations file"), std::string::npos) << reusing.output;
        EXPECT_EQ(services::testing::fileBytes(second + "/eqf.eq4"), equations);
        if (c.slcCopied) {
            EXPECT_EQ(services::testing::fileBytes(second + "/eqf.slc"), slc);
        }
    }
}

}  // namespace
