// The decisions of the run loops that depend on their inputs alone (the
// passes of each iteration of the multi-step loop, the data-file column a
// pass reads, the per-pass switches, the first nonzero sizes), the names
// the transition log uses, and the loop control of a simulating program.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "blocks/pqpf1.hpp"
#include "blocks/pqprei.hpp"
#include "driver/mainprogram.hpp"
#include "driver/runloop.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

// The passes of every iteration of the multi-step loop of one subinterval,
// "p" for a calculation of p passes, "x" for the extrapolation pass.
std::vector<std::string> iterations(std::int32_t nmstsl, std::vector<std::int32_t> steps, bool gragg,
                                    bool extrapolate)
{
    std::vector<std::string> out;
    const std::int32_t bound = nmstsl + 1;   // the run forms equations and the program simulates
    for (std::int32_t k = 1; k <= bound; ++k) {
        CalculationShape s;
        s.equations = true;
        s.simulates = true;
        s.extrapolate = extrapolate;
        s.kmstsl = k;
        s.bound = bound;
        s.nmstsl = nmstsl;
        s.steps = k <= static_cast<std::int32_t>(steps.size()) ? steps[static_cast<std::size_t>(k - 1)] : 0;
        s.gragg = gragg;
        const CalculationPasses c = calculationPasses(s);
        out.push_back(c.isextp != 0 ? "x" : std::to_string(c.passes));
    }
    return out;
}

