/*
 * Pairs each change of the variable with a reread; the end unsets it rather than restoring an
 * earlier value, so scopes do not nest.
 */
#include "services/tests/support/iofault_scope.hpp"

#include <cstdlib>

#include "services/iofault.hpp"

namespace services::testing {

IoFaultScope::IoFaultScope(const std::string& value)
{
    ::setenv("ZV_IO_FAULT", value.c_str(), 1);
    detail::rereadIoFault();
}

IoFaultScope::~IoFaultScope()
{
    ::unsetenv("ZV_IO_FAULT");
    detail::rereadIoFault();
}

bool ioFaultSeamBuilt()
{
    const IoFaultScope probe("journal:1:EIO");
    return ioFault(IoOp::Journal) != 0;
}

}  // namespace services::testing
