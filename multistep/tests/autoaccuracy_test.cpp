/*
 * Drives pqacok, which accepts or rejects an attempted subinterval and picks the next length, and
 * checks the verdict, the position, the solution arrays, the printed lines and the files it
 * leaves. The fixture holds the figure counts, the position and two solution vectors that pqacok
 * reads and changes in place, so a test that calls it repeatedly either carries the state on or
 * sets it again. A second fixture adds a real XAC report, written column by column through pqexsl,
 * and then rejects a subinterval to see where the file is cut. The length rules are stated as
 * numbers in tables of cases.
 */
#include "multistep/autoaccuracy.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "blocks/pqaal.hpp"
#include "closure/install.hpp"
#include "multistep/convergence.hpp"
#include "multistep/xacreport.hpp"
#include "results/subtotalfiles.hpp"
#include "services/errors.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace {

using multistep::AccuracyCheck;
using multistep::AccuracySolution;
using multistep::AccuracyTestOptions;
using multistep::AccuracyVerdict;
using multistep::pqacok;
using multistep::RunPosition;
using services::ErrMsg;
using Lines = std::vector<std::string>;
using Counts = std::array<std::int32_t, 7>;   // figures 0 to MACHF (6)

// All values accurate to 6 figures, none, or `good` of 100 to 6 figures.
Counts accurate(std::int32_t good, std::int32_t total = 100)
{
    Counts c{};
    c[6] = good;
    c[0] = total - good;
    return c;
}

class AutoAccuracyTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The check refers to the fixture's own arrays, so a test can change data or solution
        // afterwards and the next run sees the new counts.
        check.dataFigures = data;
        check.solutionFigures = solution;
        // In order: subinterval, attempt, done (A), length (B) and end, where end is A + B. Here
        // that is 0.25 + 0.25 = 0.5.
        at = {2, 2, 0.25, 0.25, 0.5};
        // The two vectors get opposite signs so that a copy in either direction shows. They are
        // filled before sol is set, because sol refers to their storage; later tests assign three
        // values again and so keep that size.
        current = {1.0f, 2.0f, 3.0f};
        previous = {-1.0f, -2.0f, -3.0f};
        sol = {3, current, previous};
    }

    ErrMsg run()
    {
        ErrMsg err;
        pqacok(check, at, test, sol, verdict, err);
        return err;
    }

    Counts data = accurate(100);
    // Empty counts, so with the default fixture the data counts alone decide the measure.
    Counts solution = accurate(0, 0);
    AccuracyCheck check;
    RunPosition at;
    AccuracyTestOptions test;
    std::vector<float> current, previous;
    AccuracySolution sol;
    AccuracyVerdict verdict;
};