TEST(RunLoopDecisions, PassesOfEachIterationOfTheMultiStepLoop)
{
    // One calculation of 4 Euler steps: passes 1 to 4, then the one-pass
    // iteration that takes the results.
    EXPECT_EQ(iterations(1, {4}, false, false), (std::vector<std::string>{"4", "1"}));
    // Johansen: one step, then the take-results pass.
    EXPECT_EQ(iterations(1, {1}, false, false), (std::vector<std::string>{"1", "1"}));
    // Three calculations extrapolated: four iterations, the fourth the
    // extrapolation pass.
    EXPECT_EQ(iterations(3, {2, 4, 6}, false, true), (std::vector<std::string>{"2", "4", "6", "x"}));
    // Gragg has one pass more than steps.
    EXPECT_EQ(iterations(1, {2}, true, false), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(iterations(3, {2, 4, 6}, true, true), (std::vector<std::string>{"3", "5", "7", "x"}));
}

TEST(RunLoopDecisions, OnePassWithoutEquationsOrSimulation)
{
    struct Case {
        bool equations, simulates, extrapolate, postSimulation;
        std::int32_t kmstsl, bound, passes, isextp;
    };
    const Case cases[] = {
        {false, true, true, false, 4, 4, 1, 0},   // no equations: never the extrapolation pass
        {true, false, true, false, 4, 4, 1, 0},   // a data program
        {true, true, true, true, 4, 4, 1, 0},     // the post-simulation job never extrapolates
        {true, true, true, false, 4, 4, 1, 1},
        {true, true, true, false, 3, 4, 6, 0},
    };
    for (const Case& c : cases) {
        CalculationShape s;
        s.equations = c.equations;
        s.simulates = c.simulates;
        s.extrapolate = c.extrapolate;
        s.postSimulation = c.postSimulation;
        s.kmstsl = c.kmstsl;
        s.bound = c.bound;
        s.nmstsl = 3;
        s.steps = 6;
        const CalculationPasses got = calculationPasses(s);
        EXPECT_EQ(got.passes, c.passes) << c.equations << c.simulates << c.postSimulation << c.kmstsl;
        EXPECT_EQ(got.isextp, c.isextp) << c.equations << c.simulates << c.postSimulation << c.kmstsl;
    }
}

// Pass 1 of a later subinterval reads the version its previous subinterval
// wrote (8 or 9 by parity); later passes alternate 3 and 4, so a Newton
// correction step alternates too.
TEST(RunLoopDecisions, DataFileColumnOfAPass)
{
    struct Case {
        bool preliminary;
        std::int32_t counter, ksint, column;
    };
    const Case cases[] = {
        {true, 0, 1, 1}, {false, 1, 1, 1}, {false, 1, 2, 8}, {false, 1, 3, 9}, {false, 1, 4, 8},
        {false, 2, 1, 3}, {false, 3, 1, 4}, {false, 4, 3, 3}, {false, 5, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readColumn(c.preliminary, c.counter, c.ksint), c.column)
            << c.preliminary << " counter " << c.counter << " subinterval " << c.ksint;
}

TEST(RunLoopLog, EveryStageHasItsOwnName)
{
    std::set<std::string> names;
    for (int i = 0; i < kStageCount; ++i) {
        const std::string name(stageName(static_cast<Stage>(i)));
        EXPECT_NE(name, "?") << i;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

TEST(RunLoopLog, EndsCarryTheirEntry)
{
    EXPECT_EQ(errorEntry(Failure::callee), ErrorEntry::common);
    EXPECT_EQ(errorEntry(Failure::found), ErrorEntry::mainProgram);
    EXPECT_EQ(errorEntry(Failure::internal), ErrorEntry::internal);
    Transition t;
    t.stage = Stage::errorExit;
    t.ksint = 2;
    t.kmstsl = 1;
    t.passNumber = 3;
    t.passCounter = 4;
    t.entryCount = 2;
    t.errorEntry = ErrorEntry::internal;
    EXPECT_EQ(formatTransition(t), "error exit ksint=2 kmstsl=1 pass=3 counter=4 isextp=0 entries=2 entry=internal");
    t.stage = Stage::normalEnd;
    t.normalEntry = NormalEntry::servantStop;
    EXPECT_EQ(formatTransition(t), "normal end ksint=2 kmstsl=1 pass=3 counter=4 isextp=0 entries=2 entry=servant stop");
    t.stage = Stage::passTail;
    EXPECT_EQ(formatTransition(t), "pass tail ksint=2 kmstsl=1 pass=3 counter=4 isextp=0 entries=2");
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

TEST(RunLoopDecisions, KeepZeroCoefficients)
{
    // Pass 1 follows IZ1, later passes and Newton steps KZ2; the
    // preliminary pass keeps what there was.
    EXPECT_EQ(keepZeroCoefficients(1, 7, 1, 0), 1);
    EXPECT_EQ(keepZeroCoefficients(1, 7, 0, 1), 0);
    EXPECT_EQ(keepZeroCoefficients(2, 7, 1, 0), 0);
    EXPECT_EQ(keepZeroCoefficients(5, 7, 0, 1), 1);
    EXPECT_EQ(keepZeroCoefficients(0, 7, 1, 1), 7);
}

TEST(RunLoopDecisions, EchoOfAPass)
{
    struct Case {
        const char* name;
        bool simulates, preliminary, postSimulation, servant;
        std::int32_t counter, kmstsl, entries;
        bool echoAll, echo;
    };
    const Case cases[] = {
        {"preliminary", true, true, false, false, 0, 1, 1, false, true},
        {"post-simulation pass", true, false, true, false, 2, 1, 1, false, true},
        {"first pass of the run", true, false, false, false, 1, 1, 1, false, true},
        {"pass 2", true, false, false, false, 2, 1, 1, false, false},
        {"pass 1 of calculation 2", true, false, false, false, 1, 2, 1, false, false},
        {"servant's pass 1 of calculation 2", true, false, false, true, 1, 2, 1, false, true},
        {"redone subinterval", true, false, false, false, 1, 1, 2, false, false},
        {"EAA", true, false, false, false, 3, 2, 2, true, true},
        {"data program pass 1", false, false, false, false, 1, 1, 1, false, false},
        {"data program with EAA", false, false, false, false, 1, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        PassPosition at;
        at.simulates = c.simulates;
        at.preliminary = c.preliminary;
        at.postSimulation = c.postSimulation;
        at.servant = c.servant;
        at.passCounter = c.counter;
        at.kmstsl = c.kmstsl;
        at.entryCount = c.entries;
        EXPECT_EQ(echoPass(at, c.echoAll), c.echo) << c.name;
    }
}

TEST(RunLoopDecisions, FormRightHandSides)
{
    struct Case {
        const char* name;
        bool simulates;
        std::int32_t counter, kmstsl, ksint;
        bool reuse, writesEquations, debug12;
        std::int32_t fmrhsc;
    };
    const Case cases[] = {
        {"plain pass", true, 2, 1, 1, false, false, false, 1},
        {"reused equations in subinterval 1", true, 3, 2, 1, true, false, false, 0},
        {"reused equations in subinterval 2", true, 1, 1, 2, true, false, false, 1},
        {"first pass writing the Equations file", true, 1, 1, 1, false, true, false, 0},
        {"pass 2 writing the Equations file", true, 2, 1, 1, false, true, false, 1},
        {"debug switch 12", true, 2, 1, 2, false, false, true, 0},
        {"data program", false, 1, 1, 1, false, false, false, 0},
    };
    for (const Case& c : cases) {
        PassPosition at;
        at.simulates = c.simulates;
        at.passCounter = c.counter;
        at.kmstsl = c.kmstsl;
        at.ksint = c.ksint;
        EXPECT_EQ(formRightHandSides(at, c.reuse, c.writesEquations, c.debug12), c.fmrhsc) << c.name;
    }
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

TEST(RunLoopDecisions, CoefficientFileKindsAndWords)
{
    using W = std::vector<CoefficientFileWrite>;
    struct Case {
        const char* name;
        CoefficientFileState s;
        W writes;
    };
    CoefficientFileState first;
    first.slc = true;
    first.firstPassFirstAttempt = true;
    CoefficientFileState laterPass = first;
    laterPass.firstPassFirstAttempt = false;
    CoefficientFileState none = first;
    none.slc = false;
    CoefficientFileState withPostsim = first;
    withPostsim.postsimPass1 = true;
    CoefficientFileState onePassJob = withPostsim;
    onePassJob.firstPassFirstAttempt = false;
    onePassJob.postSimulationPass = 1;
    CoefficientFileState threePassJob1 = onePassJob;
    threePassJob1.threePassJob = true;
    CoefficientFileState threePassJob3 = threePassJob1;
    threePassJob3.postSimulationPass = 3;
    CoefficientFileState allFiles = onePassJob;
    allFiles.udc = allFiles.avc = true;
    allFiles.postsimPass2 = true;
    CoefficientFileState udcOnly = onePassJob;
    udcOnly.slc = false;
    udcOnly.udc = udcOnly.avc = true;
    CoefficientFileState cvlOnly = first;
    cvlOnly.slc = false;
    cvlOnly.cvl = true;
    const Case cases[] = {
        {"first pass", first, W{{"slc", "all"}}},
        {"a later pass", laterPass, W{}},
        {"no file wanted", none, W{}},
        {"first pass with a post-simulation job", withPostsim, W{{"slc", "notstss"}}},
        {"one-pass job", onePassJob, W{{"slc", "juststss"}}},
        {"pass 1 of a three-pass job", threePassJob1, W{{"slc", "none"}}},
        {"pass 3 of a three-pass job", threePassJob3, W{{"slc", "juststss"}}},
        {"SLC, UDC and AVC in a job with pass 2", allFiles, W{{"slc", "juststss"}, {"udc", "notstss"}, {"avc", "notstss"}}},
        {"UDC without SLC", udcOnly, W{{"udc", "all"}}},
        {"the CVL file alone", cvlOnly, W{{"slc", "all"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(coefficientFileWrites(c.s), c.writes) << c.name;
}

// Updates alternate the versions 3 and 4 within a calculation; its last
// pass writes 2, or 5 to 7 (one per calculation) when the run
// extrapolates.
TEST(RunLoopDecisions, UpdateCodes)
{
    std::vector<std::int32_t> euler4;
    for (std::int32_t pass = 1; pass <= 4; ++pass) euler4.push_back(updateCode(pass == 4, false, 1, pass));
    EXPECT_EQ(euler4, (std::vector<std::int32_t>{3, 4, 3, 2}));
    for (std::int32_t k = 1; k <= 3; ++k) {
        const std::int32_t steps = 2 * k;
        std::vector<std::int32_t> got;
        for (std::int32_t pass = 1; pass <= steps; ++pass) got.push_back(updateCode(pass == steps, true, k, pass));
        std::vector<std::int32_t> expected;
        for (std::int32_t pass = 1; pass < steps; ++pass) expected.push_back(pass % 2 != 0 ? 3 : 4);
        expected.push_back(k + 4);
        EXPECT_EQ(got, expected) << "calculation " << k;
    }
}

TEST(RunLoopDecisions, FirstNonzeroSizes)
{
    using Sizes = std::array<std::int32_t, 3>;
    const Sizes none{0, 0, 0};
    const Sizes given{7000, 8000, 9000};
    const Sizes master{60000, 100, 70000};
    EXPECT_EQ(firstNonzeroSizes(false, false, none, nullptr), (Sizes{50000, 50000, 50000}));
    EXPECT_EQ(firstNonzeroSizes(true, false, none, nullptr), (Sizes{10, 10, 10}));
    EXPECT_EQ(firstNonzeroSizes(false, false, given, nullptr), given);
    EXPECT_EQ(firstNonzeroSizes(true, false, given, nullptr), given);
    // Under nonzero memory sharing the given sizes are not used.
    EXPECT_EQ(firstNonzeroSizes(false, true, given, nullptr), (Sizes{50000, 50000, 50000}));
    // A servant raises each size to its master's.
    EXPECT_EQ(firstNonzeroSizes(false, false, given, &master), (Sizes{60000, 8000, 70000}));
    EXPECT_EQ(firstNonzeroSizes(false, false, none, &master), (Sizes{60000, 50000, 70000}));
}

}  // namespace
}  // namespace driver

// The loops of a simulating program up to the first pass's body, from
// prepared run settings: the transitions, the fractions and the loop's
// messages.  The pass body needs the model's files, so the machine ends
// in the error exit there; only the loop control is checked.

namespace driver {
namespace {

class SimulatingLoops : public testing::SimulatingRunFixture {
protected:
    void SetUp() override
    {
        SimulatingRunFixture::SetUp();
        run.equations = true;
        tables::hsinc1().method = services::padded("euler", 6);
        blocks::pqprei().hasPreliminaryPass = 0;
    }
    // The stages entered, up to the first pass set-up or the first stage
    // after it.
    std::vector<std::string> stagesFrom(Stage from)
    {
        Failure failure = Failure::callee;
        services::ErrMsg err;
        const Stage end = runStages(run, from, failure, err);
        EXPECT_EQ(end, Stage::errorExit);
        std::vector<std::string> names;
        for (const Transition& t : run.transitions) {
            names.emplace_back(stageName(t.stage));
            if (t.stage == Stage::passSetUp) break;
        }
        return names;
    }
};

// One subinterval: no subinterval message, fractions 0, 1 and exactly
// 1.0; one calculation of 4 Euler steps has 4 passes, the first announced
// as such.
TEST_F(SimulatingLoops, OneSubintervalOfFourEulerSteps)
{
    auto& pf = blocks::pqpf1();
    pf(2) = 1;
    pf(7) = 1;
    tables::hsinc5().mstsl = {4, 0, 0};
    run.multiStepBound = 2;
    EXPECT_EQ(stagesFrom(Stage::subintervalHead),
              (std::vector<std::string>{"subinterval head", "subinterval body", "multi-step head", "pass head",
                                        "pass entry", "pass set-up"}));
    EXPECT_EQ(run.fractions.done, 0.0);
    EXPECT_EQ(run.fractions.length, 1.0);
    EXPECT_EQ(run.fractions.end, 1.0);
    EXPECT_EQ(run.calculationTrips, 2);
    EXPECT_EQ(pf(4), 4);
    EXPECT_EQ(pf(5), 4);
    EXPECT_EQ(terminalText().find("Beginning subinterval"), std::string::npos) << terminalText();
    EXPECT_NE(terminalText().find("--->  Beginning pass number 1 of 4-pass calculation."), std::string::npos)
        << terminalText();
}

// Three subintervals: the subinterval is announced and named in the pass
// message; the last subinterval ends at exactly 1.0.
TEST_F(SimulatingLoops, SeveralSubintervalsAreAnnounced)
{
    auto& pf = blocks::pqpf1();
    pf(2) = 3;
    pf(7) = 1;
    tables::hsinc5().mstsl = {2, 0, 0};
    run.multiStepBound = 2;
    (void)stagesFrom(Stage::subintervalHead);
    EXPECT_NE(terminalText().find("+++>  Beginning subinterval number 1."), std::string::npos) << terminalText();
    EXPECT_NE(terminalText().find("Beginning pass number 1 of 2-pass calculation, subinterval 1."), std::string::npos)
        << terminalText();
    EXPECT_DOUBLE_EQ(run.fractions.end, 1.0 / 3.0);
    pf(1) = 2;
    run.transitions.clear();
    (void)stagesFrom(Stage::subintervalHead);
    EXPECT_EQ(pf(1), 3);
    EXPECT_EQ(run.fractions.end, 1.0);
    EXPECT_DOUBLE_EQ(run.fractions.done, 2.0 / 3.0);
}

// The last iteration of three extrapolated calculations is the
// extrapolation pass: one pass with ISEXTP 1 that goes to the point
// after the equations without statements.
TEST_F(SimulatingLoops, ExtrapolationPassGoesPastTheEquations)
{
    auto& pf = blocks::pqpf1();
    pf(1) = 1;
    pf(2) = 1;
    pf(7) = 3;
    tables::hsinc5().mstsl = {2, 4, 6};
    run.multiStepBound = 4;
    run.calculationTrips = 4;
    run.extrapolate = true;
    run.subintervalRuns = 1;
    pf(6) = 4;
    Failure failure = Failure::callee;
    services::ErrMsg err;
    EXPECT_EQ(runStages(run, Stage::multiStepHead, failure, err), Stage::errorExit);
    std::vector<std::string> lines;
    for (const Transition& t : run.transitions) lines.push_back(formatTransition(t));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "multi-step head ksint=1 kmstsl=4 pass=0 counter=0 isextp=0 entries=1",
                         "pass head ksint=1 kmstsl=4 pass=0 counter=0 isextp=1 entries=1",
                         "pass entry ksint=1 kmstsl=4 pass=0 counter=0 isextp=1 entries=1",
                         "pass set-up ksint=1 kmstsl=4 pass=1 counter=0 isextp=1 entries=1",
                         "after equations ksint=1 kmstsl=4 pass=1 counter=1 isextp=1 entries=1",
                         "backsolves ksint=1 kmstsl=4 pass=1 counter=1 isextp=1 entries=1",
                         "error exit ksint=1 kmstsl=4 pass=1 counter=1 isextp=1 entries=1 entry=common",
                     }));
    EXPECT_EQ(pf(5), 1);
    EXPECT_NE(terminalText().find("---> Beginning the extrapolation."), std::string::npos) << terminalText();
    EXPECT_EQ(terminalText().find("Beginning pass number"), std::string::npos);
    // No solve in the extrapolation pass: straight to the extrapolation of
    // the columns, which finds no solution arrays in this bare run.
    EXPECT_EQ(err.trimmed(), "E-Solution arrays do not hold TBCOL");
    EXPECT_EQ(terminalText().find("Beginning the backsolve"), std::string::npos);
}

}  // namespace
}  // namespace driver
