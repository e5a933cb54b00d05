// The "3t" record group of an extra write or display statement, made from
// the statement's token list once it parsed without error.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/quantifiers.hpp"
#include "statements/writeparser.hpp"

namespace statements {

// statement: the statement's row; igtype "wr" or "ds"; postsim the
// statement's post-simulation letter.
void qbcd3t(std::int32_t statement, int exsUnit, std::string_view igtype, const StatementTokens& tokens,
            const WriteStatement& result, char postsim, ErrMsg& err);

}  // namespace statements
