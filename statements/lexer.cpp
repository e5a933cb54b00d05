/*
 * Splits the text of a statement into tokens and passes token records on to the record writers.
 * qbsnt2 draws characters through qbsgnc, which advances the shared read position rdcpos in
 * qbsdec(). After a token rdcpos rests on its last character, so each read steps forward first,
 * and a character that ends a word is given back by stepping back one. qbsrrp returns to a stored
 * position, and qbsxw checks a token against an expected word.
 */
#include "statements/lexer.hpp"

#include <array>

#include "command/cmfstore.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/sysconst.hpp"
#include "statements/diagnostics.hpp"
#include "statements/placeholders.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/units1.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kNt2{"QBSNT2"};
constexpr services::RoutineTrace kGnc{"QBSGNC"};
constexpr services::RoutineTrace kRrp{"QBSRRP"};
constexpr services::RoutineTrace kXw{"QBSXW"};
constexpr services::RoutineTrace kTk1{"QBTTK1"};
constexpr services::RoutineTrace kTio{"QBTIO"};

// The semicolon, "!", the double quote and "#" are left out because qbsnt2 has separate branches
// for them.
constexpr std::string_view kSpch = R"(,()+-*/=[]{}^:<>&\)";
constexpr std::string_view kNone = R"(\x)";

[[nodiscard]] bool isSpch(char c) { return kSpch.find(c) != std::string_view::npos; }
[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }
// "$" is not included: it may start a word, as in $POS, but it ends a word already begun.
[[nodiscard]] bool isNamech(char c)
{
    return isDigit(c) || c == '_' || c == '@' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Expects upper case, so the caller converts first. The words have 2 to 4 letters, which is the
// length range the caller tests.
[[nodiscard]] bool isOperatorWord(std::string_view upper)
{
    static constexpr std::array<std::string_view, 14> kWords{"LT",  "LE",  "GT",  "GE",   "EQ",   "NE",   "OR",
                                                             "IF",  "AND", "NOT", "SUM",  "PROD", "MAXS", "MINS"};
    for (auto w : kWords)
        if (w == upper) return true;
    return false;
}

// The length becomes 1, not 0, so a one-character operator only has to fill text[0].
void blankToken(LexToken& tok)
{
    tok.text.assign(kLexTokenText, ' ');
    tok.length = 1;
}

// Registers a syntax error at the read position, explains it and makes
// the token the error token.
void syntaxError(LexToken& tok, const StatementText& st, std::string_view fmt1, std::string_view fmt2,
                 std::string_view text, std::int32_t value, ErrMsg& err)
{
    // The error is placed at rdcpos and not at the token's column, so callers move rdcpos to the
    // place they want shown before calling.
    qbsse2(placeAt(qbsdec().rdcpos, st.statement), err);
    if (kNt2.failed(err)) return;
    if (!explain("QBSNT2", fmt1, fmt2, text, value, err)) return;
    tok.kind = 'e';
    blankToken(tok);
}

// Text between two double quotes or two number signs, the opening one at
// RDCPOS.
void quoted(LexToken& tok, const StatementText& st, ErrMsg& err)
{
    Qbsdec& q = qbsdec();
    const command::Zvcm& cm = command::zvcm();
    const char open = cm.cmch(q.rdcpos);
    const std::int32_t from = q.rdcpos;
    blankToken(tok);
    // The closing sign is tested before the length, so a text of exactly kLexTokenText characters
    // is accepted. With the opening quote at 10 and "ab" inside, n is 1 and 2 at positions 11 and
    // 12, and rdcpos ends on 13. Empty quotes give the blank token of length 1.
    for (std::int32_t p = from + 1; p <= st.last; ++p) {
        const char c = cm.cmch(p);
        if (c == open) {
            q.rdcpos = p;
            tok.kind = open == '"' ? 'q' : 'i';
            return;
        }
        const std::int32_t n = p - from;
        if (n > kLexTokenText) {
            q.rdcpos = p - 1;
            return syntaxError(tok, st, R"( Expected '%s'.)", kNone, std::string(1, open), 0, err);
        }
        tok.text[static_cast<std::size_t>(n - 1)] = c;
        tok.length = n;
    }
    // No closing sign was found. The position moves to the end, so the next call meets the end of
    // the text.
    q.rdcpos = st.last;
    syntaxError(tok, st, R"( Expected '%s'.)", kNone, std::string(1, open), 0, err);
}

// A name or number longer than the token text: reported at its 80th
// character like an over-long quoted text, never written past the token.
void tooLong(LexToken& tok, const StatementText& st, ErrMsg& err)
{
    // The character that did not fit has already been read; stepping back puts the error on the
    // last one that did.
    --qbsdec().rdcpos;
    syntaxError(tok, st, R"( Name or number longer than %i characters.)", kNone, "", kLexTokenText, err);
}

}  // namespace

