/*
 * Takes statements out of the Command file store by their leading key words and turns the word
 * that follows into a text, integer, real, option letter or yes/no switch. cmpsc is the centre: it
 * takes a statement through cmgnck, copies the value word with cmgnwc, converts it and lets cmexwd
 * require the closing ";". The integer, real, option and yes/no routines below it are layers over
 * that one call. A user's error is shown in a fixed order: cmsep prints the statement with a "?"
 * under the place, a specific message follows, and only then is the error set and traced. Offsets
 * inside a statement's text are 0-based, while start and end arguments are 1-based and the store's
 * own positions run across statements.
 */
#include "command/cmfaccess.hpp"

#include <algorithm>
#include <vector>

#include "command/cmfstore.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace command {

using namespace services;

namespace {

// Width in characters of the extract that cmsep shows of a long statement; half of it decides when
// the "?" is centred and when the extract is held to one end of the statement.
constexpr std::int32_t kWindow = 76;
constexpr std::int32_t kHalfWindow = 38;

// Splits key words at blanks only; tabs and quotes have no meaning here, unlike in nextWord. The
// returned views point into text, so its characters must outlive them.
std::vector<std::string_view> splitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// The word of a statement text at or after 0-based offset `from`; false when
// none is left.  first/last are 0-based offsets of the word.
[[nodiscard]] bool nextWord(std::string_view text, std::size_t from, std::size_t& first, std::size_t& last)
{
    std::size_t i = from;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) return false;
    first = i;
    // A quoted string is one word, its blanks and both quotes included. Without a closing quote
    // the word runs to the end of the text. A quote inside a word that began with another
    // character has no effect.
    if (text[i] == '"') {
        const std::size_t close = text.find('"', i + 1);
        last = close == std::string_view::npos ? text.size() - 1 : close;
        return true;
    }
    std::size_t j = i;
    while (j + 1 < text.size() && text[j + 1] != ' ' && text[j + 1] != '\t') ++j;
    last = j;
    return true;
}

// cmgnwc's search without its copy: the statement positions of the word.
[[nodiscard]] bool findWord(std::int32_t statement, std::int32_t start, std::int32_t n, std::size_t& first, std::size_t& last)
{
    const std::string_view text = zvcm().statement(statement);
    std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    // n is the number of words to skip, so n + 1 words are read: n = 0 gives the first word at or
    // after start, and n = 2 on "method = x ;" gives "x". A start below 1 counts as 1.
    for (std::int32_t count = 0; count <= n; ++count) {
        if (!nextWord(text, from, first, last)) return false;
        from = last + 1;
    }
    return true;
}

// A free statement that begins with the key words before a final "=" but
// has no "=" there ("updated terminal data ;") is a typo: it is taken and
// refused rather than left unread.
void refuseWithoutEquals(std::string_view keys, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMPSC"};
    // The final "=" is dropped and the blank before it trimmed, so the search matches statements
    // on the remaining words alone. The caller makes sure that the keys end in " =".
    const std::string_view shorter = trimmedView(keys.substr(0, keys.size() - 1));
    const std::vector<std::string_view> words = splitWords(shorter);
    const std::int32_t statement = zvcm().takeNext(words);
    if (statement == 0) return;
    // The "?" under the word that stands where the "=" should.
    std::size_t first = 0, last = 0;
    // Skipping all n key words lands on the word in the place of the "=". When the statement has
    // no further word, the "?" goes under its last character and the message shows an empty text.
    const std::int32_t n = static_cast<std::int32_t>(words.size());
    const bool there = findWord(statement, 1, n, first, last);
    const std::int32_t S = zvcm().start(statement);
    const std::string_view found = there ? zvcm().statement(statement).substr(first, last - first + 1) : "";
    cmsep("sm", statement, there ? S + static_cast<std::int32_t>(first) : zvcm().cmen(statement), err);
    if (!err.isError()) zvto2(" Expected '%t' but found '%t'.", R"(\x)", "=", found, 0, 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Error in Command file statement", err);
}

}  // namespace

