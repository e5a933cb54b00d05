/*
 * Fills in one table that tells the shared formula checks how to treat korvane: which results are
 * slacks, which shocks need a smaller size or more steps, which coefficients are known to miss
 * their formulas, and which results must equal a change in coefficients. model() builds it once,
 * and korvaneFormulaTable() gives out the same object from then on. The table also carries a
 * function, revenueFollowsThePower, which compares carried values with recomputed ones for two
 * coefficients on the known list.
 */
#include "programs/korvane/tests/support/formulatable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "programs/korvane/tests/support/simrun.hpp"

namespace korvane::testing {

namespace {

using standin::testing::CarriedRow;
using standin::testing::CarriedValue;

// c_poweroftaxsct moves VOTAX_SCT with the power PO_TAX_SCT and VOM:
// VOTAX_SCT = (PO_TAX_SCT - 1) x VOM, with the carried power, in every
// row.  VOM on the updated data is the quotient of the two formulas
// there (the power's formula is VOTAX_SCT's over VOM, plus 1), so no
// mapping of the sets is needed; where the recomputed power is 1 the
// element says nothing.
void revenueFollowsThePower(const CarriedRow& row, const std::vector<CarriedValue>& values)
{
    // Zero means "not found", so both names have to turn up in `values` with a number other than 0
    // before the arrays are looked up.
    std::int32_t votax = 0, potax = 0;
    for (const CarriedValue& v : values) {
        if (v.name == "VOTAX_SCT") votax = v.csno;
        if (v.name == "PO_TAX_SCT") potax = v.csno;
    }
    ASSERT_TRUE(votax != 0 && potax != 0);
    const auto& revenue = row.carried.at(votax);
    const auto& power = row.carried.at(potax);
    const auto& revenueThere = row.recomputed.at(votax);
    const auto& powerThere = row.recomputed.at(potax);
    ASSERT_TRUE(revenue.size() == power.size() && revenue.size() == revenueThere.size() &&
                revenue.size() == powerThere.size());
    double scale = 0.0, worst = 0.0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < revenue.size(); ++k) {
        // Taken before the skip below, so an element whose power is 1 still counts towards the
        // scale.
        scale = std::max(scale, double(std::fabs(revenue[k])));
        if (std::fabs(powerThere[k] - 1.0) < 1e-6) continue;
        // Worked case: recomputed revenue 5 with power 1.25 gives a VOM of 5 / 0.25 = 20. A
        // carried power of 1.5 then asks for a carried revenue of 0.5 x 20 = 10, and a carried
        // 10.5 misses by 0.5. Near a power of 1 this quotient would divide by almost nothing.
        const double vom = double(revenueThere[k]) / (double(powerThere[k]) - 1.0);
        const double miss = std::fabs(revenue[k] - (double(power[k]) - 1.0) * vom);
        if (miss > worst) {
            worst = miss;
            at = k;
        }
    }
    // The miss is relative to the largest carried revenue, not to its own element, so small flows
    // are not held to their own size. The floor turns an all-zero array into 0 / 1e-30 = 0 instead
    // of 0 / 0.
    const double relative = worst / std::max(scale, 1e-30);
    std::printf("korvane: VOTAX_SCT against (PO_TAX_SCT - 1) x VOM %.3g of %.4g (element %zu)\n", relative, scale, at + 1);
    ::testing::Test::RecordProperty("VOTAX_SCT_against_the_power", std::to_string(relative));
    EXPECT_LE(relative, 1e-5) << "VOTAX_SCT against (PO_TAX_SCT - 1) x VOM with the carried power, element " << at + 1;
}

standin::testing::FormulaTableModel model()
{
    standin::testing::FormulaTableModel m;
    m.program = korvaneProgram();
    m.exampleCmf = std::string(ZV_KORVANE_EXAMPLE) + "/korvane.cmf";
    m.walras = "x120_walras";
    m.walrasTolerance = 1e-5;
    for (const char* s : {"profitslack", "tradslack", "x114_regionalin", "x115_endw_suppl", "x116_rorglobal",
                          "x117_savings", "x118_govertu"})
        m.slacks[s] = standin::testing::kSlackByDesign;
    // standin/README.md: TFSUB_A x TFSUB_B times a stage subsidy's change
    // raises each of the thirteen stages' prices over the one before.
    const char* const stages = "the stage prices add up TFSUB_A x TFSUB_B (1/16 to 16) times the subsidy over thirteen "
                               "stages, so 5 per cent moves tfd or tfm by 170 to 357 per cent on spread and drives "
                               "flows below 0 (Gragg's first calculation leaves VST below 0, or stops for accuracy); "
                               "at 0.5 per cent of tfdsub or tfmsub Gragg 2-4-6's own error still shows (1.1e-5 of "
                               "del_potax_sct at 10 regions), so they take 0.2, the group power x143 0.5";
    m.smallerSizes = {{"tfdsub", {0.2, stages}}, {"tfmsub", {0.2, stages}}, {"x143_linktfdtfm", {0.5, stages}}};
    m.moreSteps = {{"tfsub",
                    {{8, 10, 12},
                     "every stage power of the inputs moves SHR_GCT1 to 12 as much as 27-fold (-0.30 to -8.07): "
                     "Gragg 2-4-6 misses that by 0.042 of it, the method's error (8-10-12: 2.4e-6)"}}};
    m.elements = {"tm(\"trd01\",\"reg01\")",         "tx(\"trd03\",\"reg02\")",
                  "txs(\"trd02\",\"reg01\",\"reg03\")", "pop(\"reg04\")",
                  "ao(\"cgds\",\"reg05\")",          "potax_sct(\"trd05\",\"reg05\")",
                  "x081_supplypric(\"fac02\",\"reg03\")", "x081_supplypric(\"trd04\",\"reg01\")"};
    const char* const normalised = "its formula is the base's normalisation, 1: the run carries the ratio to the "
                                   "base, which no formula of the updated data gives";
    m.known = {
        {"URATIO to POPRATIO", {}, normalised},
        {"VOTAX_SCT", {},
         "c_poweroftaxsct moves it with the power PO_TAX_SCT and VOM, not with the flows of its formula; held to "
         "(PO_TAX_SCT - 1) x VOM instead"},
        {"SHR_OUT_SCT to SHR_INT_SCT", {}, "their changes follow VOTAX_SCT's, not the flows of their formulas"},
        {"PO_TAX_SCT", {},
         "its update reads potax_sct alone, a primitive of the closure, while its formula of the flows moves with "
         "del_potax_sct (checked against that formula below); held with VOTAX_SCT to (PO_TAX_SCT - 1) x VOM"},
    };
    // The factor matches the unit of the result. A 1 per cent rise of all values changes VFM -
    // VFMT by 0.01 of its level, while x141_taxbuget then reads the level itself
    // (expectTaxBudgetFollowsItsLevel), hence 100. The trade balances are ordinary changes in the
    // unit of their flows, hence 1.
    m.relations = {
        {"x141_taxbuget", 100.0, {"VFM"}, {"VFMT"}},
        {"x111_tradebalan", 1.0, {"VXWREGION"}, {"VIWREGION"}},
        {"x112_tradebal_i", 1.0, {"VXW"}, {"VIW"}},
        {"del_potax_sct", 1.0, {"PO_TAX_SCT"}, {}},
    };
    m.unchecked = {
        {"x109_evreg", "an equivalent variation, a welfare measure at base prices: no levels in the files"},
        {"x110_evwld", "the world's equivalent variation, a welfare measure at base prices: no levels in the files"},
    };
    // VOTAX_SCT and PO_TAX_SCT are both excused in `known`; this hook is what still ties them to
    // each other.
    m.kept = revenueFollowsThePower;
    return m;
}

}  // namespace

const standin::testing::FormulaTableModel& korvaneFormulaTable()
{
    // Built on the first call, and the reference stays good until the program ends.
    static const standin::testing::FormulaTableModel m = model();
    return m;
}

}  // namespace korvane::testing
