/*
 * Tests what the stop routine leaves behind: the exit code, the closing lines on the terminal and
 * in the log, the report file, and the files deleted or renamed. The fixture puts the process in
 * the state of a run that has just started, a test then alters the shared run state or attaches
 * files, and stop() ends the run and hands back its exit code. Everything else is checked after
 * that, from the captured terminal text and from the files on disk. A test that stops more than
 * once calls freshRun() before each further stop, as the earlier one has ended the run.
 */
#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/iofault.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "services/stop.hpp"
#include "services/tests/support/iofault_scope.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;
using testing::RunFixture;

class Stop : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        freshRun();
    }
    // The state of a run that has started: flags set, start stamp taken.
    void freshRun()
    {
        // The start comes before the clearing, so that a test's terminal() holds only what was
        // printed after the start.
        startRun();
        clearOutput();
        // Floating-point flags stay set until cleared: one left by earlier arithmetic would make a
        // clean stop return 1.
        std::feclearexcept(FE_ALL_EXCEPT);
        setFixedClock({2026, 12, 17, 10, 0, 0, 0, true});
        // The start stamp is the same instant as the fixed clock: day 351 of 2026 is 17 December,
        // and 36000 seconds is 10:00:00.
        zvbas1().runstartyear = 2026;
        zvbas1().runstartdayno = 351;
        zvbas1().runstartsecondsno = 36000;
    }
    // Ends the run through zvstop with this final message and gives the exit code that expectExit
    // caught, so the test itself goes on.
    int stop(const char* message) { return expectExit([&] { zvstop(ErrMsg(message)); }); }
};

TEST(ExitCode, FromTheFinalMessage)
{
    EXPECT_EQ(exitCodeFor(ErrMsg(""), false), 0);
    // A warning as the final message still counts as success. The second argument, the internal
    // error flag, outranks any message: with it even "E2-Worse" gives 4 and not 2.
    EXPECT_EQ(exitCodeFor(ErrMsg("W-Careful"), false), 0);
    EXPECT_EQ(exitCodeFor(ErrMsg("E-Bad"), false), 1);
    EXPECT_EQ(exitCodeFor(ErrMsg("E2-Worse"), false), 2);
    EXPECT_EQ(exitCodeFor(ErrMsg(""), true), 4);
    EXPECT_EQ(exitCodeFor(ErrMsg("E2-Worse"), true), 4);
}

TEST_F(Stop, CleanRun)
{
    EXPECT_EQ(stop(""), 0);
    const Lines& t = terminal();
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "  ");
    EXPECT_EQ(t[1], "  (The program has completed without error.)");
    EXPECT_TRUE(terminalHas("Total elapsed time is:"));
    EXPECT_FALSE(terminalHas("warnings"));
}

TEST_F(Stop, WarningSummaryShowsTheLastWarning)
{
    std::int32_t three = 3;
    zvwrn("st", three);
    EXPECT_EQ(stop("W-Have been duplicate headers"), 0);
    EXPECT_TRUE(terminalHas("  (There were         3 warnings.)"));
    EXPECT_TRUE(terminalHas("  (If you have a LOG file, search for '%%W' to see them.)"));
    // The summary drops the "W-" prefix and puts the message on a line of its own, so the match
    // spans a line break.
    EXPECT_TRUE(terminalHas("  (The last was:\n   'Have been duplicate headers')"));
}

TEST_F(Stop, ErrorsAndInternalErrors)
{
    EXPECT_EQ(stop("E-Something failed"), 1);
    EXPECT_TRUE(terminalHas("(The program terminated with an error.)"));
    freshRun();
    // The "E2" is followed by a space here and by a dash in the ExitCode test: both give 2.
    EXPECT_EQ(stop("E2 Something worse"), 2);
    freshRun();
    // The flag alone decides: the final message is blank, yet the code is 4.
    zvbas1().zvinternalerroroccurred = true;
    EXPECT_EQ(stop(""), 4);
}

TEST_F(Stop, PendingFloatingPointProblemFailsTheRun)
{
    // The volatile operands keep the compiler from folding the division, so it happens at run time
    // and raises the divide-by-zero flag that the stop looks for.
    volatile float zero = 0.0f;
    volatile float r = 1.0f / zero;
    (void)r;
    EXPECT_EQ(stop(""), 1);
    EXPECT_TRUE(terminalHas("%% Have encountered the arithmetic problem:"));
    EXPECT_TRUE(terminalHas("division by zero"));
}

