/*
 * Checks the message writer: formats with directives and escapes go in through zvto and its
 * relatives, are put together by zvtog, and come out as lines on the captured terminal, in a text
 * unit, or both. Much of it concerns where a long line is broken and what the continuation looks
 * like. The rest covers the log, lost output, bad formats and calls made while an error is
 * pending. Expected terminal lines start with one blank that the writer puts there, while lines in
 * a unit have none, which is why the same text breaks at different places in the two.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

using testing::Lines;

// A format that adds nothing to the line, used for the format arguments a test does not need.
constexpr const char* kX = R"(\x)";

class Output : public testing::RunFixture {
protected:
    // Messages go through the run state, so run control is started before each test, and a failed
    // start stops the test there.
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvinitRunControl("OUTTEST", 1, err);
        ASSERT_OK(err);
    }

    // One format to a unit, with up to three texts.
    ErrMsg toUnit(int unit, std::string_view f1, std::string_view f2 = kX, std::string_view t1 = " ",
                  std::string_view t2 = " ")
    {
        ErrMsg err;
        zvtog("f", unit, f1, f2, kX, t1, t2, " ", 0, 0, 0.0f, 0.0f, err);
        return err;
    }

};

TEST_F(Output, LiteralsAndLineEndsMakeTerminalLines)
{
    ErrMsg err;
    // The result has two blanks: one belongs to the text and one is the terminal's own.
    zvto(" Hello", err);
    EXPECT_EQ(terminal(), (Lines{"  Hello"}));
    clearOutput();
    // The escape ends the line, and what is left at the end of the message, though nothing, goes
    // out as a second, blank line.
    zvto(R"( Hello\n)", err);
    EXPECT_EQ(terminal(), (Lines{"  Hello", "  "}));
    clearOutput();
    zvto(R"(\n Hello)", err);
    EXPECT_EQ(terminal(), (Lines{"  ", "  Hello"}));
    clearOutput();
    zvtog("t", 0, kX, kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    EXPECT_EQ(terminal(), (Lines{"  "}));
    clearOutput();
    // A page throw at the end leaves no blank line behind it.
    zvto(R"(a\fb\f)", err);
    // Each page throw stands on a line of its own and shows as a question mark. The closing line
    // counts both replacements.
    EXPECT_EQ(terminal(), (Lines{" a", "?", " b", "?", " [[2 control characters replaced in above by ?]]"}));
    EXPECT_TRUE(err.blank());
}

TEST_F(Output, EscapesAndDirectivesProduceTheirItems)
{
    struct Case {
        std::string fmt;
        std::string text1;
        std::string expected;
    };
    // %t drops trailing blanks but leaves one when the text is all blank, while %s keeps the ten
    // characters as they are. The last format holds the escape \b, a preferred place to break,
    // which leaves no trace in a line that is not broken.
    const Case cases[] = {
        {R"(50\% of \\ done\x)", " ", " 50% of \\ done"},
        {"[%t]", "   ", " [ ]"},
        {"[%t]", "", " []"},
        {"[%t]", "ab  ", " [ab]"},
        {"[%s]", padded("ab", 10), " [ab        ]"},
        {"a\\bb", " ", " ab"},
    };
    for (const Case& c : cases) {
        clearOutput();
        ErrMsg err;
        zvto1(c.fmt, c.text1, 0, err);
        EXPECT_TRUE(err.blank()) << c.fmt;
        EXPECT_EQ(terminal(), (Lines{c.expected})) << c.fmt;
    }
}

TEST_F(Output, FrontEndsPassTheirValuesInOrder)
{
    ErrMsg err;
    // Both formats make one line, and the values are handed out in order across them: the first %i
    // takes 1, and the one in the second format takes -2.
    zvto2("A%i", " B%i", " ", " ", 1, -2, err);
    zvto2c("%t and ", "%t", "one", "two", err);
    zvto2i("%i", "..%i", 7, 2147483647, err);
    zvto2r("%t=%r", " %t=%r", "x", "y", 0.5f, -0.00012345f, err);
    zvto2rb("%r", "/%r", 12345.678f, 123456789.0f, err);
    zvtol("FLAG", 1, err);
    zvtol("FLAG", 0, err);
    // Both 1 and -1 print as true, so the flag is not compared with 1 alone.
    zvtol("FLAG", -1, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" A1 B-2", " one and two", " 7..2147483647",
                                 " x=0.50000000 y=-1.23449994E-04", " 12345.678/1.23456792E+08",
                                 "  FLAG is true", "  FLAG is false", "  FLAG is true"}));
}

TEST_F(Output, TrailingBlankOfTheRealFrontEndTakesPartInBreaking)
{
    ErrMsg err;
    // The leading blank and 79 characters fill the 80 columns, so the blank that this front end
    // adds at the end no longer fits and takes a line to itself.
    zvto2rb(std::string(79, 'x'), kX, 0.0f, 0.0f, err);
    EXPECT_EQ(terminal(), (Lines{" " + std::string(79, 'x'), "  "}));
}

TEST_F(Output, PreferredBreakKeepsTheQuotedNameTogether)
{
    const std::string name = std::string(56, 'n') + ".cmf";
    ErrMsg err;
    // The name has 60 characters and cannot share the line with the words before it. The line is
    // broken at \b, so the quotes and the bracket stay with the name.
    zvto1(R"x(\n (Inputs have been taken from the Command file\b '%t'))x", name, 0, err);
    EXPECT_EQ(terminal(), (Lines{"  ", "  (Inputs have been taken from the Command file", "  '" + name + "')"}));
}

TEST_F(Output, ItemsAreKeptWholeAndLongItemsCutInTheSecondHalf)
{
    ErrMsg err;
    // Items move whole to the next line.
    zvto2(std::string(70, 'a'), " %s", padded("bc", 10), " ", 0, 0, err);
    // Seventy letters, a blank and ten characters make 81, more than the 79 that follow the
    // leading blank. The item goes over whole, and its padding does not show.
    EXPECT_EQ(terminal(), (Lines{" " + std::string(70, 'a'), " bc"}));

    clearOutput();
    // Without a blank to break at, 200 characters are cut into 79, 79 and 42, and the leading
    // blank makes that 80, 80 and 43.
    zvto(std::string(200, 'x'), err);
    ASSERT_EQ(terminal().size(), 3u);
    EXPECT_EQ(terminal()[0].size(), 80u);
    EXPECT_EQ(terminal()[1].size(), 80u);
    EXPECT_EQ(terminal()[2].size(), 43u);

    // Blanks in the first half of the line are not break points.
    clearOutput();
    // Breaking at one of these blanks would leave a line less than half full, so the text is cut
    // at 79 characters as if they were not there.
    std::string early(100, 'y');
    early[9] = ' ';
    early[37] = ' ';
    zvto(early, err);
    EXPECT_EQ(terminal(), (Lines{" " + early.substr(0, 79), " " + early.substr(79)}));

    clearOutput();
    // This blank lies in the second half, so the line ends before it. The blank itself is dropped:
    // the next line starts with character 60.
    std::string late(100, 'z');
    late[59] = ' ';
    zvto(late, err);
    EXPECT_EQ(terminal(), (Lines{" " + late.substr(0, 59), " " + late.substr(60)}));
    EXPECT_TRUE(err.blank());
}

TEST_F(Output, BothDestinationsWrapEachToItsOwnWidth)
{
    // The unit takes 132 characters a line and has no leading blank, so 200 characters become 132
    // and 68 there, against three lines on the terminal.
    const int unit = openTextUnit("wide.txt", 132);
    ErrMsg err;
    zvtog("b", unit, "%t", kX, kX, std::string(200, 'w'), " ", " ", 0, 0, 0.0f, 0.0f, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(terminal(), (Lines{" " + std::string(79, 'w'), " " + std::string(79, 'w'), " " + std::string(42, 'w')}));
    EXPECT_EQ(unitLines(unit), (Lines{std::string(132, 'w'), std::string(68, 'w')}));
}

TEST_F(Output, CommentLinesStayCommentsWhenBroken)
{
    const int unit = openTextUnit("comments.txt", 40);
    // A comment line that cannot take the next item: the item continues as
    // a comment.
    EXPECT_TRUE(toUnit(unit, " ! comment words here", " %t", std::string(30, 'c')).blank());
    // Broken at a preferred break: the rest keeps the comment sign.
    EXPECT_TRUE(toUnit(unit, R"(! labels a b c\b)", " %t", std::string(30, 'd')).blank());
    // An item too long for any line is cut into comment slices.
    EXPECT_TRUE(toUnit(unit, "! x", "%t", std::string(100, 'e')).blank());
    // A line ended on purpose does not turn the next line into a comment.
    EXPECT_TRUE(toUnit(unit, R"(! head\n)", "1.0 2.0").blank());
    // An item that itself begins with "!" and is cut continues as comment.
    EXPECT_TRUE(toUnit(unit, "%t", kX, "!" + std::string(59, 'f')).blank());
    // At 40 columns a continuation loses one to the comment sign, so 100 characters become 39, 39
    // and 22. In the last message the sign is part of the item itself: its 59 other characters
    // split into 39 and 20, with a new sign on the second line. A continuation without the sign
    // would stand in the file as data.
    EXPECT_EQ(unitLines(unit), (Lines{
                                   " ! comment words here",
                                   "!" + std::string(30, 'c'),
                                   "! labels a b c",
                                   " ! " + std::string(30, 'd'),
                                   "! x",
                                   "!" + std::string(39, 'e'),
                                   "!" + std::string(39, 'e'),
                                   "!" + std::string(22, 'e'),
                                   "! head",
                                   "1.0 2.0",
                                   "!" + std::string(39, 'f'),
                                   "!" + std::string(20, 'f'),
                               }));
}

TEST_F(Output, ControlCharactersAreCountedOnlyForTheTerminal)
{
    const int unit = openTextUnit("tabs.txt", 80);
    ErrMsg err;
    zvto(R"(a\tb)", err);
    EXPECT_EQ(terminal(), (Lines{" a?b", " [[1 control characters replaced in above by ?]]"}));
    clearOutput();
    // Output to both places shows the question mark on the terminal but leaves out the counting
    // line. The unit gets the tab itself, since nothing is replaced there.
    zvtog("b", unit, R"(a\tb)", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    zvtog("f", unit, R"(c\td)", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    zvtog("u", 0, R"(e\tf)", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" a?b", " e?f"}));
    EXPECT_EQ(unitLines(unit), (Lines{"a\tb", "c\td"}));
}

TEST_F(Output, LogReceivesTheTerminalLines)
{
    const int log = openTextUnit("run.log", 80);
    ErrMsg err;
    // The log gets the lines as the terminal shows them, leading blank included, unlike text
    // written to a unit directly.
    zvslog(1, log, "b", err);
    zvto(R"(one\ntwo)", err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" one", " two"}));
    EXPECT_EQ(unitLines(log), (Lines{" one", " two"}));
}

// A log or a terminal lost in the first line of a message (a blank line,
// on a file system that has gone) fails the call with the loss, but the
// rest of the message still goes out, to the terminal (a lost terminal's
// to the error stream), once: its report never swallows it.
TEST_F(Output, AMessageLostInItsFirstLineGoesOutWhole)
{
    for (const bool terminalLost : {false, true}) {
        SCOPED_TRACE(terminalLost ? "the terminal lost" : "the log lost");
        resetRunContext();
        ErrMsg init;
        zvinitRunControl("OUTTEST", 1, init);
        ASSERT_OK(init);
        // Opening the log for reading only makes the first write to it fail, which stands in for a
        // lost file system. In the other round the log works and the terminal is made to fail.
        const int log = openTextUnit(terminalLost ? "kept.log" : "lost.log", 80,
                                     terminalLost ? FileAction::Write : FileAction::Read);
        ErrMsg err;
        zvslog(1, log, "b", err);
        ASSERT_OK(err);
        // Switched on only after the setup and switched off right after the call, so that the
        // failure touches this one message.
        if (terminalLost) failTerminalWrites(true);
        zvto(R"(\n (Finished reading the command file.)\n second line)", err);
        failTerminalWrites(false);
        EXPECT_EQ(err, ErrMsg("E-WRITE ERROR in ZVTOW "));
        // When the terminal is lost, the message has to be looked for in the error stream.
        const Lines& shown = terminalLost ? errors() : terminal();
        // A count of exactly one catches both a line swallowed by the failure and a line sent
        // again by a retry.
        for (const char* line : {"  (Finished reading the command file.)", "  second line"})
            EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(line)), 1) << line;
    }
}

TEST_F(Output, FormatErrorsFlushWhatIsPendingThenReport)
{
    struct Case {
        std::string fmt;
        const char* message;
    };
    // Each format starts with a word that is in order, so the word must reach the terminal before
    // the report. The engine has three texts, two integers and two reals to give out, so the
    // fourth %t and the third %i or %r have nothing left to take.
    const Case cases[] = {
        {"partial%", "E Missing percent character"},
        {"partial%%", "E - Error in percent character"},
        {R"(partial\)", "E Missing escape character"},
        {R"(partial\q)", "E Error in escape character"},
        {"partial%t %t %t %t", "E -Too many character strings"},
        {"partial%i%i%i", "E - Too many integer strings"},
        {"partial%r%r%r", "E - Too many real strings"},
    };
    for (const Case& c : cases) {
        // A new run state for each row, since the flag checked below would otherwise still be set
        // by the row before.
        resetRunContext();
        ErrMsg init;
        zvinitRunControl("OUTTEST", 1, init);
        clearOutput();
        ErrMsg err;
        zvto1(c.fmt, "T", 3, err);
        EXPECT_EQ(err, ErrMsg(c.message)) << c.fmt;
        ASSERT_FALSE(terminal().empty());
        EXPECT_EQ(terminal()[0].substr(0, 8), " partial") << c.fmt;
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred) << c.fmt;
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVTOG)")) << c.fmt;
        // The error passes through the engine and then the front end, and each adds its name to
        // the trace.
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVTO1)")) << c.fmt;
    }
}

TEST_F(Output, FourthTextDirectiveWritesTheTextSoFar)
{
    ErrMsg err;
    zvto1("one %t two %t three %t four %t", "A", 0, err);
    EXPECT_EQ(err, ErrMsg("E -Too many character strings"));
    ASSERT_FALSE(terminal().empty());
    // zvto1 supplies one text, and the other two places come out as a single blank, which with the
    // blanks around them makes three. The word before the fourth directive is still written.
    EXPECT_EQ(terminal()[0], " one A two   three   four");
}

TEST_F(Output, DestinationAndWidthErrors)
{
    ErrMsg err;
    zvtog("b", 0, "x", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    EXPECT_EQ(err, ErrMsg("E Unit number = 0 for 'b' output in ZVTOG"));
    EXPECT_TRUE(terminal().size() > 0);

    const int unit = openTextUnit("zero.txt", 80);
    int u = unit;
    ErrMsg e2;
    // This sets the unit's line width to zero, so the write that follows has no room for a single
    // character and is refused.
    zvunit("w0", u, e2);
    zvtog("f", unit, "x", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, e2);
    EXPECT_EQ(e2, ErrMsg("E Output width not positive integer"));

    ErrMsg e3;
    zvtog("f", 300, "x", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, e3);
    EXPECT_EQ(e3, ErrMsg("E - LUNIT does not exist"));

    ErrMsg e4;
    zvtog("t", 0, "", kX, kX, " ", " ", " ", 0, 0, 0.0f, 0.0f, e4);
    EXPECT_EQ(e4, ErrMsg("E - Error in format message"));

    // A line writer failure: the trace names the engine, no new internal
    // error of the engine's own.
    resetRunContext();
    ErrMsg init;
    zvinitRunControl("OUTTEST", 1, init);
    const int narrow = openTextUnit("narrow.txt", 10);
    ErrMsg e5;
    // Ten characters fit a unit ten wide exactly, because no leading blank is added there.
    zvtog("f", narrow, "%t", kX, kX, "0123456789", " ", " ", 0, 0, 0.0f, 0.0f, e5);
    EXPECT_TRUE(e5.blank());
    failTerminalWrites(true);
    zvto("lost", e5);
    failTerminalWrites(false);
    EXPECT_EQ(e5, ErrMsg("E-WRITE ERROR in ZVTOW "));
    // The failure began in the line writer, so the engine passes the message on without marking an
    // internal error.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(Output, CalledWithAnErrorPendingStopsTheRun)
{
    zvssil(0);   // a run that has read its command line
    ErrMsg err("E-Earlier failure");
    // The call ends the run, so it is made inside expectExit, which gives back the exit code. The
    // message names ZVTOG although zvto was called, because the check sits in the engine.
    const int code = expectExit([&] { zvto("never shown", err); });
    EXPECT_EQ(code, 1) << terminalText();
    EXPECT_TRUE(terminalHas(" (Stopping because ZVTOG called in a fatal error situation.)"));
    EXPECT_TRUE(terminalHas(" E-Earlier failure"));
    EXPECT_FALSE(terminalHas("never shown"));
}

}  // namespace
}  // namespace services
