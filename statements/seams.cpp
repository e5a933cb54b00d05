/*
 * Holds one program-wide table of service entries, created empty at the first call.
 */
#include "statements/seams.hpp"

#include "services/core/context.hpp"

namespace statements {

StatementServices& statementServices()
{
    static StatementServices s;
    return s;
}

}  // namespace statements
