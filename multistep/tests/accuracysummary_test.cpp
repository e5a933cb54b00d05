/*
 * Feeds pqwoas hand-made accuracy records and compares the printed summary, the saved tables and
 * the error text with what those records must give. SetUp describes four components and fills
 * their records, writeLists stores in the condensation work file which components are retained,
 * and run makes the call. writeLists has to come before run wherever a summary is expected,
 * because the routine stops with an error when that file is absent. The tests read the result back
 * from the captured terminal, from a text unit or from the returned message.
 */
#include "multistep/accuracysummary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/pqlowacc.hpp"
#include "blocks/pqmemwf.hpp"
#include "results/cndwork.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/worktables.hpp"

namespace {

using multistep::OverallSummary;
using services::ErrMsg;
using Ints = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;

// Two variables with results: "x" of 3 components and "s", scalar.  Their
// accuracy records are set directly, as the subintervals' reports leave
// them: figures (before, running), levels figures (before, running) and
// codes (before, combined), each '0' plus the number.
class AccuracySummaryTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        tables::Hsinc1& m = tables::hsinc1();
        m.numbvc = m.mmnbvc = 2;
        ASSERT_TRUE(m.bvcncp.allocate({2}));
        ASSERT_TRUE(m.bvcnam.allocate({2}));
        // Components are numbered straight through the variables, so x takes records 1 to 3 and s
        // takes record 4.
        m.bvcncp(1) = 3;
        m.bvcncp(2) = 1;
        m.bvcnam(1) = services::padded("x", 15);
        m.bvcnam(2) = services::padded("s", 15);
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
        ASSERT_TRUE(vnfga.allocate({5}, std::string(6, ' ')));
        // Read as pairs: figures 6 and 6, levels figures 6 and 6, codes 3 and 3. The second of
        // each pair is the one the summary counts.
        vnfga(1) = "666633";   // XMA, 6 figures
        vnfga(2) = "444499";   // MVC, 4 figures
        vnfga(3) = "555533";   // XMA, 5 figures
        vnfga(4) = "0000B<";   // MD?: code 12, stored as '<', beyond "9"
        summary.subintervals = 2;
    }

    // Stores two component lists, the full one and the XAC one, whose counts differ from test to
    // test. A count below the variable's size needs its component numbers in xacList, while a full
    // or zero count needs none: {2, 1} with {1, 3} picks x(1), x(3) and the whole of s. The output
    // is cleared so that later checks see just what pqwoas prints.
    void writeLists(const Ints& xacCounts, const Ints& xacList)
    {
        const Ints all{3, 1};
        const results::ComponentList retained{all, {}};
        const results::ComponentList xac{xacCounts, xacList};
        ErrMsg err;
        results::wrcndwk(retained, &xac, err);
        ASSERT_OK(err);
        clearOutput();
    }

    ErrMsg run()
    {
        ErrMsg err;
        multistep::pqwoas(summary, vnfga, err);
        return err;
    }

    services::FArray<std::string> vnfga;
    OverallSummary summary;
};

TEST_F(AccuracySummaryTest, CountsTheCombinedRecordsOfTheRetainedComponents)
{
    // x: components 1 and 3 (read from the list); s: whole, without the list.
    writeLists({2, 1}, {1, 3});
    ASSERT_OK(run());
    // Records 1, 3 and 4 are counted. Codes 3, 3 and 12 give two XMA and one MD?, and the smallest
    // figures under XMA are min(6, 5) = 5. Record 2 is left out, so no MVC line and no count for 4
    // figures may appear; either would mean the list was ignored.
    const Lines expected{
        "  ",
        " -----------------------------------------------------",
        "  ACCURACY SUMMARY FOR OVERALL RESULTS",
        "  ",
        "        SUMMARY OF CONVERGENCE RESULTS                  Number   Min Figs Agree",
        "        ------------------------------                  ------   --------------",
        "   XMA  Three extrapolations equal to machine accuracy       2         5",
        "   MD?  Monotonic, but may be diverging                      1         0",
        "  ",
        "   1 results are judged accurate to 0 figures.",
        "   1 results are judged accurate to 5 figures.",
        "   1 results are judged accurate to 6 figures.",
        "  Above is for linearised variables.",
        "  ",
        "  Below are for levels values of percent-change and change results.",
        "   1 results are judged accurate to 0 figures.",
        "   1 results are judged accurate to 5 figures.",
        "   1 results are judged accurate to 6 figures.",
        "  ",
        "  (The summary above covers all endogenous variables.)",
        "  ",
        "  ",
        "  Variable accuracy \"face\" number is 4 (out of 10).",
        "  ",
        "  END OF ACCURACY SUMMARY FOR OVERALL RESULTS",
        " ------------------------------------------------------",
    };
    EXPECT_EQ(terminal(), expected);
    // The summary is kept as the overall one; the data lines are cleared.
    const tables::Zvaccsum& kept = tables::zvaccsum();
    EXPECT_EQ(kept.varAccSumType, 'o');
    EXPECT_EQ(kept.numDataSumStrings, 0);
    EXPECT_EQ(blocks::pqlowacc().accuracyTooLow, 0) << "a face number of 4 is accepted";
}

