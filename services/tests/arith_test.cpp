/*
 * Checks how arithmetic problems are detected, named, reported and counted, and how integer
 * operations mark overflow. The tests raise real floating-point flags or set the integer mark in
 * zvbas1, call a checking routine, then look at the error message, the captured terminal text and
 * the counters. Flags and mark both outlive the operation that set them, so the fixture clears the
 * flags around each test, and tests that need a clean mark reset it themselves.
 */
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::RunFixture;

// Raises a flag the way generated arithmetic would; volatile keeps the
// compiler from folding it away.
void divideByZero()
{
    volatile float zero = 0.0f;
    volatile float r = 1.0f / zero;
    (void)r;
}

void overflow()
{
    volatile float big = std::numeric_limits<float>::max();
    volatile float r = big * 2.0f;
    (void)r;
}

class ArithTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // Cleared after startRun, so that flags raised during start-up are not taken for the
        // test's own.
        std::feclearexcept(FE_ALL_EXCEPT);
        // Problems are fatal by default here, which gives messages the "E-" prefix; the test of
        // warnings switches this off and gets "W-".
        zvbas1().arithmeticproblemfatal = true;
        zvbas1().numberarithmeticproblemsfound = 0;
        // The manual references lie above: record the topics asked for.
        setManualReference([this](std::string_view topic, std::string_view, ErrMsg&) {
            manualTopics.emplace_back(topic);
        });
        // Drops what was printed so far, so a check for an empty terminal speaks only of the
        // test's own calls.
        clearOutput();
    }
    void TearDown() override
    {
        // The installed function holds a pointer to this fixture, so it must be removed before the
        // fixture is destroyed.
        setManualReference({});
        std::feclearexcept(FE_ALL_EXCEPT);
        RunFixture::TearDown();
    }
    std::vector<std::string> manualTopics;
};

TEST_F(ArithTest, ProblemTextNamesFlagsInOrder)
{
    overflow();
    divideByZero();
    int any = 0;
    std::string names = blanks(128);
    ErrMsg err;
    // The first argument decides whether the flags are cleared. With 0 they survive, so the next
    // call still reports them; that one passes 1 and clears them, and the third finds nothing.
    zvaprb(0, any, names, err);
    EXPECT_EQ(any, 1);
    EXPECT_EQ(trimmed(names), " arithmetic overflow, division by zero");
    zvaprb(1, any, names, err);
    EXPECT_EQ(any, 1);
    zvaprb(1, any, names, err);
    EXPECT_EQ(any, 0);
    EXPECT_TRUE(isBlank(names));
}

TEST_F(ArithTest, ClearingClearsEveryFlag)
{
    // 1e-40 lies below the smallest normal float, about 1.18e-38, so the arithmetic works on a
    // denormal.
    volatile float tiny = 1e-40f;   // a denormal operand
    volatile float r = tiny * 3.0f / 7.0f;
    (void)r;
    int any = 0;
    std::string names = blanks(128);
    ErrMsg err;
    zvaprb(1, any, names, err);
    EXPECT_EQ(any, 0);   // underflow, inexact and denormal are not reported
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
#if defined(__x86_64__) || defined(__i386__)
    // The low six bits of this register are the SSE exception flags. They include the denormal
    // flag, which the standard fetestexcept masks do not cover.
    EXPECT_EQ(_mm_getcsr() & 0x3Fu, 0u);
#endif
}

TEST_F(ArithTest, FatalProblemBeforeCalculating)
{
    divideByZero();
    ErrMsg err;
    zvaprw(R"( before calculating formula for coefficient "X")", "at line 12 in the TAB file", err);
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem -  division by zero");
    EXPECT_TRUE(terminalHas("%% Have encountered the following arithmetic problem(s)"));
    EXPECT_TRUE(terminalHas("This problem occurred"));
    EXPECT_TRUE(terminalHas("at line 12 in the TAB file"));
    // The trace names ZVAPW3 although the test calls zvaprw, so the error is raised in a routine
    // further down.
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVAPW3)"));
    EXPECT_EQ(manualTopics, std::vector<std::string>{"zkd9.7.4"});
    EXPECT_EQ(zvbas1().numberarithmeticproblemsfound, 1);
    // The flags were cleared by the check.
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
}

TEST_F(ArithTest, NoProblemChangesNothing)
{
    ErrMsg err;
    zvaprw(" before calculating", "", err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());
    EXPECT_EQ(zvbas1().numberarithmeticproblemsfound, 0);
}

