// korvane's homogeneity on a base of 10 regions: the numeraire shock's
// whole run as on the micro bases (homogeneity_run_test.cpp), every price
// and value up 1 per cent and nothing real moved, the tax powers' and the
// shares' changes among them, by Johansen's method and by Gragg's in 2, 4
// and 6 steps, extrapolated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/homogeneity.hpp"
#include "programs/korvane/tests/support/simrun.hpp"

namespace {

using korvane::testing::Method;

class KorvaneHomogeneityTenRegions : public ::testing::TestWithParam<std::tuple<const char*, Method>> {};

TEST_P(KorvaneHomogeneityTenRegions, ANumeraireShockMovesEveryPriceAndValueAndNothingReal)
{
    const auto [variant, method] = GetParam();
    const auto run = standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), "homogeneity", variant,
                                                            method, "shock x058_pwldex = 1 ;", {"--reg", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The base has its 10 regions: yp, the households' income, has one
    // component per region.
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    EXPECT_EQ(results["yp"].values.size(), 10u);
    korvane::testing::expectNumeraireResults(run, false);
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

// x141_taxbuget, 100 times the change of VFM - VFMT, on spread's flows at
// 10 regions: VFM - VFMT under the numeraire rise by Johansen's method, and
// Gragg's within 1e-4 relative of it (homogeneity_run_test.cpp on micro
// sizes).
TEST(KorvaneTaxBudgetTenRegions, GraggsResultIsJohansensUnderTheNumeraire)
{
    const auto j = standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), "taxbudget", "spread",
                                                          Method::johansen, "shock x058_pwldex = 1 ;", {"--reg", "10"});
    const auto g = standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), "taxbudget", "spread",
                                                          Method::gragg, "shock x058_pwldex = 1 ;", {"--reg", "10"});
    ASSERT_EQ(j.exitCode, 0) << j.output;
    ASSERT_EQ(g.exitCode, 0) << g.output;
    const auto rj = j.results(), rg = g.results();
    ASSERT_TRUE(rj.readable && rg.readable);
    const auto vfm = harray::testing::readLabelledRealArray(j.path("basedata.har"), "VFM_");
    const auto vfmt = harray::testing::readLabelledRealArray(j.path("basedata.har"), "VFMT");
    ASSERT_TRUE(vfm.readable && vfmt.readable);
    const auto& xj = rj["x141_taxbuget"];
    const auto& xg = rg["x141_taxbuget"];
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
    EXPECT_GT(moved, 100);
    if (!HasFailure()) {
        std::filesystem::remove_all(j.directory);
        std::filesystem::remove_all(g.directory);
    }
}

// micro's and spread's (SH_OTP, SHR_INTACT and VFM - VFMT not 0) flows.
INSTANTIATE_TEST_SUITE_P(Methods, KorvaneHomogeneityTenRegions,
                         ::testing::Combine(::testing::Values("micro", "spread"),
                                            ::testing::Values(Method::johansen, Method::gragg)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Method>>& info) {
                             const std::string method = std::get<1>(info.param) == Method::gragg ? "gragg" : "johansen";
                             return std::string(std::get<0>(info.param)) == "micro" ? method
                                                                                    : std::string("spread_") + method;
                         });

}  // namespace
