// The rows where korvane departs from its model as stated, both forms of
// each, on the micro base: the manifest keeps the form the program builds
// in the columns the writer and the reference evaluators read ("formula"
// of bcbc.tsv, "entries" of beqs.tsv) and the model's own beside it
// ("stated"); docs/MODEL-NOTES.md gives the derivations.  Pass 1's values
// of every coefficient, the stated formulas evaluated over them, and the
// rows of every equation with a departing submatrix or reading a departing
// coefficient expanded in both forms.  Then each row is multiplied by the
// vector of a uniform 1 per cent rise of every price (prices and values 1,
// everything else 0) and by that of every quantity (quantities and values
// 1): the built rows hold both to single precision, the stated rows do
// not; in c_po_tax_sct the stated row leaves VOM x (1 + 99 x PO_TAX_SCT),
// its pm block's excess, under the price rise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/tests/support/refeval.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;
using driver::testing::RowEntry;
using standin::testing::RefEvaluator;
using standin::testing::RefForm;
using standin::testing::RefModel;
using standin::testing::RefRowsEvaluator;
using standin::testing::RefRowSwitches;

constexpr std::int32_t kSets = 61;
constexpr std::int32_t kSubsets = 76;
constexpr std::int32_t kRegionalIncome = 6;
constexpr std::int32_t kSupplyPrices = 11;
constexpr std::int32_t kOPowerOtp = 116;
constexpr std::int32_t kCPoTaxSct = 117;
constexpr std::int32_t kCPowerOfTaxSct = 118;
// The beqs.tsv numbering: submatrix k is the model's 363 + k.
constexpr std::int32_t kFirstSubmatrix = 364;

class KorvaneDepartures : public korvane::testing::StatementPasses {
protected:
    // The evaluator's model of pass 1 on the micro base.
    RefModel passOne()
    {
        std::vector<ProbedPass> passes;
        EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, korvane::testing::everyCoefficient(), passes), 0)
            << terminalText();
        EXPECT_EQ(passes.size(), 2u);
        if (passes.size() != 2u) return {};
        const ProbedPass& pass = passes[1];
        korvane::testing::takePassSizes(pass, kSets);
        RefModel m = korvane::testing::modelOfTables(kSets, kSubsets);
        for (const auto& [csno, a] : pass.arrays) m.arrays.at(static_cast<std::size_t>(csno)) = a.values;
        for (const auto& [ssno, positions] : pass.subsets)
            if (ssno >= 1 && ssno <= kSubsets) m.maps.at(static_cast<std::size_t>(ssno)) = positions;
        return m;
    }

    // The rows of the equations, in the form of `rows`, as the assembly's
    // entries (zeros kept: they weigh nothing).
    static std::vector<RowEntry> expand(const RefRowsEvaluator& rows, const std::set<std::int32_t>& equations,
                                        const RefModel& m)
    {
        RefRowSwitches sw;
        sw.kzc = true;
        std::vector<RowEntry> out;
        for (const std::int32_t eq : equations) {
            const auto o = rows.equation(eq, m, sw);
            EXPECT_TRUE(o.fault.empty()) << eq << ": " << o.fault;
            EXPECT_EQ(o.division.errorCode, 0) << eq;
            for (const auto& e : o.entries)
                out.push_back({eq, e.subm + kFirstSubmatrix - 1, e.row, e.variable, static_cast<std::int32_t>(e.component),
                               e.value});
        }
        return out;
    }
};

