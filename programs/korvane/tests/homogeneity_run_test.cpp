// korvane is homogeneous of degree one in prices: a 1 per cent rise of
// the numeraire alone, under the model's closure, raises every price and
// every value by 1 per cent and moves no quantity, tax power, technology,
// share or slack, whatever the method.  Checked on whole runs as a user
// makes them (the korvane executable on a synthdb base, the closure and
// shock of the manifest's Command keys), from the Solution file the run
// writes, backsolved variables included; and, since the omitted market
// must clear in every run, the slack walras determines is zero.  On micro,
// two other seeds and level2, by Johansen's method and by Gragg's in 2, 4
// and 6 steps, extrapolated; on level2 the backsolved components of flows
// the base lacks are passed over (absentFlows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/homogeneity.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"

namespace {

using korvane::testing::Method;
using korvane::testing::SimInput;

// A run of the manifest's closure and options with these shocks.
korvane::testing::SimRun simulate(const std::string& what, const std::string& variant, Method method,
                                  const std::string& shocks)
{
    return standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), what, variant, method, shocks);
}

class KorvaneHomogeneity : public ::testing::TestWithParam<std::tuple<const char*, Method>> {};

TEST_P(KorvaneHomogeneity, ANumeraireShockMovesEveryPriceAndValueAndNothingReal)
{
    const auto [variant, method] = GetParam();
    const auto run = simulate("homogeneity", variant, method, "shock x058_pwldex = 1 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The program's own closure check agrees with the closure tool's counts.
    if (std::string(variant) == "micro") {
        EXPECT_EQ(run.missingInLog({"Current closure is valid", "there are 3562 exogenous and 13750 endogenous."}), "");
    }
    korvane::testing::expectNumeraireResults(run, std::string(variant) == "level2");
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

// Walras' law after a real shock, a 5 per cent cut of the first region's
// import tax powers: the omitted market's slack is 0, and on the updated
// data global saving equals global net investment (synthdb's check of the
// updated base, which holds that identity among the others).
TEST_P(KorvaneHomogeneity, AnImportTaxCutKeepsTheOmittedMarketCleared)
{
    const auto [variant, method] = GetParam();
    const auto run = simulate("walras", variant, method, "shock tm(TRD,\"reg01\") = uniform -5 ;\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(results.has("x120_walras"));
    EXPECT_NEAR(results["x120_walras"].values.at(0), 0.0, 1e-4);
    // The shock moved something real.
    EXPECT_GT(std::fabs(results["qxs"].values.at(0)) + std::fabs(results["qo"].values.at(0)), 1e-3);
    const auto check = korvane::testing::checkBase(run, variant);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

// x141_taxbuget is 100 times the ordinary change of VFM - VFMT, which
// taxbuget defines: a numeraire rise of 1 per cent makes it VFM - VFMT,
// by Johansen's method and by Gragg's alike (typed a percentage change,
// Gragg's method compounded it to 100 (exp((VFM - VFMT) / 100) - 1)).  On
// spread, where VFMT is VFM + 1 wherever VFM is not 0.
TEST(KorvaneTaxBudget, ANumeraireRiseMovesItByOnePerCentOfItsLevelByEveryMethod)
{
    const auto johansen = simulate("taxbudget", "spread", Method::johansen, "shock x058_pwldex = 1 ;");
    const auto gragg = simulate("taxbudget", "spread", Method::gragg, "shock x058_pwldex = 1 ;");
    korvane::testing::expectTaxBudgetFollowsItsLevel(johansen, gragg, 10);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneHomogeneity,
                         ::testing::Values(std::make_tuple("micro", Method::johansen),
                                           std::make_tuple("micro", Method::gragg),
                                           std::make_tuple("micro-seed2", Method::johansen),
                                           std::make_tuple("micro-seed2", Method::gragg),
                                           std::make_tuple("micro-seed3", Method::johansen),
                                           std::make_tuple("micro-seed3", Method::gragg),
                                           std::make_tuple("level2", Method::johansen),
                                           std::make_tuple("level2", Method::gragg),
                                           std::make_tuple("spread", Method::johansen),
                                           std::make_tuple("spread", Method::gragg)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Method>>& info) {
                             std::string name = std::get<0>(info.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name + (std::get<1>(info.param) == Method::gragg ? "_gragg" : "_johansen");
                         });

}  // namespace
