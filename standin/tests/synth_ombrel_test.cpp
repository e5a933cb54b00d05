// ombrel's view of the synthetic data base.  ombrel's results must satisfy
// the national accounts (GDP by expenditure = GDP by income, output =
// sales, saving - investment = exports - imports), its decompositions must
// add back and its summaries telescope.  Each family holds on the results
// only because the data base satisfies some identity of its own; these
// tests state those identities the way ombrel's formulas build the results,
// independently of the generator's check, on every variant the runs use.
//
// Every value of these bases is a whole number below 2^24 and so is every
// partial sum checked here: single precision then carries them exactly, so
// what holds here in double holds bit for bit in ombrel's arithmetic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/synth.hpp"
#include "standin/synthcore.hpp"
#include "standin/tests/support/synth_base.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using namespace standin;
using standin::testing::fileBytes;

const std::string kOmbrel = std::string(ZV_MANIFEST_DIR) + "/ombrel";
constexpr double kWhole = 16777216.0;   // 2^24
// Stages of the fixed stage sets: set 23 (the stages) and set 24 (the base
// stage, then the stages).
constexpr std::int32_t kStages = 13, kStagesWithBase = 14;

// One data base as ombrel reads it, by the names of its manifest.
class Base : public standin::testing::SynthBase {
public:
    Base(std::map<std::string, std::vector<double>> arrays, const SetDesign& d) : SynthBase(std::move(arrays), d)
    {
        const std::int32_t reg = d.size("REG"), trd = d.size("TRD"), mrg = d.size("MRG"), ind = d.size("IND"),
                           fac = d.size("FAC");
        for (const char* n : {"SAVE", "c00010", "VDEP"}) dims_[n] = {reg};
        dims_["EVOA"] = {fac, reg};
        for (const char* n : {"EVFA", "VFM", "EVFB"}) dims_[n] = {fac, ind, reg};
        for (const char* n : {"VIFA", "VDFA", "VIFM", "VDFM"}) dims_[n] = {trd, ind, reg};
        for (const char* n : {"VIPA", "VDPA", "VIGA", "VDGA", "VIPM", "VDPM", "VIGM", "VDGM"}) dims_[n] = {trd, reg};
        for (const char* n : {"VXMD", "VIMS", "VXWD", "VIWS"}) dims_[n] = {trd, reg, reg};
        dims_["VST"] = {mrg, reg};
        dims_["EVFSTG"] = {fac, ind, reg, kStagesWithBase};
        dims_["VDFSTG"] = {trd, ind, reg, kStages};
        dims_["VIFSTG"] = {trd, ind, reg, kStages};
    }

