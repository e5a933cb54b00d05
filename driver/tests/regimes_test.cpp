// The regimes that re-enter the loops, from prepared run states with toy
// drivers and the real subsystems: automatic accuracy (completion of the
// simulation, acceptance, the redo and its test options, the stop at the
// minimum length) and Newton corrections (the re-entry, the versions the
// updates write, the count of corrections).  The logs are golden: one
// line per stage entered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/cplog4.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/options.hpp"
#include "driver/tests/support/passbodyrun.hpp"

namespace driver {
namespace {

TEST(AutomaticAccuracyDecisions, CompletionWithinTwoToTheMinus21)
{
    EXPECT_TRUE(completesSimulation(1.0));
    EXPECT_TRUE(completesSimulation(0.9999996));
    EXPECT_TRUE(completesSimulation(kAutomaticCompletion));
    EXPECT_FALSE(completesSimulation(0.9999994));
    EXPECT_FALSE(completesSimulation(0.5));
}

TEST(AutomaticAccuracyDecisions, TestOptionsFromTheOptionWords)
{
    OptionSettings s;
    s.aaflsi = true;
    s.aaflsiValue = 2;
    multistep::AccuracyTestOptions t = accuracyTestOptions(s);
    EXPECT_TRUE(t.subinterval);
    EXPECT_EQ(t.subintervalNumber, 2);
    EXPECT_FALSE(t.attempt);
    EXPECT_FALSE(t.last);
    s.aaflsiAll = true;   // "-aaflsia=2"
    s.aafllast = true;
    t = accuracyTestOptions(s);
    EXPECT_FALSE(t.subinterval);
    EXPECT_TRUE(t.attempt);
    EXPECT_EQ(t.attemptNumber, 2);
    EXPECT_TRUE(t.last);
    EXPECT_FALSE(t.subintervalUsed || t.lastUsed);
}

// A run under automatic accuracy whose subintervals hold no calculation
// (bound 0), so that each attempt goes from its body straight to its end
// and the acceptance decides alone.  Automatic accuracy is in force but
// not marked as asked for (cplog4), so that the end of the simulation does
// not write a solution this bare run has not got.
class Regimes : public testing::PassBodyFixture {
protected:
    void SetUp() override
    {
        PassBodyFixture::SetUp();
        blocks::pqrcw1().automaticAccuracy = 1;
        run.multiStepBound = 0;
        run.switches.finalUpdates = 0;
    }
    // The log from `from`, one line per stage: its name, KSINT, the pass
    // counter and the entry count.
    std::vector<std::string> logFrom(Stage from)
    {
        return PassBodyFixture::logFrom(from, [](const Transition& t) {
            return std::to_string(t.ksint) + " " + std::to_string(t.passCounter) + " " + std::to_string(t.entryCount);
        });
    }
};

// The subinterval whose end fraction is within 2^-21 of the end is the
// last one: it ends the simulation at once.  One just outside it leaves a
// last sliver, which the next subinterval does.
TEST_F(Regimes, AnEndFractionWithinRoundingCompletesTheSimulation)
{
    struct Case {
        double end;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0.9999996,
         {"subinterval body 1 1 0", "multi-step head 1 1 1", "subinterval tail 1 1 1", "normal end 1 1 1"}},
        {0.9999994,
         {"subinterval body 1 1 0", "multi-step head 1 1 1", "subinterval tail 1 1 1", "subinterval head 1 1 1",
          "subinterval body 2 1 1", "multi-step head 2 1 2", "subinterval tail 2 1 2", "normal end 2 1 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        blocks::pqpf1()(1) = 1;
        run.subintervalRuns = 0;
        run.fractions = {0.5, c.end - 0.5, c.end};
        err.clear();
        EXPECT_EQ(logFrom(Stage::subintervalBody), c.log) << err.trimmed();
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(run.fractions.done, 1.0);
        EXPECT_EQ(blocks::pqpf1()(2), blocks::pqpf1()(1));
    }
}

// "-aaflsi=1", "-aaflsia=1" and "-aafllast" each reject the first attempt
// of a one-subinterval run whatever its accuracy; the redo keeps the
// number, is entry 2 and is accepted at the shorter length, so that a
// second subinterval completes the simulation.
TEST_F(Regimes, ARedoAtEntryCountTwo)
{
    struct Case {
        const char* word;
        bool all, last;
        const char* said;
    };
    const Case cases[] = {
        {"-aaflsi=1", false, false, "[This subinterval deemed not sufficiently accurate (command line).]"},
        {"-aaflsia=1", true, false, "[This subinterval deemed not sufficiently accurate (command line).]"},
        {"-aafllast", false, true, "not sufficiently accurate (command line).]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        run.options = {};
        run.options.aaflsi = !c.last;
        run.options.aaflsiAll = c.all;
        run.options.aaflsiValue = 1;
        run.options.aafllast = c.last;
        run.accuracyTests = accuracyTestOptions(run.options);
        run.failureTestsDone = {};
        blocks::pqpf1()(1) = 1;
        run.subintervalRuns = 0;
        run.fractions = {0.0, 1.0, 1.0};
        err.clear();
        clearOutput();
        EXPECT_EQ(logFrom(Stage::subintervalBody),
                  (std::vector<std::string>{"subinterval body 1 1 0", "multi-step head 1 1 1", "subinterval tail 1 1 1",
                                            "subinterval body 1 1 1", "multi-step head 1 1 2", "subinterval tail 1 1 2",
                                            "subinterval head 1 1 2", "subinterval body 2 1 2", "multi-step head 2 1 3",
                                            "subinterval tail 2 1 3", "normal end 2 1 3"}))
            << err.trimmed();
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_TRUE(said("+++>  Redoing subinterval number 1.")) << terminalText();
        EXPECT_TRUE(said(c.said)) << terminalText();
        EXPECT_EQ(run.failureTestsDone.aafllast, c.last);
        EXPECT_EQ(run.fractions.done, 1.0);
        EXPECT_EQ(blocks::pqpf1()(2), 2);
    }
}

// The redo may keep the first pass's equations unless debug switch 74
// says not, the subinterval's nonzeros outgrew the arrays, or the model
// has complementarities; and only when the solve can read them back from
// the run's Equations file, which holds subinterval 1's first attempt.
TEST_F(Regimes, WhenARedoKeepsTheFirstPassEquations)
{
    struct Case {
        const char* what;
        bool complementarities;
        int equationsFile;
        std::int32_t ksint;
        bool keeps;
    };
    const Case cases[] = {{"plain", false, 1, 1, true},
                          {"complementarities", true, 1, 1, false},
                          {"no Equations file", false, 0, 1, false},
                          {"a later subinterval", false, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.complementarities = c.complementarities;
        run.files.saveEquations = c.equationsFile;
        blocks::pqpf1()(1) = c.ksint;
        run.redoReuse = !c.keeps;   // what an earlier redo left
        run.options.aaflsi = true;
        run.options.aaflsiValue = c.ksint;
        run.accuracyTests = accuracyTestOptions(run.options);
        run.fractions = {0.0, 1.0, 1.0};
        run.multiStepBound = 1;
        blocks::pqpf1()(6) = 2;   // the calculation just ended
        run.calculationTrips = 1;
        run.transitions.clear();
        err.clear();
        // From the tail: the rejection, the redo line, the body.
        (void)stagesFrom(Stage::subintervalTail);
        ASSERT_GE(names.size(), 3u) << err.trimmed();
        EXPECT_EQ(names[1], "subinterval body");
        EXPECT_EQ(run.redoReuse, c.keeps);
        if (c.equationsFile == 0 || c.ksint != 1) continue;
        // The redo's first pass: kept equations skip its reads, formulas
        // and equations and go to the solve.
        ASSERT_GE(names.size(), 8u) << err.trimmed();
        EXPECT_EQ(names[6], "reads and formulas");
        EXPECT_EQ(names[7], c.keeps ? "after equations" : "extra statements");
    }
}

// The range tests are armed again at every entry of the subinterval body.
// Left failed from an earlier attempt, every attempt after it would count
// as failed: here, at the minimum length, the run would stop for lack of
// accuracy instead of accepting the subinterval.
TEST_F(Regimes, ARedoStartsWithItsRangeTestsPassed)
{
    run.rangeTestsPassed = false;
    run.continueSubinterval = false;
    run.accuracy.minSubintervalLength = 1.0f;
    run.subintervalRuns = 1;
    run.fractions = {0.0, 1.0, 1.0};
    EXPECT_EQ(logFrom(Stage::subintervalBody),
              (std::vector<std::string>{"subinterval body 1 1 1", "multi-step head 1 1 2", "subinterval tail 1 1 2",
                                        "normal end 1 1 2"}))
        << err.trimmed();
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_TRUE(run.rangeTestsPassed);
    EXPECT_EQ(run.accuracyVerdict.accepted, 1);
}

// A subinterval that failed at its minimum length stops the run for lack
// of accuracy (a callee's error: exit code 1), never redoes it.
TEST_F(Regimes, InsufficientAccuracyAtTheMinimumLength)
{
    run.continueSubinterval = false;
    run.accuracy.minSubintervalLength = 1.0f;
    run.fractions = {0.0, 1.0, 1.0};
    EXPECT_EQ(logFrom(Stage::subintervalTail),
              (std::vector<std::string>{"subinterval tail 1 1 1", "error exit 1 1 1"}));
    EXPECT_EQ(err.trimmed(), "E-Insufficient accuracy");
    EXPECT_EQ(failure, Failure::callee);
    EXPECT_TRUE(said("Stopping since this subinterval not ok yet it has")) << terminalText();
}

// "-csiflud=1,1": after the last pass of calculation 1 of subinterval 1
// the subinterval is redone, once; the redo is accepted.
TEST_F(Regimes, TheCsifludOptionForcesOneRedo)
{
    run.options.csiflud = true;
    run.options.csifludKsint = 1;
    run.options.csifludKmstsl = 1;
    run.switches.finalUpdates = 1;
    run.fractions = {0.0, 1.0, 1.0};
    EXPECT_EQ(logFrom(Stage::updates),
              (std::vector<std::string>{"updates 1 1 1", "end of step 1 1 1", "subinterval tail 1 1 1",
                                        "subinterval body 1 1 1", "multi-step head 1 1 2", "subinterval tail 1 1 2",
                                        "subinterval head 1 1 2", "subinterval body 2 1 2", "multi-step head 2 1 3",
                                        "subinterval tail 2 1 3", "normal end 2 1 3"}))
        << err.trimmed();
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(calls, (std::vector<std::string>{"M00028 code=2", "M00029", "M00030"}));
    EXPECT_TRUE(said("[CONTSI,RTSIOK set false after this KMSTSL (command line).]")) << terminalText();
    EXPECT_TRUE(run.failureTestsDone.csiflud);
    EXPECT_TRUE(said("+++>  Redoing subinterval number 1."));
}

// "-csifludexsi=1": after the updated data of subinterval 1 the range
// tests fail once; the redo is accepted.
TEST_F(Regimes, TheCsifludexsiOptionForcesOneRedo)
{
    run.options.csifludexsi = true;
    run.options.csifludexsiValue = 1;
    run.switches.finalUpdates = 1;
    run.fractions = {0.0, 1.0, 1.0};
    // The option acts only when automatic accuracy was asked for; the end
    // of such a simulation writes the solution this bare run has not got,
    // so the log is compared up to the second attempt's end.
    blocks::cplog4().automaticAccuracy = 1;
    std::vector<std::string> log = logFrom(Stage::subintervalTail);
    ASSERT_GE(log.size(), 5u) << err.trimmed();
    log.resize(5);
    EXPECT_EQ(log, (std::vector<std::string>{"subinterval tail 1 1 1", "subinterval body 1 1 1", "multi-step head 1 1 2",
                                             "subinterval tail 1 1 2", "subinterval head 1 1 2"}));
    EXPECT_TRUE(said("[CONTSI,RTSIOK set false after PQUDEX (command line).]")) << terminalText();
    EXPECT_TRUE(run.failureTestsDone.csifludexsi);
}

// The "path" method under automatic accuracy goes from the updates to the
// acceptance of the subinterval, until the acceptance has let the last
// subinterval through.
TEST_F(Regimes, PathUpdatesWaitForTheAcceptance)
{
    tables::hsinc1().method = services::padded("path", 6);
    struct Case {
        std::int32_t accepted;
        double end;
        bool updates;
    };
    const Case cases[] = {{0, 1.0, false}, {1, 0.5, false}, {1, 1.0, true}};
    run.switches.finalUpdates = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accepted * 10 + static_cast<int>(c.end));
        run.accuracyVerdict.accepted = c.accepted;
        run.fractions = {c.end - 0.5, 0.5, c.end};
        // Minimum length reached: the acceptance stops the run at once.
        run.accuracy.minSubintervalLength = 1.0f;
        calls.clear();
        run.transitions.clear();
        err.clear();
        (void)stagesFrom(Stage::updates);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[1], c.updates ? "end of step" : "subinterval tail") << err.trimmed();
        EXPECT_EQ(calls.empty(), !c.updates);
    }
}

// Newton corrections without automatic accuracy.
class Newton : public testing::PassBodyFixture {
protected:
    void SetUp() override
    {
        PassBodyFixture::SetUp();
        run.newton = true;
        run.switches.finalUpdates = 1;
    }
};

// The updates of a run with Newton corrections: the Euler pass and the
// corrections alternate the versions by the pass counter, and the last
// correction (not the Euler pass) writes the final version.
TEST_F(Newton, UpdateVersionsFollowThePassCounter)
{
    struct Case {
        std::int32_t counter;
        std::string code;
    };
    // One Euler pass followed by two corrections: three passes counted.
    run.pass.passes = 3;
    const Case cases[] = {{1, "3"}, {2, "4"}, {3, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        calls.clear();
        run.pass.passCount = c.counter;
        run.newtonMark = 'c';
        run.newtonCorrections = 0;   // no re-entry: the end of the step goes on
        err.clear();
        run.transitions.clear();
        (void)stagesFrom(Stage::updates);
        ASSERT_FALSE(calls.empty()) << err.trimmed();
        EXPECT_EQ(calls.front(), "M00028 code=" + c.code);
    }
}

// With corrections outstanding the end of the step announces one and
// re-enters the pass at its per-pass switches with the counter raised,
// reading the next column; a correction that ends with none outstanding
// is an internal error.
TEST_F(Newton, TheReentryAndItsCount)
{
    run.newtonMark = 'c';
    run.newtonCorrections = 2;
    run.newtonSteps = 0;
    run.closureDone = run.shocksDone = true;
    run.transitions.clear();
    (void)stagesFrom(Stage::endOfStep);
    ASSERT_GE(names.size(), 3u) << err.trimmed();
    EXPECT_EQ(names[0], "end of step");
    EXPECT_EQ(names[1], "Newton re-entry");
    EXPECT_EQ(names[2], "reads and formulas");
    EXPECT_EQ(run.transitions[1].passCounter, 2);
    EXPECT_EQ(run.transitions[1].passNumber, 1);
    EXPECT_EQ(run.newtonMark, 'n');
    EXPECT_EQ(run.newtonCorrections, 2);
    EXPECT_EQ(run.pass.dataVersion, 3);
    EXPECT_NE(terminalText().find("---> Beginning Newton correction step number 1 after 1 Euler steps."),
              std::string::npos)
        << terminalText();

    // The second correction's end counts one off and re-enters; the
    // third's finds none outstanding.
    struct Case {
        std::int32_t outstanding;
        std::string next;
        std::string message;
    };
    const Case cases[] = {{2, "Newton re-entry", ""}, {0, "error exit", "E-Expect NEWTCA > 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outstanding);
        run.newtonMark = 'n';
        run.newtonCorrections = c.outstanding;
        run.pass.passCount = 2;
        err.clear();
        failure = Failure::callee;
        run.transitions.clear();
        (void)stagesFrom(Stage::endOfStep);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[1], c.next);
        if (c.message.empty()) {
            EXPECT_EQ(run.newtonCorrections, 1);
            EXPECT_EQ(run.transitions[1].passCounter, 3);
        } else {
            EXPECT_EQ(err.trimmed(), c.message);
            EXPECT_EQ(failure, Failure::internal);
        }
    }
}

// Every pass set-up asks for the pass's Newton treatment afresh: the
// letter a correction left is not carried into the next pass.
TEST_F(Newton, TheActionLetterIsAskedAtEveryPassSetUp)
{
    run.newton = false;   // Newton's method not asked for: usual shocks, no corrections
    run.equations = true;
    run.newtonMark = 'n';
    run.newtonCorrections = 3;
    run.passNumber = 2;
    run.pass.passCount = 1;
    run.transitions.clear();
    (void)stagesFrom(Stage::passSetUp);
    EXPECT_EQ(run.newtonMark, 'u') << err.trimmed();
    EXPECT_EQ(run.newtonCorrections, 0);
    EXPECT_EQ(run.pass.passCount, 2);
}

// The per-pass switches of a model with "$del_Newton": its Newton error
// terms cleared, and its submatrices done under Newton's method or when
// this pass reports the errors, else not.
TEST_F(Newton, TheNewtonVariableAtTheReentry)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    ASSERT_TRUE(m1.smnd.allocate({2}, '?'));
    ASSERT_TRUE(m5.newterr.allocate({3}, 7.0f));
    run.delnewtl = 1;
    run.delnewti = 2;
    struct Case {
        bool newton;
        std::int32_t reportAllStages;
        bool report;
        char smnd;
    };
    const Case cases[] = {{true, 0, false, 'y'}, {false, 1, true, 'y'}, {false, 0, false, 'n'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.smnd) + (c.newton ? " newton" : ""));
        run.newton = c.newton;
        blocks::newtrptlog()(4) = c.reportAllStages;
        m1.smnd(2) = '?';
        m5.newterr.fill(7.0f);
        run.pass.passCount = 2;
        run.transitions.clear();
        err.clear();
        (void)stagesFrom(Stage::newtonReentry);
        EXPECT_EQ(m1.smnd(2), c.smnd);
        EXPECT_EQ(m1.smnd(1), '?');
        EXPECT_EQ(run.newtonReport, c.report);
        EXPECT_EQ(m5.newterr(1), 0.0f);
        EXPECT_EQ(m5.newterr(3), 0.0f);
    }
}

}  // namespace
}  // namespace driver
