/*
 * Runs command-file statements through pqondfMethods and checks the accuracy choices that come out
 * of it. A test hands its statements to run, then reads the results from three places: the
 * settings member and the shared blocks pqrcw1 and pqrcw2. Values from the command line are put
 * into overrides before run is called. A test that runs more than once calls fresh in between,
 * because the loaded statements and the blocks are shared state.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/accuracy.hpp"
#include "command/cmfstore.hpp"
#include "command/methods.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/runcontrol.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;

class Accuracy : public testing::CmfFixture {
protected:
    // An error from load is reported but does not stop the call, and err is handed on to
    // pqondfMethods. The method settings and recl are local and dropped, so a test can look only
    // at settings, the shared blocks, the terminal text and the returned error.
    ErrMsg run(const Lines& lines, int simulating = 1)
    {
        ErrMsg err = load(lines);
        EXPECT_OK(err);
        services::zvscmf(1);
        services::zvsrec(0);
        // Cleared after loading, so the terminal checks see just what pqondfMethods itself writes.
        clearOutput();
        std::int32_t recl = 0;
        MethodSettings method;
        pqondfMethods(0, simulating, overrides, method, settings, recl, err);
        return err;
    }
    // Repeats the fixture's set-up inside one test and drops the command-line values. The settings
    // member is not reset and still holds what the previous run left.
    void fresh()
    {
        SetUp();
        overrides = RunOverrides{};
    }

    RunOverrides overrides;
    AccuracySettings settings;
};

TEST_F(Accuracy, AutomaticAccuracyWithItsDefaults)
{
    ASSERT_OK(run({"automatic accuracy = yes ;"}));
    EXPECT_EQ(pqrcw1().automaticAccuracy, 1);
    EXPECT_EQ(settings.figures, 4);
    EXPECT_FLOAT_EQ(settings.percent, 80.0f);
    EXPECT_EQ(settings.criterion, 'd');
    EXPECT_FLOAT_EQ(settings.minSubintervalLength, 1.0e-6f);
    EXPECT_EQ(settings.minSubintervalFails, 's');
    EXPECT_EQ(pqrcw2().updatedValues, 'b');
    EXPECT_EQ(pqrcw2().initialValues, 'y');
    // The two pieces without a closing bracket stop before the number, so the check does not
    // depend on how a real value is printed.
    for (const std::string line :
         {"(Using default accuracy figures value of 4.)", "(Using default accuracy criterion DATA.)",
          "(Will STOP - the default - if minimum subinterval length fails.)", "(Using default accuracy percent value of",
          "(Using default minimum subinterval length of", "(Will range test initial values.)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

TEST_F(Accuracy, WithoutAutomaticAccuracyRangeTestsOnlyWarn)
{
    ASSERT_OK(run({"steps = 2 4 6 ;", "minimum subinterval fails = continue ;"}));
    EXPECT_EQ(pqrcw1().automaticAccuracy, 0);
    // Both range tests come out as 'w' here, where automatic accuracy gives 'b' and 'y'.
    EXPECT_EQ(pqrcw2().updatedValues, 'w');
    EXPECT_EQ(pqrcw2().initialValues, 'w');
    // Not read without automatic accuracy.
    EXPECT_FALSE(zvcm().taken(2));
    // The statement asks for continue, yet the setting is still 's'.
    EXPECT_EQ(settings.minSubintervalFails, 's');

    fresh();
    ASSERT_OK(run({"range test initial values = no ;"}, 0));
    EXPECT_EQ(pqrcw2().initialValues, 'n');
}

TEST_F(Accuracy, CommandLineAutomaticAccuracyWins)
{
    overrides.accuracy.automaticAccuracy = 1;
    overrides.accuracy.criterionGiven = 1;
    // The criterion is given as a word with a capital, and the setting keeps its first letter in
    // lower case: "Both" becomes 'b'.
    services::assign(overrides.accuracy.criterion, "Both");
    ASSERT_OK(run({"automatic accuracy = no ;"}));
    EXPECT_EQ(pqrcw1().automaticAccuracy, 1);
    EXPECT_EQ(settings.criterion, 'b');
    EXPECT_TRUE(terminalHas("[Doing automatic accuracy (command line)]"));
}

TEST_F(Accuracy, ValuesAndTheirBounds)
{
    // The statement is run after "automatic accuracy = yes ;", since some are not read without it.
    // An empty error means the value is accepted.
    struct Case {
        std::string statement;
        std::string error;
    };
    // The rows sit on or near the limits: 6 figures pass while 0 and 7 fail, and a percent or a
    // length of exactly 0 passes. BOTH shows that capitals are accepted, and soln that a shortened
    // word is not.
    const std::vector<Case> cases = {
        {"accuracy figures = 6 ;", ""},
        {"accuracy figures = 7 ;", "E-Unexpected Accuracy figures"},
        {"accuracy figures = 0 ;", "E-Unexpected Accuracy figures"},
        {"accuracy percent = 0 ;", ""},
        {"accuracy percent = 100.5 ;", "E-Unexpected Accuracy percent"},
        {"minimum subinterval length = 0 ;", ""},
        {"minimum subinterval length = -1 ;", "E-Unexpected Min subinterval length"},
        {"accuracy criterion = solution ;", ""},
        {"accuracy criterion = soln ;", "E-Unexpected accuracy criterion"},
        {"minimum subinterval fails = stop ;", ""},
        {"minimum subinterval fails = halt ;", "E-Unexpected min subint fails value"},
        {"range test updated values = BOTH ;", ""},
        {"range test updated values = yes ;", "E-Unexpected range test upd values"},
        {"range test initial values = updated ;", "E-Unexpected range test initial values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        fresh();
        EXPECT_EQ(run({"automatic accuracy = yes ;", c.statement}).trimmed(), c.error);
    }
}

// A bad value is shown where it stands, after the whole key with its "=".
TEST_F(Accuracy, ABadValueIsMarkedAfterTheWholeKey)
{
    EXPECT_EQ(run({"automatic accuracy = yes ;", "accuracy figures = x ;"}).trimmed(),
              "E-Expected integer in Command file statement");
    EXPECT_TRUE(terminalHas(R"(Expected integer after "accuracy figures =".)")) << terminalText();
    // The marker has to stand under the value and not under a word of the two-word key.
    EXPECT_EQ(markedWord(), "x") << terminalText();
    fresh();
    EXPECT_EQ(run({"automatic accuracy = yes ;", "accuracy percent = x ;"}).trimmed(),
              "E-Expected real number in Command file statement");
    EXPECT_TRUE(terminalHas(R"(Expected real number after "accuracy percent =".)")) << terminalText();
    EXPECT_EQ(markedWord(), "x") << terminalText();
}

}  // namespace
}  // namespace command
