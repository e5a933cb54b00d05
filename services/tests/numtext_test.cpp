/*
 * Checks how integers, reals and texts are turned into characters, on two levels. The edit
 * functions and generalRealText give back a field as a string of their own, while the routines
 * with an ErrMsg write into a string of the caller's size and report through that message. The
 * tests of the second group use the fixture, apart from the one on exception flags, because their
 * failures leave marks in the shared run state and on the captured terminal. Many tests walk a
 * table whose expected fields are written out character by character, so a shift by one blank
 * fails them.
 */
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/numtext.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;

class NumText : public testing::RunFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and run control is started on top of it. A fatal assertion
        // in SetUp keeps the test body from running, so a failed start is reported as such and not
        // as a wrong text.
        RunFixture::SetUp();
        ErrMsg err;
        zvinitRunControl("NUMTEST", 1, err);
        ASSERT_OK(err);
    }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

TEST_F(NumText, IntegerTexts)
{
    struct Case {
        std::int32_t value;
        int size;
        const char* text;
        int length;
    };
    // The case of 42 in two characters is an exact fit: there is nothing left to pad, and it must
    // still count as success.
    for (const Case& c : {Case{0, 12, "0", 1}, Case{2147483647, 12, "2147483647", 10}, Case{42, 2, "42", 2}}) {
        // Filled with x so that the blanks expected after the digits prove that the routine pads
        // the string to its end.
        std::string t(static_cast<std::size_t>(c.size), 'x');
        // No conversion can give a length of -1, so a length that was not set fails the check
        // below.
        std::int32_t len = -1;
        ErrMsg err;
        zvpitc(c.value, t, len, err);
        EXPECT_TRUE(err.blank()) << c.value;
        EXPECT_EQ(t, padded(c.text, static_cast<std::size_t>(c.size)));
        EXPECT_EQ(len, c.length);
    }
    // The same string serves the calls below without being refilled, so each must also wipe out
    // the text before it. The 7 at the end, for example, has to blank the ten characters that
    // follow it, left over from -2147483647.
    std::string t(12, ' ');
    std::int32_t len = 0;
    ErrMsg err;
    zvaitc(-12, t, len, err);
    EXPECT_EQ(t, padded("-12", 12));
    EXPECT_EQ(len, 3);
    // This routine writes a sign in front of zero too, so the length is 2 where zvpitc gives 1.
    zvistc(0, t, len, err);
    EXPECT_EQ(t, padded("+0", 12));
    EXPECT_EQ(len, 2);
    zvistc(-2147483647, t, len, err);
    EXPECT_EQ(t, padded("-2147483647", 12));
    EXPECT_EQ(len, 11);
    zvaitc(7, t, len, err);
    EXPECT_EQ(t, padded("7", 12));
    EXPECT_TRUE(err.blank());
}

TEST_F(NumText, IntegerTextFailures)
{
    std::string five(5, ' ');
    std::int32_t len = 0;
    ErrMsg err;
    // Ten digits do not fit in five characters. Unlike a numeric field, which would fill with
    // asterisks, the string gets the leading digits 21474, so the error message is what tells a
    // caller that the number is cut.
    zvpitc(2147483647, five, len, err);
    EXPECT_EQ(err, ErrMsg("E-CHAR not long enough"));
    EXPECT_EQ(five, "21474");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    std::string t(12, ' ');
    // A new message for each failing call, so that the comparison sees the text of this call and
    // not one left by the call before.
    ErrMsg e2;
    zvpitc(-1, t, len, e2);
    EXPECT_EQ(e2, ErrMsg("E-Negative integer not allowed here"));
    ErrMsg e3;
    // The smallest 32-bit integer has no positive counterpart: 2147483648 is one more than the
    // type holds. It is refused with the same words as a negative number given to zvpitc, although
    // zvaitc takes other negative numbers such as -12.
    zvaitc(std::numeric_limits<std::int32_t>::min(), t, len, e3);
    EXPECT_EQ(e3, ErrMsg("E-Negative integer not allowed here"));
    // The trace names the routine that was called, which tells this failure from that of zvpitc
    // with the same message.
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVAITC)"));
}

