// The two runs of a subinterval of a complementarity model: the run
// settings switched and put back, the step control of the approximate run,
// and the shocks of a subinterval read back and partitioned.
#include "multistep/complementarityruns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "blocks/cpch1.hpp"
#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cpdbl3.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog3.hpp"
#include "blocks/cplog4.hpp"
#include "closure/install.hpp"
#include "closure/shockfile.hpp"
#include "closure/shockservices.hpp"
#include "harray/install.hpp"
#include "multistep/install.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using multistep::CpprRequest;
using multistep::CprsRequest;
using multistep::CpRunSettings;
using services::ErrMsg;

class CpRunsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        harray::install();
        closure::install();
    }
    // The user's settings: Gragg 2, 4 and 8 steps, extrapolated, automatic
    // accuracy, writes and displays on.
    static CpRunSettings user()
    {
        CpRunSettings s;
        // Method names carry a trailing blank that fills them to six characters, and the
        // comparisons below include it.
        s.method = "gragg ";
        s.calculations = 3;
        s.steps = {2, 4, 8};
        // One more than the three calculations. The approximate run lowers it to 1 when an
        // accurate run is to follow.
        s.loopCount = 4;
        s.extrapolation = 1;
        s.automaticAccuracy = 1;
        s.equationsWithoutSimulation = 1;
        s.writes = 1;
        s.displays = 1;
        return s;
    }
    // Puts method, calculations, steps and automatic accuracy in the blocks for pqcppr to use.
    // loopCount, extrapolation, writes and displays are not stored here, although the accurate
    // request must bring them back as well; a test of the full round trip calls this before the
    // approximate request.
    static void saveUser(const CpRunSettings& s)
    {
        blocks::cpch1().method = s.method;
        blocks::cpin1().calculations = s.calculations;
        blocks::cpin1().steps = s.steps;
        blocks::cplog4().automaticAccuracy = s.automaticAccuracy;
    }
};

// ------------------------------------------------------------ pqcppr

TEST_F(CpRunsTest, ApproximateRunThenTheUserSettingsBack)
{
    CpRunSettings run = user();
    saveUser(run);
    ErrMsg err;
    multistep::pqcppr(CpprRequest{.which = "approx"}, run, err);
    ASSERT_OK(err);
    EXPECT_EQ(run.method, "euler ");
    EXPECT_EQ(run.calculations, 1);
    EXPECT_EQ(run.steps[0], 14);   // as many Euler steps as 2 + 4 + 8
    EXPECT_EQ(run.loopCount, 1);
    EXPECT_EQ(run.extrapolation, 0);
    EXPECT_EQ(run.automaticAccuracy, 0);
    EXPECT_EQ(run.writes, 0);
    EXPECT_EQ(run.displays, 0);
    EXPECT_TRUE(terminalHas(" ===> Beginning approximate complementarity run (14-step Euler).")) << terminalText();

    // Empties the captured text so that the next terminal check sees only what the accurate
    // request prints.
    clearOutput();
    multistep::pqcppr(CpprRequest{.which = "accurate"}, run, err);
    ASSERT_OK(err);
    CpRunSettings back = user();
    // The one setting that does not come back: it was 1 for the user and must be 0 in the accurate
    // run.
    back.equationsWithoutSimulation = 0;
    EXPECT_EQ(run.method, back.method);
    EXPECT_EQ(run.calculations, back.calculations);
    EXPECT_EQ(run.steps, back.steps);
    EXPECT_EQ(run.loopCount, back.loopCount);
    EXPECT_EQ(run.extrapolation, back.extrapolation);
    EXPECT_EQ(run.automaticAccuracy, back.automaticAccuracy);
    EXPECT_EQ(run.equationsWithoutSimulation, 0);
    EXPECT_EQ(run.writes, 1);
    EXPECT_EQ(run.displays, 1);
    EXPECT_TRUE(terminalHas(" ===> Beginning accurate complementarity calculation.")) << terminalText();

    // A later subinterval start saves nothing: the user's sum still counts,
    // not the Euler calculation the settings hold now.
    multistep::pqcppr(CpprRequest{.which = "approx", .starts = 2}, run, err);
    ASSERT_OK(err);
    // Spoils the current settings before a third start. A sum taken from them would be 1, and a
    // loop count saved from them would be 9; the checks want 14 and, after the accurate request,
    // 4.
    run.steps = {1, 1, 1};
    run.calculations = 1;
    run.loopCount = 9;
    multistep::pqcppr(CpprRequest{.which = "approx", .starts = 3}, run, err);
    ASSERT_OK(err);
    EXPECT_EQ(run.steps[0], 14);
    multistep::pqcppr(CpprRequest{.which = "accurate"}, run, err);
    EXPECT_EQ(run.loopCount, 4);
}

