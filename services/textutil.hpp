// Text utilities and the parsing of numbers typed by users.
//
// Texts are fixed-width and blank-padded (services/core/text.hpp); a
// std::string_view argument's size is the text's declared length, and an
// output text is a std::string whose size the caller has set.  Letters are
// the 26 ASCII letters in each case; no other character has a case.
//
// Parsing a number the user typed never fails the run: the parsers return an
// ok flag (1 true, 0 false) and, where they have one, a reason text for the
// user.  Only internal conditions (a caller passing a text it should have
// checked, an output text too short) come back as errors.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// ---- Significant length, case and comparison ------------------------------

// Position of the last non-blank character; 1 for an all-blank text, 0 for a
// text of length 0.  Never fails.
void qbsll(std::string_view text, int& len, ErrMsg& err);

// Translates the text in place; type "UPPER"/"upper" or "LOWER"/"lower"
// (trailing blanks allowed).  "E - Empty TYPE", "E - Invalid TYPE of case
// translation".
void qbtrcs(std::string& text, std::string_view type, ErrMsg& err);

// The character with the case of a letter swapped.
void chcs1(char c, char& out, ErrMsg& err);
// Every character of text, case swapped, into the same position of out
// (positions that out does not have are not written).
void chcs(std::string_view text, std::string& out, ErrMsg& err);

// Same declared length and every pair equal ignoring the case of letters.
void iccheq(std::string_view a, std::string_view b, bool& equal, ErrMsg& err);
// As iccheq over the significant lengths, so trailing blanks never matter.
void icceq2(std::string_view a, std::string_view b, bool& equal, ErrMsg& err);

// ---- Character classes and cleaning ----------------------------------------

// Whether c is a digit, "0" to "9".
void zvisdg(char c, bool& flag);   // "0" to "9"
// Whether c is a letter.
void zvislt(char c, bool& flag);   // a letter

// Fills every position of text with fill, which must be one character long
// ("E-LEN(CH) not 1").
void initch(std::string& text, std::string_view fill, ErrMsg& err);

// Scans the whole text: a character of blankSet becomes a blank; otherwise a
// control character (code below 32, or 127) not in allowedSet becomes
// `replacement` and is counted (found = 1, firstPos = the first one's
// position).  With makeCopy != 0 the cleaned text goes to copy, which must be
// at least as long as text ("E-OUTSTR not long enough", internal error).
void zvrmcc2(std::string_view text, std::string_view blankSet, std::string_view allowedSet,
             char replacement, int makeCopy, std::string& copy, int& found, int& firstPos,
             int& count, ErrMsg& err);
// zvrmcc2 with a blank replacement, always making the copy.
void zvrmcc(std::string_view text, std::string_view blankSet, std::string_view allowedSet,
            std::string& copy, int& found, int& firstPos, ErrMsg& err);

// ---- Word scanning -----------------------------------------------------------

// The next word of line at or after position start (1-based).  Blanks and
// tabulators separate words; with useSeparators != 0 each character of
// separators is a word by itself and also ends a word.  Double quotes have no
// special meaning.  found = 0 (first and last unchanged) when the rest of the
// line is blank or start lies beyond it.
void zvgnw2(std::string_view line, int start, int useSeparators, std::string_view separators,
            int& found, int& first, int& last, ErrMsg& err);
// The next word of line at or after start, words separated by blanks only.
void zvgnwl(std::string_view line, int start, int& found, int& first, int& last, ErrMsg& err);

// ---- Number parsing ------------------------------------------------------------

// The decimal value of a text of digits only (0 for length 0).  For texts
// already checked by the caller: any other character, blanks included, is the
// internal error "E-Character is not a digit"; a value above the largest
// integer is the internal error "E-Integer value too large".
void zvchti(std::string_view digits, std::int32_t& value, ErrMsg& err);

// A plain digit string (no sign, blank or point).  value = -1 unless the text
// is all digits and not too big; reason (caller's width) says why not.
void zvctip2(std::string_view text, int& allDigits, int& tooBig, std::string& reason,
             std::int32_t& value, ErrMsg& err);
// ok = all digits and not too big; otherwise ok 0 and value -1.
void zvctip(std::string_view text, int& ok, std::int32_t& value, ErrMsg& err);
// zvctip with an optional leading "-".
void zvctai(std::string_view text, int& ok, std::int32_t& value, ErrMsg& err);

// A comma-separated list of plain integers into values(1..count); maxCount
// (bounded by values.size()) is the room the caller has: more items is the
// internal error "E-MaxNumValues is not large enough".  An empty item gives
// ok 0.
void zvpli(std::string_view text, int maxCount, int& count, std::span<std::int32_t> values,
           int& ok, ErrMsg& err);

// A real: optional sign, digits with at most one point, optional exponent
// introduced by E, e, D or d with an optional sign.  Converted to the nearest
// single-precision value; a value too large for it, a text of more than 64
// characters or one without the digits a number needs gives ok 0.  The
// floating-point exception flags are left as they were.
void zvchtr(std::string_view text, int& ok, float& value, ErrMsg& err);

// A repeat entry "count*value" or a plain value (count 1).  On failure ok 0,
// reason (caller's width) and the 1-based position of the faulty part.
void zvctmr(std::string_view text, int& ok, std::int32_t& count, float& value,
            std::string& reason, int& errorPos, ErrMsg& err);

// ---- Other services ------------------------------------------------------------

// Duplicate names among names(1..n), compared without regard to trailing
// blanks (and case when ignoreCase != 0).  Action "first" reports the first
// duplicate; "allfirst" and then repeated "allcontinue" report every
// duplicate in turn until found comes back 0.  earlier and duplicate are the
// 1-based positions of the two names.
void zvcda(std::string_view action, std::int32_t n, std::span<const std::string> names,
           int ignoreCase, int& found, std::int32_t& earlier, std::int32_t& duplicate,
           ErrMsg& err);

// State zvcda keeps between calls.
struct ZvcdaState {
    std::string previousaction = std::string(20, ' ');
    std::int64_t previousendpos = 0;
    std::int64_t previousskips = 0;
};
ZvcdaState& zvcdaState();

// Turns a check code such as "E 1 110" into its error message
// ("E--TYPE: 1  POSITION: 110").
void dcdev(std::string_view code, ErrMsg& err);

// Shows the run time's text of the last failed file operation (iomsgstring
// of zvbas1, or a fixed text for a few status numbers) on the terminal.
void zvtios(int status);

}  // namespace services
