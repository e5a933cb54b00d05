// korvane's view of the synthetic data base.  korvane's accounts hold on
// its results only because the base satisfies identities of its own: SURPLUS
// (income less spending, 13 terms) is zero, GDP equals INCOME plus
// depreciation, global net investment equals global saving, margin supply
// equals margin use, and the stage arrays are whole multiples of their
// flows, so that every SHR_GCT and SHR_INTGCT member has a closed form.
// These tests state those identities the way korvane's formulas build the
// results, independently of the generator's check, on every variant the
// runs use.
//
// Every value of these bases is a whole number below 2^24 and so is every
// partial sum checked here: single precision then carries them exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/synth.hpp"
#include "standin/synthcore.hpp"
#include "standin/tests/support/synth_base.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

using services::ErrMsg;
using namespace standin;
using standin::testing::fileBytes;

const std::string kKorvane = std::string(ZV_MANIFEST_DIR) + "/korvane";
constexpr double kWhole = 16777216.0;   // 2^24
// The stage sets: 17 the thirteen stages, 18 the base stage and them.
constexpr std::int32_t kStages = 13, kStagesWithBase = 14;

// One data base as korvane reads it, by the names of its manifest.
class Base : public standin::testing::SynthBase {
public:
    Base(std::map<std::string, std::vector<double>> arrays, const SetDesign& d) : SynthBase(std::move(arrays), d)
    {
        const std::int32_t reg = d.size("REG"), trd = d.size("TRD"), mrg = d.size("MRG"), ind = d.size("IND"),
                           fac = d.size("FAC");
        for (const char* n : {"SAVE", "VKB", "VDEP"}) dims_[n] = {reg};
        dims_["EVOA"] = {fac, reg};
        for (const char* n : {"EVFA", "VFM", "VFMT"}) dims_[n] = {fac, ind, reg};
        for (const char* n : {"VIFA", "VDFA", "VIFM", "VDFM"}) dims_[n] = {trd, ind, reg};
        for (const char* n : {"VIPA", "VDPA", "VIGA", "VDGA", "VIPM", "VDPM", "VIGM", "VDGM"}) dims_[n] = {trd, reg};
        for (const char* n : {"VXMD", "VIMS", "VXWD", "VIWS"}) dims_[n] = {trd, reg, reg};
        dims_["VST"] = {mrg, reg};
        dims_["VTMFSD"] = {mrg, trd, reg, reg};
        dims_["VFMX"] = {fac, ind, reg, kStagesWithBase};
        dims_["VDFMX"] = {trd, ind, reg, kStages};
        dims_["VIFMX"] = {trd, ind, reg, kStages};
    }