// The measure and the next length, case by case, from A = 0.25, B = 0.25.
TEST_F(AutoAccuracyTest, MeasureAndNextLength)
{
    struct Row {
        const char* name;
        Counts data, solution;
        char criterion;
        std::int32_t figures;
        float percent;
        bool clean;
        std::int32_t accepted;
        double length;
        const char* shown;     // a line the terminal must show
        const char* absent;    // one it must not
    };
    const double b = 0.25;
    // Take R as the measured percentage and P as the required one. Acceptance multiplies B by 1.2,
    // or by 1.02 when P is 100, giving 0.3 or 0.255. Rejection takes the larger of B / 2.5 and (R
    // / P) * B / 1.5: with R = 10 and P = 80 the second is about 0.021, so 0.1 wins, while R = 79
    // gives about 0.1646. With both criteria R is 50 and the result is about 0.1042, just above
    // 0.1. The factors are floats widened to double, since 1.2f and 1.2 differ beyond float
    // precision.
    const Row rows[] = {
        {"empty totals give 100", accurate(0, 0), accurate(0, 0), 'b', 4, 80.0f, true, 1,
         static_cast<double>(1.2f) * b, " Accuracy for subinterval 2 is sufficient - accuracy was 100.00000 percent.",
         "not sufficient"},
        {"P = 100 grows by 1.02", accurate(100), accurate(0, 0), 'd', 4, 100.0f, true, 1,
         static_cast<double>(1.02f) * b, " Increasing subinterval length from 0.25000000 to 0.25500000.", "Reducing"},
        {"F above MACHF counts nothing good", accurate(100), accurate(0, 0), 'd', 7, 80.0f, true, 0, b / 2.5,
         " Accuracy for subinterval 2 not sufficient - accuracy was 0.0000000 percent.", "is sufficient"},
        {"R far below P: B / 2.5", accurate(10), accurate(0, 0), 'd', 4, 80.0f, true, 0, b / 2.5,
         " Reducing subinterval length from 0.25000000 to 0.10000000.", "Increasing"},
        {"R just below P: about B / 1.5", accurate(79), accurate(0, 0), 'd', 4, 80.0f, true, 0,
         static_cast<double>(79.0f / 80.0f) * b / 1.5, " Reducing subinterval length from 0.25000000 to 0.16458334.",
         "is sufficient"},
        {"solution criterion", accurate(0), accurate(100), 's', 4, 80.0f, true, 1, static_cast<double>(1.2f) * b,
         "accuracy was 100.00000 percent.", "not sufficient"},
        {"both criteria", accurate(0), accurate(100), 'b', 4, 80.0f, true, 0, b / 1.5 * static_cast<double>(50.0f / 80.0f),
         "accuracy was 50.000000 percent.", "is sufficient"},
        {"another criterion counts nothing", accurate(0), accurate(0), 'x', 4, 80.0f, true, 1,
         static_cast<double>(1.2f) * b, "accuracy was 100.00000 percent.", "not sufficient"},
        {"unclean run: 0.6 B, no measure", accurate(100), accurate(0, 0), 'd', 4, 80.0f, false, 0,
         static_cast<double>(0.6f) * b, " Reducing subinterval length from 0.25000000 to 0.15000001.", "not sufficient"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clearOutput();
        data = r.data;
        solution = r.solution;
        check.criterion = r.criterion;
        check.figures = r.figures;
        check.percent = r.percent;
        check.cleanRun = r.clean;
        // The previous row moved the position and overwrote one of the vectors, so both are set
        // afresh; otherwise the rows would depend on their order.
        at = {2, 2, 0.25, 0.25, 0.5};
        current = {1.0f, 2.0f, 3.0f};
        previous = {-1.0f, -2.0f, -3.0f};
        verdict = {};
        ASSERT_OK(run()) << terminalText();
        EXPECT_EQ(verdict.accepted, r.accepted);
        EXPECT_EQ(verdict.stop, 0);
        EXPECT_DOUBLE_EQ(at.length, r.length);
        EXPECT_TRUE(terminalHas(r.shown)) << terminalText();
        EXPECT_FALSE(terminalHas(r.absent)) << terminalText();
        if (r.accepted == 1) {
            EXPECT_EQ(at.done, 0.5);
            // The new end starts from the new A. In the first row A becomes 0.5 and the length
            // about 0.3, so the end is about 0.8.
            EXPECT_EQ(at.end, 0.5 + at.length);
            EXPECT_EQ(previous, (std::vector<float>{1.0f, 2.0f, 3.0f})) << "PNDSOL takes the accepted solution";
            EXPECT_TRUE(terminalHas(" (Now have completed an interval of length 0.50000000,"));
        } else {
            EXPECT_EQ(at.done, 0.25) << "a rejection leaves A";
            EXPECT_EQ(at.end, 0.25 + at.length);
            EXPECT_EQ(current, (std::vector<float>{-1.0f, -2.0f, -3.0f})) << "ENDSOL back to the last accepted";
            EXPECT_TRUE(terminalHas(" [Have completed about 25.000000 percent of the simulation.]"));
        }
    }
}

// F > N rejects every attempt: the length falls to the minimum exactly,
// and the rejection there stops the run or is accepted, as chosen.
TEST_F(AutoAccuracyTest, RejectionsDownToTheMinimumLength)
{
    for (const char action : {'s', 'c'}) {
        SCOPED_TRACE(action);
        clearOutput();
        // Figures run from 0 to 6, so a limit of 7 finds no good value and R is 0 on each attempt.
        check.figures = 7;
        check.minimumLength = 0.01f;
        check.minimumAction = action;
        at = {2, 2, 0.25, 0.25, 0.5};
        int attempts = 0;
        while (true) {
            // The verdict is cleared for each attempt while the position is kept, because the
            // shrinking length is what carries the loop forward.
            verdict = {};
            ASSERT_OK(run());
            ++attempts;
            if (verdict.accepted == 1 || verdict.stop == 1) break;
            // Bounds the loop, so a length that stops shrinking fails the test instead of hanging
            // it.
            ASSERT_LT(attempts, 10);
            ++at.attempt;
        }
        // Each rejection divides by 2.5. After 0.016 the rule would give 0.0064, which is raised
        // to the minimum of 0.01, and the fifth attempt, made at that length, is where the chosen
        // action applies.
        EXPECT_EQ(attempts, 5) << "0.25, 0.1, 0.04, 0.016, then 0.01";
        // Exact equality holds because the minimum is a float widened to double; comparing with
        // the double 0.01 would fail.
        EXPECT_EQ(at.length, static_cast<double>(0.01f));
        if (action == 's') {
            EXPECT_EQ(verdict.stop, 1);
            EXPECT_EQ(verdict.accepted, 0);
            EXPECT_EQ(at.done, 0.25);
            EXPECT_EQ(at.end, 0.25 + static_cast<double>(0.01f));
            EXPECT_TRUE(terminalHas(" %% Stopping since this subinterval not ok yet it has")) << terminalText();
            EXPECT_TRUE(terminalHas("  (Does this simulation really have a solution?)"));
            // The convergence check turns the request into the run's error.
            multistep::SubintervalEnd end;
            end.automaticAccuracy = 1;
            end.accepted = verdict.accepted;
            end.stop = verdict.stop;
            end.subinterval = at.subinterval;
            end.done = at.done;
            end.length = at.length;
            ErrMsg err;
            multistep::pqcrmv(end, {}, {}, err);
            EXPECT_EQ(err, ErrMsg("E-Insufficient accuracy"));
        } else {
            EXPECT_EQ(verdict.accepted, 1);
            // The accepted step is the minimum length itself, so A advances by 0.01f. Growth by
            // 1.2 is skipped although the attempt counts as accepted.
            EXPECT_EQ(at.done, 0.25 + static_cast<double>(0.01f));
            EXPECT_EQ(at.length, static_cast<double>(0.01f)) << "the length is kept";
            EXPECT_TRUE(terminalHas(" Accepting these results (even though this interval not really successful)"));
            EXPECT_TRUE(terminalHas("  since this subinterval had minumum allowed length."));
            EXPECT_TRUE(terminalHas(" [Keeping subinterval length at 9.99999978E-03 (minimum allowed).]"))
                << terminalText();
            EXPECT_FALSE(terminalHas("is sufficient"));
            EXPECT_FALSE(terminalHas("Increasing"));
        }
    }
}

TEST_F(AutoAccuracyTest, AnUnknownMinimumActionIsAnInternalError)
{
    check.figures = 7;
    // The length 0.25 is already below this minimum, so the first rejection has to consult the
    // action and finds a letter it does not know. With a smaller minimum the length would simply
    // shrink and the letter would go unnoticed.
    check.minimumLength = 0.5f;
    check.minimumAction = 'x';
    EXPECT_EQ(run(), ErrMsg("E-Unexpected MINSFL"));
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQACOK)"));
}

