// The statement language's report of a semantic error in an extra statement,
// which the set-expression evaluator calls for caller "qb".  The language
// is not built yet: until it is, its report is installed here (tests install
// a recording double), and the evaluator calls whatever is installed.
#pragma once

#include <cstdint>
#include <functional>

#include "services/core/errmsg.hpp"

namespace sets {

// Where the extra statement being checked stands, as the statement language
// keeps it; the evaluator passes it on unchanged.
struct StatementPlace {
    std::int32_t lineNumber = 0;      // line number of the lexer's line mode
    std::int32_t position = 0;        // character position of the error
    std::int32_t statement = 0;       // number of the statement in the Command file
    std::int32_t extras = 0;          // the statement language's extra-statement switch
};

using Qbsme2Service = std::function<void(const StatementPlace& place, services::ErrMsg& err)>;

// Installs the report (an empty function removes it).
void setQbsme2Service(Qbsme2Service service);
// Calls the installed report; none installed is the internal error
// "E-No qbsme2 service installed".
void qbsme2(const StatementPlace& place, services::ErrMsg& err);

}  // namespace sets
