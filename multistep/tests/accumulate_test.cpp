/*
 * Checks how the passes of a multistep calculation are combined into running results, by pqcbsl
 * within a calculation and by pqcbs2 across subintervals, together with the warning check pqwnch.
 * The fixture holds one small solution vector and its arrays; each test feeds passes in order,
 * because a later pass builds on what the earlier ones left in mstsol and lstsol. Percentage
 * changes compound, changes add, and the third type is replaced by the newest value. The counter
 * tbcol, the flag scpvoc and the floating-point exception flags also carry over between calls
 * within a test.
 */
#include "multistep/accumulate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <string>
#include <vector>

#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using multistep::MultiStepArrays;
using multistep::CombiningPass;
using multistep::pqcbs2;
using multistep::pqcbsl;
using multistep::ResultVariables;
using services::ErrMsg;
using services::FArray;

// Three variables with results: x(REG) a percentage change, y a change,
// z taken over: the solution vector is x(r1), x(r2), y, z.
class AccumulateTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        // The exception flags belong to the thread, not to the fixture, and a flag still raised
        // from earlier work would be reported as an arithmetic problem by the code under test.
        std::feclearexcept(FE_ALL_EXCEPT);
        ASSERT_TRUE(mstsol.allocate({kRoom, 2, 3}, 0.0f));
        ASSERT_TRUE(fulsol.allocate({kRoom}, 0.0f));
        // Filled with -9 rather than 0, so that a test expecting 0 after the first Gragg pass
        // proves the pass wrote it.
        ASSERT_TRUE(lstsol.allocate({kRoom, 2}, -9.0f));
        ASSERT_TRUE(cpmsol.allocate({kRoom}, 0.0f));
        // Pointers to the fixture's own arrays: a test that sets or reads mstsol, cpmsol or lstsol
        // directly works on the storage pqcbsl uses.
        arrays = {&mstsol, &fulsol, &lstsol, &cpmsol};
    }
    void TearDown() override
    {
        // Tests that overflow or raise a flag on purpose must not leave it behind for the next
        // one.
        std::feclearexcept(FE_ALL_EXCEPT);
        RunFixture::TearDown();
    }

    // One call of pqcbsl for the column, with the pass's solution.
    ErrMsg pass(std::int32_t number, std::int32_t counter, std::int32_t column, std::array<float, 4> solution,
                const char* method = "euler ", std::int32_t steps = 2, std::int32_t calculation = 1)
    {
        // FArray counts from 1 and std::array from 0, hence i + 1. The fifth element of fulsol
        // keeps its 0.
        for (std::size_t i = 0; i < solution.size(); ++i) fulsol(static_cast<std::int64_t>(i + 1)) = solution[i];
        CombiningPass p;
        p.method = method;
        p.pass = number;
        p.passCounter = counter;
        p.steps = steps;
        p.calculation = calculation;
        p.column = column;
        // A fresh message for each pass, so an error or warning from one pass cannot be mistaken
        // for that of the next.
        ErrMsg err;
        pqcbsl(p, variables(), setTables(), arrays, tbcol, scpvoc, err);
        return err;
    }

    // Built anew for each call from the vectors below, so a test can change an entry of types
    // between two passes and the next call sees it.
    ResultVariables variables() const
    {
        return {3, counts, types, {3, names, argCounts, setNumbers}};
    }
    closure::SetTables setTables() const { return {setSizes, setStates, setOffsets, setNames, elements}; }

    // The count runs on through a test, so callers take a reading beforehand and compare
    // differences.
    static std::int32_t warnings()
    {
        std::int32_t n = 0;
        services::zvwrn("hm", n);
        return n;
    }

    static constexpr std::int64_t kRoom = 5;   // MBNCOL = TBCOL + 1
    FArray<float> mstsol, fulsol, lstsol, cpmsol;
    MultiStepArrays arrays;
    // Starts at 0; the first pass sets it to the length of the solution vector, 2 + 1 + 1 = 4.
    std::int32_t tbcol = 0;
    std::int32_t scpvoc = 0;

    std::vector<std::int32_t> counts{2, 1, 1};
    std::vector<char> types{'p', 'c', 'n'};
    std::vector<std::string> names{"x              ", "y              ", "z              "};
    std::vector<std::int32_t> argCounts{1, 0, 0};
    std::vector<std::int32_t> setNumbers{1};
    std::vector<std::int32_t> setSizes{2};
    std::vector<char> setStates{'k'};
    std::vector<std::int32_t> setOffsets{1};
    std::vector<std::string> setNames{"REG         "};
    std::vector<std::string> elements{"r1          ", "r2          "};
};

