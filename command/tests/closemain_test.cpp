/*
 * Runs the close-down routine pqcmf against hand-made run states and checks what becomes of the
 * run's files, flags and terminal text. A test opens real files in a temporary directory, records
 * their units and open flags in the shared blocks (pqun1, pqlg1, rdti, pqbas1), then calls pqcmf
 * with a set of arguments and an error that is either empty or already set. That incoming error
 * decides between the two main paths: a good end, which keeps results and writes the summary, and
 * a failed end, which discards incomplete ones. The blocks are global, so the state must be in
 * place before pqcmf is called.
 */
#include "command/closemain.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/mslave.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/rdti.hpp"
#include "command/runfiles.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace command {

using namespace blocks;

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using services::FileAction;
using services::FileForm;
using services::FileStatus;
using services::testing::Lines;

// Puts the run control and the working directory in a known state before each test and offers
// helpers that fake what a running simulation would have left open.
class CloseMainTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the calls after it build on the fixture it prepares.
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        enterTempDir();
        services::zvsefo(0);
    }
    // Opens a new file on a unit and records it in pqun1 word / pqlg1 word.
    int openFile(const std::string& name, int unitWord, int openWord)
    {
        const int unit = attachFile(tempPath(name), FileStatus::New, FileAction::ReadWrite, FileForm::Unformatted);
        // Word numbers start at one, so zero means "do not record". Files whose unit and flag live
        // in another block, such as rdti or pqbas1, are opened with 0, 0 and recorded by the test
        // itself.
        if (unitWord > 0) pqun1()(unitWord) = unit;
        if (openWord > 0) pqlg1()(openWord) = 1;
        return unit;
    }
    // Opens a new result of the run as the run opens one: under a temporary
    // name, the final name taking it only when the run keeps it.
    int openStagedFile(const std::string& name, int unitWord, int openWord)
    {
        ErrMsg err;
        int unit = 0;
        services::zvunit("new", unit, err);
        services::OpenRequest request;
        request.path = tempPath(name);
        request.form = FileForm::Unformatted;
        request.status = FileStatus::Staged;
        request.action = FileAction::ReadWrite;
        services::IoStatus st;
        // The error of the unit search is tested first, so openUnit is not tried with a unit that
        // was never assigned. A failure is reported without ending the test, and neither block is
        // touched.
        if (err.isError() || !services::openUnit(unit, request, st)) {
            ADD_FAILURE() << "cannot open " << name << ": " << err.trimmed() << st.message;
            return 0;
        }
        pqun1()(unitWord) = unit;
        pqlg1()(openWord) = 1;
        return unit;
    }
    // Takes a bare name, which resolves against the working directory. This relies on SetUp having
    // entered the temporary directory where tempPath puts the files.
    static bool exists(const std::string& n) { return fs::exists(n); }
    // Arguments of a three-step simulation read from a Command file. It also sets the global
    // command file name, because the closing message takes the name from there and not from the
    // arguments.
    MainFileArgs simulation()
    {
        MainFileArgs a;
        a.simulating = 1;
        a.commandFile = 1;
        services::assign(a.method, "gragg");
        a.multiStep = 3;
        a.steps = {2, 4, 6};
        a.subintervals = 2;
        a.nsubto = 1;
        services::assign(services::zvbas1().cmdfil, "sim.cmf");
        return a;
    }
};

