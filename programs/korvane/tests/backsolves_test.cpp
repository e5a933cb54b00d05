// korvane's backsolves (m00027): hand values, the model's homogeneity (a
// uniform price change moves no quantity, a uniform quantity change no
// price), the identical price pairs, the zero-GOVEXP rule and the check of
// the arrays against their views.
#include "programs/korvane/backsolves.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/simphases.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

using korvane::testing::c;
using korvane::testing::fillVariable;
using korvane::testing::v;
void fillCoefficient(int csno, float x) { korvane::storage().real(csno).fill(x); }

// The 24 variables the backsolves write, and which are prices.
constexpr int kPrices[] = {37, 39, 40, 41, 43, 44, 45, 47, 48, 49, 62, 63, 64};
constexpr int kQuantities[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class KorvaneBacksolves : public korvane::testing::SimulationPhases {
protected:
    void run(ErrMsg& err)
    {
        openStatements(24);
        driver::BacksolveArguments args;
        korvane::m00027(args, err);
    }

    // Parameters for which the model is homogeneous: the budget shares
    // add up (sum over m of EP(i,m,r) = -EY(i,r), VGA sums to GOVEXP, SVA
    // over endowments and FOBSHR + TRNSHR to one), the dummies 1; all dyadic.
    void homogeneousParameters()
    {
        const std::pair<int, float> values[] = {{31, 0.5f},  {33, 0.5f}, {37, 0.5f},   {46, 1.0f},  {47, 2.0f},
                                                {71, 0.5f},  {73, 0.25f}, {74, 0.25f}, {84, 0.5f},  {85, -0.25f},
                                                {86, 1.0f},  {87, 1.0f}, {89, 1.0f},   {103, 0.75f}, {104, 0.25f}};
        for (const auto& [csno, x] : values) fillCoefficient(csno, x);
    }
};

// Hand values on one region and two commodities: G = VGA/GOVEXP is
// (0.25, 0.75); the government's demands and price index as written.
TEST_F(KorvaneBacksolves, GovernmentDemandsAndPriceIndexByHand)
{
    size(1, 1);
    allocate();
    c(31, 1) = 0.5f, c(31, 2) = 0.25f;        // ESUBD
    c(73, 1, 1) = 0.25f, c(73, 2, 1) = 0.5f;  // GMSHR
    c(46, 1, 1) = 1.0f, c(46, 2, 1) = 3.0f;   // VGA
    c(47, 1) = 4.0f;                          // GOVEXP
    v(50, 1, 1) = 2.0f, v(50, 2, 1) = 4.0f;   // pm
    v(51, 1, 1) = 1.0f, v(51, 2, 1) = 2.0f;   // pim
    v(107, 1) = 8.0f;
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(v(16, 1, 1), 8.8125f);   // qgd
    EXPECT_EQ(v(16, 2, 1), 7.4375f);
    EXPECT_EQ(v(47, 1, 1), 1.75f);     // pg
    EXPECT_EQ(v(47, 2, 1), 3.0f);
    EXPECT_EQ(v(45, 1), 2.6875f);      // pgov
    EXPECT_EQ(v(12, 1, 1), 8.9375f);   // qg
    EXPECT_EQ(v(12, 2, 1), 7.6875f);
    // The context stays on the last backsolve.
    EXPECT_EQ(services::trimmed(statements::aritherror().currentAction), "backsolve for variable \"pfd\"");
}

// One commodity: qp(1,r) = EP(1,1,r) pp(1,r) + EY(1,r) (yp(r) - pop(r)) + pop(r).
TEST_F(KorvaneBacksolves, PrivateDemandWithOneCommodity)
{
    size(3, 1);
    allocate();
    fillCoefficient(85, 0.5f);   // EP
    fillCoefficient(84, 0.25f);  // EY
    fillVariable(42, 2.0f);      // pp
    fillVariable(105, 4.0f);     // yp
    fillVariable(32, 2.0f);      // pop
    fillCoefficient(47, 1.0f);   // GOVEXP
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(v(11, 1, 1), 3.5f);
    EXPECT_EQ(v(11, 1, 2), 3.5f);
}

// Prices and values at 1, quantities, taxes and technology at 0: every
// backsolved price is 1 and every quantity 0; quantities at 1 and prices
// at 0 (values still 1): the reverse.
TEST_F(KorvaneBacksolves, UniformChangesAreHomogeneous)
{
    struct Case {
        const char* name;
        float price, quantity;
    };
    for (const Case& k : {Case{"prices", 1.0f, 0.0f}, Case{"quantities", 0.0f, 1.0f}}) {
        allocate();
        homogeneousParameters();
        for (int p : {42, 50, 51, 76, 38, 128}) fillVariable(p, k.price);   // pp pm pim pinp pfe ptrans
        for (int q : {1, 32, 107}) fillVariable(q, k.quantity);               // qo pop and the government's
        fillVariable(105, 1.0f);                                              // yp, a value
        ErrMsg err;
        run(err);
        ASSERT_OK(err) << k.name;
        for (int p : kPrices)
            for (float x : korvane::variables().array(p)) ASSERT_EQ(x, k.price) << k.name << " variable " << p;
        for (int q : kQuantities)
            for (float x : korvane::variables().array(q)) ASSERT_EQ(x, k.quantity) << k.name << " variable " << q;
    }
}

// pgd and ppd are both the domestic market price, pgm and ppm both the
// import price: equal to the bit on any data.
TEST_F(KorvaneBacksolves, PricePairsAgreeBitwise)
{
    allocate();
    std::uint32_t seed = 12345u;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    for (const auto& shape : korvane::variableTable())
        for (float& x : korvane::variables().array(shape.csno)) x = next();
    for (int csno : {31, 33, 37, 46, 47, 71, 73, 74, 84, 85, 86, 87, 89, 103, 104})
        for (float& x : korvane::storage().real(csno)) x = next() + 1.0f;
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    const auto same = [](int a, int b) {
        const auto& x = korvane::variables().array(a);
        const auto& y = korvane::variables().array(b);
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(float) * x.size()) == 0;
    };
    EXPECT_TRUE(same(49, 44));   // pgd, ppd
    EXPECT_TRUE(same(48, 43));   // pgm, ppm
}

