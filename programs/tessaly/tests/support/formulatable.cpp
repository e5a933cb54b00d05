/*
 * Fills one table model for the formula tests and hands out the same object on each call. Names
 * are sorted by how the tests treat them: slacks, coefficients with a known miss, changes tied to
 * flows, and variables left unchecked. A known miss or an unchecked variable carries a reason
 * text, and names that share a reason share one string constant, so a wording is changed in one
 * place.
 */
#include "programs/tessaly/tests/support/formulatable.hpp"

#include "programs/tessaly/tests/support/simrun.hpp"

namespace tessaly::testing {

namespace {

standin::testing::FormulaTableModel model()
{
    standin::testing::FormulaTableModel m;
    m.program = tessalyProgram();
    m.exampleCmf = std::string(ZV_TESSALY_EXAMPLE) + "/tessaly.cmf";
    // x132_walras is a percentage of global investment.
    m.walras = "x132_walras";
    m.walrasTolerance = 1e-3;
    // All six names get the same mark; the container is keyed by name, so listing one twice would
    // change nothing.
    for (const char* s : {"endwslack", "x089_zeroprofit", "x098_rorglobal", "x099_saveprice", "x122_regionalin",
                          "tradslack"})
        m.slacks[s] = standin::testing::kSlackByDesign;
    // The inner quotes are part of the text and are escaped for C++: the first entry reads
    // to("trd01","reg01"). Variables with one, two and three arguments are all represented.
    m.elements = {"to(\"trd01\",\"reg01\")", "tx(\"trd03\",\"reg02\")", "txs(\"trd02\",\"reg01\",\"reg03\")",
                  "pop(\"reg04\")", "tfd(\"trd02\",\"trd05\",\"reg03\")", "to(\"cgds\",\"reg02\")"};
    // Neighbouring literals are joined into one string with nothing between them, so each piece
    // but the last has to end in a space.
    const char* const normalised = "its formula is the base's normalisation, 1: the run carries the index to the "
                                   "base, which no formula of the updated data gives";
    const char* const basePrices = "a value at base prices (equivalent income and its parts): its formula gives the "
                                   "base's value, and the run carries it at base prices, which no formula of the "
                                   "updated data gives";
    // The first field is either one name or a span written "A to B"; the last is the reason.
    m.known = {
        {"UTILPRIV to UTILGOV", {}, normalised},
        {"UTILSAVE", {}, normalised},
        {"INCOMEEV to UTILGOVEV", {}, basePrices},
        {"UTILSAVEEV", {}, basePrices},
        {"VPAEV", {}, basePrices},
        {"PRIVEXPEV to SAVEEV", {}, basePrices},
        {"UTILELASEV", {}, basePrices},
    };
    // Each row holds a change variable, a factor and two lists of flows. The factor is 1 except
    // for x259_outputsubs, which has 100.
    m.relations = {
        {"del_tax", 1.0, {"VFM"}, {"c00170"}},
        {"x259_outputsubs", 100.0, {"VOA"}, {"VOM"}},
        {"x170_tradebal_i", 1.0, {"VXW"}, {"VIW"}},
        {"x171_tradebalan", 1.0, {"VXWREGION"}, {"VIWREGION"}},
    };
    const char* const ratio = "the change of a revenue's ratio to income, a quotient of two formula values rather "
                              "than a sum of flows";
    // A name set here and again in a later loop would keep the later reason, so the lists have to
    // stay disjoint.
    for (const char* v : {"del_taxrgc", "del_taxrpc", "del_taxriu", "del_taxrfu", "del_taxrout", "del_taxrexp",
                          "del_taxrimp", "del_taxrinc", "del_indtaxr", "dtbalr"})
        m.unchecked[v] = ratio;
    const char* const welfare = "an equivalent variation or a part of one, a welfare measure at base prices: no "
                                "levels in the files";
    for (const char* v :
         {"x184_evreg", "x185_evwld", "x186_ev_decompo", "x187_worldev", "x188_cnt_wev_dp", "x189_cont_ev_po",
          "cntqor", "cntqoir", "cntqfer", "cntqfeir", "cntqfeijr", "cntqfmr", "cntqfmir", "cntqfmijr", "cntqfdr",
          "cntqfdir", "cntqfdijr", "cntqpmr", "cntqpmir", "cntqpdr", "cntqpdir", "cntqgmr", "cntqgmir", "cntqgdr",
          "cntqgdir", "cntqxsr", "cntqxsirs", "cntqimr", "cntqimisr", "cntalleffr", "cntalleffir", "cnttotr",
          "x216_cnt_ev_cgd", "x217_cont_ev_en", "x218_cont_ev_en", "x219_cont_ev_te", "x220_cont_ev_te",
          "cnttech_aoir", "x222_cont_ev_te", "cnttech_afeijr", "x224_cont_ev_te", "cnttech_avajr", "x226_cont_ev_te",
          "cnttech_afijr", "x228_cont_ev_te", "cnttech_afmfdsd", "x230_cont_ev_te", "cnttech_amsirs",
          "x232_cont_ev_kb"})
        m.unchecked[v] = welfare;
    m.unchecked["del_endwsubsidy"] = "the endowment subsidies' change: the data hold no levels of it";
    m.unchecked["del_endwsfp"] = "the endowment subsidies' change by factor price: the data hold no levels of it";
    m.unchecked["x260_inputsubsi"] = "the input subsidies' change: the data hold no levels of it apart from the taxes";
    return m;
}

}  // namespace

const standin::testing::FormulaTableModel& tessalyFormulaTable()
{
    // A function-local static is built on the first call, once even if threads race for it, so
    // references handed out earlier stay good for the rest of the run.
    static const standin::testing::FormulaTableModel m = model();
    return m;
}

}  // namespace tessaly::testing
