#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/newti.hpp"
#include "blocks/newtl.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "command/cmfstore.hpp"
#include "command/methods.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;

class Methods : public testing::CmfFixture {
protected:
    ErrMsg run(const Lines& lines, bool offerPath = false)
    {
        ErrMsg err = load(lines, offerPath);
        EXPECT_OK(err);
        services::zvscmf(1);
        services::zvsrec(0);
        clearOutput();
        std::int32_t recl = 0;
        pqondfMethods(1, 1, overrides, method, accuracy, recl, err);
        return err;
    }

    static std::string methodWord() { return services::trimmed(tables::hsinc1().method); }
    static std::vector<std::int32_t> steps()
    {
        const auto& m = tables::hsinc5().mstsl;
        return std::vector<std::int32_t>(m.begin(), m.begin() + pqpf1()(7));
    }
    void fresh()
    {
        SetUp();
        overrides = RunOverrides{};
        method = MethodSettings{};
    }

    RunOverrides overrides;
    MethodSettings method;
    AccuracySettings accuracy;
};

TEST_F(Methods, GraggIsTheDefaultAndExtrapolates)
{
    ASSERT_OK(run({"steps = 2 4 6 ;"}));
    EXPECT_EQ(methodWord(), "gragg");
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(method.extrapolating, 1);
    EXPECT_TRUE(terminalHas(" (Method is gragg.)"));
    EXPECT_TRUE(terminalHas(" (Extrapolating from 2, 4 and 6-step solutions.)"));
}

TEST_F(Methods, StepRulesByMethod)
{
    struct Case {
        Lines lines;
        std::string error;   // empty: accepted
    };
    const std::vector<Case> cases = {
        {{"method = midpoint ;", "steps = 3 5 ;"}, ""},
        {{"method = midpoint ;", "steps = 3 4 ;"}, "E-Step numbers inconsistent"},
        {{"method = gragg ;", "steps = 2 4 5 ;"}, "E-Step numbers inconsistent"},
        {{"method = midpoint ;", "steps = 4 4 ;"}, "E-Step numbers not in increasing order"},
        {{"method = euler ;", "steps = 3 4 ;"}, ""},
        {{"method = euler ;", "steps = 5 4 ;"}, "E-Step numbers not in increasing order"},
        {{"steps = 2 4 6 8 ;"}, "E-Too many solutions requested"},
        {{"steps = 2 x ;"}, "E-integer steps expected"},
        {{"steps = ;"}, "E-No step numbers"},
        {{"method = euler ;"}, "E-Number of steps not specified"},
        {{"steps = 2 ;", "steps = 4 ;"}, "E-Two 'STEPS =' statements"},
        {{"method = newton ;", "steps = 2 4 ;"}, "E-Newton's method and nmstsl > 1"},
        {{"method = euler ;", "newton shock = yes ;", "steps = 2 ;"}, "E - wrong method for newton shock command"},
        // Johansen's method reads no Newton statement: it leaves them unread.
        {{"method = johansen ;", "newton steps-per-euler = 1 ;"}, ""},
        // A calculation of no steps is refused wherever it comes from.
        {{"method = euler ;", "steps = 0 ;"}, "E-Number of steps less than 1"},
        {{"method = euler ;", "steps = 0 2 ;"}, "E-Number of steps less than 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back() + " " + c.lines.front());
        fresh();
        EXPECT_EQ(run(c.lines).trimmed(), c.error);
    }
}

TEST_F(Methods, NewtonWithDefaultCorrections)
{
    ASSERT_OK(run({"method = newton ;", "steps = 4 ;"}));
    EXPECT_EQ(methodWord(), "euler");
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(method.newton, 1);
    EXPECT_EQ(newtl()(4), 1);
    EXPECT_TRUE(terminalHas("   (Using default Newton steps-per-euler of 2.)"));
    EXPECT_TRUE(terminalHas(" (Each euler step followed by 2 newton corrections,"));
    EXPECT_TRUE(terminalHas("  with 4 extra newton corrections after the last step.)"));

    fresh();
    ASSERT_OK(run({"method = newton ;", "newton extra-steps-at-end = -1 ;", "steps = 4 ;"}));
    EXPECT_EQ(newti()(2), -1);

    fresh();
    EXPECT_EQ(run({"method = newton ;", "newton steps-per-euler = 1 ;", "newton extra-steps-at-end = -2 ;",
                   "steps = 4 ;"})
                  .trimmed(),
              "E-Unexpected Newton extra-steps-at-end");

    fresh();
    newtl()(3) = 1;
    EXPECT_EQ(run({"method = newton ;", "steps = 4 ;"}).trimmed(), "E-NWT not needed with method=newton");
}

TEST_F(Methods, AutomaticAccuracyDefaults)
{
    ASSERT_OK(run({"automatic accuracy = yes ;"}));
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(pqpf1()(2), 2);
    EXPECT_TRUE(terminalHas("(Setting 2 subintervals initially, by default.)"));

    fresh();
    EXPECT_EQ(run({"automatic accuracy = yes ;", "steps = 2 4 ;"}).trimmed(), "E-Unexpected number of steps specified");
    fresh();
    EXPECT_EQ(run({"automatic accuracy = yes ;", "method = johansen ;"}).trimmed(),
              "E-Johansen and auto accuracy inconsistent");
}

TEST_F(Methods, CommandLineOverrides)
{
    overrides.method.stepsGiven = 1;
    services::assign(overrides.method.steps, "3,5");
    EXPECT_EQ(run({"method = euler ;"}).trimmed(), "E-Number of steps not specified");

    fresh();
    overrides.method.stepsGiven = 1;
    services::assign(overrides.method.steps, "3,5");
    ASSERT_OK(run({"method = euler ;", "steps = 2 ;"}));
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(terminalHas(" [Steps set as 3,5 (from command line).]"));

    fresh();
    overrides.method.stepsGiven = 1;
    services::assign(overrides.method.steps, "0,2");
    EXPECT_FALSE(run({"method = euler ;", "steps = 2 ;"}).blank());

    fresh();
    overrides.method.calculationsGiven = 1;
    services::assign(overrides.method.calculations, "23");
    ASSERT_OK(run({"steps = 2 4 6 ;"}));
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{4, 6}));
    EXPECT_TRUE(terminalHas(" [Doing 4 and 6-step solutions (from command line).]"));

    fresh();
    overrides.method.calculationsGiven = 1;
    services::assign(overrides.method.calculations, "2");
    EXPECT_EQ(run({"steps = 2 4 6 ;", "subintervals = 2 ;"}).trimmed(), "E-Subinterval/steps problem");
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{4}));

    // Only calculations that were given can be chosen.
    for (const std::string value : {"3", "13", "23", "4", "21"}) {
        SCOPED_TRACE(value);
        fresh();
        overrides.method.calculationsGiven = 1;
        services::assign(overrides.method.calculations, value);
        EXPECT_EQ(run({"steps = 2 4 ;"}).trimmed(), "E-Unexpected value after \"msc=\" on command line:" + value);
    }

    fresh();
    overrides.method.methodGiven = 1;
    services::assign(overrides.method.method, "xyz");
    ASSERT_OK(run({"steps = 2 4 6 ;"}));
    EXPECT_EQ(methodWord(), "euler");
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(terminalHas(" (Using Johansen's method.)"));

    fresh();
    overrides.method.subintervalsGiven = 1;
    overrides.method.subintervals = 3;
    ASSERT_OK(run({"steps = 2 4 ;", "subintervals = 5 ;"}));
    EXPECT_EQ(pqpf1()(2), 3);
    EXPECT_TRUE(terminalHas("[Using 3 subintervals (command line)]"));
}

