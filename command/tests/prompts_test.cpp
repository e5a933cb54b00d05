/*
 * Queues typed lines or writes small text files, lets the prompt readers consume them, and checks
 * the values stored, the done flag, the error returned and the text shown on the terminal.
 * Recovery mode decides how refused input ends. With it on, a refused answer at the terminal is
 * asked for again, and a bad text file gives done 0 without an error. With it off, the reader
 * returns an error at once. The mode and the terminal text are shared by the steps of a test, so
 * steps that depend on them set the mode or clear the output first.
 */
#include "command/prompts.hpp"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Tests that never call interactive() rely on the base fixture leaving recovery mode on:
// RecoveryModeAsksForAllValuesAgain expects a second prompt without setting it.
class PromptsTest : public testing::PromptFixture {
protected:
    // Recovery mode on (interactive) or off (batch).
    void interactive(bool on) { services::zvsrec(on ? 1 : 0); }

    // The line shown just before the given message line, i.e. the "?" pointer.
    std::string lineBefore(const std::string& message)
    {
        const Lines& t = terminal();
        // Starts at 1 because the first line has nothing before it. The first match wins, so
        // output from an earlier step that holds the same message must be cleared beforehand.
        for (std::size_t i = 1; i < t.size(); ++i)
            if (t[i] == message) return t[i - 1];
        // No pointer line can equal this text, so a message that never appeared fails the
        // comparison with a readable reason.
        return "<message not shown>";
    }

    // A text file with the given lines, opened for reading on a new unit.
    int openTextFile(const std::vector<std::string>& lines)
    {
        // The counter gives a new name per call (numbers1.txt, numbers2.txt), so a test can open a
        // second file while the unit of the first is still in use.
        const std::string name = tempDir() + "/numbers" + std::to_string(++files_) + ".txt";
        {
            // The enclosing block destroys the stream, which flushes and closes the file before
            // opflpn opens it for reading.
            std::ofstream out(name);
            for (const auto& l : lines) out << l << '\n';
        }
        ErrMsg err;
        int unit = 0;
        services::zvunit("new", unit, err);
        int opened = 0;
        services::opflpn(unit, name, "old", "formatted", opened, err);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        // After a failure the caller still receives the unit and carries on.
        EXPECT_OK(err);
        EXPECT_EQ(opened, 1);
        return unit;
    }

private:
    int files_ = 0;
};

// Asks zvini2 for count values in an array of exactly that size, from position 1 with stride 1.
// Unit 0 is the terminal; another unit reads a text file.
std::vector<std::int32_t> readInts(int count, ErrMsg& err, int& done, int unit = 0)
{
    // An element the reader never stores stays -999 and shows up in the comparison.
    std::vector<std::int32_t> v(static_cast<std::size_t>(count), -999);
    zvini2(unit, "zv", count, v, 1, count, 1, done, err);
    return v;
}

TEST_F(PromptsTest, ZeroValuesReadNoLine)
{
    // The 5 is a marker: the request for zero values must leave it unread, so that the zvinnt call
    // below still finds it.
    typeLines({"5"});
    ErrMsg err;
    int done = 0;
    std::vector<std::int32_t> v(1, -1);
    zvini2(0, "zv", 1, v, 1, 0, 1, done, err);
    EXPECT_OK(err);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(terminal().empty());
    std::int32_t next = 0;
    zvinnt(next, err);
    EXPECT_EQ(next, 5);
}

