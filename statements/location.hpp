// The location clause of an extra statement (FROM FILE f HEADER "h", TO
// FILE f HEADER "h" LONGNAME "...", FROM/TO TERMINAL), fed one token at a
// time by the parser that owns the clause.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"

namespace statements {

// The owner's state of one clause: kind 'r' read, 'w' write, 'S' write of
// all sets (which ends after the logical name); substate 1 before the
// first token.  header and longName keep the sizes the owner gave them.
struct Location {
    char kind = 'r';
    int substate = 1;
    bool headerArrayRequired = false;
    std::int32_t file = 0;            // -1 the terminal, 0 not declared
    std::string header = std::string(4, ' ');
    std::string longName = std::string(70, ' ');
    bool done = false;                // the clause is complete
    bool bad = false;                 // a syntax error: the owner ends the statement
    bool used = true;                 // false: the owner's next state takes this token
};

// Takes the next token of a location clause, saying when the clause is
// complete or has a syntax error.
void qbsloc(Location& loc, const LexToken& tok, const StatementText& st, services::ErrMsg& err);

}  // namespace statements
