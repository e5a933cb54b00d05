// The shared test support itself: a failing expectation on a message must
// show the message.
#include <sstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "services/core/farray.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace services {
namespace {

TEST(ErrMsgExpect, FailureShowsTheMessage)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_OK(ErrMsg("E-Unexpected ACT")), "\"E-Unexpected ACT\"");
    EXPECT_FATAL_FAILURE(ASSERT_OK(ErrMsg("E2-Missing file")), "\"E2-Missing file\"");
    // A warning is success for the caller.
    EXPECT_OK(ErrMsg("W-Warning in TSTEQC"));
    EXPECT_OK(ErrMsg());

    std::ostringstream shown;
    PrintTo(ErrMsg("E-x"), &shown);
    EXPECT_EQ(shown.str(), "\"E-x\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ErrMsg("E-a"), ErrMsg("E-b")), "\"E-b\"");
}

// A routine of three allocations that reports each failure: swept three
// times, then run whole.
void threeArrays(bool reportFailures, ErrMsg& err)
{
    FArray<float> a, b, c;
    if (!a.allocate({4}) || !b.allocate({2, 3}) || !c.allocate({5})) {
        if (reportFailures) err.set("E-Insufficient memory");
    }
}

TEST(AllocationSweep, FailsEachAllocationInTurn)
{
    int setUps = 0;
    const auto call = [] {
        ErrMsg err;
        threeArrays(true, err);
        return err;
    };
    EXPECT_EQ(testing::sweepAllocationFailures([&] { ++setUps; }, call), 3);
    EXPECT_EQ(setUps, 4);
    // No failure is left armed afterwards.
    FArray<int> d;
    EXPECT_TRUE(d.allocate({8}));
}

TEST(AllocationSweep, AFailureNotReportedIsCaught)
{
    const auto silent = [] {
        ErrMsg err;
        threeArrays(false, err);
        return err;
    };
    EXPECT_NONFATAL_FAILURE(testing::sweepAllocationFailures({}, silent),
                            "allocation 1 failed: message \"\", expected \"E-Insufficient memory\"");
}

}  // namespace
}  // namespace services
