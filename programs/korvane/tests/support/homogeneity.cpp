#include "programs/korvane/tests/support/homogeneity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"

namespace korvane::testing {

namespace {

// The class of each variable (P, Q, V, N, S, L) and its change type.
std::map<std::string, std::pair<char, char>> variableClasses()
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(ZV_KORVANE_MANIFEST, m, err);
    EXPECT_OK(err);
    std::map<std::string, std::pair<char, char>> out;
    for (const auto& v : m.variables) out[v.name] = {v.cls, v.change};
    return out;
}

// Variables a numeraire shock is expected not to move although their class
// letter says price or value: the equivalent variations are valued at base
// prices, and the trade balances' results are ordinary changes of a
// balance (1 per cent of its level), not percentage changes.
const std::set<std::string> kRealValues = {"x109_evreg", "x110_evwld"};
const std::set<std::string> kBalanceChanges = {"x111_tradebalan", "x112_tradebal_i"};

// Every other variable is checked, the tax powers' ordinary changes
// (del_potax_sct) and every share change (del_shrout_sct to
// del_shrint_sct, del_shrendw, del_shrint) among them: their equations
// take the exact linearisations of the powers' and shares' formulas
// (docs/MODEL-NOTES.md).

// The components of backsolved prices and quantities whose flow is exactly
// zero in the base (level2 has no own-region trade and a sector that hires
// no endowment): their formulas divide by that flow, and a zero divisor
// gives the quotient's default, not the shock's 1 and 0.  Found from the
// base the run read, so a component is passed over only where its flow is
// absent: pva and qva of a sector whose endowment payments EVFA sum to 0,
// pms of a route whose exports VXWD are 0, pcif of one whose imports VIWS
// are 0.  Empty on a base with every flow present.
std::map<std::string, std::set<std::int32_t>> absentFlows(const SimRun& run)
{
    std::map<std::string, std::set<std::int32_t>> out;
    const std::string base = run.path("basedata.har");
    const auto evfa = harray::testing::readLabelledRealArray(base, "EVFA");
    // (endowment, sector, region); the file pads the dimensions to seven.
    const bool threeWay = evfa.readable && evfa.dims.size() >= 3u &&
                          evfa.values.size() == std::size_t(evfa.dims[0]) * evfa.dims[1] * evfa.dims[2];
    EXPECT_TRUE(threeWay);
    if (threeWay)
        for (std::int32_t r = 1; r <= evfa.dims[2]; ++r)
            for (std::int32_t j = 1; j <= evfa.dims[1]; ++j) {
                double paid = 0.0;
                for (std::int32_t f = 1; f <= evfa.dims[0]; ++f) paid += evfa({f, j, r});
                if (paid == 0.0) out["pva"].insert(j + evfa.dims[1] * (r - 1)), out["qva"].insert(j + evfa.dims[1] * (r - 1));
            }
    for (const auto& [header, variable] : {std::pair{"VXWD", "pms"}, std::pair{"VIWS", "pcif"}}) {
        const auto flow = harray::testing::readLabelledRealArray(base, header);
        EXPECT_TRUE(flow.readable) << header;
        for (std::size_t k = 0; k < flow.values.size(); ++k)
            if (flow.values[k] == 0.0f) out[variable].insert(static_cast<std::int32_t>(k + 1));
    }
    return out;
}

}  // namespace

