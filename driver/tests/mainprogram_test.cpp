// Steps of the shared main program that can be checked without a model:
// the required figures of agreement, the complementarity subtotal letter,
// the sizing after the preliminary pass, the start of the subinterval
// loop, and the servant and accuracy steps a data program passes by.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/cplog7.hpp"
#include "services/errors.hpp"
#include "services/core/context.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/xqnz2.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/cplog6.hpp"
#include "blocks/cplog5.hpp"
#include "blocks/pqlowacc.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/mainprogram.hpp"
#include "tables/stores.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servants.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace driver {
namespace {

using services::ErrMsg;

class MainProgramSteps : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// The figures the options chose are kept within 0 .. machf (6).
TEST_F(MainProgramSteps, RequiredFiguresAreClampedToTheMachinePrecision)
{
    struct Case {
        std::int32_t chosen, kept;
    };
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{6, 6}, Case{7, 6}, Case{1000, 6}}) {
        tables::hsinc1().reqf = c.chosen;
        ErrMsg err;
        settleRequiredFigures(err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(tables::hsinc1().machf, 6);
        EXPECT_EQ(tables::hsinc1().reqf, c.kept) << "chosen " << c.chosen;
    }
}

TEST(ComplementaritySubtotal, FollowsTheLetterOnlyOnAnApproximateRunWithSubtotals)
{
    struct Case {
        bool approx, onApprox;
        char letter;
        std::int32_t subtotals;
        char cpch2;
        std::int32_t added;
        bool announce;
    };
    const Case cases[] = {
        {false, true, 'f', 2, ' ', 0, false},   // no approximate run (every data program)
        {true, false, 'f', 2, ' ', 0, false},   // subtotals not done on the approximate run
        {true, true, 'n', 2, ' ', 0, false},
        {true, true, 'l', 0, 'l', 1, false},
        {true, true, 'f', 0, 'f', 1, false},
        {true, true, ' ', 2, 'f', 1, true},     // the default, said once
        {true, true, ' ', 0, ' ', 0, false},
    };
    for (const Case& c : cases) {
        const SubtotalChoice got = complementaritySubtotal(c.approx, c.onApprox, c.letter, c.subtotals);
        EXPECT_EQ(got.cpch2, c.cpch2) << c.approx << c.onApprox << "'" << c.letter << "'" << c.subtotals;
        EXPECT_EQ(got.added, c.added);
        EXPECT_EQ(got.announce, c.announce);
    }
}

// The storage procedures of a model, recording the order of their calls.
std::vector<std::string> storageCalls;
void releaseAll(ErrMsg&) { storageCalls.push_back("release"); }
void allocateAll(ErrMsg&) { storageCalls.push_back("allocate"); }

