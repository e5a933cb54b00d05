// The shared test support itself: a failing expectation on a message must
// show the message.
#include <sstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace services
