/*
 * Checks pqcuv, which compares every value of a coefficient with a bound, together with pqirwa,
 * which starts the run's counters, and pqerwa, which prints their totals. Each pqcuv call answers
 * in three ways: an in-range flag, an acceptance flag for the step, and a warning or error in err.
 * The counters, limits and settings live in the shared blocks pqrcw1, pqrcw2 and pqbas1, so
 * results depend on pqirwa having run and on earlier calls in the same test.
 */
#include "results/rangetests.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "results/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/seams.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace {

using services::ErrMsg;
using statements::RangeTest;

class RangeTestsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        model = std::make_unique<tables::testing::SmallModel>();
        const std::int32_t s3 = model->set("S3", {"r1", "r2", "r3"});
        const std::int32_t s4 = model->set("S4", {"t1", "t2", "t3", "t4"});
        coefficient = model->coefficient("SUPPLY", {s3, s4});
        ErrMsg err;
        // The limits set here decide how many failures are printed; the two settings after it make
        // a failure clear the in-range flag.
        results::pqirwa(err);
        blocks::pqrcw2().initialValues = 'y';
        blocks::pqrcw2().updatedValues = 'b';
    }

    // A restriction on SUPPLY (3 x 4 values).
    RangeTest test(const std::vector<float>& v, char when = 's', std::string_view relation = "GE",
                   std::string_view bound = "0")
    {
        // Build and run one restriction at a time: the values and the bound are kept in the
        // fixture, and the next call overwrites them.
        values = v;
        // Missing values are filled with 1, which passes the default GE 0. So test({}) passes
        // throughout, and test({-1.0f}) has exactly one failure, at (r1, t1).
        values.resize(12, 1.0f);
        bound_ = services::blanks(20);
        services::assign(bound_, bound);
        RangeTest t;
        t.relation = relation;
        t.bound = bound_;
        t.name = name_;
        t.coefficient = coefficient;
        t.when = when;
        // The sizes beyond the two arguments are 1, so their product stays 3 * 4 = 12.
        t.sizes = {3, 4, 1, 1, 1, 1, 1};
        t.values = values;
        t.nargs = 2;
        // The length 0.5 is above the minimum 0.1, so a redo with a shorter subinterval is
        // possible unless a test raises the minimum.
        t.subintervalLength = 0.5;
        t.minimumSubintervalLength = 0.1f;
        t.action = 's';
        return t;
    }

    struct Outcome {
        std::int32_t inRange = 1;
        std::int32_t accepted = 1;
        ErrMsg err;
    };
    // Both flags normally start at 1. Passing 0 for accepted shows whether pqcuv sets the flag
    // itself or leaves it as it came.
    Outcome run(const RangeTest& t, std::int32_t accepted = 1)
    {
        Outcome o;
        o.accepted = accepted;
        results::pqcuv(t, o.inRange, o.accepted, o.err);
        return o;
    }

    int countLines(const std::string& piece) const
    {
        int n = 0;
        for (const auto& line : terminal()) n += line.find(piece) != std::string::npos ? 1 : 0;
        return n;
    }

    std::unique_ptr<tables::testing::SmallModel> model;
    tables::testing::UpperServicesDouble upper;   // element names of a component
    std::int32_t coefficient = 0;
    std::vector<float> values;
    std::string bound_;
    std::string name_ = "SUPPLY      ";
};

TEST_F(RangeTestsTest, PqirwaStartsTheRunsCounters)
{
    auto& w = blocks::pqrcw1();
    w.initialCount = 7;
    w.updatedCount = 8;
    w.extrapolatedCount = 9;
    w.initialLimit = 0;
    blocks::pqbas1().naswn = 3;
    ErrMsg err;
    // The values changed above stand for an earlier run; the counts must return to 0 and the limit
    // from 0 to 5.
    results::pqirwa(err);
    EXPECT_OK(err);
    EXPECT_EQ(w.initialCount + w.updatedCount + w.extrapolatedCount, 0);
    EXPECT_EQ(w.initialLimit, 5);
    EXPECT_EQ(w.updatedLimit, 5);
    EXPECT_EQ(w.extrapolatedLimit, 5);
    EXPECT_EQ(blocks::pqbas1().naswn, 0);
    EXPECT_EQ(blocks::pqbas1().mxaswn, 5);
    EXPECT_EQ(blocks::pqbas1().mxassfailpos, 20);
}