TEST_F(AutoAccuracyTest, TheLastSubinterval)
{
    // The next length would pass the end: it is cut to 1 - A.
    at = {2, 2, 0.5, 0.4, 0.9};
    ASSERT_OK(run());
    EXPECT_EQ(at.done, 0.9);
    EXPECT_EQ(at.length, 1.0 - 0.9);
    EXPECT_EQ(at.end, 1.0);
    EXPECT_TRUE(terminalHas(" Subinterval length set at 0.10000000 (hopefully the last subinterval).")) << terminalText();
    EXPECT_FALSE(terminalHas("Increasing"));

    // The last one done: nothing about lengths, the arrays not copied.
    clearOutput();
    at = {3, 3, 0.9, 0.1, 1.0};
    // The run above copied the accepted solution into previous. It is set back to negative values
    // so that a copy made by the last subinterval would be seen.
    previous = {-1.0f, -2.0f, -3.0f};
    ASSERT_OK(run());
    EXPECT_EQ(verdict.accepted, 1);
    EXPECT_EQ(at.done, 1.0);
    EXPECT_TRUE(terminalHas(" (Now have completed the whole simulation.)"));
    EXPECT_FALSE(terminalHas("Subinterval length"));
    EXPECT_FALSE(terminalHas("Increasing"));
    EXPECT_EQ(previous, (std::vector<float>{-1.0f, -2.0f, -3.0f}));
}

