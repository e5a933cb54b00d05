// The argument list after the name of a coefficient or variable in an extra
// write or display statement, X or X(i, "usa"): active ALL indices and
// element names in quotes, checked against the object's declaration; and
// the check that an element name belongs to an argument's set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"
#include "statements/quantifiers.hpp"
#include "tables/namehash.hpp"

namespace statements {

inline constexpr std::int32_t kMaxArguments = 7;

// What qbsga gives back.
struct ArgumentList {
    bool abandon = false;        // a syntax error ended the list: the caller abandons the statement
    bool endOfText = false;
    std::int32_t count = 0;      // 0 when no list follows the name
    std::array<char, kMaxArguments> kinds{};            // 'i' index, 'e' element
    std::array<std::int32_t, kMaxArguments> numbers{};  // INNAM number or element number, 0 when refused
    char cover = 's';            // 'a' the whole object
};

// Reads the list after the object's name.  igtype "wr" or "ds"; which 'c'
// or 'v' (blank with cvno 0); cvno the object's number, 0 when unknown.
// Each completed argument's tokens are appended to `tokens`.
void qbsga(std::string_view igtype, char which, std::int32_t cvno, const ActiveIndices& active,
           StatementTokens& tokens, ArgumentList& out, const StatementText& st, ErrMsg& err);

// The index `name` ranging over set `indexSet` in an argument declared over
// `declared`: the intertemporal kinds, stems and fixed elements must agree
// (semantic errors at `column`).
void qbsitch(std::int32_t indexSet, std::int32_t declared, std::string_view name, std::int32_t column,
             const StatementText& st, ErrMsg& err);

// The names of a set of fixed names, read once for one statement and
// indexed without regard to case.  Never kept across statements: the
// elements file changes as statements add names.
struct ElementNames {
    std::int32_t set = 0;
    std::vector<std::string> names;
    tables::FoldedNameIndex index;
};

// Where element `name` stands in set `exsetn`: for a set of fixed names its
// position there (the first in set order); for a set of run-time elements
// position 1 of a one-element set (found or made, with its set and subset
// statements).  Not an element: a semantic error at `column`, position and
// found 0.  `cache` holds the last fixed set's names for the statement.
void qbscen(std::string_view name, std::int32_t exsetn, std::int32_t column, std::int32_t& position,
            std::int32_t& found, ElementNames& cache, const StatementText& st, ErrMsg& err);

}  // namespace statements