TEST_F(AccumulateTest, EulerAddsAndCompoundsPercentageChanges)
{
    // The first pass stores the solution as it stands, with nothing to compound on.
    EXPECT_OK(pass(1, 1, 1, {10.0f, 4.0f, 1.5f, 7.0f}));
    EXPECT_EQ(tbcol, 4);
    EXPECT_EQ(mstsol(1, 1, 1), 10.0f);
    EXPECT_OK(pass(2, 2, 1, {10.0f, 5.0f, 2.5f, 3.0f}));
    EXPECT_EQ(mstsol(1, 1, 1), 21.0f);   // 10 + 10 + 10 x 10 / 100
    // The comparison is exact, so a change in the precision or order of the sum can fail here even
    // when the formula is the same.
    EXPECT_EQ(mstsol(2, 1, 1), 9.2f);    // 4 + 5 + 5 x 4 / 100
    EXPECT_EQ(mstsol(3, 1, 1), 4.0f);    // a change adds
    EXPECT_EQ(mstsol(4, 1, 1), 3.0f);    // taken over
}

TEST_F(AccumulateTest, SubtotalsCompoundOnThePreviousPassCumulativeValue)
{
    EXPECT_OK(pass(1, 1, 2, {4.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_OK(pass(1, 1, 1, {10.0f, 0.0f, 1.0f, 1.0f}));
    // Pass 2: the subtotal first, on the cumulative 10 of pass 1; then the
    // cumulative column on its own value.
    EXPECT_OK(pass(2, 2, 2, {5.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(mstsol(1, 2, 1), 9.5f);    // 4 + 5 + 5 x 10 / 100
    // The order matters: had this column gone first, the subtotal would have compounded on 21
    // instead of 10, giving 4 + 5 + 1.05 = 10.05.
    EXPECT_OK(pass(2, 2, 1, {10.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(mstsol(1, 1, 1), 21.0f);
}

TEST_F(AccumulateTest, GraggCopiesThenLeapfrogsThenAverages)
{
    EXPECT_OK(pass(1, 1, 1, {10.0f, 0.0f, 1.0f, 5.0f}, "gragg ", 2));
    EXPECT_EQ(lstsol(1, 1), 0.0f);
    EXPECT_EQ(lstsol(3, 1), 0.0f);
    EXPECT_OK(pass(2, 2, 1, {10.0f, 0.0f, 2.0f, 6.0f}, "gragg ", 2));
    EXPECT_EQ(mstsol(1, 1, 1), 22.0f);   // 0 + 2 x 10 + 2 x 10 x 10 / 100
    EXPECT_EQ(lstsol(1, 1), 10.0f);
    EXPECT_EQ(mstsol(3, 1, 1), 4.0f);    // 0 + 2 x 2
    EXPECT_EQ(lstsol(3, 1), 1.0f);
    EXPECT_EQ(mstsol(4, 1, 1), 6.0f);
    EXPECT_OK(pass(3, 3, 1, {10.0f, 0.0f, 3.0f, 7.0f}, "gragg ", 2));   // pass 3 > 2 steps
    EXPECT_EQ(mstsol(1, 1, 1), 22.1f);   // (10 + 22 + 10 + 10 x 22 / 100) / 2
    EXPECT_EQ(mstsol(3, 1, 1), 4.0f);    // (3 + 1 + 4) / 2
    // The value before this pass moves into lstsol. Since mstsol for y is 4 both before and after,
    // this is the line that shows the pass was carried out.
    EXPECT_EQ(lstsol(3, 1), 4.0f);
    EXPECT_EQ(mstsol(4, 1, 1), 7.0f);
}

TEST_F(AccumulateTest, MidpointNeverAverages)
{
    // Its passes never exceed its steps: pass 2 of 2 leapfrogs.
    EXPECT_OK(pass(1, 1, 1, {0.0f, 0.0f, 1.0f, 0.0f}, "midpt ", 2));
    // Euler would give 1 + 3 = 4 here, and the averaging pass (3 + 1 + 0) / 2 = 2, so 6 singles
    // out the leapfrog step.
    EXPECT_OK(pass(2, 2, 1, {0.0f, 0.0f, 3.0f, 0.0f}, "midpt ", 2));
    EXPECT_EQ(mstsol(3, 1, 1), 6.0f);    // 0 + 2 x 3, not an average
    EXPECT_EQ(lstsol(3, 1), 1.0f);
}

TEST_F(AccumulateTest, ACalculationAccumulatesIntoItsOwnPlane)
{
    EXPECT_OK(pass(1, 1, 1, {1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_OK(pass(1, 1, 1, {2.0f, 2.0f, 2.0f, 2.0f}, "euler ", 4, 2));
    // Still 4: the second calculation's first pass does not add its columns again.
    EXPECT_EQ(tbcol, 4);
    EXPECT_EQ(mstsol(1, 1, 1), 1.0f);
    EXPECT_EQ(mstsol(1, 1, 2), 2.0f);
}

TEST_F(AccumulateTest, CpmsolGivesTheBaseUnderCprdos)
{
    EXPECT_OK(pass(1, 1, 1, {10.0f, 0.0f, 0.0f, 0.0f}));
    // Differs from the 10 in mstsol, so the base used shows in the result: compounding on 10 would
    // give 21.
    cpmsol(1) = 50.0f;
    fulsol(1) = 10.0f;
    // Filled in by hand because pass() has no argument for cprdos.
    CombiningPass p;
    p.method = "euler ";
    p.pass = 2;
    p.passCounter = 2;
    p.cprdos = true;
    ErrMsg err;
    pqcbsl(p, variables(), setTables(), arrays, tbcol, scpvoc, err);
    EXPECT_OK(err);
    EXPECT_EQ(mstsol(1, 1, 1), 25.0f);   // 10 + 10 + 10 x 50 / 100

    p.method = "gragg ";
    pqcbsl(p, variables(), setTables(), arrays, tbcol, scpvoc, err);
    EXPECT_EQ(err.trimmed(), "E-Expect CPRDOS false except for Euler");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

TEST_F(AccumulateTest, AChangeOfMinusOneHundredIsRememberedForTheRun)
{
    EXPECT_OK(pass(1, 1, 1, {-50.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_OK(pass(2, 2, 1, {-99.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(scpvoc, 0);                // -50 - 99 + 49.5 = -99.5
    EXPECT_OK(pass(3, 3, 1, {-1.0f, 0.0f, 0.0f, 0.0f}, "euler ", 4));
    EXPECT_EQ(mstsol(1, 1, 1), -99.505f);
    EXPECT_EQ(scpvoc, 0);
    // Puts the running value back by hand so that the next pass lands exactly on -100.
    mstsol(1, 1, 1) = -50.0f;
    EXPECT_OK(pass(3, 3, 1, {-100.0f, 0.0f, 0.0f, 0.0f}, "euler ", 4));
    EXPECT_EQ(mstsol(1, 1, 1), -100.0f);   // -50 - 100 + 50
    EXPECT_EQ(scpvoc, 1);
    // The running value stays at -100 whatever follows: -100 + 200 - 200 = -100.
    EXPECT_OK(pass(4, 4, 1, {200.0f, 0.0f, 0.0f, 0.0f}, "euler ", 4));
    EXPECT_EQ(scpvoc, 1);
}

TEST_F(AccumulateTest, WarnsOfAChangeVariableOncePerVariableAndPass)
{
    struct Row {
        float value;
        std::int32_t column;
        bool warned;
    };
    // The rows bracket the limit, 20000 warning and 19999 not, and the last shows that column 2
    // does not warn even at 20000.
    for (const Row& r : {Row{20000.0f, 1, true}, Row{19999.0f, 1, false}, Row{20000.0f, 2, false}}) {
        SCOPED_TRACE(r.value);
        SCOPED_TRACE(r.column);
        // The rows share one fixture, so the results and the captured output of the row before are
        // cleared.
        mstsol.fill(0.0f);
        clearOutput();
        const std::int32_t before = warnings();
        EXPECT_OK(pass(1, 1, 1, {r.value, r.value, 0.0f, 0.0f}));
        EXPECT_OK(pass(1, 1, 2, {r.value, r.value, 0.0f, 0.0f}));
        // Both components of x get the large value, yet only r1 is named. The first pass, with the
        // same value, gave no warning.
        ErrMsg err = pass(2, 2, r.column, {r.value, r.value, 0.0f, 0.0f});
        EXPECT_FALSE(err.isError());
        const std::string line = R"x(%%WARNING. Should "x" be a "Variable (Change)" in the QUENDIL file?)x";
        if (r.warned) {
            EXPECT_EQ(err.trimmed(), "W-Should x               be a Change variable?");
            EXPECT_TRUE(terminalHas(line));
            EXPECT_TRUE(terminalHas("[Warning generated from results for x(r1).]"));
            EXPECT_FALSE(terminalHas("x(r2)")) << "one warning per variable";
            EXPECT_EQ(warnings(), before + 1);
            // Without this, the line printed in pass 2 would satisfy the check on pass 3.
            clearOutput();
            EXPECT_FALSE(pass(3, 3, 1, {r.value, r.value, 0.0f, 0.0f}, "euler ", 4).isError());
            EXPECT_TRUE(terminalHas(line)) << "again in the next pass";
            EXPECT_EQ(warnings(), before + 2);
        } else {
            EXPECT_OK(err);
            EXPECT_FALSE(terminalHas("WARNING"));
            EXPECT_EQ(warnings(), before);
        }
    }
}

TEST_F(AccumulateTest, TheWarningCheckReportsAPendingProblem)
{
    bool warned = true;
    ErrMsg err;
    multistep::pqwnch("x              ", 1.0, 1.0, warned, 1, 1, variables(), setTables(), err);
    EXPECT_OK(err);
    // The two calls have the same arguments; only the raised flag makes the second one fail.
    std::feraiseexcept(FE_DIVBYZERO);
    multistep::pqwnch("x              ", 1.0, 1.0, warned, 1, 1, variables(), setTables(), err);
    EXPECT_TRUE(err.startsWith("E-Arithmetic problem -")) << err.trimmed();
    EXPECT_NE(err.trimmed().find("division by zero"), std::string::npos);
    EXPECT_TRUE(terminalHas("while checking solutions in subroutine PQWNCH"));
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0) << "the check clears what it reports";
}

TEST_F(AccumulateTest, AVariableOfAnotherTypeIsNotCombined)
{
    types[1] = 'q';
    EXPECT_OK(pass(1, 1, 1, {1.0f, 1.0f, 1.0f, 1.0f}));
    // The type matters only once there is something to combine, so the first pass succeeds and
    // this one stops at y, after x has become 1 + 1 + 0.01.
    const ErrMsg err = pass(2, 2, 1, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(err.trimmed(), "E-Not implemented");
    EXPECT_TRUE(terminalHas("Combining solutions for variables of"));
    EXPECT_TRUE(terminalHas("unspecified type is not yet implemented."));
    EXPECT_EQ(mstsol(1, 1, 1), 2.01f) << "the variables before it are combined";
}

TEST_F(AccumulateTest, AnOverflowNamesTheComponentAndStopsAfterTheColumn)
{
    EXPECT_OK(pass(1, 1, 1, {1.0f, 1.0f, 3.0e38f, 1.0f}));
    // 3.0e38 fits in a float, but the sum 6.0e38 is beyond its largest value, about 3.4e38. The
    // error is returned only after z, which follows y, has been taken over.
    const ErrMsg err = pass(2, 2, 1, {1.0f, 1.0f, 3.0e38f, 8.0f});
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem encountered during routine PQCBSL");
    EXPECT_TRUE(terminalHas("while combining multistep solutions"));
    EXPECT_TRUE(terminalHas("for y."));
    EXPECT_EQ(mstsol(4, 1, 1), 8.0f) << "the column is finished";
}

// ---- pqcbs2 ----

TEST_F(AccumulateTest, SubintervalsCombineOnThePreviousTotal)
{
    std::vector<float> accumulated{7.0f, 7.0f, 7.0f, 7.0f};
    const std::vector<float> extrapolated{10.0f, -60.0f, 2.5f, 3.0f};
    const std::vector<float> previousTotal{10.0f, 100.0f, 0.0f, 0.0f};
    ErrMsg err;
    // The first subinterval overwrites the 7s, which would show up in the result if they were
    // added.
    pqcbs2(1, variables(), setTables(), 4, accumulated, extrapolated, previousTotal, scpvoc, err);
    EXPECT_OK(err);
    EXPECT_EQ(accumulated, extrapolated);

    accumulated = {10.0f, -20.0f, 1.0f, 9.0f};
    pqcbs2(2, variables(), setTables(), 4, accumulated, extrapolated, previousTotal, scpvoc, err);
    EXPECT_OK(err);
    // The second component tells the bases apart: -60 compounds on the previous total of 100,
    // giving -60 more, whereas the accumulated -20 would give +12 and a result of -68.
    EXPECT_EQ(accumulated, (std::vector<float>{21.0f, -140.0f, 3.5f, 3.0f}));   // -20 - 60 - 60
    EXPECT_EQ(scpvoc, 1);

    types[2] = 'q';
    pqcbs2(2, variables(), setTables(), 4, accumulated, extrapolated, previousTotal, scpvoc, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected variable type");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

}  // namespace