    // ---- The results as ombrel's formulas build them ----
    // VOA of a sector: its purchases at agent prices (VFA summed over DEM).
    double voaSector(std::int32_t j, std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t e = 0; e < endowments(); ++e) v += (*this)("EVFA", {e, j, r});
        for (std::int32_t i = 0; i < goods(); ++i) v += (*this)("VIFA", {i, j, r}) + (*this)("VDFA", {i, j, r});
        return v;
    }
    double vdm(std::int32_t i, std::int32_t r) const
    {
        double v = (*this)("VDPM", {i, r}) + (*this)("VDGM", {i, r});
        for (std::int32_t j = 0; j < sectors(); ++j) v += (*this)("VDFM", {i, j, r});
        return v;
    }
    // VOM of a traded good: exports at market prices, domestic sales and,
    // for a margin good, its margin supply.
    double vomGood(std::int32_t i, std::int32_t r) const
    {
        double v = vdm(i, r);
        for (std::int32_t s = 0; s < regions(); ++s) v += (*this)("VXMD", {i, r, s});
        if (marginOf(i) >= 0) v += (*this)("VST", {marginOf(i), r});
        return v;
    }
    // VOM of a sector: of its good, of the capital-goods sector its VOA.
    double vomSector(std::int32_t j, std::int32_t r) const
    {
        for (std::int32_t i = 0; i < goods(); ++i)
            if (sectorOf(i) == j) return vomGood(i, r);
        return voaSector(j, r);
    }
    double vexports(std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t i = 0; i < goods(); ++i)
            for (std::int32_t s = 0; s < regions(); ++s) v += (*this)("VXWD", {i, r, s});
        for (std::int32_t m = 0; m < d_.size("MRG"); ++m) v += (*this)("VST", {m, r});
        return v;
    }
    double vimports(std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t i = 0; i < goods(); ++i)
            for (std::int32_t s = 0; s < regions(); ++s) v += (*this)("VIWS", {i, s, r});
        return v;
    }
    // NETAXES: the ten wedges of its formula.
    double netaxes(std::int32_t r) const
    {
        double t = 0;
        for (std::int32_t e = 0; e < endowments(); ++e) {
            double vom = 0;
            for (std::int32_t j = 0; j < sectors(); ++j) {
                vom += (*this)("VFM", {e, j, r});
                t += (*this)("EVFA", {e, j, r}) - (*this)("VFM", {e, j, r});
            }
            t += vom - (*this)("EVOA", {e, r});
        }
        for (std::int32_t j = 0; j < sectors(); ++j) t += vomSector(j, r) - voaSector(j, r);
        for (std::int32_t i = 0; i < goods(); ++i) {
            t += (*this)("VIPA", {i, r}) - (*this)("VIPM", {i, r}) + (*this)("VDPA", {i, r}) - (*this)("VDPM", {i, r});
            t += (*this)("VIGA", {i, r}) - (*this)("VIGM", {i, r}) + (*this)("VDGA", {i, r}) - (*this)("VDGM", {i, r});
            for (std::int32_t j = 0; j < sectors(); ++j)
                t += (*this)("VIFA", {i, j, r}) - (*this)("VIFM", {i, j, r}) + (*this)("VDFA", {i, j, r}) -
                     (*this)("VDFM", {i, j, r});
            for (std::int32_t s = 0; s < regions(); ++s)
                t += (*this)("VXWD", {i, r, s}) - (*this)("VXMD", {i, r, s}) + (*this)("VIMS", {i, s, r}) -
                     (*this)("VIWS", {i, s, r});
        }
        return t;
    }
    // TOTAL_DS: the four sums of its formula over every sector and good.
    double totalDs(std::int32_t r) const
    {
        double t = 0;
        for (std::int32_t j = 0; j < sectors(); ++j) {
            t += voaSector(j, r) - vomSector(j, r);
            for (std::int32_t e = 0; e < endowments(); ++e) t += (*this)("EVFB", {e, j, r}) - (*this)("EVFA", {e, j, r});
            for (std::int32_t i = 0; i < goods(); ++i)
                t += (*this)("VDFM", {i, j, r}) - (*this)("VDFA", {i, j, r}) + (*this)("VIFM", {i, j, r}) -
                     (*this)("VIFA", {i, j, r});
        }
        return t;
    }

};

// The variants ombrel's runs use for the accounting identities.
const std::vector<std::string> kVariants{"micro", "micro-seed2", "micro-seed3", "level2", "dyadic"};

class SynthOmbrel : public standin::testing::SynthFixture {
protected:
    void SetUp() override
    {
        SynthFixture::SetUp();
        std::string why;
        ASSERT_TRUE(designSets(SynthSizes{}, design_, why)) << why;
    }
    SynthOptions options(const std::string& variant) { return optionsFor("ombrel", kOmbrel, variant, variant); }
    // Writes the variant with the check and reads it back.
    Base written(const std::string& variant)
    {
        std::vector<std::string> lines;
        Base b(writtenArrays(options(variant), lines), design_);
        EXPECT_TRUE(b.complete()) << variant;
        return b;
    }
    SetDesign design_;
};

// ---- The data identities, one family at a time ---------------------------

TEST_F(SynthOmbrel, EveryValueIsWholeAndBelowTwoToTheTwentyFour)
{
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (const char* name : {"EVOA", "EVFA", "SAVE", "VIFA", "VDFA", "VIPA", "VDPA", "VIGA", "VDGA", "c00010",
                                 "VDEP", "VXMD", "VST", "VFM", "VIFM", "VDFM", "VIPM", "VDPM", "VIGM", "VDGM", "VIMS",
                                 "VXWD", "VIWS", "EVFB", "EVFSTG", "VDFSTG", "VIFSTG"})
            for (double x : b.values(name)) {
                ASSERT_EQ(x, std::floor(x)) << variant << " " << name;
                ASSERT_LT(std::fabs(x), kWhole) << variant << " " << name;
                ASSERT_GE(x, 0.0) << variant << " " << name;
            }
    }
}

