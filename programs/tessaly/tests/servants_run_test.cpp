// tessaly as a master with two servants (copies of itself), on the micro
// base: the policy shock (a cut of reg01's import tax powers by 5 per
// cent) by Gragg's method in 2, 4 and 6 steps, extrapolated, in one and in
// two subintervals.  The
// master with "servants = 2 ;" writes the Solution file, its extrapolation
// accuracy file and the updated data of the serial run that follows the
// same servants' path ("-likeserv2") bit for bit (in two subintervals the
// cumulative results to 1e-7, below), leaves every input as it was and no
// work file or servant folder behind.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

struct ServantCase {
    const char* name;
    int subintervals;
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class TessalyServants : public services::testing::RunFixture, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(TessalyServants, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    SimInput serial = policyRun("micro", kPolicyCut, Method::gragg, {2, 4, 6});
    serial.sim.subintervals = GetParam().subintervals;
    serial.sim.lines = {"extrapolation accuracy file = yes ;"};
    SimInput master = serial;
    serial.sim.words = {"-likeserv2"};
    master.sim.lines.push_back("servants = 2 ;");
    const SimRun one = runSimulation(tempPath("serial"), serial);
    const SimRun two = runSimulation(tempPath("master"), master);
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 2 started",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 3 started"}), "");
    EXPECT_EQ(one.log.find("[Servant to do"), std::string::npos);

    if (GetParam().subintervals == 1) {
        EXPECT_EQ(harray::testing::differingHeaders(one.solutionFile(), two.solutionFile()), std::vector<std::string>{});
    } else {
        // Over two subintervals 31 of the 12,379 cumulative results differ
        // in their last bits (the largest difference 8.0e-12, x132_walras's
        // -1.27e-6), though every updated value and every extrapolated
        // result of subinterval 1 agree bit for bit: the servants' path is
        // followed within a subinterval only.
        const SolutionResults a = one.results(), b = two.results();
        ASSERT_TRUE(a.readable && b.readable) << a.why << b.why;
        EXPECT_LE(distance(a, b), 1e-7);
    }
    EXPECT_EQ(harray::testing::differingHeaders(one.updatedData(), two.updatedData()), std::vector<std::string>{});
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
    for (const SimRun* run : {&one, &two}) {
        EXPECT_EQ(run->changedInputs(), std::vector<std::string>{}) << run->directory;
        EXPECT_EQ(run->workFilesLeft(), std::set<std::string>{}) << run->directory;
        for (const std::string& made : run->madeFiles())
            EXPECT_FALSE(made.starts_with("tessaly-ms")) << made << " left in " << run->directory;
    }
}

INSTANTIATE_TEST_SUITE_P(Subintervals, TessalyServants,
                         ::testing::Values(ServantCase{"One", 1},
                                           // Servants are started again in every subinterval.
                                           ServantCase{"Two", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