TEST_F(Stop, ManyArithmeticWarnings)
{
    // With problems not fatal, the 25 counted ones give a warning and leave the exit code at 0.
    // The count lies above 20 so that the "first 20 of these" line has fewer to show than were
    // found.
    zvbas1().arithmeticproblemfatal = false;
    zvbas1().numberarithmeticproblemsfound = 25;
    EXPECT_EQ(stop(""), 0);
    EXPECT_TRUE(terminalHas(" %%WARNING. There have been   25 arithmetic problems."));
    // The raw string ends in a line break, so the match also requires that nothing follows "file"
    // on that line.
    EXPECT_TRUE(terminalHas(R"(Search for "arithmetic problem" in your LOG file
)"));
    EXPECT_TRUE(terminalHas("  to see the first    20 of these."));
    EXPECT_TRUE(terminalHas("(The last was:"));
}

TEST_F(Stop, DeleteOnSuccessAndOnError)
{
    // Each pass registers one file for deletion on success ("so") and one for deletion on error
    // ("se"). With failing false the code is 0, a0.txt is gone and b0.txt stays; with failing true
    // the code is 1, a1.txt stays and b1.txt is gone.
    for (const bool failing : {false, true}) {
        freshRun();
        const std::string okFile = tempPath(failing ? "a1.txt" : "a0.txt");
        const std::string errFile = tempPath(failing ? "b1.txt" : "b0.txt");
        int okUnit = attachFile(okFile, FileStatus::New, FileAction::Write);
        int errUnit = attachFile(errFile, FileStatus::New, FileAction::Write);
        int on = 1;
        ErrMsg err;
        std::string name = padded(okFile, 512);
        zvdfro("so", on, okUnit, name, err);
        name = padded(errFile, 512);
        zvdfro("se", on, errUnit, name, err);
        ASSERT_OK(err);
        EXPECT_EQ(stop(failing ? "E-Failed" : ""), failing ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(okFile), failing) << failing;
        EXPECT_EQ(std::filesystem::exists(errFile), !failing) << failing;
        EXPECT_TRUE(terminalHas(failing ? "(Ran with error so deleting specified file)"
                                        : "(Ran ok so deleting specified file)"));
    }
}

TEST_F(Stop, LogAndReportFile)
{
    const std::string logPath = tempPath("run.log");
    const std::string rptPath = tempPath("run.rpt");
    const int logUnit = attachFile(logPath, FileStatus::New, FileAction::Write);
    const int rptUnit = attachFile(rptPath, FileStatus::New, FileAction::Write);
    ErrMsg err;
    zvslog(1, logUnit, "l", err);
    zvsrpt(1, rptUnit);
    // The report writes a path line only for what is known: the directory is set here and gets
    // one, while the EXE stays "no" without one.
    zvbas1().currentdirectoryknown = true;
    assign(zvbas1().currentdirectory, "/home/user/sims");
    EXPECT_EQ(stop("E-Data file missing"), 1);

    const Lines log = readTextFile(logPath);
    ASSERT_FALSE(log.empty());
    // Only the 16 fixed characters are compared; the rest of the line is left open.
    EXPECT_EQ(log.back().substr(0, 16), " This run ended ");
    // Log only, not silent: the closing lines reach the terminal too.
    EXPECT_TRUE(terminalHas("(The program terminated with an error.)"));
    EXPECT_TRUE(terminalHas("Output has also been written to log file"));

    const Lines rpt = readTextFile(rptPath);
    const Lines expected = {"Full path name of EXE known = no", "Current directory known = yes",
                            "CurrentDirectory = /home/user/sims", "Internal error = no", "Status = error",
                            "Error = E-Data file missing"};
    ASSERT_GE(rpt.size(), expected.size());
    // Compares the tail of the report, so lines written before these six may change freely. The
    // error line keeps its "E-" prefix, unlike the warning summary on the terminal.
    EXPECT_EQ(Lines(rpt.end() - static_cast<std::ptrdiff_t>(expected.size()), rpt.end()), expected);
}

// The log is handed to the disk before it is closed (the earlier log of
// its name went when the run made it: a machine stop right after the run
// must not find an empty file); a flush the disk refuses is a warning
// with the system's words, and the run ends as it would.
TEST_F(Stop, TheLogIsHandedToTheDiskBeforeItsClose)
{
    // A build without the fault seam cannot make the flush fail. The warning is then expected to
    // be absent, so the last check holds in both builds.
    const bool seamed = testing::ioFaultSeamBuilt();
    const std::string logPath = tempPath("run.log");
    int code = 0;
    {
        const testing::IoFaultScope fault("fsync:1:EIO");
        const int logUnit = attachFile(logPath, FileStatus::New, FileAction::Write);
        ErrMsg err;
        zvslog(1, logUnit, "b", err);
        code = stop("");
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readTextFile(logPath).back().substr(0, 16), " This run ended ");
    EXPECT_EQ(terminalHas(" %%WARNING. Could not flush the log file '" + logPath +
                          "' (Input/output error): a machine stop now may leave it short."),
              seamed)
        << terminalText();
}

TEST_F(Stop, SilentRunSaysNothingAboutTheLog)
{
    const std::string logPath = tempPath("quiet.log");
    const int logUnit = attachFile(logPath, FileStatus::New, FileAction::Write);
    ErrMsg err;
    zvslog(1, logUnit, "l", err);
    // Silence covers the terminal alone: the log must still get its closing line.
    zvssil(1);
    EXPECT_EQ(stop(""), 0);
    EXPECT_TRUE(terminal().empty());
    const Lines log = readTextFile(logPath);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().substr(0, 16), " This run ended ");
}

