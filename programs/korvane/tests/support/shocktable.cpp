/*
 * Runs a whole simulation for one shocked variable and judges its results and its updated data.
 * The variable's text drives everything here: it goes unchanged into the shock statement, its
 * letters and digits name the run, and the skip rule compares it whole. An entry respelled in the
 * list therefore has to be respelled in the skip rule too.
 */
#include "programs/korvane/tests/support/shocktable.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace korvane::testing {

const std::vector<const char*>& shockTableVariables()
{
    static const std::vector<const char*> kShocks = {
        "x081_supplypric(\"cgds\",REG)", "x081_supplypric(TRD,REG)", "tx", "txs", "txi", "tms", "tm",
        "tfdsct", "tfdsub", "tfmsct", "tfmsub", "tfsub", "potax_sct",
    };
    return kShocks;
}

std::string shockTableName(const std::string& variable)
{
    // Underscores go as well: x081_supplypric(TRD,REG) becomes x081supplypricTRDREG. Entries that
    // differ only in punctuation would get the same name.
    std::string out;
    for (const char c : variable)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
    return out;
}

std::string shockTableSkip(Method method, const std::string& variable)
{
    // Johansen runs still carry out both of these rows.
    if (method == Method::gragg && (variable == "tfdsub" || variable == "tfmsub"))
        return "Gragg's first calculation leaves VST below 0 and a singular system";
    return {};
}

void expectShockTableRow(const char* variant, Method method, const char* variable,
                         const std::vector<std::string>& synthdbArgs, std::size_t regions)
{
    const std::string shock = std::string("shock ") + variable + " = uniform 5 ;";
    const auto run = standin::testing::runOnManifestClosure(korvaneProgram(), "shocktable-" + shockTableName(variable),
                                                            variant, method, shock, synthdbArgs);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(results.has("x120_walras"));
    const double slack = results["x120_walras"].values.at(0);
    std::printf("%s%s %s %s: x120_walras %.3g\n", regions == 0 ? "" : (std::to_string(regions) + " regions ").c_str(),
                variant, method == Method::gragg ? "gragg" : "johansen", variable, slack);
    ::testing::Test::RecordProperty("x120_walras", std::to_string(slack));
    // A NaN slack fails here too, since its comparison is false.
    EXPECT_LE(std::fabs(slack), 1e-5);
    if (regions != 0) {
        ASSERT_EQ(results["yp"].values.size(), regions);
    }
    const auto check = checkBase(run, variant);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // HasFailure covers the whole current test, so an earlier row's failure in the same test also
    // keeps this folder.
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

}  // namespace korvane::testing
