// Multi-step results of korvane converge as the methods promise: a cut of
// one region's import tax powers by 5 per cent, solved on the micro base and
// on a second seed by
// Euler's method in 1 (Johansen), 2, 4 and 8 steps, by Gragg's in 2, 4 and 6
// steps, extrapolated, and by Gragg's in 8, 16 and 24 steps, extrapolated,
// the reference.  Euler's method is of first order: halving the step halves
// the distance to the reference, so the ratio of successive distances
// (2 to 4 steps, 4 to 8) lies between 1.6 and 2.5; the extrapolated result
// is closer than Euler's in 8 steps, and Johansen's is the farthest.  The
// distance is the largest absolute difference of the cumulative results,
// condensed and backsolved variables alike.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneConvergence : public services::testing::RunFixture,
                           public ::testing::WithParamInterface<const char*> {
protected:
    SolutionResults solve(const std::string& name, Method method, const std::vector<int>& steps)
    {
        SimInput in;
        in.variant = GetParam();
        in.closure = manifestCommandKeys().closure;
        in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
        in.sim.method = method;
        in.sim.steps = steps;
        const SimRun run = runSimulation(tempPath(name), in);
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.output;
        SolutionResults r = run.results();
        EXPECT_TRUE(r.readable) << name << ": " << r.why;
        return r;
    }
};

TEST_P(KorvaneConvergence, EulerIsOfFirstOrderAndExtrapolationIsCloser)
{
    const SolutionResults reference = solve("gragg-8-16-24", Method::gragg, {8, 16, 24});
    ASSERT_TRUE(reference.readable);
    // The share changes alone as well: del_shrendw, whose group shares'
    // equations once were not the linearisation of their formulas, is of
    // first order as every other result.
    const auto shareDistance = [&](const SolutionResults& r) {
        const VariableResults &x = r["del_shrendw"], &y = reference["del_shrendw"];
        EXPECT_EQ(x.values.size(), y.values.size());
        double worst = 0.0;
        for (std::size_t k = 0; k < std::min(x.values.size(), y.values.size()); ++k)
            worst = std::max(worst, std::fabs(double(x.values[k]) - y.values[k]));
        return worst;
    };
    std::vector<double> euler, shares;
    for (const int n : {1, 2, 4, 8}) {
        const SolutionResults r = solve("euler-" + std::to_string(n), n == 1 ? Method::johansen : Method::euler,
                                        n == 1 ? std::vector<int>{} : std::vector<int>{n});
        std::string where;
        euler.push_back(distance(r, reference, &where));
        shares.push_back(shareDistance(r));
        std::printf("Euler %d: largest difference at %s; del_shrendw %.6g\n", n, where.c_str(), shares.back());
    }
    for (std::size_t k = 1; k + 1 < shares.size(); ++k) {
        EXPECT_GE(shares[k] / shares[k + 1], 1.8) << "del_shrendw, Euler " << (1 << k) << " to " << (2 << k);
        EXPECT_LE(shares[k] / shares[k + 1], 2.2) << "del_shrendw, Euler " << (1 << k) << " to " << (2 << k);
    }
    const double extrapolated = distance(solve("gragg-2-4-6", Method::gragg, {2, 4, 6}), reference);
    const double ratio24 = euler[1] / euler[2], ratio48 = euler[2] / euler[3];
    std::printf("%s: distances to Gragg 8-16-24 extrapolated: Johansen %.6g, Euler 2 %.6g, Euler 4 %.6g, Euler 8 %.6g,"
                " Gragg 2-4-6 extrapolated %.6g\nratios: Euler 2 to 4 %.4f, Euler 4 to 8 %.4f\n",
                GetParam(), euler[0], euler[1], euler[2], euler[3], extrapolated, ratio24, ratio48);
    EXPECT_GE(ratio24, 1.6);
    EXPECT_LE(ratio24, 2.5);
    EXPECT_GE(ratio48, 1.6);
    EXPECT_LE(ratio48, 2.5);
    EXPECT_LT(extrapolated, euler[3]);
    for (std::size_t k = 1; k < euler.size(); ++k) EXPECT_GT(euler[0], euler[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneConvergence, ::testing::Values("micro", "micro-seed2"),
                         korvane::testing::baseName);

}  // namespace
