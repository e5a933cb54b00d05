/*
 * Registers pqier as the statement error reporter, through a lambda that forwards its arguments.
 */
#include "statements/install.hpp"

#include "services/arith.hpp"
#include "statements/report.hpp"

namespace statements {

void install()
{
    services::setStatementErrorReporter([](int code, int value, services::ErrMsg& err) { pqier(code, value, err); });
}

}  // namespace statements
