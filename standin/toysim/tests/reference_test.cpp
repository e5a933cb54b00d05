// The hand computation the toy runs are checked against: its Johansen
// solution is the stated one, its shocks compound to the totals, and its
// multi-step results converge to the levels solution of the toy's
// equations, extrapolation and Gragg's method faster than plain Euler.
#include "standin/toysim/tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using toysim::Toy;
using namespace toysim::testing;

double pyError(Toy toy, const Simulation& s)
{
    const ToyResults r = reference(toy, exampleData(), s);
    const auto levels = levelsSolution(toy, exampleData(), s.shock);
    return std::max(std::abs(r.py[0] - levels[0]), std::abs(r.py[1] - levels[1]));
}

TEST(ToyReference, JohansenIsTheStatedSolutionOnBothToys)
{
    for (const Toy toy : {Toy::sim, Toy::simu}) {
        Simulation s;
        s.method = Method::johansen;
        const ToyResults r = reference(toy, exampleData(), s);
        EXPECT_DOUBLE_EQ(r.py[0], 1.0);
        EXPECT_DOUBLE_EQ(r.py[1], 2.0);
        for (int reg = 0; reg < kReg; ++reg) {
            EXPECT_DOUBLE_EQ(r.px[0][reg], 2.0);
            EXPECT_NEAR(r.px[1][reg], 6.0, 1e-12);
            EXPECT_NEAR(r.fz[1][reg], 6.0, 1e-12);
            EXPECT_DOUBLE_EQ(r.updated.vom[0][reg], exampleData().vom[0][reg] * 1.02);
            EXPECT_NEAR(r.updated.vom[1][reg], exampleData().vom[1][reg] * 1.06, 1e-14);
        }
        EXPECT_DOUBLE_EQ(r.updated.stk[0], 2.02);
        EXPECT_NEAR(r.updated.stk[1], 3.06, 1e-14);
        EXPECT_DOUBLE_EQ(r.ay[1], 4.0);
    }
}

TEST(ToyReference, PercentageShocksMoveTheLevelEquallyAndCompoundToTheTotal)
{
    // 4 Euler steps of a 10 per cent shock.
    const double expected[] = {2.5, 100.0 * 10 / 410, 100.0 * 10 / 420, 100.0 * 10 / 430};
    double level = 1.0;
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(passShock(10.0, k, 4, 1, 1), expected[k - 1]);
        level *= 1.0 + passShock(10.0, k, 4, 1, 1) / 100.0;
    }
    EXPECT_NEAR(level, 1.1, 1e-14);
    // Pass k of subinterval 2 of two.
    EXPECT_DOUBLE_EQ(passShock(10.0, 2, 4, 2, 2), 100.0 * 10 / (800 + 10 * 5));

    for (const Simulation& s : {Simulation{Method::euler, {4}}, Simulation{Method::gragg, {2, 4, 6}},
                                Simulation{Method::euler, {2}, 2}, Simulation{Method::midpoint, {4}}}) {
        const ToyResults r = reference(Toy::simu, exampleData(), s);
        EXPECT_NEAR(r.ay[0], 1.0, 1e-12);
        EXPECT_NEAR(r.ay[1], 4.0, 1e-12);
    }
}

TEST(ToyReference, MultiStepResultsConvergeToTheLevelsSolution)
{
    // toysim's p_y(c01) is exact at any number of steps (PRICE 2: PY = A).
    EXPECT_NEAR(reference(Toy::sim, exampleData(), {Method::euler, {3}}).py[0], 1.0, 1e-12);
    for (const Toy toy : {Toy::sim, Toy::simu}) {
        SCOPED_TRACE(toy == Toy::sim ? "toysim" : "toysimu");
        const double euler6 = pyError(toy, {Method::euler, {6}});
        const double euler246 = pyError(toy, {Method::euler, {2, 4, 6}});
        const double gragg246 = pyError(toy, {Method::gragg, {2, 4, 6}});
        EXPECT_LT(pyError(toy, {Method::euler, {400}}), 1e-3);
        EXPECT_LT(pyError(toy, {Method::euler, {2}, 2}), pyError(toy, {Method::euler, {2}}));
        EXPECT_LT(pyError(toy, {Method::midpoint, {6}}), euler6);
        EXPECT_LT(euler246, euler6 / 10);
        EXPECT_LT(gragg246, 1e-6);
    }
}

TEST(ToyReference, ToysimuMovesItsLeftHandSideWithTheUpdatedStock)
{
    const Simulation euler4{Method::euler, {4}};
    const ToyResults sim = reference(Toy::sim, exampleData(), euler4);
    const ToyResults simu = reference(Toy::simu, exampleData(), euler4);
    // Far beyond the runs' single-precision tolerance: a run whose passes
    // read stale STK (toysim's values) cannot pass for toysimu.
    EXPECT_GT(std::abs(sim.py[1] - simu.py[1]), 1e-2);
    // The rising stock lowers the price response.
    EXPECT_LT(simu.py[1], sim.py[1]);
}

TEST(ToyReference, TheFirstCommoditysSubtotalIsItsWholeChange)
{
    Simulation s{Method::euler, {2, 4, 6}};
    s.subtotalFirst = true;
    const ToyResults r = reference(Toy::simu, exampleData(), s);
    const std::vector<double> cumulative = r.column();
    ASSERT_EQ(r.subtotal.size(), cumulative.size());
    for (std::size_t i = 0; i < cumulative.size(); ++i)
        EXPECT_NEAR(r.subtotal[i], i % 2 == 0 ? cumulative[i] : 0.0, 1e-12) << i;
}

}  // namespace