    // ---- The results as korvane's formulas build them ----
    // VFA summed over set 9 (VOA of a sector, S00017).
    double voaSector(std::int32_t j, std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t e = 0; e < endowments(); ++e) v += (*this)("EVFA", {e, j, r});
        for (std::int32_t i = 0; i < goods(); ++i) v += (*this)("VDFA", {i, j, r}) + (*this)("VIFA", {i, j, r});
        return v;
    }
    double nst(std::int32_t i, std::int32_t r) const
    {
        return marginOf(i) >= 0 ? (*this)("VST", {marginOf(i), r}) : 0.0;
    }
    // VOM of a traded good (S00021), of an endowment (S00020).
    double vomGood(std::int32_t i, std::int32_t r) const
    {
        double v = (*this)("VDPM", {i, r}) + (*this)("VDGM", {i, r});
        for (std::int32_t j = 0; j < sectors(); ++j) v += (*this)("VDFM", {i, j, r});
        for (std::int32_t s = 0; s < regions(); ++s) v += (*this)("VXMD", {i, r, s});
        return v + nst(i, r);
    }
    double vomEndowment(std::int32_t e, std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t j = 0; j < sectors(); ++j) v += (*this)("VFM", {e, j, r});
        return v;
    }
    double privateAndGovernment(std::int32_t r) const
    {
        double v = 0;
        for (std::int32_t i = 0; i < goods(); ++i)
            v += (*this)("VDPA", {i, r}) + (*this)("VIPA", {i, r}) + (*this)("VDGA", {i, r}) + (*this)("VIGA", {i, r});
        return v;
    }
    // SURPLUS (S00077), its 13 terms; VOM less VOA of the capital goods is 0.
    double surplus(std::int32_t r) const
    {
        double v = -(*this)("VDEP", {r});
        for (std::int32_t e = 0; e < endowments(); ++e)
            v += (*this)("EVOA", {e, r}) + vomEndowment(e, r) - (*this)("EVOA", {e, r});
        for (std::int32_t i = 0; i < goods(); ++i) v += vomGood(i, r) - voaSector(sectorOf(i), r);
        for (std::int32_t j = 0; j < sectors(); ++j) {
            for (std::int32_t e = 0; e < endowments(); ++e) v += (*this)("EVFA", {e, j, r}) - (*this)("VFM", {e, j, r});
            for (std::int32_t i = 0; i < goods(); ++i)
                v += (*this)("VIFA", {i, j, r}) - (*this)("VIFM", {i, j, r}) + (*this)("VDFA", {i, j, r}) -
                     (*this)("VDFM", {i, j, r});
        }
        for (std::int32_t i = 0; i < goods(); ++i)
            v += (*this)("VIPA", {i, r}) - (*this)("VIPM", {i, r}) + (*this)("VDPA", {i, r}) - (*this)("VDPM", {i, r}) +
                 (*this)("VIGA", {i, r}) - (*this)("VIGM", {i, r}) + (*this)("VDGA", {i, r}) - (*this)("VDGM", {i, r});
        for (std::int32_t s = 0; s < regions(); ++s)
            for (std::int32_t i = 0; i < goods(); ++i)
                v += (*this)("VXWD", {i, r, s}) - (*this)("VXMD", {i, r, s}) + (*this)("VIMS", {i, s, r}) -
                     (*this)("VIWS", {i, s, r});
        return v - privateAndGovernment(r) - (*this)("SAVE", {r});
    }
    // GDP (S00060) less INCOME (S00027) less depreciation.
    double gdpLessIncome(std::int32_t r) const
    {
        double v = voaSector(cgd(), r) - (*this)("SAVE", {r}) - (*this)("VDEP", {r});
        for (std::int32_t i = 0; i < goods(); ++i) {
            v += nst(i, r);
            for (std::int32_t s = 0; s < regions(); ++s) v += (*this)("VXWD", {i, r, s}) - (*this)("VIWS", {i, s, r});
        }
        return v;
    }

};

// The variants korvane's runs use for the identities.
const std::vector<std::string> kVariants{"micro", "micro-seed1", "micro-seed2", "level2", "dyadic"};

class SynthKorvane : public standin::testing::SynthFixture {
protected:
    void SetUp() override
    {
        SynthFixture::SetUp();
        std::string why;
        ASSERT_TRUE(designSets(SynthSizes{}, design_, why)) << why;
    }
    SynthOptions options(const std::string& variant) { return optionsFor("korvane", kKorvane, variant, variant); }
    Base written(const std::string& variant)
    {
        std::vector<std::string> lines;
        Base b(writtenArrays(options(variant), lines), design_);
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(), "Checked 44 sets, 31 arrays, 5 identities (exactly)") << variant;
        }
        EXPECT_TRUE(b.complete()) << variant;
        return b;
    }
    SetDesign design_;
};

TEST_F(SynthKorvane, EveryValueIsWholeAndBelowTwoToTheTwentyFour)
{
    for (const auto& variant : kVariants) {
        const Base b = written(variant);
        if (!b.complete()) continue;
        for (const auto& name : b.names())
            for (double x : b.values(name)) {
                ASSERT_EQ(x, std::floor(x)) << variant << " " << name;
                ASSERT_LT(std::fabs(x), kWhole) << variant << " " << name;
                ASSERT_GE(x, 0.0) << variant << " " << name;
            }
    }
}

