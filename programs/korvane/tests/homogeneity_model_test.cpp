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
    korvane::testing::expectTaxBudgetFollowsItsLevel(j, g, 100);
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