TEST_F(PromptsTest, AcceptedIntegerForms)
{
    struct Case {
        Lines typed;
        std::vector<std::int32_t> expected;
    };
    // A count of 0 adds no values, so "0*7 1 2 3" gives just 1 2 3. A trailing comma or a blank
    // line lets the list go on in the next line typed. The repeated value may carry a minus sign,
    // as in "3*-1", but the count may not: "-2*5" is among the refusals of the next test.
    const std::vector<Case> cases = {
        {{"3*7"}, {7, 7, 7}},
        {{"2*7 5"}, {7, 7, 5}},
        {{"0*7 1 2 3"}, {1, 2, 3}},
        {{"1,2, 3"}, {1, 2, 3}},
        {{"1 ,2 ,3"}, {1, 2, 3}},
        {{"1 2", "", "3"}, {1, 2, 3}},
        {{"1 2,", "3"}, {1, 2, 3}},
        {{"3*-1"}, {-1, -1, -1}},
        {{"1\t2  3 ! a comment"}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        typeLines(c.typed);
        ErrMsg err;
        int done = 0;
        const auto v = readInts(3, err, done);
        EXPECT_OK(err) << c.typed[0] << ": ";
        EXPECT_EQ(done, 1) << c.typed[0];
        EXPECT_EQ(v, c.expected) << c.typed[0];
    }
}

TEST_F(PromptsTest, RefusedIntegerInputShowsPointerAndStopsInBatch)
{
    struct Case {
        std::string typed;
        std::string message;
        int position;
    };
    // The position is the one-based column of the "?". In "1,,2" it is 3, the second comma, where
    // a value should stand; in "5*" it is 2, the star with nothing after it. In "1 2 33 x" three
    // values are already complete, yet the rest of the line is still checked and x is reported at
    // 8.
    const std::vector<Case> cases = {
        {"1,,2", "Expecting an integer.", 3},
        {",1,2,3", "Expecting an integer.", 1},
        {"*5", "Expecting a (positive) integer.", 1},
        {"5*", "Expecting an integer.", 2},
        {"-2*5", "Expecting a (positive) integer.", 1},
        {"+5", "Expecting an integer.", 1},
        {"1 2*x", "Expecting an integer.", 5},
        {"1 2 3 4", "Expecting 3 integers but found (at least) 4.", 7},
        {"1 2 33 x", "Expecting an integer.", 8},
    };
    for (const Case& c : cases) {
        // Several cases share one message, and lineBefore would otherwise find the pointer of an
        // earlier case.
        clearOutput();
        interactive(false);
        typeLines({c.typed});
        ErrMsg err;
        int done = 0;
        readInts(3, err, done);
        EXPECT_EQ(err, "E-Unexpected input in non-recovery mode") << c.typed;
        EXPECT_EQ(done, 0) << c.typed;
        // Shown lines begin with one blank, so position 3 is expected as that blank, two more and
        // then "?".
        EXPECT_EQ(lineBefore(" " + c.message), " " + std::string(static_cast<std::size_t>(c.position - 1), ' ') + "?")
            << c.typed;
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVINI2)")) << c.typed;
    }
}

TEST_F(PromptsTest, RecoveryModeAsksForAllValuesAgain)
{
    // The first line holds enough valid numbers, but nothing of it may survive: the result has to
    // be 4 5 6, not 1 2 3.
    typeLines({"1 2 3 4", "4 5 6"});
    ErrMsg err;
    int done = 0;
    const auto v = readInts(3, err, done);
    EXPECT_OK(err);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_TRUE(terminalHas(" Please input the 3 integers again."));

    clearOutput();
    typeLines({"x", "8"});
    std::int32_t one = 0;
    zvinnt(one, err);
    EXPECT_OK(err);
    EXPECT_EQ(one, 8);
    EXPECT_TRUE(terminalHas(" Please input the integer again."));
}

TEST_F(PromptsTest, EndOfTerminalInputEndsTheAskAgainLoop)
{
    // Both lines are refused and no third follows. The loop must then end with the end-of-file
    // error instead of asking for ever.
    typeLines({"x", "y"});
    ErrMsg err;
    std::int32_t value = 0;
    zvinnt(value, err);
    EXPECT_EQ(err, "E--END OF FILE DURING READ");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVINNT)"));
}

