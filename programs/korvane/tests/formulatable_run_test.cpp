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

#include <filesystem>

#include "programs/korvane/tests/support/formulatable.hpp"
#include "services/tests/support/buildkind.hpp"

namespace {

using standin::testing::FormulaTableRow;

TEST(KorvaneFormulaTableList, EveryOrdinaryChangeIsCheckedOrHasItsReason)
{
    standin::testing::expectEveryOrdinaryChangeAccounted(korvane::testing::korvaneFormulaTable());
}

// The table tells a carried value from its formula: under 5 per cent more
// population POPRATIO is carried to 1.05 while its formula on the updated
// data gives 1, a miss of 0.05 / 1.05 of the family's largest value; the
// same value read twice (a UDC file that carried out the formulas again,
// a second run on the first run's base) would show none.
TEST(KorvaneFormulaTableList, TellsACarriedValueFromItsFormula)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a whole run: the plain build's";
    const auto& model = korvane::testing::korvaneFormulaTable();
    const auto values = standin::testing::carriedValues(model.program.manifest);
    const auto row = standin::testing::runCarriedRow(
        model.program, "formulatable-tells", "spread", {}, standin::testing::readCommandClosure(model.exampleCmf).statements,
        "shock pop = uniform 5 ;", {2, 4, 6}, values);
    ASSERT_TRUE(row.failure.empty()) << row.failure;
    bool seen = false;
    for (const auto& f : standin::testing::carriedMisses(row, values))
        if (f.family == "URATIO to POPRATIO") {
            seen = true;
            EXPECT_NEAR(f.relative, 0.05 / 1.05, 1e-5) << f.where;
        } else {
            EXPECT_LE(f.relative, 1e-5) << f.family << ": " << f.where;
        }
    EXPECT_TRUE(seen);
    if (!HasFailure()) std::filesystem::remove_all(std::filesystem::path(row.run.directory).parent_path());
}

class KorvaneFormulaTable : public ::testing::TestWithParam<FormulaTableRow> {};

TEST_P(KorvaneFormulaTable, EachCarriedValueIsItsFormulaOnTheUpdatedData)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole runs: the plain build's";
    standin::testing::expectFormulaTableRow(korvane::testing::korvaneFormulaTable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Closure, KorvaneFormulaTable,
                         ::testing::ValuesIn(standin::testing::formulaTableRows(korvane::testing::korvaneFormulaTable())),
                         [](const ::testing::TestParamInfo<FormulaTableRow>& info) { return info.param.name; });

}  // namespace
