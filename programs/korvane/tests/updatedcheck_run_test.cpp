// synthdb's check of a base a run updated takes what such a base holds by
// design: an output wedge on the endowments (x081_supplypric on FAC) parts
// their agents' value EVOA, at the supply price ps, from the market value
// of their use, the sum of VFM at pm, and no array of the base holds the
// wedge; the check lists those lines with that reason (it refused the
// base: "Fails: EVOA ...") and holds every other identity.  On micro,
// Gragg 2-4-6.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "programs/korvane/tests/support/simrun.hpp"

namespace {

TEST(KorvaneUpdatedCheck, AnEndowmentOutputWedgeLeavesABaseTheCheckTakes)
{
    const auto run = standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), "updatedcheck",
                                                            "micro", korvane::testing::Method::gragg,
                                                            "shock x081_supplypric(FAC,REG) = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto check = korvane::testing::checkBase(run, "micro");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("Fails: "), std::string::npos) << check.output;
    int apart = 0;
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Apart: ")) continue;
        ++apart;
        EXPECT_TRUE(line.starts_with("Apart: EVOA (")) << line;
        EXPECT_TRUE(line.ends_with(" (an output tax or wedge on the endowments)")) << line;
    }
    EXPECT_GT(apart, 0) << check.output;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

}  // namespace
