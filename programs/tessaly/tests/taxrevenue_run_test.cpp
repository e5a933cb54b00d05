// tessaly's tax revenue of the endowments follows its levels on the
// updated data: del_tax, the ordinary change of VFM - VFMT that taxbuget
// (the endowments of set 10, VFM at pmes) and taxbuget2 (those of set 11,
// VFM at the endowment's own market price pm) define, against the change
// of VFM - VFMT between the base and the run's updated data, in every
// component.  taxbuget2 priced VFM at the price of the sector's output
// pm(M9(j), r) where the update prices it at the endowment's own,
// pm(M7(M5(m)), r): under tx on spread del_tax missed d(VFM - VFMT) by 0.62
// on a change of 0.185, and to("cgds",REG), which moves no VFM and no VFMT,
// moved it by 0.45.  On spread (VFMT apart from VFM), Gragg 2-4-6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"

namespace {

using tessaly::testing::Method;

std::string shockName(const std::string& s)
{
    std::string out;
    for (const char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
    return out;
}

class TessalyTaxRevenue : public ::testing::TestWithParam<const char*> {};

TEST_P(TessalyTaxRevenue, DelTaxIsTheChangeOfVfmLessVfmtOnTheUpdatedData)
{
    const std::string variable = GetParam();
    const auto run = standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(),
                                                            "taxrevenue-" + shockName(variable), "spread",
                                                            Method::gragg, "shock " + variable + " = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    const auto& tax = results["del_tax"];
    // VFM (H021) and VFMT (H170), over endowments, sectors and regions as
    // del_tax is.
    const auto vfm0 = harray::testing::readLabelledRealArray(run.path("basedata.har"), "H021");
    const auto vfmt0 = harray::testing::readLabelledRealArray(run.path("basedata.har"), "H170");
    const auto vfm1 = run.updated("H021");
    const auto vfmt1 = run.updated("H170");
    ASSERT_TRUE(vfm0.readable && vfmt0.readable && vfm1.readable && vfmt1.readable);
    ASSERT_EQ(vfm0.values.size(), vfm1.values.size());
    ASSERT_EQ(vfmt0.values.size(), vfm0.values.size());
    ASSERT_EQ(vfmt1.values.size(), vfm0.values.size());
    std::vector<double> change(vfm0.values.size(), 0.0);
    for (std::size_t k = 0; k < tax.values.size(); ++k) {
        const auto c = static_cast<std::size_t>(tax.components[k]);
        ASSERT_GE(c, 1u);
        ASSERT_LE(c, change.size());
        change[c - 1] = tax.values[k];
    }
    double scale = 0.0, worst = 0.0, moved = 0.0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < change.size(); ++k) {
        const double before = double(vfm0.values[k]) - vfmt0.values[k];
        const double after = double(vfm1.values[k]) - vfmt1.values[k];
        scale = std::max({scale, std::fabs(before), std::fabs(after)});
        moved = std::max(moved, std::fabs(after - before));
        const double miss = std::fabs(before + change[k] - after);
        if (miss > worst) {
            worst = miss;
            at = k + 1;
        }
    }
    ASSERT_GT(scale, 0.0);
    std::printf("tessaly %s: del_tax against d(VFM - VFMT): largest miss %.3g (component %zu) of the largest "
                "|VFM - VFMT| %.4g, largest change %.3g\n",
                variable.c_str(), worst, at, scale, moved);
    RecordProperty("miss", std::to_string(worst / scale));
    // Gragg 2-4-6 leaves the rows of set 10 3.8e-5 from their levels.
    EXPECT_LE(worst, 1e-4 * scale) << "component " << at;
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

// tx and aoall move every VFM; to("cgds",REG) none.
INSTANTIATE_TEST_SUITE_P(Shocks, TessalyTaxRevenue, ::testing::Values("tx", "aoall", "to(\"cgds\",REG)"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return shockName(info.param); });

// outputsubsidy defines x259_outputsubs, 100 times the ordinary change of
// VOA - VOM; the capital goods' output is valued at its costs, VOM(cgds)
// = VOA(cgds) by formula, so their x259 is 0 whatever moves.  Under
// to("cgds",REG), whose power outputprices let part pm(cgds) from
// ps(cgds), it was 5 x VOM(cgds) (695 to 820 on spread), and pm(cgds) moved
// by 5 while nothing else did.  Johansen's method: the rows as built.
TEST(TessalyOutputSubsidy, TheCapitalGoodsOutputTaxMovesNoOutputSubsidy)
{
    const auto run = standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(), "outputsubsidy",
                                                            "spread", Method::johansen,
                                                            "shock to(\"cgds\",REG) = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    const auto commodities = harray::testing::readStrings(run.path("sets.har"), "ALLC");
    const auto at = std::find(commodities.begin(), commodities.end(), "cgds");
    ASSERT_NE(at, commodities.end());
    const auto cgds = static_cast<std::int32_t>(at - commodities.begin()) + 1;
    const auto n = static_cast<std::int32_t>(commodities.size());
    const auto& x259 = results["x259_outputsubs"];
    std::size_t seen = 0;
    double largest = 0.0;
    for (std::size_t k = 0; k < x259.values.size(); ++k) {
        if ((x259.components[k] - 1) % n + 1 != cgds) continue;
        ++seen;
        largest = std::max(largest, double(std::fabs(x259.values[k])));
    }
    std::printf("tessaly to(\"cgds\",REG): largest |x259_outputsubs(cgds, r)| %.3g over %zu regions\n", largest, seen);
    EXPECT_GT(seen, 0u);
    EXPECT_LE(largest, 1e-3);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

}  // namespace