TEST_F(KorvaneDepartures, TheStatedRowsMissAUniformRiseAndTheBuiltRowsHoldIt)
{
    standin::Manifest manifest;
    services::ErrMsg err;
    standin::loadManifest(ZV_KORVANE_MANIFEST, manifest, err);
    ASSERT_OK(err);
    // The departing coefficients (the stage formulas of shape C) and the
    // equations of the departing submatrices and of those that read them.
    std::set<std::int32_t> coefficients, equations;
    for (const auto& s : manifest.statements)
        if (!s.stated.empty()) coefficients.insert(s.written);
    for (const auto& b : manifest.submatrices) {
        bool reads = false;
        for (const std::int32_t a : b.arrays) reads = reads || coefficients.count(a) != 0;
        if (!b.stated.empty() || reads) equations.insert(b.equation);
    }
    EXPECT_EQ(coefficients.size(), 13u);
    // regionalincome, supplyprices, o_powerotp, c_po_tax_sct,
    // c_poweroftaxsct, o_poweroftact, the twelve group shares' and the
    // second power family's thirteen.
    EXPECT_EQ(equations, [] {
        std::set<std::int32_t> want{kCPoTaxSct};
        want.insert(kCPowerOfTaxSct);
        want.insert(kOPowerOtp);
        want.insert(kRegionalIncome);
        want.insert(kSupplyPrices);
        for (std::int32_t eq = 125; eq <= 150; ++eq) want.insert(eq);
        return want;
    }());

    const RefModel built = passOne();
    ASSERT_FALSE(HasFailure());
    std::string fault;
    RefEvaluator formulas;
    ASSERT_TRUE(formulas.load(ZV_KORVANE_MANIFEST, korvane::testing::formulaRules(), fault, RefForm::stated)) << fault;
    // The stated formulas over pass 1's values; the built ones are the
    // program's (the formula routines' own test compares them).
    RefModel stated = built;
    int departing = 0;
    for (const auto& f : formulas.formulas()) {
        if (!f.departs) continue;
        ++departing;
        const auto o = formulas.evaluate(f.routine, stated, 0.0f, 0.0f);
        EXPECT_TRUE(o.fault.empty()) << f.name << ": " << o.fault;
    }
    EXPECT_EQ(departing, 13);
    // The stage formula of SHR_INTACT (C00298, the qo block of equation
    // 138) departs in its share's term alone, and SHR_INTACT is 0 on micro
    // (its stages' values coincide): there the two forms agree.  So does
    // o_powerotp's, whose share SH_OTP is 0 on micro (VFMT is VFM's base
    // stage), and regionalincome's: the capital goods' output wedge it
    // counts as stated is VOM - VOA of cgds, 0 by formula, and moves only
    // where their output wedge x081 moves pm(cgds) apart from ps(cgds)
    // (the shock table's run shows it).  c_poweroftaxsct's departs in the
    // block of the tax power potax_sct alone, which a rise of prices and
    // quantities leaves at 0 (the share table's run under potax_sct shows
    // it), and supplyprices' in the block of the output wedge x081 alone,
    // likewise (the share table's run under x081(cgds) shows it).
    const std::int32_t zeroShare = 133, itsEquation = 138;
    for (const float x : built.arrays.at(zeroShare)) EXPECT_EQ(x, 0.0f);
    for (const float x : built.arrays.at(111)) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(stated.arrays.at(298), built.arrays.at(298));

    RefRowsEvaluator builtRows, statedRows;
    ASSERT_TRUE(builtRows.load(ZV_KORVANE_MANIFEST, fault)) << fault;
    ASSERT_TRUE(statedRows.load(ZV_KORVANE_MANIFEST, fault, RefForm::stated)) << fault;
    const auto builtEntries = expand(builtRows, equations, built);
    const auto statedEntries = expand(statedRows, equations, stated);
    ASSERT_FALSE(builtEntries.empty());

    const auto classes = korvane::testing::simulationColumn("variables.tsv", "vcno", "class");
    // c_poweroftaxsct defines the ordinary change del_votax_sct, which a
    // rise moves by 1 per cent of VOTAX_SCT, not by 1: out of this check
    // in both forms, as in the homogeneity check of the program's rows.
    const auto ordinaryChange = [](std::int32_t eq) { return eq == kCPowerOfTaxSct; };
    int held = 0;
    EXPECT_EQ(driver::testing::notHomogeneous(builtEntries, classes, ordinaryChange, held),
              (std::map<std::int32_t, std::string>{}));
    EXPECT_EQ(held, static_cast<int>(equations.size()) - 1);
    const auto missed = driver::testing::notHomogeneous(statedEntries, classes, ordinaryChange, held);
    for (const std::int32_t eq : equations)
        EXPECT_EQ(missed.count(eq), eq == itsEquation || eq == kOPowerOtp || eq == kRegionalIncome ||
                                            eq == kCPowerOfTaxSct || eq == kSupplyPrices
                                        ? 0u
                                        : 1u)
            << "equation " << eq << " as stated";

    // c_po_tax_sct under the price rise: row (j, i) leaves the stated pm
    // block's excess over PO_TAX_SCT x VOM, VOM + 99 x PO_TAX_SCT x VOM
    // with VOM at (map_10(map_4(j)), map_1(i)).
    const std::int32_t goods = built.ssz.at(3), sectors = built.ssz.at(10);
    const auto& vom = built.arrays.at(43);
    const auto& potax = built.arrays.at(113);
    std::map<std::int32_t, double> residual;
    for (const RowEntry& e : statedEntries) {
        const auto c = classes.find(e.variable);
        if (e.equation == kCPoTaxSct && c != classes.end() && (c->second == "P" || c->second == "V"))
            residual[e.row] += e.value;
    }
    ASSERT_EQ(static_cast<std::int32_t>(residual.size()), goods * built.ssz.at(2));
    for (const auto& [row, sum] : residual) {
        const std::int32_t j = (row - 1) % goods + 1, i = (row - 1) / goods + 1;
        const std::int32_t v = built.maps.at(10).at(static_cast<std::size_t>(built.maps.at(4).at(static_cast<std::size_t>(j - 1)) - 1));
        const std::int32_t r = built.maps.at(1).at(static_cast<std::size_t>(i - 1));
        const double level = vom.at(static_cast<std::size_t>(v - 1 + sectors * (r - 1)));
        const double want = level * (1.0 + 99.0 * potax.at(static_cast<std::size_t>(row - 1)));
        EXPECT_NEAR(sum, want, 1e-4 * std::fabs(want)) << "row " << row;
    }
}

