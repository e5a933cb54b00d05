// tessaly's policy shock split into subintervals, on the micro base: a cut
// of reg01's import tax powers by 0.5 per cent (see
// convergence_run_test.cpp for why not 5) solved in two subintervals of
// Gragg 2-4-6, extrapolated.  Subinterval 2 starts from the values
// subinterval 1 updated: the run ends where two runs of half the cut each
// end, the second on the first's updated data base (the same data base,
// and results that compound to the same).  With every read and formula
// carried out in every pass (debug switch 14) Euler's method in 4 steps
// writes bitwise the Solution file and updated data of the run with the normal selection of
// statements, so no pass reads a coefficient left stale from an earlier
// one.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

constexpr double kCut = -0.5;

// The real arrays of two data files that differ by more than `tolerance`
// relative to the larger of the value and 1, with the first difference.
std::vector<std::string> differingArrays(const std::string& a, const std::string& b, double tolerance)
{
    std::vector<std::string> out;
    const auto headers = harray::testing::readHeaderArrayContents(a);
    if (!headers.readable) return {"(unreadable)"};
    for (const std::string& h : headers.headers) {
        if (h.starts_with("XX")) continue;
        const auto x = harray::testing::readLabelledRealArray(a, h);
        if (!x.readable) continue;
        const auto y = harray::testing::readLabelledRealArray(b, h);
        if (!y.readable || y.values.size() != x.values.size()) {
            out.push_back(h + " (not alike)");
            continue;
        }
        for (std::size_t k = 0; k < x.values.size(); ++k) {
            const double u = x.values[k], v = y.values[k];
            if (std::fabs(u - v) > tolerance * std::max({std::fabs(u), std::fabs(v), 1.0})) {
                out.push_back(h + " at " + std::to_string(k + 1) + ": " + std::to_string(u) + " against " +
                              std::to_string(v));
                break;
            }
        }
    }
    return out;
}

// The variables measured against the simulation's start, which a second
// run on updated data measures against its own: the welfare side (173 to
// 232: the equivalent variations, their decomposition and contributions,
// at the prices of the copies INCOMEEV to UTILELASEV made from the
// starting data) and per-capita utility x125, whose equation reads the
// utility levels UTILPRIV to UTILSAVE that start at 1 (formula-initial
// data carried into the next subinterval).  Neither compounds over two
// runs; subinterval 2 carries them on.
std::set<std::string> measuredFromTheStart()
{
    std::set<std::string> names;
    std::ifstream in(std::string(ZV_TESSALY_MANIFEST) + "/variables.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string number, name;
        if (!std::getline(fields, number, '\t') || !std::getline(fields, name, '\t')) continue;
        if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) continue;
        const int vcno = std::stoi(number);
        if ((vcno >= 173 && vcno <= 232) || vcno == 125) names.insert(name);
    }
    return names;
}

class TessalySubintervals : public services::testing::RunFixture {
protected:
    static SimInput cut(double percent) { return policyRun("micro", percent, Method::gragg, {2, 4, 6}); }
    static void expectClean(const SimRun& run)
    {
        EXPECT_EQ(run.changedInputs(), std::vector<std::string>{}) << run.directory;
        EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{}) << run.directory;
    }
};

TEST_F(TessalySubintervals, TheSecondStartsFromTheFirstsUpdatedValues)
{
    SimInput whole = cut(kCut);
    whole.sim.subintervals = 2;
    const SimRun two = runSimulation(tempPath("two"), whole);
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(two.missingInLog({"subinterval 1", "subinterval 2", "(The program has completed without error.)"}), "");
    expectClean(two);

    // Half the cut twice: the powers compound, so each half is the square
    // root of the whole cut's factor.
    const double half = 100.0 * (std::sqrt(1.0 + kCut / 100.0) - 1.0);
    const SimRun first = runSimulation(tempPath("first"), cut(half));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    expectClean(first);
    SimInput again = cut(half);
    again.base = first.updatedData();
    const SimRun second = runSimulation(tempPath("second"), again);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    expectClean(second);
    EXPECT_EQ(differingArrays(two.updatedData(), second.updatedData(), 2e-5), std::vector<std::string>{});

    const SolutionResults r = two.results(), a = first.results(), b = second.results();
    ASSERT_TRUE(r.readable && a.readable && b.readable) << r.why << a.why << b.why;
    ASSERT_EQ(r.variables.size(), a.variables.size());
    ASSERT_EQ(r.variables.size(), b.variables.size());
    const std::set<std::string> open = measuredFromTheStart();
    ASSERT_EQ(open.size(), 61u);
    int checked = 0, failed = 0;
    for (std::size_t v = 0; v < r.variables.size(); ++v) {
        const VariableResults &x = r.variables[v], &p = a.variables[v], &q = b.variables[v];
        if (open.count(x.name) != 0) continue;
        ASSERT_EQ(x.values.size(), p.values.size()) << x.name;
        ASSERT_EQ(x.values.size(), q.values.size()) << x.name;
        for (std::size_t k = 0; k < x.values.size(); ++k, ++checked) {
            const double want = x.type == 'p' ? 100.0 * ((1.0 + p.values[k] / 100.0) * (1.0 + q.values[k] / 100.0) - 1.0)
                                              : double(p.values[k]) + q.values[k];
            if (std::fabs(x.values[k] - want) > 1e-4 * std::max(1.0, std::fabs(want)) && failed++ < 5)
                ADD_FAILURE() << x.name << "(" << x.components[k] << ") = " << x.values[k] << " against " << want;
        }
    }
    EXPECT_GT(checked, 9000);
    EXPECT_EQ(failed, 0);
}

TEST_F(TessalySubintervals, EveryFormulaInEveryPassGivesTheSameFilesBitwise)
{
    const SimInput normal = policyRun("micro", kCut, Method::euler, {4});
    SimInput everything = normal;
    everything.sim.debugOptions = {14};
    const SimRun a = runSimulation(tempPath("normal"), normal);
    const SimRun b = runSimulation(tempPath("every"), everything);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    expectClean(a);
    expectClean(b);
    EXPECT_EQ(harray::testing::differingHeaders(a.solutionFile(), b.solutionFile()), std::vector<std::string>{});
    EXPECT_EQ(harray::testing::differingHeaders(a.updatedData(), b.updatedData()), std::vector<std::string>{});
    // The switch is in effect: something real moved, in both alike.
    const SolutionResults r = a.results();
    ASSERT_TRUE(r.readable) << r.why;
    double largest = 0.0;
    for (const float x : r["qo"].values) largest = std::max(largest, double(std::fabs(x)));
    EXPECT_GT(largest, 1e-2);
}

}  // namespace