// The good end: the solution stays, while the work files, the rdt file and the assertion file,
// which has no headers recorded, all go.
TEST_F(CloseMainTest, SuccessfulSimulationKeepsResultsDeletesWorkFilesAndWritesSummary)
{
    const int rpt = attachFile(tempPath("run.rpt"), FileStatus::New, FileAction::Write);
    services::zvsrpt(1, rpt);
    openFile("sim.sl4", 12, lg1::kSolutionOpen);
    // Without this flag an open solution at a good end is an error, as
    // IncompleteSolutionAtSuccessfulEndIsAnInternalError shows.
    pqlg1()(lg1::kSolutionComplete) = 1;
    openFile("sim.swk", 11, lg1::kSwkOpen);
    openFile("sim.ewk", 13, lg1::kEwkOpen);
    rdti().unit = openFile("sim.rdt", 0, 0);
    rdti().open = 1;
    pqbas1().assertfailunit = openFile("sim-assert-arith-fail.har", 0, 0);
    pqbas1().assertfailopen = 1;
    ErrMsg err;
    pqcmf(simulation(), err);
    EXPECT_OK(err);
    EXPECT_TRUE(exists("sim.sl4"));
    EXPECT_FALSE(exists("sim.swk"));
    EXPECT_FALSE(exists("sim.ewk"));
    EXPECT_FALSE(exists("sim.rdt"));
    EXPECT_FALSE(exists("sim-assert-arith-fail.har"));
    EXPECT_EQ(pqlg1()(lg1::kSolutionOpen), 0);
    EXPECT_TRUE(terminalHas("(Solution file is '"));
    EXPECT_TRUE(terminalHas("(Inputs have been taken from the Command file"));
    ErrMsg c;
    // The report is closed before it is read back, so that its buffered lines have reached the
    // file.
    services::clseq(rpt, "keep", c);
    const Lines report = readTextFile(tempPath("run.rpt"));
    const Lines expected = {"Cumulative solutions = yes", "Individual solutions = no", "Subtotal solutions = yes",
                            "Levels solutions = no",      "Levels STLV = yes",         "Number multistep solutions = 3",
                            "Solution steps 1 = 2",       "Solution steps 2 = 4",      "Solution steps 3 = 6",
                            "Number subintervals = 2",    "Solution method = gragg",   "Automatic accuracy = no",
                            "Number complementarities = 0"};
    // Fatal on purpose: report[0] and the step back of 13 lines from the end would both leave the
    // vector if the report were shorter. The solution file line must come first and the 13 summary
    // lines last; lines in between are allowed.
    ASSERT_GE(report.size(), expected.size() + 1);
    EXPECT_NE(report[0].find("Solution file = "), std::string::npos);
    EXPECT_EQ(Lines(report.end() - static_cast<long>(expected.size()), report.end()), expected);
}

// With switch 124 set, the swk, pwk and en0 files survive but pn0 does not. The assertion file
// also stays, this time with its headers flag set to 1.
TEST_F(CloseMainTest, WorkFilesKeptWithDebugSwitchButScratchFilesStillDeleted)
{
    services::pqdebg()(124) = 1;
    openFile("sim.swk", 11, lg1::kSwkOpen);
    openFile("sim.pwk", 25, lg1::kPwkOpen);
    openFile("sim.pn0", 28, lg1::kPnsOpen);
    openFile("sim.en0", 29, lg1::kEnsOpen);
    pqbas1().assertfailunit = openFile("a.har", 0, 0);
    pqbas1().assertfailopen = 1;
    pqbas1().assertfailheaders = 1;
    ErrMsg err;
    MainFileArgs a;
    pqcmf(a, err);
    EXPECT_OK(err);
    EXPECT_TRUE(exists("sim.swk"));
    EXPECT_TRUE(exists("sim.pwk"));
    EXPECT_TRUE(exists("sim.en0"));
    EXPECT_FALSE(exists("sim.pn0"));
    EXPECT_TRUE(exists("a.har"));
}

// An error on entry must come out unchanged, so the close-down may not overwrite the reason for
// the failure. Both the staged Equations file and the incomplete solution have to be gone.
TEST_F(CloseMainTest, FailedRunDeletesIncompleteFilesAndNamesCommandFileDirectly)
{
    openStagedFile("new.eq4", 1, lg1::kEquationsOpen);
    openFile("sim.sl4", 12, lg1::kSolutionOpen);
    ErrMsg err("E-Something failed");
    pqcmf(simulation(), err);
    EXPECT_EQ(err.trimmed(), "E-Something failed");
    EXPECT_FALSE(exists("new.eq4"));
    EXPECT_FALSE(exists("sim.sl4"));
    EXPECT_TRUE(terminalHas("(Incomplete new Equations file has been deleted.)"));
    const Lines& t = terminal();
    ASSERT_GE(t.size(), 2u);
    // After a failure the two closing lines are the very last output and carry no parentheses,
    // unlike the message of a good end.
    EXPECT_EQ(t[t.size() - 2], "Inputs have been taken from the Command file");
    EXPECT_EQ(t.back(), "sim.cmf");
}

