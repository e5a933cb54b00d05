#include "results/rangetests.hpp"

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqrcw1.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class RangeTestsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(RangeTestsTest, PqirwaStartsTheRunsCounters)
{
    auto& w = blocks::pqrcw1();
    w.initialCount = 7;
    w.updatedCount = 8;
    w.extrapolatedCount = 9;
    blocks::pqbas1().naswn = 3;
    ErrMsg err;
    results::pqirwa(err);
    EXPECT_OK(err);
    EXPECT_EQ(w.initialCount + w.updatedCount + w.extrapolatedCount, 0);
    EXPECT_EQ(w.initialLimit, 5);
    EXPECT_EQ(w.updatedLimit, 5);
    EXPECT_EQ(w.extrapolatedLimit, 5);
    EXPECT_EQ(blocks::pqbas1().naswn, 0);
    EXPECT_EQ(blocks::pqbas1().mxaswn, 5);
    EXPECT_EQ(blocks::pqbas1().mxassfailpos, 20);
}

}  // namespace
