// The table of formulatable_run_test.cpp on the spread base of 10 regions:
// korvane under every exogenous variable of its example's closure, each
// carried formula value against its formula on the updated data and each
// ordinary change against the flows that define it.
#include <gtest/gtest.h>

#include "programs/korvane/tests/support/formulatable.hpp"
#include "services/tests/support/buildkind.hpp"

namespace {

using standin::testing::FormulaTableRow;

class KorvaneFormulaTableTenRegions : public ::testing::TestWithParam<FormulaTableRow> {};

TEST_P(KorvaneFormulaTableTenRegions, EachCarriedValueIsItsFormulaOnTheUpdatedData)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole runs: the plain build's";
    standin::testing::expectFormulaTableRow(korvane::testing::korvaneFormulaTable(), GetParam(), {"--reg", "10"});
}

INSTANTIATE_TEST_SUITE_P(Closure, KorvaneFormulaTableTenRegions,
                         ::testing::ValuesIn(standin::testing::formulaTableRows(korvane::testing::korvaneFormulaTable())),
                         [](const ::testing::TestParamInfo<FormulaTableRow>& info) { return info.param.name; });

}  // namespace
