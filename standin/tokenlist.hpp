// The token lists of formulas, set formulas and assertions (D12): what the
// arithmetic-error report walks to show the user the failing operation.
//
// A list is infix, bracketed by "BFM" ... "EFM": the quantifiers ("ALL",
// its index "in" and set "st") over the written coefficient's indices,
// the written coefficient ("rv" and one argument token per argument),
// ":=", the right-hand side, then one "EALL" per quantifier.  Arguments
// are indices ("in", numbered as `INNM` names them) or fixed elements
// ("el" and the set "st" they are an element of); a subset mapping is
// shown by the index it maps, whose element names are those of the big
// set (membership is by name).  Operators: "R+", "R-", "*", "/", "RN"
// (unary minus), "(" ... ")", a sum "RSUM" "in" "st" [ "BCOND" condition
// "ECOND" ] body "ESUM", constants "rc".  Set formulas and assertions
// have the object "rv" 0 on the left, which the report shows as the
// statement's kind.
//
// With a formula text (the manifest's "formula" column) the right-hand
// side is the formula's; without one, the coefficients read joined by
// "R+", each with one index per argument, or the constant 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/manifest.hpp"

namespace standin {

struct TokenSpec {
    std::string tktp;
    std::int32_t tkint = 0;
    std::string text;
};

// The index names the formula texts of a manifest use, in order of first
// appearance, each once.  False with `fault` set when a text does not read.
[[nodiscard]] bool formulaIndexNames(const Manifest& m, std::vector<std::string>& names, std::string& fault);

// The token list of a statement, with the index names `innm` (INNM).
// False with `fault` naming the statement when its formula does not read
// or does not fit the coefficients' argument lists.
[[nodiscard]] bool statementTokenList(const Manifest& m, const std::vector<std::string>& innm, const StatementRow& s,
                        std::vector<TokenSpec>& tokens, std::string& fault);

// The token list of a routine of the simulation phases (a submatrix, a
// backsolve) or of an UPDATE statement: the written coefficient of a
// formula, ":=" and the arrays passed joined by "R+", each coefficient
// with one index per argument as the report's walk expects.
void routineTokenList(const Manifest& m, const StatementRow& s, std::vector<TokenSpec>& tokens);

// The coefficients a formula text names on its right-hand side, in
// increasing number, each once (the written one only when it is read).
[[nodiscard]] bool formulaReads(const Manifest& m, const std::string& formula, std::vector<std::int32_t>& reads,
                  std::string& fault);

}  // namespace standin