// 1. GDP by expenditure equals GDP by income: PRIVEXP + REGINV + GOVEXP +
//    VEXPORTS - VIMPORTS = NETFACTINC + NETAXES + depreciation.
TEST_F(SynthOmbrel, GdpByExpenditureEqualsGdpByIncome)
{
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (std::int32_t r = 0; r < b.regions(); ++r) {
            double privexp = 0, govexp = 0, factors = 0;
            for (std::int32_t i = 0; i < b.goods(); ++i) {
                privexp += b("VIPA", {i, r}) + b("VDPA", {i, r});
                govexp += b("VIGA", {i, r}) + b("VDGA", {i, r});
            }
            for (std::int32_t e = 0; e < b.endowments(); ++e) factors += b("EVOA", {e, r});
            const double reginv = b.voaSector(b.cgd(), r), netfactinc = factors - b("VDEP", {r});
            const double expenditure = privexp + reginv + govexp + b.vexports(r) - b.vimports(r);
            const double income = netfactinc + b.netaxes(r) + b("VDEP", {r});
            EXPECT_EQ(expenditure, income) << variant << " region " << r;
            EXPECT_LT(std::fabs(expenditure), kWhole);
            EXPECT_GT(b.netaxes(r), 0.0) << variant << " region " << r;
        }
    }
}

// 2. Output value equals sales, and import clearing: the dispositions of
//    each good add up to its VOM, the sales of imports to its imports at
//    market prices, and VOM is never below the costs (VALOUTPUT's tax part).
TEST_F(SynthOmbrel, OutputEqualsSalesAndImportsClear)
{
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (std::int32_t r = 0; r < b.regions(); ++r)
            for (std::int32_t i = 0; i < b.goods(); ++i) {
                double sold = 0, supplied = 0;
                for (std::int32_t j = 0; j < b.sectors(); ++j) sold += b("VIFM", {i, j, r});
                sold += b("VIPM", {i, r}) + b("VIGM", {i, r});
                for (std::int32_t s = 0; s < b.regions(); ++s) supplied += b("VIMS", {i, s, r});
                EXPECT_EQ(sold, supplied) << variant << " good " << i << " region " << r;
                EXPECT_GE(b.vomGood(i, r), b.voaSector(b.sectorOf(i), r)) << variant;
                EXPECT_GT(b.vomGood(i, r) + supplied + b.vdm(i, r), 0.0);   // SUFFICIENCY's denominator
            }
    }
}

// 3. The decompositions add back in single precision: market value plus
//    the difference is the value read (exports, imports, cif, NV pairs).
TEST_F(SynthOmbrel, DecompositionsAddBackInSinglePrecision)
{
    struct Pair {
        const char *whole, *part;
    };
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (const Pair& p : {Pair{"VXWD", "VXMD"}, Pair{"VIMS", "VIWS"}, Pair{"VIWS", "VXWD"}, Pair{"EVFA", "VFM"},
                              Pair{"VDFA", "VDFM"}, Pair{"VIFA", "VIFM"}, Pair{"VDPA", "VDPM"}, Pair{"VIPA", "VIPM"},
                              Pair{"VDGA", "VDGM"}, Pair{"VIGA", "VIGM"}}) {
            const auto &whole = b.values(p.whole), &part = b.values(p.part);
            ASSERT_EQ(whole.size(), part.size());
            for (std::size_t k = 0; k < whole.size(); ++k) {
                const float a = static_cast<float>(part[k]), w = static_cast<float>(whole[k]);
                const float rest = w - a;
                ASSERT_EQ(a + rest, w) << variant << " " << p.whole << " " << k;
            }
        }
    }
}

// 4. Saving less net investment equals exports less imports, and the
//    current account's goods (margin goods and the others) cover TRD once.
TEST_F(SynthOmbrel, SavingLessInvestmentEqualsExportsLessImports)
{
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (std::int32_t r = 0; r < b.regions(); ++r) {
            const double netinv = b.voaSector(b.cgd(), r) - b("VDEP", {r});
            EXPECT_EQ(b("SAVE", {r}) - netinv, b.vexports(r) - b.vimports(r)) << variant << " region " << r;
            double current = 0;
            for (std::int32_t i = 0; i < b.goods(); ++i)
                for (std::int32_t s = 0; s < b.regions(); ++s) current += b("VXWD", {i, r, s}) - b("VIWS", {i, s, r});
            for (std::int32_t i = 0; i < b.goods(); ++i)
                if (b.marginOf(i) >= 0) current += b("VST", {b.marginOf(i), r});
            EXPECT_EQ(current, b.vexports(r) - b.vimports(r)) << variant;
        }
    }
}

