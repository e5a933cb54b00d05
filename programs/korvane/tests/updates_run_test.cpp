// korvane's updated data against its own solution: after a Johansen run of
// a real shock (a 5 per cent cut of the first region's import tax powers),
// every value flow the updates turn by a quantity and a price is its base
// times one plus the two results' sum over 100, element by element.  The
// accounting identities cannot see a flow read with a wrong variable when
// the flow's margin over its market value is tax income (VIPA less VIPM is
// in both the surplus and the spending it balances), and the numeraire
// shock moves every price alike; only the solution tells the update's
// variables apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using korvane::testing::Method;

struct ValueUpdate {
    const char* header;     // the flow in the base data
    const char* quantity;   // its quantity's variable
    const char* price;      // its price's variable
};

// The flows updated by a quantity and a price of their own shape.
constexpr ValueUpdate kUpdates[] = {
    {"EVFA", "qfe", "pfe"}, {"VIFA", "qfm", "pfm"}, {"VDFA", "qfd", "pfd"}, {"VIPA", "qpm", "ppm"},
    {"VDPA", "qpd", "ppd"}, {"VIGA", "qgm", "pgm"}, {"VDGA", "qgd", "pgd"},
};

// A variable's results by component, or an empty vector when the Solution
// file does not hold every component from 1 to `size`.
std::vector<double> byComponent(const korvane::testing::VariableResults& v, std::size_t size)
{
    std::vector<double> out(size, 0.0);
    std::vector<bool> seen(size, false);
    for (std::size_t k = 0; k < v.values.size(); ++k) {
        const std::int32_t c = v.components[k];
        if (c < 1 || static_cast<std::size_t>(c) > size) return {};
        out[static_cast<std::size_t>(c - 1)] = v.values[k];
        seen[static_cast<std::size_t>(c - 1)] = true;
    }
    for (const bool s : seen)
        if (!s) return {};
    return out;
}

TEST(KorvaneUpdatedFlows, EachIsItsBaseMovedByItsOwnQuantityAndPrice)
{
    const auto keys = korvane::testing::manifestCommandKeys();
    korvane::testing::SimInput in;
    in.closure = keys.closure;
    in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    in.sim.method = Method::johansen;
    const korvane::testing::SimRun run =
        korvane::testing::runSimulation(services::testing::buildTempPath("korvane-updated-flows"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const korvane::testing::SolutionResults results = run.results();
    ASSERT_TRUE(results.readable) << results.why;

    double moved = 0.0;   // the largest relative move of a flow: the shock must reach them
    for (const ValueUpdate& u : kUpdates) {
        SCOPED_TRACE(u.header);
        const auto before = harray::testing::readLabelledRealArray(run.path("basedata.har"), u.header);
        const auto after = run.updated(u.header);
        ASSERT_TRUE(before.readable);
        ASSERT_TRUE(after.readable);
        ASSERT_EQ(after.values.size(), before.values.size());
        ASSERT_TRUE(results.has(u.quantity) && results.has(u.price));
        const std::vector<double> q = byComponent(results[u.quantity], before.values.size());
        const std::vector<double> p = byComponent(results[u.price], before.values.size());
        ASSERT_EQ(q.size(), before.values.size()) << u.quantity << " does not cover the flow";
        ASSERT_EQ(p.size(), before.values.size()) << u.price << " does not cover the flow";
        int bad = 0;
        for (std::size_t k = 0; k < before.values.size(); ++k) {
            const double base = before.values[k];
            const double want = base * (1.0 + (q[k] + p[k]) / 100.0);
            if (base != 0.0) moved = std::max(moved, std::fabs(want / base - 1.0));
            if (!(std::fabs(after.values[k] - want) <= 2e-5 * std::fabs(want) + 1e-30) && bad++ < 3)
                ADD_FAILURE() << "element " << k + 1 << ": " << after.values[k] << ", not " << want << " (" << base
                              << " by " << u.quantity << " " << q[k] << ", " << u.price << " " << p[k] << ")";
        }
        EXPECT_EQ(bad, 0);
    }
    EXPECT_GT(moved, 1e-3);
}

}  // namespace