// A log that refuses the stop's last lines (a full disk): the terminal's
// copy waits until the log has taken them, so the run that thereby fails
// never shows itself ending well; the loss comes first, then the line that
// says the files have their names.
TEST_F(Stop, ALogThatLosesTheLastLinesNeverShowsASuccess)
{
    // Linux's /dev/full opens normally but refuses writes with "no space left", so the log fails
    // only once lines are sent to it. It exists already, hence the status Old.
    const int logUnit = attachFile("/dev/full", FileStatus::Old, FileAction::Write);
    ASSERT_NE(logUnit, 0);
    ErrMsg err;
    zvslog(1, logUnit, "b", err);
    // The final message is blank, so the 1 comes from the lost log lines alone.
    EXPECT_EQ(stop(""), 1);
    EXPECT_FALSE(terminalHas("(The program has completed without error.)")) << terminalText();
    const std::string text = terminalText();
    const auto loss = text.find("cannot be written: it lacks the run's lines from here on.)");
    const auto ended = text.find(
        "(The program terminated with an error: its files have their new names, but its last lines were lost.)");
    ASSERT_NE(loss, std::string::npos) << text;
    ASSERT_NE(ended, std::string::npos) << text;
    EXPECT_LT(loss, ended) << text;
    EXPECT_TRUE(terminalHas("until a write to it failed.)")) << text;
}

// A run that fails after its files took their final names, each whole,
// says so after its last word; one whose Solution file still awaited its
// last headers keeps them under failed names and does not.
TEST_F(Stop, AFailedRunSaysWhenItsFilesHaveTheirNewNames)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "short");
        freshRun();
        enterTempDir();
        const std::string name = whole ? "whole.sl4" : "short.sl4";
        // An earlier file under the final name shows afterwards whether the staged one replaced
        // it.
        writeTextFile(name, {"earlier"});
        ErrMsg err;
        int unit = 0;
        zvunit("new", unit, err);
        ASSERT_TRUE(err.blank()) << err.text();
        OpenRequest request;
        request.path = name;
        request.form = FileForm::Formatted;
        request.status = FileStatus::Staged;
        request.action = FileAction::ReadWrite;
        IoStatus st;
        ASSERT_TRUE(openUnit(unit, request, st)) << st.message;
        ASSERT_TRUE(unitFile(unit)->writeLine("new", st));
        ASSERT_TRUE(closeUnit(unit, true, st));
        setStagedSolutionFile(name);
        keepStagedFile(name);
        keepFinalNamesAfterFailure();
        // The one difference between the passes: the file is complete on disk in both, but here it
        // is marked as still awaiting its end.
        if (!whole) markStagedUnfinished(name);
        EXPECT_EQ(stop("E-Accuracy too low"), 1);
        EXPECT_TRUE(terminalHas("(The program terminated with an error.)")) << terminalText();
        EXPECT_EQ(terminalHas("(Its files have their new names: each was written whole before the run failed.)"), whole)
            << terminalText();
        // A whole file has taken the name, so "new" is read back. An unfinished one leaves
        // "earlier" in place and goes to short.sl4.failed.
        EXPECT_EQ(readTextFile(name), (Lines{whole ? "new" : "earlier"}));
        EXPECT_EQ(std::filesystem::exists(name + ".failed"), !whole);
    }
}

}  // namespace
}  // namespace services
