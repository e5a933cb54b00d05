// Test-only: the fresh run every Auxiliary-file test starts from, and the
// message of a call as the tests compare it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace auxfiles::testing {

// The message of a failed call without its trailing blanks; empty after
// success.
inline std::string msg(const services::ErrMsg& err)
{
    return err.isError() ? std::string(services::trimmedView(err.text())) : "";
}

// A run started as a model program's start-up starts it, with the run's
// error handling off, so that a reader's failure comes back to the test.
class AuxRunTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        services::ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        ASSERT_FALSE(err.isError()) << err.text();
    }
};

}  // namespace auxfiles::testing