// 5. The summaries telescope: INPUT's stages from agent to market value of
//    the inputs, ENDW's from c00063 to the endowments at agent prices, the
//    stage positions taken from the manifest's stage sets; and the divisors
//    of the shares (TOTAL_DS and the VOM sum) are never zero.
TEST_F(SynthOmbrel, SummariesTelescopeAndTheShareDivisorsAreNotZero)
{
    Manifest m;
    ErrMsg err;
    loadManifest(kOmbrel, m, err);
    ASSERT_OK(err);
    // 0-based position in set `big` of the first element of set `small`.
    auto first = [&](std::int32_t small, std::int32_t big) {
        std::vector<std::string> names;
        std::string name;
        for (const auto& e : m.elements) {
            if (e.setno == big) names.push_back(e.name);
            if (e.setno == small && name.empty()) name = e.name;
        }
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<std::int32_t>(it - names.begin());
    };
    // INPUT's chain over set 23: set 41's stage first, then 42, 46 to 53,
    // 44, 43, set 39's last; ENDW's over set 24: set 40, set 23 shifted by
    // one (subset 11), set 39.
    std::vector<std::int32_t> chain;
    for (std::int32_t s : {41, 42, 46, 47, 48, 49, 50, 51, 52, 53, 44, 43, 39}) chain.push_back(first(s, 23));
    for (std::size_t k = 1; k < chain.size(); ++k) ASSERT_EQ(chain[k], chain[k - 1] + 1) << k;
    ASSERT_EQ(chain.front(), 0);
    ASSERT_EQ(chain.back(), kStages - 1);
    const std::int32_t base = first(40, 24), last = first(39, 24);
    ASSERT_EQ(base, 0);
    ASSERT_EQ(last, kStagesWithBase - 1);

    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (std::int32_t r = 0; r < b.regions(); ++r) {
            double vomSum = 0;
            for (std::int32_t j = 0; j < b.sectors(); ++j) {
                vomSum += b.vomSector(j, r);
                double input = 0, wedge = 0;
                for (std::int32_t i = 0; i < b.goods(); ++i) {
                    for (const char* stage : {"VDFSTG", "VIFSTG"}) {
                        const bool dom = stage[1] == 'D';
                        input += b(stage, {i, j, r, chain.back()}) - b(dom ? "VDFA" : "VIFA", {i, j, r});
                        input += b(dom ? "VDFM" : "VIFM", {i, j, r}) - b(stage, {i, j, r, chain.front()});
                        for (std::size_t k = 1; k < chain.size(); ++k)
                            input += b(stage, {i, j, r, chain[k - 1]}) - b(stage, {i, j, r, chain[k]});
                    }
                    wedge += b("VDFM", {i, j, r}) - b("VDFA", {i, j, r}) + b("VIFM", {i, j, r}) - b("VIFA", {i, j, r});
                }
                EXPECT_EQ(input, wedge) << variant << " sector " << j << " region " << r;
                for (std::int32_t e = 0; e < b.endowments(); ++e) {
                    double endw = b("EVFSTG", {e, j, r, last}) - b("EVFA", {e, j, r});
                    for (std::int32_t t = 0; t < kStages; ++t)
                        endw += b("EVFSTG", {e, j, r, t}) - b("EVFSTG", {e, j, r, t + 1});
                    endw += b("EVFB", {e, j, r}) - b("EVFSTG", {e, j, r, base});
                    EXPECT_EQ(endw, b("EVFB", {e, j, r}) - b("EVFA", {e, j, r})) << variant;
                }
            }
            EXPECT_GT(vomSum, 0.0) << variant << " region " << r;
            EXPECT_NE(b.totalDs(r), 0.0) << variant << " region " << r;
            // TOTAL_DS is the production side's wedges, negated.
            EXPECT_LT(b.totalDs(r), 0.0) << variant << " region " << r;
        }
    }
}