// GOVEXP zero for region 2: S01120 writes every element (the quotient
// 1.0), records its first zero divisor and stops the driver; the later
// backsolves keep what they held.
TEST_F(KorvaneBacksolves, ZeroGovexpStopsS01120AfterWritingEveryElement)
{
    allocate();
    homogeneousParameters();
    c(47, 2) = 0.0f;
    fillVariable(16, -99.0f);   // qgd
    fillVariable(15, -99.0f);   // qgm, not reached
    ErrMsg err;
    run(err);
    // The report reads the statement's expression from its token records,
    // which a file of bare record groups does not hold: any error stops.
    EXPECT_TRUE(err.isError());
    for (float x : korvane::variables().array(16)) EXPECT_NE(x, -99.0f);
    for (float x : korvane::variables().array(15)) EXPECT_EQ(x, -99.0f);
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 1);
    EXPECT_EQ(a.errorRVal1, -1.0f);   // the negated VGA
    EXPECT_EQ(a.errorRVal2, 0.0f);
    ASSERT_EQ(a.numActiveInd, 3);
    const std::pair<std::string, std::int32_t> indices[] = {{"i", 1}, {"s", 2}, {"XX01", 1}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(services::trimmed(a.errorIndName[static_cast<std::size_t>(k)]), indices[k].first);
        EXPECT_EQ(a.errorIndVal[static_cast<std::size_t>(k)], indices[k].second);
    }
    EXPECT_EQ(a.errorIndSetNo[1], 1);
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S01120)")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00027)")) << terminalText();
}

// A variable allocated smaller than the view the present sets give it
// would be written past its end: an internal error naming it.
TEST_F(KorvaneBacksolves, AnArraySmallerThanItsViewIsAnInternalError)
{
    allocate();
    ASSERT_TRUE(korvane::variables().array(13).allocate({2, 1}));   // qpm at (3, 1) wants 4
    ErrMsg err;
    run(err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Variable 13 smaller than its sets");
    EXPECT_TRUE(terminalHas("S01117")) << terminalText();
}

// With progress lines on, one line per backsolve just before it runs.
TEST_F(KorvaneBacksolves, ProgressLinesNameEachVariableAndEquation)
{
    allocate();
    homogeneousParameters();
    tables::hsinc1().echo1 = true;
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    const std::string out = terminalText();
    std::size_t lines = 0;
    for (std::size_t at = out.find(" Backsolving for variable '"); at != std::string::npos;
         at = out.find(" Backsolving for variable '", at + 1))
        ++lines;
    EXPECT_EQ(lines, 24u);
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'qpm' using equation 'phhldagrimp'")) << out;
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'pfd' using equation 'dmnddprice'")) << out;
}

// The mappings the backsolves read are checked before the first: a subset
// of other sets would address pm out of its bounds.
TEST_F(KorvaneBacksolves, ASubsetOfOtherSetsStopsTheDriverFirst)
{
    allocate();
    tables::hsinc5().ssbgsn(10) = 9;
    ErrMsg err;
    run(err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Subset 10 maps 8 in 9, not 8 in 10");
    EXPECT_FALSE(terminalHas("S01117")) << terminalText();
}

// The table: the 24 backsolves in call order, from qpm to pfd.
TEST(KorvaneBacksolveTable, HoldsTheTwentyFourInOrder)
{
    const auto& rows = korvane::m00027Table().rows;
    ASSERT_EQ(rows.size(), 24u);
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].statement.tag, "S0" + std::to_string(1117 + k));
    EXPECT_EQ(rows.front().statement.variable, "qpm");
    EXPECT_EQ(rows.back().statement.variable, "pfd");
    EXPECT_EQ(rows.back().statement.equation, "dmnddprice");
}

}  // namespace
