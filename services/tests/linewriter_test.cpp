#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

using testing::Lines;

class LineWriter : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvinitRunControl("LWTEST", 1, err);
        ASSERT_OK(err);
    }

    void logTo(int unit, const char* setting)
    {
        ErrMsg err;
        zvslog(1, unit, setting, err);
        ASSERT_OK(err);
    }
};

TEST_F(LineWriter, TerminalLinesGetOneLeadingBlankInModeXAndLoseTrailingBlanks)
{
    ErrMsg err;
    zvtow("t", 0, "x", "Hello   ", err);
    zvtow("u", 0, "a", "Plain", err);
    zvtow("t", 0, "x", "", err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" Hello", "Plain", " "}));
}

TEST_F(LineWriter, LogSettingDecidesWhereTerminalLinesGo)
{
    const int log = openTextUnit("run.log", 80);
    ErrMsg err;
    logTo(log, "l");
    zvtow("t", 0, "x", "only in the log", err);
    logTo(log, "b");
    zvtow("t", 0, "x", "in both", err);
    zvslog(0, 0, "n", err);
    zvtow("t", 0, "x", "terminal only", err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" in both", " terminal only"}));
    EXPECT_EQ(unitLines(log), (Lines{" only in the log", " in both"}));
}

TEST_F(LineWriter, LogLineMayUseTheWidthLessTheLeadingBlank)
{
    const int log = openTextUnit("run.log", 80);
    logTo(log, "b");
    ErrMsg err;
    zvtow("t", 0, "x", std::string(79, 'a'), err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    zvtow("t", 0, "x", std::string(80, 'b'), err);
    EXPECT_EQ(err, ErrMsg("E - Character string too long"));
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    const Lines logged = unitLines(log);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0], " " + std::string(79, 'a'));
    // The refused line is not in the log; the error report that follows is.
    for (const std::string& l : logged) EXPECT_EQ(l.find("bbbb"), std::string::npos);
    EXPECT_EQ(logged.back(), "   (E - Character string too long)");
}

TEST_F(LineWriter, ControlCharactersAreReplacedOnTerminalAndLogButReachUnits)
{
    const int log = openTextUnit("run.log", 80);
    const int data = openTextUnit("data.txt", 80);
    logTo(log, "b");
    zvtoxx().count = 0;
    ErrMsg err;
    zvtow("t", 0, "x", "a\tb", err);
    EXPECT_EQ(zvtoxx().count, 1);
    zvtow("f", data, "a", "a\tb", err);
    EXPECT_EQ(zvtoxx().count, 1);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" a?b"}));
    EXPECT_EQ(unitLines(log), (Lines{" a?b"}));
    EXPECT_EQ(unitLines(data), (Lines{"a\tb"}));
}

TEST_F(LineWriter, BothWritesTheTerminalCopyFirstAndStopsWhenItFails)
{
    const int data = openTextUnit("data.txt", 80);
    ErrMsg err;
    zvtow("b", data, "a", "first", err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{"first"}));
    EXPECT_EQ(unitLines(data), (Lines{"first"}));

    failTerminalWrites(true);
    zvtow("b", data, "a", "second", err);
    failTerminalWrites(false);
    EXPECT_EQ(err, ErrMsg("E-WRITE ERROR in ZVTOW "));
    EXPECT_EQ(unitLines(data), (Lines{"first"}));
    // The report itself could not reach the failing terminal; the trace did
    // not add an internal-error record.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(LineWriter, UnitWidthIsCheckedAndUnconnectedUnitsAreRefused)
{
    const int data = openTextUnit("data.txt", 10);
    ErrMsg err;
    zvtow("f", data, "a", "0123456789", err);
    EXPECT_TRUE(err.blank());
    zvtow("f", data, "x", "0123456789", err);
    EXPECT_EQ(err, ErrMsg("E - Character string too long"));

    int spare = 0;
    ErrMsg e2;
    zvunit("new", spare, e2);
    zvtow("f", spare, "a", "text", e2);
    EXPECT_EQ(e2, ErrMsg("E-No file connected to unit"));

    const int narrow = openTextUnit("narrow.txt", 1);
    ErrMsg e3;
    zvtow("f", narrow, "a", "x", e3);
    EXPECT_EQ(e3, ErrMsg("E - Output line length too short"));
}

