// tessaly under every exogenous variable of its example's closure, read
// from the example's Command file, one at a time: a uniform shock of each
// on the spread base of the example's size, Gragg 2-4-6 extrapolated, and
// single elements of several.  After each row every value the model
// defines by a levels formula and carries through the run (a coefficient
// a formula writes and an UPDATE statement updates, from the manifest)
// must be its formula on the updated data: the value the run carried
// against the same formula carried out afresh by a second run on the
// updated data, within 1e-5 of the largest value of its family; each
// ordinary change the run does not carry against the flows that define
// it.  The slack of the market the model leaves out (a percentage of
// global investment) stays within 1e-3 in every row.
#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/formulatable.hpp"
#include "services/tests/support/buildkind.hpp"

namespace {

using standin::testing::FormulaTableRow;

TEST(TessalyFormulaTableList, EveryOrdinaryChangeIsCheckedOrHasItsReason)
{
    standin::testing::expectEveryOrdinaryChangeAccounted(tessaly::testing::tessalyFormulaTable());
}

class TessalyFormulaTable : public ::testing::TestWithParam<FormulaTableRow> {};

TEST_P(TessalyFormulaTable, EachCarriedValueIsItsFormulaOnTheUpdatedData)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole runs: the plain build's";
    standin::testing::expectFormulaTableRow(tessaly::testing::tessalyFormulaTable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Closure, TessalyFormulaTable,
                         ::testing::ValuesIn(standin::testing::formulaTableRows(tessaly::testing::tessalyFormulaTable())),
                         [](const ::testing::TestParamInfo<FormulaTableRow>& info) { return info.param.name; });

}  // namespace