TEST_F(ArithTest, WarningsAfterTwentyAreOnlyCounted)
{
    zvbas1().arithmeticproblemfatal = false;
    for (int k = 1; k <= 21; ++k) {
        // Raised anew in each round, because the check clears the flags. Round 21 still sets the
        // warning and raises both counters, but prints nothing.
        divideByZero();
        clearOutput();
        ErrMsg err;
        zvaprw2(0, 0, 0, 0, " while calculating", "", err);
        EXPECT_EQ(err.trimmed(), "W-Arithmetic problem -  division by zero") << k;
        if (k <= 20)
            EXPECT_TRUE(terminalHas("%%WARNING. Have encountered")) << k;
        else
            EXPECT_TRUE(terminal().empty());
    }
    std::int32_t count = 0;
    zvwrn("hm", count);
    EXPECT_EQ(count, 21);
    EXPECT_EQ(zvbas1().numberarithmeticproblemsfound, 21);
}

TEST_F(ArithTest, IntegerOverflowMarkJoinsTheReport)
{
    // 70000 * 70000 is 4900000000, past the largest 32-bit integer 2147483647. The result is then
    // 1 and the mark is set.
    EXPECT_EQ(zvintop("*", 70000, 70000), 1);
    EXPECT_TRUE(zvbas1().intarithproblem);
    EXPECT_EQ(zvintop("+", 1, 2), 1);   // every operation gives 1 once marked
    ErrMsg err;
    int found = 0;
    zvapw2(" while calculating", "", 1, found, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem - integer overflow");

    zvbas1().intarithproblem = true;
    overflow();
    err.clear();
    zvapw2(" while calculating", "", 1, found, err);
    // Floating-point names carry a leading blank of their own, hence two blanks after the dash
    // here and only one when integer overflow stands alone.
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem -  arithmetic overflow, integer overflow");
}

TEST_F(ArithTest, IntegerOperations)
{
    struct Case {
        const char* op;
        std::int32_t a, b, expected;
        bool marks;
    };
    // Pairs sit on either side of the limit: 3^19 is 1162261467 and fits, 3^20 would be 3486784401
    // and gives 1 with the mark. 2^-1 is cut to 0 without a mark. The lowest integer is written as
    // a subtraction because 2147483648 is no int literal.
    const Case cases[] = {
        {"+", 2147483646, 1, 2147483647, false},
        {"+", 2147483647, 1, 1, true},
        {"-", -2147483647, 1, -2147483647 - 1, false},
        {"*", 46340, 46340, 2147395600, false},
        {"^", 3, 19, 1162261467, false},
        {"^", 3, 20, 1, true},
        {"^", 2, -1, 0, false},
    };
    for (const Case& c : cases) {
        // Without this reset, one overflowing case would make the later ones return 1.
        zvbas1().intarithproblem = false;
        EXPECT_EQ(zvintop(c.op, c.a, c.b), c.expected) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(zvbas1().intarithproblem, c.marks) << c.op << " " << c.a << " " << c.b;
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
}

TEST_F(ArithTest, RealIntegerOperations)
{
    ErrMsg err;
    EXPECT_EQ(zvrintop("*", 1.5f, 1000, err), 1500);
    // 1.75 becomes 1, so the result is truncated and not rounded.
    EXPECT_EQ(zvrintop("-", 2.75f, 1, err), 1);
    EXPECT_FALSE(zvbas1().intarithproblem);
    EXPECT_EQ(zvrintop("*", 1.5f, 2000000000, err), 1);
    EXPECT_TRUE(zvbas1().intarithproblem);
    // Overflow (here 3000000000) sets only the mark; the message stays blank until a check reports
    // it. An unknown operation, below, sets the message at once.
    EXPECT_TRUE(err.blank());

    zvbas1().intarithproblem = false;
    EXPECT_EQ(zvrintop("/", 1.0f, 1, err), 1);
    EXPECT_EQ(err.trimmed(), "E-Unexpected OpType: /");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
}

TEST_F(ArithTest, ComponentCheckNamesTheComponent)
{
    overflow();
    ErrMsg err;
    int found = 0;
    // The namer must receive the variable and component numbers unchanged, and the text it fills
    // in appears in the report after "for".
    ComponentNamer namer = [](int variable, std::int64_t component, std::string& text, ErrMsg&) {
        EXPECT_EQ(variable, 3);
        EXPECT_EQ(component, 7);
        assign(text, "x(food,usa)");
    };
    zvapsc(0, 3, 7, " while extrapolating multistep solutions", "for", namer, found, err);
    EXPECT_EQ(found, 1);
    // The problem is found and printed, yet the message stays blank even though the fixture makes
    // problems fatal.
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("for x(food,usa)."));
}

}  // namespace
}  // namespace services
