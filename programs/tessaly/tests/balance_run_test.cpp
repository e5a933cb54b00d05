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

// synthdb's check of a base also holds every parameter to the range it
// draws parameters from ([0.25, 4]); a parameter the model updates (DPARSUM
// and c00170 here) may leave it.  The check's failures other than those.
std::vector<std::string> failuresBesideUpdatedParameters(const std::string& output)
{
    std::set<std::string> updated;
    std::ifstream in(std::string(ZV_TESSALY_MANIFEST) + "/coefficients.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
        if (fields.size() > 5 && fields[5] == "y") updated.insert(fields[1]);
    }
    std::vector<std::string> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Fails: ")) continue;
        const std::string name = line.substr(7, line.find(':', 7) - 7);
        if (line.find(": a parameter outside [") == std::string::npos || updated.count(name) == 0) out.push_back(line);
    }
    return out;
}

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
