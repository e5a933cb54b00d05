/*
 * Parses one extra FILE statement with a token loop driven by a state number. State 1 expects "("
 * or the logical name, 3 and 4 alternate over the bracketed qualifiers, 8 and 9 read the SEPARATOR
 * character, and 2 collects the actual name and the information up to ";". Row numfl + 1 is filled
 * along the way, but numfl grows only at ";" and only while qbsdec().zvok holds. A statement given
 * up earlier therefore leaves its values outside the used rows, where the next call overwrites
 * them.
 */
#include "statements/fileparser.hpp"

#include <array>

#include "harray/textheader.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/sysconst.hpp"
#include "statements/parsecontext.hpp"
#include "statements/qbsdec.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kFl{"QBSFL"};

// Accepts a name token only, in any letter case. The size test demands the whole word, since the
// comparison alone disregards blanks at the ends.
[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

}  // namespace

// newRow leaves 0 only at an accepted ";", so every early return reports no row. The information
// text may already be filled when newRow is still 0.
void qbsfl(bool& endOfText, std::int32_t& newRow, std::string& information, const StatementText& st,
           services::ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSFL");
    endOfText = false;
    newRow = 0;
    information.assign(80, ' ');
    const std::int32_t row = t.numfl + 1;
    // Must precede the first write to the row: with numfl equal to mmnfl, row would be mmnfl + 1,
    // beyond the table.
    if (row > t.mmnfl) return kFl.internal("E-No room in the file table", err);
    // These start values also clear what an abandoned statement left here. The qualifier tests
    // below read fltyp, flfm and fltoo before any qualifier need have set them.
    t.fltyp(row) = "und";
    t.flfm(row) = 'u';
    t.fltoo(row) = "   ";
    t.flspsp(row) = ' ';
    t.flanam(row) = services::blanks(40);

    bool qualifiersDone = false, originGiven = false, formGiven = false, orderGiven = false;
    bool separatorGiven = false, actualGiven = false, informationGiven = false;
    int qualifiers = 0;
    int state = 1;
    LexToken tok;

    // Chooses the text from the state and the flags as they stand at the moment of the call, so
    // the state has to be right before an error is reported. State 9 takes the default branch.
    auto stateMessage = [&](ErrMsg& e) {
        switch (state) {
        case 1:
            return pc.say(qualifiersDone ? R"( Expected logical file name.)" : R"( Expected logical file name or '('.)",
                          kNoSegment, "", 0, e);
        case 2:
            if (!actualGiven && !informationGiven)
                return pc.say(R"( Expected actual file name, information or '%s'.)", kNoSegment, ";", 0, e);
            if (!actualGiven) return pc.say(R"( Expected actual file name or '%s'.)", kNoSegment, ";", 0, e);
            if (!informationGiven) return pc.say(R"( Expected information or '%s'.)", kNoSegment, ";", 0, e);
            return pc.say(R"( Expected '%s'.)", kNoSegment, ";", 0, e);
        case 3:
            return pc.say(R"( Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],)",
                          R"(\n  [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or 'SEPARATOR'.)", "", 0, e);
        case 4:
            return pc.say(qualifiers < 4 ? R"( Expected ',' or ')'.)" : R"( Expected ')'.)", kNoSegment, "", 0, e);
        case 8: return pc.say(R"( Expected '=' following 'SEPARATOR'.)", kNoSegment, "", 0, e);
        default: return pc.say(R"( Expecting "<ch>" - SEPARATOR character.)", kNoSegment, "", 0, e);
        }
    };
    // Registers a syntax error at the current token, then says what the state expected. Callers
    // return straight afterwards.
    auto abandon = [&](ErrMsg& e) {
        if (pc.syntaxAt(tok.column, e)) stateMessage(e);
    };
    // A false result ends the parse. After a true one the loop goes on, so one statement can have
    // several errors reported, and the zvok test at ";" decides about the row.
    auto semantic = [&](std::string_view f1, std::string_view f2 = kNoSegment, std::string_view text = "",
                        std::int32_t value = 0) { return pc.semantic(tok.column, f1, f2, text, value, err); };

    for (;;) {
        if (!pc.next(tok, err)) return;
        if (tok.kind == 'f') {
            endOfText = true;
            return abandon(err);
        }
        // The lexer has registered the error behind an 'e' token itself, so only the expectation
        // is added here and abandon is not used.
        if (tok.kind == 'e') {
            stateMessage(err);
            return;
        }
        switch (state) {
        case 1:
            if (tok.isOperator("(") && !qualifiersDone) {
                state = 3;
            } else if (tok.kind == 'n' || tok.kind == 'd') {
                // Defaults wait until the name because the qualifiers come first. Order matters,
                // as the third line reads what the first two set: no qualifiers give "old" and
                // 'h', (NEW) gives "new" and 'h', and (NEW, TEXT) also gets "row" order.
                if (!originGiven) t.fltyp(row) = "old";
                if (!formGiven) t.flfm(row) = 'h';
                if (t.fltyp(row) == "new" && t.flfm(row) == 't' && !orderGiven) t.fltoo(row) = "row";
                bool valid = false;
                std::string why(80, ' ');
                services::zvchname("logical file", tok.word(), true, valid, why, err);
                if (kFl.failed(err)) return;
                if (!valid && !pc.syntax(tok.column, R"( %t)", kNoSegment, services::trimmed(why), 0, err)) return;
                std::int32_t found = 0, position = 0;
                // Only the entered rows 1 to numfl are searched, so the row being filled is never
                // compared with itself. With an empty table there is no range to search.
                if (t.numfl > 0) {
                    services::gicfd(tok.word(), t.numfl, std::span<const std::string>(&t.fllnam(1), std::size_t(t.numfl)),
                                    1, t.numfl, found, position, err);
                    if (kFl.failed(err)) return;
                }
                if (found != 0 && !semantic(R"( This has already been used as a logical file name.)")) return;
                t.fllnam(row) = services::padded(tok.word(), 20);
                // Stays 'u' unless an actual file name follows, which turns it into 'a'.
                t.flstat(row) = 'u';
                state = 2;
            } else if (tok.kind == 'o') {
                if (!pc.syntax(tok.column, R"( %t is reserved as an operator.)",
                               R"( It cannot be used as the name of a FILE.)", tok.word(), 0, err))
                    return;
                manref::manreftt("zkd2.4.2.1", "[See Section 4.2.1 of ZKD-2.]", err);
                if (kFl.failed(err)) return;
                return;
            } else {
                return abandon(err);
            }
            break;
        case 2:
            if (tok.kind == 'q') {
                // The first name is kept. The break leaves the switch only, and the loop goes on
                // with the next token.
                if (actualGiven) {
                    if (!pc.syntax(tok.column, R"( More than one actual file name given. All but the)",
                                   R"( first are ignored.)", "", 0, err))
                        return;
                    break;
                }
                if (tok.length > 40 && !pc.syntax(tok.column, R"( Actual file names are restricted to %i characters.)",
                                                  kNoSegment, "", 40, err))
                    return;
                // If parsing continues after the length error, the name is cut to its first 40
                // characters.
                const std::string name = services::padded(tok.word().substr(0, 40), 40);
                const int len = services::nlfnam(name, 40, err);
                if (kFl.failed(err)) return;
                // The significant length of an all-blank name is 1, so a
                // blank name is tested for itself.
                if ((len < 1 || services::isBlank(name)) &&
                    !semantic(R"( First character cannot be part of a legal file name.)"))
                    return;
                t.flanam(row) = name;
                t.flstat(row) = 'a';
                actualGiven = true;
            } else if (tok.kind == 'i') {
                if (informationGiven) {
                    if (!pc.syntax(tok.column, R"( More than one lot of information given.)",
                                   R"(  All but the first are ignored.)", "", 0, err))
                        return;
                    break;
                }
                information = services::padded(tok.word(), 80);
                informationGiven = true;
            } else if (tok.isOperator(";")) {
                // The only place where the row becomes part of the table. With zvok false numfl is
                // unchanged and newRow stays 0.
                if (qbsdec().zvok) {
                    t.numfl = row;
                    newRow = row;
                }
                return;
            } else {
                return abandon(err);
            }
            break;
        case 3: {
            if (tok.kind != 'n') return abandon(err);
            // State and count are set as if the word were a plain qualifier, and the branches for
            // SEPARATOR and for an unknown word correct them. The unknown word goes back to state
            // 3 so that the message lists the qualifiers.
            state = 4;
            ++qualifiers;
            if (isWord(tok, "OLD") || isWord(tok, "NEW") || isWord(tok, "FOR_UPDATES")) {
                if (originGiven) {
                    if (!semantic(R"( File origin [OLD/NEW] has already been specified.)")) return;
                } else {
                    originGiven = true;
                    t.fltyp(row) = isWord(tok, "OLD") ? "old" : isWord(tok, "NEW") ? "new" : "wuv";
                    // The origin is stored before the refusal, so a later OLD or NEW is reported
                    // as a second origin.
                    if (isWord(tok, "FOR_UPDATES") &&
                        !semantic(R"( File qualifier FOR_UPDATES is not allowed in %s.)", kNoSegment,
                                  R"("extra" statements)"))
                        return;
                }
            } else if (isWord(tok, "HEADER") || isWord(tok, "TEXT") || isWord(tok, "GAMS")) {
                if (formGiven) {
                    if (!semantic(R"( File form [HEADER/TEXT/GAMS] has already been specified.)")) return;
                } else {
                    formGiven = true;
                    t.flfm(row) = isWord(tok, "HEADER") ? 'h' : isWord(tok, "TEXT") ? 't' : 'g';
                    // Qualifiers are checked against those already read, so NEW has to stand
                    // before GAMS.
                    if (isWord(tok, "GAMS") && t.fltyp(row) != "new" &&
                        !semantic(R"( This is only valid for a NEW file.)"))
                        return;
                }
            } else if (isWord(tok, "COL_ORDER") || isWord(tok, "ROW_ORDER") || isWord(tok, "SPREADSHEET") ||
                       isWord(tok, "SSE")) {
                // Both NEW and TEXT must have been read by now. A full list in working order is
                // (NEW, TEXT, SSE, SEPARATOR = "tab").
                if (t.flfm(row) != 't' || t.fltyp(row) != "new") {
                    if (!semantic(R"( This is only valid for a NEW, TEXT file.)")) return;
                } else if (orderGiven) {
                    if (!semantic(R"(Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE])",
                                  R"( has already been specified.)"))
                        return;
                } else {
                    orderGiven = true;
                    t.fltoo(row) = isWord(tok, "COL_ORDER") ? "col"
                                   : isWord(tok, "ROW_ORDER") ? "row"
                                   : isWord(tok, "SPREADSHEET") ? "sso"
                                                                : "sse";
                    // The comma is the separator of both spreadsheet orders until SEPARATOR
                    // replaces it. The "col" and "row" orders keep the blank.
                    if (t.fltoo(row) == "sso" || t.fltoo(row) == "sse") t.flspsp(row) = ',';
                }
            } else if (isWord(tok, "SEPARATOR")) {
                --qualifiers;   // counted once its character is read
                if (t.fltoo(row) != "sso" && t.fltoo(row) != "sse") {
                    if (!semantic(R"( This is only valid for a NEW, TEXT file )", R"(with SPREADSHEET or SSE order.)"))
                        return;
                } else if (separatorGiven) {
                    if (!semantic(R"(Spreadsheet output separator character)", R"( has already been specified.)"))
                        return;
                }
                // Also reached after a reported error, so that the "=" and the quoted character
                // are still read as part of this qualifier.
                state = 8;
            } else {
                --qualifiers;
                state = 3;
                return abandon(err);
            }
            break;
        }
        case 4:
            if (tok.isOperator(")")) {
                // Back to the name state, where this flag keeps a second "(" from opening another
                // list and shortens the message.
                qualifiersDone = true;
                state = 1;
            } else if (tok.isOperator(",")) {
                state = 3;
            } else {
                return abandon(err);
            }
            break;
        case 8:
            if (!tok.isOperator("=")) return abandon(err);
            state = 9;
            break;
        case 9:
            if (tok.kind != 'q') return abandon(err);
            if (tok.length == 1 && harray::numberCharacter(tok.text[0])) {
                // Written between the values, such a character would be read
                // back as part of a number.
                if (!semantic(R"( The SEPARATOR cannot be a digit, '.', '+', '-', 'E' or 'D'.)")) return;
            } else if (tok.length == 1) {
                t.flspsp(row) = tok.text[0];
            } else if (services::equalTrimmedNoCase(tok.word(), "tab") && tok.length == 3) {
                const std::int32_t tab = services::zvbnf1("tab", err);
                if (kFl.failed(err)) return;
                t.flspsp(row) = static_cast<char>(tab);
            } else if (!semantic(R"( The SEPARATOR must be one character or "tab".)")) {
                return;
            }
            // Marked and counted even after a reported error, so a second SEPARATOR is still
            // noticed and the state 4 message knows how many qualifiers were read.
            separatorGiven = true;
            ++qualifiers;
            state = 4;
            break;
        default: return kFl.internal("E-Unexpected state", err);
        }
    }
}

}  // namespace statements
