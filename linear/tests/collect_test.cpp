// The row collector: where each entry of a row goes, by its column's
// letter, in direct formation and in complete-matrix mode.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/generated.hpp"
#include "linear/tests/support/assembly.hpp"
#include "services/core/context.hpp"

namespace linear {
namespace {

using services::ErrMsg;

class CollectTest : public testing::AssemblyTest {
protected:
    // One row of entries (value, component) of a variable starting after
    // column 0, in equation row 4 (ROWBF 3, offset 1).
    void row(std::vector<float> values, std::vector<std::int32_t> components, bool newton = false)
    {
        count = static_cast<std::int32_t>(values.size());
        pqanz2(cx, count, 1, values, components, 3, 0, lhs, rhs, newton, err);
    }
    std::int32_t count = 0;
    std::int32_t lhs = 0;
    std::int32_t rhs = 0;
    ErrMsg err;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Direct formation: endogenous entries become nonzeros in their
// left-hand-side column, shocked ones go into the right-hand sides (the
// subtotal only for column 5), the unshocked exogenous one is dropped.
TEST_F(CollectTest, DirectFormationPlacesEachEntryByItsColumn)
{
    row({1.5f, -2.0f, 4.0f, 7.0f, 0.5f, 3.0f}, {1, 2, 3, 4, 5, 6});
    ASSERT_OK(err);
    EXPECT_EQ(held(), (std::vector<NzRecord>{{1.5f, 4, 1}, {-2.0f, 4, 2}, {3.0f, 4, 3}}));
    const tables::Hsinc5& sim = tables::hsinc5();
    EXPECT_EQ(sim.cumcol(4, 1), 4.0f * 2.0f + 0.5f * 3.0f);
    EXPECT_EQ(sim.cumcol(4, 2), 0.5f * 3.0f);
    EXPECT_EQ(lhs, 3);
    EXPECT_EQ(rhs, 2);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(records(cx.e2kUnit).empty());
    EXPECT_TRUE(records(cx.ewkUnit).empty());
}

// Zero and NaN entries, with and without KZC: what becomes a nonzero and
// what a right-hand-side entry.
struct ZeroCase {
    const char* name;
    float value;
    std::int32_t component;
    bool kzc;
    std::int32_t nonzeros;
    std::int32_t rhsEntries;
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class CollectZeros : public CollectTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(CollectZeros, FollowTheRule)
{
    const ZeroCase& c = GetParam();
    cx.kzc = c.kzc;
    row({c.value}, {c.component});
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, c.nonzeros);
    EXPECT_EQ(rhs, c.rhsEntries);
    EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectZeros,
                         ::testing::Values(ZeroCase{"ZeroEndogenousDropped", 0.0f, 1, false, 0, 0},
                                           ZeroCase{"ZeroEndogenousKeptWithKzc", 0.0f, 1, true, 1, 0},
                                           ZeroCase{"ZeroShockedDroppedEvenWithKzc", 0.0f, 3, true, 0, 0},
                                           ZeroCase{"NegativeZeroDropped", -0.0f, 2, false, 0, 0},
                                           ZeroCase{"NaNEndogenousKept", kNaN, 1, false, 1, 0},
                                           ZeroCase{"NaNShockedCounted", kNaN, 3, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectTest, EmptyRowOnlyResetsTheCount)
{
    count = 5;
    std::vector<float> none;
    std::vector<std::int32_t> noComponents;
    count = 0;
    pqanz2(cx, count, 1, none, noComponents, 3, 0, lhs, rhs, false, err);
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, 0);
    EXPECT_EQ(lhs, 0);
    EXPECT_EQ(rhs, 0);
}

// With no room in the arrays every nonzero goes to the E2K file, in the
// order collected, across calls.
TEST_F(CollectTest, NoRoomSendsEveryNonzeroToTheFileInOrder)
{
    pqmnz().minmmnz = 0;
    row({1.0f, 2.0f}, {1, 2});
    row({kNaN, 6.0f}, {6, 1});
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, 4);
    EXPECT_EQ(lhs, 4);
    EXPECT_EQ(records(cx.e2kUnit), (std::vector<NzRecord>{{1.0f, 4, 1}, {2.0f, 4, 2}, {kNaN, 4, 3}, {6.0f, 4, 1}}));
}

// Past the arrays' room the nonzeros continue on the file.
TEST_F(CollectTest, OverflowContinuesOnTheFile)
{
    pqmnz().minmmnz = 2;
    row({1.0f, 2.0f, 3.0f}, {1, 2, 6});
    ASSERT_OK(err);
    EXPECT_EQ(held(2), (std::vector<NzRecord>{{1.0f, 4, 1}, {2.0f, 4, 2}}));
    EXPECT_EQ(records(cx.e2kUnit), (std::vector<NzRecord>{{3.0f, 4, 3}}));
}

// Second and third right-hand sides only at step 1; at later steps only
// CUMCOL changes, whatever the number of calculations.
TEST_F(CollectTest, SecondAndThirdRightHandSidesOnlyAtTheFirstStep)
{
    const tables::Hsinc5& sim = tables::hsinc5();
    for (std::int32_t calculations : {1, 2, 3}) {
        for (std::int32_t step : {1, 2}) {
            SCOPED_TRACE("calculations " + std::to_string(calculations) + ", step " + std::to_string(step));
            fresh();
            err = ErrMsg{};
            cx.calculations = calculations;
            cx.step = step;
            row({1.0f}, {5});
            ASSERT_OK(err);
            EXPECT_EQ(sim.cumcol(4, 1), 3.0f);
            EXPECT_EQ(sim.cumcol(4, 2), 3.0f);
            const bool second = step == 1 && calculations > 1;
            const bool third = step == 1 && calculations > 2;
            EXPECT_EQ(sim.mstsol(4, 1, 2), second ? 30.0f : 0.0f);
            EXPECT_EQ(sim.mstsol(4, 2, 2), second ? 30.0f : 0.0f);
            EXPECT_EQ(sim.mstsol(4, 1, 3), third ? 300.0f : 0.0f);
            EXPECT_EQ(sim.mstsol(4, 2, 3), third ? 300.0f : 0.0f);
        }
    }
}

// Right-hand sides accumulate in single precision, in buffer order.
TEST_F(CollectTest, RightHandSidesAccumulateInSinglePrecisionInOrder)
{
    tables::hsinc5().xshock(3) = 1.0f;
    row({1.0e8f, 1.0f, -1.0e8f}, {3, 3, 3});
    ASSERT_OK(err);
    float expected = 0.0f;
    for (float x : {1.0e8f, 1.0f, -1.0e8f}) expected += x * 1.0f;
    EXPECT_EQ(tables::hsinc5().cumcol(4, 1), expected);
    EXPECT_EQ(expected, 0.0f);
}

// Complete-matrix mode: every nonzero entry with its global column, no
// right-hand side touched and the RHS count left as it was.
TEST_F(CollectTest, CompleteMatrixKeepsEveryEntryWithItsGlobalColumn)
{
    cx.direct = false;
    rhs = 7;
    row({1.0f, 0.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4, 5});
    ASSERT_OK(err);
    EXPECT_EQ(held(), (std::vector<NzRecord>{{1.0f, 4, 1}, {2.0f, 4, 3}, {3.0f, 4, 4}, {4.0f, 4, 5}}));
    EXPECT_EQ(rhs, 7);
    EXPECT_EQ(tables::hsinc5().cumcol(4, 1), 0.0f);
}

// With STRHS the shocked columns' coefficients go to the EWK file with the
// global column, also for a zero shock; in both modes.
TEST_F(CollectTest, KeptCoefficientsGoToTheEwkFile)
{
    tables::hsinc5().xshock(5) = 0.0f;
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "complete");
        fresh();
        err = ErrMsg{};
        tables::hsinc5().xshock(5) = 0.0f;
        cx.direct = direct;
        cx.strhs = true;
        row({1.0f, 2.0f, 5.0f, 0.0f}, {1, 3, 5, 3});
        ASSERT_OK(err);
        EXPECT_EQ(records(cx.ewkUnit), (std::vector<NzRecord>{{2.0f, 4, 3}, {5.0f, 4, 5}}));
        EXPECT_EQ(cx.strhnz, 2);
        if (direct) {
            EXPECT_EQ(rhs, 2);
        }
    }
}

TEST_F(CollectTest, NewtonErrorTermIsTheSingleEntry)
{
    row({2.5f}, {1}, true);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc5().newterr(4), 2.5f);
    EXPECT_EQ(pqmnz().eqnz, 1);
    row({1.0f, 2.0f}, {1, 2}, true);
    EXPECT_EQ(tables::hsinc5().newterr(4), 2.5f);
}

