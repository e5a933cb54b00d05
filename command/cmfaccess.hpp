// Access to the statements of the Command-file store (command/cmfstore.hpp).
// Every option, file, method, closure, shock and servant setting is taken
// from the store through these operations: find a statement by its leading
// words and take it, pick words out of it, convert a value, check that an
// expected word stands where it should, and show an error in a statement
// with a window of its text and a "?" under the faulty position.
//
// Positions: a store position is an index into CMCH; a statement position is
// an offset within one statement, 1 being its first character.
//
// Taking a statement marks it used, so that later searches pass over it; a
// taken statement can still be read.  Statements can be given back with
// zvcm().giveBack(i).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace command {

using services::ErrMsg;

// Longest word value that cmpsc delivers (a file name of a full line fits).
inline constexpr std::size_t kMaxStatementWord = 512;

// The first free statement, in store order, whose first words equal the
// blank-separated key words (whole words, any case); it is taken.  0 when
// there is none.  No key words: the first free statement.
void cmgnck(std::string_view keyWords, std::int32_t& statement, ErrMsg& err);

// Word n+1 counted from statement position start of statement (n = 0: the
// first word beginning at or after start), blank-padded or cut to word's
// size; end is the statement position just after it.  Words are separated
// by blanks or tabs; a word beginning with a double quote runs to the next
// one, both included.  Asking for a word the statement does not have is an
// internal error.
void cmgnwc(std::string& word, std::int32_t statement, std::int32_t start, std::int32_t n, std::int32_t& end,
            ErrMsg& err);

// Word n+1 of the statement (counted from its first word) as the value of
// the words before it: a statement that ends before it, or whose word there
// is the closing ";", lacks its value and is refused as cmpsc refuses a
// missing word (the error window, "Expected word after" those words, and
// "E-Expected word in Command file statement").
void cmvalw(std::string& word, std::int32_t statement, std::int32_t n, std::int32_t& end, ErrMsg& err);

// Checks that the word cmgnwc finds (same start and n) is `expected` (any
// case, trailing blanks ignored).  Otherwise shows the error window and
// " Expected '...' but found '...'." and fails.
void cmexwd(std::string_view expected, std::int32_t start, std::int32_t& end, std::int32_t n,
            std::int32_t statement, ErrMsg& err);

// The single statement that begins with the key words: found 1 and the
// value at word number valueWord (counted from the statement's first word)
// as a word (kind "c"), an integer ("i": digits only) or a real ("r").  On
// entry found = 0, word blank, integer -1, real -1.0.  A second statement
// with the same leading words is taken and refused.  A statement that ends
// before its value is refused as one whose value is missing; and when the
// keys end in "=", a statement with the other key words but no "=" there is
// taken and refused.
void cmpsc(std::string_view keyWords, std::string_view kind, std::int32_t valueWord, int& found,
           std::string& wordValue, std::int32_t& integerValue, float& realValue, ErrMsg& err);

// cmpsc for an integer ("i") or a real ("r") value alone; false, with the
// caller's trace line, when it failed.
[[nodiscard]] bool integerValue(const services::RoutineTrace& trace, std::string_view keyWords, std::int32_t valueWord,
                  int& found, std::int32_t& value, ErrMsg& err);
[[nodiscard]] bool realValue(const services::RoutineTrace& trace, std::string_view keyWords, std::int32_t valueWord,
               int& found, float& value, ErrMsg& err);

// cmpsc for a word value, then its first character against the allowed
// letters (either case); letter (one character) receives the allowed letter
// as written there.  letter is left as it was when there is no statement.
void cmpsoc(std::string_view keyWords, std::int32_t valueWord, std::string_view allowedLetters, int& found,
            std::string& letter, ErrMsg& err);

// A statement "code = yes|no ;": sw := 1 and "(yesText.)" for yes, sw := 0
// and "(noText.)" for no ("(Not yesText.)" with the first letter's case
// changed when noText is blank).  sw is left as it was when there is no
// statement.  code is given without trailing blanks.
void cmpyn(std::string_view code, int& sw, std::string_view yesText, std::string_view noText, ErrMsg& err);

// Shows the error window of a statement: 76 characters of it, a "?" under
// store position `position`, and the statement and character numbers.  kind
// is "sm".  The error message is left as it was.
void cmsep(std::string_view kind, std::int32_t statement, std::int32_t position, ErrMsg& err);

}  // namespace command
