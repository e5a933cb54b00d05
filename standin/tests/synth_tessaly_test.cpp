// tessaly's view of the synthetic data base: the balanced variants pass the
// generator's check, and the variants that break a run change exactly what
// they claim: range-fail the first value of the coefficient tessaly's first
// range check tests (VDGA, although EVFA is read before it), widen-DEM the
// demanders by the capital good (every subset still valid, the data
// untouched), zero-c00061 c00061 in the first region alone.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/synth.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

using services::ErrMsg;
using namespace standin;
using standin::testing::fileBytes;

const std::string kTessaly = std::string(ZV_MANIFEST_DIR) + "/tessaly";

class SynthTessaly : public standin::testing::SynthFixture {
protected:
    SynthOptions options(const std::string& variant) { return optionsFor("tessaly", kTessaly, variant, variant); }
    // The arrays of a written variant as read back; `err` the check's verdict.
    std::map<std::string, std::vector<double>> written(const std::string& variant, ErrMsg& err)
    {
        const SynthOptions o = options(variant);
        std::vector<std::string> lines;
        synthdb(o, lines, err);
        std::map<std::string, std::vector<double>> values;
        if (err.isError()) return values;
        synthCheck(o, lines, err, &values);
        return values;
    }
    std::vector<std::string> setOf(const std::string& variant, const std::string& header)
    {
        std::vector<std::string> names = harray::testing::readStrings(tempPath(variant) + "/sets.har", header);
        for (auto& n : names) n = services::trimmed(n);
        return names;
    }
};

TEST_F(SynthTessaly, BalancedVariantsPassTheCheck)
{
    for (const char* variant : {"micro", "micro-seed2", "micro-seed3", "dyadic", "level2", "empty-CGD", "widen-DEM"}) {
        ErrMsg err;
        const auto lines = writeChecked(options(variant), err);
        EXPECT_OK(err) << variant;
        ASSERT_FALSE(lines.empty()) << variant;
        EXPECT_TRUE(lines.back().starts_with("Checked ")) << variant << ": " << lines.back();
    }
}

TEST_F(SynthTessaly, ErrorVariantsChangeOnlyWhatTheyClaim)
{
    ErrMsg err;
    const auto micro = written("micro", err);
    ASSERT_OK(err);
    // The variant, the array it changes and how: its first value (range-fail,
    // which no identity of the core reads) or the first region's goods
    // (zero-c00061, no longer a parameter in range).
    struct Case {
        const char* variant;
        const char* array;
        double value;
        std::size_t count;
        const char* check;   // the check's verdict
    };
    for (const Case& c : {Case{"range-fail", "VDGA", -0.125, 1, ""},
                          Case{"zero-c00061", "c00061", 0.0, 7, "E-Check failed: c00061: a parameter outside [0.25, 4]"}}) {
        SCOPED_TRACE(c.variant);
        err = ErrMsg{};
        const auto values = written(c.variant, err);
        EXPECT_EQ(err.trimmed(), c.check);
        ASSERT_EQ(values.size(), micro.size());
        for (const auto& [name, v] : values) {
            const auto& before = micro.at(name);
            ASSERT_EQ(v.size(), before.size()) << name;
            if (name != c.array) {
                EXPECT_EQ(v, before) << name;
                continue;
            }
            ASSERT_GT(v.size(), c.count);
            for (std::size_t k = 0; k < v.size(); ++k) {
                if (k < c.count) {
                    EXPECT_EQ(v[k], c.value) << k;
                    EXPECT_NE(before[k], c.value) << k;
                } else {
                    EXPECT_EQ(v[k], before[k]) << k;
                }
            }
        }
        EXPECT_EQ(fileBytes(tempPath(c.variant) + "/sets.har"), fileBytes(tempPath("micro") + "/sets.har"));
    }

    // widen-DEM: the demanders hold the capital good too, ALLC's one element
    // they lacked; the data file is micro's byte for byte.
    err = ErrMsg{};
    const auto lines = writeChecked(options("widen-DEM"), err);
    ASSERT_OK(err);
    EXPECT_EQ(fileBytes(tempPath("widen-DEM") + "/basedata.har"), fileBytes(tempPath("micro") + "/basedata.har"));
    std::vector<std::string> dem = setOf("micro", "DEM "), wide = setOf("widen-DEM", "DEM ");
    ASSERT_EQ(setOf("micro", "CGD "), std::vector<std::string>{"cgds"});
    dem.push_back("cgds");
    EXPECT_EQ(wide, dem);
    EXPECT_EQ(setOf("widen-DEM", "ALLC"), setOf("micro", "ALLC"));
}

TEST_F(SynthTessaly, VariantsThatCannotBeMadeAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"widen-REG", "E-Variant widen-reg: a data array runs over it"},
        {"widen-NMRG", "E-Variant widen-nmrg: not a set read from a file"},
        {"widen-ALLC", "E-Variant widen-allc: not the small set of a subset"},
        {"zero-c00007", "E-Variant zero-c00007: not a real array read with arguments"},
        {"zero-SIZE_TRAD", "E-Variant zero-size_trad: not a real array read with arguments"},
        {"zero-", "E-Variant zero-: not a name"},
    };
    for (const auto& [variant, message] : cases) {
        ErrMsg err;
        std::vector<std::string> lines;
        synthdb(options(variant), lines, err);
        EXPECT_EQ(err.trimmed(), message) << variant;
    }
}

}  // namespace
