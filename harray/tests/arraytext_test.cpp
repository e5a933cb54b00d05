// The texts of sizes, components, submatrices, fields and number lists, and
// the read and write report line: the documented examples and edge cases.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/arraytext.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace harray;
using services::ErrMsg;
using services::testing::Lines;
using services::testing::RunFixture;

// Base for the text tests. It starts a run on top of the run fixture, so each test has a terminal
// whose output it can read back through terminal().
class ArrayTextTest : public RunFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so the base has to be called by name; the run is
        // started only once the fixture is in place.
        RunFixture::SetUp();
        startRun();
    }
};

// Gives the trimmed text of an error and "" when there is none, so comparing with "" also checks
// that a call succeeded. The view is copied into a string, so the result doesn't depend on err.
std::string msg(const ErrMsg& err) { return err.isError() ? std::string(services::trimmedView(err.text())) : ""; }

TEST_F(ArrayTextTest, SizeTexts)
{
    // ndim goes into the call and ndimOut is the value expected in the same variable afterwards.
    struct Case {
        std::int32_t ndim;
        std::vector<std::int32_t> sizes;
        std::string text;
        std::int32_t ndimOut;
    };
    // With -1 the number of dimensions is found from the sizes: trailing 1s go but an inner 1
    // stays, so {3, 1, 4, 1, 1, 1, 1} gives "3x1x4" and 3. Seven 1s still leave one dimension. A
    // size of 0 isn't dropped, hence "5x0". With 3 the count is taken as given, and with 0 the
    // sizes are ignored: seven 7s give "1" and a count of 1.
    const std::vector<Case> cases = {
        {-1, {3, 1, 4, 1, 1, 1, 1}, "3x1x4", 3},
        {-1, {1, 1, 1, 1, 1, 1, 1}, "1", 1},
        {-1, {5, 0, 1, 1, 1, 1, 1}, "5x0", 2},
        {3, {3, 4, 5, 1, 1, 1, 1}, "3x4x5", 3},
        {0, {7, 7, 7, 7, 7, 7, 7}, "1", 1},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        // The '?' filling shows whether the call blanks the whole rest of the text; any position
        // it left alone would fail the comparison below.
        std::string text(20, '?');
        std::int32_t used = 0;
        // zvcxsz2 writes the count back, so it gets a copy and the const case stays as it is.
        std::int32_t nd = c.ndim;
        zvcxsz2(nd, c.sizes, text, used, err);
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(text, c.text + std::string(20 - c.text.size(), ' '));
        EXPECT_EQ(used, static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(nd, c.ndimOut);
    }
    // The fixed count keeps sizes of 1 and never changes its argument.
    ErrMsg err;
    std::string text(10, ' ');
    std::int32_t used = 0;
    // One size for a count of 3: the missing sizes are written as 1, giving "3x1x1".
    const std::vector<std::int32_t> s = {3};
    zvcxsz(3, s, text, used, err);
    EXPECT_EQ(text, "3x1x1     ");
    // The text still holds "3x1x1" here, so the result also shows that a shorter text blanks what
    // a longer one left behind.
    zvcxsz(0, s, text, used, err);
    EXPECT_EQ(text, "1         ");
    EXPECT_EQ(used, 1);
    zvcxsz(8, s, text, used, err);
    EXPECT_EQ(msg(err), "E-ACDIM is out of range");
}

TEST_F(ArrayTextTest, SizeTextsNeverCutSilently)
{
    // The full text "12x34" takes five characters, so widths 1 to 4 all fail. Width 4 has room for
    // "12x3" and gives the same message as width 1, since in both cases a number can't be
    // finished.
    const std::vector<std::int32_t> sizes = {12, 34, 1, 1, 1, 1, 1};
    struct Case {
        std::size_t width;
        std::string message;
    };
    // "12x34": the number runs out of room, the "x" has no place, the
    // second number has no place.
    for (const Case& c : {Case{1, "E-CHAR not long enough"}, Case{2, "E-CHAR is not long enough (case 1)"},
                          Case{3, "E-CHAR is not long enough (case 2)"}, Case{4, "E-CHAR not long enough"}}) {
        ErrMsg err;
        std::string text(c.width, ' ');
        std::int32_t used = 0;
        std::int32_t nd = 2;
        zvcxsz2(nd, sizes, text, used, err);
        EXPECT_EQ(msg(err), c.message) << c.width;
    }
}

// Adds a small set table to the run: set 1 is REG with status 'u', set 2 is COM with status 'k'.
// Only COM has element names, so both ways of writing a fixed element can be tested.
class ComponentTextTest : public ArrayTextTest {
protected:
    void SetUp() override
    {
        ArrayTextTest::SetUp();
        // Each array is filled with a default first, and the lines below change only the entries
        // that differ. REG therefore keeps status 'u' and first position 1.
        ASSERT_TRUE(stnm.allocate({2}, std::string(12, ' ')));
        ASSERT_TRUE(stelst.allocate({2}, 'u'));
        ASSERT_TRUE(elad.allocate({2}, 1));
        ASSERT_TRUE(stel.allocate({3}, std::string(12, ' ')));
        stnm(1) = "REG         ";
        stnm(2) = "COM         ";
        stelst(2) = 'k';
        // COM's names begin at position 2 of the element store, so its element n is stel(2 + n -
        // 1): element 1 is "agric" and element 2 is "food".
        elad(2) = 2;
        stel(2) = "agric       ";
        stel(3) = "food        ";
    }
    FArray<std::string> stnm;
    FArray<char> stelst;
    FArray<std::int32_t> elad;
    FArray<std::string> stel;
    // Must stay below the four arrays, because members are initialised in the order they are
    // declared. It is built before SetUp fills the arrays.
    SetNameTables tables{stnm, stelst, elad, stel};
};

TEST_F(ComponentTextTest, Examples)
{
    ErrMsg err;
    std::string sech(20, ' ');
    std::int32_t length = 0;
    const std::vector<std::int32_t> sets = {1, 2, 1, 0, 0, 0, 0};
    // The second list says how each argument is written: 0 gives the set name, a positive number
    // that element of the set, and -1 a free argument. Here 0 gives REG, 2 gives the second
    // element of COM in quotes, and -1 gives %1.
    zvses2(3, ',', sets, std::vector<std::int32_t>{0, 2, -1, 0, 0, 0, 0}, tables, sech, length, err);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(sech.substr(0, 15), R"((REG,"food",%1))");
    EXPECT_EQ(length, 15);

    // Set 1 has status 'u', so its element 3 is written as a bare number without quotes. The blank
    // compared after ")" shows that the longer text of the first call was overwritten.
    zvses2(1, ':', sets, std::vector<std::int32_t>{3, 0, 0, 0, 0, 0, 0}, tables, sech, length, err);
    EXPECT_EQ(sech.substr(0, 4), "(3) ");
    EXPECT_EQ(length, 3);

    // Free arguments are numbered through a fixed one between them.
    zvses2(3, ':', sets, std::vector<std::int32_t>{-1, 1, -1, 0, 0, 0, 0}, tables, sech, length, err);
    EXPECT_EQ(sech.substr(0, 15), R"((%1:"agric":%2))");

    // Without arguments the text is just the opening "(" and the length is 1; no ")" is counted.
    zvses2(0, ':', sets, std::vector<std::int32_t>{}, tables, sech, length, err);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(sech[0], '(');
}

TEST_F(ComponentTextTest, OneCharacterShortFails)
{
    ErrMsg err;
    std::string sech(14, ' ');   // the closing ")" needs position 15
    std::int32_t length = 0;
    zvses2(3, ',', std::vector<std::int32_t>{1, 2, 1, 0, 0, 0, 0}, std::vector<std::int32_t>{0, 2, -1, 0, 0, 0, 0},
           tables, sech, length, err);
    EXPECT_EQ(msg(err), "E-SECH too small");
    // The caller's string keeps its size; the call doesn't grow it to make the text fit.
    EXPECT_EQ(sech.size(), 14u);
}

TEST_F(ArrayTextTest, SubmatrixTexts)
{
    // first and counts describe one range per dimension, and text is compared only for cases
    // without a message.
    struct Case {
        std::int32_t ndim;
        std::vector<std::int32_t> first, counts;
        std::size_t width;
        std::string text, message;
    };
    // A range ends at first + count - 1, so 1 with 5 gives "1-5" and 4 with 2 gives "4-5". A count
    // of 1 gives the single number, and a count of 0 gives "0" whatever the first is. A first of
    // -1 is a free argument, written %1, and its count of 9 plays no part. The width of 7 is one
    // short of "(4-5, 1)".
    const std::vector<Case> cases = {
        {3, {2, -1, 1}, {1, 9, 5}, 20, "(2, %1, 1-5)", ""},
        {1, {4}, {0}, 20, "(0)", ""},
        {1, {4}, {2}, 20, "(4-5)", ""},
        {2, {4, 1}, {2, 1}, 7, "", "E-CHAR not long enough"},
        {1, {4}, {-1}, 20, "", "E-Unexpected N value"},
        {0, {}, {}, 20, "", "E-Expected ACDIM at least 1"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        std::string text(c.width, ' ');
        std::int32_t length = 0;
        zvcpsz(c.ndim, c.first, c.counts, text, length, err);
        EXPECT_EQ(msg(err), c.message) << c.text;
        // After an error only the message is compared; nothing is required of the text or the
        // length.
        if (c.message.empty()) {
            EXPECT_EQ(text.substr(0, c.text.size()), c.text);
            EXPECT_EQ(length, static_cast<std::int32_t>(c.text.size()));
        }
    }
}

TEST_F(ArrayTextTest, FieldsPlacedAndShortened)
{
    // pos places a text that fits (left, right or centred), and cut says where a text that is too
    // long loses characters.
    struct Case {
        char pos;
        std::string text;
        std::size_t width;
        char cut;
        std::string field;
    };
    // Centring "abc" in 6 leaves three blanks, one before and two after. Cutting ten characters to
    // 8 at the right keeps six and adds "..". With cut 'd' the part from the "." on is kept whole:
    // "123456.789" keeps ".789", the ".." takes two positions, and the two left go to "12".
    const std::vector<Case> cases = {
        {'l', "abc", 6, 'r', "abc   "},
        {'r', "abc", 6, 'r', "   abc"},
        {'c', "abc", 6, 'r', " abc  "},
        {'c', "abcdef", 6, 'r', "abcdef"},   // exactly the width: placed
        {'l', "abcdefghij", 8, 'r', "abcdef.."},
        {'l', "abcdefghij", 8, 'l', "..efghij"},
        {'l', "abcdefghij", 8, 'c', "abc..ij "},
        {'l', "123456.789", 8, 'd', "12...789"},
        {'l', "abcdefgh.ij", 8, 'd', "########"},    // fewer than 3 after ".": unchanged
        {'l', "abcdefghij", 8, 'd', "########"},     // no ".": unchanged
        {'l', "ab.cdefghijk", 8, 'd', "ab.cde.."},   // no room for "..": cut at the right
        {'l', "abcdefghij", 8, 'x', "########"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        // The '#' filling tells a field that was left unchanged from one that was blanked.
        std::string field(c.width, '#');
        zvptcs2(c.pos, c.text, field, c.cut, err);
        // Holds for the unchanged fields too: an unknown cut such as 'x' isn't an error, whereas
        // an unknown position is, as the last check shows.
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(field, c.field) << c.text << " " << c.cut;
        EXPECT_EQ(field.size(), c.width);
    }
    ErrMsg err;
    std::string narrow(2, ' ');
    // "a" would fit into two positions, so it is the width itself that is refused.
    zvptcs('l', "a", narrow, err);
    EXPECT_EQ(msg(err), "E-WIDTH too small");
    err.clear();
    std::string field(5, ' ');
    zvptcs('q', "a", field, err);
    EXPECT_EQ(msg(err), "E-Unexpected POSCH");
}

TEST_F(ArrayTextTest, WrappedNumberLists)
{
    // Sends a list through zvlstc one number at a time, with the state carrying the unfinished run
    // from call to call. The last call has 0 in place of the 1 and ends the list, after which
    // started must be 0 again. The output is cleared first, so the result holds the lines of this
    // list alone.
    auto run = [&](const std::vector<std::int32_t>& numbers, std::int32_t width) {
        clearOutput();
        ErrMsg err;
        NumberListState state;
        for (auto n : numbers) zvlstc(0, width, 1, n, state, err);
        zvlstc(0, width, 0, 0, state, err);
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(state.started, 0);
        return terminal();
    };
    // Two numbers in a row are already joined here, as in "7-8".
    EXPECT_EQ(run({1, 2, 3, 5, 7, 8}, 80), (Lines{"  1-3, 5, 7-8"}));
    EXPECT_EQ(run({4}, 80), (Lines{"  4"}));
    std::vector<std::int32_t> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(i);
    EXPECT_EQ(run(hundred, 80), (Lines{"  1-100"}));
    // A run that would pass width - 1 ends the line with ",".
    EXPECT_EQ(run({10, 20, 30, 40}, 12), (Lines{"  10, 20, 30,", " 40"}));
    // The ending call is made for an empty list too, and must not print a line.
    EXPECT_EQ(run({}, 80), Lines{});
}

TEST_F(ArrayTextTest, CompactLists)
{
    // used is the length of the text and shown is how many list entries it covers, not how many
    // items it has.
    struct Case {
        std::vector<std::int32_t> list;
        std::size_t lentxt;
        std::string text;
        std::int32_t used, shown;
    };
    // In the first case "1 - 3" covers three entries, so four items show 6. A pair stays apart
    // here, "7, 8", unlike in the wrapped lists above. With {1, 5} and room for 4, the 5 would
    // take the last position, which has to stay free; likewise "1 - 3" would fill a text of 5
    // completely.
    const std::vector<Case> cases = {
        {{1, 2, 3, 5, 7, 8}, 200, "1 - 3, 5, 7, 8", 14, 6},
        {{1, 5}, 4, "1, ", 3, 1},        // no room for the second number
        {{1, 5}, 2, "1,", 2, 1},         // the separator alone fits
        {{1, 2, 3}, 5, ",", 1, 0},       // an empty text receives the ","
        {{17, 1, 2, 3}, 9, "17,", 3, 1},   // one position always free
        {{12345}, 5, "", 0, 0},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        std::string text(c.lentxt, '#');
        // Starting from -1 proves that the zeros expected in some cases were written by the call.
        std::int32_t used = -1, shown = -1;
        prcmpc(c.list, static_cast<std::int32_t>(c.list.size()), 0, text, used, shown, err);
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(text, c.text + std::string(c.lentxt - c.text.size(), ' ')) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
    // Offset and count select part of the list.
    ErrMsg err;
    std::string text(20, ' ');
    std::int32_t used = 0, shown = 0;
    const std::vector<std::int32_t> list = {1, 4, 5, 6, 9};
    // A count of 3 after an offset of 1 selects 4, 5 and 6.
    prcmpc(list, 3, 1, text, used, shown, err);
    EXPECT_EQ(text.substr(0, used), "4 - 6");
    // An offset of 1 and a count of 5 would need a sixth entry, but the list has five, so the
    // selection is refused.
    prcmpc(list, 5, 1, text, used, shown, err);
    EXPECT_EQ(msg(err), "E--TYPE: 1  POSITION: 130");
}

TEST_F(ArrayTextTest, ReportLines)
{
    ErrMsg err;
    // The number before the header text decides whether the header is named: 1 adds it, 0 leaves
    // it out. In the third call the trailing size of 1 is dropped, so three dimensions are
    // reported as 3x4.
    rprwhs("w", "i", 1, std::vector<std::int32_t>{10}, 0, "", 78, err);
    rprwhs("r", "r", 2, std::vector<std::int32_t>{3, 4}, 1, "ABCD", 78, err);
    rprwhs("r", "r", 3, std::vector<std::int32_t>{3, 4, 1}, 0, "", 78, err);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(terminal(), (Lines{" (Written integer array, size 10.)", R"( (Read real array, size 3x4, header "ABCD".))",
                                 " (Read real array, size 3x4.)"}));
    struct Case {
        std::string act, type;
        std::int32_t ndim, width;
        std::string message;
    };
    // Each case has one wrong argument, so its message can come from that argument alone: an
    // action of two letters, an unknown action, an unknown type, eight dimensions, and a narrow
    // line.
    for (const Case& c : {Case{"rr", "r", 1, 78, "E-length error"}, Case{"x", "r", 1, 78, "E-ACT or TYPE incorrect"},
                          Case{"r", "c", 1, 78, "E-ACT or TYPE incorrect"},
                          Case{"r", "r", 8, 78, "E--TYPE: 1  POSITION: 110"},
                          Case{"r", "r", 1, 29, "E-LINWID too small"}}) {
        ErrMsg e;
        // Eight sizes are passed so that the case with eight dimensions has a size for each, and
        // is refused for the count rather than for a short list.
        rprwhs(c.act, c.type, c.ndim, std::vector<std::int32_t>{3, 1, 1, 1, 1, 1, 1, 1}, 1, "ABCD", c.width, e);
        EXPECT_EQ(msg(e), c.message) << c.act << c.type;
    }
    // With the header echo off nothing is checked or printed.
    clearOutput();
    ErrMsg quiet;
    services::zvseha("off", quiet);
    // "bad" has more than one letter and would give the length error of "rr" above if the
    // arguments were checked.
    rprwhs("bad", "r", 1, std::vector<std::int32_t>{3}, 0, "", 78, quiet);
    EXPECT_FALSE(quiet.isError());
    EXPECT_TRUE(terminal().empty());
}

}  // namespace
