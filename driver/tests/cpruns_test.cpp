// The decisions of the complementarity runs that depend on the step
// control blocks alone (when the approximate run ends, whether its pass
// tail makes another pass, the fractions of a calculation) and the
// internal stops of its subtotals; the whole runs are toycp's
// (standin/toycp/tests).
#include <gtest/gtest.h>

#include <string>

#include "blocks/cpdbl2.hpp"
#include "blocks/cpdbl3.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqsubt1.hpp"
#include "driver/cpruns.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

// The approximate run ends at the step whose fractions reach 1.0 (by
// fractions) or at its last pass (debug switch 182: fixed steps), and
// never when it is the whole job (cplog7) or not under way.
TEST(ComplementarityRuns, TheApproximateRunEndsWhereItsStepsReachTheEnd)
{
    struct Case {
        const char* name;
        int approximate, fractions, noAccurate;
        double doneBefore;
        std::int32_t passNumber, passes;
        bool done;
    };
    const Case cases[] = {
        {"fractionsAtTheEnd", 1, 1, 0, 1.0, 2, 2, true},
        {"fractionsShort", 1, 1, 0, 0.75005, 3, 3, false},
        {"fixedStepsLastPass", 1, 0, 0, 0.0, 4, 4, true},
        {"fixedStepsEarlier", 1, 0, 0, 0.0, 3, 4, false},
        {"wholeJob", 1, 1, 1, 1.0, 2, 2, false},
        {"accurateRun", 0, 0, 0, 1.0, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks::cplog1().keepIntermediate = c.approximate;
        blocks::cplog2().varyingSteps = c.fractions;
        blocks::cplog7().noAccurateRun = c.noAccurate;
        blocks::cpdbl2().doneBefore = c.doneBefore;
        blocks::pqpf1()(5) = c.passes;
        MainRun run;
        run.passNumber = c.passNumber;
        EXPECT_EQ(cpApproximateRunDone(run), c.done);
    }
}

// By fractions the pass tail makes another pass while the run is short of
// its end, the passes growing to hold it (a redone step takes one more);
// otherwise the pass number decides as in any run.
TEST(ComplementarityRuns, ThePassTailOfTheFractionsGrowsThePasses)
{
    blocks::cplog1().keepIntermediate = 1;
    blocks::cplog2().varyingSteps = 1;
    blocks::pqpf1()(3) = 2;
    blocks::pqpf1()(5) = 2;
    blocks::cpdbl2().doneBefore = 0.75005;
    MainRun run;
    bool another = false;
    ASSERT_TRUE(cpFractionPasses(run, another));
    EXPECT_TRUE(another);
    EXPECT_EQ(blocks::pqpf1()(5), 3);
    EXPECT_EQ(run.pass.passes, 3);
    blocks::cpdbl2().doneBefore = 1.0;
    ASSERT_TRUE(cpFractionPasses(run, another));
    EXPECT_FALSE(another);
    blocks::cplog2().varyingSteps = 0;
    EXPECT_FALSE(cpFractionPasses(run, another));
}

// A calculation's first step is one standard length; the first step of
// the run's first entry ends there when it follows the preliminary pass.
TEST(ComplementarityRuns, TheFirstStepIsOneStandardLength)
{
    blocks::cplog1().keepIntermediate = 1;
    blocks::cplog2().varyingSteps = 1;
    blocks::pqpf1()(4) = 4;
    blocks::pqpf1()(6) = 1;
    MainRun run;
    run.subintervalRuns = 1;
    cpCalculationFractions(run, true);
    EXPECT_EQ(blocks::cpdbl2().stepLength, 0.25);
    EXPECT_EQ(blocks::cpdbl2().doneAtEnd, 0.25);
    EXPECT_EQ(blocks::cpdbl3().previousStep, 0.25);
    // A later entry keeps what the step control set.
    blocks::cpdbl2().doneAtEnd = 0.0;
    run.subintervalRuns = 2;
    cpCalculationFractions(run, false);
    EXPECT_EQ(blocks::cpdbl2().doneAtEnd, 0.0);
}

// The subtotals of the approximate run: its subtotal count must be the
// run's, and the accurate run's final pass needs their totals file open.
TEST(ComplementarityRuns, SubtotalInconsistenciesAreInternalErrors)
{
    blocks::cplog8().subtotalsOnApproxRun = 1;
    blocks::pqsubt1().subtotals = 2;
    {
        blocks::cplog1().keepIntermediate = 1;
        tables::hsinc5().nsubto = 1;
        MainRun run;
        run.complementarities = true;
        Failure failure = Failure::callee;
        services::ErrMsg err;
        EXPECT_FALSE(cpPassSwitches(run, failure, err));
        EXPECT_EQ(err.trimmed(), "E-Expect NSUBTO=NSUBTOAC here");
        EXPECT_EQ(failure, Failure::internal);
        blocks::cplog1().keepIntermediate = 0;
    }
    {
        blocks::cplog1().word1 = 1;
        MainRun run;
        run.cp.subtotalFiles = {1, 0};
        bool taken = false;
        Failure failure = Failure::callee;
        services::ErrMsg err;
        EXPECT_FALSE(cpFinalPassSubtotals(run, taken, failure, err));
        EXPECT_TRUE(taken);
        EXPECT_EQ(tables::hsinc5().nsubto, 2);
        EXPECT_EQ(err.trimmed(), "E-Expect ENSOP true here");
        EXPECT_EQ(failure, Failure::internal);
    }
}

}  // namespace
}  // namespace driver
