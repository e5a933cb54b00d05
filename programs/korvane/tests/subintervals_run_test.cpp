// korvane's shock split into subintervals: a 5 per cent cut of one region's
// import tax powers solved in two subintervals of Gragg 2-4-6, extrapolated,
// on the micro base and on a second seed.  Subinterval 2 starts from the values subinterval 1
// updated: the run ends where two runs of half the cut each end, the second
// on the first's updated data base (the same data base, and results that
// compound to the same), and the run with every read and formula carried
// out in every pass (debug switch 14) writes bitwise the files of the run
// with the normal selection of statements, so no pass reads a coefficient
// left stale from an earlier one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneSubintervals : public services::testing::RunFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    SimInput cut(double percent) const
    {
        SimInput in;
        in.variant = GetParam();
        in.closure = manifestCommandKeys().closure;
        in.shocks = "shock tm(TRD,\"reg01\") = uniform " + std::to_string(percent) + " ;";
        in.sim.method = Method::gragg;
        in.sim.steps = {2, 4, 6};
        return in;
    }
};

TEST_P(KorvaneSubintervals, TheSecondStartsFromTheFirstsUpdatedValues)
{
    SimInput whole = cut(-5.0);
    whole.sim.subintervals = 2;
    const SimRun two = runSimulation(tempPath("two"), whole);
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(two.missingInLog({"subinterval 1", "subinterval 2", "(The program has completed without error.)"}), "");
    EXPECT_EQ(two.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(two.workFilesLeft(), std::set<std::string>{});

    // Half the cut twice: the powers compound, so each half is the square
    // root of 0.95.
    const double half = 100.0 * (std::sqrt(0.95) - 1.0);
    const SimRun first = runSimulation(tempPath("first"), cut(half));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    SimInput again = cut(half);
    again.base = first.updatedData();
    const SimRun second = runSimulation(tempPath("second"), again);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(differingArrays(two.updatedData(), second.updatedData(), 2e-5), std::vector<std::string>{});

    const SolutionResults r = two.results(), a = first.results(), b = second.results();
    ASSERT_TRUE(r.readable && a.readable && b.readable) << r.why << a.why << b.why;
    ASSERT_EQ(r.variables.size(), a.variables.size());
    ASSERT_EQ(r.variables.size(), b.variables.size());
    // Left out: the equivalent variations, ordinary changes valued at their
    // run's starting data (income times the utility change), so the second
    // half's is valued at the first half's updated income and the two do
    // not add up to the whole run's (x109_evreg(1) -60.61 against -61.02
    // from the halves, added as the changes they are).  Every other result
    // is checked, the tax powers' and every share's changes among them.
    const auto open = [](const std::string& name) { return name == "x109_evreg" || name == "x110_evwld"; };
    int checked = 0, failed = 0;
    for (std::size_t v = 0; v < r.variables.size(); ++v) {
        const VariableResults &x = r.variables[v], &p = a.variables[v], &q = b.variables[v];
        if (open(x.name)) continue;
        ASSERT_EQ(x.values.size(), p.values.size()) << x.name;
        ASSERT_EQ(x.values.size(), q.values.size()) << x.name;
        for (std::size_t k = 0; k < x.values.size(); ++k, ++checked) {
            const double want = x.type == 'p' ? 100.0 * ((1.0 + p.values[k] / 100.0) * (1.0 + q.values[k] / 100.0) - 1.0)
                                              : double(p.values[k]) + q.values[k];
            if (std::fabs(x.values[k] - want) > 1e-4 * std::max(1.0, std::fabs(want)) && failed++ < 5)
                ADD_FAILURE() << x.name << "(" << x.components[k] << ") = " << x.values[k] << " against " << want;
        }
    }
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(failed, 0);

    // The one-interval run ends where the two subintervals end, within the
    // method's accuracy, in the changes of the tax powers and of the
    // shares too (del_shrendw once 0.146 apart, its group shares' equations
    // not being the linearisation of their formulas).
    const SimRun oneRun = runSimulation(tempPath("one"), cut(-5.0));
    ASSERT_EQ(oneRun.exitCode, 0) << oneRun.output;
    const SolutionResults one = oneRun.results();
    ASSERT_TRUE(one.readable) << one.why;
    for (const char* name : {"del_shrendw", "del_potax_sct", "del_shrint"}) {
        const VariableResults &x = one[name], &y = r[name];
        ASSERT_EQ(x.values.size(), y.values.size()) << name;
        ASSERT_FALSE(x.values.empty()) << name;
        double worst = 0.0;
        for (std::size_t k = 0; k < x.values.size(); ++k)
            worst = std::max(worst, std::fabs(double(x.values[k]) - y.values[k]));
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", worst);
        RecordProperty(std::string(name) + "_one_against_two", text);
        EXPECT_LT(worst, 1e-4) << name;
    }
}

TEST_P(KorvaneSubintervals, EveryFormulaInEveryPassGivesTheSameFilesBitwise)
{
    SimInput normal = cut(-5.0);
    normal.sim.subintervals = 2;
    SimInput everything = normal;
    everything.sim.debugOptions = {14};
    const SimRun a = runSimulation(tempPath("normal"), normal);
    const SimRun b = runSimulation(tempPath("every"), everything);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(harray::testing::differingHeaders(a.solutionFile(), b.solutionFile()), std::vector<std::string>{});
    EXPECT_EQ(harray::testing::differingHeaders(a.updatedData(), b.updatedData()), std::vector<std::string>{});
    EXPECT_EQ(harray::testing::differingHeaders(a.path("results.har"), b.path("results.har")),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneSubintervals, ::testing::Values("micro", "micro-seed2"),
                         korvane::testing::baseName);

}  // namespace
