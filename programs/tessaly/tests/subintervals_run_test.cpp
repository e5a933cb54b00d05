// tessaly's policy shock split into subintervals, on the micro base: a cut
// of reg01's import tax powers by 5 per cent solved in two subintervals of
// Gragg 2-4-6, extrapolated.  Subinterval 2 starts from the values
// subinterval 1 updated: the run ends where two runs of half the cut each
// end, the second on the first's updated data base (the same data base,
// and results that compound to the same).  With every read and formula
// carried out in every pass (debug switch 14) Euler's method in 4 steps
// writes bitwise the Solution file and updated data of the run with the
// normal selection of statements, so no pass reads a coefficient left
// stale from an earlier one.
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

constexpr double kCut = kPolicyCut;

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

    const std::set<std::string> open = measuredFromTheStart();
    ASSERT_EQ(open.size(), 61u);
    const Compounding c = compounding(two.results(), first.results(), second.results(), open, 1e-4);
    EXPECT_EQ(c.failures, std::vector<std::string>{});
    EXPECT_GT(c.checked, 9000);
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
