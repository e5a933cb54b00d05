// The text of a token list as the user wrote it, for the arithmetic-error
// report: names for numbers, operators as written, brackets by depth
// ({ [ ( and back), in lines of at most 70 characters from column 6.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"
#include "statements/tokennav.hpp"
#include "statements/tokens.hpp"

namespace statements {

// Prints the items from `first` to `last` of the list on the terminal and
// the log.  Tokens without a text are reported, counted as warnings and
// ignored ("W-Unexpected token encountered in QBCNDM2").  Names come from
// the model tables (hsinc1, hsinc3, hsinc5); the statement kind from
// aritherror.
void qbcndm2(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t first, std::int32_t last,
             ErrMsg& err);

}  // namespace statements
