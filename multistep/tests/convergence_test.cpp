#include "multistep/convergence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace {

using multistep::ConvergenceStatistics;
using multistep::PassPosition;
using multistep::ResultsList;
using multistep::SubintervalEnd;
using services::ErrMsg;

// Statistics arrays of their own, one entry per column.
struct Statistics {
    explicit Statistics(std::size_t n) : maxc(n, 0.0f), meanc(n, 0.0f), meanp(n, 0.0f), sint(n, 0), mark(n, ' ') {}
    std::vector<float> maxc, meanc, meanp;
    std::vector<std::int32_t> sint;
    std::vector<char> mark;
    ConvergenceStatistics view(std::int32_t columns = -1)
    {
        return {columns < 0 ? static_cast<std::int32_t>(maxc.size()) : columns, maxc, meanc, meanp, sint, mark};
    }
};

// A results list of the scalar "u" and x(c1 .. c6): columns 1 to 7.
class ConvergenceTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        model = std::make_unique<tables::testing::SmallModel>();
        const std::int32_t c = model->set("COL", {"c1", "c2", "c3", "c4", "c5", "c6"});
        model->variable("u", {}, 'b');
        model->variable("x", {c}, 'c');
        clearOutput();
    }

    static ResultsList results() { return multistep::runResultsList(); }

    std::unique_ptr<tables::testing::SmallModel> model;
    tables::testing::UpperServicesDouble upper;
};