// After the preliminary pass: a run that shares coefficient memory
// releases every coefficient array before the layout is worked out and
// allocates them again at the end; a servant allocates them (its drivers
// did not); any other run keeps what its drivers allocated.
TEST_F(MainProgramSteps, SizingReleasesAndReallocatesSharedCoefficientMemory)
{
    struct Case {
        const char* name;
        std::int32_t csshm, isslave;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no sharing", 0, 0, {}},
        {"sharing", 1, 0, {"release", "allocate"}},
        {"servant", 0, 1, {"allocate"}},
        {"sharing servant", 1, 1, {"release", "allocate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        tables::testing::SmallModel model;
        const std::int32_t stage = model.set("STG", {"s01", "s02"});
        model.coefficient("ONE", {stage});
        blocks::pqmemwf().csshm = c.csshm;
        blocks::mslave().isslave = c.isslave;
        ProgramDescriptor program;
        program.storage.releaseAll = &releaseAll;
        program.storage.allocateAll = &allocateAll;
        MainRun run;
        run.program = &program;
        run.head.numcs = 1;
        storageCalls.clear();
        Failure failure = Failure::callee;
        ErrMsg err;
        afterPreliminaryPass(run, failure, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(storageCalls, c.calls);
    }
}

void allocateUpdates(ErrMsg&) { storageCalls.push_back("updates"); }
void allocateVariables(ErrMsg&) { storageCalls.push_back("variables"); }

// After the preliminary pass of a simulating program: the solution's
// arrays get their sizes from the results column count, and the model's
// update and variable arrays are allocated once, the update arrays only
// when the run updates and does not share them; a run that does not
// simulate allocates neither.
TEST_F(MainProgramSteps, SimulatingSizingAllocatesTheSimulationArraysOnce)
{
    struct Case {
        const char* name;
        bool simulates;
        std::int32_t updates, udcshm;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"simulation with updates", true, 1, 0, {"updates", "variables"}},
        {"update arrays shared", true, 1, 1, {"variables"}},
        {"no simulation", false, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        tables::testing::SmallModel model;
        const std::int32_t stage = model.set("STG", {"s01", "s02"});
        model.coefficient("ONE", {stage});
        blocks::pqmemwf().udcshm = c.udcshm;
        blocks::pqprei().hasPreliminaryPass = 1;
        tables::hsinc1().pgdsim = c.simulates;
        ProgramDescriptor program;
        program.kind = ProgramKind::simulating;
        program.storage.allocateUpdates = &allocateUpdates;
        program.storage.allocateVariables = &allocateVariables;
        MainRun run;
        run.program = &program;
        run.head.numcs = 1;
        run.simulates = c.simulates;
        run.switches.updates = c.updates;
        storageCalls.clear();
        Failure failure = Failure::callee;
        ErrMsg err;
        // What the preliminary pass allocated at one entry.
        tables::allucm("p", 1, err);
        ASSERT_FALSE(err.isError()) << err.text();
        afterPreliminaryPass(run, failure, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(storageCalls, c.calls);
        // No variable has results here: the solution arrays hold one entry.
        EXPECT_EQ(tables::hsinc5().tbcol, 0);
        EXPECT_EQ(tables::hsinc5().mbncol, 1);
        EXPECT_EQ(tables::hsinc5().mmcomp, 1);
    }
}

// Step 73: the subinterval loop starts from the handling positions "1"
// with counts 0 and, under automatic accuracy, a first subinterval of
// 1/subintervals of the run; step 74 puts the subinterval number at 0.
TEST_F(MainProgramSteps, SubintervalLoopStart)
{
    struct Case {
        std::int32_t automatic, subintervals;
        SubintervalFractions first;
    };
    const Case cases[] = {{0, 1, {0.0, 0.0, 0.0}}, {1, 1, {0.0, 1.0, 1.0}}, {1, 4, {0.0, 0.25, 0.25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.automatic) + " " + std::to_string(c.subintervals));
        startRun();
        blocks::pqrcw1().automaticAccuracy = c.automatic;
        blocks::pqpf1()(2) = c.subintervals;
        blocks::pqpf1()(1) = 7;
        MainRun run;
        run.handling[0] = {"xy", 3};
        run.closureDone = run.shocksDone = run.selectionReusable = true;
        run.failureTestsDone.csiflud = run.failureTestsDone.aafllast = true;
        run.subintervalRuns = 5;
        startSubintervalLoop(run);
        // The placement switches start off: the first subinterval fixes
        // the closure before the shocks.
        EXPECT_FALSE(run.closureDone);
        EXPECT_FALSE(run.shocksDone);
        EXPECT_FALSE(run.selectionReusable);
        EXPECT_FALSE(run.failureTestsDone.csiflud);
        EXPECT_FALSE(run.failureTestsDone.aafllast);
        EXPECT_EQ(run.subintervalRuns, 0);
        for (const HandlingPosition& h : run.handling) {
            EXPECT_EQ(h.kind, "1 ");
            EXPECT_EQ(h.count, 0);
        }
        EXPECT_EQ(run.firstAutomatic.done, c.first.done);
        EXPECT_EQ(run.firstAutomatic.length, c.first.length);
        EXPECT_EQ(run.firstAutomatic.end, c.first.end);
        EXPECT_EQ(blocks::pqpf1()(1), 0);
        // Under automatic accuracy every subinterval takes the fractions
        // the loop started from.
        if (c.automatic != 0) {
            const SubintervalFractions f = subintervalFractions(run, 1, c.subintervals);
            EXPECT_EQ(f.length, c.first.length);
        }
    }
}

TEST_F(MainProgramSteps, SubintervalFractionsWithoutAutomaticAccuracy)
{
    struct Case {
        std::int32_t ksint, subintervals;
        SubintervalFractions f;
    };
    const Case cases[] = {
        {1, 1, {0.0, 1.0, 1.0}},                   // every data program
        {2, 3, {1.0 / 3, 1.0 / 3, 2.0 / 3}},
        {3, 3, {2.0 / 3, 1.0 / 3, 1.0}},           // the last ends exactly at 1
        {1, 0, {0.0, 1.0, 1.0}},
    };
    MainRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ksint) + " of " + std::to_string(c.subintervals));
        const SubintervalFractions f = subintervalFractions(run, c.ksint, c.subintervals);
        EXPECT_DOUBLE_EQ(f.done, c.f.done);
        EXPECT_DOUBLE_EQ(f.length, c.f.length);
        EXPECT_EQ(f.end, c.f.end);
    }
}

// Step 20 touches nothing outside a servant; a servant drops the displays
// at all steps with its message and keeps its terminal writes.
TEST_F(MainProgramSteps, ServantDropsDisplaysAtAllSteps)
{
    struct Case {
        std::int32_t isslave, displays, writes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 1, 1, {}},
        {1, 0, 1, {}},
        {1, 1, 1,
         {"  ", "  [This servant program will not do Displays at all steps",
          "    though the master program will do so for steps it carries out.]", "  ",
          "  [However this program will do writes to the terminal", "   for all steps it carries out.]", "  "}},
        {1, 1, 0,
         {"  ", "  [This servant program will not do Displays at all steps",
          "    though the master program will do so for steps it carries out.]", "  ", "  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.isslave) + std::to_string(c.displays) + std::to_string(c.writes));
        startRun();
        clearOutput();
        blocks::mslave().isslave = c.isslave;
        MainRun run;
        run.general.displayAllStepsCopy = c.displays;
        run.general.displayAllSteps = c.writes;
        Failure failure = Failure::callee;
        ErrMsg err;
        servantDisplays(run, failure, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(terminal(), c.lines);
        EXPECT_EQ(run.general.displayAllStepsCopy, c.isslave != 0 ? 0 : c.displays);
        EXPECT_EQ(run.general.displayAllSteps, c.writes);
    }
}

// Step 63 reads the master's Job Info file only in a servant: a data
// program (never a servant) opens none.
TEST_F(MainProgramSteps, ServantPostsimSwitchOnlyInAServant)
{
    MainRun run;
    Failure failure = Failure::callee;
    ErrMsg err;
    servantPostsimSwitch(run, failure, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(run.dopostsimpass1, 0);
    EXPECT_EQ(run.extraPass, 0);

    // A servant reads its master's switch from its Job Info file.
    enterTempDir();
    ASSERT_EQ(::mkdir("sim-ms2", 0700), 0);
    multistep::becomeServant(2, "sim-ms2", err);
    ASSERT_FALSE(err.isError()) << err.text();
    servantPostsimSwitch(run, failure, err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open Slave Job file");
    multistep::ServantJob job;
    job.psp1 = 1;
    err = ErrMsg();
    multistep::writeServantJob(blocks::mslave().thisslavejobinfofile, job, err);
    ASSERT_FALSE(err.isError()) << err.text();
    failure = Failure::callee;
    servantPostsimSwitch(run, failure, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(run.dopostsimpass1, 1);
    EXPECT_EQ(run.extraPass, 1);
}

// The end of the run: convergence warnings only with automatic accuracy
// or several subintervals, the accuracy verdict only when the accuracy
// was found too low; neither in a data program's one subinterval.  The
// convergence warning outlasts the range totals as the run's message; the
// verdict ends a run of three multi-step calculations with its fatal error.
TEST_F(MainProgramSteps, EndOfRunWarningsFollowTheirConditions)
{
    struct Case {
        std::int32_t automatic, subintervals, tooLow, calculations;
        bool convergence, fatal;
    };
    const Case cases[] = {
        {0, 1, 0, 3, false, false},   // every data program
        {1, 1, 0, 3, true, false},
        {0, 2, 0, 3, true, false},
        {0, 1, 1, 3, false, true},
        {0, 1, 1, 1, false, false},
        {1, 3, 1, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.automatic) + std::to_string(c.subintervals) + std::to_string(c.tooLow) +
                     std::to_string(c.calculations));
        startRun();
        blocks::pqrcw1().automaticAccuracy = c.automatic;
        blocks::pqpf1()(2) = c.subintervals;
        blocks::pqpf1()(7) = c.calculations;
        blocks::pqlowacc().accuracyTooLow = c.tooLow;
        // One column with results, reported in subinterval 2.
        tables::testing::SmallModel model;
        tables::testing::UpperServicesDouble upper;
        model.variable("u", {}, 'b');
        ErrMsg err;
        tables::allmv(1, err);
        ASSERT_FALSE(err.isError()) << err.text();
        tables::hsinc5().tbcol = 1;
        tables::hsinc5().mvsint(1) = 2;
        MainRun run;
        Failure failure = Failure::callee;
        clearOutput();
        endOfRunWarnings(run, failure, err);
        EXPECT_EQ(terminalHas("  %% u in subinterval number 2."), c.convergence);
        if (c.fatal) {
            EXPECT_EQ(err.text().substr(0, 18), "E-Accuracy too low");
            EXPECT_TRUE(terminalHas("  was too low at the end of the final subinterval.")) << terminalText();
        } else {
            EXPECT_EQ(err.trimmed(), c.convergence ? "W-Convergence problems" : "");
        }
    }
}

// With memory sharing the statistics live on their work file: the end of
// the run brings them back for the warning and moves them out again.
TEST_F(MainProgramSteps, EndOfRunConvergenceWarningReadsSharedStatistics)
{
    blocks::pqrcw1().automaticAccuracy = 1;
    tables::testing::SmallModel model;
    tables::testing::UpperServicesDouble upper;
    model.variable("u", {}, 'b');
    model.variable("v", {}, 'b');
    auto& w = blocks::pqmemwf();
    w.mvwkun = attachFile(tempPath("mv.wk"), services::FileStatus::Replace, services::FileAction::ReadWrite,
                          services::FileForm::Unformatted);
    w.usemvwk = 1;
    auto& h = tables::hsinc5();
    h.tnummv = h.tbcol = 2;
    ErrMsg err;
    tables::allmv(2, err);
    h.mvsint(2) = 3;
    sets::pqwdmv(err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_FALSE(h.mvsint.allocated());

    Failure failure = Failure::callee;
    MainRun run;
    endOfRunWarnings(run, failure, err);
    EXPECT_EQ(err.trimmed(), "W-Convergence problems");
    EXPECT_TRUE(terminalHas("  %% v in subinterval number 3."));
    EXPECT_FALSE(terminalHas("  %% u in subinterval number 3."));
    EXPECT_FALSE(h.mvsint.allocated());
}

// The error exit of a servant: with its exchange names formed it leaves
// "fatal" in its Master Stop file and writes its Finished file; failing
// after it knew it was a servant but before the names were formed, it
// writes no file at all (blank names would make files of no name).
TEST_F(MainProgramSteps, ServantErrorExitWritesItsFilesOnlyUnderTheirNames)
{
    namespace fs = std::filesystem;
    enterTempDir();
    const ErrMsg failed("E-Something went wrong");
    {
        blocks::mslave().isslave = 1;
        MainRun run;
        run.exit.logNameReported = true;
        EXPECT_EQ(expectExit([&] { errorExit(run, Failure::found, failed); }), 1);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(fs::current_path())) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "a file was written under a blank name";
    }
    {
        // A servant started on a directory it cannot use stops before its
        // names are formed: exit code 1 and no file here or elsewhere.
        startRun();
        ErrMsg err;
        multistep::becomeServant(1, "no-such-dir/sim-ms1", err);
        ASSERT_TRUE(err.isError());
        MainRun run;
        run.exit.logNameReported = true;
        EXPECT_EQ(expectExit([&] { errorExit(run, Failure::callee, err); }), 1);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(fs::current_path())) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
    startRun();
    ASSERT_EQ(::mkdir("sim-ms2", 0700), 0);
    ErrMsg err;
    multistep::becomeServant(2, "sim-ms2", err);
    ASSERT_FALSE(err.isError()) << err.text();
    // A finished servant ends once its master has taken its versions of
    // the data over (its Taken file): here the word is there before.
    std::ofstream("sim-ms2/servant-taken") << "Taken\n";
    MainRun run;
    run.exit.logNameReported = true;
    EXPECT_EQ(expectExit([&] { errorExit(run, Failure::found, failed); }), 1);
    const auto& ms = blocks::mslave();
    EXPECT_TRUE(fs::exists(services::trimmed(ms.thisslavemasterstopfile)));
    EXPECT_TRUE(fs::exists(services::trimmed(ms.thisslavefinishedfile)));
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

// A simulating program starts its complementarity, Newton-report, E2K and
// minimum-nonzero settings where a data program leaves them at zero.
TEST_F(MainProgramSteps, InitialValuesOfASimulatingProgram)
{
    for (const ProgramKind kind : {ProgramKind::data, ProgramKind::simulating}) {
        startRun();
        initialValues(kind);
        const std::int32_t on = kind == ProgramKind::simulating ? 1 : 0;
        EXPECT_EQ(blocks::cplog5().redoSteps, on);
        EXPECT_EQ(blocks::cplog6().stateBoundErrorsFatal, on);
        EXPECT_EQ(blocks::cplog8().subtotalsOnApproxRun, on);
        EXPECT_EQ(blocks::newtrptlog()(1), on);
        EXPECT_EQ(blocks::e2wk().wanted, on);
        EXPECT_EQ(blocks::xqnz2()(1), on);
        EXPECT_EQ(blocks::xqnz2()(2), on);
        EXPECT_EQ(blocks::xqnz2()(3), 0);
        EXPECT_EQ(blocks::pqbas1().ispqprog, 1);
        EXPECT_EQ(services::zvbas1().pgmaxotherwordscommandline, 15);
    }
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

// The master decisions of a simulating run, in their order: the
// INFORMATION lines drop the servants, the refusals stop the run, and a
// master's servants get their calculations and directories.
TEST_F(MainProgramSteps, MasterDecisions)
{
    struct Case {
        const char* name;
        bool simulates;
        std::int32_t calculations, servants, nzshm, reuse, numcp;
        bool approx;
        std::int32_t noAccurate, nsubto, subtotalsOnApprox, debug145;
        const char* said;     // in the terminal text ("" nothing in particular)
        const char* stop;     // the run's message ("" none)
        std::int32_t master;
        std::array<std::int32_t, 3> byServant;
    };
    const Case cases[] = {
        {"not simulating", false, 3, 1, 0, 0, 0, false, 0, 0, 0, 0, "a simulation.  [Will not be a master.]", "", 0, {0, 0, 0}},
        {"one calculation", true, 1, 1, 0, 0, 0, false, 0, 0, 0, 0, "since only doing 1 multi-step calculation.", "", 0,
         {0, 0, 0}},
        {"sharing memory", true, 3, 1, 1, 0, 0, false, 0, 0, 0, 0, "since are sharing memory. [Will not be a master.]", "", 0,
         {0, 0, 0}},
        {"existing equations", true, 3, 1, 0, 1, 0, false, 0, 0, 0, 0, "",
         "E-Cannot be a master since are using existing EQ/BCV files", 1, {0, 0, 0}},
        {"no approximate run", true, 3, 1, 0, 0, 2, false, 0, 0, 1, 0, "",
         "E-Not be master. Are complementarities but not doing approx run", 1, {0, 0, 0}},
        {"no accurate run", true, 3, 1, 0, 0, 2, true, 1, 0, 1, 0, "",
         "E-Not a master. Complementarities but not doing accurate run", 1, {0, 0, 0}},
        {"subtotals on the accurate run", true, 3, 1, 0, 0, 2, true, 0, 2, 0, 0,
         "but you are not doing subtotals on the approximate run.",
         "E-When a master, complement subtots must be done on approx run", 1, {0, 0, 0}},
        {"one servant", true, 3, 1, 0, 0, 0, false, 0, 0, 0, 0, "", "", 1, {0, 0, 1}},
        {"one servant, debug 145", true, 3, 1, 0, 0, 0, false, 0, 0, 0, 1, "", "", 1, {0, 1, 0}},
        {"two servants", true, 3, 2, 0, 0, 0, false, 0, 0, 0, 0, "", "", 1, {0, 1, 1}},
        {"two servants, debug 145", true, 3, 2, 0, 0, 0, false, 0, 0, 0, 1, "", "", 1, {1, 1, 0}},
        {"two servants, two calculations", true, 2, 2, 0, 0, 0, false, 0, 0, 0, 0,
         "[Will only use one servant since only doing 2 multi-step calculations.]", "", 1, {0, 1, 0}},
        {"complementarities done right", true, 3, 1, 0, 0, 2, true, 0, 2, 1, 0, "", "", 1, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        enterTempDir();
        auto& ms = blocks::mslave();
        ms.ismaster = 1;
        ms.numberslaves = c.servants;
        tables::hsinc1().pgdsim = c.simulates;
        blocks::pqpf1()(7) = c.calculations;
        blocks::pqpf1()(17) = c.reuse;
        blocks::pqmemwf().nzshm = c.nzshm;
        tables::hscomp().numcp = c.numcp;
        blocks::cplog7().noAccurateRun = c.noAccurate;
        tables::hsinc5().nsubto = c.nsubto;
        blocks::cplog8().subtotalsOnApproxRun = c.subtotalsOnApprox;
        services::pqdebg()(145) = c.debug145;
        MainRun run;
        run.approxRun = c.approx;
        run.files.solutionName = services::padded("sim.sl4", 512);
        Failure failure = Failure::callee;
        ErrMsg err;
        const std::size_t from = terminalText().size();
        servantsStatement(run, failure, err);
        EXPECT_EQ(err.trimmed(), c.stop);
        if (*c.stop != '\0') {
            EXPECT_EQ(failure, Failure::found);
        }
        const std::string said = terminalText().substr(from);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(ms.ismaster, c.master);
        EXPECT_EQ(ms.dokmstslbyslave, c.byServant);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(std::filesystem::is_directory("sim-ms" + std::to_string(k)), c.byServant[k - 1] != 0 && *c.stop == '\0')
                << k;
        multistep::masterEndServants(false);
    }
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

// The error exit's entries: a callee's message that the trace showed gets
// the trace line alone, one that a report set without showing it (a
// failed write's, passed on by trace lines) is shown with it, the main
// program's own message is printed with it, and an internal inconsistency
// puts the boxed banner first and exits with 4.
TEST_F(MainProgramSteps, ErrorExitEntries)
{
    struct Case {
        Failure failure;
        bool shownBefore;
        int code;
        bool banner, message;
    };
    for (const Case c : {Case{Failure::callee, true, 1, false, false}, Case{Failure::callee, false, 1, false, true},
                         Case{Failure::found, false, 1, false, true}, Case{Failure::internal, false, 4, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        SCOPED_TRACE(c.shownBefore);
        startRun();
        enterTempDir();
        MainRun run;
        run.exit.logNameReported = true;
        const ErrMsg failed("E-Placed by the test");
        if (c.shownBefore) services::peretm("CALLEE", failed);
        const std::size_t from = terminalText().size();
        EXPECT_EQ(expectExit([&] { errorExit(run, c.failure, failed); }), c.code);
        const std::string t = terminalText().substr(from);
        EXPECT_NE(t.find("PQPROG"), std::string::npos) << t;
        EXPECT_EQ(t.find("A fatal error has occurred") != std::string::npos, c.banner) << t;
        EXPECT_EQ(t.find("(E-Placed by the test)") != std::string::npos, c.message) << t;
        if (c.banner) {
            EXPECT_LT(t.find("A fatal error has occurred"), t.find("PQPROG")) << t;
        }
    }
}

}  // namespace
}  // namespace driver
