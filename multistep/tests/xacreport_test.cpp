/*
 * Checks the convergence report of a multistep run and the summary that closes it. XacReportTest
 * builds a four-component model, hands pqexsl known values for three calculations and reads back
 * what reached the report file, the terminal, the caller's counts and the marks per component.
 * SummaryTest calls pqwexs directly with hand-made counts and looks at the lines kept in zvaccsum.
 * A test changes fields of the fixture's request or of the shared tables first and then runs, so
 * the outcome depends on SetUp plus those changes.
 */
#include "multistep/xacreport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "closure/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/worktables.hpp"

namespace {

using multistep::CodeCounts;
using multistep::ColumnReport;
using multistep::FigureCounts;
using multistep::pqexsl;
using multistep::pqwexs;
using multistep::SummaryRequest;
using services::ErrMsg;
using services::FArray;
using Lines = std::vector<std::string>;

// Three variables with results in a small model: x(REG) a percentage
// change, a change variable whose component names run past 25 characters,
// and z taken over.  The solution vector is x(r1), x(r2), q(...), z.
class XacReportTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        closure::install();
        tables::testing::SmallModel model;
        const std::int32_t reg = model.set("REG", {"r1", "r2"});
        const std::int32_t com = model.set("COM", {"commodityone"});
        const std::int32_t x = model.variable("x", {reg}, 'c');
        const std::int32_t q = model.variable("quantityvarabl", {com}, 'c');
        const std::int32_t z = model.variable("z", {}, 'b');
        tables::Hsinc1& m = tables::hsinc1();
        m.vclb(x) = services::padded("Prices", 80);
        m.vclb(q) = services::padded("Quantities", 80);
        m.vclb(z) = services::padded("Index", 80);
        // Indexed by variable number in order of creation: 1 is x, 2 is q, 3 is z. In the golden
        // report x, marked 'p', is the one variable whose lines end in an extra L figure.
        m.bvctp(1) = 'p';
        m.bvctp(2) = 'c';
        m.bvctp(3) = 'n';
        m.method = services::padded("euler", 6);
        m.reqf = 0;

        // Five rows for four components; the fifth keeps the fill value 0.0. A failed allocation
        // must stop SetUp here, because the loops below write straight into the array.
        ASSERT_TRUE(mstsol.allocate({5, 3, 3}, 0.0f));
        ASSERT_TRUE(mvxtpc.allocate({5}, ' '));
        ASSERT_TRUE(vnfga.allocate({5}, std::string(6, ' ')));
        // Euler with steps 1, 2, 4 (columns 1 and 2 alike).
        const std::array<std::array<float, 3>, 4> values{{{2.0f, 1.5f, 1.25f},          // XMA 6, L6
                                                         {10.0f, 12.0f, 7.0f},          // OD! 0, L0
                                                         {1.0e-9f, -5.0e-9f, 3.0e-9f},  // C0
                                                         {1.0f, 1.0f, 1.0f}}};          // XMA 6
        // The three columns get identical values, so a test may pick any column and meet the same
        // grades. x(r1) is 1 + 1/steps: 2, 1.5 and 1.25 for 1, 2 and 4 steps, and both
        // neighbouring pairs extrapolate to 1, as 2*1.5 - 2 = 1 and 2*1.25 - 1.5 = 1. x(r2) goes
        // up by 2 and then down by 5, a widening swing, hence OD!.
        for (std::int64_t column = 1; column <= 3; ++column) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                for (std::size_t k = 0; k < 3; ++k)
                    mstsol(static_cast<std::int64_t>(i + 1), column, static_cast<std::int64_t>(k + 1)) = values[i][k];
            }
        }
        report.steps = {1, 2, 4};
        report.mstsol = &mstsol;
        report.extrapolated = extrapolated;
        // The counts 2, 1, 1 cover all components of x, q and z, so no list of single components
        // is needed and its length is 0.
        report.retained = {counts, list, 0};
    }

    // A test that leaves this call out runs without a report file, which is a case of its own: the
    // summary can still reach the terminal.
    int openXac()
    {
        const int unit = openTextUnit("run.xac", 200);
        report.xacUnit = unit;
        report.xacOpen = true;
        return unit;
    }

    // mainCodes, mainFigures, mvxtpc and vnfga are outputs. A second run in one test replaces the
    // counts instead of adding to them; the test of shocked components relies on this by expecting
    // 1 after both of its runs.
    ErrMsg run()
    {
        ErrMsg err;
        pqexsl(report, mainCodes, mainFigures, mvxtpc, vnfga, err);
        return err;
    }

    FArray<float> mstsol;
    FArray<char> mvxtpc;
    FArray<std::string> vnfga;
    // One value per component, printed as given in the last number column; the report does not
    // work it out from mstsol. The 7.0 of x(r2) shows this in the golden lines.
    std::vector<float> extrapolated{1.0f, 7.0f, 2.0e-9f, 1.0f};
    std::vector<std::int32_t> counts{2, 1, 1};
    std::vector<std::int32_t> list;
    ColumnReport report;
    CodeCounts mainCodes{};
    FigureCounts mainFigures{};
};