// A count that would pass the largest integer is reported, never wrapped;
// the arrays and EQNZ stay as they were.
TEST_F(CollectTest, CountPastTheLargestIntegerIsRefused)
{
    for (bool direct : {true, false}) {
        fresh();
        err = ErrMsg{};
        lhs = 0;
        clearOutput();
        cx.direct = direct;
        pqmnz().eqnz = std::numeric_limits<std::int32_t>::max();
        row({1.0f}, {1});
        EXPECT_EQ(err.trimmed(), "E-MMNZ too large");
        EXPECT_EQ(pqmnz().eqnz, std::numeric_limits<std::int32_t>::max());
        EXPECT_TRUE(terminalHas(direct ? " on the LHS." : " in the Equations Matrix."))
            << terminalText();
        EXPECT_TRUE(terminalHas("   At present VARNOCK does not allow this.")) << terminalText();
        EXPECT_EQ(lhs, 0);
    }
}

TEST_F(CollectTest, InconsistentSwitchesAreInternalErrors)
{
    cx.strhs = true;
    cx.ndewk = true;
    row({1.0f}, {1});
    EXPECT_EQ(err.trimmed(), "E-STRHS/NDEWK problem");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);

    err = ErrMsg{};
    cx.strhs = false;
    row({1.0f}, {1});
    EXPECT_EQ(err.trimmed(), "E-Expect NDEWK false");
}

TEST_F(CollectTest, UnknownDescriptionIsAnInternalError)
{
    pqnztl("xx", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected DescString: xx");
}

// A failed write says how far the count had got.
TEST_F(CollectTest, FailedWriteReportsTheCount)
{
    pqmnz().minmmnz = 0;
    pqmnz().eqnz = 0;
    cx.e2kUnit = 289;   // no file there
    row({1.0f}, {1});
    EXPECT_EQ(err.trimmed(), "E-WRITE ERROR");
    EXPECT_TRUE(terminalHas("At write error, TOTNZ=0 (may not be quite up-to-date)")) << terminalText();
}

}  // namespace
}  // namespace linear
