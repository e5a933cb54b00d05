// The parser of an extra write or display statement (the text after
// "xwrite" or "xdisplay"): quantifiers, qualifiers, the object with its
// arguments, the location of a write and a labelling text.  It leaves the
// statement result and the statement's token list for the "3t" writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"
#include "statements/quantifiers.hpp"

namespace statements {

struct WriteStatement {
    std::int32_t wrobj = 0;                      // coefficient or variable, -set; 0 for WRITE(ALLSETS)
    std::int32_t wrfile = 0;                     // -1 the terminal
    std::string wrhead = std::string(4, ' ');    // "xXaS" for WRITE(ALLSETS)
    char wrcover = '?';
    std::string wrinfo = std::string(80, ' ');
    std::string wrlname = std::string(70, ' ');
    char wrvt = 'c';                             // 'c', 'v', 's', 'S'
    std::int32_t dsobj = 0;                      // coefficient, -variable
    char dscover = '?';
    std::string dsinfo = std::string(80, ' ');
    char psflag = ' ';
    std::int32_t stnum = 0;
    std::int32_t tkfirst = 0;
    std::int32_t tklast = 0;
    bool eofhit = false;
    std::int32_t quantifiers = 0;                // not a field of the result: the writer's GAMS check
};

// kind "wr" or "ds"; displays the display counter.  Errors are counted, not
// returned; err "W-" after the partly-assigned warning, "E" internal.
void qbsrwd(std::string_view kind, StatementTokens& tokens, std::int32_t& displays, WriteStatement& out,
            const StatementText& st, ErrMsg& err);

}  // namespace statements
