// The parser of an extra FILE statement (the text after "xfile"): fills
// row NUMFL + 1 of the file table and enters it only when the statement
// had no error.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"

namespace statements {

// endOfText: the text ended before the statement was complete; newRow the
// row entered (NUMFL after it grew), 0 when none; information the text
// between # signs (80 characters), blank when none.
void qbsfl(bool& endOfText, std::int32_t& newRow, std::string& information, const StatementText& st,
           services::ErrMsg& err);

}  // namespace statements
