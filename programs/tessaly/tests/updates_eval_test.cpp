// tessaly's 42 update routines (43 UPDATE statements) against the
// reference evaluator of the changes bupd.tsv states (written from the
// model's UPDATE statements, not from the routines): on random data of full
// mantissas, with every set of its own size and no subset mapping the
// identity, each routine leaves its coefficient's update array bit for bit
// as the evaluator's change applied by the first step's rule (updated =
// change + current), reading no array its change does not name (those hold
// NaN while it runs, its update array too).  VFM's two statements meet on
// one row and leave another to neither.  With debug switch 11 and changes
// large enough to turn values negative, the product updates' replacement
// (current / 100) and the change updates' negative values as well.  On the
// micro base after its statement pass likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/phasemodel.hpp"
#include "programs/tessaly/updates.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace {

using services::ErrMsg;
using standin::testing::RefModel;
using standin::testing::RefOutcome;
using standin::testing::RefPhaseStatement;
using tessaly::testing::fillRandom;
using tessaly::testing::firstDifference;
using tessaly::testing::modelOfStorage;
using tessaly::testing::phaseEvaluator;
using tessaly::testing::ValueRange;

// What the comparison of the update routines met: the updated values below
// zero the evaluator found, and those debug switch 11 replaced.
struct Counts {
    int negative = 0, replaced = 0;
};

// Every update routine in call order on `base` with `args` (its groups read
// from the statement file in place), the routine and the evaluator on the
// same inputs; returns the number of statements compared.
int compareUpdates(const RefModel& base, bool debug11, const driver::UpdateArguments& args, Counts& counts)
{
    services::pqdebg()(11) = debug11 ? 1 : 0;
    const auto& all = phaseEvaluator().phaseStatements();
    int compared = 0;
    for (const auto* table : {&tessaly::m00033Table(), &tessaly::m00034Table()})
        for (const driver::UpdateRow& row : table->rows) {
            const std::string tag(row.statement.tag);
            SCOPED_TRACE(tag);
            std::vector<std::int32_t> variables;
            int statements = 0;
            for (std::size_t k = 0; k < all.size(); ++k) {
                const RefPhaseStatement& st = all[k];
                if (st.kind == 'b' || st.tag != tag) continue;
                ++statements;
                // Each change reads the variables its row names (in reading
                // order there) and no coefficient but its own.
                EXPECT_EQ(st.written, row.statement.csno);
                EXPECT_EQ(st.kind, row.statement.kind);
                std::vector<std::int32_t> named = st.arrays;
                std::sort(named.begin(), named.end());
                EXPECT_EQ(phaseEvaluator().phaseReads(k, true), named);
                EXPECT_EQ(phaseEvaluator().phaseReads(k, false), std::vector<std::int32_t>{st.written});
                variables.insert(variables.end(), st.arrays.begin(), st.arrays.end());
            }
            EXPECT_EQ(statements, row.statements);
            const std::int32_t csno = row.statement.csno;
            RefModel m = tessaly::testing::onlyReading(base, {csno}, variables);
            auto& updated = m.updates[static_cast<std::size_t>(csno)];
            std::fill(updated.begin(), updated.end(), std::numeric_limits<float>::quiet_NaN());
            tessaly::testing::storeModel(m);
            std::feclearexcept(FE_ALL_EXCEPT);
            ErrMsg err;
            row.routine(args, err);
            EXPECT_OK(err);
            const RefOutcome o = phaseEvaluator().update(tag, m, debug11);
            EXPECT_EQ(o.fault, "");
            EXPECT_EQ(firstDifference(tessaly::updates().array(csno), updated), "");
            const auto& current = m.arrays[static_cast<std::size_t>(csno)];
            for (std::size_t e = 0; e < updated.size(); ++e) {
                if (std::isless(updated[e], 0.0f)) ++counts.negative;
                if (debug11 && updated[e] == current[e] / 100.0f) ++counts.replaced;
            }
            compared += statements;
        }
    services::pqdebg()(11) = 0;
    return compared;
}

