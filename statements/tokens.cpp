// Token records: writer, front end and reader.
#include "statements/tokens.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "statements/parserstacks.hpp"
#include "tables/directrecords.hpp"

namespace statements {

using namespace services;

namespace {

// Pairs the two characters of a token type with the letter that opens its first record; qbttk0
// searches these rows when it writes.
struct TypeLetter {
    std::string_view tktp;
    char letter;
};

// Types whose payload is an integer, with their record letters.
constexpr std::array<TypeLetter, 15> kIntegerTypes{{
    {"rv", 'C'}, {"ar", 'A'}, {"vv", 'V'}, {"ln", 'F'}, {"st", 'S'}, {"in", 'I'},
    {"el", 'E'}, {"jn", 'J'}, {"os", 'o'}, {"i*", 'i'}, {"j*", 'j'}, {"ex", 'e'},
    {"df", 'd'}, {"mp", 'm'}, {"np", 'n'},
}};

// Types whose payload is a text ("op" and "$p" are special cases).
constexpr std::array<TypeLetter, 6> kTextTypes{{
    {"op", 'O'}, {"rc", 'R'}, {"fn", 'f'}, {"hd", 'H'}, {"lg", 'L'}, {"$p", 'p'},
}};

// How a record letter reads back.
struct LetterType {
    char letter;
    std::string_view tktp;
    // True when an "o" token must follow; the reader then takes both tokens as one.
    bool withOffset;
};
// This is not the mirror of the writer's table: "jn" is written as 'J' and comes back as "in" plus
// an offset, and likewise "j*" as "i*" and "np" as "mp". 'o' has no row, because an offset is
// valid only behind one of those three, so a read that starts on it is refused.
constexpr std::array<LetterType, 14> kIntegerLetters{{
    {'I', "in", false}, {'J', "in", true}, {'i', "i*", false}, {'j', "i*", true},
    {'E', "el", false}, {'S', "st", false}, {'V', "vv", false}, {'A', "ar", false},
    {'C', "rv", false}, {'F', "ln", false}, {'e', "ex", false}, {'d', "df", false},
    {'m', "mp", false}, {'n', "mp", true},
}};
constexpr std::array<LetterType, 7> kTextLetters{{
    {'O', "op", false}, {'X', "op", false}, {'R', "rc", false}, {'f', "fn", false},
    {'H', "hd", false}, {'L', "lg", false}, {'p', "$p", false},
}};

// The operator words longer than 3 characters; each first 3 letters are
// unique, which is what an "X" record keeps.
constexpr std::array<std::string_view, 25> kLongOperators{
    "RSUM",  "VSUM",  "ESUM",  "EALL",  "BREAD", "EREAD", "BWRIT", "EWRIT", "BDISP",
    "EDISP", "BFARG", "EFARG", "BCOND", "ECOND", "RPROD", "EPROD", "MAXS",  "EMAXS",
    "MINS",  "EMINS", "ISUM",  "IPROD", "IMAXS", "IMINS", "BICE",
};

constexpr RoutineTrace kTk0{"QBTTK0"};
constexpr RoutineTrace kTk{"QBTTK"};
constexpr RoutineTrace kNx2{"QBNXPT2"};
constexpr RoutineTrace kNxi{"QBNXTI"};
constexpr RoutineTrace kNxc{"QBNXTC"};

std::string fourChars(std::string_view s) { return padded(s, kTokenRecordLength); }

// The array branch has no range check of its own. qbttk0 checks the first and last position before
// it calls here, and a new caller must do the same.
void putRecord(int unit, TokenRecords& records, std::int32_t pos, const std::string& rec, ErrMsg& err)
{
    if (unit == 0) {
        records(pos) = rec;
        return;
    }
    tables::qbptrc(unit, pos, rec, err);
}

// Reads record `pos`; a position outside the array is a list that claims
// more records than it holds.
[[nodiscard]] bool getRecord(int unit, const TokenRecords& records, std::int32_t pos, std::string& rec,
               const RoutineTrace& trace, ErrMsg& err)
{
    if (unit == 0) {
        if (pos < 1 || pos > records.size()) {
            trace.internal("E-MAXPOS too small", err);
            return false;
        }
        rec = fourChars(records(pos));
        return true;
    }
    rec = blanks(kTokenRecordLength);
    tables::qbgtrc(unit, pos, rec, err);
    return !trace.failed(err);
}

// Decimal text of up to 6 characters, blanks ignored, an optional leading
// minus sign.
[[nodiscard]] bool parseInteger(std::string_view text, std::int32_t& value)
{
    std::int64_t v = 0;
    bool negative = false, digits = false, sign = false;
    // Blanks are skipped because short numbers are padded: "12 " gives 12. A sign is accepted once
    // and before the first digit. Text without a digit is refused, so an all-blank payload is an
    // error and not 0.
    for (char c : text) {
        if (c == ' ') continue;
        if (c == '-' && !digits && !sign) {
            negative = true;
            sign = true;
            continue;
        }
        if (c == '+' && !digits && !sign) {
            sign = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        digits = true;
    }
    if (!digits) return false;
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

void unexpectedRecord(const RoutineTrace& trace, std::string_view rec, ErrMsg& err)
{
    std::string m = "E-Unexpected next token: \"";
    m += rec;
    m += '"';
    trace.internal(m, err);
}

}  // namespace

void zvncal(std::string_view routine, ErrMsg& err)
{
    ErrMsg out;
    zvto1(R"(\n Subroutine '%t' should not be called in this setting.)", routine, 0, out);
    err.set("E-Routine should not be called");
    zvpger(0);
    RoutineTrace{"ZVNCAL"}.report(err);
}

void qbttk9(ErrMsg& err)
{
    zvncal("QBTTK9", err);
    RoutineTrace{"QBTTK9"}.trace();
}

void qbttk0(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records,
            std::int32_t stpos, std::string_view tktp, std::int32_t tkint, std::string_view tkcha,
            std::int32_t& nrec, bool countOnly, ErrMsg& err)
{
    // Stays 0 on each error return, so a caller cannot take a failed write for a stored token.
    nrec = 0;
    // The start may be room + 1, the place right behind a full array: qbttk counts with such a
    // start before it enlarges a stack. The sum is formed in 64 bits, since room + 1 would
    // overflow for the largest 32-bit room.
    if (unit == 0 && (stpos < 1 || static_cast<std::int64_t>(stpos) > static_cast<std::int64_t>(room) + 1))
        return kTk0.internal("E-Impossible starting position", err);

    const std::string_view code = tktp.substr(0, std::min<std::size_t>(2, tktp.size()));
    char letter = 0;
    bool isInteger = false;
    for (const auto& t : kIntegerTypes)
        if (t.tktp == code) { letter = t.letter; isInteger = true; }
    if (!isInteger)
        for (const auto& t : kTextTypes)
            if (t.tktp == code) letter = t.letter;
    if (letter == 0) return kTk0.internal("E-Unexpected TKTP", err);

    std::string payload;
    if (isInteger) {
        std::string text = blanks(12);
        std::int32_t len = 0;
        if (tkint >= 0) zvpitc(tkint, text, len, err);
        else zvaitc(tkint, text, len, err);
        if (kTk0.failed(err)) return;
        // Checked before anything is stored: a token that cannot be read
        // back must never be half written.
        if (len > 6) return kTk0.internal("E-TKINT too large", err);
        // At most 6 characters get here: 999999 and -99999 fit, 1000000 and -100000 do not,
        // because the sign takes a place too.
        payload = text.substr(0, static_cast<std::size_t>(len));
    } else if (code == "$p") {
        payload = " ";
    } else if (code == "op") {
        payload = std::string(tkcha);
    } else {
        if (tkcha.size() > static_cast<std::size_t>(kMaxTokenText))
            return kTk0.internal("E-TKCHA2 too short", err);
        payload = std::string(tkcha);
    }

    std::int32_t n = 1;
    // Rounds up to whole records of 3 characters: 7 characters give (7 + 2) / 3 = 3. An empty text
    // gives 0 and is raised to 1, so that its type letter is still written.
    if (code != "op") n = std::max<std::int32_t>(1, static_cast<std::int32_t>((payload.size() + 2) / 3));
    if (unit == 0 && countOnly) {
        nrec = n;
        return;
    }
    if (unit != 0 && countOnly) return;
    if (unit == 0) {
        // The last position is worked out in 64 bits and capped, so a start near the 32-bit limit
        // cannot wrap to a negative number before the room check.
        const std::int64_t last = static_cast<std::int64_t>(stpos) + n - 1;
        incpar(static_cast<std::int32_t>(std::min<std::int64_t>(last, INT32_MAX)), room, roomName, err);
        if (kTk0.failed(err)) return;
    }

    // Enough for the longest text: (128 + 2) / 3 = 43 records.
    std::string recs[43];
    if (code == "op") {
        // "MAXS" becomes "XMAX" while "MAX" becomes "OMAX", so the letter alone keeps them apart.
        // The word is not looked up here; a long word has to be in kLongOperators for qbnxpt2 to
        // restore it.
        const std::size_t blank = payload.find(' ');
        const std::string_view word = std::string_view(payload).substr(0, blank == std::string::npos ? payload.size() : blank);
        if (word.size() > 3) recs[0] = std::string(1, 'X') + padded(word.substr(0, 3), 3);
        else recs[0] = std::string(1, 'O') + padded(word, 3);
    } else if (isInteger && n == 2) {
        // "rv" with 12345 gives "C12*" and "345 ". A one-record integer has a digit or a blank as
        // its fourth character, so a '*' there tells qbnxti to read on. The second record carries
        // no mark and uses all 4 places, which makes the limit 2 + 4 = 6.
        recs[0] = std::string(1, letter) + payload.substr(0, 2) + "*";
        recs[1] = padded(std::string_view(payload).substr(2), 4);
    } else {
        // The text "abcd" under "rc" gives "Rabc" and "*d  "; here the '*' stands first in the
        // following record, not last in the opening one as with an integer.
        for (std::int32_t k = 0; k < n; ++k) {
            const std::string part = padded(std::string_view(payload).substr(std::min(payload.size(), static_cast<std::size_t>(3 * k))), 3);
            recs[k] = std::string(1, k == 0 ? letter : '*') + part;
        }
    }
    for (std::int32_t k = 0; k < n; ++k) {
        putRecord(unit, records, stpos + k, recs[k], err);
        if (kTk0.failed(err)) return;
    }
    nrec = n;
}

// For the named rooms qbttk0 runs twice: first to count, so that room can be checked or made, then
// to store. A token that does not fit therefore leaves the records untouched. A non-zero unit has
// no room to check and is written in one pass.
void qbttk(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records,
           std::int32_t stpos, std::string_view tktp, std::int32_t tkint, std::string_view tkcha,
           std::int32_t& nrec, ErrMsg& err)
{
    if (unit != 0) {
        qbttk0(unit, room, roomName, records, stpos, tktp, tkint, tkcha, nrec, false, err);
        if (kTk.failed(err)) return;
        return;
    }
    const std::string_view name = trimmedView(roomName);
    std::int32_t nrec0 = 0;
    if (name == "MMREC") {
        qbttk0(unit, room, roomName, records, stpos, tktp, tkint, tkcha, nrec0, true, err);
        if (kTk.failed(err)) return;
        if (static_cast<std::int64_t>(stpos) + nrec0 - 1 > room) {
            ErrMsg out;
            zvtog("t", 0, R"( %t. STPOS=%i, NREC0=%i, DNAME=MMREC)", R"(\x)", R"(\x)", "QBTTK", " ", " ",
                  stpos, nrec0, 0.0f, 0.0f, out);
            zvto1(R"( But DIM=%i)", " ", room, out);
            return kTk.internal("E-Not enough room in REC [declared in PQPE3T?]", err);
        }
        qbttk0(unit, room, roomName, records, stpos, tktp, tkint, tkcha, nrec, false, err);
        if (kTk.failed(err)) return;
        return;
    }
    if (name == "MMVESK" || name == "MMOESK") {
        const bool values = name == "MMVESK";
        Qbstack& q = qbstack();
        // Both are references to members of qbstack, so the second qbttk0 call sees the size and
        // the records as they stand after qbavek or qbaoek has run.
        std::int32_t& stackRoom = values ? q.MMVESK : q.MMOESK;
        TokenRecords& stack = values ? q.VESK : q.OESK;
        qbttk0(unit, stackRoom, roomName, stack, stpos, tktp, tkint, tkcha, nrec0, true, err);
        if (kTk.failed(err)) return;
        const std::int64_t needed = static_cast<std::int64_t>(stpos) + nrec0 - 1;
        if (needed > stackRoom) {
            if (needed > INT32_MAX) return kTk.noMemory(err);
            const std::int32_t fallback = static_cast<std::int32_t>(needed);
            // Asks for twice the need, so that a stack filled token by token is not enlarged at
            // every step. The bare need is passed as the fallback: position 100 and 3 records give
            // 204 and 102.
            const std::int32_t wanted = static_cast<std::int32_t>(std::min<std::int64_t>(2 * needed, INT32_MAX));
            if (values) qbavek("d", wanted, fallback, err);
            else qbaoek("d", wanted, fallback, err);
            if (kTk.failed(err)) return;
        }
        qbttk0(unit, stackRoom, roomName, stack, stpos, tktp, tkint, tkcha, nrec, false, err);
        if (kTk.failed(err)) return;
        if (nrec != nrec0) return kTk.internal("E-NREC problem", err);
        return;
    }
    qbttk9(err);
    kTk.trace();
}

void qbnxti(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
            std::string_view first, std::int32_t& tkint, std::int32_t& nrec, ErrMsg& err)
{
    if (pos > maxpos) return kNxi.internal("E-MAXPOS too small", err);
    const std::string rec = fourChars(first);
    std::string digits;
    if (rec[3] == '*') {
        if (pos + 1 > maxpos) return kNxi.internal("E-MAXPOS too small", err);
        std::string second;
        if (!getRecord(unit, records, pos + 1, second, kNxi, err)) return;
        digits = rec.substr(1, 2) + second;
        nrec = 2;
    } else {
        digits = rec.substr(1, 3);
        nrec = 1;
    }
    if (!parseInteger(digits, tkint)) return unexpectedRecord(kNxi, rec, err);
}

void qbnxtc(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
            std::string_view first, std::string& text, std::int32_t& length, std::int32_t& nrec,
            ErrMsg& err)
{
    if (pos > maxpos) return kNxc.internal("E-MAXPOS too small", err);
    // The size of text is the field width and is kept, as the replace calls swap equal numbers of
    // characters. Those behind the new text keep what they held before, so a caller must go by
    // length.
    const std::size_t room = text.size();
    const std::string rec = fourChars(first);
    std::string assembled = rec.substr(1, 3);
    nrec = 1;
    std::int32_t p = pos + 1;
    // No record count is stored with a text; it ends at the first record without a leading '*' or
    // at maxpos. The record that ends it belongs to the next token and is not counted in nrec.
    while (p <= maxpos) {
        std::string next;
        if (!getRecord(unit, records, p, next, kNxc, err)) return;
        if (next[0] != '*') break;
        if (assembled.size() >= room) return kNxc.internal("E-No room for continuation", err);
        assembled += next.substr(1, 3);
        ++nrec;
        ++p;
    }
    if (assembled.size() > room) {
        text.replace(0, room, assembled.substr(0, room));
        return kNxc.internal("E-CHAR not long enough", err);
    }
    text.replace(0, assembled.size(), assembled);
    length = static_cast<std::int32_t>(assembled.size());
}

// Picks the integer or the text reader by the first letter and sets tok.next to the position
// behind the token, which is the pos of the next call. After an error tok may be partly filled and
// must not be used.
void qbnxpt2(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
             Token& tok, ErrMsg& err)
{
    if (pos > maxpos) return kNx2.internal("E-MAXPOS too small", err);
    std::string rec;
    if (!getRecord(unit, records, pos, rec, kNx2, err)) return;
    const char letter = rec[0];
    tok.offset = 0;
    for (const auto& t : kIntegerLetters) {
        if (t.letter != letter) continue;
        std::int32_t nrec = 0;
        qbnxti(unit, records, pos, maxpos, rec, tok.tkint, nrec, err);
        if (kNx2.failed(err)) return;
        if (t.withOffset) {
            // "J12 " and "o-1 " at positions 5 and 6 give tkint 12, offset -1 and next 7: the
            // offset's records are added to nrec, so the next read starts behind them.
            const std::int32_t op = pos + nrec;
            if (op > maxpos) return kNx2.internal("E-Expected offset", err);
            std::string orec;
            if (!getRecord(unit, records, op, orec, kNx2, err)) return;
            if (orec[0] != 'o') return kNx2.internal("E-Expected offset", err);
            std::int32_t onrec = 0;
            qbnxti(unit, records, op, maxpos, orec, tok.offset, onrec, err);
            if (kNx2.failed(err)) return;
            nrec += onrec;
        }
        tok.tktp = std::string(t.tktp);
        tok.tkcha = blanks(kOperatorWordLength);
        tok.length = 1;
        tok.next = pos + nrec;
        return;
    }
    for (const auto& t : kTextLetters) {
        if (t.letter != letter) continue;
        std::int32_t nrec = 0;
        qbnxtc(unit, records, pos, maxpos, rec, tok.tkcha2, tok.length, nrec, err);
        if (kNx2.failed(err)) return;
        tok.tktp = std::string(t.tktp);
        tok.tkint = 0;
        tok.next = pos + nrec;
        if (letter == 'O') {
            tok.tkcha = padded(rec.substr(1, 3), kOperatorWordLength);
        } else if (letter == 'X') {
            const std::string prefix = rec.substr(1, 3);
            const auto it = std::find_if(kLongOperators.begin(), kLongOperators.end(),
                                         [&](std::string_view w) { return w.substr(0, 3) == prefix; });
            if (it == kLongOperators.end()) return kNx2.unexpected("operator:", prefix, err);
            tok.tkcha = padded(*it, kOperatorWordLength);
        }
        return;
    }
    // Also reached when pos points inside a token, for instance at a text's '*' record or at the
    // second record of an integer.
    unexpectedRecord(kNx2, rec, err);
}

}  // namespace statements