// Every equation the manifest marks as departing, by a stated form of one
// of its submatrices, by reading a coefficient whose formula has a stated
// form, or by a note in equations.tsv that says "mended", has its place in
// docs/MODEL-NOTES.md: the note names it by its number, alone "(117)" or in
// a range "(126 to 137)".
TEST(KorvaneModelNote, EveryDepartingEquationHasItsSection)
{
    standin::Manifest manifest;
    services::ErrMsg err;
    standin::loadManifest(ZV_KORVANE_MANIFEST, manifest, err);
    ASSERT_OK(err);
    std::set<std::int32_t> coefficients, departing;
    for (const auto& st : manifest.statements)
        if (!st.stated.empty()) coefficients.insert(st.written);
    for (const auto& b : manifest.submatrices) {
        bool reads = false;
        for (const std::int32_t a : b.arrays) reads = reads || coefficients.count(a) != 0;
        if (!b.stated.empty() || reads) departing.insert(b.equation);
    }
    // equations.tsv's free note column, read as text.
    std::ifstream table(std::string(ZV_KORVANE_MANIFEST) + "/equations.tsv");
    ASSERT_TRUE(table.good());
    std::size_t noteColumn = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = korvane::testing::tabFields(line);
        if (noteColumn == 0) {
            for (std::size_t k = 0; k < f.size(); ++k)
                if (f[k] == "note") noteColumn = k;
            ASSERT_NE(noteColumn, 0u);
            continue;
        }
        if (f.size() > noteColumn && f[noteColumn].rfind("mended", 0) == 0) departing.insert(std::stoi(f[0]));
    }
    // regionalincome, supplyprices, o_powerotp, c_po_tax_sct,
    // c_poweroftaxsct and 125 to 150.
    EXPECT_EQ(departing.size(), 31u);

    const auto note = std::filesystem::path(ZV_KORVANE_MANIFEST) / ".." / ".." / ".." / "docs" / "MODEL-NOTES.md";
    std::ifstream in(note);
    ASSERT_TRUE(in.good()) << note;
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    std::set<std::int32_t> named;
    const std::regex number(R"(\((\d+)( to (\d+))?\))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), number); it != std::sregex_iterator(); ++it) {
        const std::int32_t first = std::stoi((*it)[1]);
        const std::int32_t last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
        for (std::int32_t e = first; e <= last; ++e) named.insert(e);
    }
    std::vector<std::int32_t> missing;
    for (const std::int32_t e : departing)
        if (named.count(e) == 0) missing.push_back(e);
    EXPECT_EQ(missing, std::vector<std::int32_t>{});
}

}  // namespace
