/*
 * Checks the levels values that go with the results: pqorlv fills the levels before the run from
 * coefficients or constant texts, and pqfnlv combines them with the results to give the levels
 * afterwards. Both walk the same variable table and must skip the same variables, because levels
 * and results are packed in separate arrays with different positions. The tests follow the numbers
 * through both steps and then check which calls are refused.
 */
#include "results/levels.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class LevelsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // The variable table of the levels, one row a variable.
    struct Table {
        // In vclev a positive number names the coefficient that holds the levels, 0 means that the
        // variable has none, and -1 means one constant for all components, read from the
        // 16-character text in vclevc.
        std::vector<std::int32_t> ncp;
        std::vector<char> vcstat;
        std::vector<std::int32_t> vclev;
        std::vector<std::string> vclevc;
        results::LevelsVariables view() const { return {ncp, vcstat, vclev, vclevc}; }
    };
};

TEST_F(LevelsTest, LevelsAfterFollowTheChangeType)
{
    struct Case {
        char type;
        float before, result, after;
    };
    // A percentage change multiplies, 200 * (1 + 10 / 100) = 220, and an ordinary change adds, 5 -
    // 2 = 3. A fall of 100 per cent must give exactly 0. The last row needs the arithmetic in
    // double with a single rounding to float at the end.
    const Case cases[] = {
        {'p', 200.0f, 10.0f, 220.0f},
        {'p', 200.0f, -100.0f, 0.0f},
        {'c', 5.0f, -2.0f, 3.0f},
        {'p', 3.0f, 1.0f / 3.0f, static_cast<float>(3.0 * (static_cast<double>(1.0f / 3.0f) / 100.0 + 1.0))},
    };
    for (const Case& c : cases) {
        const Table t{{1}, {'c'}, {4}, {std::string(16, ' ')}};
        const std::vector<char> types{c.type};
        const std::vector<float> endsol{c.result};
        const std::vector<float> before{c.before};
        std::vector<float> after{-1.0f};
        ErrMsg err;
        results::pqfnlv(1, "post", t.view(), types, endsol, before, after, err);
        ASSERT_OK(err);
        EXPECT_EQ(after[0], c.after) << c.type << c.before << " " << c.result;
    }
}

// Variables 1 (c, 3 components, levels from a coefficient), 2 (b, 2
// components, no levels), an omitted one between them and 3 (c, 4
// components, constant levels): 7 levels entries; variable 3's pair with
// results 6 to 9.
TEST_F(LevelsTest, ThreeVariablesPairLevelsWithTheirResults)
{
    const Table t{{3, 5, 2, 4},
                  {'c', 'o', 'b', 'c'},
                  {2, 0, 0, -1},
                  {std::string(16, ' '), std::string(16, ' '), std::string(16, ' '), "1               "}};
    // Variable 1 uses coefficient 2, which starts at entry 4 of rcmem. The three 9s before it
    // belong to coefficient 1 and would show up if the start were ignored.
    const std::vector<std::int32_t> cswkst{1, 4};
    const std::vector<float> rcmem{9, 9, 9, 10, 20, 30};
    std::vector<float> before(7, -1.0f);
    ErrMsg err;
    results::pqorlv('a', 0, t.view(), before, cswkst, rcmem, err);
    ASSERT_OK(err);
    EXPECT_EQ(before, (std::vector<float>{10, 20, 30, 1, 1, 1, 1}));

    // The generated program's way: one variable at a time, its
    // coefficient at the front of the memory.
    std::vector<float> oneByOne(7, -1.0f);
    const std::vector<float> front{10, 20, 30};
    // Variables 2 and 3 of the table, the omitted one and the one without levels, are accepted too
    // and write nothing. The fourth still has to find its place behind the first one's three
    // entries.
    for (std::int32_t v = 1; v <= 4; ++v) {
        // With action '1' the start in cswkst is not applied: front has three entries, and a start
        // of 4 would lie beyond them.
        results::pqorlv('1', v, t.view(), oneByOne, cswkst, front, err);
        ASSERT_OK(err);
    }
    EXPECT_EQ(oneByOne, before);

    // There is one type for each variable that is not omitted, so the third belongs to the last
    // row of the table.
    const std::vector<char> types{'p', 'c', 'c'};
    const std::vector<float> endsol{10, 0, -50, 7, 7, 1, 2, 3, 4};
    std::vector<float> after(7, -1.0f);
    results::pqfnlv(1, "post", t.view(), types, endsol, before, after, err);
    ASSERT_OK(err);
    // The first variable grows by 10, 0 and -50 per cent, from 10, 20, 30 to 11, 20, 15. The last
    // adds its results 1 to 4 to the constant 1. The 7s belong to the variable without levels and
    // are passed over.
    EXPECT_EQ(after, (std::vector<float>{11, 20, 15, 2, 3, 4, 5}));
}

TEST_F(LevelsTest, WrongCallsAndTextsAreRefused)
{
    // The text "one" is not a number, so no constant can be read and both levels keep their -1.
    const Table t{{2}, {'c'}, {-1}, {"one             "}};
    std::vector<float> levels(2, -1.0f);
    ErrMsg err;
    results::pqorlv('a', 0, t.view(), levels, {}, {}, err);
    EXPECT_TRUE(err.startsWith("E-VCLEVC conversion error")) << err.text();
    EXPECT_EQ(levels, (std::vector<float>{-1, -1}));

    results::pqorlv('x', 0, t.view(), levels, {}, {}, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTION:x")) << err.text();

    const std::vector<char> types{'p'};
    const std::vector<float> endsol{1, 1};
    std::vector<float> after(2, -1.0f);
    struct Case {
        std::int32_t switchOn;
        const char* which;
        const char* message;
    };
    // "post" is accepted only with the switch on, and "change" is refused while it is on. "pre "
    // is no known choice at all and gets a different message.
    const Case cases[] = {
        {1, "change", "E-Unexpected call to PQFNLV"},
        {0, "post", "E-Unexpected call to PQFNLV"},
        {1, "pre ", "E-Unexpected WHICH"},
    };
    for (const Case& c : cases) {
        results::pqfnlv(c.switchOn, c.which, t.view(), types, endsol, levels, after, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
    }
    const std::vector<char> badType{'x'};
    results::pqfnlv(1, "post", t.view(), badType, endsol, levels, after, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected TYPE,VCLEV")) << err.text();
}

// A levels array shorter than the table asks for is refused before any
// entry is written.
TEST_F(LevelsTest, TooSmallALevelsArrayIsRefusedBeforeWriting)
{
    // The table asks for 2 + 3 = 5 entries and there are 4. The first variable would fit by
    // itself, so the unchanged -1s show that the sum is checked before the filling starts.
    const Table t{{2, 3}, {'c', 'c'}, {-1, -1}, {"4               ", "5               "}};
    std::vector<float> levels(4, -1.0f);
    ErrMsg err;
    results::pqorlv('a', 0, t.view(), levels, {}, {}, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(levels, std::vector<float>(4, -1.0f));
}

}  // namespace
