// Set names of extra statements (the known-set check) and the parser of
// an extra SUBSET statement (the text after "xsubset").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"

namespace statements {

// The number of the set named `name` among the sets known so far, 0 when
// unknown (" Unknown set.", a semantic error at column).  A post-simulation
// set named in an ordinary statement is a semantic error but its number is
// returned.  keep, when given, receives the number (-1 when unknown).
void qbsmst(std::string_view name, std::int32_t column, std::int32_t* keep, const StatementText& st,
            std::int32_t& setno, services::ErrMsg& err);

// What a SUBSET statement gives its driver.
struct SubsetStatement {
    bool endOfText = false;
    std::int32_t newSubset = 0;       // entered, 0 when none
    char kind = 'e';                  // 'e' by elements, 'n' by numbers
    std::int32_t file = 0;            // READ ELEMENT NUMBERS location
    std::string header = "    ";
};

// Parses an extra SUBSET statement and enters the new subset in the subset
// table.
void qbsss(SubsetStatement& out, const StatementText& st, services::ErrMsg& err);

}  // namespace statements
