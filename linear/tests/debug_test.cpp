/*
 * Runs the analysis, factorisation and solve kernels on tiny matrices with debug switches set and
 * looks for the resulting terminal lines. The switches are read during the kernel calls, so each
 * is set beforehand, after SetUp has started the run. The matrices are small enough for the
 * reported pivots and solution to be worked out by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/codes.hpp"
#include "linear/tests/support/kernels.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::AnalyseOptions;
using testing::FactoriseOptions;
using testing::Generator;
using testing::Triplets;

class DebugSwitchTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(DebugSwitchTest, AnalyseProgressLinesAndPause)
{
    Triplets t;
    t.m = t.n = 3;
    for (int i = 1; i <= 3; ++i) t.add(i, i, 1.0f);
    services::pqdebg()(kDebugPivotSteps) = 1;
    services::pqdebg()(kDebugPauseBeforeKernel) = 1;
    // The pause before the kernel waits for a line, so an empty one is queued before the call.
    typeLines({""});
    AnalyseOptions o;
    // The remaining block of the diagonal has density 1/3, then 1/2. A switch to full form at 1
    // keeps step 2 sparse, so its progress line appears.
    o.cntl(1) = 1.0f;
    const auto r = testing::analyse(testing::toColumns(t), o);
    EXPECT_EQ(r.info(1), 0);
    EXPECT_TRUE(terminalHas("Called MA50AG. C/R to continue")) << terminalText();
    EXPECT_TRUE(terminalHas("  [MA50AG. Finding pivot number         1 in block of size         3.]")) << terminalText();
    EXPECT_TRUE(terminalHas("+ [MA50AG. Finding pivot number         2 in block of size         3.]")) << terminalText();
}

TEST_F(DebugSwitchTest, FactorisationReportsAChangedRecommendedPivot)
{
    // Column 1: rows 1 (0.01) and 2 (1.0); with u = 1 row 2 must be taken
    // although row 1 is recommended.
    Triplets t;
    t.m = t.n = 2;
    t.add(1, 1, 0.01f);
    t.add(2, 1, 1.0f);
    t.add(1, 2, 1.0f);
    services::pqdebg()(kDebugPivotMovedToRow) = 1;
    FactoriseOptions o;
    o.cntl(2) = 1.0f;
    const std::vector<std::int32_t> ident = {1, 2};
    const auto f = testing::factorise(testing::toColumns(t), ident, ident, 2, o);
    EXPECT_EQ(f.info(1), 0);
    EXPECT_TRUE(terminalHas(" [MA50BG. Recommended pivot number 1 changed to be in row 2.]")) << terminalText();
    // Debug switch 24: large components of a solution are reported.
    services::pqdebg()(kDebugLargeSolution) = 1;
    (void)testing::solve(f, {2.0e7f, 0.0f}, false);
    // Row 2 gives x1 = 0 and row 1 then gives x2 = 2.0e7, the component that must be reported.
    EXPECT_TRUE(terminalHas("MA50C. Large value. I=")) << terminalText();
}

}  // namespace
}  // namespace linear
