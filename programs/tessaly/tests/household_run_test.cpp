// tessaly's regional household under the policy shock (a 5 per cent cut of
// the power of reg01's import tax on every traded good), the executable
// run as a process with the manifest's closure: the distribution
// parameters of private, public and saving use stay where they are, so
// each use's spending moves with income by the utility elasticity's
// change, and no real result moves by more than a small tax cut can.
// The closure this guards against held dpgov endogenous beside an
// exogenous slack of the capital-output link (two rules for investment):
// reg01's public spending then fell by 92 per cent and saving rose by 50.
// Per-capita utility follows real per-capita income with the sum of the
// distribution parameters at 1 (a drawn sum scaled it: 43.5 per cent).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

constexpr const char* kImportTaxCut = "shock x102_dpriceimp(TRD,\"reg01\") = uniform -5 ;";

// The largest magnitude of a variable's results.
double largest(const VariableResults& v)
{
    double m = 0.0;
    for (const float x : v.values) m = std::max(m, double(std::fabs(x)));
    return m;
}

// The checks on one base by one method (Euler's in 2, 4 and 6 steps,
// extrapolated); the run's folder is removed when they hold.
void expectEachUseMovesWithIncome(const std::string& variant, Method method)
{
    SCOPED_TRACE(variant);
    const auto keys = manifestCommandKeys();
    SimInput in;
    in.variant = variant;
    in.closure = keys.closure;
    in.shocks = kImportTaxCut;
    in.sim.method = method;
    if (method == Method::euler) in.sim.steps = {2, 4, 6};
    const SimRun run = runSimulation(services::testing::buildTempPath(std::string("tessaly-household-") + variant +
                                                                      (method == Method::euler ? "-euler" : "-johansen")),
                                     in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto r = run.results();
    ASSERT_TRUE(r.readable) << r.why;
    const auto& y = r["y"];
    const auto& yg = r["x034_govu"];
    const auto& yp = r["yp"];
    const auto& uelas = r["x115_utilitelas"];
    const auto& uepriv = r["x037_utilelaspr"];
    const auto& qsave = r["x002_saving"];
    const auto& psave = r["psave"];
    const auto& u = r["x125_utility"];
    const auto& p = r["p"];
    for (const auto* v : {&y, &yg, &yp, &uelas, &uepriv, &qsave, &psave, &u, &p, &r["x123_dparav"],
                          &r["x126_distparsum"]})
        ASSERT_EQ(v->values.size(), y.values.size()) << v->name;
    ASSERT_FALSE(y.values.empty());
    const double linear = method == Method::johansen ? 1e-3 : 0.5;
    for (std::size_t k = 0; k < y.values.size(); ++k) {
        SCOPED_TRACE("region " + std::to_string(k + 1));
        // The average and the sum of the distribution parameters stay put.
        EXPECT_NEAR(r["x123_dparav"].values[k], 0.0, 1e-5);
        EXPECT_NEAR(r["x126_distparsum"].values[k], 0.0, 1e-5);
        // govconsexp, privconsexp and saving with the parameters fixed
        // (linear in the percentage changes: exact by Johansen's method,
        // to the compounding of the steps by Euler's).
        EXPECT_NEAR(yg.values[k] - y.values[k], uelas.values[k], linear);
        EXPECT_NEAR(yp.values[k] - y.values[k], uelas.values[k] - uepriv.values[k], linear);
        EXPECT_NEAR(qsave.values[k] + psave.values[k] - y.values[k], uelas.values[k], linear);
        // Utility moves the way real per-capita income does (population is
        // exogenous and not shocked: no result, no change), divided by the
        // cost elasticity of utility, the share-weighted mean of the private
        // one and 1 when the distribution parameters sum to 1 (on these
        // bases between 2/3 and 2; with the sum drawn in [0.25, 4] reg01's
        // utility moved by 3.1 times its real income).
        const double real = y.values[k] - p.values[k];
        EXPECT_GT(u.values[k] * real, 0.0) << u.values[k] << " against " << real;
        EXPECT_LT(std::fabs(u.values[k]), 1.5 * std::fabs(real) + 1e-3) << u.values[k] << " against " << real;
        EXPECT_GT(std::fabs(u.values[k]), 0.5 * std::fabs(real) - 1e-3) << u.values[k] << " against " << real;
    }
    // A cut of a tax power by 5 per cent: spending, income and real demands
    // move by a few per cent, trade and output by at most a few tens.
    for (const char* v : {"y", "yp", "x034_govu", "ug", "x002_saving", "x125_utility", "qp", "x039_privateu"}) {
        SCOPED_TRACE(v);
        EXPECT_LT(largest(r[v]), 12.0);
    }
    for (const char* v : {"qo", "qxs"}) {
        SCOPED_TRACE(v);
        EXPECT_LT(largest(r[v]), 25.0);
    }
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

TEST(TessalyHousehold, AnImportTaxCutMovesEachUseOfIncomeWithIncomeByJohansensMethod)
{
    for (const char* variant : {"micro", "micro-seed2", "micro-seed3"})
        expectEachUseMovesWithIncome(variant, Method::johansen);
}

TEST(TessalyHousehold, AnImportTaxCutMovesEachUseOfIncomeWithIncomeByEulersMethodExtrapolated)
{
    expectEachUseMovesWithIncome("micro", Method::euler);
}

}  // namespace