// An existing Equations file that a failed run was reading is the user's
// input, whether or not the run got as far as opening its SLC file (the
// flag of an existing Equations file is set only then): it is closed as it
// was, never deleted nor called a new one.
TEST_F(CloseMainTest, FailedRunKeepsTheExistingEquationsFileItWasReading)
{
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        writeTextFile(tempPath("old.eq4"), {"equations of an earlier run"});
        const std::string before = readFileBytes(tempPath("old.eq4"));
        const int unit = attachFile(tempPath("old.eq4"), FileStatus::Old, FileAction::Read, FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        pqun1()(1) = unit;
        // This is the same open flag a new Equations file sets, so it cannot by itself tell the
        // user's input from an incomplete result. In the failed run above, the file differs by
        // being staged.
        pqlg1()(lg1::kEquationsOpen) = 1;
        MainFileArgs a = simulation();
        a.existingEquations = flag;
        ErrMsg err("E-Could not open existing SLC file");
        pqcmf(a, err);
        EXPECT_EQ(err.trimmed(), "E-Could not open existing SLC file");
        EXPECT_EQ(readFileBytes(tempPath("old.eq4")), before);
        EXPECT_EQ(pqlg1()(lg1::kEquationsOpen), 0);
        // No file attached to the unit any more proves that it was really closed, not merely
        // marked as closed in pqlg1.
        EXPECT_EQ(services::unitFile(unit), nullptr);
        EXPECT_FALSE(terminalHas("Incomplete new Equations file")) << terminalText();
    }
}

// An open solution without its completion flag contradicts a good end, so pqcmf reports an error
// and leaves the file on disk.
TEST_F(CloseMainTest, IncompleteSolutionAtSuccessfulEndIsAnInternalError)
{
    openFile("sim.sl4", 12, lg1::kSolutionOpen);
    ErrMsg err;
    MainFileArgs a = simulation();
    a.commandFile = 0;
    pqcmf(a, err);
    EXPECT_EQ(err.trimmed(), "E-SLN should be kept");
    EXPECT_TRUE(exists("sim.sl4"));
    // The unit is still open after the error, so the test closes it. A separate ErrMsg is used
    // because err already holds an error.
    ErrMsg c;
    services::clseq(pqun1()(12), "keep", c);
}

// The same incomplete solution as in the test before, but here the run stopped on purpose after
// the closure. That makes the missing completion flag legitimate: the file is deleted and no error
// is raised.
TEST_F(CloseMainTest, RunStoppedAfterClosureDeletesSolutionFile)
{
    openFile("sim.sl4", 12, lg1::kSolutionOpen);
    MainFileArgs a = simulation();
    a.commandFile = 0;
    a.stoppedAfterClosure = 1;
    ErrMsg ok;
    pqcmf(a, ok);
    EXPECT_OK(ok);
    EXPECT_FALSE(exists("sim.sl4"));
}

// The close-down hands the servant directories of the used slots to the
// multi-step control, which stops their servants and removes them; debug
// switch 124 keeps them, and a run that is no master has none.
TEST_F(CloseMainTest, ServantDirectoriesOfUsedSlotsAreHandedToTheirOwner)
{
    struct Case {
        const char* name;
        std::int32_t ismaster;
        std::int32_t debug124;
        std::vector<int> removed;
    };
    for (const Case& c : {Case{"master", 1, 0, {1, 3}}, Case{"kept for debugging", 1, 1, {}},
                          Case{"no master", 0, 0, {}}}) {
        std::vector<int> removed;
        mslave().ismaster = c.ismaster;
        // Slots are numbered from one, so {1, 0, 1} marks slots 1 and 3 as used, and a master run
        // must hand over exactly 1 and 3, in that order.
        mslave().dokmstslbyslave = {1, 0, 1};
        services::pqdebg()(124) = c.debug124;
        RunFileServices sv;
        // The callback writes into this pass's own vector by reference, so a new one must be
        // installed in each pass before pqcmf runs.
        sv.masterdeleteslaveworkfiles = [&removed](int k) { removed.push_back(k); };
        setRunFileServices(sv);
        ErrMsg err;
        pqcmf(simulation(), err);
        EXPECT_OK(err);
        EXPECT_EQ(removed, c.removed) << c.name;
        services::pqdebg()(124) = 0;
    }
}

}  // namespace
}  // namespace command
