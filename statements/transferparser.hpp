// The parser of an extra TRANSFER statement (the text after "xtransfer"),
// which fills row NUMTR + 1 of the transfer table, and the check shared by
// transfers and writes that no two statements put the same header on the
// same file.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"

namespace statements {

// endOfText: the text ended before the statement was complete; newRow the
// row entered, 0 when the statement had an error.
void qbstr(bool& endOfText, std::int32_t& newRow, const StatementText& st, services::ErrMsg& err);

// kind 'w': header to be written to file; 'u': to the updated version of
// file.  duplicate 1 when a conflict was reported (a semantic error at
// column).
void qbswtr(std::int32_t file, std::string_view header, char kind, std::int32_t column, const StatementText& st,
            int& duplicate, services::ErrMsg& err);

}  // namespace statements
