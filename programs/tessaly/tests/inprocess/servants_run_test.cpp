// tessaly as a master with two servants (copies of itself), on the micro
// base: the policy shock (a cut of reg01's import tax powers by 5 per
// cent) by Gragg's method in
// 2, 4 and 6 steps, extrapolated, in one and in two subintervals, reusing
// pivots and not ("-nrp" on the command line), and with the method, the
// steps, the calculations or the subintervals given on the command line:
// the master hands those words on to its servants.  The master with "servants = 2 ;" writes the Solution
// file, its extrapolation accuracy file and the updated data of the serial
// run that follows the same servants' path ("-likeserv2") bit for bit
// (reusing pivots over two subintervals the cumulative results to 1e-7,
// below), leaves every input as it was and no work file or servant folder
// behind.
//
// The master runs in the test process, its seconds shortened (the sleep
// hook): its servants are tessaly processes, whose own waits take no time.
// Each run checks what the master's waits took in all.
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/program.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "standin/tests/support/masterhere.hpp"

namespace {

using namespace tessaly::testing;
using standin::testing::differingContents;

struct ServantCase {
    const char* name;
    int subintervals;
    std::vector<std::string> words;   // on both command lines
    bool solutionBitForBit;
    int servants = 2;                 // started in each subinterval
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class TessalyServants : public standin::testing::MasterHere, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(TessalyServants, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    SimInput in = policyRun("micro", kPolicyCut, Method::gragg, {2, 4, 6});
    in.sim.subintervals = GetParam().subintervals;
    in.sim.lines = {"extrapolation accuracy file = yes ;"};
    in.sim.words = GetParam().words;
    const auto [one, two] = runWithMasterHere(tempPath("serial"), tempPath("master"), in, tessaly::descriptor());
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_LT(slept(), sleepBudget());
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 2 started",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 3 started"}) == "", GetParam().servants == 2);
    EXPECT_EQ(one.log.find("[Servant to do"), std::string::npos);

    if (GetParam().solutionBitForBit) {
        EXPECT_EQ(differingContents(one.solutionFile(), two.solutionFile()), std::vector<std::string>{});
    } else {
        // Reusing pivots over two subintervals, a few tens of the 12,379
        // cumulative results differ in their last bits (a few units in the
        // last place), though every updated value agrees bit for bit.  The
        // first LU decomposition of subinterval 2 is analysed on the union
        // of its own pattern and the left-hand side kept from the last
        // pass this process ran in subinterval 1: the master's is that of
        // calculation 1 (its servants did calculations 2 and 3 on their
        // own copies of the pivot work file), the serial run's that of
        // calculation 3; the unions have 32,006 and 32,022 entries.  Other
        // pivots, other round-off, in every calculation of subinterval 2
        // (the servants start from the master's first LU).  "-likeserv2"
        // follows the servants' path within a subinterval only; without
        // reusing pivots (the cases below) the two runs agree bit for bit.
        const SolutionResults a = one.results(), b = two.results();
        ASSERT_TRUE(a.readable && b.readable) << a.why << b.why;
        EXPECT_LE(distance(a, b), 1e-7);
    }
    EXPECT_EQ(differingContents(one.updatedData(), two.updatedData()), std::vector<std::string>{});
    const XacReport a = readXacCumulative(one.xacFile()), b = readXacCumulative(two.xacFile());
    ASSERT_TRUE(a.readable && b.readable) << a.why << b.why;
    ASSERT_EQ(a.variables.size(), b.variables.size());
    for (std::size_t v = 0; v < a.variables.size(); ++v) {
        ASSERT_EQ(a.variables[v].second.size(), b.variables[v].second.size()) << a.variables[v].first;
        for (std::size_t k = 0; k < a.variables[v].second.size(); ++k) {
            const XacComponent &x = a.variables[v].second[k], &y = b.variables[v].second[k];
            EXPECT_TRUE(x.name == y.name && x.extrapolated == y.extrapolated && x.code == y.code &&
                        x.figures == y.figures)
                << x.name;
        }
    }
    EXPECT_EQ(runLeftovers(one), "");
    EXPECT_EQ(runLeftovers(two), "");
}

INSTANTIATE_TEST_SUITE_P(Subintervals, TessalyServants,
                         ::testing::Values(ServantCase{"One", 1, {}, true},
                                           // Servants are started again in every subinterval.
                                           ServantCase{"Two", 2, {}, false},
                                           // Stopped with "E-Header "LH2 " not found" in the
                                           // servants while the word stayed with the master.
                                           ServantCase{"OneNotReusingPivots", 1, {"-nrp"}, true},
                                           ServantCase{"TwoNotReusingPivots", 2, {"-nrp"}, true},
                                           // The servants did Gragg's 4 and 6 steps of the
                                           // Command file while the master extrapolated them
                                           // as Euler's 4 and 8, and stopped at a shock check
                                           // in a second subinterval only the master knew of.
                                           ServantCase{"MethodOnCommandLine", 1, {"-meth=euler", "-steps=2,4,8"}, true},
                                           ServantCase{"CalculationsOnCommandLine", 1, {"-msc=13"}, true, 1},
                                           ServantCase{"SubintervalsOnCommandLine", 1, {"-si=2", "-nrp"}, true},
                                           ServantCase{"Ma28OnCommandLine", 1, {"-m28"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