// The test options reject accurate attempts, each as it says.
TEST_F(AutoAccuracyTest, TestOptions)
{
    struct Attempt {
        std::int32_t subinterval, attempt;
        double done, length;
        std::int32_t accepted;
    };
    struct Row {
        const char* name;
        AccuracyTestOptions options;
        std::vector<Attempt> attempts;
        const char* shown;
    };
    const char* const commandLine = " [This subinterval deemed not sufficiently accurate (command line).]";
    // Each attempt lists the subinterval, the attempt number, A, B and the expected verdict. In
    // the last case 0.5 + 0.4999975 falls just short of 1 and still counts as completing the
    // simulation, so the option works with a tolerance rather than an exact comparison.
    const Row rows[] = {
        {"-aaflsi=2: the first attempt of subinterval 2, once",
         {true, 2, false, false, 0, false, false},
         {{1, 1, 0.0, 0.25, 1}, {2, 2, 0.25, 0.25, 0}, {2, 3, 0.25, 0.25, 1}, {3, 4, 0.5, 0.25, 1}},
         commandLine},
        {"-aaflsi= hides -aaflsia=",
         {true, 5, false, true, 2, false, false},
         {{1, 1, 0.0, 0.25, 1}, {2, 2, 0.25, 0.25, 1}},
         ""},
        {"-aaflsia=3: the third attempt only",
         {false, 0, false, true, 3, false, false},
         {{1, 1, 0.0, 0.25, 1}, {2, 2, 0.25, 0.25, 1}, {3, 3, 0.5, 0.25, 0}, {3, 4, 0.5, 0.25, 1}},
         commandLine},
        {"-aafllast: the first attempt that would complete, once",
         {false, 0, false, false, 0, true, false},
         {{1, 1, 0.0, 0.5, 1}, {2, 2, 0.5, 0.4999975, 0}, {2, 3, 0.5, 0.5, 1}},
         "  not sufficiently accurate (command line).]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clearOutput();
        // Set once for the row and not for each attempt, so that an option which rejects once is
        // tested over the later attempts with the same options object.
        test = r.options;
        for (const Attempt& a : r.attempts) {
            SCOPED_TRACE(a.attempt);
            // The length chosen by the previous attempt is discarded on purpose: these cases check
            // the verdict alone.
            at = {a.subinterval, a.attempt, a.done, a.length, a.done + a.length};
            verdict = {};
            ASSERT_OK(run());
            EXPECT_EQ(verdict.accepted, a.accepted);
        }
        if (*r.shown != '\0') {
            EXPECT_TRUE(terminalHas(r.shown)) << terminalText();
        } else {
            // An empty text in the row means that no forced rejection may be reported.
            EXPECT_FALSE(terminalHas("command line")) << terminalText();
        }
    }
    // Relies on the -aafllast case being the last row, since the output is cleared at the start of
    // each row. Its message takes two lines, and the row checks the second one.
    EXPECT_TRUE(terminalHas(" [This subinterval (would have been the last) deemed"));
}

// A forced rejection of an accurate subinterval takes the 2.5 / 1.5 rule
// with R at least P: the length may grow, but never past the end, and an
// infinite or undefined R / P gives B / 2.5.
TEST_F(AutoAccuracyTest, ForcedRejectionsKeepTheLengthWithinTheSimulation)
{
    struct Row {
        const char* name;
        Counts data;
        float percent;
        double done, length, expected;
    };
    // Attempt 2 is forced to fail although R may exceed P. R = 100 and P = 50 give 2 * 0.25 / 1.5,
    // about 0.333, a longer step. From A = 0.5 with B = 0.4 the same rule gives about 0.533, which
    // is cut to the remaining 0.5. A division by P = 0 gives infinity or not-a-number, and both
    // must end in 0.25 / 2.5 = 0.1 and not reach the position.
    const Row rows[] = {
        {"R / P = 2 lengthens", accurate(100), 50.0f, 0.0, 0.25, 0.25 * 2.0 / 1.5},
        {"cut at 1 - A", accurate(100), 50.0f, 0.5, 0.4, 0.5},
        {"P = 0: R / P infinite", accurate(100), 0.0f, 0.25, 0.25, 0.1},
        {"P = 0 and R = 0: not a number", accurate(0), 0.0f, 0.25, 0.25, 0.1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clearOutput();
        data = r.data;
        check.percent = r.percent;
        check.figures = 4;
        test = {false, 0, false, true, 2, false, false};
        at = {2, 2, r.done, r.length, r.done + r.length};
        ASSERT_OK(run());
        EXPECT_EQ(verdict.accepted, 0);
        EXPECT_DOUBLE_EQ(at.length, r.expected);
        EXPECT_TRUE(std::isfinite(at.end));
        EXPECT_LE(at.end, 1.0);
        // The word must appear exactly when the length really falls, so the two lengthening cases
        // check that it is absent.
        EXPECT_EQ(terminalHas("Reducing"), r.expected < r.length) << terminalText();
    }
}

// With subtotals kept, an accepted subinterval moves the ENS totals to
// PNS, marked with this subinterval, and PNDSOL ends holding the full
// solution's totals; a rejected one leaves both files alone.
TEST_F(AutoAccuracyTest, AcceptedTotalsMoveToTheSubtotalWorkFile)
{
    using services::FileAction;
    using services::FileForm;
    using services::FileStatus;
    const int ens = attachFile(tempPath("run.en0"), FileStatus::New, FileAction::ReadWrite, FileForm::Unformatted);
    const int pns = attachFile(tempPath("run.pn0"), FileStatus::New, FileAction::ReadWrite, FileForm::Unformatted);
    ASSERT_NE(ens, 0);
    ASSERT_NE(pns, 0);
    const services::RoutineTrace trace{"TEST"};
    ErrMsg err;
    const std::vector<float> subtotal{0.5f, 0.25f, 0.125f};
    const std::vector<float> full{7.0f, 8.0f, 9.0f};
    // Group 1 is the subtotal and group 0 the full solution, written last. The -1 fills the
    // subinterval field, which is replaced by the real number when the groups move.
    results::writeTotalsGroup(ens, 1, -1, subtotal, trace, err);
    results::writeTotalsGroup(ens, 0, -1, full, trace, err);
    ASSERT_OK(err);
    check.subtotals = 1;
    check.ensUnit = ens;
    check.pnsUnit = pns;
    check.ensOpen = check.pnsOpen = true;

    // The rejected attempt comes first, while PNS is still empty, so a size of 0 proves that
    // nothing was written.
    check.figures = 7;
    ASSERT_OK(run());
    EXPECT_EQ(verdict.accepted, 0);
    EXPECT_EQ(services::unitFile(pns)->size(), 0) << "nothing moves for a rejected attempt";

    check.figures = 4;
    // Subinterval 3 differs from attempt 4, so the marks read back below show which of the two
    // numbers is stored.
    at = {3, 4, 0.5, 0.25, 0.75};
    ASSERT_OK(run());
    EXPECT_EQ(verdict.accepted, 1);
    // The full totals come from the file: current still holds other values, so a plain copy of it
    // would fail here.
    EXPECT_EQ(previous, full);
    // The unit stands behind the groups just written and must be rewound before they can be read.
    services::zvrew(pns, err);
    ASSERT_OK(err);
    for (const std::int32_t expected : {1, 0}) {
        // Starting values that no correct group has, so a read that leaves them unset is noticed.
        std::int32_t number = -1, subinterval = -1, count = 0;
        std::vector<float> values(3);
        results::readTotalsGroup(pns, true, number, subinterval, values, count, trace, err);
        ASSERT_OK(err);
        EXPECT_EQ(number, expected);
        EXPECT_EQ(subinterval, 3);
        // The groups keep their order, subtotal before full solution, which is why previous ends
        // with the full totals.
        EXPECT_EQ(values, expected == 1 ? subtotal : full);
    }
}

// The AAL file: one line per accepted subinterval, appended.
TEST_F(AutoAccuracyTest, AcceptedSubintervalsAppendToTheAalFile)
{
    blocks::Pqaal& aal = blocks::pqaal();
    aal.name = services::padded(tempPath("run.aal"), 512);
    aal.used = 1;
    EXPECT_EQ(run(), ErrMsg("E-Could not open AAL file")) << "the file is created empty at start-up";
    // An empty file is enough: the routine opens an existing file and does not create one.
    writeTextFile(tempPath("run.aal"), {});
    // The position is set again so that this first line reports 0 + 0.25, or 25 percent.
    at = {1, 1, 0.0, 0.25, 0.25};
    ASSERT_OK(run());
    check.figures = 7;   // rejected: no line
    ASSERT_OK(run());
    check.figures = 4;
    at = {2, 3, 0.25, 0.25, 0.5};
    ASSERT_OK(run());
    at = {3, 4, 0.75, 0.25, 1.0};
    ASSERT_OK(run());
    const Lines lines = readTextFile(tempPath("run.aal"));
    ASSERT_EQ(lines.size(), 3u);
    const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}$");
    // The first 45 characters are fixed because the percentage has the same width in each line,
    // 25.000000 and 100.00000 both taking nine characters. The time of day follows and is matched
    // by its pattern alone.
    EXPECT_EQ(lines[0].substr(0, 45), " Subinterval 1. Completed 25.000000 percent. ");
    EXPECT_EQ(lines[1].substr(0, 45), " Subinterval 2. Completed 50.000000 percent. ");
    EXPECT_EQ(lines[2].substr(0, 45), " Subinterval 3. Completed 100.00000 percent. ");
    for (const std::string& l : lines) EXPECT_TRUE(std::regex_search(l, time)) << l;
}

// An XAC file holding the reports of subintervals 1 to 3, written by the
// extrapolation report; a rejected subinterval is cut back to where its
// report began.
class XacRedoTest : public AutoAccuracyTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as it starts the run and fills the check that the lines
        // below extend with the XAC unit.
        AutoAccuracyTest::SetUp();
        closure::install();
        tables::testing::SmallModel model;
        const std::int32_t reg = model.set("REG", {"r1", "r2"});
        model.variable("x", {reg}, 'c');
        tables::Hsinc1& m = tables::hsinc1();
        m.vclb(1) = services::padded("Prices", 80);
        m.bvctp(1) = 'p';
        m.method = services::padded("euler", 6);
        m.reqf = 0;
        // Indexed by component, column and solution. Column 1 is the cumulative result and columns
        // 2 and 3 the two subtotals, so three columns serve both the case without subtotals and
        // the case with two.
        ASSERT_TRUE(mstsol.allocate({2, 3, 3}, 0.0f));
        ASSERT_TRUE(mvxtpc.allocate({2}, ' '));
        ASSERT_TRUE(vnfga.allocate({2}, std::string(6, ' ')));
        for (std::int64_t column = 1; column <= 3; ++column) {
            for (std::int64_t k = 1; k <= 3; ++k) {
                // The first component is the same in the three solutions; the second falls as 2, 1
                // and 2/3. The columns hold equal values, as these tests look at where reports
                // begin and not at their numbers.
                mstsol(1, column, k) = 1.0f;
                mstsol(2, column, k) = 2.0f / static_cast<float>(k);
            }
        }
        unit = openTextUnit("run.xac", 200, services::FileAction::ReadWrite);
        ASSERT_NE(unit, 0);
        check.xacUnit = unit;
        check.xacOpen = true;
    }

    // The reports of subintervals 1 .. last; `afterFirst` the file's lines
    // once subinterval 1's report is written.
    void writeReports(std::int32_t last, std::int32_t subtotals)
    {
        multistep::ColumnReport report;
        report.xacUnit = unit;
        report.xacOpen = true;
        report.steps = {1, 2, 4};
        report.subintervals = 3;
        report.automaticAccuracy = true;
        report.subtotals = subtotals;
        report.mstsol = &mstsol;
        report.extrapolated = extrapolated;
        report.retained = {counts, list, 0};
        // Columns in the extrapolation pass's order: the subtotals, then the cumulative one.
        std::vector<std::int32_t> columns;
        for (std::int32_t s = 2; s <= subtotals + 1; ++s) columns.push_back(s);
        columns.push_back(1);
        for (std::int32_t k = 1; k <= last; ++k) {
            report.subinterval = k;
            // One report per column, in the order built above. With two subtotals the order is 2,
            // 3, 1, so a subinterval's first heading belongs to subtotal 1.
            for (const std::int32_t column : columns) {
                report.column = column;
                multistep::CodeCounts codes{};
                multistep::FigureCounts figures{};
                ErrMsg err;
                multistep::pqexsl(report, codes, figures, mvxtpc, vnfga, err);
                ASSERT_OK(err) << terminalText();
            }
            // Taken after the last column of subinterval 1, so it holds that subinterval's
            // complete report including the subtotals.
            if (k == 1) afterFirst = unitLines(unit);
        }
    }

    // The index of the first line holding `piece`.
    static std::size_t firstWith(const Lines& lines, const std::string& piece)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(piece) != std::string::npos) return i;
        // The size stands for not found. Callers compare with it before using the index, and one
        // test uses it to prove that a line is gone.
        return lines.size();
    }

    // Subinterval k rejected by accuracy: its length falls from 0.25 to 0.1.
    ErrMsg reject(std::int32_t k)
    {
        // A limit of 7 figures makes the measure 0 and forces the rejection. For k = 2 the
        // position is A = 0.25, B = 0.25 and end 0.5, at attempt 3.
        check.figures = 7;
        at = {k, k + 1, 0.25 * (k - 1), 0.25, 0.25 * k};
        return run();
    }

    int unit = 0;
    services::FArray<float> mstsol;
    services::FArray<char> mvxtpc;
    services::FArray<std::string> vnfga;
    // One value for each of the two components.
    std::vector<float> extrapolated{1.0f, 1.0f / 3.0f};
    // Both components of x are retained, so the list of component numbers can stay empty.
    std::vector<std::int32_t> counts{2};
    std::vector<std::int32_t> list;
    Lines afterFirst;
};

