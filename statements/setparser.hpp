// The parser of an extra SET statement (the text after "xset"): the head
// (qualifier, name, label, SIZE, MAXIMUM SIZE, READ ELEMENTS), the fixed
// element lists, and the completion that enters the new set.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "statements/exsrecords.hpp"
#include "statements/lexer.hpp"

namespace statements {

// What a SET statement gives its driver beside the set table.
struct SetStatement {
    bool endOfText = false;
    SetStatementFacts facts;     // the set record's values
    char definition = ' ';       // 'e' expression, 'p' product, 'r' ranked, '=' equality
    char subsetKind = 'e';       // of the implied subsets: 'C' for the complement of a set with unknown elements
};

// Parses one statement; entry NUMST+1 of the set table is scratch until
// the statement is known correct, then NUMST is raised.  Syntax and
// semantic errors are reported and counted (ZVOK false); err only for an
// internal error.  growth: the set-expression tables grow to twice the
// need (false: to the need exactly).
void qbsst(SetStatement& out, const StatementText& st, bool growth, services::ErrMsg& err);

}  // namespace statements