// The report of one cumulative column with three calculations, as the
// file receives it.
const Lines kGoldenColumn{
    " Euler's Method.",
    " ",
    " CODE      MEANING",
    " -----------------",
    " ",
    "  XMA      Three extrapolations equal to machine accuracy",
    "  XRA      Three extrapolations equal to required accuracy",
    "  C0       Confidence that the result is zero",
    "  FC0      Fair confidence that the result is zero",
    "  CX       Confidence in the extrapolated result",
    "  FCX      Fair confidence in the extrapolated result",
    "  MVC      Monotonic, results very close together",
    "  MN0      Monotonic, results near zero",
    "  MC?      Monotonic, appears to be converging",
    "  MD?      Monotonic, but may be diverging",
    "  MD!      Monotonic, but appears to be diverging",
    "  OVC      Oscillating, but results very close together",
    "  ON0      Oscillating, but results near zero",
    "  OC?      Oscillating, but appears to be converging",
    "  OD?      Oscillating and may be diverging",
    "  OD!      Oscillating and appears to be diverging",
    " ",
    " ---> EXTRAPOLATION RESULTS.",
    "       Cumulative results.",
    "  ",
    " ",
    " -->  Variable x(REG) Prices",
    " x(r1)                        0.200000E+01    0.150000E+01    0.125000E+01    0.100000E+01 XMA 6 L6",
    " x(r2)                        0.100000E+02    0.120000E+02    0.700000E+01    0.700000E+01 OD! 0 L0",
    " ",
    " -->  Variable quantityvarabl(COM) Quantities",
    " quantityvarabl(commodityone)",
    "                              0.100000E-08   -0.500000E-08    0.300000E-08    0.200000E-08 C0",
    " ",
    " -->  Variable z Index",
    " z                            0.100000E+01    0.100000E+01    0.100000E+01    0.100000E+01 XMA 6",
    " ",
    "       SUMMARY OF CONVERGENCE RESULTS                  Number   Min Figs Agree",
    "       ------------------------------                  ------   --------------",
    "  XMA  Three extrapolations equal to machine accuracy       2         6",
    "  C0   Confidence that the result is zero                   1",
    "  OD!  Oscillating and appears to be diverging              1         0",
    " ",
    "  1 results are judged accurate to 0 figures.",
    "  2 results are judged accurate to 6 figures.",
    " Above is for linearised variables.",
    " ",
    " Below are for levels values of percent-change and change results.",
    "  1 results are judged accurate to 0 figures.",
    "  3 results are judged accurate to 6 figures.",
    " ",
    " (The summary above covers the XAC-retained variables.)",
    " ",
};