const char* const kRedoNote = " [Next subinterval was redone. Subinterval length reduced to 0.10000000.]";

TEST_F(XacRedoTest, RedoingSubinterval2KeepsSubinterval1AndEndsWithTheNote)
{
    for (const std::int32_t subtotals : {0, 2}) {
        SCOPED_TRACE(subtotals);
        // With debug switch 164 every subtotal's report has its own heading.
        services::pqdebg()(164) = subtotals == 0 ? 0 : 1;
        ErrMsg err;
        // The second pass starts the file over, so its headings are not mixed with those of the
        // pass before.
        services::zvrew(unit, err);
        ASSERT_OK(err);
        writeReports(3, subtotals);
        const Lines before = unitLines(unit);
        // The cut must fall on the first heading of subinterval 2. With subtotals there are
        // several with this text, and cutting at a later one would leave part of the rejected
        // report in the file.
        const std::size_t heading = firstWith(before, " for SUBINTERVAL number 2.");
        ASSERT_LT(heading, before.size());
        if (subtotals != 0) {
            ASSERT_EQ(before[heading + 1], "       SUBTOTAL number 1.") << "the first of subinterval 2's headings";
        }
        ASSERT_OK(reject(2)) << terminalText();
        const Lines after = unitLines(unit);
        ASSERT_GE(after.size(), afterFirst.size() + 1);
        EXPECT_EQ(Lines(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(afterFirst.size())), afterFirst)
            << "subinterval 1's report whole";
        Lines expected(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(heading));
        expected.emplace_back(kRedoNote);
        // The smaller size keeps the range inside after when the file came out too short; the
        // comparison then fails on length rather than reading past the end.
        EXPECT_EQ(Lines(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(std::min(after.size(), expected.size()))),
                  expected);
        // Lines left behind the note may hold blanks but no text of the removed reports.
        for (std::size_t i = expected.size(); i < after.size(); ++i) EXPECT_EQ(after[i].find_first_not_of(' '), std::string::npos) << i;
    }
}

