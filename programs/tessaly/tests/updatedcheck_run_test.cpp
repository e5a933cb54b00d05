// synthdb's check of a base a run updated takes what such a base holds by
// design: DPARSUM, the sum of the distribution parameters, which the
// update moves with dppriv, dpgov and dpsave, is held to its sign and
// listed (it was refused: "not 1 in every element"), and the identities
// stay checked.  On micro, Gragg 2-4-6.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs/tessaly/tests/support/simrun.hpp"

namespace {

using tessaly::testing::Method;

class TessalyUpdatedCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(TessalyUpdatedCheck, ADistributionShockLeavesABaseTheCheckTakes)
{
    const std::string variable = GetParam();
    const auto run = standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(),
                                                            "updatedcheck-" + variable, "micro", Method::gragg,
                                                            "shock " + variable + " = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto check = tessaly::testing::checkBase(run, "micro");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("Apart: DPARSUM: moved from its drawn values (updated by the model)"),
              std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find("Fails: "), std::string::npos) << check.output;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

INSTANTIATE_TEST_SUITE_P(Shocks, TessalyUpdatedCheck, ::testing::Values("dppriv", "dpgov", "dpsave"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
