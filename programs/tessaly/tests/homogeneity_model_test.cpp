// tessaly's homogeneity on a base of 10 regions: a 1 per cent rise of the
// numeraire alone (x139_primfactpr), under the model's closure, moves every
// percentage change of a price or value by 1 and every other result by 0,
// to the 1e-4 of the micro bases' test (homogeneity_run_test.cpp), by
// Johansen's method and by Euler's in 2, 4 and 6 steps, extrapolated; and
// the slack of the market walras leaves out stays 0.  The ordinary changes
// of values, which move by their levels, are the micro test's to weigh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"

namespace {

using tessaly::testing::Method;

// The results that are ordinary changes of a value (or 100 times one): a
// numeraire rise moves them by a hundredth of the value.
const std::set<std::string> kByLevel = {"x170_tradebal_i", "x171_tradebalan", "x259_outputsubs", "x260_inputsubsi",
                                        "del_tax",         "del_endwsubsidy", "del_endwsfp"};

class TessalyHomogeneityTenRegions : public ::testing::TestWithParam<Method> {};

TEST_P(TessalyHomogeneityTenRegions, ANumeraireShockMovesEveryPriceAndValueAndNothingReal)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(ZV_TESSALY_MANIFEST, m, err);
    ASSERT_OK(err);
    const auto run = standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(), "homogeneity", "micro",
                                                            GetParam(), "shock x139_primfactpr = 1 ;", {"--reg", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    int checked = 0;
    for (const auto& v : results.variables) {
        const standin::VariableRow* row = nullptr;
        for (const auto& r : m.variables)
            if (r.name == v.name) row = &r;
        ASSERT_NE(row, nullptr) << v.name;
        const bool value = row->cls == 'P' || row->cls == 'V';
        if (kByLevel.count(v.name) != 0 || (value && row->change == 'c')) continue;
        const double want = value ? 1.0 : 0.0;
        int bad = 0;
        double worst = 0.0;
        for (const float x : v.values)
            if (!(std::fabs(x - want) <= 1e-4)) ++bad, worst = std::max(worst, std::fabs(x - want));
        EXPECT_EQ(bad, 0) << v.name << " (class " << row->cls << "): " << bad << " of " << v.values.size()
                          << " off " << want << ", most by " << worst;
        checked += static_cast<int>(v.values.size());
    }
    EXPECT_GT(checked, 20000);
    // The base has its 10 regions: yp, the households' income, has one
    // component per region.
    EXPECT_EQ(results["yp"].values.size(), 10u);
    // Walras: the slack, a percentage of global investment, within 1e-5 of it.
    ASSERT_TRUE(results.has("x132_walras"));
    EXPECT_LE(std::fabs(results["x132_walras"].values.at(0)), 1e-3);
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

INSTANTIATE_TEST_SUITE_P(Methods, TessalyHomogeneityTenRegions, ::testing::Values(Method::johansen, Method::euler),
                         [](const ::testing::TestParamInfo<Method>& info) {
                             return std::string(info.param == Method::euler ? "euler246" : "johansen");
                         });

}  // namespace
