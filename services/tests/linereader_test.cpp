#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/linereader.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;
using testing::RunFixture;

class LineReader : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // Takes the answers from a Stored-input file of these lines.
    int useStoredInput(const Lines& lines, const char* letter = "u")
    {
        const std::string path = tempPath("answers.sti");
        writeTextFile(path, lines);
        const int unit = attachFile(path, FileStatus::Old, FileAction::ReadWrite);
        ErrMsg err;
        zvssti(letter, unit, err);
        EXPECT_OK(err);
        return unit;
    }

    std::string read(ErrMsg& err, int& done, std::size_t width = 512)
    {
        std::string answer = blanks(width);
        zvinc2(0, answer, done, err);
        return trimmed(answer);
    }
};

TEST(CommentRemoval, Table)
{
    struct Case {
        std::string line;
        std::string answer;
        int length;
    };
    const Case cases[] = {
        {"yes !note", "yes ", 4},      // the blank before "!" counts
        {"a!!b", "a!b", 3},
        {"!comment", "", 0},
        {"  ! note", "  ", 2},
        {"abc!", "abc", 3},
        {"no comment", "no comment", 10},
        {"x!!!y", "x!", 2},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        int length = static_cast<int>(sigLen(line));
        zvisex(line, length);
        EXPECT_EQ(length, c.length) << c.line;
        EXPECT_EQ(line.substr(0, static_cast<std::size_t>(length)), c.answer) << c.line;
    }
}

TEST_F(LineReader, StoredInputCommentsAndBlankAnswers)
{
    useStoredInput({"! a comment line is skipped", "  ! a blank answer", "yes ! note", "a!!b", "", "\tx\ty"});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done), " ");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(read(err, done), "yes");
    EXPECT_EQ(read(err, done), "a!b");
    EXPECT_EQ(read(err, done), " ");
    EXPECT_EQ(read(err, done), " x y");   // tabs count as blanks
    EXPECT_TRUE(err.blank()) << err.trimmed();
    // Each line taken is echoed.
    EXPECT_TRUE(terminalHas(" yes ! note"));

    clearOutput();
    read(err, done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
    EXPECT_TRUE(terminalHas("the Stored-input file on unit number"));
}

TEST_F(LineReader, AnswerLengthLimits)
{
    useStoredInput({std::string(500, 'a'), std::string(501, 'b'), std::string(600, 'c')});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done).size(), 500u);
    EXPECT_EQ(done, 1);
    read(err, done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(err.trimmed(), "E-Terminal input too long");
    EXPECT_TRUE(terminalHas("Maximum number of characters accepted is 500 but"));
}

TEST_F(LineReader, LongLineIsReadAsItsFirst512)
{
    zvsrec(1);
    useStoredInput({std::string(600, 'c') + " !"});
    ErrMsg err;
    int done = 0;
    read(err, done);
    EXPECT_EQ(err.trimmed(), "E-Terminal input too long");
    EXPECT_TRUE(terminalHas("input line has at least 512 non-comment characters."));
}

TEST_F(LineReader, ControlCharacters)
{
    const std::string ctrlZ(1, '\x1a');
    useStoredInput({"last" + ctrlZ, "", "more"});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done), "last");   // a Control-Z ending the line is dropped
    EXPECT_EQ(read(err, done), " ");      // blank lines may follow it
    read(err, done);                       // but no further answer
    EXPECT_EQ(err.trimmed(), "E-Control character in Stored-input file/terminal input");
    EXPECT_TRUE(terminalHas("%% Found a Control-Z character in the Stored-input file"));
    EXPECT_TRUE(terminalHas("at character position 5 in line 1."));
}

TEST_F(LineReader, ControlCharacterInsideALineIsRefused)
{
    useStoredInput({std::string("ab") + '\x07' + "cd"});
    ErrMsg err;
    int done = 0;
    read(err, done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(err.trimmed(), "E-Control character in Stored-input file/terminal input");
    EXPECT_TRUE(terminalHas("at character position 3 in line 1"));
    EXPECT_TRUE(terminalHas("[The offending character has ICHAR value 7.]"));
}

// A line ending in CR (typed on a terminal that sends CR LF, or piped from
// a file written so) reads as it does from a Stored-input file; one CR
// only, and a CR inside the line is still refused.
TEST_F(LineReader, TerminalLinesLoseOneTrailingCarriageReturn)
{
    typeLines({"yes\r", "two\r\r"});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done), "yes");
    EXPECT_TRUE(err.blank()) << err.trimmed();
    read(err, done);
    EXPECT_EQ(err.trimmed(), "E-Control character in Stored-input file/terminal input");
    EXPECT_TRUE(terminalHas("at character position 4 in line 2")) << terminalText();
}

TEST_F(LineReader, TerminalEndOfInput)
{
    typeLines({"first"});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done), "first");
    read(err, done);
    EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
    EXPECT_TRUE(terminalHas("a read statement from default input unit *."));
}

TEST_F(LineReader, IncompleteStoredInputSwitchesToTheTerminal)
{
    const int unit = useStoredInput({"one"}, "a");
    typeLines({"two"});
    ErrMsg err;
    int done = 0;
    EXPECT_EQ(read(err, done), "one");
    EXPECT_EQ(read(err, done), "two");
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(terminalHas("Finished reading incomplete Stored-input file"));
    EXPECT_TRUE(terminalHas("Your answers will be added to this Stored-input file."));
    std::string letter = blanks(1);
    int stiUnit = 0;
    zvsti(letter, stiUnit, err);
    EXPECT_EQ(letter, "n");
    int storing = 0, storeUnit = 0;
    zvsif(storing, storeUnit, err);
    EXPECT_EQ(storing, 1);
    EXPECT_EQ(storeUnit, unit);
    IoStatus st;
    (void)zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file->flush(st);
    EXPECT_EQ(readTextFile(tempPath("answers.sti")), (Lines{"one", "two"}));
}

TEST_F(LineReader, TextUnitAtItsEndInRecoveryMode)
{
    const std::string path = tempPath("data.txt");
    writeTextFile(path, {"only"});
    const int unit = attachFile(path, FileStatus::Old, FileAction::Read);
    std::string answer = blanks(20);
    int done = 0;
    ErrMsg err;
    zvinc2(unit, answer, done, err);
    EXPECT_EQ(trimmed(answer), "only");
    zvinc2(unit, answer, done, err);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(err.blank());
    zvsrec(0);
    zvinc2(unit, answer, done, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
}

TEST_F(LineReader, CountersAndUnknownAction)
{
    ErrMsg err;
    char c = ' ';
    std::int32_t l = 0, p = 0, n = 0;
    zvstil("i", "n", c, l, p, n, err);
    zvstil("i", "n", c, l, p, n, err);
    EXPECT_EQ(n, 2);
    zvstil("L", "s", c, l, p, n, err);
    EXPECT_EQ(n, 0);
    zvstil("x", "n", c, l, p, n, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION=x");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
}

}  // namespace
}  // namespace services