TEST_F(CpRunsTest, StepsOfTheApproximateRunAndWhatItKeepsWithoutAnAccurateRun)
{
    CpRunSettings run = user();
    ErrMsg err;
    // An explicit step count replaces the sum 2 + 4 + 8, so the Euler run has 5 steps and not 14.
    multistep::pqcppr(CpprRequest{.which = "approx", .stepsApproxRun = 5, .noAccurateRun = true}, run, err);
    ASSERT_OK(err);
    EXPECT_EQ(run.steps[0], 5);
    // The approximate run is the only run: it keeps its final pass, its
    // writes and its displays.
    EXPECT_EQ(run.loopCount, 4);
    EXPECT_EQ(run.writes, 1);
    EXPECT_EQ(run.displays, 1);
    // Extrapolation goes off even when this is the only run, since there is a single Euler
    // calculation.
    EXPECT_EQ(run.extrapolation, 0);

    run = user();
    // With both dws flags set, writes and displays stay on although an accurate run follows. The
    // loop count still drops to 1, so the two effects are independent.
    multistep::pqcppr(CpprRequest{.which = "approx", .dwsCopy = true, .dws = true}, run, err);
    ASSERT_OK(err);
    EXPECT_EQ(run.writes, 1);
    EXPECT_EQ(run.displays, 1);
    EXPECT_EQ(run.loopCount, 1);
}

struct RefusalCase {
    const char* name;
    CpprRequest request;
    // The whole trimmed ErrMsg must equal this, while line need only occur somewhere in the
    // terminal text.
    const char* message;
    const char* line;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CpprRefusals : public CpRunsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CpprRefusals, NothingChanges)
{
    const RefusalCase& c = GetParam();
    CpRunSettings run = user();
    ErrMsg err;
    // pqcppr changes run in place, so it has to refuse before its first assignment; a later
    // refusal would leave a mix of Euler and Gragg settings behind.
    multistep::pqcppr(c.request, run, err);
    EXPECT_EQ(err.trimmed(), c.message);
    EXPECT_TRUE(terminalHas(c.line)) << terminalText();
    EXPECT_EQ(run.method, "gragg ");
    EXPECT_EQ(run.steps, (std::array<std::int32_t, 3>{2, 4, 8}));
    EXPECT_EQ(run.loopCount, 4);
    EXPECT_EQ(run.automaticAccuracy, 1);
}