void expectNumeraireResults(const SimRun& run, bool lacksFlows)
{
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    const auto classes = variableClasses();
    const auto absent = absentFlows(run);
    int checked = 0, exempt = 0;
    for (const auto& v : results.variables) {
        const auto [cls, change] = classes.at(v.name);
        // A percentage change of a price or value is 1; an ordinary change
        // of a value (del_votax_sct) is 1 per cent of its level, not read
        // here; everything else does not move.
        if ((cls == 'P' || cls == 'V') && change == 'c' && kRealValues.count(v.name) == 0) continue;
        if (kBalanceChanges.count(v.name) != 0) continue;
        const double want = (cls == 'P' || cls == 'V') && kRealValues.count(v.name) == 0 ? 1.0 : 0.0;
        int bad = 0;
        double worst = 0.0;
        std::int32_t at = 0;
        const auto noFlow = absent.find(v.name);
        for (std::size_t k = 0; k < v.values.size(); ++k) {
            if (noFlow != absent.end() && noFlow->second.count(v.components[k]) != 0) {
                ++exempt;
                continue;
            }
            if (!(std::fabs(v.values[k] - want) <= 1e-4)) {
                ++bad;
                if (!(std::fabs(v.values[k] - want) <= worst)) worst = std::fabs(v.values[k] - want), at = v.components[k];
            }
        }
        EXPECT_EQ(bad, 0) << v.name << " (class " << cls << ", " << v.values.size() << " components): " << bad
                          << " differ from " << want << ", most by " << worst << " at component " << at;
        checked += static_cast<int>(v.values.size());
    }
    EXPECT_GT(checked, 10000);
    // Only level2 lacks flows; on it exactly the absent ones are passed over.
    std::size_t absentCount = 0;
    for (const auto& [name, components] : absent) absentCount += components.size();
    EXPECT_EQ(exempt, static_cast<int>(absentCount));
    EXPECT_EQ(absentCount != 0u, lacksFlows) << absentCount;
    // Walras' law: the market walras leaves out clears.
    ASSERT_TRUE(results.has("x120_walras"));
    EXPECT_NEAR(results["x120_walras"].values.at(0), 0.0, 1e-4);

    // The updated data: every flow of the base is a value and is 1.01
    // times its base; the version and the stage powers are no values and
    // are as they were.
    const auto base = harray::testing::readHeaderArrayContents(run.path("basedata.har"));
    ASSERT_TRUE(base.readable);
    int arrays = 0;
    for (const std::string& h : base.headers) {
        const auto before = harray::testing::readLabelledRealArray(run.path("basedata.har"), h);
        if (!before.readable) continue;
        const auto after = run.updated(h);
        ASSERT_TRUE(after.readable) << h;
        ASSERT_EQ(after.values.size(), before.values.size()) << h;
        const bool value = h != "VERN" && h != "TFSA" && h != "TFSB";
        const double factor = value ? 1.01 : 1.0;
        int bad = 0;
        for (std::size_t k = 0; k < before.values.size(); ++k) {
            const double want = factor * before.values[k];
            if (!(std::fabs(after.values[k] - want) <= 1e-5 * std::fabs(want) + 1e-30) && bad++ < 2)
                ADD_FAILURE() << h << " element " << k + 1 << ": " << after.values[k] << ", not " << want;
        }
        ++arrays;
    }
    EXPECT_GE(arrays, 30);
}

void expectTaxBudgetFollowsItsLevel(const SimRun& johansen, const SimRun& gragg, int leastMoved)
{
    ASSERT_EQ(johansen.exitCode, 0) << johansen.output;
    ASSERT_EQ(gragg.exitCode, 0) << gragg.output;
    const auto j = johansen.results(), g = gragg.results();
    ASSERT_TRUE(j.readable) << j.why;
    ASSERT_TRUE(g.readable) << g.why;
    const auto vfm = harray::testing::readLabelledRealArray(johansen.path("basedata.har"), "VFM_");
    const auto vfmt = harray::testing::readLabelledRealArray(johansen.path("basedata.har"), "VFMT");
    ASSERT_TRUE(vfm.readable && vfmt.readable);
    ASSERT_EQ(vfm.values.size(), vfmt.values.size());
    const auto& xj = j["x141_taxbuget"];
    const auto& xg = g["x141_taxbuget"];
    ASSERT_EQ(xj.components, xg.components);
    int moved = 0;
    for (std::size_t k = 0; k < xj.values.size(); ++k) {
        const auto c = static_cast<std::size_t>(xj.components[k] - 1);
        ASSERT_LT(c, vfm.values.size());
        const double level = double(vfm.values[c]) - vfmt.values[c];
        EXPECT_NEAR(xj.values[k], level, 1e-4 * std::max(1.0, std::fabs(level))) << "component " << c + 1;
        EXPECT_NEAR(xg.values[k], xj.values[k], 1e-4 * std::max(1.0, std::fabs(double(xj.values[k]))))
            << "component " << c + 1;
        moved += level != 0.0 ? 1 : 0;
    }
    EXPECT_GT(moved, leastMoved);
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(johansen.directory);
        std::filesystem::remove_all(gragg.directory);
    }
}

}  // namespace korvane::testing
