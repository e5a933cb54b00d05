// The lexer of the extra statements: cuts the stored text of one statement
// of the Command file into tokens for the parsers, reporting its own errors
// (bad character, unfinished or over-long text, malformed number, comment,
// "$" word other than $POS) and returning them as the kind "e", so that a
// parser only has to stop.  It reads the Command-file store from the read
// position of module qbsdec, which the compiler sets just after the
// statement's keyword.  Line mode (characters from RDLIN) is not built: a
// call that asks for it reaches the model compiler's placeholders.
//
// Token kinds: "n" name, "d" digit string, "r" real number, "o" operator
// or operator word (upper case), "q" double-quoted text, "i" text between
// number signs, "$" the word $POS, "f" end of text, "e" error already
// reported.  Names keep their case; words are compared without regard to
// case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/tokens.hpp"

namespace statements {

using services::ErrMsg;

inline constexpr int kLexTokenText = 80;

struct LexToken {
    char kind = ' ';
    std::int32_t column = 0;                            // store position of its first character
    std::string text = std::string(kLexTokenText, ' ');
    std::int32_t length = 1;
    std::string_view word() const { return std::string_view(text).substr(0, static_cast<std::size_t>(length)); }
    // The token is the operator (or ";") op.
    [[nodiscard]] bool isOperator(std::string_view op) const { return kind == 'o' && word() == op; }
};

// The statement being read: its number in the store and the store position
// of its last character (its ";"); extras is 1 for the Command file.
struct StatementText {
    std::int32_t statement = 0;
    std::int32_t last = 0;
    std::int32_t extras = 1;
};

// The next character of the statement: RDCPOS grows by one; at the last
// position a blank comes back with endText 1 and RDCPOS stays.
void qbsgnc(int lineMode, int& endText, int& endLine, char& ch, const StatementText& st, ErrMsg& err);

// Reads one token.
void qbsnt2(int lineMode, LexToken& tok, const StatementText& st, ErrMsg& err);

// Restores the position saved by qbssrp; the saved copy is consumed, so
// every restore needs its own save ("E-values not stored" otherwise).
void qbsrrp(ErrMsg& err);

// mismatch 0 when tok is the name `expected` (an upper-case keyword) in any
// case and of the same length; else 1, with the syntax error registered at
// the token and " Expecting '%s'." explained.
void qbsxw(const LexToken& tok, std::string_view expected, int& mismatch, const StatementText& st, ErrMsg& err);

// One token stored as token records at stpos (records used in nrec).
void qbttk1(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view text, std::int32_t& nrec, ErrMsg& err);

// The tokens of one index argument: "i*"/"in" with the index number, or,
// with an offset, "j*"/"jn" followed by an "os" token with the offset.
void qbtio(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records, std::int32_t stpos,
           bool starred, std::int32_t index, std::int32_t offset, std::int32_t& nrec, ErrMsg& err);

}  // namespace statements