TEST_F(RangeTestsTest, EachRelationFailsOnItsSideOfTheBound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::string_view relation;
        std::string_view bound;
        float value;
        // There is no tolerance: -1e-30 already fails GE 0, while -0.0 equals 0 and passes. A NaN
        // makes every ordering comparison false, so a test for "value below bound" alone would let
        // it through. An infinity is refused even on the side where the relation itself would
        // hold, such as +Inf with GT 0.
        bool fails;
    } cases[] = {
        {"GE", "0", 0.0f, false},  {"GE", "0", -1e-30f, true}, {"GT", "0", 0.0f, true},  {"GT", "0", 1e-30f, false},
        {"LE", "1.5", 1.5f, false}, {"LE", "1.5", 1.6f, true},  {"LT", "1.5", 1.5f, true}, {"LT", "1.5", 1.4f, false},
        {"LT", "-2E1", -20.0f, true}, {"GE", "0", -0.0f, false},
        // Values that are not finite numbers lie in no range, on either side
        // of any bound.
        {"GE", "0", nan, true},  {"LE", "1.5", nan, true}, {"GT", "0", inf, true}, {"LT", "1.5", inf, true},
        {"GE", "0", -inf, true}, {"LE", "1.5", -inf, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.relation) + " " + std::string(c.bound) + " " + std::to_string(c.value));
        ErrMsg err;
        // The counters start anew for each case, so a failing case must give exactly 12, one for
        // every equal value.
        results::pqirwa(err);
        const auto o = run(test(std::vector<float>(12, c.value), 's', c.relation, c.bound));
        EXPECT_EQ(o.inRange, c.fails ? 0 : 1);
        EXPECT_EQ(o.err.startsWith("W-Initial value out of range"), c.fails);
        EXPECT_EQ(blocks::pqrcw1().initialCount, c.fails ? 12 : 0);
    }
}

// One NaN and one -Inf among values in range: both are reported with
// their elements, and only they are counted.
TEST_F(RangeTestsTest, ValuesThatAreNotNumbersAreReportedWithTheirElements)
{
    std::vector<float> v(12, 1.0f);
    // Position 1 is the second element of the first column and position 11 the last of all, with
    // the first index running fastest.
    v[1] = std::numeric_limits<float>::quiet_NaN();    // (r2, t1)
    v[11] = -std::numeric_limits<float>::infinity();   // (r3, t4)
    const auto o = run(test(v));
    EXPECT_TRUE(o.err.startsWith("W-Initial value out of range"));
    EXPECT_EQ(o.inRange, 0);
    EXPECT_EQ(blocks::pqrcw1().initialCount, 2);
    EXPECT_EQ(countLines("%% Test that initial values of SUPPLY GE 0 fails since"), 2);
    EXPECT_EQ(countLines("SUPPLY(r2,t1)=NaN"), 1);
    EXPECT_EQ(countLines("SUPPLY(r3,t4)=-Infinity"), 1);
}

TEST_F(RangeTestsTest, AllValuesPassingSetsTheAcceptanceFlagAndSaysNothing)
{
    // The flag goes in as 0 and comes out as 1, so passing values set it actively.
    const auto o = run(test({}), 0);
    EXPECT_OK(o.err);
    EXPECT_EQ(o.accepted, 1);
    EXPECT_EQ(o.inRange, 1);
    EXPECT_TRUE(terminal().empty());
}

TEST_F(RangeTestsTest, EveryFailingInitialValueCountsAndTheFirstFiveAreShown)
{
    std::vector<float> v(12, -1.0f);
    // The first and the last of the twelve pass. The count takes in all ten failures, though the
    // limit of 5 ends the printing.
    v[0] = v[11] = 1.0f;   // ten fail
    const auto o = run(test(v));
    EXPECT_TRUE(o.err.startsWith("W-Initial value out of range"));
    EXPECT_EQ(blocks::pqrcw1().initialCount, 10);
    EXPECT_EQ(countLines("%% Test that initial values of SUPPLY GE 0 fails since"), 5);
    EXPECT_EQ(o.inRange, 0);
    EXPECT_EQ(o.accepted, 1);   // kept without automatic accuracy
    // The first failures are elements (r2, t1) and (r3, t1): the first
    // index runs fastest.
    ASSERT_GE(terminal().size(), 6u);
    EXPECT_EQ(terminal()[1], "  %% Test that initial values of SUPPLY GE 0 fails since");
    EXPECT_EQ(terminal()[2], "    SUPPLY(r2,t1)=-1.0000000");
    // Each failure shown takes three lines, so the second one's element line stands three below
    // the first's.
    EXPECT_EQ(terminal()[5], "    SUPPLY(r3,t1)=-1.0000000");
    EXPECT_FALSE(terminalHas("Redoing"));

    // DEBG(76) shows every one, whatever the count.
    clearOutput();
    services::pqdebg()(76) = 1;
    run(test(v));
    // The counter was not restarted, so 10 + 10 = 20. It was already past the limit of 5 before
    // this call, and without the switch nothing more would be shown.
    EXPECT_EQ(blocks::pqrcw1().initialCount, 20);
    EXPECT_EQ(countLines("%% Test that initial values"), 10);
}

