// tessaly's condensation formulas on synthdb's data bases, the eleven
// drivers run in this process with every read and formula of pass 1
// carried out: on the snapshot of pass 1 the relations among the results
// hold to the bit, and on the balanced data bases the relations of the
// accounts (import clearing, exports at world prices, the trade balance,
// the margin shares) within 1e-5, exactly on micro and dyadic.  On a data
// base whose first region buys nothing for its government the first
// division by GOVEXP stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/tests/support/relations.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/tests/support/process_runner.hpp"

namespace {

using driver::testing::LockstepMode;

class TessalyCondensationRun : public driver::testing::ProgramLockstepTest,
                               public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
        const std::string variant = GetParam();
        if (variant == "micro") return;
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", variant,
                      "--out", tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

TEST_P(TessalyCondensationRun, RelationsHoldOnTheSnapshotOfPassOne)
{
    std::vector<driver::testing::ProbedPass> passes;
    ASSERT_EQ(run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes,
                  tessaly::testing::everyCoefficient()),
              0)
        << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes), "");
    const auto arrays = tessaly::testing::ArraySet::of(passes[1]);
    EXPECT_EQ(tessaly::testing::exactRelations(arrays), "");
    // micro's and dyadic's values are exact in single precision: no rounding.
    const std::string variant = GetParam();
    const float tolerance = variant == "micro" || variant == "dyadic" ? 0.0f : 1.0e-5f;
    EXPECT_EQ(tessaly::testing::balancedRelations(arrays, tolerance), "");
}

INSTANTIATE_TEST_SUITE_P(DataBases, TessalyCondensationRun,
                         ::testing::Values("micro", "micro-seed7", "micro-seed11", "level2", "dyadic"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// GOVEXP is 0 in the first region, the base still balanced: drivers 1 to
// 6 go through (their divisions meet only zero over zero, which they
// allow), and the second condensation formula refuses its first division,
// at element 1 of i, r and XX01: the run ends with the report, the trace
// S00156, M00007, exit code 1, and no input file touched.
class TessalyNoGovernment : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", "no-government-1",
                      "--out", tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::map<std::string, std::string> files()
    {
        std::map<std::string, std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(tempDir())) {
            std::ifstream in(e.path(), std::ios::binary);
            all[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
};

TEST_F(TessalyNoGovernment, TheFirstDivisionByGovernmentSpendingStopsTheRun)
{
    const auto before = files();
    std::vector<driver::testing::ProbedPass> passes;
    EXPECT_EQ(run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes), 1);
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas("Division by zero when this is not allowed.")) << text;
    EXPECT_TRUE(terminalHas("E-Division by zero")) << text;
    EXPECT_TRUE(terminalHas("formula for coefficient \"C00175\"")) << text;
    EXPECT_TRUE(terminalHas("introduced during condensation")) << text;
    for (const char* index : {"index \"i\" from set \"TRD\", value \"trd01\" (element 1)",
                              "index \"r\" from set \"REG\", value \"reg01\" (element 1)",
                              "index \"XX01\" from set \"TRD\", value \"trd01\" (element 1)"})
        EXPECT_TRUE(terminalHas(index)) << index << "\n" << text;
    // Nothing failed before: the trace begins with the report, then
    // S00156, then its driver.
    const auto first = text.find("(ERROR RETURN FROM ROUTINE: ");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.compare(first, 33, "(ERROR RETURN FROM ROUTINE: PQIER"), 0) << text;
    EXPECT_LT(text.find("ROUTINE: PQIER"), text.find("ROUTINE: S00156")) << text;
    EXPECT_LT(text.find("ROUTINE: S00156"), text.find("ROUTINE: M00007")) << text;
    // Pass 1 ended in driver 7.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[1].failed);
    for (const auto& [name, bytes] : before) {
        const auto now = files();
        ASSERT_TRUE(now.count(name)) << name;
        EXPECT_EQ(now.at(name), bytes) << name;
    }
}

}  // namespace
