/*
 * Checks the "how much data" statement that stands before an array in a text file: its reading by
 * txhmdf and txhmd2, its writing and checking by txphmd, and the question about row or column
 * order in txortr. Reading tests put a few lines in a new file and look at the record that comes
 * back and at the terminal text; writing tests run a function on a new file and compare its lines.
 * The fixture turns recovery mode on, so a bad statement gives ok 0 and a message while err stays
 * clean, and one test turns it off again to see the error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/textheader.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Gives the tests short ways to read a statement from given lines and to collect what a function
// writes.
class TextHeader : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("TXTEST", 1, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        // The refusal tests depend on this: outside recovery mode the first bad statement would
        // set an error in err.
        services::zvsrec(1);
        clearOutput();
    }
    int openText(const Lines& lines)
    {
        // A new name for each call, because the unit is still open when this returns and a test
        // may read many statements.
        const std::string path = tempPath("in" + std::to_string(++files_) + ".txt");
        writeTextFile(path, lines);
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read);
    }
    // type goes in as the expected type and comes back as the one found. The two are compared only
    // when check is 1; with the default 0 a "c" or "i" statement passes although "r" was given.
    HowMuchData read(const Lines& lines, ErrMsg& err, std::string type = "r", std::int32_t check = 0)
    {
        const int unit = openText(lines);
        HowMuchData hmd;
        hmd.type = type;
        txhmdf(unit, check, hmd, err);
        return hmd;
    }
    // Writes through fn on a fresh file and returns its lines.
    template <class Fn>
    Lines written(Fn fn)
    {
        // The file is opened as New, so its name must not have been used before; the counter sees
        // to that.
        const std::string path = tempPath("out" + std::to_string(++files_) + ".txt");
        const int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write);
        fn(unit);
        // The unit is closed before the lines are fetched, so fn must not keep using it.
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        return readTextFile(path);
    }
    // Shared by both helpers and raised before use, so the first file of a test has number 1.
    int files_ = 0;
};

// Statements that are accepted, with the sizes, type and order each one gives.
TEST_F(TextHeader, StatementsThatRead)
{
    struct Case {
        Lines lines;
        Sizes7 sizes;
        std::int32_t nsizes;
        const char* type;
        const char* order;
    };
    // The length of strings counts as a second size: "5 string length 7;" gives 5 and 7. A missing
    // type becomes "r" and a missing order "row", "spreadsheet" gives the order "sso", and upper
    // or lower case makes no difference. Sizes not given are 1.
    const std::vector<Case> cases = {
        {{"3 4 real row_order header \"ABCD\" longname \"Sales by region\" ;"}, {3, 4, 1, 1, 1, 1, 1}, 2, "r", "row"},
        {{"12 strings length 12 header \"NAMS\";"}, {12, 12, 1, 1, 1, 1, 1}, 2, "c", "row"},
        {{"5 string length 7;"}, {5, 7, 1, 1, 1, 1, 1}, 2, "c", "row"},
        {{"2 3 4 ;"}, {2, 3, 4, 1, 1, 1, 1}, 3, "r", "row"},   // neither type nor order
        {{"2,3, REAL, Col_Order;"}, {2, 3, 1, 1, 1, 1, 1}, 2, "r", "col"},
        {{"0 4 integer spreadsheet;"}, {0, 4, 1, 1, 1, 1, 1}, 2, "i", "sso"},
        {{"1 2 3 4 5 6 7 real;"}, {1, 2, 3, 4, 5, 6, 7}, 7, "r", "row"},
        // Over three lines with comments, text after ";" ignored.
        {{"! a comment line", "", "3 ! sizes", "\t4 real ! type", "col_order ; trailing words"},
         {3, 4, 1, 1, 1, 1, 1},
         2,
         "r",
         "col"},
        {{"3 coefficient X(REG,COM) real;"}, {3, 1, 1, 1, 1, 1, 1}, 1, "r", "row"},
        {{"3 real coefficient XY;"}, {3, 1, 1, 1, 1, 1, 1}, 1, "r", "row"},
        {{"4 real header \"A!!B\";"}, {4, 1, 1, 1, 1, 1, 1}, 1, "r", "row"},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        const HowMuchData h = read(c.lines, err);
        SCOPED_TRACE(c.lines.back());
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(h.ok, 1);
        // 0 means that a statement was found; 1 is kept for a file that ends before one begins.
        EXPECT_EQ(h.first, 0);
        EXPECT_EQ(h.sizes, c.sizes);
        EXPECT_EQ(h.nsizes, c.nsizes);
        EXPECT_EQ(h.type, c.type);
        EXPECT_EQ(h.order, c.order);
    }
    ErrMsg err;
    HowMuchData h = read({"3 4 real row_order header \"ABCD\" longname \"Sales by region\" ;"}, err);
    EXPECT_EQ(h.haveHeader, 1);
    EXPECT_EQ(h.header, "ABCD");
    EXPECT_EQ(h.haveLong, 1);
    EXPECT_EQ(services::trimmedView(h.longName), "Sales by region");
    // The name ends at the bracket and is filled to 12 characters; the sets in the brackets appear
    // only in the terminal text.
    h = read({"3 coefficient X(REG,COM) real;"}, err);
    EXPECT_EQ(h.haveCoef, 1);
    EXPECT_EQ(h.coefficient, "X           ");
    EXPECT_TRUE(terminalHas(" Coefficient = X (REG,COM)."));
    // A doubled "!" stands for the character itself even between quotes, so three characters
    // remain and a blank fills the fourth.
    h = read({"4 real header \"A!!B\";"}, err);
    EXPECT_EQ(h.header, "A!B ");
}

// One faulty statement for each message, all refused without an error in err.
TEST_F(TextHeader, RefusalsNameTheirProblem)
{
    struct Case {
        Lines lines;
        const char* problem;
    };
    // Some of these lie just past a limit: an eighth size, a header of 5 characters, a long name
    // of 71. The last number is too large for a 32-bit integer, so it is not taken as a size and
    // is reported as an unknown word.
    const std::vector<Case> cases = {
        {{"3 rea;"}, "encoutered unexpected word 'rea'"},
        {{"5 6 strings length 3;"}, "more than one size was given before the word 'strings'"},
        {{"strings length 3;"}, "no sizes were specified"},
        {{"5 strings 3;"}, "expecting 'length'"},
        {{"5 strings length x;"}, "expecting integer to indicate length of each string"},
        {{"5 real strings length 3;"}, "Type already specified in character case"},
        {{"3 4 5 integer ;"}, "more than 2 sizes were specified for integer data"},
        {{"3 real 4 ;"}, "found an integer after one of order, type etc was specified"},
        {{"1 2 3 4 5 6 7 8;"}, "found more than 7 sizes"},
        {{"3 real integer;"}, "type was specified twice"},
        {{"3 row_order col_order;"}, "order found specified twice"},
        {{"3 header ABCD;"}, "was expecting \""},
        {{"3 header \"ABCD;"}, "was expecting closing \""},
        {{"3 header \"\";"}, "did not expect two adjacent \""},
        {{"3 header \"ABCDE\";"}, "found header name with more than 4 characters"},
        {{"3 longname \"" + std::string(71, 'L') + "\";"}, "found a long name with more than 70 characters"},
        {{"3 real coefficient ;"}, "no coefficient name was specified"},
        {{";"}, "no sizes were specified"},
        {{"99999999999 real;"}, "encoutered unexpected word '99999999999'"},
    };
    for (const Case& c : cases) {
        // Needed for each case, since several share a message and an earlier one would satisfy the
        // check.
        clearOutput();
        ErrMsg err;
        const HowMuchData h = read(c.lines, err);
        SCOPED_TRACE(c.lines.back());
        EXPECT_FALSE(err.isError()) << err.trimmed();   // recovery mode
        EXPECT_EQ(h.ok, 0);
        // Type and order come back as "x" and "xxx", values no accepted statement gives, so a
        // caller that overlooks ok cannot take them for real ones.
        EXPECT_EQ(h.type, "x");
        EXPECT_EQ(h.order, "xxx");
        EXPECT_TRUE(terminalHas(std::string("  ") + c.problem + ".")) << terminalText();
        // At most the first 20 characters of the line are looked for, which is enough to recognise
        // it.
        EXPECT_TRUE(terminalHas(c.lines.back().substr(0, 20)));   // the "Line:" echo
    }
}

// After a bad statement the help shows only the format for the type the caller expects.
TEST_F(TextHeader, TheHelpFollowsTheExpectedType)
{
    ErrMsg err;
    read({"3 rea;"}, err, "c", 1);
    EXPECT_TRUE(terminalHas(" For character string data, the expected format is"));
    EXPECT_FALSE(terminalHas(" For real or integer data, the expected format is"));
    // Without this the help for strings from the first call would still be found below, where it
    // must be absent.
    clearOutput();
    read({"3 rea;"}, err, "i", 1);
    EXPECT_FALSE(terminalHas(" For character string data, the expected format is"));
    EXPECT_TRUE(terminalHas(" For real or integer data, the expected format is"));
    EXPECT_TRUE(terminalHas(" In all cases a semicolon ';' is required at the end."));
}

// The statement itself is well formed here; only the comparison with the expected type fails,
// which is why the type does not turn into "x" as it does for a faulty one.
TEST_F(TextHeader, AnExpectedTypeThatDiffersIsReportedAndNotRead)
{
    ErrMsg err;
    const HowMuchData h = read({"3 4 integer;"}, err, "r", 1);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(h.ok, 0);
    EXPECT_EQ(h.type, "r");   // checked, so kept
    EXPECT_TRUE(terminalHas("Expected real data but found integer data on the file."));
}

TEST_F(TextHeader, OutsideRecoveryModeAProblemEndsTheRun)
{
    // Undoes the setting from SetUp. The statement is the same "3 rea;" that is merely reported in
    // the tests above.
    services::zvsrec(0);
    ErrMsg err;
    read({"3 rea;"}, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
}

// What happens at the limits of a file and of a line: no statement, half a statement, text past
// column 500 and a control character.
TEST_F(TextHeader, EmptyFilesAndColumn500)
{
    ErrMsg err;
    HowMuchData h = read({}, err);
    // A file without a statement is not a fault for txhmdf: ok stays 1 and first tells the caller
    // that nothing was there.
    EXPECT_EQ(h.first, 1);
    EXPECT_EQ(h.ok, 1);
    h = read({"! only", "", "!! comments"}, err);
    EXPECT_EQ(h.first, 1);
    EXPECT_EQ(h.ok, 1);
    // Here a statement has begun but its ";" never comes, so the end of the file is a fault.
    h = read({"3 real", ""}, err);   // ends inside a statement
    EXPECT_EQ(h.ok, 0);
    EXPECT_TRUE(terminalHas("  End of file reached unexpectedly while reading data from a text file."));

    // 7 characters and 493 blanks fill columns 1 to 500. The "x" counts although it stands after
    // the ";", where text is otherwise ignored.
    h = read({"3 real;" + std::string(493, ' ') + "x"}, err);   // "x" in column 501
    EXPECT_EQ(h.ok, 0);
    EXPECT_TRUE(terminalHas("  Please modify the file to break this line into shorter lines."));
    // The comment begins in column 400 and runs to column 608: only text outside a comment is held
    // to the limit.
    h = read({"3 real;" + std::string(392, ' ') + "! comment" + std::string(200, 'c')}, err);
    EXPECT_EQ(h.ok, 1);
    EXPECT_FALSE(err.isError());

    clearOutput();
    h = read({"3\treal;"}, err);   // a tab separates words, and is a control character
    EXPECT_EQ(h.ok, 1);
    // A warning comes back in err while ok is 1, so a caller has to tell warnings from errors and
    // not just look for an empty err.
    EXPECT_EQ(err.trimmed(), "W-Is this really a text file?");
    EXPECT_TRUE(terminalHas(" ?? The \"how much data\" line contains 1 control characters."));
}

// Differs from txhmdf in two ways, tried one after the other.
TEST_F(TextHeader, Txhmd2UsesWideFieldsAndNeedsAStatement)
{
    ErrMsg err;
    std::string type = "r";
    std::int32_t n = 0;
    Sizes7 sizes{};
    // Eight characters are accepted as a header here, while txhmdf refuses five.
    int unit = openText({"3 4 header \"ABCDEFGH\";"});
    txhmd2(unit, 1, type, n, sizes, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(n, 2);
    // A file with comments only is an error in err, even in recovery mode, where txhmdf would just
    // set first to 1.
    unit = openText({"! nothing"});
    txhmd2(unit, 1, type, n, sizes, err);
    EXPECT_EQ(err.trimmed(), "E-Error reading how much data is on text file");
}

// The exact lines txphmd writes before an array, for each layout and option.
TEST_F(TextHeader, WrittenStatementsAndComments)
{
    struct Case {
        Sizes7 sizes;
        std::int32_t keepones;
        const char* order;
        std::int32_t solution;
        std::int32_t labels;
        std::int32_t haveHeader;
        Lines expected;
    };
    // Sizes of 1 are dropped, so 3 x 1 x 4 is written as "3 4", and a vector gets no order. Labels
    // lower the entries on a line from 5 to 4. "sse" writes no statement, and for a single matrix
    // nothing at all. With a long name the statement runs over two lines.
    const std::vector<Case> cases = {
        {{3, 4, 1, 1, 1, 1, 1}, 0, "row", 0, 0, 0,
         {" ", " ! (Entries are written one \"row\" at a time - maximum of 5 per line.)", " ", " 3 4  real row_order;", " "}},
        {{7, 1, 1, 1, 1, 1, 1}, 0, "row", 0, 0, 0, {" ", " 7  real ;", " "}},
        {{3, 1, 4, 1, 1, 1, 1}, 0, "col", 0, 1, 0,
         {" ", " ! (Entries are written one \"column\" at a time - maximum of 4 per line.)", " ", " 3 4  real col_order;", " "}},
        {{3, 4, 1, 1, 1, 1, 1}, 0, "sso", 0, 0, 0, {" ", " 3,4, real spreadsheet;", " "}},
        {{2, 3, 4, 1, 1, 1, 1}, 0, "sso", 0, 0, 0,
         {" ", " ! (The next array is shown as 4 matrices - each of size 2x3.)", " ", " 2,3,4, real spreadsheet;", " "}},
        {{2, 3, 4, 1, 1, 1, 1}, 0, "sse", 0, 0, 0, {" ", " ! (The next array is shown as 4 matrices - each of size 2x3.)"}},
        {{2, 3, 1, 1, 1, 1, 1}, 0, "sse", 0, 1, 0, {}},
        {{3, 4, 1, 1, 1, 1, 1}, 0, "row", 1, 0, 0,
         {" ", " ! Solutions in columns (max of 5/line) - each row is a different component", " ", " 3 4  real row_order;",
          " "}},
        {{3, 1, 1, 1, 1, 1, 1}, 1, "row", 0, 0, 0, {" ", " 3  real ;", " "}},
        {{3, 4, 1, 1, 1, 1, 1}, 0, "row", 0, 0, 1,
         {" ", " ! (Entries are written one \"row\" at a time - maximum of 5 per line.)", " ",
          " 3 4  real row_order header \"ABCD\" longname", " \"Sales by region\" ;", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.sizes[0]));
        const Lines lines = written([&](int unit) {
            ErrMsg err;
            // Copies, because txphmd takes these by reference: in reading it returns values
            // through them.
            Sizes7 sizes = c.sizes;
            std::string order = c.order;
            TextArrayShape shape;
            std::int32_t ok = 0;
            // Header and long name are always passed, but they are written only when this is 1.
            std::int32_t have = c.haveHeader;
            std::string header = "ABCD";
            std::string longName = services::padded("Sales by region", 70);
            txphmd("w", unit, "r", 1, c.keepones, order, ',', c.solution, 0, sizes, c.labels, shape, ok, have, header,
                   longName, err);
            EXPECT_FALSE(err.isError()) << err.trimmed();
            EXPECT_EQ(ok, 1);
        });
        EXPECT_EQ(lines, c.expected);
    }
}

// The shape that txphmd works out from 5 x 1 x 4, without and with its sizes of 1.
TEST_F(TextHeader, EffectiveShapeDropsOnesUnlessKept)
{
    ErrMsg err;
    Sizes7 sizes{5, 1, 4, 1, 1, 1, 1};
    std::string order = "row";
    TextArrayShape shape;
    std::int32_t ok = 0;
    std::int32_t have = 0;
    std::string header = "    ";
    std::string longName(70, ' ');
    (void)written([&](int unit) {
        txphmd("w", unit, "r", 1, 0, order, ' ', 0, 1, sizes, 0, shape, ok, have, header, longName, err);
    });
    EXPECT_EQ(shape.ndim, 2);
    EXPECT_EQ(shape.newSizes, (Sizes7{5, 4, 1, 1, 1, 1, 1}));
    // dimmap leads from a new dimension to the old one: the second of the new shape is the third
    // of the array. Unused places hold 0.
    EXPECT_EQ(shape.dimmap, (Sizes7{1, 3, 0, 0, 0, 0, 0}));
    (void)written([&](int unit) {
        txphmd("w", unit, "r", 1, 1, order, ' ', 0, 0, sizes, 0, shape, ok, have, header, longName, err);
    });
    // With ones kept the rank reaches to the last size other than 1, and each dimension maps to
    // itself, also those past the rank.
    EXPECT_EQ(shape.ndim, 3);
    EXPECT_EQ(shape.dimmap, (Sizes7{1, 2, 3, 4, 5, 6, 7}));
}

// Reading when the caller already knows the sizes: the statement has to agree with them.
TEST_F(TextHeader, ReadingChecksTheKnownSizes)
{
    ErrMsg err;
    Sizes7 sizes{3, 1, 4, 1, 1, 1, 1};
    std::string order = "   ";
    TextArrayShape shape;
    std::int32_t ok = 0;
    std::int32_t have = 0;
    std::string header = "    ";
    std::string longName(70, ' ');
    // "3 4" agrees with 3 x 1 x 4 once the 1 is left out, so it is accepted, and exact is false to
    // show that the sizes were not the same as they stand. Order and header are returned from the
    // statement.
    int unit = openText({"3 4 col_order header \"HH\";"});
    txphmd("r", unit, "r", 1, 0, order, ' ', 0, 0, sizes, 0, shape, ok, have, header, longName, err);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(shape.exact);
    EXPECT_EQ(order, "col");
    EXPECT_EQ(header, "HH  ");
    // 5 does not agree with the known 4, so the statement is refused.
    unit = openText({"3 5;"});
    txphmd("r", unit, "r", 1, 0, order, ' ', 0, 0, sizes, 0, shape, ok, have, header, longName, err);
    EXPECT_EQ(ok, 0);
    // txphmd needs a statement: where txhmdf leaves ok at 1, this gives 0 and a message, still
    // without an error.
    unit = openText({"! none"});
    clearOutput();
    txphmd("r", unit, "r", 1, 0, order, ' ', 0, 0, sizes, 0, shape, ok, have, header, longName, err);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(terminalHas(" There is no \"how much data\" information on the file."));
    EXPECT_FALSE(err.isError());
}

TEST_F(TextHeader, OrderAskedOnlyForMatrices)
{
    ErrMsg err;
    std::string order;
    // With one dimension both orders are the same, so "col" is set without a question.
    txortr(1, order, err);
    EXPECT_EQ(order, "col");
    EXPECT_TRUE(terminal().empty());
    services::CommandFileServices svc = services::commandFileServices();
    // Supplies the user's answer, so the question can be asked without any input waiting.
    svc.ansck = [](std::string& answer, std::string_view, ErrMsg&) { answer = "c"; };
    services::setCommandFileServices(svc);
    txortr(2, order, err);
    EXPECT_EQ(order, "col");
    EXPECT_TRUE(terminalHas(" Are you going to input the data in row order [R]   (the default)"));
}

}  // namespace
}  // namespace harray
