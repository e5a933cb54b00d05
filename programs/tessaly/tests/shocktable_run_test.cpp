// tessaly under each exogenous tax and wedge variable of the example's
// closure, one at a time, uniform 5 per cent, on micro, by Johansen's
// method and by Gragg's in 2, 4 and 6 steps, extrapolated: the slack of
// the market the model leaves out (Walras' law, x132_walras, a percentage
// of global investment) stays within 1e-5 of global investment, and the
// updated data pass synthdb's check of a base (but for the parameters the
// run updates, which the check holds to their ranges as written).  The
// output tax power on capital goods is among the rows: tessaly values their
// output at its costs (VOM of cgds is VOA of cgds), so toutratio must not
// count it as tax income (counted, to("cgds",REG) alone left x132_walras
// -5.08 by Johansen's method and -4.83 by Gragg's).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "programs/tessaly/tests/support/simrun.hpp"

namespace {

using tessaly::testing::Method;

const char* const kShocks[] = {"to", "to(\"cgds\",REG)", "tx", "txs", "tfd", "tfm", "tfsct", "tfsub", "tft",
                               "x102_dpriceimp", "x103_dpriceimp"};

std::string shockName(const std::string& s)
{
    std::string out;
    for (const char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
    return out;
}

class TessalyShockTable : public ::testing::TestWithParam<std::tuple<Method, const char*>> {};

TEST_P(TessalyShockTable, TheOmittedMarketClearsAndTheUpdatedDataBalance)
{
    const auto [method, variable] = GetParam();
    const std::string name = variable;
    const auto run = standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(),
                                                            "shocktable-" + shockName(variable), "micro", method,
                                                            std::string("shock ") + variable + " = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(results.has("x132_walras"));
    const double slack = results["x132_walras"].values.at(0);
    std::printf("tessaly %s %s: x132_walras %.3g (per cent of global investment)\n",
                method == Method::gragg ? "gragg" : "johansen", variable, slack);
    RecordProperty("x132_walras", std::to_string(slack));
    EXPECT_LE(std::fabs(slack), 1e-3);
    const auto check = tessaly::testing::checkBase(run, "micro");
    EXPECT_NE(check.output.find(" identities (to 0.0001)"), std::string::npos) << check.output;
    // A tax on the endowments' output (to, tft) parts their agent value EVOA
    // from their market value, the sum of VFM, which synthdb's core makes
    // equal: the check lists those lines apart, with that reason.
    EXPECT_EQ(tessaly::testing::failuresBesideUpdatedParameters(check.output), std::vector<std::string>{})
        << check.output;
    if (name != "tft" && name != "to") {
        EXPECT_EQ(check.output.find("Apart: EVOA"), std::string::npos) << check.output;
    }
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

INSTANTIATE_TEST_SUITE_P(Shocks, TessalyShockTable,
                         ::testing::Combine(::testing::Values(Method::johansen, Method::gragg),
                                            ::testing::ValuesIn(kShocks)),
                         [](const ::testing::TestParamInfo<std::tuple<Method, const char*>>& info) {
                             return std::string(std::get<0>(info.param) == Method::gragg ? "gragg_" : "johansen_") +
                                    shockName(std::get<1>(info.param));
                         });

}  // namespace
