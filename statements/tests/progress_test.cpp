// Progress lines of the generated statement code and element positions.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "statements/progress.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::testing::RunFixture;

class ProgressTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Covers both kinds of zero division: each has its own count and default, and a count of 0
// suppresses both of its lines.
TEST_F(ProgressTest, ZeroDivideReportsShowEachDefaultBesideItsCount)
{
    ErrMsg err;
    qbedz(0, 1.0f, 0, 2.0f, "fm", err);
    EXPECT_TRUE(terminal().empty());
    qbedz(3, 1.0f, 2, 2.0f, "fm", err);
    ASSERT_FALSE(err.isError());
    ASSERT_EQ(terminal().size(), 4u);
    EXPECT_EQ(terminal()[0], "  (Number of ZERO DIVIDED BY ZERO operations was 3.)");
    // Compares just the start, leaving the number of decimals printed open.
    EXPECT_TRUE(terminal()[1].starts_with("    ( Default value used was 1"));
    EXPECT_EQ(terminal()[2], "   < Number of NONZERO DIVIDED BY ZERO operations was 2. >");
    EXPECT_TRUE(terminal()[3].starts_with("    < Default value used was 2"));
}

TEST_F(ProgressTest, NonzeroLines)
{
    struct Case {
        std::int32_t lhs, shock;
        const char* line;
    };
    // A negative LHS count makes the whole line report 0, even with 4 shocks. Otherwise the
    // wording depends on which of the two counts is zero.
    const Case cases[] = {
        {0, 0, "     (Number of nonzeros is 0.)"},
        {-1, 4, "     (Number of nonzeros is 0.)"},
        {5, 0, "     (Number of nonzeros is 5, all on the LHS.)"},
        {0, 3, "     (Number of nonzeros is 3, all corresponding to shocks.)"},
        {5, 3, "     (There are 5 nonzeros on the LHS and 3 corresponding to shocks.)"},
    };
    for (const auto& c : cases) {
        clearOutput();
        ErrMsg err;
        pqenz2(c.lhs, c.shock, err);
        EXPECT_EQ(terminal(), (Lines{c.line}));
    }
    clearOutput();
    ErrMsg err;
    qbecnz(12, err);
    EXPECT_EQ(terminal(), (Lines{"     (Number of nonzeros is 12.)"}));
}

TEST_F(ProgressTest, ElementPositions)
{
    ErrMsg err;
    std::int32_t pos = 0;
    // The first index runs fastest: 1 + (2-1) + (3-1)*5 + (4-1)*5*6 = 102.
    qbvccl(3, {2, 3, 4}, {5, 6, 7}, pos, err);
    EXPECT_EQ(pos, 102);
    // With no dimensions there is a single element, at position 1.
    qbvccl(0, {}, {}, pos, err);
    EXPECT_EQ(pos, 1);
    EXPECT_FALSE(err.isError());
    // A position a 4-byte integer cannot hold is refused, not wrapped.
    qbvccl(3, {1, 1, 3}, {50000, 50000, 1}, pos, err);
    // The position would be 1 + 2*50000*50000 = 5000000001, above the limit of 2147483647. pos
    // keeps the 1 from the call before.
    EXPECT_TRUE(err.startsWith("E-Position too large"));
    EXPECT_EQ(pos, 1);
    err.clear();
    // Empty lists suffice here, since the dimension count itself is refused.
    qbvccl(11, {}, {}, pos, err);
    EXPECT_TRUE(err.startsWith("E-NOT YET IMPLEMENTED"));
    EXPECT_TRUE(terminalHas(" Not implemented for N = 11."));
    EXPECT_TRUE(terminalHas("QBVCCL"));
}

}  // namespace
}  // namespace statements