TEST_F(RangeTestsTest, UpdatedAndExtrapolatedValuesCountOncePerCall)
{
    std::vector<float> v(12, -1.0f);
    for (char when : {'u', 'e'}) {
        SCOPED_TRACE(when);
        clearOutput();
        // All twelve values fail, yet a call for updated or extrapolated values adds 1 to its
        // count and prints one heading. Initial values, by contrast, are counted one by one.
        const auto first = run(test(v, when));
        const auto second = run(test(v, when));
        EXPECT_EQ(first.inRange, 0);
        EXPECT_TRUE(second.err.startsWith(when == 'u' ? "W-Updated value out of range"
                                                      : "W-Extrapolated value out of range"));
        const std::string word = when == 'u' ? "updated" : "extrapolated";
        EXPECT_EQ(countLines("%% Test that " + word + " values of SUPPLY GE 0"), 2);
    }
    // Nothing restarts the counters between 'u' and 'e', so 2 and 2 show that each kind has a
    // counter of its own.
    EXPECT_EQ(blocks::pqrcw1().updatedCount, 2);
    EXPECT_EQ(blocks::pqrcw1().extrapolatedCount, 2);
    EXPECT_EQ(blocks::pqrcw1().initialCount, 0);
}

TEST_F(RangeTestsTest, TheSettingsDecideWhetherAFailureOnlyWarns)
{
    const struct {
        char initial, updated, when;
        std::int32_t inRange;
    } cases[] = {
        {'y', 'b', 's', 0}, {'w', 'b', 's', 1}, {'y', 'u', 'u', 0}, {'y', 'e', 'u', 1}, {'y', 'w', 'u', 1},
        {'y', 'b', 'e', 0}, {'y', 'e', 'e', 0}, {'y', 'u', 'e', 1}, {'y', 'w', 'e', 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.initial, c.updated, c.when}));
        blocks::pqrcw2().initialValues = c.initial;
        blocks::pqrcw2().updatedValues = c.updated;
        clearOutput();
        // The counts add up over the cases, but they reach at most 4 for one kind, below the limit
        // of 5, so every case still prints its heading.
        const auto o = run(test({-1.0f}, c.when));
        EXPECT_EQ(o.inRange, c.inRange);
        EXPECT_EQ(o.accepted, 1);
        EXPECT_TRUE(o.err.startsWith("W-"));   // still counted and reported
        EXPECT_EQ(countLines("%% Test that"), 1);
    }
}

