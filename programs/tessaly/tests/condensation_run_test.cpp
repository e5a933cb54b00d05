// tessaly's condensation formulas on synthdb's data bases, the eleven
// drivers run in this process with every read and formula of pass 1
// carried out: on the snapshot of pass 1 the relations among the results
// hold to the bit, and on the balanced data bases the relations of the
// accounts (import clearing, exports at world prices, the trade balance,
// the margin shares) within 1e-5, exactly on micro and dyadic.
#include <gtest/gtest.h>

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
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_MAP);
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

}  // namespace