// The case "which" passes "approxi" to show that the word must match in full and not just begin
// with "approx".
INSTANTIATE_TEST_SUITE_P(
    Table, CpprRefusals,
    ::testing::Values(
        RefusalCase{"oldEquations", CpprRequest{.which = "approx", .oldEquationsFile = true},
                    "E-Using old Eq/BCV not allowed with complementarities",
                    " %% Cannot use existing Equations and BCV file"},
        RefusalCase{"noLevels", CpprRequest{.which = "approx", .levelsResults = false},
                    "E-Ignoring levels results not allowed with complementarities",
                    "  Remove \"levels results = no ;\" statement from CMF file."},
        RefusalCase{"which", CpprRequest{.which = "approxi"}, "E-Unexpected WHICH", "PQCPPR"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ pqcprs

struct StepCase {
    const char* name;
    // With redo 0 the last step is accepted and the next one is set up. With redo 1 the same step
    // is done again: shortened to the part where the state changed, or made longer if lengthen is
    // also 1.
    int redo, lengthen;
    // In redoAtPart a step of 0.1 from 0.2 changed state at 0.3 of its length. The new length is
    // 0.1 * 0.3 = 0.03, the start stays at 0.2, the end becomes 0.23 and the part is 0.03 / 0.1 =
    // 0.3.
    double length, doneBefore, part;   // L, F0, q on entry
    // Lower limit on the part used in a shortened redo: a part of 0.001 is raised to 0.005, giving
    // a length of 0.0005. A NaN limit must have no effect, so the part stays at 0.001.
    float minFraction;
    // When nonzero, the lower limit is not applied and the part is used in double precision,
    // without the rounding to float seen in the other shortened steps.
    int debug190;
    // Length given to the step after an accepted one, cut so as not to pass 1. In acceptedCutAtOne
    // 0.6 + 0.2 = 0.8 is done, so 0.3 is cut to 0.2.
    double standard;
    // Expected.
    double newLength, newDone, newEnd, newPart, previous;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class CprsStepTable : public CpRunsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CprsStepTable, LengthPositionAndPart)
{
    const StepCase& c = GetParam();
    blocks::cplog2().word1 = c.redo;
    blocks::cplog3().lengthenRedo = c.lengthen;
    // The end position starts at -1.0, a value no step gives. In runDone the accepted step reaches
    // 1, so only the done part is updated and the -1.0 must survive.
    blocks::cpdbl2() = {c.length, c.doneBefore, -1.0};
    blocks::cpdbl1().part = c.part;
    // Another marker: the previous step length is recorded only when a step is accepted and more
    // remains, so every redo case and runDone expect -2.0 back.
    blocks::cpdbl3().previousStep = -2.0;
    services::pqdebg()(190) = c.debug190;
    CprsRequest rq;
    rq.standardLength = c.standard;
    rq.minFraction = c.minFraction;
    ErrMsg err;
    multistep::pqcprs(rq, err);
    ASSERT_OK(err);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so it tells 0.1 * 0.3f from 0.1
    // * 0.3. The expected values must follow the same float and double steps as the code.
    EXPECT_DOUBLE_EQ(blocks::cpdbl2().stepLength, c.newLength);
    EXPECT_DOUBLE_EQ(blocks::cpdbl2().doneBefore, c.newDone);
    // An end very close to 1 is set to exactly 1, without changing the length: 0.5 + 0.4999996
    // becomes 1.0, but 0.5 + 0.4999994 stays as it is.
    EXPECT_DOUBLE_EQ(blocks::cpdbl2().doneAtEnd, c.newEnd);
    // After a shortened redo this is the new length over the old. In redoCutAtOne 0.95 + 0.09
    // would pass 1, so the length is cut to 0.05 and the part becomes 0.05 / 0.1 = 0.5.
    EXPECT_DOUBLE_EQ(blocks::cpdbl1().part, c.newPart);
    EXPECT_DOUBLE_EQ(blocks::cpdbl3().previousStep, c.previous);
    // An accepted step must clear the flag, or the next redo would begin as a lengthening. The
    // case "accepted" enters with it set to 1.
    if (c.redo == 0) {
        EXPECT_EQ(blocks::cplog3().lengthenRedo, 0);
    }
    EXPECT_EQ(terminalHas(" (Redoing this step to change state more gradually.)"), c.redo != 0);
}

// Widens a float literal without rounding it again, so d(0.3f) is about 0.300000012 and not 0.3.
// The expected lengths need this wherever the part or factor passes through a float.
constexpr double d(float f) { return static_cast<double>(f); }
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The shorter the redone step, the larger the lengthening: 1 percent at 0.01, 8 at 0.0005, 15 at
// 0.00005 and 30 at 0.000001. The part grows by the same factor, for example 0.5 * 1.08 = 0.54 in
// lengthen8pc.
INSTANTIATE_TEST_SUITE_P(
    Table, CprsStepTable,
    ::testing::Values(
        // No redo: the next step is the standard length after the one done.
        StepCase{"accepted", 0, 1, 0.05, 0.2, 0.4, 0.005f, 0, 0.1, 0.1, 0.2 + 0.05, 0.2 + 0.05 + 0.1, 0.4, 0.05},
        StepCase{"acceptedCutAtOne", 0, 0, 0.2, 0.6, 0.0, 0.005f, 0, 0.3, 1.0 - (0.6 + 0.2), 0.6 + 0.2, 1.0, 0.0, 0.2},
        StepCase{"acceptedSnapped", 0, 0, 0.5, 0.0, 0.0, 0.005f, 0, 0.4999996, 0.4999996, 0.5, 1.0, 0.0, 0.5},
        StepCase{"acceptedNotSnapped", 0, 0, 0.5, 0.0, 0.0, 0.005f, 0, 0.4999994, 0.4999994, 0.5, 0.5 + 0.4999994,
                 0.0, 0.5},
        StepCase{"runDone", 0, 0, 0.5, 0.5, 0.0, 0.005f, 0, 0.1, 0.5, 1.0, -1.0, 0.0, -2.0},
        // Redo at the part of the step where the state changed.
        StepCase{"redoAtPart", 1, 0, 0.1, 0.2, 0.3, 0.005f, 0, 0.1, 0.1 * d(0.3f), 0.2, 0.2 + 0.1 * d(0.3f),
                 0.1 * d(0.3f) / 0.1, -2.0},
        StepCase{"redoMinimumFraction", 1, 0, 0.1, 0.2, 0.001, 0.005f, 0, 0.1, 0.1 * d(0.005f), 0.2,
                 0.2 + 0.1 * d(0.005f), 0.1 * d(0.005f) / 0.1, -2.0},
        StepCase{"redoDebug190", 1, 0, 0.1, 0.2, 0.001, 0.005f, 1, 0.1, 0.1 * 0.001, 0.2, 0.2 + 0.1 * 0.001,
                 0.1 * 0.001 / 0.1, -2.0},
        StepCase{"redoMinFractionNaN", 1, 0, 0.1, 0.2, 0.001, kNaN, 0, 0.1, 0.1 * d(0.001f), 0.2,
                 0.2 + 0.1 * d(0.001f), 0.1 * d(0.001f) / 0.1, -2.0},
        StepCase{"redoCutAtOne", 1, 0, 0.1, 0.95, 0.9, 0.005f, 0, 0.1, 1.0 - 0.95, 0.95, 1.0, (1.0 - 0.95) / 0.1,
                 -2.0},
        // A redone step without a state change is lengthened.
        StepCase{"lengthen1pc", 1, 1, 0.01, 0.2, 0.5, 0.005f, 0, 0.1, 0.01 * d(1.01f), 0.2, 0.2 + 0.01 * d(1.01f),
                 0.01 * d(1.01f) / 0.01 * 0.5, -2.0},
        StepCase{"lengthen8pc", 1, 1, 0.0005, 0.2, 0.5, 0.005f, 0, 0.1, 0.0005 * d(1.08f), 0.2,
                 0.2 + 0.0005 * d(1.08f), 0.0005 * d(1.08f) / 0.0005 * 0.5, -2.0},
        StepCase{"lengthen15pc", 1, 1, 0.00005, 0.2, 0.5, 0.005f, 0, 0.1, 0.00005 * d(1.15f), 0.2,
                 0.2 + 0.00005 * d(1.15f), 0.00005 * d(1.15f) / 0.00005 * 0.5, -2.0},
        StepCase{"lengthen30pc", 1, 1, 0.000001, 0.2, 0.5, 0.005f, 0, 0.1, 0.000001 * d(1.3f), 0.2,
                 0.2 + 0.000001 * d(1.3f), 0.000001 * d(1.3f) / 0.000001 * 0.5, -2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CpRunsTest, RedoReportsAndRestartsTheNonzeroFileAndTheEquationsFile)
{
    blocks::cplog2().word1 = 1;
    blocks::cpdbl2() = {0.1, 0.25, 0.0};
    blocks::cpdbl1().part = 0.5;
    services::pqdebg()(188) = 1;
    std::int32_t written = 1, nonzeros = 77;
    const int unit = attachFile(tempPath("nz.bin"), services::FileStatus::New, services::FileAction::ReadWrite,
                                services::FileForm::Unformatted);
    ASSERT_NE(unit, 0);
    CprsRequest rq;
    rq.noAccurateRun = true;
    // The request holds pointers to the caller's variables, and pqcprs sets both to 0 through
    // them, so they must outlive the call.
    rq.equationsWritten = &written;
    rq.nonzeroFile = true;
    rq.nonzeroCount = &nonzeros;
    rq.nonzeroUnit = unit;
    ErrMsg err;
    multistep::pqcprs(rq, err);
    ASSERT_OK(err);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(nonzeros, 0);
    // The step of 0.1 is halved to 0.05, and 0.25 + 0.05 = 0.3. The last digit printed comes from
    // single precision, where 0.3 is about 0.30000001; 0.25 is exact.
    EXPECT_TRUE(terminalHas(" Will have done 0.30000001 by the end of this (redone) step.")) << terminalText();
    EXPECT_TRUE(terminalHas(" 0.25000000 of the approximate run so far.")) << terminalText();
    EXPECT_TRUE(terminalHas("[CPSLEN=")) << terminalText();
}

// ------------------------------------------------------------ pqcpsi

class CpsiTest : public CpRunsTest {
protected:
    // Variables: p (2 shocked), c (1), n (1), a fourth of type "c" unshocked.
    void writeShocks(std::vector<float> values)
    {
        // The counter gives each file a name of its own, since it is opened as new.
        unit = attachFile(tempPath("s" + std::to_string(files++) + ".swk"), services::FileStatus::New,
                          services::FileAction::ReadWrite, services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        // Copied to the member so that the data the content refers to lasts as long as the
        // fixture. The parameter hides the member also called values, which is the output buffer
        // of the tests.
        shock = values;
        closure::ShockFileContent c;
        c.variables = 4;
        c.shock = shock;
        c.total = static_cast<std::int32_t>(shock.size());
        // The same counts serve as exogenous and shocked: every exogenous component is shocked and
        // none is endogenous. Their sum, 4, must agree with the number of shocks passed in.
        c.exogenous = {counts, 0, {}};
        c.endogenous = {zeros, 0, {}};
        c.shocked = {counts, 0, {}};
        ErrMsg err;
        closure::writeShockFile(unit, c, err);
        ASSERT_OK(err);
    }
    std::vector<std::int32_t> counts{2, 1, 1, 0}, zeros{0, 0, 0, 0};
    std::vector<char> kinds{'p', 'c', 'n', 'c'};
    std::vector<float> shock, values = std::vector<float>(8, -9.0f);
    std::int32_t tshock = 0;
    int unit = 0, files = 0;
};

TEST_F(CpsiTest, TenPercentOverTwoHalves)
{
    writeShocks({10.0f, -100.0f, 3.0f, 7.0f});
    ErrMsg err;
    multistep::pqcpsi(unit, 4, counts, kinds, values, tshock, 0.0, 0.5, err);
    ASSERT_OK(err);
    EXPECT_EQ(tshock, 4);
    // Types p and c take half of the shock in the first half, since nothing has been applied
    // before it. Type n is not divided and keeps its full 7.
    EXPECT_FLOAT_EQ(values[0], 5.0f);
    EXPECT_FLOAT_EQ(values[1], -50.0f);
    EXPECT_FLOAT_EQ(values[2], 1.5f);
    EXPECT_FLOAT_EQ(values[3], 7.0f);
    // The second half through the entry the shocks' check calls.
    multistep::install();
    closure::shockServices().pqcpsi(unit, 4, counts, kinds, values, tshock, 0.5, 0.5, err);
    ASSERT_OK(err);
    // For type p the second part is measured against the level already reached: 10 * 0.5 * 100 /
    // 105 = 4.7619, and 1.05 * 1.047619 gives back 1.10.
    EXPECT_EQ(values[0], static_cast<float>(10.0 * 0.5 * 100.0 / (0.5 * 10.0 + 100.0)));
    EXPECT_NEAR(values[0], 4.7619f, 1e-4f);
    // Here the level has fallen to 50, so the second half is -5000 / 50 = -100, which takes it to
    // zero.
    EXPECT_EQ(values[1], static_cast<float>(-100.0 * 0.5 * 100.0 / (0.5 * -100.0 + 100.0)));
}

TEST_F(CpsiTest, ZeroLevelsBeforeTheSubinterval)
{
    writeShocks({10.0f, -100.0f, 3.0f, 7.0f});
    ErrMsg err;
    // With all of the -100 applied before the start, the divisor is 1.0 * -100 + 100 = 0. That
    // must end in an error and not in a division by zero.
    multistep::pqcpsi(unit, 4, counts, kinds, values, tshock, 1.0, 0.5, err);
    EXPECT_EQ(err.trimmed(), "E-Partition shock error");
    EXPECT_TRUE(terminalHas(" Error partitioning shock.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Levels value is zero before this subinterval.")) << terminalText();
    EXPECT_TRUE(terminalHas("PQCPSI")) << terminalText();
}

TEST_F(CpsiTest, TypeAndCountErrors)
{
    writeShocks({10.0f, -100.0f, 3.0f, 7.0f});
    ErrMsg err;
    // Any other type letter stops, the variable shocked or not.
    for (const std::size_t v : {std::size_t{1}, std::size_t{3}}) {
        kinds[v] = 'x';
        err.clear();
        multistep::pqcpsi(unit, 4, counts, kinds, values, tshock, 0.0, 1.0, err);
        EXPECT_EQ(err.trimmed(), "E-Cannot shock this type of variable");
        // Put back so that the next turn has one wrong letter only and the count check below meets
        // none.
        kinds[v] = 'c';
    }

    // Counts that want more values than the file holds are stopped before
    // any value past those read is touched.
    counts = {2, 1, 1, 3};
    // The buffer is cut to the four values the file holds, while the counts now add up to 7, so
    // going on to the fourth variable's values would leave the buffer.
    values.assign(4, 0.0f);
    err.clear();
    multistep::pqcpsi(unit, 4, counts, kinds, values, tshock, 0.0, 1.0, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.trimmed().find("150"), std::string::npos) << err.trimmed();
}

}  // namespace