TEST_F(PromptsTest, RepeatCountPastTheWantedNumberStoresOnlyTheWanted)
{
    interactive(false);
    // The array is exactly as large as the values wanted: storing past it
    // would be caught by the sanitizer and the bounds checks.
    typeLines({"4*1"});
    ErrMsg err;
    int done = 0;
    auto v = readInts(2, err, done);
    EXPECT_EQ(v, (std::vector<std::int32_t>{1, 1}));
    EXPECT_TRUE(terminalHas(" Expecting 2 integers but found (at least) 4."));
    EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");

    // Counts beyond the largest 4-byte integer are counted, not wrapped.
    clearOutput();
    // The two counts add up to 4294967294, which a signed 32-bit sum would turn into -2.
    typeLines({"2147483647*1 2147483647*2"});
    err.clear();
    v = readInts(2, err, done);
    EXPECT_EQ(v, (std::vector<std::int32_t>{1, 1}));
    EXPECT_TRUE(terminalHas(" Expecting 2 integers but found (at least) 4294967294."));
}

TEST_F(PromptsTest, StridePlacesValuesAndIsCheckedAgainstTheArray)
{
    typeLines({"1 2 3"});
    ErrMsg err;
    int done = 0;
    std::vector<std::int32_t> v(5, 0);
    // With stride 2 the values go to positions 1, 3 and 5. The last, 1 + (3 - 1) * 2 = 5, just
    // fits, and the zeros between stay untouched.
    zvini2(0, "zv", 5, v, 1, 3, 2, done, err);
    EXPECT_OK(err);
    EXPECT_EQ(v, (std::vector<std::int32_t>{1, 0, 2, 0, 3}));

    // first + (wanted - 1) * stride = 7 lies beyond an array of 5.
    typeLines({"1 2 3"});
    zvini2(0, "zv", 5, v, 1, 3, 3, done, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVINI2)"));
}

