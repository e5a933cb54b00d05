/*
 * Puts a message's trimmed text, in quotes, into GoogleTest's output, both for a failed comparison
 * and for a failed isOk.
 */
#include "services/tests/support/errmsg_expect.hpp"

namespace services {

void PrintTo(const ErrMsg& err, std::ostream* os) { *os << '"' << err.trimmed() << '"'; }

namespace testing {

::testing::AssertionResult isOk(const ErrMsg& err)
{
    if (!err.isError()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error message \"" << err.trimmed() << "\"";
}

}  // namespace testing
}  // namespace services