TEST_F(XacRedoTest, RedoingSubinterval1StartsAtItsMethodLine)
{
    writeReports(1, 0);
    const Lines before = unitLines(unit);
    // For subinterval 1 the cut is made at the first line holding this word, not at a subinterval
    // heading, so the lines above it stay and the note follows them.
    const std::size_t method = firstWith(before, "Method.");
    ASSERT_LT(method, before.size());
    ASSERT_OK(reject(1));
    Lines expected(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(method));
    expected.emplace_back(kRedoNote);
    const Lines after = unitLines(unit);
    EXPECT_EQ(Lines(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(std::min(after.size(), expected.size()))),
              expected);
}

// The heading of subinterval 3 not written: after a redo request the file
// is appended to, the last line of subinterval 2's report kept; with a
// clean run its absence is an error.
TEST_F(XacRedoTest, AMissingHeading)
{
    writeReports(2, 0);
    const Lines before = unitLines(unit);
    // Marks the attempt as a redo request, which uses the factor 0.6: the note shows 0.6f * 0.25,
    // printed as 0.15000001, and not the 0.1 of an accuracy failure.
    check.cleanRun = false;
    ASSERT_OK(reject(3));
    Lines expected = before;
    expected.emplace_back(" [Next subinterval was redone. Subinterval length reduced to 0.15000001.]");
    const Lines after = unitLines(unit);
    EXPECT_EQ(Lines(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(std::min(after.size(), expected.size()))),
              expected);
    EXPECT_GE(after.size(), expected.size());

    // Same file and same subinterval, still without a heading for 3; the clean run alone turns the
    // absence into an error.
    check.cleanRun = true;
    EXPECT_EQ(reject(3), ErrMsg("E-Problem backing up on XAC file"));
}