// The full comparison comes first because it shows which lines differ. The ASSERT on the size then
// ends the test before got[27] or got[35] could be read past the end of a short report.
TEST_F(XacReportTest, WritesTheGoldenReportOfACumulativeColumn)
{
    const int unit = openXac();
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    EXPECT_EQ(got, kGoldenColumn);
    ASSERT_EQ(got.size(), kGoldenColumn.size());
    EXPECT_EQ(got[27].size(), 99u);
    EXPECT_EQ(got[27].substr(96, 2), " L") << "the implied-levels figures start in column 97";
    EXPECT_EQ(got[35].size(), 96u);
    EXPECT_TRUE(terminalHas("SUMMARY OF CONVERGENCE RESULTS")) << "the summary goes to the terminal as well";

    // The cumulative column's counts go back: codes, and the figures of the
    // implied levels.
    CodeCounts codes{};
    // Codes are stored from index 0, with EMA at 0 and OD! at 17, which puts XMA at 2 and C0 at 4.
    // The two XMA results are x(r1) and z.
    codes[2] = 2;
    codes[4] = 1;
    codes[17] = 1;
    EXPECT_EQ(mainCodes, codes);
    FigureCounts figures{};
    // These are the levels figures, not the linearised ones: q is graded C0 and is missing from
    // the linearised lines (1 + 2 = 3 results), yet counts with 6 figures here (1 + 3 = 4
    // results).
    figures[0] = 1;
    figures[6] = 3;
    EXPECT_EQ(mainFigures, figures);
    // One subinterval without automatic accuracy keeps no records.
    EXPECT_EQ(mvxtpc(2), ' ');
    EXPECT_EQ(vnfga(1), "      ");
    // The summary lines are kept for the end of a one-subinterval run.
    const tables::Zvaccsum& kept = tables::zvaccsum();
    EXPECT_EQ(kept.varAccSumType, '1');
    ASSERT_GE(kept.numVarSumStrings, 3);
    EXPECT_EQ(services::trimmed(kept.varAccSumStrings(3)), "  XMA  Three extrapolations equal to machine accuracy       2         6");
}

TEST_F(XacReportTest, WithoutTheFileTheSummaryCoversAllEndogenousVariables)
{
    ASSERT_OK(run());
    EXPECT_TRUE(terminalHas("SUMMARY OF CONVERGENCE RESULTS"));
    EXPECT_TRUE(terminalHas("(The summary above covers all endogenous variables.)"));
    EXPECT_EQ(mainCodes[2], 2);
    // Automatic accuracy changes the closing note even though there is still no report file. The
    // output is cleared so that the last check sees the second run alone.
    report.automaticAccuracy = true;
    clearOutput();
    ASSERT_OK(run());
    EXPECT_TRUE(terminalHas("(The summary above covers the XAC-retained variables.)"));
}

TEST_F(XacReportTest, TwoCalculationsWriteValuesWithoutGrades)
{
    report.calculations = 2;
    // -1 is a value no count can have, so finding it afterwards proves that pqexsl left the
    // caller's counts alone rather than setting them to zero.
    mainCodes.fill(-1);
    ASSERT_OK(run());   // no file: nothing at all
    EXPECT_TRUE(terminal().empty());
    EXPECT_EQ(mainCodes[0], -1);

    const int unit = openXac();
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    // The positions fit a report without the 20 legend lines from CODE to the blank after OD!:
    // x(r1) moves from 27 to 7, q's values from 32 to 12. Two calculations give three numbers a
    // line, the third being the extrapolated value.
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[7], " x(r1)                        0.200000E+01    0.150000E+01    0.100000E+01");
    EXPECT_EQ(got[12], "                              0.100000E-08   -0.500000E-08    0.200000E-08");
    EXPECT_FALSE(terminalHas("SUMMARY"));
    EXPECT_EQ(mainCodes[0], -1) << "the main program's counts are not touched";
}

TEST_F(XacReportTest, ASubtotalColumnIsGradedButReportedOnlyUnderItsDebugSwitch)
{
    const int unit = openXac();
    report.column = 2;
    // With two subtotals, column 1 is the cumulative one and columns 2 and 3 are subtotals 1 and
    // 2. That is why column 3 is labelled "SUBTOTAL number 2." below.
    report.subtotals = 2;
    mainCodes.fill(-1);
    ASSERT_OK(run());
    EXPECT_TRUE(unitLines(unit).empty());
    EXPECT_TRUE(terminal().empty());
    EXPECT_EQ(mainCodes[0], -1);

    services::pqdebg()(164) = 1;
    report.column = 3;
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    ASSERT_GE(got.size(), 25u);
    // Index 22 is the same place as in the golden report, so the method line and the legend are
    // written here too; the first run had left the file empty.
    EXPECT_EQ(got[22], " ---> EXTRAPOLATION RESULTS.");
    EXPECT_EQ(got[23], "       SUBTOTAL number 2.");
    EXPECT_EQ(mainCodes[0], -1) << "only the cumulative column's counts leave";
}

