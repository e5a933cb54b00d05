// The pivot-set statements of the Command file reach the solver: with
// "pivots keep adding MA48 = no ;" a later pass's left-hand side is not
// widened to the union of the kept and the new pattern ("... to assist in
// reusing pivots." never logged), with "pivots modify MA48 = no ;" the
// kept pivots are never modified ("... as part of modifying pivots for
// reuse." never logged); without either statement the solver does both,
// and every choice solves the example's policy shock to the same results
// but for round-off.  Before, both statements were read and echoed but the
// solver always took its default.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

struct PivotCase {
    const char* name;
    std::vector<std::string> lines;
    bool unions, modifies;   // the log's union and modification lines appear
};
void PrintTo(const PivotCase& c, std::ostream* os) { *os << c.name; }

class TessalyPivotSets : public services::testing::RunFixture, public ::testing::WithParamInterface<PivotCase> {};

constexpr const char* kUnion = "to assist in reusing pivots.)";
constexpr const char* kModify = "as part of modifying pivots for reuse.)";

TEST_P(TessalyPivotSets, ReachTheSolver)
{
    SimInput normal = policyRun("micro", kPolicyCut, Method::euler, {2, 4, 6});
    SimInput chosen = normal;
    chosen.sim.lines.insert(chosen.sim.lines.end(), GetParam().lines.begin(), GetParam().lines.end());
    const SimRun a = runSimulation(tempPath("default"), normal);
    const SimRun b = runSimulation(tempPath("chosen"), chosen);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_NE(a.log.find(kUnion), std::string::npos);
    EXPECT_NE(a.log.find(kModify), std::string::npos);
    EXPECT_EQ(b.log.find(kUnion) != std::string::npos, GetParam().unions);
    EXPECT_EQ(b.log.find(kModify) != std::string::npos, GetParam().modifies);
    const SolutionResults x = a.results(), y = b.results();
    ASSERT_TRUE(x.readable && y.readable) << x.why << y.why;
    EXPECT_LE(distance(x, y), 1e-4);
    EXPECT_EQ(runLeftovers(b), "");
}

INSTANTIATE_TEST_SUITE_P(
    Statements, TessalyPivotSets,
    ::testing::Values(PivotCase{"KeepAddingNo", {"pivots keep adding MA48 = no ;"}, false, true},
                      PivotCase{"ModifyNo", {"pivots modify MA48 = no ;"}, true, false},
                      PivotCase{"BothYes", {"pivots keep adding MA48 = yes ;", "pivots modify MA48 = yes ;"}, true,
                                true}),
    [](const ::testing::TestParamInfo<PivotCase>& i) { return std::string(i.param.name); });

}  // namespace