// Statement becomes 0 when no statement with these key words is left. That is not an error here;
// each caller decides what it means.
void cmgnck(std::string_view keyWords, std::int32_t& statement, ErrMsg& /*err*/)
{
    statement = zvcm().takeNext(splitWords(trimmedView(keyWords)));
}

// Copies the word found after skipping n words from the 1-based position start. A missing word is
// an internal error, not a user's, so a caller that cannot be sure of the word must look with
// findWord first, as cmvalw and cmpsc do.
void cmgnwc(std::string& word, std::int32_t statement, std::int32_t start, std::int32_t n, std::int32_t& end,
            ErrMsg& err)
{
    std::size_t first = 0, last = 0;
    if (!findWord(statement, start, n, first, last)) {
        RoutineTrace{"CMGNWC"}.internal("E-Word not found", err);
        return;
    }
    const std::string_view text = zvcm().statement(statement);
    assign(word, text.substr(first, last - first + 1));
    // last is 0-based, so adding 2 gives the 1-based position just after the word: in "method = x
    // ;" the "x" has offset 9 and end becomes 11.
    end = static_cast<std::int32_t>(last) + 2;
}

// Here n is the number of key words before the value. A statement that stops early, or has ";"
// where the value belongs, is refused with a message that quotes the words actually present.
void cmvalw(std::string& word, std::int32_t statement, std::int32_t n, std::int32_t& end, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMVALW"};
    std::size_t first = 0, last = 0;
    if (findWord(statement, 1, n, first, last) && zvcm().statement(statement).substr(first, last - first + 1) != ";") {
        cmgnwc(word, statement, 1, n, end, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    // The words before the value, as the statement has them; the window's
    // "?" after them (under the ";" when nothing follows).
    std::string keys;
    std::size_t from = 0, keyEnd = 0;
    const std::string_view text = zvcm().statement(statement);
    for (std::int32_t k = 0; k < n && nextWord(text, from, first, last); ++k) {
        const std::string_view w = text.substr(first, last - first + 1);
        if (w == ";") break;
        if (!keys.empty()) keys += ' ';
        keys += w;
        keyEnd = last;
        from = last + 1;
    }
    const std::int32_t S = zvcm().start(statement);
    // keyEnd is the offset of the last key character, so adding 2 passes the blank after it. For
    // "method = ;" starting at 1, keyEnd is 7 and the "?" falls at 10, under the ";". The minimum
    // keeps it inside a statement that ends sooner.
    cmsep("sm", statement, std::min(S + static_cast<std::int32_t>(keyEnd) + 2, zvcm().cmen(statement)), err);
    if (!err.isError()) zvto1(R"(Expected word after \b"%t".)", keys, 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Expected word in Command file statement", err);
}

// Only prints; on success err stays clear, and the caller must add its own message and set the
// error. The position is one of the store's, not an offset in the statement.
void cmsep(std::string_view kind, std::int32_t statement, std::int32_t position, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMSEP"};
    if (!equalTrimmed(kind, "sm")) {
        kTrace.internal("E-Unexpected TYPE", err);
        return;
    }
    const Zvcm& s = zvcm();
    const std::int32_t S = s.start(statement);
    const std::int32_t E = s.cmen(statement);
    std::int32_t p = position;
    // Callers often aim one or two characters beyond the last key word, which can pass the end of
    // a short statement. Up to three characters over are accepted; anything further is an internal
    // error.
    if (p > E && p <= E + 3) p = E;   // just past the end: under the final ";"
    if (p > E || p < S) {
        zvto2(R"(\n \%\% START=%i, END=%i)", R"(\x)", " ", " ", S, E, err);
        if (!err.isError()) zvto1(" but CMCHPS=%i", " ", position, err);
        if (kTrace.failed(err)) return;
        kTrace.internal("E-CMCHPS is out of range", err);
        return;
    }
    std::int32_t from = S;
    std::int32_t column = p - S + 1;
    // A statement of at most 76 characters is shown whole from its start. A longer one is held to
    // its end or its start when the position is within 38 characters of it, and is otherwise
    // centred. With S = 1, E = 200 and p = 100, from is 63 and column 38, and 63 + 37 is 100
    // again. Whichever branch runs, from + column - 1 must equal p, or the "?" stands under the
    // wrong character.
    if (E - S + 1 > kWindow) {
        if (E - p <= kHalfWindow) {
            from = E - kWindow + 1;
            column = p - E + kWindow;
        } else if (p - S <= kHalfWindow) {
            from = S;
            column = p - S + 1;
        } else {
            from = p - kHalfWindow + 1;
            column = kHalfWindow;
        }
    }
    if (column < 1 || column > kWindow) {
        kTrace.internal("E-Unexpected LNPOS", err);
        return;
    }
    std::string window = blanks(kWindow);
    for (std::int32_t k = 0; k < kWindow && from + k <= E; ++k) window[static_cast<std::size_t>(k)] = s.cmch(from + k);
    std::string marker = blanks(kWindow);
    marker[static_cast<std::size_t>(column - 1)] = '?';
    zvto2(R"(\n %t\n %t)", R"(\x)", window, marker, 0, 0, err);
    if (!err.isError())
        zvto2(R"( \%\% %t error in Command file statement number %i near)", R"(\n      character number %i.)", "Semantic",
              " ", statement, p - S + 1, err);
    if (err.isError()) kTrace.trace();
}

// Requires the word found after skipping n words from start to be the expected one. end is written
// only on a match, and then holds the position just after that word.
void cmexwd(std::string_view expected, std::int32_t start, std::int32_t& end, std::int32_t n,
            std::int32_t statement, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMEXWD"};
    std::string found(kMaxStatementWord, ' ');
    std::int32_t after = 0;
    cmgnwc(found, statement, start, n, after, err);
    if (kTrace.failed(err)) return;
    bool equal = false;
    icceq2(expected, found, equal, err);
    if (kTrace.failed(err)) return;
    if (equal) {
        end = after;
        return;
    }
    // The window's "?" goes near the word that was looked at.
    const Zvcm& s = zvcm();
    const std::int32_t limit = s.mmcmch;
    // Positions beyond the last stored character count as blank, so the search for the "?" does
    // not read past the store.
    const auto blankAt = [&](std::int32_t q) { return q > limit || s.cmch(q) == ' '; };
    std::int32_t p = start + s.start(statement) - 1;
    if (blankAt(p)) ++p;
    for (std::int32_t t = 0; t < n; ++t) {
        ++p;
        if (!blankAt(p)) break;
        ++p;
    }
    cmsep("sm", statement, p, err);
    if (!err.isError())
        zvto2(" Expected '%t' but found '%t'.", R"(\x)", trimmedView(expected), trimmedView(found), 0, 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Error in Command file statement", err);
}

// valueWord is the 1-based number of the value in the statement, key words and "=" included: 3 for
// "method = x ;". found stays 1 even when the value is then refused, so err must be tested before
// found.
void cmpsc(std::string_view keyWords, std::string_view kind, std::int32_t valueWord, int& found,
           std::string& wordValue, std::int32_t& integerValue, float& realValue, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMPSC"};
    found = 0;
    // The results are reset before the search, so a caller's earlier value does not survive a
    // missing statement: it gets -1 for a number and must look at found.
    assign(wordValue, "");
    integerValue = -1;
    realValue = -1.0f;
    const std::string_view keys = trimmedView(keyWords);
    const std::int32_t keyLength = static_cast<std::int32_t>(sigLen(keyWords));
    const char k = kind.empty() ? ' ' : kind[0];

    const auto fail = [&](std::int32_t statement, std::string_view fmt, std::string_view message) {
        // The window's "?" after the keys, or under the ";" of a statement
        // that ends before its value.
        cmsep("sm", statement, std::min(zvcm().start(statement) + keyLength + 1, zvcm().cmen(statement)), err);
        if (!err.isError()) zvto1(fmt, keys, 0, err);
        if (kTrace.failed(err)) return;
        kTrace.fail(message, err);
    };

    // After a good statement the loop goes round once more, to find a second one with the same
    // keys. The normal way out is a search that finds nothing.
    for (;;) {
        std::int32_t statement = 0;
        cmgnck(keys, statement, err);
        if (kTrace.failed(err)) return;
        if (statement == 0) {
            // Looked for only when no proper statement was found, and only for keys that end in "
            // =".
            if (found == 0 && keys.ends_with(" =")) refuseWithoutEquals(keys, err);
            return;
        }
        // The first statement's value has already been stored by now, but the repeat makes the
        // whole call fail.
        if (found != 0) {
            cmsep("sm", statement, zvcm().start(statement), err);
            if (!err.isError())
                zvto2(R"(\%\% Found more than one command beginning with \n '%t')", R"(\n This should not happen.)", keys,
                      " ", 0, 0, err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E-Repeated command not allowed here", err);
            return;
        }
        found = 1;
        // A statement that ends before its value word (a user's typo the
        // template let through) lacks its value, as one whose value is ";".
        std::size_t first = 0, last = 0;
        if (!findWord(statement, 1, valueWord - 1, first, last)) {
            if (k == 'i')
                fail(statement, R"(Expected integer after \b"%t".)", "E-Expected integer in Command file statement");
            else if (k == 'r')
                fail(statement, R"(Expected real number after \b"%t".)",
                     "E-Expected real number in Command file statement");
            else
                fail(statement, R"(Expected word after \b"%t".)", "E-Expected word in Command file statement");
            return;
        }
        std::string value(kMaxStatementWord, ' ');
        std::int32_t end = 0;
        cmgnwc(value, statement, 1, valueWord - 1, end, err);
        if (kTrace.failed(err)) return;
        const std::string_view v = trimmedView(value);
        if (k == 'c') {
            // A ";" would otherwise pass as an ordinary word and be returned as the value.
            if (v == ";") {
                fail(statement, R"(Expected word after \b"%t".)", "E-Expected word in Command file statement");
                return;
            }
            assign(wordValue, v);
        } else if (k == 'i') {
            int allDigits = 0, tooBig = 0;
            std::string reason(80, ' ');
            std::int32_t number = -1;
            zvctip2(v, allDigits, tooBig, reason, number, err);
            if (kTrace.failed(err)) return;
            if (allDigits == 0) {
                fail(statement, R"(Expected integer after \b"%t".)", "E-Expected integer in Command file statement");
                return;
            }
            if (tooBig != 0) {
                cmsep("sm", statement, zvcm().start(statement) + keyLength + 1, err);
                if (!err.isError()) zvto2(R"(  After "%t", %t.)", R"(\x)", keys, trimmedView(reason), 0, 0, err);
                if (!err.isError()) manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err);
                if (kTrace.failed(err)) return;
                kTrace.fail("E-Integer is too large", err);
                return;
            }
            integerValue = number;
        } else if (k == 'r') {
            int ok = 0;
            float number = -1.0f;
            zvchtr(v, ok, number, err);
            if (kTrace.failed(err)) return;
            if (ok == 0) {
                fail(statement, R"(Expected real number after \b"%t".)",
                     "E-Expected real number in Command file statement");
                return;
            }
            realValue = number;
        } else {
            kTrace.internal("E-Unexpected EXVAL", err);
            return;
        }
        // Skipping valueWord words reaches the one after the value, which must be ";". So "method
        // = a b ;" with valueWord 3 is refused at "b".
        cmexwd(";", 1, end, valueWord, statement, err);
        if (kTrace.failed(err)) return;
    }
}

// Returns false only on an error. A statement that is absent gives true with found 0 and value -1,
// so the caller must test both.
bool integerValue(const RoutineTrace& trace, std::string_view keyWords, std::int32_t valueWord, int& found,
                  std::int32_t& value, ErrMsg& err)
{
    std::string word = blanks(kMaxStatementWord);
    float real = 0.0f;
    cmpsc(keyWords, "i", valueWord, found, word, value, real, err);
    return !trace.failed(err);
}

bool realValue(const RoutineTrace& trace, std::string_view keyWords, std::int32_t valueWord, int& found,
               float& value, ErrMsg& err)
{
    std::string word = blanks(kMaxStatementWord);
    std::int32_t integer = 0;
    cmpsc(keyWords, "r", valueWord, found, word, integer, value, err);
    return !trace.failed(err);
}

// Only the first letter of the value counts, without regard to case. letter is left as it was when
// the statement is absent, so a caller can preset a default.
void cmpsoc(std::string_view keyWords, std::int32_t valueWord, std::string_view allowedLetters, int& found,
            std::string& letter, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMPSOC"};
    std::string value(kMaxStatementWord, ' ');
    std::int32_t integerValue = 0;
    float realValue = 0.0f;
    cmpsc(keyWords, "c", valueWord, found, value, integerValue, realValue, err);
    if (kTrace.failed(err)) return;
    if (found == 0) return;
    const char first = value[0];
    for (const char a : allowedLetters) {
        if (lowerAscii(a) == lowerAscii(first)) {
            // The letter is returned as allowedLetters spells it, not as the user typed it: "Yes"
            // against "yn" gives "y", which cmpyn relies on when it compares.
            assign(letter, std::string(1, a));
            return;
        }
    }
    const std::string_view v = trimmedView(value);
    const std::string_view keys = trimmedView(keyWords);
    zvto2(R"(\n \%\% Unexpected word number %i "%t" in Command file)", R"(\n    statement beginning "%t".)", v, keys,
          valueWord, 0, err);
    if (!err.isError()) manref::manreftt("zkd3.18", "[See ZKD-3 for allowed options for this statement.]", err);
    if (!err.isError()) manref::manreftt("zkd3.14", "[See chapter 14 of ZKD-3]", err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Unexpected option " + std::string(v) + " in Command file statement", err);
}

// sw changes only when the statement is present; otherwise the caller's default stands and nothing
// is printed.
void cmpyn(std::string_view code, int& sw, std::string_view yesText, std::string_view noText, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMPYN"};
    std::int32_t blanksInCode = 0;
    for (const char c : trimmedView(code))
        if (c == ' ') ++blanksInCode;
    int found = 0;
    std::string letter = " ";
    // code must come without its "=" and with single blanks, since blanks plus 1 is taken as its
    // number of words; 2 more pass the "=" and reach the value. A code of two words has one blank,
    // giving 4, the "yes" in "first second = yes ;".
    cmpsoc(trimmedView(code), blanksInCode + 1 + 2, "yn", found, letter, err);
    if (kTrace.failed(err)) return;
    if (found == 0) return;
    if (letter == "y") {
        sw = 1;
        zvto1(R"(\n (%t.))", yesText, 0, err);
    } else if (letter == "n") {
        sw = 0;
        if (isBlank(noText)) {
            std::string text = "Not " + std::string(trimmedView(yesText));
            // Index 4 is the first letter of yesText, just after the four characters of "Not ". A
            // caller that leaves noText blank must therefore give a yesText that is not blank.
            char swapped = text[4];
            chcs1(text[4], swapped, err);
            text[4] = swapped;
            if (!err.isError()) zvto1(R"(\n (%t.))", text, 0, err);
        } else {
            zvto1(R"(\n (%t.))", noText, 0, err);
        }
    } else {
        // Cannot be reached while the letters allowed above are "yn"; it catches a letter added
        // there without a branch here.
        kTrace.internal("E-Unexpected CH", err);
        return;
    }
    if (err.isError()) kTrace.trace();
}

}  // namespace command
