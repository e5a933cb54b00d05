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
// is the farthest and both extrapolations are closer than Johansen's
// (Gragg's also than Euler 16's).  Each extrapolated result the run's own extrapolation
// accuracy (XAC) file grades as usable lies within the accuracy the file
// states for it.
//
// Both checks are made at the example's 5 per cent cut, on micro, the
// second seed and level2.  On micro the
// distances are Johansen 2.81, Euler 2 1.47, 4 0.749, 8 0.379, 16 0.190
// (ratios 1.91 to 1.99), Euler 2-4-6 extrapolated 6.6e-4 and Gragg 2-4-6
// extrapolated 2.6e-5; the largest differences lie in reg01's equivalent
// variation by parts.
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

// The cut of the order and accuracy checks: the example's.
constexpr double kCut = kPolicyCut;

struct Solved {
    SimRun run;
    SolutionResults results;
    double seconds = 0.0;
};

class TessalyConvergence : public services::testing::RunFixture, public ::testing::WithParamInterface<const char*> {
public:
    Solved solve(double cut, const std::string& name, Method method, const std::vector<int>& steps)
    {
        SimInput in = policyRun(GetParam(), cut, method, steps);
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

const std::pair<const char*, Method> kExtrapolated[] = {{"euler-2-4-6", Method::euler}, {"gragg-2-4-6", Method::gragg}};

// The sum of the magnitudes of the weights the three-point extrapolation
// gives its three solutions (steps s1 < s2 < s3, measured by s for Euler's
// method and by s squared for Gragg's): how far round-off of the solutions
// can move the extrapolated value (9 for Euler 2-4-6, 3.13 for Gragg 2-4-6).
double extrapolationGain(Method method, const std::vector<int>& steps)
{
    double m[3];
    for (int k = 0; k < 3; ++k) m[k] = method == Method::euler ? steps[k] : double(steps[k]) * steps[k];
    const double a = m[0], b = m[1], c = m[2], d = (c - a) * (b - a) * (c - b);
    return ((c - b) * a * a + (c - a) * b * b + (b - a) * c * c) / d;
}

// The agreement codes that say the extrapolated value can be used, with
// the figures they state (3 to 8: XMA, XRA, C0, FC0, CX, FCX).  The
// others (9 to 18) say the three solutions do not behave as the method
// predicts: the run then takes the last solution or their mean, and the
// figures printed are those in which the last two solutions agree, no
// statement of the result's accuracy.
bool statesAnAccuracy(const std::string& code)
{
    return code == "XMA" || code == "XRA" || code == "C0" || code == "FC0" || code == "CX" || code == "FCX";
}

struct Stated {
    int checked = 0;    // components graded 3 to 8, held to their statement
    int flagged = 0;    // graded 9 to 18
};

// Each component an extrapolated run's XAC file grades as usable, within
// what the file states for it against the reference: k figures, within 5
// units of the k-th figure of the result (the grading's rule); a result
// judged zero (C0, FC0: all three solutions within 1e-8 or 1e-5 of
// zero), within that bound times the extrapolation's gain.  Beside that
// the single precision of the runs: the solutions carry round-off of some
// units of the sixth figure of the variable's largest result, not of the
// component's own size (a component that is the difference of large terms,
// x259_outputsubs's tiny entries among them, has the round-off of the
// terms), the extrapolation multiplies it by its gain and the reference
// adds its own: (gain + 1) x 1e-6 x the largest magnitude among the
// variable's results (both runs), and 1e-9 for a variable whose results
// are all round-off (tf's, some 1e-13, graded zero to machine accuracy).  The file's extrapolated value must be
// the Solution file's to its six figures (1e-5 relative), so that the two
// are read in step.
Stated withinStatedAccuracy(const Solved& s, const SolutionResults& reference, const std::string& name, Method method,
                            const std::vector<int>& steps)
{
    const double gain = extrapolationGain(method, steps);
    const XacReport xac = readXacCumulative(s.run.xacFile());
    EXPECT_TRUE(xac.readable) << name << ": " << xac.why;
    EXPECT_FALSE(xac.variables.empty()) << name;
    Stated out;
    int failed = 0;
    for (const auto& [variable, components] : xac.variables) {
        if (!s.results.has(variable) || !reference.has(variable)) {
            ADD_FAILURE() << name << ": " << variable << " of the XAC file is not on the Solution file";
            continue;
        }
        const VariableResults& r = s.results[variable];
        const VariableResults& ref = reference[variable];
        EXPECT_EQ(components.size(), r.values.size()) << name << " " << variable;
        if (components.size() != r.values.size() || ref.values.size() != r.values.size()) continue;
        double scale = 0.0;
        for (std::size_t k = 0; k < r.values.size(); ++k)
            scale = std::max({scale, double(std::fabs(r.values[k])), double(std::fabs(ref.values[k]))});
        const double noise = (gain + 1.0) * 1e-6 * scale + 1e-9;
        for (std::size_t k = 0; k < components.size(); ++k) {
            const XacComponent& c = components[k];
            const double x = r.values[k], want = ref.values[k];
            if (std::fabs(c.extrapolated - x) > 1e-5 * std::fabs(x) + 1e-12) {
                ADD_FAILURE() << name << ": " << c.name << " on the XAC file " << c.extrapolated
                              << ", on the Solution file " << x;
                return out;
            }
            if (!statesAnAccuracy(c.code)) {
                ++out.flagged;
                continue;
            }
            ++out.checked;
            const double stated = c.figures < 0 ? gain * (c.code == "C0" ? 1e-8 : 1e-5)
                                                : 5.0 * std::pow(10.0, -c.figures) * std::fabs(x);
            if (std::fabs(x - want) > stated + noise && failed++ < 10)
                ADD_FAILURE() << name << ": " << c.name << " " << x << " (" << c.code << ", " << c.figures
                              << " figures) against the reference " << want << " (the variable's largest result " << scale
                              << ")";
        }
    }
    EXPECT_EQ(failed, 0) << name << ": of " << out.checked;
    return out;
}

// The distances to Gragg 8-16-32 extrapolated at `cut`: Johansen, Euler 2,
// 4, 8, 16 (`euler`), Euler 2-4-6 and Gragg 2-4-6 extrapolated
// (`extrapolated`), each printed with where it lies and the run's time.
struct Ladder {
    std::vector<double> euler;
    double extrapolated[2] = {};
};

Ladder distancesAt(TessalyConvergence& t, double cut)
{
    Ladder out;
    const Solved reference = t.solve(cut, "gragg-8-16-32", Method::gragg, {8, 16, 32});
    if (!reference.results.readable) return out;
    std::string report;
    for (const int n : {1, 2, 4, 8, 16}) {
        const Solved r = t.solve(cut, "euler-" + std::to_string(n), n == 1 ? Method::johansen : Method::euler,
                                 n == 1 ? std::vector<int>{} : std::vector<int>{n});
        std::string where;
        out.euler.push_back(distance(r.results, reference.results, &where));
        char line[256];
        std::snprintf(line, sizeof line, "%-9s %.6g (at %s; %.2f s)\n",
                      (n == 1 ? std::string("Johansen") : "Euler " + std::to_string(n)).c_str(), out.euler.back(),
                      where.c_str(), r.seconds);
        report += line;
    }
    for (int e = 0; e < 2; ++e) {
        const Solved r = t.solve(cut, kExtrapolated[e].first, kExtrapolated[e].second, {2, 4, 6});
        std::string where;
        out.extrapolated[e] = distance(r.results, reference.results, &where);
        char line[256];
        std::snprintf(line, sizeof line, "%s extrapolated %.6g (at %s; %.2f s)\n", kExtrapolated[e].first,
                      out.extrapolated[e], where.c_str(), r.seconds);
        report += line;
    }
    std::printf("distances to Gragg 8-16-32 extrapolated (%.2f s), cut %g:\n%s", reference.seconds, cut, report.c_str());
    for (std::size_t k = 1; k < out.euler.size(); ++k)
        std::printf("ratio of %d to %d steps: %.4f\n", 1 << (k - 1), 1 << k, out.euler[k - 1] / out.euler[k]);
    return out;
}

TEST_P(TessalyConvergence, EulerIsOfFirstOrderAndExtrapolationIsCloser)
{
    const Ladder d = distancesAt(*this, kCut);
    ASSERT_EQ(d.euler.size(), 5u);
    for (std::size_t k = 1; k < d.euler.size(); ++k) {
        const double ratio = d.euler[k - 1] / d.euler[k];
        EXPECT_GE(ratio, 1.6) << (1 << k) << " steps";
        EXPECT_LE(ratio, 2.5) << (1 << k) << " steps";
        EXPECT_GT(d.euler[0], d.euler[k]) << (1 << k) << " steps";
    }
    for (int e = 0; e < 2; ++e) EXPECT_LT(d.extrapolated[e], d.euler[0]) << kExtrapolated[e].first;
    // Gragg 2-4-6 extrapolated also beats Euler 16.  Euler 2-4-6 does on
    // micro and the second seed (1.3e-3 against 0.217 on micro), not on
    // level2: there one component, cntqimr(1), extrapolates to 0.106
    // against the reference's -0.0075 (0.114 against Euler 16's 0.076),
    // where its three solutions do not behave as the method predicts (the
    // accuracy test below holds it to what the XAC file states).
    EXPECT_LT(d.extrapolated[1], d.euler.back()) << kExtrapolated[1].first;
}

TEST_P(TessalyConvergence, ExtrapolatedResultsHoldTheAccuracyTheirReportStates)
{
    const Solved reference = solve(kCut, "gragg-8-16-32", Method::gragg, {8, 16, 32});
    const Solved johansen = solve(kCut, "johansen", Method::johansen, {});
    ASSERT_TRUE(reference.results.readable && johansen.results.readable);
    const double far = distance(johansen.results, reference.results);
    for (const auto& [name, method] : kExtrapolated) {
        const Solved r = solve(kCut, name, method, {2, 4, 6});
        const Stated st = withinStatedAccuracy(r, reference.results, name, method, {2, 4, 6});
        const double d = distance(r.results, reference.results);
        std::printf("cut %g: %s extrapolated %.3g from the reference, Johansen %.3g; %d components within their "
                    "stated accuracy, %d graded as not behaving as the method predicts\n",
                    kCut, name, d, far, st.checked, st.flagged);
        EXPECT_GT(st.checked, 10000) << name;
        EXPECT_LT(d, far) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyConvergence, ::testing::Values("micro", "micro-seed2", "level2"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string name = i.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
