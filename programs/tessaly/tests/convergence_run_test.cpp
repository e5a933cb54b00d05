// Multi-step results of tessaly converge as the methods promise: the
// policy shock (a cut of reg01's import tax powers on every traded good)
// solved on the micro base by Euler's method in 1 (Johansen), 2, 4, 8 and
// 16 steps, by Euler's and Gragg's in 2, 4 and 6 steps, extrapolated, and
// by Gragg's in 8, 16 and 32 steps, extrapolated, the reference.  The
// distance is the largest absolute difference of the cumulative results,
// condensed and backsolved variables alike.
//
// Euler's method is of first order: halving the step halves the distance
// to the reference, so the ratio of successive distances (Johansen to
// Euler 2, ..., Euler 8 to 16) lies between 1.6 and 2.5, Johansen's result
// is the farthest and both extrapolations are closer than Johansen's.
// Each extrapolated result lies within the accuracy the run's own
// extrapolation accuracy (XAC) file states for it.
//
// The cut is 0.5 per cent, and 0.05 per cent for the stated accuracy.  On
// micro the model answers the cut some twenty-fold (a 0.05 per cent cut
// moves qfe(57) by 0.96 per cent) and its solution path leaves the domain
// of utility's logarithm between a 0.5 and a 1 per cent cut (DPARGOV +
// UTILGOV of reg02 or reg04 turns negative): with a 5 per cent cut every
// run of more than two Euler steps or of Gragg's method stops there (the
// largest responses are the sluggish endowments' supplies to sectors,
// whose equation endw_supply takes c00103 as a transformation elasticity
// that the base data give positive; with it negative the 5 per cent cut
// runs by every method on micro, the government's side still far from
// linear).  At
// 0.5 per cent the extrapolations are already far closer than any Euler
// run, but the grading of a few components (147 of 12,379 for Euler 2-4-6,
// 164 for Gragg 2-4-6) states figures that the curvature of the path
// denies them; at 0.05 per cent every component holds what it states.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

constexpr double kCut = -0.5, kSmallCut = -0.05;

struct Solved {
    SimRun run;
    SolutionResults results;
    double seconds = 0.0;
};

class TessalyConvergence : public services::testing::RunFixture {
protected:
    Solved solve(double cut, const std::string& name, Method method, const std::vector<int>& steps)
    {
        SimInput in = policyRun("micro", cut, method, steps);
        if (steps.size() == 3) in.sim.lines = {"extrapolation accuracy file = yes ;"};
        Solved s;
        const auto start = std::chrono::steady_clock::now();
        s.run = runSimulation(tempPath(name), in);
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(s.run.exitCode, 0) << name << "\n" << s.run.output;
        EXPECT_EQ(s.run.changedInputs(), std::vector<std::string>{}) << name;
        EXPECT_EQ(s.run.workFilesLeft(), std::set<std::string>{}) << name;
        s.results = s.run.results();
        EXPECT_TRUE(s.results.readable) << name << ": " << s.results.why;
        return s;
    }
};

// Each component an extrapolated run's XAC file lists against the
// reference, within what the file states for it: k figures, within 5
// units of the k-th figure of the result (the grading's rule); a result
// judged zero (no figures), within the grading's near-zero bound 1e-5.
// Beside that, the single precision of both runs (some units of the sixth
// figure).  The file's extrapolated value must be the Solution file's to
// its six figures (1e-5 relative), so that the two are read in step.  Returns the
// components checked.
int withinStatedAccuracy(const Solved& s, const SolutionResults& reference, const std::string& name)
{
    const XacReport xac = readXacCumulative(s.run.xacFile());
    EXPECT_TRUE(xac.readable) << name << ": " << xac.why;
    EXPECT_FALSE(xac.variables.empty()) << name;
    int checked = 0, failed = 0;
    for (const auto& [variable, components] : xac.variables) {
        if (!s.results.has(variable) || !reference.has(variable)) {
            ADD_FAILURE() << name << ": " << variable << " of the XAC file is not on the Solution file";
            continue;
        }
        const VariableResults& r = s.results[variable];
        const VariableResults& ref = reference[variable];
        EXPECT_EQ(components.size(), r.values.size()) << name << " " << variable;
        if (components.size() != r.values.size() || ref.values.size() != r.values.size()) continue;
        for (std::size_t k = 0; k < components.size(); ++k, ++checked) {
            const XacComponent& c = components[k];
            const double x = r.values[k], want = ref.values[k];
            if (std::fabs(c.extrapolated - x) > 1e-5 * std::fabs(x) + 1e-12) {
                ADD_FAILURE() << name << ": " << c.name << " on the XAC file " << c.extrapolated
                              << ", on the Solution file " << x;
                return checked;
            }
            const double noise = 2e-5 * std::max(std::fabs(x), std::fabs(want)) + 1e-7;
            const double stated = c.figures < 0 ? 1e-5 : 5.0 * std::pow(10.0, -c.figures) * std::fabs(x);
            if (std::fabs(x - want) > stated + noise && failed++ < 10)
                ADD_FAILURE() << name << ": " << c.name << " " << x << " (" << c.code << ", " << c.figures
                              << " figures) against the reference " << want;
        }
    }
    EXPECT_EQ(failed, 0) << name << ": of " << checked;
    return checked;
}