// The statistics over two calculations of one subinterval (B = 0.5): the
// largest change per unit length, and the average weighted by the length
// each step covers, each earlier calculation counting as a whole
// subinterval.
TEST_F(ConvergenceTest, PassesKeepTheLargestAndTheLengthWeightedAverage)
{
    Statistics s(2);
    s.sint = {4, 5};
    s.mark = {'b', 'b'};
    PassPosition at{0.5, 2, 1, 1, 2};
    // Step 1 of 2: e = 0.25, so a change of 0.5 is 2 per unit length.
    const std::vector<float> step1{0.5f, -0.25f}, step2{0.25f, 0.5f}, calc2{2.0f, 0.0f};
    multistep::pqsmv(step1, at, s.view());
    EXPECT_EQ(s.maxc, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(s.meanc, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(s.mark, (std::vector<char>{' ', ' '}));   // a fresh attempt forgets the divergence marks
    EXPECT_EQ(s.sint, (std::vector<std::int32_t>{4, 5}));   // kept after subinterval 1
    at.step = 2;   // covered 0.25: (1 x 0.25 + 0.25 x 2) / 0.5
    multistep::pqsmv(step2, at, s.view());
    EXPECT_EQ(s.maxc, (std::vector<float>{2.0f, 2.0f}));
    EXPECT_EQ(s.meanc, (std::vector<float>{1.5f, 1.5f}));
    at = PassPosition{0.5, 1, 1, 2, 2};   // calculation 2 of one step: covered 0.5, e = 0.5
    multistep::pqsmv(calc2, at, s.view());
    EXPECT_EQ(s.maxc, (std::vector<float>{4.0f, 2.0f}));
    EXPECT_EQ(s.meanc, (std::vector<float>{2.75f, 0.75f}));

    // The first step of the run clears the reported subintervals too; only
    // the columns in use are touched.
    s.sint = {4, 5};
    multistep::pqsmv(step1, PassPosition{0.5, 2, 1, 1, 1}, s.view(1));
    EXPECT_EQ(s.sint, (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(s.maxc[1], 2.0f);
}

// The edge cases of the test, one column each, judged at the end of
// subinterval 2 of a run without automatic accuracy.
TEST_F(ConvergenceTest, AJumpIsReportedOnlyWhenStrictlyAboveTwentyTimesAndDiverged)
{
    struct Case {
        char mark;
        float moved, previous;
        bool reported;
    };
    const Case cases[] = {
        {'b', 1.0f, 1.0f, false},                              // u: no jump
        {'b', 20.0f, 1.0f, false},                             // exactly 20 times
        {'b', std::nextafter(20.0f, 21.0f), 1.0f, true},       // just above
        {' ', 1.0e30f, 1.0f, false},                           // not diverged: never
        {'b', 1.0e-30f, 0.0f, true},                           // previous average 0: any move
        {'b', 0.0f, 0.0f, false},                              // ... but not standing still
        {'b', 21.0f, 1.0f, true},
    };
    Statistics s(7);
    for (std::size_t i = 0; i < 7; ++i) {
        s.mark[i] = cases[i].mark;
        s.maxc[i] = cases[i].moved;
        s.meanp[i] = cases[i].previous;
        s.meanc[i] = 4.0f;
    }
    ErrMsg err;
    multistep::pqcrmv(SubintervalEnd{0, 1, 0, 2, 0.75, 0.25}, results(), s.view(), err);
    ASSERT_OK(err);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.sint[i], cases[i].reported ? 2 : 0);
        // The subinterval folded into the average: (4 x B + P x A) / (A + B).
        EXPECT_EQ(s.meanp[i], static_cast<float>((4.0 * 0.25 + static_cast<double>(cases[i].previous) * 0.75) / 1.0));
    }
    const services::testing::Lines expected{
        "  %%Convergence problem with x(c2).",
        "   [This subinterval moved by 20.000002. Previous average is 1.0000000.]",
        "  %%Convergence problem with x(c4).",
        "   [This subinterval moved by 1.00000000E-30. Previous average is 0.0000000.]",
        "  %%Convergence problem with x(c6).",
        "   [This subinterval moved by 21.000000. Previous average is 1.0000000.]",
    };
    EXPECT_EQ(terminal(), expected);
}

// Subinterval 1 only starts the average; a rejected attempt changes
// nothing and its repeat is judged against the same previous average; the
// stop request of automatic accuracy becomes the run's error.
TEST_F(ConvergenceTest, AttemptsAndStopRequests)
{
    Statistics s(2);
    s.mark = {'b', 'b'};
    s.maxc = {100.0f, 1.0f};
    s.meanc = {3.0f, 1.0f};
    ErrMsg err;
    multistep::pqcrmv(SubintervalEnd{1, 1, 0, 1, 0.5, 0.5}, results(), s.view(), err);
    ASSERT_OK(err);
    EXPECT_EQ(s.meanp, s.meanc);
    EXPECT_EQ(s.sint, (std::vector<std::int32_t>{0, 0}));
    EXPECT_TRUE(terminal().empty());

    const Statistics before = s;
    multistep::pqcrmv(SubintervalEnd{1, 0, 0, 2, 0.5, 0.3}, results(), s.view(), err);
    ASSERT_OK(err);
    EXPECT_EQ(s.meanp, before.meanp);
    EXPECT_EQ(s.sint, before.sint);
    EXPECT_TRUE(terminal().empty());

    s.maxc = {61.0f, 1.0f};   // the repeat, accepted: 61 > 20 x 3
    multistep::pqcrmv(SubintervalEnd{1, 1, 0, 2, 0.8, 0.2}, results(), s.view(), err);
    ASSERT_OK(err);
    EXPECT_EQ(s.sint, (std::vector<std::int32_t>{2, 0}));
    EXPECT_TRUE(terminalHas("  %%Convergence problem with u."));

    struct Case {
        int automatic;
        std::int32_t subinterval;
        bool fails;
    };
    for (const Case c : {Case{1, 1, true}, Case{1, 3, true}, Case{0, 3, false}}) {
        SCOPED_TRACE(std::to_string(c.automatic) + " " + std::to_string(c.subinterval));
        err.clear();
        multistep::pqcrmv(SubintervalEnd{c.automatic, 0, 1, c.subinterval, 0.8, 0.2}, results(), s.view(), err);
        EXPECT_EQ(err.trimmed(), c.fails ? "E-Insufficient accuracy" : "");
    }
}

// A column beyond the results list is a fault of the program.
TEST_F(ConvergenceTest, AColumnBeyondTheResultsListIsAnInternalError)
{
    Statistics s(8);
    s.mark[7] = 'b';
    s.maxc[7] = 1.0f;
    ErrMsg err;
    multistep::pqcrmv(SubintervalEnd{0, 1, 0, 2, 0.5, 0.5}, results(), s.view(), err);
    EXPECT_EQ(err.trimmed(), "E-I,BVC problem");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQCRMV)"));

    s.sint[7] = 2;
    err.clear();
    multistep::pqwmve(results(), s.view(), err);
    EXPECT_EQ(err.trimmed(), "E-I,BVC problem");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQWMVE)"));
}