// Steps first, then reads. At st.last the position stays put and ch is a blank with endText 1, so
// further calls give the same answer. For extra statements endLine is always 0.
void qbsgnc(int lineMode, int& endText, int& endLine, char& ch, const StatementText& st, ErrMsg& err)
{
    (void)lineMode;
    endText = 0;
    endLine = 0;
    if (st.extras == 0) {
        // Line mode reads the model description, which these programs do
        // not have.
        qbsgnl(err);
        return kGnc.trace();
    }
    Qbsdec& q = qbsdec();
    if (q.rdcpos < st.last) {
        ++q.rdcpos;
        ch = command::zvcm().cmch(q.rdcpos);
    } else {
        ch = ' ';
        endText = 1;
    }
}

void qbsnt2(int lineMode, LexToken& tok, const StatementText& st, ErrMsg& err)
{
    const char tab = static_cast<char>(services::zvbnf1("tab", err));
    if (kNt2.failed(err)) return;
    Qbsdec& q = qbsdec();
    tok.kind = ' ';
    blankToken(tok);

    int endText = 0;
    int endLine = 0;
    char c = ' ';
    // Start state.
    for (;;) {
        qbsgnc(lineMode, endText, endLine, c, st, err);
        if (kNt2.failed(err)) return;
        if (endText != 0) {
            tok.kind = 'f';
            tok.column = q.rdcpos;
            return;
        }
        if (endLine != 0 || c == ' ' || c == tab) continue;
        break;
    }
    // Kept now because rdcpos moves on while the rest of the token is read.
    tok.column = q.rdcpos;
    if (isSpch(c)) {
        tok.kind = 'o';
        tok.text[0] = c;
        if (c == '<' || c == '>') {
            // Looks ahead without moving; past the last character a blank stands in. The signs
            // come out in the same form as the words, so "<=" and le both give LE.
            const char next = q.rdcpos < st.last ? command::zvcm().cmch(q.rdcpos + 1) : ' ';
            std::string_view op = c == '<' ? "LT" : "GT";
            if (c == '<' && next == '=') op = "LE";
            else if (c == '<' && next == '>') op = "NE";
            else if (c == '>' && next == '=') op = "GE";
            // The second character is used up only when it joined the first. "< =" with a blank
            // between gives LT and then a separate "=".
            if (op != "LT" && op != "GT") ++q.rdcpos;
            tok.text.replace(0, 2, op);
            tok.length = 2;
        }
        return;
    }
    if (c == ';') {
        tok.kind = 'o';
        tok.text[0] = ';';
        return;
    }
    if (c == '!') {
        if (st.extras == 0) {
            qbsgsc(err);
            return kNt2.trace();
        }
        return syntaxError(tok, st, R"( QUENDIL-like comments are not allowed in "extra" statements.)", kNone, "",
                           0, err);
    }
    if (c == '"' || c == '#') {
        if (st.extras == 0) {
            qbsesc(err);
            return kNt2.trace();
        }
        quoted(tok, st, err);
        if (err.isError()) kNt2.trace();
        return;
    }

    bool realNumber = false;
    bool allDigits = true;
    tok.text[0] = c;
    tok.length = 1;
    // A leading dot skips the word state, so ".5" is read wholly by the real-number loop.
    if (c == '.') {
        realNumber = true;
    } else if (pflgl().semchk != 0 && !isNamech(c) && c != '$') {
        return syntaxError(tok, st, R"( Unexpected character '%s'.)", R"(\n   [ICHAR value is %i.])",
                           std::string(1, c), static_cast<unsigned char>(c), err);
    } else {
        allDigits = isDigit(c);
    }

    // Refuses a character once the text is full and leaves the token as it was; the caller then
    // reports the length.
    auto add = [&](char ch) {
        if (tok.length >= kLexTokenText) return false;
        tok.text[static_cast<std::size_t>(tok.length)] = ch;
        ++tok.length;
        return true;
    };

    // Word state: a name, a digit string or a "$" word.
    while (!realNumber) {
        qbsgnc(lineMode, endText, endLine, c, st, err);
        if (kNt2.failed(err)) return;
        if (endText != 0 || endLine != 0) break;
        // A dot continues a token made of digits alone. "12.5" becomes one real number, while
        // "A1.5" gives the name A1 and then the real .5.
        if (c == '.' && allDigits) {
            if (!add(c)) return tooLong(tok, st, err);
            realNumber = true;
            break;
        }
        if (!isNamech(c)) {
            --q.rdcpos;   // the ending character is read again by the next call
            break;
        }
        if (!add(c)) return tooLong(tok, st, err);
        allDigits = allDigits && isDigit(c);
    }
    if (!realNumber) {
        // One character that is not a digit makes a name, so "12" is 'd' and "2A" is 'n'.
        tok.kind = allDigits ? 'd' : 'n';
        const std::string upper = services::upperAscii(tok.word());
        // Operator words are stored in upper case, so later comparisons need only one spelling.
        if (tok.kind == 'n' && tok.length >= 2 && tok.length <= 4 && isOperatorWord(upper)) {
            tok.kind = 'o';
            tok.text.replace(0, upper.size(), upper);
        }
        if (tok.kind == 'n' && tok.text[0] == '$') {
            if (upper != "$POS") return syntaxError(tok, st, R"( Unexpected word.)", kNone, "", 0, err);
            tok.kind = '$';
            tok.text.replace(0, 4, "$POS");
        }
        return;
    }

    // Real-number state.
    for (;;) {
        // Only digits may follow the dot. "1.5E3" yields the real 1.5, and the E is given back to
        // start the name E3.
        qbsgnc(lineMode, endText, endLine, c, st, err);
        if (kNt2.failed(err)) return;
        if (endText != 0 || endLine != 0) break;
        if (isDigit(c)) {
            if (!add(c)) return tooLong(tok, st, err);
            continue;
        }
        if (c == '.') return syntaxError(tok, st, R"( Two decimal points.)", kNone, "", 0, err);
        --q.rdcpos;   // read again by the next call
        break;
    }
    tok.kind = 'r';
    // A length of 1 means that only the dot was read. "5." has length 2 and passes.
    if (tok.length == 1)
        syntaxError(tok, st, R"( Not a real number. (No digit before or after dot.))", kNone, "", 0, err);
}