TEST_F(TessalyConvergence, EulerIsOfFirstOrderAndExtrapolationIsCloser)
{
    const Solved reference = solve(kCut, "gragg-8-16-32", Method::gragg, {8, 16, 32});
    ASSERT_TRUE(reference.results.readable);
    std::vector<double> euler;
    std::string report;
    for (const int n : {1, 2, 4, 8, 16}) {
        const Solved r = solve(kCut, "euler-" + std::to_string(n), n == 1 ? Method::johansen : Method::euler,
                               n == 1 ? std::vector<int>{} : std::vector<int>{n});
        std::string where;
        euler.push_back(distance(r.results, reference.results, &where));
        char line[256];
        std::snprintf(line, sizeof line, "%-9s %.6g (at %s; %.2f s)\n",
                      (n == 1 ? std::string("Johansen") : "Euler " + std::to_string(n)).c_str(), euler.back(),
                      where.c_str(), r.seconds);
        report += line;
    }
    double extrapolated[2] = {};
    const std::pair<const char*, Method> runs[] = {{"euler-2-4-6", Method::euler}, {"gragg-2-4-6", Method::gragg}};
    for (int e = 0; e < 2; ++e) {
        const Solved r = solve(kCut, runs[e].first, runs[e].second, {2, 4, 6});
        std::string where;
        extrapolated[e] = distance(r.results, reference.results, &where);
        char line[256];
        std::snprintf(line, sizeof line, "%s extrapolated %.6g (at %s; %.2f s)\n", runs[e].first, extrapolated[e],
                      where.c_str(), r.seconds);
        report += line;
    }
    std::printf("distances to Gragg 8-16-32 extrapolated (%.2f s), cut %g:\n%s", reference.seconds, kCut, report.c_str());
    for (std::size_t k = 1; k < euler.size(); ++k) {
        const double ratio = euler[k - 1] / euler[k];
        std::printf("ratio of %d to %d steps: %.4f\n", 1 << (k - 1), 1 << k, ratio);
        EXPECT_GE(ratio, 1.6) << (1 << k) << " steps";
        EXPECT_LE(ratio, 2.5) << (1 << k) << " steps";
        EXPECT_GT(euler[0], euler[k]) << (1 << k) << " steps";
    }
    for (int e = 0; e < 2; ++e) {
        EXPECT_LT(extrapolated[e], euler[0]) << runs[e].first;
        EXPECT_LT(extrapolated[e], euler.back()) << runs[e].first;
    }
}

TEST_F(TessalyConvergence, ExtrapolatedResultsHoldTheAccuracyTheirReportStates)
{
    const Solved reference = solve(kSmallCut, "gragg-8-16-32", Method::gragg, {8, 16, 32});
    const Solved johansen = solve(kSmallCut, "johansen", Method::johansen, {});
    ASSERT_TRUE(reference.results.readable && johansen.results.readable);
    const double far = distance(johansen.results, reference.results);
    for (const auto& [name, method] : {std::pair{"euler-2-4-6", Method::euler}, std::pair{"gragg-2-4-6", Method::gragg}}) {
        const Solved r = solve(kSmallCut, name, method, {2, 4, 6});
        const int checked = withinStatedAccuracy(r, reference.results, name);
        const double d = distance(r.results, reference.results);
        std::printf("cut %g: %s extrapolated %.3g from the reference, Johansen %.3g; %d components within their "
                    "stated accuracy\n",
                    kSmallCut, name, d, far, checked);
        EXPECT_GT(checked, 10000) << name;
        EXPECT_LT(d, far) << name;
    }
}

}  // namespace