// ---- The view and its variants --------------------------------------------

TEST_F(SynthOmbrel, MicroNamesEverySetAndIsAlwaysTheSameBytes)
{
    SynthOptions o = options("micro");
    ErrMsg err;
    std::vector<std::string> lines = writeChecked(o, err);
    ASSERT_OK(err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Checked 25 sets, 27 arrays, 5 identities (exactly)");
    for (const auto& line : lines) EXPECT_EQ(line.find("Size collision"), std::string::npos) << line;
    const std::string sets = fileBytes(o.out + "/sets.har");
    for (const char* name : {"trow_out", "trow_inp", "S007", "S026", "S059", "INDS", "TROW"})
        EXPECT_NE(sets.find(name), std::string::npos) << name;
    SynthOptions again = options("micro-again");
    again.variant = "micro";
    synthdb(again, lines, err);
    ASSERT_OK(err);
    for (const char* name : {"sets.har", "basedata.har", "ombrel.cmf"})
        EXPECT_EQ(fileBytes(o.out + "/" + name), fileBytes(again.out + "/" + name)) << name;
    EXPECT_EQ(fileBytes(o.out + "/ombrel.cmf"),
              "file SETS = sets.har ;\nfile BASEDATA = basedata.har ;\nfile RESULTS = results.har ;\n"
              "log file = ombrel.log ;\ncheck-on-read all = yes ;\n");
}

// The error variants change what they claim and nothing else: empty-inds
// empties set 25 alone, range-fail makes c00013's first value -1/8 (below
// its range check "GE" 0), badlabel spoils one element label.
TEST_F(SynthOmbrel, ErrorVariantsChangeOnlyWhatTheyClaim)
{
    const Base micro = written("micro");
    ASSERT_TRUE(micro.complete());
    std::map<std::string, std::vector<double>> values;

    SynthOptions empty = options("empty-inds");
    std::vector<std::string> lines;
    ErrMsg err;
    synthdb(empty, lines, err);
    ASSERT_OK(err);
    synthCheck(empty, lines, err, &values);
    EXPECT_OK(err);
    for (const auto& [name, v] : values) EXPECT_EQ(v, micro.values(name)) << name;
    const std::string microSets = fileBytes(tempPath("micro") + "/sets.har"),
                      emptySets = fileBytes(empty.out + "/sets.har");
    EXPECT_LT(emptySets.size(), microSets.size());
    EXPECT_EQ(fileBytes(empty.out + "/basedata.har"), fileBytes(tempPath("micro") + "/basedata.har"));

    SynthOptions range = options("range-fail");
    synthdb(range, lines, err);
    ASSERT_OK(err);
    values.clear();
    synthCheck(range, lines, err, &values);
    EXPECT_EQ(err.trimmed().substr(0, 16), "E-Check failed: ");
    for (const auto& [name, v] : values) {
        if (name != "VST") {
            EXPECT_EQ(v, micro.values(name)) << name;
            continue;
        }
        EXPECT_EQ(v[0], -0.125);
        EXPECT_TRUE(std::equal(v.begin() + 1, v.end(), micro.values(name).begin() + 1));
    }

    SynthOptions bad = options("badlabel");
    bad.check = true;
    err = ErrMsg{};
    synthdb(bad, lines, err);
    EXPECT_EQ(err.trimmed(), "E-Check failed: EVOA: set or element labelling differs");

    // A set that a data array runs over cannot be emptied; nor can an unknown one.
    struct Case {
        const char* variant;
        const char* message;
    };
    for (const Case& c : {Case{"empty-ind", "E-Variant empty-ind: a data array runs over it"},
                          Case{"empty-expcat", "E-Variant empty-expcat: not MRG, GRP or a set read from a file"}}) {
        err = ErrMsg{};
        synthdb(options(c.variant), lines, err);
        EXPECT_EQ(err.trimmed(), c.message);
    }
    err = ErrMsg{};
    SynthOptions untaxed = options("micro");
    untaxed.out = tempPath("untaxed");
    fs::create_directories(untaxed.out);
    untaxed.noTaxes = true;
    synthdb(untaxed, lines, err);
    EXPECT_EQ(err.trimmed(), "E-ombrel divides by its taxes on production: no --no-taxes");
}

}  // namespace