TEST_F(RangeTestsTest, UnderAutomaticAccuracyAFailureAsksForARedo)
{
    blocks::pqrcw1().automaticAccuracy = 1;
    const struct {
        const char* what;
        char when;
        float minimum;
        char action;
        std::int32_t accepted;
        const char* printed;
    } cases[] = {
        {"updated", 'u', 0.1f, 'c', 0, " Redoing this subinterval."},
        {"extrapolated", 'e', 0.1f, 'c', 0, " (Will redo this subinterval.)"},
        {"at the minimum, continue", 'e', 0.5f, 'c', 1, "(But continuing since subinterval length is minimum.)"},
        {"at the minimum, stop", 'u', 0.5f, 's', 0, " Redoing this subinterval."},
        {"initial", 's', 0.5f, 'c', 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutput();
        RangeTest t = test({-1.0f, -2.0f}, c.when);
        t.minimumSubintervalLength = c.minimum;
        t.action = c.action;
        const auto o = run(t);
        EXPECT_OK(o.err);   // no warning message with automatic accuracy
        EXPECT_EQ(o.inRange, 0);
        EXPECT_EQ(o.accepted, c.accepted);
        // Both -1 and -2 are reported as initial values, but updated and extrapolated values stop
        // at one report per call.
        EXPECT_EQ(countLines("%% Test that"), c.when == 's' ? 2 : 1);
        if (c.printed) {
            EXPECT_TRUE(terminalHas(c.printed));
        }
        // "Redoing" belongs to updated values; the line for extrapolated ones says "Will redo",
        // which this search does not match.
        EXPECT_FALSE(terminalHas("Redoing") && c.when != 'u');
    }
}

TEST_F(RangeTestsTest, AnAcceptanceFlagAlreadyClearedIsReported)
{
    // Automatic accuracy is not switched on in this test, so the redo line follows from the 0 that
    // the caller brings in.
    const auto o = run(test({-1.0f}, 'u'), 0);
    EXPECT_EQ(o.accepted, 0);
    EXPECT_TRUE(terminalHas(" Redoing this subinterval."));
}

TEST_F(RangeTestsTest, DamagedRestrictionsAreInternalErrors)
{
    const struct {
        std::string_view relation, bound, message;
    } cases[] = {
        {"GE", "zero", "E-Not a real"},
        {"EQ", "0", "E-Unexpected OP:EQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        clearOutput();
        // The values would pass, so the errors come from the restriction itself: a bound that is
        // not a number and a relation other than GE, GT, LE and LT.
        const auto o = run(test({}, 's', c.relation, c.bound));
        EXPECT_TRUE(o.err.startsWith(c.message));
        EXPECT_TRUE(terminalHas("PQCUV"));
    }
}

TEST_F(RangeTestsTest, ValuesShorterThanTheComponentsAreRefusedNotOverrun)
{
    RangeTest t = test({});
    // One short of 3 * 4. The vector is put in after test(), which would have filled it up to
    // twelve.
    const std::vector<float> few(11, 1.0f);
    t.values = few;
    const auto o = run(t);
    EXPECT_TRUE(o.err.isError());
    EXPECT_TRUE(terminalHas("PQCUV"));
}

TEST_F(RangeTestsTest, AnEmptySetLeavesNothingToTest)
{
    RangeTest t = test({-1.0f});
    // A size of 0 makes the product 0, so an empty list of values is long enough, and the
    // acceptance flag goes from 0 to 1 as if all had passed.
    t.sizes[1] = 0;
    t.values = {};
    const auto o = run(t, 0);
    EXPECT_OK(o.err);
    EXPECT_EQ(o.accepted, 1);
    EXPECT_EQ(o.inRange, 1);
}

TEST_F(RangeTestsTest, TheInstallerFillsTheStatementSupportsEntry)
{
    // Emptied first, so that a filled entry can only come from install(), and again at the end so
    // that no later test finds it.
    statements::statementServices().pqcuv = nullptr;
    results::install();
    ASSERT_TRUE(statements::statementServices().pqcuv);
    std::int32_t inRange = 1, accepted = 0;
    ErrMsg err;
    statements::statementServices().pqcuv(test({-1.0f}), inRange, accepted, err);
    EXPECT_EQ(inRange, 0);
    statements::statementServices().pqcuv = nullptr;
}

TEST_F(RangeTestsTest, PqerwaPrintsTheTotalsOfTheRun)
{
    ErrMsg err;
    // With all counts at 0 nothing is printed, not even a heading.
    results::pqerwa(err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminal().empty());

    // The total in the warning is 2 + 1 = 3. No updated value failed, so the line of types names
    // only the other two.
    blocks::pqrcw1().initialCount = 2;
    blocks::pqrcw1().extrapolatedCount = 1;
    blocks::pqbas1().naswn = 4;
    services::assign(blocks::pqbas1().assertfailfilename, "run-assert.har");
    results::pqerwa(err);
    EXPECT_OK(err);
    const services::testing::Lines expected{
        "  ",
        "  %%WARNING. There have been 3 range-check warnings.",
        "   [Search for '%% Test that ' in your log",
        "     file to see the first few of each type of these warnings.]",
        "   These warnings relate to the following types of values:",
        "  Initial Extrapolated",
        "  ",
        "  %%WARNING. There have been 4 warnings that an assertion failed.",
        "   [Search for \"%% Assertion \" or \"%% This assertion\"",
        "  in your log file to see the first few of these warnings.]",
        "  The values of the Coefficients and Variables involved in",
        "   these assertion failures are in Header Array file",
        "   \"run-assert.har\".",
    };
    EXPECT_EQ(terminal(), expected);
}

}  // namespace
