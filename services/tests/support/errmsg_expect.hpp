// Expectations on an ErrMsg that show the message when they fail.
//
//     zvunit("width", w, err);
//     ASSERT_OK(err) << terminalText();     // fails with the message itself
//
// A failing EXPECT_EQ on messages prints their texts through PrintTo.
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"

namespace services {

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const ErrMsg& err, std::ostream* os);

namespace testing {

// Success when the message holds no error (blank or a warning); the failure
// names the message.
::testing::AssertionResult isOk(const ErrMsg& err);

}  // namespace testing
}  // namespace services

#define EXPECT_OK(err) EXPECT_TRUE(::services::testing::isOk(err))
#define ASSERT_OK(err) ASSERT_TRUE(::services::testing::isOk(err))
