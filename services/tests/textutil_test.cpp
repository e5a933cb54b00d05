/*
 * Runs the text routines on small inputs and checks their output arguments, the ErrMsg passed
 * along and, for some, the captured terminal lines. Many tests walk a table of cases and preset
 * the outputs to values that the case does not expect, so an output left unwritten shows up. Bad
 * user text comes back from the number parsers as a flag with a blank message, while misuse by the
 * calling code gives an "E" message and often raises zvinternalerroroccurred. The duplicate-name
 * tests depend on call order, because zvcda keeps its table and its place in the list between
 * calls.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/hashtable.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

using testing::RunFixture;

// Terminal output on (log off) and the build's compiler code known, as at
// the start of every run.
class TextUtil : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvslog(0, 0, "n", err);
        zvscmp(err);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-prepared context. One message serves both calls above, so an error from either is
        // seen here.
        ASSERT_TRUE(err.blank()) << err.trimmed();
    }
};

// ---- Significant length, case and comparison ------------------------------

TEST_F(TextUtil, SignificantLength)
{
    struct Case {
        std::string text;
        int len;
    };
    // The last non-blank sits at index 204, so the length is 205. Blanks follow it up to 300, and
    // the scan has to pass over them as well as the long run before it.
    std::string far(300, ' ');
    far[204] = 'x';
    // Blanks inside or in front of the text count, trailing ones do not: "ab  cd" padded to 80
    // gives 6. An all-blank text has length 1, not 0; 0 is kept for the empty text.
    const std::vector<Case> cases = {
        {padded("ab  cd", 80), 6},
        {blanks(80), 1},
        {"", 0},
        {"abc", 3},
        {" a", 2},
        {padded("a", 250), 1},
        {far, 205},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int len = -7;
        qbsll(c.text, len, err);
        EXPECT_EQ(len, c.len) << '"' << c.text << '"';
        // qbsll and sigLen must agree, including on the all-blank and the empty text.
        EXPECT_EQ(static_cast<std::size_t>(len), sigLen(c.text));
        EXPECT_TRUE(err.blank());
    }
}

TEST_F(TextUtil, CaseTranslation)
{
    ErrMsg err;
    std::string t = "Abc-z 9";
    // The type may be followed by blanks and may be written all in capitals or all in small
    // letters. Digits, blanks and the hyphen pass through unchanged.
    qbtrcs(t, "upper   ", err);
    EXPECT_EQ(t, "ABC-Z 9");
    qbtrcs(t, "LOWER", err);
    EXPECT_EQ(t, "abc-z 9");
    EXPECT_TRUE(err.blank());

    // A type in mixed case is refused, although "upper" and "LOWER" are taken. The text must keep
    // what the call before left in it.
    qbtrcs(t, "Upper", err);
    EXPECT_EQ(err.trimmed(), "E - Invalid TYPE of case translation");
    EXPECT_EQ(t, "abc-z 9");

    // The message still holds the error from the last call; without clearing it the next check
    // could not tell whose message it reads.
    err.clear();
    qbtrcs(t, "", err);
    EXPECT_EQ(err.trimmed(), "E - Empty TYPE");

    // An empty text returns before the type is looked at.
    err.clear();
    std::string empty;
    qbtrcs(empty, "nonsense", err);
    EXPECT_TRUE(err.blank());
}

TEST_F(TextUtil, CaseSwap)
{
    ErrMsg err;
    char c = 0;
    chcs1('a', c, err);
    EXPECT_EQ(c, 'A');
    chcs1('Z', c, err);
    EXPECT_EQ(c, 'z');
    chcs1('5', c, err);
    EXPECT_EQ(c, '5');
    chcs1('\xe9', c, err);   // not one of the 26 letters
    EXPECT_EQ(c, '\xe9');

    // The output is three characters longer than the input, and the "#" left at its end show that
    // chcs writes six characters and does not pad with blanks.
    std::string out(9, '#');
    chcs("aB1 cD", out, err);
    EXPECT_EQ(out, "Ab1 Cd###");
    // A shorter output gets what fits.
    std::string small(2, '#');
    chcs("aBc", small, err);
    EXPECT_EQ(small, "Ab");
    EXPECT_TRUE(err.blank());
}

TEST_F(TextUtil, CaseInsensitiveComparison)
{
    struct Case {
        std::string a, b;
        bool iccheq, icceq2;
    };
    // iccheq also compares the lengths, while icceq2 disregards trailing blanks: "Abc" against
    // "Abc " is false for the first and true for the second. Both ignore the case of letters.
    const std::vector<Case> cases = {
        {"Abc", "aBC", true, true},
        {"Abc", "Abc ", false, true},
        {"Abc ", "abc   ", false, true},
        {"Ab1", "aB2", false, false},
        {"ab", "abc", false, false},
        {"", "", true, true},
        {"[", "{", false, false},   // differ by the case bit but are no letters
        {"   ", " ", false, true},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        // Starting from the opposite of the expected answer makes a call that never sets its
        // result fail the check.
        bool eq = !c.iccheq;
        iccheq(c.a, c.b, eq, err);
        EXPECT_EQ(eq, c.iccheq) << c.a << '|' << c.b;
        eq = !c.icceq2;
        icceq2(c.a, c.b, eq, err);
        EXPECT_EQ(eq, c.icceq2) << c.a << '|' << c.b;
    }
}

// ---- Character classes and cleaning ----------------------------------------

TEST_F(TextUtil, CharacterClasses)
{
    // Codes from 128 up turn negative where char is signed, so the loop also covers characters
    // that would go wrong as a table index or in a signed comparison. The expected answer is
    // worked out from the int code and is the same for either kind of char.
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        bool digit = false;
        bool letter = false;
        zvisdg(c, digit);
        zvislt(c, letter);
        EXPECT_EQ(digit, code >= '0' && code <= '9') << code;
        EXPECT_EQ(letter, (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) << code;
    }
}

TEST_F(TextUtil, FillText)
{
    ErrMsg err;
    std::string t(5, 'a');
    initch(t, "-", err);
    EXPECT_EQ(t, "-----");
    // The fill text must be exactly one character long. With two the call reports an error and
    // leaves the target as it was.
    initch(t, "ab", err);
    EXPECT_EQ(err.trimmed(), "E-LEN(CH) not 1");
    EXPECT_EQ(t, "-----");
}

TEST_F(TextUtil, RemoveControlCharacters)
{
    ErrMsg err;
    // The pieces are joined at run time because a hex escape takes in all the hex digits after it:
    // "\x01c" would be one character, not two. The text has ten characters, with control codes at
    // positions 4, 6 and 10.
    const std::string text = std::string("a\tb\x01") + "c\x7f" + "d;e\x02";
    std::string copy(12, '#');
    int found = 0, first = 0, count = 0;
    // ";" becomes a blank, the tabulator is allowed, the other three are replaced.
    zvrmcc2(text, ";", "\t", '?', 1, copy, found, first, count, err);
    EXPECT_TRUE(err.blank());
    // Ten characters are copied and the other two places of the output are filled with blanks,
    // unlike chcs, which leaves the rest alone.
    EXPECT_EQ(copy, std::string("a\tb?c?d e?") + "  ");
    EXPECT_EQ(found, 1);
    // Positions count from 1. The tabulator at position 2 is on the allowed list, so the first one
    // found is at 4, and the ";" turned into a blank is not counted among the three.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(count, 3);

    // Without a copy the output is left alone but the count is made.
    std::string untouched = "keep";
    zvrmcc2("x\x03", "", "", '?', 0, untouched, found, first, count, err);
    EXPECT_EQ(untouched, "keep");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 1);

    // Clean text: nothing found.
    zvrmcc2("plain", "", "", '?', 1, copy, found, first, count, err);
    // The outputs still hold 1, 2 and 1 from the call before, so the zeros show that they are set
    // again when nothing is found.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 0);

    // zvrmcc replaces with blanks.
    std::string c2(4, '#');
    // The literal is split so that "b" is not read as part of the hex escape. Three characters go
    // into an output of four, hence the blank at the end.
    zvrmcc("a\x05" "b", "", "", c2, found, first, err);
    EXPECT_EQ(c2, "a b ");
    EXPECT_EQ(first, 2);
    EXPECT_TRUE(err.blank());
}

TEST_F(TextUtil, RemoveControlCharactersCopyTooShort)
{
    ErrMsg err;
    // Three places for four characters: the call refuses and writes nothing, rather than cutting
    // the text. This counts as an error of the calling code, so the internal error mark is raised
    // and the routine is named on the terminal.
    std::string copy(3, '#');
    int found = 0, first = 0, count = 0;
    zvrmcc2("abcd", "", "", '?', 1, copy, found, first, count, err);
    EXPECT_EQ(err.trimmed(), "E-OUTSTR not long enough");
    EXPECT_EQ(copy, "###");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminalHas("ZVRMCC2"));
}

// ---- Word scanning -----------------------------------------------------------

TEST_F(TextUtil, WordScanning)
{
    struct Case {
        std::string line;
        int start;
        int useSep;
        std::string seps;
        int found, first, last;
    };
    // Positions count from 1 and both ends belong to the word: from 8, a blank, the scan goes on
    // to "beta" at 9 to 12. If no word is left, or the start lies past the end, found is 0 and
    // both positions are -1. A start of 0 gives the same as 1. With the flag on, a separator is a
    // word of its own, so "a=b,c" from 2 gives 2 to 2.
    const std::vector<Case> cases = {
        {"  alpha beta  ", 1, 0, " ", 1, 3, 7},
        {"  alpha beta  ", 8, 0, " ", 1, 9, 12},
        {"  alpha beta  ", 5, 0, " ", 1, 5, 7},    // inside a word: from there
        {"  alpha beta  ", 13, 0, " ", 0, -1, -1},
        {"  alpha beta  ", 40, 0, " ", 0, -1, -1},
        {"", 1, 0, " ", 0, -1, -1},
        {"\tone\ttwo", 1, 0, " ", 1, 2, 4},
        {"a=b,c", 1, 1, "=,", 1, 1, 1},
        {"a=b,c", 2, 1, "=,", 1, 2, 2},
        {"a=b,c", 3, 1, "=,", 1, 3, 3},
        {"a=b,c", 1, 0, "=,", 1, 1, 5},            // flag off: separators are ordinary
        {"x \"a b\" y", 3, 0, " ", 1, 3, 4},       // quotes mean nothing
        {"word", 0, 0, " ", 1, 1, 4},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int found = -1, first = -1, last = -1;
        zvgnw2(c.line, c.start, c.useSep, c.seps, found, first, last, err);
        EXPECT_EQ(found, c.found) << c.line << " @" << c.start;
        EXPECT_EQ(first, c.first) << c.line << " @" << c.start;
        EXPECT_EQ(last, c.last) << c.line << " @" << c.start;
        EXPECT_TRUE(err.blank());
    }

    // zvgnwl walks the blank-separated words of a line.
    std::vector<std::string> words;
    const std::string line = " -cmf  model.cmf\t-log x.log ";
    int pos = 1;
    for (;;) {
        ErrMsg err;
        int found = 0, first = 0, last = 0;
        zvgnwl(line, pos, found, first, last, err);
        if (found == 0) break;
        // first and last count from 1 and include both ends, hence the -1 and the +1. "-cmf" is
        // found at 2 to 5, which gives substr(1, 4).
        words.push_back(line.substr(first - 1, last - first + 1));
        // The next search must start behind the word just read, since a start inside a word
        // returns the rest of that word and the loop would not end.
        pos = last + 1;
    }
    EXPECT_EQ(words, (std::vector<std::string>{"-cmf", "model.cmf", "-log", "x.log"}));
}

// ---- Number parsing ------------------------------------------------------------

TEST_F(TextUtil, DigitsToInteger)
{
    ErrMsg err;
    std::int32_t v = -5;
    // An empty text is not an error here; it gives 0. The -5 set before shows that the value is
    // written.
    zvchti("", v, err);
    EXPECT_EQ(v, 0);
    zvchti("0042", v, err);
    EXPECT_EQ(v, 42);
    zvchti("2147483647", v, err);
    EXPECT_EQ(v, 2147483647);
    EXPECT_TRUE(err.blank());

    // zvchti takes digits and nothing else, so even a trailing blank is an error, and the value
    // keeps what it had. The caller is expected to have checked the text, which is why the
    // internal error mark goes up; zvctip2 takes the same kind of text without complaint.
    zvchti("12 ", v, err);
    EXPECT_EQ(err.trimmed(), "E-Character is not a digit");
    EXPECT_EQ(v, 2147483647);
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    err.clear();
    // One more than the largest 32-bit integer, which the call further up still accepts.
    zvchti("2147483648", v, err);
    EXPECT_EQ(err.trimmed(), "E-Integer value too large");
}

TEST_F(TextUtil, PlainIntegers)
{
    struct Case {
        std::string text;
        int allDigits, tooBig;
        std::int32_t value;
        std::string reason;
    };
    const std::string largest = "largest integer allowed is 2147483647";
    // allDigits and tooBig tell the two failures apart, and the value is -1 in both. Size is
    // judged by value and not by length: twenty characters with leading zeros give 42, while ten
    // nines are too big. Trailing blanks are accepted, but a leading blank or a sign is not a
    // digit.
    const std::vector<Case> cases = {
        {"2147483647", 1, 0, 2147483647, ""},
        {"2147483648", 1, 1, -1, largest},
        {"9999999999", 1, 1, -1, largest},
        {std::string(70, '9'), 1, 1, -1, largest},   // longer than any real
        {"00000000000000000042", 1, 0, 42, ""},
        {"0", 1, 0, 0, ""},
        {"17    ", 1, 0, 17, ""},
        {"12a", 0, 0, -1, "found a which is not a digit"},
        {"+5", 0, 0, -1, "found + which is not a digit"},
        {"1 2", 0, 0, -1, "found   which is not a digit"},
        {"3.0", 0, 0, -1, "found . which is not a digit"},
        {" 4", 0, 0, -1, "found   which is not a digit"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int allDigits = -1, tooBig = -1;
        std::int32_t value = 99;
        // The reason is prefilled with "#" and expected back padded with blanks, so zvctip2 must
        // write the whole text even when there is nothing to report.
        std::string reason(40, '#');
        zvctip2(c.text, allDigits, tooBig, reason, value, err);
        EXPECT_TRUE(err.blank()) << c.text << ": " << err.trimmed();
        EXPECT_EQ(allDigits, c.allDigits) << c.text;
        EXPECT_EQ(tooBig, c.tooBig) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(reason, padded(c.reason, 40)) << c.text;

        int ok = -1;
        value = 99;
        zvctip(c.text, ok, value, err);
        // zvctip folds the two flags into one: ok is 1 only for a text of digits that also fits.
        // For "2147483648" allDigits is 1 and tooBig is 1, so ok is 0.
        EXPECT_EQ(ok, c.allDigits == 1 && c.tooBig == 0 ? 1 : 0) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Bad text typed by a user is an ordinary answer, so none of these cases may raise the
    // internal error mark.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);

    // A short reason text gets what fits.
    ErrMsg err;
    int allDigits = 0, tooBig = 0;
    std::int32_t value = 0;
    std::string reason(10, ' ');
    zvctip2("x", allDigits, tooBig, reason, value, err);
    EXPECT_EQ(reason, "found x wh");
}

TEST_F(TextUtil, SignedIntegers)
{
    struct Case {
        std::string text;
        int ok;
        std::int32_t value;
    };
    // The range is the same on both sides of zero: -2147483647 is read, but -2147483648 is
    // refused, although 32 bits could hold it. The minus must stand directly before the digits.
    const std::vector<Case> cases = {
        {"-17", 1, -17},
        {"17", 1, 17},
        {"-", 0, 55},          // a lone minus leaves the value alone
        {"--3", 0, -1},
        {"-2147483647", 1, -2147483647},
        {"-2147483648", 0, -1},
        {"- 3", 0, -1},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int ok = -1;
        // The start value 55 tells "left alone", as for a lone minus, from the -1 that the other
        // failures give.
        std::int32_t value = 55;
        zvctai(c.text, ok, value, err);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_TRUE(err.blank());
    }
}

TEST_F(TextUtil, IntegerLists)
{
    struct Case {
        std::string text;
        int max;
        int ok;
        std::vector<std::int32_t> values;
    };
    // A blank may stand between a number and the comma, or at the end of the list, but not after a
    // comma: "1 ,2" is read and "1, 2" is not. Empty entries, a comma at the end and negative
    // numbers make the list bad. The values listed for a bad case are those read before the fault.
    const std::vector<Case> cases = {
        {"1,2,3", 3, 1, {1, 2, 3}},
        {"1,2,3     ", 5, 1, {1, 2, 3}},
        {"7", 1, 1, {7}},
        {"1,,3", 3, 0, {1}},
        {"1,2,", 5, 0, {1, 2}},
        {"1,2,   ", 5, 0, {1, 2}},
        {",1", 3, 0, {}},
        {"1,-2", 3, 0, {1}},
        {"1, 2", 3, 0, {1}},
        {"1 ,2", 3, 1, {1, 2}},
        {"", 3, 0, {}},
        {"   ", 3, 0, {}},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        // Eight places are more than the maximum named in any case, so the size of the vector does
        // not limit the reading here.
        std::vector<std::int32_t> values(8, -99);
        int count = -1, ok = -1;
        zvpli(c.text, c.max, count, values, ok, err);
        EXPECT_TRUE(err.blank()) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        // The count is compared only for a good list; for a bad one the test leaves it open.
        if (ok == 1) {
            EXPECT_EQ(count, static_cast<int>(c.values.size())) << c.text;
        }
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(values[i], c.values[i]) << c.text;
    }

    // A long list is read whole.
    std::string longList;
    std::vector<std::int32_t> expected;
    // Sixty numbers from 1000 to 60000 with their commas make 350 characters, well above the 128
    // asserted below.
    for (int i = 1; i <= 60; ++i) {
        longList += (i > 1 ? "," : "") + std::to_string(i * 1000);
        expected.push_back(i * 1000);
    }
    ASSERT_GT(longList.size(), 128u);
    ErrMsg err;
    std::vector<std::int32_t> values(60, 0);
    int count = 0, ok = 0;
    zvpli(longList, 60, count, values, ok, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(count, 60);
    EXPECT_EQ(values, expected);
}

TEST_F(TextUtil, IntegerListLongerThanRoom)
{
    ErrMsg err;
    std::vector<std::int32_t> values(5, 0);
    int count = 0, ok = 0;
    // The vector has five places, but the named maximum of 2 is what counts, and a third value is
    // an error with a message, not just ok 0.
    zvpli("1,2,3", 2, count, values, ok, err);
    EXPECT_EQ(err.trimmed(), "E-MaxNumValues is not large enough");
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    // The caller's array bounds the room whatever maximum it names.
    err.clear();
    std::vector<std::int32_t> two(2, 0);
    // Here the maximum of 10 is larger than the vector. The first two values are stored and the
    // third is refused before it could be written past the end.
    zvpli("1,2,3", 10, count, two, ok, err);
    EXPECT_EQ(err.trimmed(), "E-MaxNumValues is not large enough");
    EXPECT_EQ(two, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(TextUtil, Reals)
{
    struct Case {
        std::string text;
        int ok;
        float value;
    };
    // From 16777216 up neighbouring floats are 2 apart, so 16777217 lies midway between 16777216
    // and 16777218 and goes to the one with the even significand. "D" works as an exponent letter
    // like "E". A number too small becomes 0 and is accepted, but one too large is refused. The
    // words and hexadecimal forms that strtof would take are refused too, and a refused text gives
    // the value 0.
    const std::vector<Case> cases = {
        {"1.5E3", 1, 1500.0f},
        {"-.5", 1, -0.5f},
        {"2d-3", 1, 0.002f},
        {"+7", 1, 7.0f},
        {"5.", 1, 5.0f},
        {"1e+2", 1, 100.0f},
        {"3D2", 1, 300.0f},
        {"0.1", 1, 0.1f},
        {"16777217", 1, 16777216.0f},           // halfway: to even
        {"16777219", 1, 16777220.0f},
        {"3.4028235e38", 1, 3.4028235e38f},
        {"1.4e-45", 1, 1.4e-45f},                // smallest subnormal
        {"1e-50", 1, 0.0f},                      // underflows to zero
        {"0.000", 1, 0.0f},
        {"2.5    ", 1, 2.5f},
        {"1.2.3", 0, 0.0f},
        {"1e5e3", 0, 0.0f},
        {"3E", 0, 0.0f},
        {"1E2.5", 0, 0.0f},
        {"1-2", 0, 0.0f},
        {"+", 0, 0.0f},
        {"-", 0, 0.0f},
        {"", 0, 0.0f},
        {"   ", 0, 0.0f},
        {" 1", 0, 0.0f},
        {".", 0, 0.0f},
        {"E5", 0, 0.0f},
        {"1E+", 0, 0.0f},
        {"+.", 0, 0.0f},
        {"1e50", 0, 0.0f},
        {"3.5e38", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"nan", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"1,5", 0, 0.0f},
        {"1e--5", 0, 0.0f},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int ok = -1;
        float value = 99.0f;
        zvchtr(c.text, ok, value, err);
        EXPECT_TRUE(err.blank()) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        // The comparison is exact on purpose: the result must be the nearest float, not merely one
        // close to it.
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(TextUtil, RealsOfMoreThan64CharactersAreNotNumbers)
{
    ErrMsg err;
    int ok = -1;
    float value = 1.0f;
    // 61 zeros and the three characters of "1.5" make 64, the longest text accepted. The leading
    // zeros do not change the value.
    const std::string sixtyFour = std::string(61, '0') + "1.5";
    ASSERT_EQ(sixtyFour.size(), 64u);
    zvchtr(sixtyFour, ok, value, err);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(value, 1.5f);

    const std::string sixtyFive = "1" + std::string(64, '0');
    zvchtr(sixtyFive, ok, value, err);
    // The refusal looks like that of other bad text: ok is 0, with no message and no internal
    // error mark.
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(err.blank());
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(TextUtil, RealParsingLeavesFloatingPointFlagsAlone)
{
    ErrMsg err;
    int ok = 0;
    float value = 0.0f;
    // Converting these in the usual way would raise flags: 0.1 is inexact, 1e-50 underflows, and
    // 1e50 and 3.4028236e38 lie above the largest float.
    for (const char* text : {"1e50", "0.1", "1e-50", "1.4e-45", "3.4028236e38"}) {
        // The flags are sticky, so they are cleared before each call; otherwise one text's flag
        // would be blamed on the next.
        std::feclearexcept(FE_ALL_EXCEPT);
        zvchtr(text, ok, value, err);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << text;
    }
    // A flag raised before stays raised.
    std::feclearexcept(FE_ALL_EXCEPT);
    // zvchtr may not reach a clean state by clearing all the flags: one that the caller raised has
    // to survive the call.
    std::feraiseexcept(FE_DIVBYZERO);
    zvchtr("1e50", ok, value, err);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    // The flag raised for the test is taken down again so that later tests in the same process do
    // not find it.
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(TextUtil, RepeatEntries)
{
    struct Case {
        std::string text;
        int ok;
        std::int32_t count;
        float value;
        std::string reason;
        int pos;
    };
    // Without a "*" the count is 1, and a count of 0 is allowed. The text is split at the first
    // "*": "2*3*4" gives the count 2 and then fails on "3*4", which starts at position 3. While
    // the count is missing or bad, or nothing follows the "*", count and value keep their -5; once
    // the count is known, a bad number leaves that count and the value 0.
    const std::vector<Case> cases = {
        {"3*2.5", 1, 3, 2.5f, "", 0},
        {"2.5", 1, 1, 2.5f, "", 0},
        {"0*1", 1, 0, 1.0f, "", 0},
        {"12*-4e2   ", 1, 12, -400.0f, "", 0},
        {"*2", 0, -5, -5.0f, R"(Expecting a (positive) integer before the "*".)", 1},
        {"3*", 0, -5, -5.0f, R"(Expecting a real number after the "*".)", 2},
        {"x*2", 0, -5, -5.0f, R"(Expecting a (positive) integer before "*" but found "x".)", 1},
        {"-1*2", 0, -5, -5.0f, R"(Expecting a (positive) integer before "*" but found "-1".)", 1},
        {"3*abc", 0, 3, 0.0f, R"(Expecting a real number but found "abc".)", 3},
        {"abc", 0, 1, 0.0f, R"(Expecting a real number but found "abc".)", 1},
        {"2*3*4", 0, 2, 0.0f, R"(Expecting a real number but found "3*4".)", 3},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int ok = -1;
        std::int32_t count = -5;
        float value = -5.0f;
        std::string reason(80, '#');
        int pos = 0;
        zvctmr(c.text, ok, count, value, reason, pos, err);
        EXPECT_TRUE(err.blank()) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
        // The reason is written only on failure.
        EXPECT_EQ(reason, c.ok ? std::string(80, '#') : padded(c.reason, 80)) << c.text;
    }
}

// ---- Duplicate names ---------------------------------------------------------------

TEST_F(TextUtil, DuplicatesReportedInTurn)
{
    // The trailing blanks are padding, and with the flag set to 1 "A" and "a" are the same name.
    // The positions reported count from 1.
    const std::vector<std::string> names = {"A   ", "B   ", "a   ", "B   "};
    ErrMsg err;
    int found = -1;
    std::int32_t earlier = -1, dup = -1;

    zvcda("allfirst", 4, names, 1, found, earlier, dup, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(dup, 3);
    // The duplicate was name 3 of 4, so the scan is not finished and the table must stay for
    // "allcontinue".
    EXPECT_TRUE(dupNameHash().hashtable.allocated());

    zvcda("allcontinue", 4, names, 1, found, earlier, dup, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(earlier, 2);
    EXPECT_EQ(dup, 4);
    EXPECT_FALSE(dupNameHash().hashtable.allocated());   // the duplicate was the last name

    // Asking again after the scan has ended is not an error: found and both positions come back as
    // 0.
    zvcda("allcontinue", 4, names, 1, found, earlier, dup, err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(dup, 0);
    EXPECT_TRUE(err.blank());

    // Case counts without the flag: only B repeats.
    zvcda("allfirst", 4, names, 0, found, earlier, dup, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(earlier, 2);
    EXPECT_EQ(dup, 4);
    // B repeats at position 4, the end of the list, so this first call already frees the table.
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
    EXPECT_TRUE(err.blank());
}

TEST_F(TextUtil, DuplicatesFirstOnlyAndNone)
{
    ErrMsg err;
    int found = -1;
    std::int32_t earlier = -1, dup = -1;
    // Trailing blanks do not count, so "x " at 3 repeats "x" at 1. "first" stops there and frees
    // the table, although two more duplicates follow.
    const std::vector<std::string> names = {"x", "y", "x ", "y", "x"};
    zvcda("first", 5, names, 0, found, earlier, dup, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(dup, 3);
    EXPECT_FALSE(dupNameHash().hashtable.allocated());

    // A scan without duplicates ends with the table freed, and a further
    // "allcontinue" finds nothing.
    std::vector<std::string> distinct;
    // The 500 names differ even with case ignored, so a match made on anything less than the whole
    // name would show up.
    for (int i = 0; i < 500; ++i) distinct.push_back(padded("N" + std::to_string(i), 12));
    zvcda("allfirst", 500, distinct, 1, found, earlier, dup, err);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
    zvcda("allcontinue", 500, distinct, 1, found, earlier, dup, err);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(err.blank());

    // No names: nothing to do.
    zvcda("first", 0, {}, 0, found, earlier, dup, err);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(err.blank());
}

TEST_F(TextUtil, DuplicatesEveryPairOfAList)
{
    // Every later copy of a name is reported once, against the first copy.
    const std::vector<std::string> names = {"p", "q", "P", "r", "q", "p", "s"};
    std::vector<std::pair<int, int>> pairs;
    ErrMsg err;
    int found = 0;
    std::int32_t earlier = 0, dup = 0;
    zvcda("allfirst", 7, names, 1, found, earlier, dup, err);
    // The third "p" at 6 is paired with 1, not with the copy at 3. Name 7 comes after it, so one
    // more call is needed to reach the end, and that call returns found 0.
    while (found != 0) {
        pairs.emplace_back(earlier, dup);
        zvcda("allcontinue", 7, names, 1, found, earlier, dup, err);
    }
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 3}, {2, 5}, {1, 6}}));
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
}

TEST_F(TextUtil, DuplicatesErrors)
{
    const std::vector<std::string> names = {"a", "b", "a"};
    int found = 0;
    std::int32_t earlier = 0, dup = 0;

    ErrMsg err;
    // No scan has been started in this test, so there is nothing to continue, and that is an error
    // of the caller. After a finished scan the same action just finds nothing.
    zvcda("allcontinue", 3, names, 0, found, earlier, dup, err);
    EXPECT_EQ(err.trimmed(), "E-PreviousAction problem");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    err.clear();
    zvcda("every", 3, names, 0, found, earlier, dup, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected Action: every");

    // A scan left unfinished still holds the table: a new one cannot start.
    err.clear();
    zvcda("allfirst", 3, names, 0, found, earlier, dup, err);
    ASSERT_TRUE(err.blank());
    ASSERT_EQ(found, 1);
    ASSERT_EQ(dup, 3);
    // "a" at 3 ends the list, so this scan is complete and leaves no table behind. The list below
    // repeats "a" at 2 with "b" still to come, which keeps the table allocated.
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
    const std::vector<std::string> more = {"a", "a", "b"};
    zvcda("allfirst", 3, more, 0, found, earlier, dup, err);
    ASSERT_EQ(dup, 2);
    EXPECT_TRUE(dupNameHash().hashtable.allocated());
    zvcda("first", 3, more, 0, found, earlier, dup, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");

    // More names than the caller's list holds.
    err.clear();
    zvcda("first", 4, names, 0, found, earlier, dup, err);
    EXPECT_TRUE(err.isError());
}

TEST_F(TextUtil, DuplicatesProbeCountShownUnderDebugSwitch)
{
    const std::vector<std::string> names = {"a", "b", "a"};
    ErrMsg err;
    int found = 0;
    std::int32_t earlier = 0, dup = 0;
    zvcda("first", 3, names, 0, found, earlier, dup, err);
    EXPECT_FALSE(terminalHas("SKIPS"));

    // The same call as above, with one debug switch set: now the count is written to the terminal,
    // and the call still succeeds.
    pqdebg()(185) = 1;
    zvcda("first", 3, names, 0, found, earlier, dup, err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas(" [ZVCDA. SKIPS=0]"));
}

// ---- Check codes and run-time texts ------------------------------------------

TEST_F(TextUtil, CheckCodes)
{
    struct Case {
        std::string code, message;
    };
    // With a blank after the "E" the two numbers are the type and the position. Without one, the
    // first two characters after the "E" are the type and the rest is the position: "E123" gives
    // type 12 and position 3, while "E23" is type 23 with no position. A lone "E" stays as it is.
    const std::vector<Case> cases = {
        {"E 1 110", "E--TYPE: 1  POSITION: 110"},
        {"E 1 110   ", "E--TYPE: 1  POSITION: 110"},
        {"E2", "E- TYPE:2"},
        {"E23", "E- TYPE:23"},
        {"E", "E"},
        {"E 2 7", "E--TYPE: 2  POSITION: 7"},
        {"E123", "E--TYPE:12  POSITION:3"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        dcdev(c.code, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.code;
    }
}

TEST_F(TextUtil, RunTimeErrorText)
{
    zvtios(5008);
    EXPECT_TRUE(terminalHas("Tried to read past end-of-file record"));
    EXPECT_TRUE(terminalHas("%% C++ run-time library error message is:"));
    ASSERT_EQ(terminal().size(), 4u);

    // Lines from the call before must go first, or the check for an empty terminal would fail
    // because of them.
    clearOutput();
    zvtios(12345);   // no text known, none recorded
    EXPECT_TRUE(terminal().empty());

    clearOutput();
    assign(zvbas1().iomsgstring, "Permission denied");
    zvtios(-1);   // the recorded text wins
    EXPECT_TRUE(terminalHas("Permission denied"));
    EXPECT_FALSE(terminalHas("end-of-file condition occurred"));

    clearOutput();
    // With the recorded text blank again, the same code -1 falls back to its own text.
    assign(zvbas1().iomsgstring, "");
    zvtios(-1);
    EXPECT_TRUE(terminalHas("end-of-file condition occurred"));
}

}  // namespace
}  // namespace services
