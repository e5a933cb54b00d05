// The data base a whole simulation of tessaly updated balances again: the
// policy shock (a cut of reg01's import tax powers on every traded good)
// solved as a process under the manifest's closure by Euler's and by
// Gragg's method in 2, 4 and 6 steps, extrapolated, and by Gragg's in two
// subintervals, on micro, a second seed and level2.  A statement pass over
// the updated files (pass 1 with every formula carried out) gives the
// identities of a balanced base: INCOME = GDP - VDEP, GDP = FY + VDEP +
// INDTAX, TBAL = SAVE - NETINV and their sum 0, GLOBINV = the sum of SAVE,
// VT = VTUSE, VXWLD = the sum of VIWREGION, the shares summing to one and
// the demand system's restrictions, to 1e-4 relative (single precision
// after the updates; the copies and constants still bit for bit), and the
// updated base passes synthdb's check of a balanced base.  Every input is
// left as it was and no work file is left.  The cut is the 5 per
// cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "programs/tessaly/tests/support/identities.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"

namespace {

using namespace tessaly::testing::identities;
using tessaly::testing::PassSnapshot;

struct UpdatedCase {
    const char* name;
    const char* variant;
    double cut;
    tessaly::testing::Method method;
    int subintervals;
};

void PrintTo(const UpdatedCase& c, std::ostream* os) { *os << c.name; }

class TessalyUpdatedBalance : public StatementSnapshots, public ::testing::WithParamInterface<UpdatedCase> {};

TEST_P(TessalyUpdatedBalance, TheUpdatedBaseBalancesAgain)
{
    using namespace tessaly::testing;
    const UpdatedCase& c = GetParam();
    SimInput in = policyRun(c.variant, c.cut, c.method, {2, 4, 6});
    in.sim.subintervals = c.subintervals;
    const SimRun run = runSimulation(tempPath("run"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});

    PassSnapshot snap;
    ASSERT_NO_FATAL_FAILURE(snapshotOf(c.variant, snap, run.updatedData()));
    Identities id(snap, false, std::string(c.variant) == "level2", 1e-4);
    id.all();
    EXPECT_EQ(joined(id.failures), "");
    EXPECT_GT(id.checked, 1000);

    // Something real moved.
    const SolutionResults results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    double largest = 0.0;
    for (const float x : results["qo"].values) largest = std::max(largest, double(std::fabs(x)));
    EXPECT_GT(largest, 1e-2);

    const CheckResult check = checkBase(run, c.variant);
    EXPECT_NE(check.output.find(" identities (to 0.0001)"), std::string::npos) << check.output;
    EXPECT_EQ(failuresBesideUpdatedParameters(check.output), std::vector<std::string>{}) << check.output;
}

INSTANTIATE_TEST_SUITE_P(
    PolicyShock, TessalyUpdatedBalance,
    ::testing::ValuesIn([] {
        using tessaly::testing::Method;
        return std::vector<UpdatedCase>{
            {"MicroEuler246", "micro", tessaly::testing::kPolicyCut, Method::euler, 0},
            {"MicroGragg246", "micro", tessaly::testing::kPolicyCut, Method::gragg, 0},
            {"MicroGragg246TwoSubintervals", "micro", tessaly::testing::kPolicyCut, Method::gragg, 2},
            {"Seed2Euler246", "micro-seed2", tessaly::testing::kPolicyCut, Method::euler, 0},
            {"Seed2Gragg246", "micro-seed2", tessaly::testing::kPolicyCut, Method::gragg, 0},
            {"Seed2Gragg246TwoSubintervals", "micro-seed2", tessaly::testing::kPolicyCut, Method::gragg, 2},
            {"Level2Euler246", "level2", tessaly::testing::kPolicyCut, Method::euler, 0},
            {"Level2Gragg246", "level2", tessaly::testing::kPolicyCut, Method::gragg, 0},
            {"Level2Gragg246TwoSubintervals", "level2", tessaly::testing::kPolicyCut, Method::gragg, 2},
        };
    }()),
    [](const ::testing::TestParamInfo<UpdatedCase>& info) { return std::string(info.param.name); });

}  // namespace