// Works once for each stored position: stok is cleared at the end, so a second call without a new
// store is an internal error.
void qbsrrp(ErrMsg& err)
{
    Qbsdec& q = qbsdec();
    if (!q.stok) {
        kRrp.internal("E-values not stored", err);
        if (units1().information != 0) services::zvpger(units1().information);
        return;
    }
    q.rdlno = q.stlno;
    q.rdcpos = q.stcpos;
    q.rdlin = q.stlin;
    q.rdlen = q.stlen;
    q.stok = false;
}

// mismatch is set to 1 first and stays so if reporting fails. Only 'n' tokens can match, so an
// operator word never does. The error is placed at the token's start.
void qbsxw(const LexToken& tok, std::string_view expected, int& mismatch, const StatementText& st, ErrMsg& err)
{
    mismatch = 1;
    if (tok.kind == 'n' && services::equalTrimmedNoCase(tok.word(), expected) &&
        tok.word().size() == expected.size())
        mismatch = 0;
    if (mismatch == 0) return;
    qbsse2(placeAt(tok.column, st.statement), err);
    if (kXw.failed(err)) return;
    (void)explain("QBSXW", R"( Expecting '%s'.)", kNone, expected, 0, err);
}

void qbttk1(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view text, std::int32_t& nrec, ErrMsg& err)
{
    qbttk0(unit, room, roomName, records, stpos, tktp, tkint, text, nrec, false, err);
    if (kTk1.failed(err)) return;
}

// A zero offset needs the index record alone, "in" or "i*". Otherwise "jn" or "j*" is followed by
// an "os" record holding the offset. nrec is set only on success, so it is 0 if either write
// fails.
void qbtio(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records, std::int32_t stpos,
           bool starred, std::int32_t index, std::int32_t offset, std::int32_t& nrec, ErrMsg& err)
{
    nrec = 0;
    std::int32_t used = 0;
    if (offset == 0) {
        qbttk(unit, room, roomName, records, stpos, starred ? "i*" : "in", index, " ", used, err);
        if (kTio.failed(err)) return;
        nrec = used;
        return;
    }
    qbttk(unit, room, roomName, records, stpos, starred ? "j*" : "jn", index, " ", used, err);
    if (kTio.failed(err)) return;
    std::int32_t more = 0;
    // Starts right behind the index: with stpos 7 and one record used, the offset goes to 8 and
    // the total is 1 plus what it takes.
    qbttk(unit, room, roomName, records, stpos + used, "os", offset, " ", more, err);
    if (kTio.failed(err)) return;
    nrec = used + more;
}

}  // namespace statements
