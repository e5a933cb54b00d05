// The routines of m00025, m00026 and m00027's first equations on the
// values tessaly's statement passes leave on synthdb's bases (micro, two
// more seeds, level2 with its realistic zeros, dyadic): the set sizes,
// subset mappings and coefficients of pass 1 with every formula carried
// out, each routine against the evaluator's rows bit for bit, with KZC off
// and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProgramLockstepTest;
using tessaly::testing::bench::Entries;
using tessaly::testing::bench::RoutineBench;
using tessaly::testing::bench::scope2527;

class TessalyEquations2526OnBases : public RoutineBench<ProgramLockstepTest>,
                                    public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    }
};

TEST_P(TessalyEquations2526OnBases, EveryRoutineEqualsTheEvaluatorAfterTheStatementPasses)
{
    std::string output;
    ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), GetParam(), output)) << output;
    std::vector<driver::testing::ProbedPass> passes;
    ASSERT_EQ(ProgramLockstepTest::run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut,
                                       passes, tessaly::testing::everyCoefficient()),
              0)
        << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    const driver::testing::ProbedPass pass = passes[1];

    install(scope2527());
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    for (int kzc : {0, 1}) {
        SCOPED_TRACE(kzc ? "KZC" : "no KZC");
        reset();
        tables::hsinc1().kzc = kzc;
        ASSERT_NO_FATAL_FAILURE(fromPass(pass));
        int listed = 0;
        for (int subm : routines()) {
            SCOPED_TRACE(subm);
            const Entries got = run(subm);
            EXPECT_EQ(got, expected(ev, subm));
            listed += got.empty() ? 0 : 1;
        }
        // A base whose values vanish everywhere would check nothing.
        EXPECT_GT(listed, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, TessalyEquations2526OnBases,
                         ::testing::Values("micro", "micro-seed2", "micro-seed3", "level2", "dyadic"),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string n = p.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
