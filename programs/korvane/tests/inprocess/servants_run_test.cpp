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
//
// The master runs in the test process, its seconds shortened (the sleep
// hook): its servants are korvane processes, whose own waits take no time.
// Each run checks what the master's waits took in all.
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/program.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "standin/tests/support/masterhere.hpp"

namespace {

using namespace korvane::testing;

using standin::testing::differingContents;

struct ServantCase {
    const char* name;
    int subintervals;
    std::vector<std::string> words;   // on both command lines
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class KorvaneServants : public standin::testing::MasterHere, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(KorvaneServants, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    SimInput in;
    in.variant = "micro";
    in.closure = manifestCommandKeys().closure;
    in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    in.sim.method = Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.subintervals = GetParam().subintervals;
    in.sim.words = GetParam().words;
    const auto [one, two] = runWithMasterHere(tempPath("serial"), tempPath("master"), in, korvane::descriptor());
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_LT(slept(), sleepBudget());
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 2 started",
                                "[Servant to do multi-step calculation 3 started",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(differingContents(one.solutionFile(), two.solutionFile()), std::vector<std::string>{});
    EXPECT_EQ(differingContents(one.updatedData(), two.updatedData()), std::vector<std::string>{});
    EXPECT_EQ(runLeftovers(one), "");
    EXPECT_EQ(runLeftovers(two), "");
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