// Lines longer than the 128 characters read are taken cut; "number 21."
// is not the heading of subinterval 2; debug switch 75 leaves the file.
TEST_F(XacRedoTest, LongLinesAndOtherNumbers)
{
    services::RecordFile* file = services::unitFile(unit);
    ASSERT_NE(file, nullptr);
    services::IoStatus st;
    const std::string longLine(300, 'x');
    // Six lines, each a case for the search. In the third the heading text starts after 200
    // blanks, beyond the part that is read, so it must not match. The fifth is the real heading,
    // where the file is to be cut, with " keep" just before it and " tail" after it.
    for (const std::string& l :
         {longLine, std::string(" ---> EXTRAPOLATION RESULTS for SUBINTERVAL number 21."),
          std::string(200, ' ') + " for SUBINTERVAL number 2.", std::string(" keep"),
          std::string(" ---> EXTRAPOLATION RESULTS for SUBINTERVAL number 2."), std::string(" tail")}) {
        ASSERT_TRUE(file->writeLine(l, st)) << st.message;
    }
    const Lines before = unitLines(unit);
    // With the switch on, the rejection itself still succeeds and just the file is left alone. It
    // is set back to 0 below so that the same rejection then does cut the file.
    services::pqdebg()(75) = 1;
    ASSERT_OK(reject(2));
    EXPECT_EQ(unitLines(unit), before);
    services::pqdebg()(75) = 0;
    ASSERT_OK(reject(2));
    const Lines after = unitLines(unit);
    const std::size_t keep = firstWith(before, " keep");
    ASSERT_LT(keep, before.size());
    ASSERT_GT(after.size(), keep + 1);
    EXPECT_EQ(after[keep], " keep");
    // The note takes the place of the heading: " keep" is at index 3 and the note at index 4.
    EXPECT_EQ(after[keep + 1], kRedoNote);
    EXPECT_EQ(firstWith(after, " tail"), after.size());
}

}  // namespace