TEST_F(PromptsTest, InternalErrorsOfTheArguments)
{
    struct Case {
        int unit;
        std::string style;
        std::int32_t size, first, count;
        std::string message;
    };
    // Style "ft" is refused for unit 0, the terminal. The last three rows break the array limits:
    // a first position below 1, a negative count, and 2 + (3 - 1) = 4 in an array of 3. Their
    // empty message means that only the presence of an error is checked, not its wording.
    const std::vector<Case> cases = {
        {0, "xx", 3, 1, 3, "E-Unexpected STYLE"},
        {0, "ft", 3, 1, 3, "E-Bad terminal STYLE"},
        {0, "zv", 3, 0, 3, ""},
        {0, "zv", 3, 1, -1, ""},
        {0, "zv", 3, 2, 3, ""},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        int done = 0;
        std::vector<std::int32_t> v(3, 0);
        zvini2(c.unit, c.style, c.size, v, c.first, c.count, 1, done, err);
        EXPECT_TRUE(err.isError()) << c.style << c.first << c.count;
        if (!c.message.empty()) {
            EXPECT_EQ(err, c.message);
        }
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(PromptsTest, RealsWithRepeatsAndTheirRefusals)
{
    typeLines({"2*1.5 -3e2"});
    ErrMsg err;
    int done = 0;
    std::vector<float> r(3, 0.0f);
    zvinra(0, "zv", 3, r, 1, 3, 1, done, err);
    EXPECT_OK(err);
    // Exact comparison works because 1.5 and -300 have exact float representations.
    EXPECT_EQ(r, (std::vector<float>{1.5f, 1.5f, -300.0f}));

    struct Case {
        std::string typed;
        int position;
    };
    // For "1 1.2.3" the pointer stands at 3, where the unreadable number begins, not at the second
    // decimal point.
    for (const Case& c : std::vector<Case>{{"1 1.2.3", 3}, {"1 2*x", 5}, {"1 *2", 3}, {"1 3*", 4}}) {
        clearOutput();
        interactive(false);
        typeLines({c.typed});
        err.clear();
        zvinra(0, "zv", 3, r, 1, 3, 1, done, err);
        EXPECT_EQ(err, "E-Unexpected input in non-recovery mode") << c.typed;
        EXPECT_EQ(lineBefore(" Expecting one or more real numbers."),
                  " " + std::string(static_cast<std::size_t>(c.position - 1), ' ') + "?")
            << c.typed;
    }

    // The loop above left recovery mode off, and asking again needs it on.
    interactive(true);
    clearOutput();
    typeLines({"abc", "2.5"});
    float one = 0.0f;
    err.clear();
    zvinrl(one, err);
    EXPECT_OK(err);
    EXPECT_EQ(one, 2.5f);
    EXPECT_TRUE(terminalHas(" Please input the number again."));
}

TEST_F(PromptsTest, TextFileChannel)
{
    // Values run on over lines; comments and blank lines are passed over.
    int unit = openTextFile({"! numbers", "1 2", "", "3*4 ! three fours"});
    ErrMsg err;
    int done = 0;
    auto v = readInts(5, err, done, unit);
    EXPECT_OK(err);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 4, 4, 4}));

    // A bad value in recovery mode: reported, done 0, no error.
    clearOutput();
    unit = openTextFile({"1 x 3"});
    // Preset to 1 so that the 0 expected below must come from the reader.
    done = 1;
    readInts(3, err, done, unit);
    EXPECT_OK(err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(terminalHas(" Expecting an integer."));

    // The end of the file in recovery mode: done 0, no error.
    clearOutput();
    unit = openTextFile({"1 2"});
    readInts(3, err, done, unit);
    EXPECT_OK(err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(terminalHas("Error reading from file."));
}

TEST_F(PromptsTest, LongTextFileLines)
{
    // 505 characters outside the comment are too long even though the
    // values wanted stand at the front.
    const std::string tooLong = "1 2 3" + std::string(495, ' ') + "77777";
    int unit = openTextFile({tooLong});
    ErrMsg err;
    int done = 1;
    readInts(3, err, done, unit);
    EXPECT_OK(err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(terminalHas(" (Reading integer data from a text file.)"));
    EXPECT_TRUE(terminalHas("Line is too long. Line length should not exceed 500."));
    EXPECT_TRUE(terminalHas(" Positions 460 to 510 in this line are"));

    // A bad word far along a long line is shown alone, "?" under its end.
    clearOutput();
    unit = openTextFile({std::string(90, ' ') + "1 2 bad"});
    readInts(3, err, done, unit);
    EXPECT_EQ(done, 0);
    // The pointer is placed relative to the word as shown, " bad", so it stands in column 4 under
    // the d. In the file line that letter is at column 97.
    EXPECT_EQ(lineBefore(" Expecting an integer."), "   ?");
    EXPECT_TRUE(terminalHas("\n bad\n"));

    interactive(false);
    unit = openTextFile({tooLong});
    readInts(3, err, done, unit);
    EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
}

TEST_F(PromptsTest, FreeFormatStyle)
{
    // Five numbers for four wanted: style "ft" leaves the 5 without complaint, whereas "zv" at the
    // terminal refuses a surplus on the line.
    int unit = openTextFile({"1, 2", "3 4 5"});
    ErrMsg err;
    int done = 0;
    std::vector<std::int32_t> v(4, 0);
    zvini2(unit, "ft", 4, v, 1, 4, 1, done, err);
    EXPECT_OK(err);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3, 4}));

    // Two values where three are wanted, so the file runs out. In recovery mode that is a message
    // and done 0, not an error.
    unit = openTextFile({"1.5 2"});
    std::vector<float> r(3, 0.0f);
    done = 0;
    zvinra(unit, "ft", 3, r, 1, 3, 1, done, err);
    EXPECT_OK(err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(terminalHas("End of file reached unexpectedly while reading data from a text file."));

    unit = openTextFile({"1 zz"});
    zvini2(unit, "ft", 4, v, 1, 2, 1, done, err);
    EXPECT_OK(err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(terminalHas("There was an error reading data from a text file."));
}

TEST_F(PromptsTest, ChoiceAnswers)
{
    struct Case {
        std::string typed;
        std::string choices;
        char expected;
    };
    // Only the first character typed counts, so "yes" gives y. "Y" matches a lower-case list and
    // comes back as y, the form in the list. An empty line is a blank answer, accepted here
    // because the list itself contains a blank; the list "yn" further down refuses it.
    const std::vector<Case> accepted = {
        {"y", " yn", 'y'}, {"Y", " yn", 'y'}, {"yes", " yn", 'y'}, {"", " yn", ' '}, {"N", "YN", 'N'},
    };
    for (const Case& c : accepted) {
        typeLines({c.typed});
        ErrMsg err;
        std::string answer = " ";
        ansck(answer, c.choices, err);
        EXPECT_OK(err) << c.typed;
        EXPECT_EQ(answer, std::string(1, c.expected)) << c.typed;
    }

    // Refused in batch: explanation, the list of choices, the error.
    for (const std::string& typed : {std::string("x"), std::string("")}) {
        clearOutput();
        interactive(false);
        typeLines({typed});
        ErrMsg err;
        std::string answer = " ";
        ansck(answer, "yn", err);
        EXPECT_EQ(err, "E-Unexpected choice in batch") << typed;
        // An empty line is padded to one blank and trimmed again, so the message is expected with
        // nothing between the quotes.
        EXPECT_TRUE(terminalHas(" Your choice '" + services::trimmed(services::padded(typed, 1)) +
                                "' is not one of those expected."));
        EXPECT_TRUE(terminalHas(" Your choice must be one of the following:\n   y  n\n"));
    }

    // Interactively asked again.
    interactive(true);
    clearOutput();
    typeLines({"x", "n"});
    ErrMsg err;
    std::string answer = " ";
    ansck(answer, " yn", err);
    EXPECT_EQ(answer, "n");
    EXPECT_TRUE(terminalHas("Please enter your choice again."));

    // More than 20 choices: no list.
    clearOutput();
    interactive(false);
    typeLines({"!!"});
    answer = " ";
    // The list has 21 letters, one more than the limit for showing the choices.
    ansck(answer, "abcdefghijklmnopqrstu", err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("is not one of those expected."));
    EXPECT_FALSE(terminalHas("must be one of the following"));

    // The answer text must have one character.
    err.clear();
    std::string wide = "  ";
    ansck(wide, "yn", err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(PromptsTest, BoundsAndMinimum)
{
    // Both bounds belong to the accepted range.
    for (const std::string& ok : {std::string("70"), std::string("200")}) {
        typeLines({ok});
        ErrMsg err;
        std::int32_t v = 0;
        zvbet(70, 200, v, err);
        EXPECT_OK(err);
        EXPECT_EQ(v, std::stoi(ok));
    }

    // One call takes all three lines: 69 and 201 are refused, each with its own message, and 100
    // ends the loop.
    typeLines({"69", "201", "100"});
    ErrMsg err;
    std::int32_t v = 0;
    zvbet(70, 200, v, err);
    EXPECT_OK(err);
    EXPECT_EQ(v, 100);
    EXPECT_TRUE(terminalHas(" Your input 69 is lower than expected.\n   It must be at least 70."));
    EXPECT_TRUE(terminalHas(" Your input 201 is larger than expected.\n   It must not be more than 200."));
    EXPECT_TRUE(terminalHas("   (It must be between 70 and 200.)"));

    interactive(false);
    typeLines({"201"});
    zvbet(70, 200, v, err);
    EXPECT_EQ(err, "E-INVALID INPUT IN NON-RECOVERY MODE");
    // The refused number stays in v when the call fails, so a caller has to look at the error
    // before using the value.
    EXPECT_EQ(v, 201);

    err.clear();
    // A lower bound above the upper one is an error of the caller; no line is typed for this call.
    zvbet(5, 4, v, err);
    EXPECT_TRUE(err.isError());

    err.clear();
    interactive(true);
    // The minimum itself is accepted, as the message "greater than or equal to" says.
    typeLines({"20"});
    zvinim(v, 20, err);
    EXPECT_OK(err);
    EXPECT_EQ(v, 20);

    typeLines({"19", "25"});
    zvinim(v, 20, err);
    EXPECT_EQ(v, 25);
    EXPECT_TRUE(terminalHas(" Your response must be greater than or equal to 20."));
    EXPECT_TRUE(terminalHas(" Please enter your response again."));

    interactive(false);
    typeLines({"19"});
    zvinim(v, 20, err);
    EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
    // As with zvbet, the refused answer is left in the variable beside the error.
    EXPECT_EQ(v, 19);
}

}  // namespace
}  // namespace command