// The general form ("%r"): reference values of single precision.
TEST(RealText, GeneralFormReferenceTable)
{
    struct Case {
        float value;
        const char* text;
    };
    // Magnitudes from 0.1 up to just below 10^8 print with eight significant digits and no
    // exponent, so the point moves with the size: 1.5000000, 12345.678, 99999992. and so on.
    // Outside that range the exponent form has nine digits. Zero prints as 0.0000000, and a
    // negative zero loses its sign.
    const Case cases[] = {
        {0.0f, "0.0000000"},
        {-0.0f, "0.0000000"},
        {0.1f, "0.10000000"},
        {0.099999994f, "9.99999940E-02"},  // just below 0.1: exponent form
        {99999999.5f, "1.00000000E+08"},   // held as 10^8
        {99999992.0f, "99999992."},        // largest value below 10^8
        {1e7f, "10000000."},
        {0.5f, "0.50000000"},
        {1.5f, "1.5000000"},
        {-1.0f, "-1.0000000"},
        {12345.678f, "12345.678"},
        {123456789.0f, "1.23456792E+08"},
        {-0.00012345f, "-1.23449994E-04"},
        {1e-45f, "1.40129846E-45"},        // smallest subnormal
        {kMax, "3.40282347E+38"},
        {2.0f / 3.0f, "0.66666669"},       // rounding at the 8th digit
        {9.9999995f, "9.9999990"},
        {0.99999994f, "0.99999994"},
        {1.0000001f, "1.0000001"},
        {999.96f, "999.96002"},
        {1234567.25f, "1234567.2"},        // exact ties go to the even digit
        {1234567.75f, "1234567.8"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(generalRealText(c.value), c.text) << c.text;
}

TEST(RealText, EditDescriptors)
{
    struct Case {
        float value;
        RealEdit edit;
        const char* field;
    };
    // After the form come width, decimals and exponent digits, where 0 exponent digits gives the
    // usual two. F12.2 of 12345.678 needs eight characters and gets four blanks in front; in seven
    // columns it turns into asterisks. EN keeps one to three digits before the point and an
    // exponent divisible by three, decided after rounding: 999.9996 with three decimals becomes
    // 1000.000 and so 1.000E+03. G leaves four blanks at the end where it chooses the form without
    // exponent.
    const Case cases[] = {
        {12345.678f, {RealForm::F, 12, 2, 0, 0}, "    12345.68"},
        {12345.678f, {RealForm::E, 12, 4, 0, 0}, "  0.1235E+05"},
        {12345.678f, {RealForm::ES, 12, 4, 2, 0}, "  1.2346E+04"},
        {12345.678f, {RealForm::EN, 12, 3, 0, 0}, "  12.346E+03"},
        {12345.678f, {RealForm::G, 12, 4, 0, 0}, "  0.1235E+05"},
        {12345.678f, {RealForm::E, 10, 3, 3, 0}, "0.123E+005"},
        {12345.678f, {RealForm::D, 14, 5, 0, 0}, "   0.12346D+05"},
        {12345.678f, {RealForm::F, 7, 2, 0, 0}, "*******"},
        {12345.678f, {RealForm::E, 7, 2, 0, 0}, ".12E+05"},  // the leading zero gives way
        {-949.99f, {RealForm::E, 7, 2, 0, 0}, "*******"},
        {1.5f, {RealForm::G, 12, 4, 0, 0}, "   1.500    "},
        {999.96f, {RealForm::G, 12, 4, 0, 0}, "   1000.    "},
        {999.96f, {RealForm::EN, 12, 3, 0, 0}, " 999.960E+00"},
        {9.9996f, {RealForm::EN, 12, 3, 0, 0}, "  10.000E+00"},
        {999.9996f, {RealForm::EN, 12, 3, 0, 0}, "   1.000E+03"},
        {0.0005f, {RealForm::EN, 12, 3, 0, 0}, " 500.000E-06"},
        {0.0005f, {RealForm::G, 12, 4, 3, 0}, " 0.5000E-003"},
        {0.0f, {RealForm::G, 12, 4, 0, 0}, "   0.000    "},
        {0.0f, {RealForm::EN, 12, 3, 0, 0}, "   0.000E+00"},
        {-0.001f, {RealForm::F, 6, 2, 0, 0}, "  0.00"},  // no sign on a printed zero
        {kMax, {RealForm::F, 12, 2, 0, 0}, "************"},
        {kMax, {RealForm::E, 12, 4, 1, 0}, "************"},  // exponent needs two digits
        {-kInf, {RealForm::F, 6, 2, 0, 0}, "  -Inf"},
    };
    for (const Case& c : cases) {
        std::string field;
        // A number too large for its field still returns true, with asterisks as the result. False
        // is kept for a descriptor that cannot be used at all.
        EXPECT_TRUE(editReal(c.value, c.edit, field)) << c.field;
        EXPECT_EQ(field, c.field);
    }
    std::string field;
    // An E form without decimals has no digit to show, so it is refused, yet the field is filled
    // to its width with asterisks.
    EXPECT_FALSE(editReal(1.0f, {RealForm::E, 10, 0, 0, 0}, field));
    EXPECT_EQ(field, "**********");
    // A width of zero is refused; it does not ask for the narrowest field that fits.
    EXPECT_FALSE(editReal(1.0f, {RealForm::F, 0, 2, 0, 0}, field));
}

TEST(IntText, EditDescriptorsAtTheirBoundaries)
{
    struct Case {
        std::int64_t value;
        int width;
        int minDigits;
        const char* expected;
    };
    // A minimum of -1 stands for a descriptor without one. The sign is not counted among the
    // minimum digits: -7 with four digits is -0007 and needs five columns, so a width of 4 gives
    // asterisks. The smallest 64-bit value cannot be negated in its own type, and its 19 digits
    // and sign fill 20 columns exactly.
    const Case cases[] = {
        {42, 5, -1, "   42"},
        {-42, 5, -1, "  -42"},
        {0, 3, -1, "  0"},            // Iw: a zero has one digit
        {0, 3, 0, "   "},             // Iw.0: a zero has none
        {0, 4, 2, "  00"},
        {7, 6, 4, "  0007"},          // leading zeros up to m digits
        {-7, 6, 4, " -0007"},
        {-7, 5, 4, "-0007"},          // sign and digits fill the field exactly
        {-7, 4, 4, "****"},           // no room for the sign
        {-123456789, 10, -1, "-123456789"},
        {-1234567890, 10, -1, "**********"},  // ten digits and a sign in ten columns
        {123456, 5, -1, "*****"},
        {5, 3, 4, "***"},             // m > w
        {std::numeric_limits<std::int64_t>::min(), 20, -1, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        std::string field;
        // Asterisks count as a finished field here as well, so the result is true for each row of
        // the table.
        EXPECT_TRUE(editInt(c.value, IntEdit{c.width, c.minDigits}, field));
        EXPECT_EQ(field, c.expected) << c.value << " I" << c.width << "." << c.minDigits;
    }
    std::string field = "x";
    EXPECT_FALSE(editInt(1, IntEdit{0, -1}, field));
}

TEST(IntText, TextDescriptorPadsOnTheLeftAndCutsOnTheRight)
{
    std::string field;
    editText("ABC", 5, field);
    EXPECT_EQ(field, "  ABC");
    editText("ABCDEF", 4, field);
    EXPECT_EQ(field, "ABCD");
    // A negative width takes the text's own length, trailing blank included.
    editText("AB ", -1, field);
    EXPECT_EQ(field, "AB ");
    editText("ABC", 0, field);
    EXPECT_EQ(field, "");
}

TEST(RealText, E20_12GivesTheTwelveCorrectlyRoundedDigitsOfTheFloat)
{
    // Twelve digits are more than a float needs to be told from its neighbours. They must come
    // from the exact stored value: a routine that took the short text 0.1 and added zeros would
    // give 0.100000000000 and fail the second check.
    std::string field;
    (void)editReal(3.0f, RealEdit{RealForm::E, 20, 12, 0, 0}, field);
    EXPECT_EQ(field, "  0.300000000000E+01");
    (void)editReal(0.1f, RealEdit{RealForm::E, 20, 12, 0, 0}, field);
    EXPECT_EQ(field, "  0.100000001490E+00");   // 0.100000001490116119384765625
}

TEST(RealText, FormattingLeavesTheExceptionFlagsAsFound)
{
    // The special values, the ends of the range and 0.1, which has no exact binary form, are the
    // inputs on which arithmetic or rounding inside a formatter is likely to raise a flag.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e-45f, kMax, 0.1f};
    // Two rounds are needed. With no flag raised beforehand, a formatter that adds one is found;
    // with FE_INEXACT raised, one that clears the flags instead of putting them back is found.
    for (int raised : {0, FE_INEXACT}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (raised != 0) std::feraiseexcept(raised);
        for (float v : values) {
            generalRealText(v);
            std::string t(8, ' ');
            // The texts and messages go unchecked in this test; only the flags after the whole
            // group of calls matter.
            ErrMsg err;
            rtoch(v, 2, t, err);
            std::int32_t len = 0;
            std::string p(20, ' ');
            pqr2dnc(v, "F", 20, 3, 0, p, len, err);
            pqr2dnc(v, "EN", 20, 3, 2, p, len, err);
        }
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), raised);
    }
    // The flags belong to the thread and would otherwise stay raised for the tests that run after
    // this one.
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(NumText, Pqr2dncWritesLeftJustified)
{
    struct Case {
        float value;
        const char* form;
        int width, decimals, exponent;
        const char* text;
    };
    // The number is formed in a field of the given width and then moved to the left, so blanks on
    // both sides go: G12.4 leaves just 1235. here. A field that is too narrow gives asterisks and
    // no error, with a length of 5 for F5.2. The form is accepted with a blank after it.
    const Case cases[] = {
        {1234.5678f, "F", 12, 2, 0, "1234.57"},
        {1234.5678f, "F", 5, 2, 0, "*****"},
        {1234.5678f, "E ", 12, 4, 2, "0.1235E+04"},
        {1234.5678f, "ES", 12, 4, 2, "1.2346E+03"},
        {1234.5678f, "EN", 12, 3, 0, "1.235E+03"},
        {1234.5678f, "D", 14, 5, 0, "0.12346D+04"},
        {1234.5678f, "G", 12, 4, 0, "1235."},
        {1234.5678f, "F", 12, 2, 7, "1234.57"},  // exponent digits never apply to F
    };
    for (const Case& c : cases) {
        std::string text(16, 'x');
        std::int32_t len = 0;
        ErrMsg err;
        pqr2dnc(c.value, c.form, c.width, c.decimals, c.exponent, text, len, err);
        EXPECT_TRUE(err.blank()) << c.text << " " << err.trimmed();
        EXPECT_EQ(text, padded(c.text, 16));
        // The length is that of the visible text: 7 for 1234.57, neither the field width of 12 nor
        // the 16 characters of the string.
        EXPECT_EQ(len, static_cast<std::int32_t>(std::string(c.text).size()));
    }
}

TEST_F(NumText, Pqr2dncRefusesBadRequests)
{
    struct Case {
        const char* form;
        int size, width, decimals, exponent;
        const char* message;
        bool banner;
    };
    // The first three requests also set zvinternalerroroccurred. The second asks for four decimals
    // and two exponent digits in eight columns, where even .1500E+01 takes nine. The last is the E
    // form without decimals, which editReal refuses as well; it gives a message and leaves the
    // flag alone.
    const Case cases[] = {
        {"X", 16, 12, 2, 0, "E-illegal formattype", true},
        {"E", 16, 8, 4, 2, "E-ndecimal+nexponents too big", true},
        {"F", 4, 12, 2, 0, "E-char string too small for field width", true},
        {"E", 16, 8, 0, 0, "E-Internal write error", false},
    };
    for (const Case& c : cases) {
        // The flag lives in the run state and would stay set from an earlier row, so the last row,
        // which expects it unset, needs a fresh state. Run control must then be started again.
        resetRunContext();
        ErrMsg init;
        zvinitRunControl("NUMTEST", 1, init);
        std::string text(static_cast<std::size_t>(c.size), ' ');
        std::int32_t len = 0;
        ErrMsg err;
        pqr2dnc(1.5f, c.form, c.width, c.decimals, c.exponent, text, len, err);
        EXPECT_EQ(err, ErrMsg(c.message));
        EXPECT_EQ(zvbas1().zvinternalerroroccurred, c.banner) << c.message;
    }
}

TEST_F(NumText, RtochFixedOrExponentInTheFirstLMinus1Positions)
{
    struct Case {
        float value;
        int decimals, size;
        const char* text;
    };
    // With eight characters, seven hold the number and the last is blank, or an asterisk when the
    // value is exactly zero. Two decimals and the point leave four of the seven for digits, hence
    // 9499.99 in full but 123456 as .12E+06. For -951 the exponent form -.95E+03 takes eight
    // characters, one too many, so asterisks appear. Without decimals an oversized number shows
    // its sign and then asterisks.
    const Case cases[] = {
        {0.0f, 2, 8, "   0.00*"},
        {-0.0f, 2, 8, "   0.00*"},
        {0.0f, 0, 4, " 0.*"},
        {12.345f, 2, 8, "  12.35 "},
        {123456.0f, 2, 8, ".12E+06 "},      // at or above 0.95e4: exponent form
        {9499.99f, 2, 8, "9499.99 "},
        {-949.99f, 2, 8, "-949.99 "},
        {-951.0f, 2, 8, "******* "},        // negative bound is ten times lower
        {1.0e9f, 0, 6, "+**** "},           // no exponent form without decimals
        {-1.0e9f, 0, 6, "-**** "},
        {std::numeric_limits<float>::quiet_NaN(), 2, 10, "      NaN "},
    };
    for (const Case& c : cases) {
        std::string text(static_cast<std::size_t>(c.size), 'x');
        ErrMsg err;
        rtoch(c.value, c.decimals, text, err);
        EXPECT_TRUE(err.blank()) << c.text;
        EXPECT_EQ(text, c.text);
    }
    std::string small(4, ' ');
    ErrMsg err;
    // Three usable positions cannot hold 1.00, so the number of decimals is refused before a value
    // is written.
    rtoch(1.0f, 2, small, err);
    EXPECT_EQ(err, ErrMsg("E-NDEC too large"));
    ErrMsg e2;
    rtoch(1.0f, -1, small, e2);
    EXPECT_EQ(e2, ErrMsg("E-NDEC too small"));
}

TEST_F(NumText, RealArraysPrintFiveALine)
{
    const std::vector<float> a{1.0f, -2.5f, 1e10f, 0.0f, 0.125f, 7.0f, 8.0f};
    ErrMsg err;
    // After the array come the first element, counted from 1, the number of elements and the step.
    zvtoar("t", 0, 7, a, 1, 7, 1, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(terminal(), (Lines{
                              "   1.0000000      -2.5000000      1.00000000E+10   0.0000000      0.12500000",
                              "   7.0000000       8.0000000",
                          }));
    clearOutput();
    zvtoar("t", 0, 7, a, 7, 3, -3, err);   // 8, 0.125... stepping backwards: 7, 4, 1
    EXPECT_EQ(terminal(), (Lines{"   8.0000000       0.0000000       1.0000000"}));

    clearOutput();
    // Four elements from the fifth end at 8, one more than the seven there are.
    zvtoar("t", 0, 7, a, 5, 4, 1, err);    // would read past the array
    EXPECT_EQ(err, ErrMsg("E--TYPE: 1  POSITION: 150"));
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVTOAR)"));
}

TEST_F(NumText, IntegerArraysPrintFiveALineInTenColumns)
{
    // The smallest value takes 11 characters and overflows its ten columns into asterisks, while
    // 2147483647 fills them exactly. An overflowing column is not an error.
    const std::vector<std::int32_t> a{1, -22, 333, 2147483647, std::numeric_limits<std::int32_t>::min(), 6};
    ErrMsg err;
    zvtoai("t", 0, 6, a, 1, 6, 1, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{
                              "           1        -22        333 2147483647 **********",
                              "           6",
                          }));
    clearOutput();
    // Elements count from 1, so a start at 0 is refused.
    zvtoai("t", 0, 6, a, 0, 1, 1, err);
    EXPECT_EQ(err, ErrMsg("E--TYPE: 1  POSITION: 140"));
}

TEST_F(NumText, TextArraysPrintOneElementALine)
{
    // Trailing blanks are dropped, but an element of blanks still gets a line with one blank of
    // its own behind the terminal's leading one, so lines and elements keep in step.
    const std::vector<std::string> a{"alpha  ", "   ", "", "gamma"};
    ErrMsg err;
    zvtoac("t", 0, 4, a, 1, 4, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{" alpha", "  ", "  ", " gamma"}));

    clearOutput();
    // A count of zero is a valid request that prints nothing, not even a blank line.
    zvtoac("t", 0, 4, a, 2, 0, err);
    EXPECT_TRUE(terminal().empty());

    struct Case {
        std::int32_t length, first, count;
        const char* message;
    };
    // The rows fail one check after another: a negative count, a start below 1, a last element of
    // 3 + 3 - 1 = 5 beyond the stated length of 4, and a stated length of 10 that lets element 5
    // pass although the vector holds four.
    for (const Case& c : {Case{4, 1, -1, "E--TYPE: 1  POSITION: 110"}, Case{4, 0, 1, "E--TYPE: 1  POSITION: 120"},
                          Case{4, 3, 3, "E--TYPE: 1  POSITION: 130"}, Case{10, 3, 3, "E--TYPE: 1  POSITION: 140"}}) {
        ErrMsg e;
        zvtoac("t", 0, c.length, a, c.first, c.count, e);
        EXPECT_EQ(e, ErrMsg(c.message));
    }
}

}  // namespace
}  // namespace services