// Statistics arrays shorter than TBCOL (not allocated, as before the first
// pass) are an internal error, never a read past their end.
TEST_F(ConvergenceTest, StatisticsShorterThanTheColumnsAreAnInternalError)
{
    Statistics s(7);
    ErrMsg err;
    multistep::pqwmve(results(), s.view(8), err);
    EXPECT_EQ(err.trimmed(), "E-Convergence statistics smaller than TBCOL");
    err.clear();
    multistep::pqcrmv(SubintervalEnd{0, 1, 0, 2, 0.5, 0.5}, results(), s.view(8), err);
    EXPECT_EQ(err.trimmed(), "E-Convergence statistics smaller than TBCOL");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQCRMV)"));
}

TEST_F(ConvergenceTest, TheEndOfTheRunListsTheReportedColumns)
{
    Statistics s(7);
    ErrMsg err;
    multistep::pqwmve(results(), s.view(), err);
    ASSERT_OK(err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    s.sint = {3, 0, 0, 2, 0, 0, 5};
    multistep::pqwmve(results(), s.view(), err);
    EXPECT_EQ(err.trimmed(), "W-Convergence problems");
    const services::testing::Lines expected{
        " %%WARNING. One or more convergence problems have been reported;",
        "  search for '%%Convergence problem' in your log file to see them.",
        "  %% u in subinterval number 3.",
        "  %% x(c3) in subinterval number 2.",
        "  %% x(c6) in subinterval number 5.",
    };
    EXPECT_EQ(terminal(), expected);
}

// Up to 100 equation warnings warn; the 101st ends the run.
TEST_F(ConvergenceTest, EquationWarningsWarnUpToOneHundred)
{
    ErrMsg err;
    multistep::xqrens(0, err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    multistep::xqrens(100, err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("  %%Warning. There have been 100 warnings about"));
    EXPECT_TRUE(terminalHas("  equations not being satisfied very accurately."));
    EXPECT_TRUE(terminalHas("   indeed that one or more of the matrices is not really invertible."));
    EXPECT_TRUE(terminalText().find("zkd3.12.6.1") != std::string::npos) << terminalText();
    EXPECT_FALSE(terminalHas("  %% Because of the large number of these warnings,"));

    clearOutput();
    multistep::xqrens(101, err);
    EXPECT_EQ(err.trimmed(), "E-Too many equations not well satisfied");
    EXPECT_TRUE(terminalHas("  %%Warning. There have been 101 warnings about"));
    EXPECT_TRUE(terminalHas("  %% Because of the large number of these warnings,"));
    EXPECT_TRUE(terminalHas("   this program is ending with a fatal error."));
    EXPECT_TRUE(terminalHas("   since it is possible (even likely) they are not meaningful."));
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: XQRENS)"));

    // A terminal that cannot be written does not change the outcome.
    err.clear();
    failTerminalWrites(true);
    multistep::xqrens(100, err);
    failTerminalWrites(false);
    EXPECT_TRUE(err.blank()) << err.text();
}

// The run's own arrays: TBCOL columns of hsinc5's statistics and the
// components of hsinc1's results list.
TEST_F(ConvergenceTest, TheRunsArraysAreReachedByName)
{
    ErrMsg err;
    tables::allmv(10, err);
    ASSERT_OK(err);
    tables::hsinc5().tbcol = 7;
    const ConvergenceStatistics s = multistep::runConvergenceStatistics();
    EXPECT_EQ(s.columns, 7);
    EXPECT_EQ(s.maxChange.data(), tables::hsinc5().mvmaxc.data());
    EXPECT_EQ(s.diverged.size(), 10u);
    EXPECT_EQ(results().components.size(), 2u);
    EXPECT_EQ(results().components[1], 6);
}

}  // namespace
