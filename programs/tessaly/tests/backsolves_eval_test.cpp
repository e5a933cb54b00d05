// tessaly's 60 backsolves against the reference evaluator of the formulas
// bbsl.tsv states (written from the model's equations, not from the
// routines): on random data of full mantissas, with every set of its own
// size and no subset mapping the identity, each routine writes its
// variable bit for bit as the evaluator does, reading no array its formula
// does not name (those hold NaN while it runs), and the later backsolves
// read the earlier ones' values.  With one region's GOVEXP zero the four
// dividing backsolves still write every element as the evaluator does and
// record the same first zero divisor (division, indices, operands).  On
// the micro base after its statement pass likewise.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <string>
#include <vector>

#include "programs/tessaly/backsolves.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/phasemodel.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "statements/aritherror.hpp"

namespace {

using services::ErrMsg;
using standin::testing::RefModel;
using standin::testing::RefOutcome;
using standin::testing::RefPhaseStatement;
using tessaly::testing::fillRandom;
using tessaly::testing::firstDifference;
using tessaly::testing::modelOfStorage;
using tessaly::testing::phaseEvaluator;

// The statement of backsolve `tag`, its place among the evaluator's.
std::size_t statementOf(std::string_view tag)
{
    const auto& all = phaseEvaluator().phaseStatements();
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k].kind == 'b' && all[k].tag == tag) return k;
    return all.size();
}

// The routine's first zero divisor as the evaluator records it.
void expectRecord(const RefOutcome& o)
{
    const auto& a = statements::aritherror();
    EXPECT_EQ(o.errorCode, 2);
    EXPECT_EQ(a.errorDivNo, o.division);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(o.numerator));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(o.divisor));
    ASSERT_EQ(a.numActiveInd, static_cast<std::int32_t>(o.indices.size()));
    for (std::size_t d = 0; d < o.indices.size(); ++d) {
        EXPECT_EQ(services::trimmed(a.errorIndName[d]), o.indices[d].name);
        EXPECT_EQ(a.errorIndSetNo[d], o.indices[d].set);
        EXPECT_EQ(a.errorIndVal[d], o.indices[d].value);
    }
}

// Every backsolve in call order on `base`, each routine (reading past its
// group on the statement file of `unit`) and the evaluator on the same
// inputs; the values the evaluator wrote go on to the later backsolves.
// Returns the number compared; `reported` gets the backsolves that met a
// zero divisor.
int compareBacksolves(RefModel& base, int unit, std::vector<std::string>& reported)
{
    using tessaly::testing::onlyReading;
    int compared = 0;
    for (const auto* table : {&tessaly::m00030Table(), &tessaly::m00031Table(), &tessaly::m00032Table()})
        for (const driver::BacksolveRow& row : table->rows) {
            const std::string tag(row.statement.tag);
            SCOPED_TRACE(tag);
            const std::size_t k = statementOf(tag);
            if (k == phaseEvaluator().phaseStatements().size()) {
                ADD_FAILURE() << "no formula";
                continue;
            }
            const RefPhaseStatement& st = phaseEvaluator().phaseStatements()[k];
            // The formula reads the coefficients the routine is passed.
            EXPECT_EQ(phaseEvaluator().phaseReads(k, false), st.arrays);
            RefModel m = onlyReading(base, st.arrays, phaseEvaluator().phaseReads(k, true));
            auto& written = m.variables[static_cast<std::size_t>(st.written)];
            std::fill(written.begin(), written.end(), std::numeric_limits<float>::quiet_NaN());
            tessaly::testing::storeModel(m);
            statements::aritherror() = {};
            std::feclearexcept(FE_ALL_EXCEPT);
            ErrMsg err;
            row.routine(unit, err);
            const RefOutcome o = phaseEvaluator().backsolve(tag, m);
            EXPECT_EQ(o.fault, "");
            EXPECT_EQ(firstDifference(tessaly::variables().array(st.written), written), "");
            EXPECT_EQ(err.isError(), o.errorCode != 0) << err.text();
            if (o.errorCode != 0) {
                reported.push_back(tag);
                expectRecord(o);
            }
            base.variables[static_cast<std::size_t>(st.written)] = written;
            ++compared;
        }
    return compared;
}

class TessalyBacksolvesAgainstTheEvaluator : public tessaly::testing::PhaseEvaluation {
protected:
    // One record group per backsolve, and room for the reports' reads.
    int compareAll(RefModel& base)
    {
        openStatements(70);
        return compareBacksolves(base, unit, reported);
    }
    std::vector<std::string> reported;
};

