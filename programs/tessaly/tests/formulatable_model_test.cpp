// The table of formulatable_run_test.cpp on the spread base of 10 regions:
// tessaly under every exogenous variable of its example's closure, each
// carried formula value against its formula on the updated data and each
// ordinary change against the flows that define it.
#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/formulatable.hpp"
#include "services/tests/support/buildkind.hpp"

namespace {

using standin::testing::FormulaTableRow;

class TessalyFormulaTableTenRegions : public ::testing::TestWithParam<FormulaTableRow> {};

TEST_P(TessalyFormulaTableTenRegions, EachCarriedValueIsItsFormulaOnTheUpdatedData)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole runs: the plain build's";
    standin::testing::expectFormulaTableRow(tessaly::testing::tessalyFormulaTable(), GetParam(), {"--reg", "10"});
}

INSTANTIATE_TEST_SUITE_P(Closure, TessalyFormulaTableTenRegions,
                         ::testing::ValuesIn(standin::testing::formulaTableRows(tessaly::testing::tessalyFormulaTable())),
                         [](const ::testing::TestParamInfo<FormulaTableRow>& info) { return info.param.name; });

}  // namespace