TEST_F(Methods, PathRunsOverSeveralSubintervals)
{
    ASSERT_OK(run({"method = path ;", "subintervals = 10 ;"}, true));
    EXPECT_EQ(methodWord(), "path");
    EXPECT_EQ(steps(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(method.extrapolating, 0);
    EXPECT_TRUE(terminalHas(" (Number of subintervals is 10.)"));
    finishMethodAfterFiles(method);
    EXPECT_EQ(pqpf1()(2), 10);

    fresh();
    ASSERT_OK(run({"method = euler ;", "steps = 3 ;"}));
    pqpf1()(2) = 7;
    finishMethodAfterFiles(method);
    EXPECT_EQ(pqpf1()(2), 1);
}

TEST_F(Methods, StartChecks)
{
    ErrMsg err = load({"steps = 2 ;"});
    services::zvscmf(0);
    std::int32_t recl = 0;
    pqondfMethods(1, 1, overrides, method, accuracy, recl, err);
    EXPECT_EQ(err.trimmed(), "E-Must use Command file");

    fresh();
    EXPECT_EQ(run({"steps = 2 ;", "BCV file = a.bcv ;"}).trimmed(), "E-BCV files no longer produced");
}

TEST_F(Methods, NewtonCorrectionsPerPass)
{
    NewtonPass state;
    state.equations = 1;
    state.newton = 1;
    state.simulating = 1;
    state.method = "euler ";
    state.pass = 4;
    std::int32_t passes = 4;
    int thisPass = 0;
    char kind = ' ';
    std::int32_t corrections = 0;
    ErrMsg err;
    pqnewt(state, thisPass, kind, corrections, passes, err);
    EXPECT_EQ(thisPass, 1);
    EXPECT_EQ(kind, 'c');
    EXPECT_EQ(corrections, 6);
    EXPECT_EQ(passes, 10);

    state.extrapolationPass = 1;
    pqnewt(state, thisPass, kind, corrections, passes, err);
    EXPECT_EQ(thisPass, 0);
    EXPECT_EQ(kind, 'n');

    state.extrapolationPass = 0;
    newtl()(1) = 1;
    typeLines({"c", "-2"});
    pqnewt(state, thisPass, kind, corrections, passes, err);
    ASSERT_OK(err);
    EXPECT_EQ(kind, 'c');
    EXPECT_EQ(corrections, 0);

    state.method = "gragg";
    pqnewt(state, thisPass, kind, corrections, passes, err);
    EXPECT_EQ(err.trimmed(), "E - Newton solution needs Euler method");
}

// A bad value is shown where it stands, after the whole key with its "=".
TEST_F(Methods, ABadSubintervalCountIsMarkedAfterTheWholeKey)
{
    EXPECT_EQ(run({"steps = 2 4 ;", "subintervals = x ;"}).trimmed(), "E-Expected integer in Command file statement");
    EXPECT_TRUE(terminalHas(R"(Expected integer after "subintervals =".)")) << terminalText();
    EXPECT_EQ(markedWord(), "x") << terminalText();
}

}  // namespace
}  // namespace command