TEST_F(AccuracySummaryTest, NothingWithoutThreeCalculations)
{
    // No condensation work file either: nothing is read.
    for (const std::int32_t calculations : {1, 2}) {
        // Success here shows that the return comes before the work file is looked for, since a
        // missing file is otherwise an error.
        summary.calculations = calculations;
        ASSERT_OK(run());
        EXPECT_TRUE(terminal().empty());
    }
}

TEST_F(AccuracySummaryTest, NoRetainedComponentsGiveZeroCountsAndNoFaceNumber)
{
    writeLists({0, 0}, {});
    ASSERT_OK(run());
    EXPECT_TRUE(terminalHas("SUMMARY OF CONVERGENCE RESULTS"));
    // With nothing counted, the table and the closing line still appear, but the lines per figure
    // and the face number are dropped.
    EXPECT_FALSE(terminalHas("results are judged accurate"));
    EXPECT_FALSE(terminalHas("face"));
    EXPECT_TRUE(terminalHas("END OF ACCURACY SUMMARY FOR OVERALL RESULTS"));
}

TEST_F(AccuracySummaryTest, ACodeBeyondNineIsCountedUnderItsCode)
{
    // Just s is chosen, so its '<' must be turned back into 12 by subtracting '0'; a reader that
    // accepts digits alone would lose it.
    writeLists({0, 1}, {});
    ASSERT_OK(run());
    EXPECT_TRUE(terminalHas("   MD?  Monotonic, but may be diverging                      1         0"))
        << terminalText();
    summary.automaticAccuracy = true;
    clearOutput();
    ASSERT_OK(run());
    EXPECT_TRUE(terminalHas("(The summary above covers the XAC-retained variables.)"));
}

TEST_F(AccuracySummaryTest, TheXacFileReceivesTheSummaryToo)
{
    // The whole of x and nothing of s: codes 3, 9 and 3, which is why the MVC line appears here.
    writeLists({3, 0}, {});
    const int unit = openTextUnit("run.xac", 200);
    summary.xacUnit = unit;
    summary.xacOpen = true;
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    ASSERT_GE(got.size(), 3u);
    // Lines in the file lack the leading blank that the terminal's lines carry.
    EXPECT_EQ(got[1], "-----------------------------------------------------");
    EXPECT_EQ(got.back(), "------------------------------------------------------");
    EXPECT_TRUE(terminalHas("MVC  Monotonic, results very close together"));
    EXPECT_TRUE(terminalHas("(The summary above covers the XAC-retained variables.)"));
}

TEST_F(AccuracySummaryTest, RefusesOtherTablesAndBrokenRecords)
{
    // The bound on the codes is checked first: no work file exists yet, and still this message
    // comes back. It must be restored to 18 before the next check can be reached.
    summary.codeBound = 17;
    EXPECT_EQ(run().trimmed(), "E-LMMRES,LMMFIG problem");
    summary.codeBound = 18;
    // Without the condensation work file.
    EXPECT_EQ(run().trimmed(), "E-Expect ISCNDWKFIL to be true");
    writeLists({0, 1}, {});
    // 'Z' stands for 42, beyond the bound of 18. The record belongs to s, the one component
    // retained here; a bad record elsewhere would not be read through this list.
    vnfga(4) = "00000Z";   // no agreement code
    EXPECT_EQ(run().trimmed(), "E-Unexpected accuracy record '00000Z'");
    EXPECT_TRUE(terminalHas("PQWOAS"));
}

}  // namespace