// Euler's first step: updated = change + current.
driver::UpdateArguments firstStep()
{
    driver::UpdateArguments args;
    args.passCount = 1;
    args.passes = 1;
    args.steps = 1;
    return args;
}

class TessalyUpdatesAgainstTheEvaluator : public tessaly::testing::PhaseEvaluation {
protected:
    void TearDown() override
    {
        services::pqdebg()(11) = 0;
        PhaseEvaluation::TearDown();
    }
    // One record group per UPDATE statement.
    int compareAll(const RefModel& base, bool debug11)
    {
        openStatements(43);
        return compareUpdates(base, debug11, firstStep(), counts);
    }
    Counts counts;
};

// Percentage changes of either sign on positive current values; with
// changes of up to a million per cent the change outweighs the current
// value, so that a change rounded otherwise shows in the updated value too
// (with small changes adding the current value hides its last bits).  No
// commodities: the members over them compute nothing and still run.  A
// third of every array zeros of either sign: a zero's sign shows a change
// formed otherwise.
TEST_F(TessalyUpdatesAgainstTheEvaluator, EveryUpdateOnRandomData)
{
    struct Case {
        std::uint32_t seed;
        ValueRange coefficients, variables;
        bool noCommodities = false;
    };
    const ValueRange current{0.5f, 1.5f};
    const Case cases[] = {{1, current, {-2.0f, 2.0f}},
                          {2, current, {-2.0f, 2.0f}},
                          {5, current, {-1e6f, 1e6f}},
                          {6, current, {-1e6f, 1e6f}},
                          {7, current, {-2.0f, 2.0f}, true},
                          {8, {0.5f, 1.5f, 0.33f}, {-1e6f, 1e6f, 0.33f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seed);
        shapeRun();
        if (k.noCommodities)
            for (std::int32_t set : {2, 3, 4, 29}) size(set, 0);
        allocate();
        fillRandom(k.seed, k.coefficients, k.variables);
        counts = {};
        EXPECT_EQ(compareAll(modelOfStorage(), false), 43);
        if (k.variables.high < 100.0f) {
            EXPECT_EQ(counts.negative, 0);
        }
    }
}

// Changes of -150 % to +50 %: a product update's value below zero becomes
// the current value / 100 under debug switch 11, a change update's stays
// negative.
TEST_F(TessalyUpdatesAgainstTheEvaluator, DebugSwitch11AsTheEvaluatorHasIt)
{
    shapeRun();
    allocate();
    fillRandom(4, {0.5f, 1.5f}, {-150.0f, 50.0f});
    // UTILSAVE of region 1 and UTILSAVEEV of region 2 turned negative:
    // v00002 and v00177 over 100 below pop.
    tessaly::testing::v(30, 1) = 10.0f;
    tessaly::testing::v(2, 1) = -130.5f;
    tessaly::testing::v(30, 2) = 30.0f;
    tessaly::testing::v(177, 2) = -100.25f;
    EXPECT_EQ(compareAll(modelOfStorage(), true), 43);
    EXPECT_GT(counts.replaced, 0);
    EXPECT_GT(counts.negative, 0);   // UTILSAVE and UTILSAVEEV
}

// On the micro base after its statement pass (the data's zeros, its own
// sets and mappings), with random values of the variables.
class TessalyUpdatesOnMicro : public tessaly::testing::MicroPhases {};

TEST_F(TessalyUpdatesOnMicro, EveryUpdateEqualsTheEvaluator)
{
    bool ran = false;
    int compared = 0;
    Counts counts;
    const int code = afterStatementPass(
        43,
        [&] {
            tessaly::testing::allocateVariables();
            tessaly::testing::randomVariables(10, {-1e6f, 1e6f, 0.1f});
            compared = compareUpdates(modelOfStorage(), false, firstStep(), counts);
        },
        ran);
    EXPECT_EQ(code, 0) << terminalText();
    EXPECT_TRUE(ran);
    EXPECT_EQ(compared, 43);
}

}  // namespace