TEST_F(XacReportTest, OneSubtotalWritesNoColumnLabelAndLaterSubintervalsAreNumbered)
{
    const int unit = openXac();
    report.subtotals = 1;
    report.subinterval = 2;
    report.subintervals = 3;
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], " ");
    EXPECT_EQ(got[1], " ---> EXTRAPOLATION RESULTS for SUBINTERVAL number 2.");
    EXPECT_EQ(got[2], "  ");
}

TEST_F(XacReportTest, MarksAndRecordsOfTheCumulativeColumn)
{
    struct Row {
        bool automatic;
        std::int32_t subintervals;
        std::int32_t column;
        bool kept;
    };
    // Records are kept for column 1 when accuracy is automatic or there is more than one
    // subinterval. The third row fails the second condition, the fourth fails on the column.
    for (const Row& r : {Row{true, 1, 1, true}, Row{false, 2, 1, true}, Row{false, 1, 1, false},
                         Row{true, 1, 2, false}}) {
        SCOPED_TRACE(r.automatic);
        SCOPED_TRACE(r.subintervals);
        SCOPED_TRACE(r.column);
        // Both arrays are blanked for each row, as marks left by an earlier row would otherwise
        // pass for marks of this one.
        mvxtpc.fill(' ');
        vnfga.fill(std::string(6, ' '));
        report.automaticAccuracy = r.automatic;
        report.subintervals = r.subintervals;
        report.column = r.column;
        report.subtotals = 1;
        ASSERT_OK(run());
        EXPECT_EQ(mvxtpc(2), r.kept ? 'b' : ' ') << "OD! with no figure in common";
        EXPECT_EQ(mvxtpc(1), ' ');
        EXPECT_EQ(vnfga(1), r.kept ? "666633" : "      ");
        EXPECT_EQ(vnfga(3), r.kept ? "666655" : "      ");
    }
}

TEST_F(XacReportTest, TakesOnlyTheRetainedComponents)
{
    const int unit = openXac();
    // x keeps one of its two components, so the list has to say which: entry 2 is x(r2). q keeps
    // none, and z, a scalar, is kept whole without a list entry.
    counts = {1, 0, 1};
    list = {2};
    report.retained = {counts, list, 1};
    ASSERT_OK(run());
    const Lines got = unitLines(unit);
    Lines values;
    for (const std::string& l : got) {
        // Value lines are recognised by their exponents. Both signs are matched, so q's values,
        // printed with E-08, would show up if they were wrongly reported.
        if (l.find("E+0") != std::string::npos || l.find("E-0") != std::string::npos) values.push_back(l.substr(0, 7));
    }
    EXPECT_EQ(values, (Lines{" x(r2) ", " z     "}));
    EXPECT_EQ(mainCodes[17], 1);
    EXPECT_EQ(mainCodes[2], 1);

    // The list has one entry, and a length of 2 does not fit it. This must come back as an error
    // and be announced on the terminal.
    report.retained = {counts, list, 2};
    const ErrMsg err = run();
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

TEST_F(XacReportTest, ShockedComponentsAreReportedUncountedUnderTheirDebugSwitch)
{
    tables::Hsinc1& m = tables::hsinc1();
    m.cvcncp(1) = 2;
    m.cvcncp(2) = 1;
    m.shcomp(1) = 1;   // x(r1) shocked
    m.shcomp(2) = 0;
    const std::vector<std::int32_t> shocked{1};
    report.shockedList = shocked;
    counts = {1, 0, 1};
    list = {2};
    report.retained = {counts, list, 1};
    const int unit = openXac();
    for (const int debug : {0, 193}) {
        SCOPED_TRACE(debug);
        services::pqdebg()(193) = debug;
        // Both passes write to the same unit, so the lines already there are counted first and the
        // second pass is judged by its own lines.
        const std::size_t before = unitLines(unit).size();
        ASSERT_OK(run());
        const Lines got = unitLines(unit);
        Lines names;
        for (std::size_t k = before; k < got.size(); ++k) {
            if (got[k].find("E+0") != std::string::npos) names.push_back(got[k].substr(0, 7));
        }
        // The switch decides whether x(r1) is shown; the counts checked below stay the same in
        // both passes.
        EXPECT_EQ(names, debug == 0 ? (Lines{" x(r2) ", " z     "}) : (Lines{" x(r1) ", " x(r2) ", " z     "}));
        EXPECT_EQ(mainCodes[2], 1) << "x(r1) is not counted";
        EXPECT_EQ(mainCodes[17], 1);
    }
}

TEST_F(XacReportTest, RefusesAnUnknownMethodOrASingleCalculation)
{
    tables::hsinc1().method = services::padded("rk4", 6);
    EXPECT_EQ(run().trimmed(), "E-Unexpected method");
    // The valid method is put back first; with "rk4" still in place the method message could come
    // out instead of the one about NMSTSL.
    tables::hsinc1().method = services::padded("euler", 6);
    report.calculations = 1;
    EXPECT_EQ(run().trimmed(), "E-Unexpected NMSTSL: 1");
}

// ---- pqwexs ----

class SummaryTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // Four results with code XMA, 5 figures at the least. The linearised figures sit at 5 and
        // the levels figures at 6, so a mix-up of the two arrays would show in the printed line.
        counts[2] = 4;
        least[2] = 5;
        figures[5] = 4;
        levels[6] = 4;
    }
    // The request is taken by value, so turning summary on here does not change the caller's copy.
    // The last two parameters let a test state table sizes that differ from the real ones.
    ErrMsg summarise(SummaryRequest r, std::int32_t codes = 18, std::int32_t size = 20)
    {
        r.summary = true;
        ErrMsg err;
        pqwexs(r, codes, counts, least, tags, size, figures, levels, err);
        return err;
    }
    CodeCounts counts{};
    CodeCounts least{};
    FigureCounts figures{};
    FigureCounts levels{};
    std::array<std::string, 18> tags;
};