// SURPLUS = 0 in every region (income less spending over its 13 terms),
// GDP = INCOME + VDEP, global net investment = global saving, and margin
// supply = margin use (VT = VTUSE).
TEST_F(SynthKorvane, AccountsBalanceAsTheFormulasBuildThem)
{
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant);
        const Base b = written(variant);
        if (!b.complete()) continue;
        double netinv = 0, save = 0;
        for (std::int32_t r = 0; r < b.regions(); ++r) {
            EXPECT_EQ(b.surplus(r), 0.0) << "region " << r;
            EXPECT_EQ(b.gdpLessIncome(r), 0.0) << "region " << r;
            netinv += b.voaSector(b.cgd(), r) - b("VDEP", {r});
            save += b("SAVE", {r});
        }
        EXPECT_EQ(netinv, save);
        double supply = 0, use = 0;
        for (double x : b.values("VST")) supply += x;
        for (double x : b.values("VTMFSD")) use += x;
        EXPECT_EQ(supply, use);
        EXPECT_GT(supply, 0.0);
    }
}

// Stage t of VFMX (set 18) is t times VFMT, the core's VFM; stage t of VDFMX
// and VIFMX (set 17) t times VDFM and VIFM.
TEST_F(SynthKorvane, StageArraysAreWholeMultiplesOfTheirFlows)
{
    const Base b = written("micro");
    ASSERT_TRUE(b.complete());
    EXPECT_EQ(b.values("VFMT"), b.values("VFM"));
    for (std::int32_t r = 0; r < b.regions(); ++r)
        for (std::int32_t j = 0; j < b.sectors(); ++j) {
            for (std::int32_t e = 0; e < b.endowments(); ++e)
                for (std::int32_t t = 0; t < kStagesWithBase; ++t)
                    ASSERT_EQ(b("VFMX", {e, j, r, t}), (t + 1) * b("VFMT", {e, j, r}));
            for (std::int32_t i = 0; i < b.goods(); ++i)
                for (std::int32_t t = 0; t < kStages; ++t) {
                    ASSERT_EQ(b("VDFMX", {i, j, r, t}), (t + 1) * b("VDFM", {i, j, r}));
                    ASSERT_EQ(b("VIFMX", {i, j, r, t}), (t + 1) * b("VIFM", {i, j, r}));
                }
        }
}

// range-fail makes VST's first value -1/8 (below its range check "GE" 0),
// nothing else; empty-TRDG12 empties set 12 alone, its data those of micro.
TEST_F(SynthKorvane, ErrorVariantsChangeOnlyWhatTheyClaim)
{
    const Base micro = written("micro");
    ASSERT_TRUE(micro.complete());
    std::vector<std::string> lines;
    std::map<std::string, std::vector<double>> values;
    ErrMsg err;

    SynthOptions range = options("range-fail");
    synthdb(range, lines, err);
    ASSERT_OK(err);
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

    SynthOptions empty = options("empty-TRDG12");
    err = ErrMsg{};
    lines = writeChecked(empty, err);
    ASSERT_OK(err);
    EXPECT_LT(fileBytes(empty.out + "/sets.har").size(), fileBytes(tempPath("micro") + "/sets.har").size());
    EXPECT_EQ(fileBytes(empty.out + "/basedata.har"), fileBytes(tempPath("micro") + "/basedata.har"));
}

// doubled, the base of korvane's homogeneity check: every flow of micro,
// stage arrays included, times two, the parameters as they were; the
// identities still hold exactly.
TEST_F(SynthKorvane, DoubledIsMicroWithEveryFlowTimesTwo)
{
    const Base micro = written("micro");
    const Base doubled = written("doubled");
    ASSERT_TRUE(micro.complete());
    ASSERT_TRUE(doubled.complete());
    EXPECT_EQ(doubled.names(), micro.names());
    for (const auto& name : micro.names()) {
        SCOPED_TRACE(name);
        const bool parameter = name == "VERNUM" || name == "TFSUB_A" || name == "TFSUB_B";
        std::vector<double> want = micro.values(name);
        if (!parameter)
            for (double& x : want) x *= 2;
        EXPECT_EQ(doubled.values(name), want);
    }
}

}  // namespace
