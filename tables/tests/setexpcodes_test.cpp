/*
 * Checks the conversion between the characters of set expression operators and their negative
 * integer codes, in both directions, and how codes and characters outside the table are treated.
 */
#include "tables/setexpcodes.hpp"

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class SetExpCodesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Each character must give its code and that code the same character again, so a change to one
// routine alone fails here.
TEST_F(SetExpCodesTest, OperatorsConvertBothWays)
{
    const std::pair<char, std::int32_t> table[] = {{'(', -1}, {')', -2}, {'u', -3}, {'i', -4},
                                                   {'+', -5}, {'-', -6}, {'\\', -7}};
    for (auto [c, code] : table) {
        ErrMsg err;
        std::int32_t got = 0;
        tables::pqsetopasint(c, got, err);
        EXPECT_EQ(got, code);
        char back = ' ';
        EXPECT_TRUE(tables::pqintissetop(code, back, err));
        EXPECT_EQ(back, c);
        EXPECT_TRUE(err.blank());
    }
}

// Zero, positive codes and those from -20 down are operands: the result is false, the character is
// blanked, and no error is raised.
TEST_F(SetExpCodesTest, OperandsAreNotOperatorsAndUnknownsAreRefused)
{
    for (std::int32_t code : {0, 1, 17, -20, -21, -1000}) {
        ErrMsg err;
        char c = 'x';
        EXPECT_FALSE(tables::pqintissetop(code, c, err)) << code;
        EXPECT_EQ(c, ' ');
        EXPECT_TRUE(err.blank());
    }
    ErrMsg err;
    char c = ' ';
    EXPECT_TRUE(tables::pqintissetop(-8, c, err));   // reserved: an operator without a character
    EXPECT_EQ(err.trimmed(), "E-Unexpected ThisOpInt");
    err.clear();
    std::int32_t code = 0;
    // Operators are case-sensitive: u is one, but U is refused.
    tables::pqsetopasint('U', code, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ThisOp:U");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

}  // namespace
