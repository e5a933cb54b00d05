// korvane as a master with two servants (copies of itself), on the micro
// base: a 5 per cent cut of reg01's import tax powers by Gragg's method in
// 2, 4 and 6 steps, extrapolated.  The master with "servants = 2 ;" writes
// the Solution file and the updated data of the serial run that follows
// the servants' path ("-likeserv2") bit for bit: reusing pivots in one
// subinterval, and not reusing them ("-nrp" on the command line, which the
// master hands on to its servants) in one and in two subintervals, and
// with the method and steps on the command line.  (Over
// two subintervals reusing pivots the two runs differ in round-off: see
// tessaly's servants_run_test.cpp.)
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

struct ServantCase {
    const char* name;
    int subintervals;
    std::vector<std::string> words;   // on both command lines
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class KorvaneServants : public services::testing::RunFixture, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(KorvaneServants, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    SimInput serial;
    serial.variant = "micro";
    serial.closure = manifestCommandKeys().closure;
    serial.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    serial.sim.method = Method::gragg;
    serial.sim.steps = {2, 4, 6};
    serial.sim.subintervals = GetParam().subintervals;
    serial.sim.words = GetParam().words;
    SimInput master = serial;
    serial.sim.words.push_back("-likeserv2");
    master.sim.lines.push_back("servants = 2 ;");
    const SimRun one = runSimulation(tempPath("serial"), serial);
    const SimRun two = runSimulation(tempPath("master"), master);
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 2 started",
                                "[Servant to do multi-step calculation 3 started",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(harray::testing::differingHeaders(one.solutionFile(), two.solutionFile()), std::vector<std::string>{});
    EXPECT_EQ(harray::testing::differingHeaders(one.updatedData(), two.updatedData()), std::vector<std::string>{});
    for (const SimRun* run : {&one, &two}) {
        EXPECT_EQ(run->changedInputs(), std::vector<std::string>{}) << run->directory;
        EXPECT_EQ(run->workFilesLeft(), std::set<std::string>{}) << run->directory;
        for (const std::string& made : run->madeFiles())
            EXPECT_FALSE(made.starts_with("korvane-ms")) << made << " left in " << run->directory;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KorvaneServants,
                         ::testing::Values(ServantCase{"One", 1, {}},
                                           // Stopped with "E-Header "LH2 " not found" in the
                                           // servants while the word stayed with the master.
                                           ServantCase{"OneNotReusingPivots", 1, {"-nrp"}},
                                           ServantCase{"TwoNotReusingPivots", 2, {"-nrp"}},
                                           ServantCase{"MethodOnCommandLine", 1, {"-meth=euler", "-steps=2,4,8"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
