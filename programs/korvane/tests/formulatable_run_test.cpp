// korvane under every exogenous variable of its example's closure, read
// from the example's Command file, one at a time: a uniform shock of each
// on the spread base of the example's size, Gragg 2-4-6 extrapolated, and
// single elements of several.  After each row every value the model
// defines by a levels formula and carries through the run (a coefficient
// a formula writes and an UPDATE statement updates, from the manifest)
// must be its formula on the updated data: the value the run carried
// against the same formula carried out afresh by a second run on the
// updated data, within 1e-5 of the largest value of its family; each
// ordinary change the run does not carry against the flows that define
// it; VOTAX_SCT against (PO_TAX_SCT - 1) x VOM.  The slack of the market
// the model leaves out stays zero in every row.
#include <gtest/gtest.h>

#include "programs/korvane/tests/support/formulatable.hpp"

namespace {

using standin::testing::FormulaTableRow;

TEST(KorvaneFormulaTableList, EveryOrdinaryChangeIsCheckedOrHasItsReason)
{
    standin::testing::expectEveryOrdinaryChangeAccounted(korvane::testing::korvaneFormulaTable());
}

class KorvaneFormulaTable : public ::testing::TestWithParam<FormulaTableRow> {};

TEST_P(KorvaneFormulaTable, EachCarriedValueIsItsFormulaOnTheUpdatedData)
{
    if (standin::testing::underSanitizers()) GTEST_SKIP() << "a table of whole runs: the plain build's";
    standin::testing::expectFormulaTableRow(korvane::testing::korvaneFormulaTable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Closure, KorvaneFormulaTable,
                         ::testing::ValuesIn(standin::testing::formulaTableRows(korvane::testing::korvaneFormulaTable())),
                         [](const ::testing::TestParamInfo<FormulaTableRow>& info) { return info.param.name; });

}  // namespace
