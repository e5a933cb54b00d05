// korvane under each exogenous tax and wedge variable of the example's
// closure, one at a time, uniform 5 per cent: the slack of the market the
// model leaves out (Walras' law) stays zero and the updated data balance
// again (synthdb's check of a base), on micro and on spread (every share
// that micro leaves 0 non-zero, VFMT apart from VFM), by Johansen's method
// and by Gragg's in 2, 4 and 6 steps, extrapolated.  The output wedge on
// capital goods is among the rows: its price pm(cgds) is no price anyone
// pays, since the model values the capital goods' output at their costs
// (VOM of cgds is VOA of cgds), so the income account must not count it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "programs/korvane/tests/support/shocktable.hpp"

namespace {

using korvane::testing::Method;

class KorvaneShockTable : public ::testing::TestWithParam<std::tuple<const char*, Method, const char*>> {};

TEST_P(KorvaneShockTable, TheOmittedMarketClearsAndTheUpdatedDataBalance)
{
    const auto [variant, method, variable] = GetParam();
    if (const std::string why = korvane::testing::shockTableSkip(method, variable); !why.empty()) GTEST_SKIP() << why;
    korvane::testing::expectShockTableRow(variant, method, variable);
}

INSTANTIATE_TEST_SUITE_P(Shocks, KorvaneShockTable,
                         ::testing::Combine(::testing::Values("micro", "spread"),
                                            ::testing::Values(Method::johansen, Method::gragg),
                                            ::testing::ValuesIn(korvane::testing::shockTableVariables())),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Method, const char*>>& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Method::gragg ? "_gragg_" : "_johansen_") +
                                    korvane::testing::shockTableName(std::get<2>(info.param));
                         });

}  // namespace
