// The codes of a coded set expression: a positive code is a set number, -1
// to -7 the brackets and operators, -8 to -19 reserved operator codes, -20
// or less a singleton set (its name comes from the singleton list in order
// of appearance).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace tables {

inline constexpr std::int32_t kOpenBracket = -1;     // "("
inline constexpr std::int32_t kCloseBracket = -2;    // ")"
inline constexpr std::int32_t kUnion = -3;           // "u"
inline constexpr std::int32_t kIntersection = -4;    // "i"
inline constexpr std::int32_t kDisjointUnion = -5;   // "+"
inline constexpr std::int32_t kComplement = -6;      // "-": right operand's complement in the left
inline constexpr std::int32_t kRelativeComplement = -7;   // "\": left without right
inline constexpr std::int32_t kLowestOperatorCode = -19;
inline constexpr std::int32_t kFirstSingletonCode = -20;

// The character of an operator code -1..-7; any other code is the internal
// error "E-Unexpected ThisOpInt".
void pqsetopaschar(std::int32_t code, char& op, services::ErrMsg& err);

// True, with the code's character, for an operator code -19..-1 (the
// reserved ones among them fail in pqsetopaschar); false with a blank for a
// set number, a singleton or 0.
[[nodiscard]] bool pqintissetop(std::int32_t code, char& op, services::ErrMsg& err);

// The code of "(", ")", "u", "i", "+", "-" or "\"; any other character is
// the internal error "E-Unexpected ThisOp:" and the character.
void pqsetopasint(char op, std::int32_t& code, services::ErrMsg& err);

}  // namespace tables