TEST_F(SummaryTest, KeepsItsLinesByKind)
{
    SummaryRequest r;
    r.keepLines = true;
    r.keptKind = "d";
    ASSERT_OK(summarise(r));
    EXPECT_EQ(tags[0], "EMA");
    EXPECT_EQ(tags[17], "OD!");
    tables::Zvaccsum& s = tables::zvaccsum();
    EXPECT_EQ(s.dataAccSumType, '1');
    // Five lines: heading, underline, the XMA line, a blank, and the line of 4 results at 5
    // figures, which is why the last one is checked at index 5.
    ASSERT_EQ(s.numDataSumStrings, 5);
    EXPECT_EQ(s.dataAccSumStrings(1).size(), 132u);
    EXPECT_EQ(services::trimmed(s.dataAccSumStrings(5)), "  4 results are judged accurate to 5 figures.");
    EXPECT_EQ(s.varAccSumType, ' ');

    // The 'o' ends up as the stored type and the 'v' selects the variables' store. Keeping lines
    // there also empties the data store filled just above.
    r.keptKind = "ov";
    ASSERT_OK(summarise(r));
    EXPECT_EQ(s.varAccSumType, 'o');
    EXPECT_EQ(s.numVarSumStrings, 5);
    EXPECT_EQ(s.dataAccSumType, ' ');
    EXPECT_EQ(s.numDataSumStrings, 0);
    EXPECT_EQ(s.dataAccSumStrings.size(), 0);

    r.keptKind = "x";
    EXPECT_EQ(summarise(r).trimmed(), "E-Unexpected FormAccSumType:x");
}

TEST_F(SummaryTest, KeepingTheLinesSurvivesEveryFailedAllocation)
{
    SummaryRequest r;
    r.keepLines = true;
    const auto made = services::testing::sweepAllocationFailures([] {}, [&] { return summarise(r); });
    EXPECT_GE(made, 1);
}

TEST_F(SummaryTest, RefusesTablesOfOtherSizes)
{
    // The arrays themselves keep their full size; the stated sizes alone are wrong, 17 codes in
    // the first call and 5 figure counts in the second.
    EXPECT_EQ(summarise(SummaryRequest{}, 17).trimmed(), "E-Dim error");
    EXPECT_EQ(summarise(SummaryRequest{}, 18, 5).trimmed(), "E-Dim error");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

}  // namespace