// Coefficients positive (no GOVEXP zero), changes of either sign; then a
// third of every array zeros of either sign, as a sparse data base has
// them (GOVEXP kept nonzero), where a zero's sign shows a term formed
// otherwise.
TEST_F(TessalyBacksolvesAgainstTheEvaluator, EveryBacksolveOnRandomData)
{
    ASSERT_EQ(phaseEvaluator().phaseStatements().size(), 103u);
    for (std::uint32_t seed : {1u, 2u, 8u}) {
        SCOPED_TRACE(seed);
        shapeRun();
        allocate();
        const float zeros = seed == 8 ? 0.33f : 0.0f;
        fillRandom(seed, {0.5f, 1.5f, zeros}, {-2.0f, 2.0f, zeros});
        for (std::int32_t r = 1; r <= 3; ++r) tessaly::testing::c(35, r) = 0.75f + 0.25f * static_cast<float>(r);
        RefModel base = modelOfStorage();
        EXPECT_EQ(compareAll(base), 60);
        EXPECT_TRUE(reported.empty());
    }
}

// GOVEXP of region 2 zero, of region 3 -0.0: quotient 1 wherever it is the
// divisor, the first case recorded (region 2, division 1, element 1 of the
// other indices) and reported after the loops.
TEST_F(TessalyBacksolvesAgainstTheEvaluator, AZeroGovexpAsTheEvaluatorHasIt)
{
    shapeRun();
    allocate();
    fillRandom(3, {0.5f, 1.5f}, {-2.0f, 2.0f});
    tessaly::testing::c(35, 2) = 0.0f;
    tessaly::testing::c(35, 3) = -0.0f;
    // A NaN is no zero: divided by, and not recorded.
    tessaly::testing::c(35, 1) = std::numeric_limits<float>::quiet_NaN();
    RefModel base = modelOfStorage();
    EXPECT_EQ(compareAll(base), 60);
    EXPECT_EQ(reported, (std::vector<std::string>{"S01338", "S01378", "S01382", "S01383"}));
}

// No commodities (and so no margins and none of the subsets of
// commodities): every sum over them is +0.0 before it is added, negated
// or subtracted, so each zero keeps the sign its formula gives it, and no
// division is made whatever GOVEXP is.
TEST_F(TessalyBacksolvesAgainstTheEvaluator, NoCommodities)
{
    shapeRun();
    for (std::int32_t set : {2, 3, 4, 29}) size(set, 0);
    allocate();
    fillRandom(5, {0.5f, 1.5f}, {-2.0f, 2.0f});
    tessaly::storage().real(35).fill(0.0f);
    RefModel base = modelOfStorage();
    EXPECT_EQ(compareAll(base), 60);
    EXPECT_TRUE(reported.empty());
    for (float x : tessaly::variables().array(33)) EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0u);   // pgov +0.0
}

// The manifest's loader keeps each row's formula, the texts the
// evaluator reads, in the same order.
TEST_F(TessalyBacksolvesAgainstTheEvaluator, TheManifestCarriesEveryFormula)
{
    standin::Manifest m;
    ErrMsg err;
    standin::loadManifest(ZV_TESSALY_MANIFEST, m, err);
    ASSERT_OK(err);
    std::vector<std::string> rows;
    for (const auto& b : m.backsolves) rows.push_back(b.formula);
    for (const auto& u : m.updates) rows.push_back(u.formula);
    std::vector<std::string> read;
    for (const auto& st : phaseEvaluator().phaseStatements()) read.push_back(st.text);
    EXPECT_EQ(rows, read);
}

// On the micro base after its statement pass (the data's zeros and the
// coefficients the condensation computes; its own sets and mappings),
// with random values of the variables.
class TessalyBacksolvesOnMicro : public tessaly::testing::MicroPhases {};

TEST_F(TessalyBacksolvesOnMicro, EveryBacksolveEqualsTheEvaluator)
{
    bool ran = false;
    int compared = 0;
    std::vector<std::string> reported;
    const int code = afterStatementPass(
        70,
        [&] {
            tessaly::testing::allocateVariables();
            tessaly::testing::randomVariables(9, {-2.0f, 2.0f, 0.1f});
            RefModel base = modelOfStorage();
            compared = compareBacksolves(base, unit, reported);
        },
        ran);
    EXPECT_EQ(code, 0) << terminalText();
    EXPECT_TRUE(ran);
    EXPECT_EQ(compared, 60);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