TEST_F(LineWriter, BadLettersAreInternalErrors)
{
    struct Case {
        const char* dest;
        const char* mode;
        const char* message;
    };
    for (const Case& c : {Case{"z", "x", "E-Unexpected ACT"}, Case{"t", "q", "E-Unexpected SPACE"}}) {
        resetRunContext();
        ErrMsg init;
        zvinitRunControl("LWTEST", 1, init);
        ErrMsg err;
        zvtow(c.dest, 0, c.mode, "text", err);
        EXPECT_EQ(err, ErrMsg(c.message));
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(LineWriter, OverlongTerminalLineShowsItsLengthAndFails)
{
    ErrMsg err;
    zvtow("t", 0, "x", std::string(5000, 'a'), err);
    EXPECT_EQ(err, ErrMsg("E-TempString is too short"));
    EXPECT_TRUE(terminalHas(" N1=5000"));
}

TEST_F(LineWriter, FailedUnitWriteIsReportedOnErrorStreamAndTerminal)
{
    // A file opened for reading only refuses every write.
    const int data = openTextUnit("readonly.txt", 80, FileAction::Read);
    ErrMsg err;
    zvtow("f", data, "a", "text", err);
    EXPECT_EQ(err, ErrMsg("E-WRITE ERROR in ZVTOW "));
    ASSERT_GE(errors().size(), 2u);
    EXPECT_EQ(errors()[0], "  ** ERROR during write to unit number " + std::string(10, ' ') +
                               std::to_string(data));
    EXPECT_EQ(errors()[1].substr(0, 22), "     (IOSTAT value is ");
    EXPECT_TRUE(terminalHas(" ?? Is the disk full?"));
}

// A log that refuses a line is written no more: the report of its failure
// (which goes to the terminal and so to the log) does not fail again, the
// checked and the unchecked writers alike leave it alone, and the run's end
// takes the loss as its error once, unless another error holds it.
TEST_F(LineWriter, ALogThatFailsIsWrittenNoMoreAndFailsTheRun)
{
    const int log = openTextUnit("run.log", 80, FileAction::Read);
    logTo(log, "b");
    EXPECT_FALSE(outputLost());
    ErrMsg err;
    zvtow("t", 0, "x", "the lost line", err);
    EXPECT_EQ(err, ErrMsg("E-WRITE ERROR in ZVTOW "));
    EXPECT_TRUE(outputLost());
    EXPECT_TRUE(logLost());
    EXPECT_TRUE(terminalHas(" ?? Is the disk full?"));
    bool saidWhich = false;
    for (const std::string& line : terminal())
        saidWhich |= line.find("run.log' cannot be written: it lacks the run's lines from here on.)") != std::string::npos;
    EXPECT_TRUE(saidWhich);
    err.clear();
    zvtow("t", 0, "x", "later", err);
    zvtowe("t", 0, "x", "later still");
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas(" later still"));

    const std::size_t errorLines = errors().size();
    ErrMsg end;
    takeOutputLoss(end);
    EXPECT_EQ(end, ErrMsg("E-WRITE ERROR in ZVTOW "));
    // Reported once, when it came.
    EXPECT_EQ(errors().size(), errorLines);
    ErrMsg held("E-Something else");
    takeOutputLoss(held);
    EXPECT_EQ(held, ErrMsg("E-Something else"));
}

// Standard output that fails: the failure, its cause and every later
// terminal line go to the error stream (and the log); the unchecked writer's
// loss is reported at the run's end.
TEST_F(LineWriter, ALostTerminalSendsItsLinesToTheErrorStream)
{
    const int log = openTextUnit("run.log", 80);
    logTo(log, "b");
    failTerminalWrites(true);
    zvtowe("t", 0, "x", "lost quietly");
    EXPECT_TRUE(outputLost());
    EXPECT_FALSE(logLost());
    zvtowe("t", 0, "x", "to the error stream");
    ErrMsg end;
    takeOutputLoss(end);
    EXPECT_EQ(end, ErrMsg("E-WRITE ERROR in ZVTOW "));
    failTerminalWrites(false);
    Lines expected = {" to the error stream", "   **ERROR during write to unit *"};
    ASSERT_GE(errors().size(), expected.size());
    EXPECT_EQ(Lines(errors().begin(), errors().begin() + 2), expected);
    bool saidWhy = false;
    for (const std::string& line : errors()) saidWhy |= line.find("(The terminal (standard output) cannot be written") != std::string::npos;
    EXPECT_TRUE(saidWhy);
    bool logged = false;
    for (const std::string& line : unitLines(log)) logged |= line.find("**ERROR during write to unit *") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(terminal().empty());
}

// Held, the terminal's lines wait while the log's are written at once; the
// lines taken are written in order, and a lost terminal's go to the error
// stream then.
TEST_F(LineWriter, HeldTerminalLinesWaitWhileTheLogTakesThem)
{
    const int log = openTextUnit("run.log", 80);
    logTo(log, "b");
    holdTerminalLines();
    ErrMsg err;
    zvtow("t", 0, "x", "checked", err);
    zvtowe("t", 0, "x", "unchecked");
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());
    EXPECT_EQ(unitLines(log), (Lines{" checked", " unchecked"}));
    std::vector<std::string> held = takeHeldTerminalLines();
    EXPECT_EQ(held, (std::vector<std::string>{" checked", " unchecked"}));
    zvtowe("t", 0, "x", "after the hold");
    EXPECT_EQ(terminal(), (Lines{" after the hold"}));
    clearOutput();
    writeTerminalLines(held);
    EXPECT_EQ(terminal(), (Lines{" checked", " unchecked"}));
    failTerminalWrites(true);
    writeTerminalLines({" to the error stream"});
    failTerminalWrites(false);
    EXPECT_TRUE(outputLost());
    EXPECT_EQ(errors(), (Lines{" to the error stream"}));
}

TEST_F(LineWriter, UncheckedTwinWritesEvenBlankTextsAndNeverFails)
{
    zvtowe("t", 0, "x", "   ");
    zvtowe("t", 0, "a", "");
    zvtowe("q", 0, "x", "never");
    zvtowe("t", 0, "q", "never");
    zvtowe("f", 0, "a", "to the error stream");
    EXPECT_EQ(terminal(), (Lines{"  ", " "}));
    EXPECT_EQ(errors(), (Lines{"to the error stream"}));

    failTerminalWrites(true);
    zvtowe("t", 0, "x", "lost quietly");
    failTerminalWrites(false);

    // Before the log setting is known nothing is written anywhere.
    zvrun().flag(19) = '?';
    zvtowe("t", 0, "x", "nowhere");
    EXPECT_EQ(terminal().size(), 2u);
}

TEST_F(LineWriter, WidthComesFromTheUnitTable)
{
    const int data = openTextUnit("data.txt", 132);
    int width = 0;
    ErrMsg err;
    zvwide(data, width, err);
    EXPECT_EQ(width, 132);
    zvwide(300, width, err);
    EXPECT_EQ(err, ErrMsg("E - LUNIT does not exist"));
    EXPECT_EQ(width, 132);
}

}  // namespace
}  // namespace services
