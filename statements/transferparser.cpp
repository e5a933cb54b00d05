/*
 * Parses one TRANSFER statement into a row of the transfer table and reports headers that a file
 * would receive twice. qbstr runs a state machine over the tokens and fills row numtr + 1 as it
 * goes; numtr is raised at the closing semicolon, so an abandoned row is not counted and the next
 * call resets it. Just before that, qbswtr compares the new entry with the rows already counted. A
 * positive trfln2 is a new file, a negative one the source file itself being updated. The headers
 * " % r" and " % w" stand for all unread and all unwritten headers.
 */
#include "statements/transferparser.hpp"

#include "services/core/text.hpp"
#include "services/sysconst.hpp"
#include "statements/parsecontext.hpp"
#include "statements/qbsdec.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kTr{"QBSTR"};
constexpr services::RoutineTrace kWtr{"QBSWTR"};

[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

[[nodiscard]] bool sameHeader(std::string_view a, std::string_view b) { return services::equalTrimmedNoCase(a, b); }

// Gives a blank for a number outside the file table, so a message can be built for any file
// number.
std::string logicalName(std::int32_t file)
{
    const tables::Hsinc5& t = tables::hsinc5();
    if (file < 1 || file > t.fllnam.size()) return " ";
    return services::trimmed(t.fllnam(file));
}

}  // namespace

// Takes the target file, with kind 'w' for a new file and 'u' for one being updated. A conflict
// sets duplicate to 1 and is reported at column; the first one found ends the search. Rows up to
// numtr are compared, so the transfer being checked must not be counted yet, or it would clash
// with itself.
void qbswtr(std::int32_t file, std::string_view header, char kind, std::int32_t column, const StatementText& st,
            int& duplicate, services::ErrMsg& err)
{
    duplicate = 0;
    if (file <= 0 || services::isBlank(header)) return kWtr.internal("E-Unexpected WRFLNO/WRHEAD", err);
    if (kind != 'w' && kind != 'u') return kWtr.internal("E-Unexpected WRFLTP", err);
    const tables::Hsinc5& t = tables::hsinc5();
    const tables::Hsinc1& m = tables::hsinc1();
    ParseContext pc(st, "QBSWTR");
    // Each check stops at its first conflict.
    auto conflict = [&](std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1,
                        std::string_view t2, std::string_view t3) {
        duplicate = 1;
        (void)pc.semantic3(column, f1, f2, f3, t1, t2, t3, err);
    };
    constexpr std::string_view kAlready = R"( A previous TRANSFER statement already does this.)";
    const std::string h = services::padded(header, 4);
    // The two markers name sets of headers, so they are compared with other marker rows alone and
    // return before the checks by name. The source file is not a parameter: it is read from row
    // numtr + 1, which the caller must have filled.
    if (h == " % r" || h == " % w") {
        // The transfer being entered is the row after the last.
        const std::int32_t from = t.trfln1(t.numtr + 1);
        for (std::int32_t k = 1; k <= t.numtr; ++k) {
            const std::string other = services::padded(t.trhd(k), 4);
            // An updated file is its own source, so its earlier row has the file in trfln1 and the
            // negative in trfln2: 3 and -3 for file 3.
            if (kind == 'u') {
                if (h == " % r" && other == h && t.trfln1(k) == file && t.trfln2(k) == -file)
                    return conflict(kAlready, kNoSegment, kNoSegment, "", "", "");
                continue;
            }
            // Rows between other pairs of files are passed over. For the same pair an equal marker
            // is a plain repeat, while one marker after the other could bring the same header over
            // twice.
            if ((other != " % r" && other != " % w") || t.trfln1(k) != from || t.trfln2(k) != file) continue;
            if (other == h) return conflict(kAlready, kNoSegment, kNoSegment, "", "", "");
            const bool unread = h == " % r";
            return conflict(unread ? R"( This transfers all unread from file "%t" to file "%t".)"
                                   : R"( This transfers all unwritten from file "%t" to file "%t".)",
                            unread ? R"(\n A previous TRANSFER statement transfers all unwritten)"
                                   : R"(\n A previous TRANSFER statement transfers all unread)",
                            R"(\n  between the same files. \n Together these will %s.)", logicalName(from),
                            logicalName(file), "produce duplicate headers on the new file");
        }
        return;
    }
    const std::string name = logicalName(file);
    const std::string shown = services::trimmed(header);
    if (kind == 'u') {
        constexpr std::string_view kOnUpdated = R"(\n  same header "%s" on updated file '%t'.)";
        // A header read from an updated file counts as written to it, so READ rows are searched as
        // well as transfers.
        for (std::int32_t k = 1; k <= m.numrd; ++k)
            if (m.rdfln(k) == file && sameHeader(m.rdhd(k), header))
                return conflict(R"( A previous READ statement means is a write to the)", kOnUpdated, kNoSegment, shown,
                                name, "");
        for (std::int32_t k = 1; k <= t.numtr; ++k)
            if (t.trfln2(k) == -file && sameHeader(t.trhd(k), header))
                return conflict(R"( A previous TRANSFER statement writes to the)", kOnUpdated, kNoSegment, shown, name,
                                "");
        return;
    }
    constexpr std::string_view kOnThis = R"(\n  same header "%s" on this file '%t'.)";
    for (std::int32_t k = 1; k <= t.numwr; ++k)
        if (t.wrfln(k) == file && sameHeader(t.wrhd(k), header))
            return conflict(R"( A previous WRITE statement writes to the)", kOnThis, kNoSegment, shown, name, "");
    for (std::int32_t k = 1; k <= t.numtr; ++k)
        if (t.trfln2(k) == file && sameHeader(t.trhd(k), header))
            return conflict(R"( A previous TRANSFER statement writes to the)", kOnThis, kNoSegment, shown, name, "");
}

// The states run 1 header, 2 FROM, 3 FILE, 4 source name, 5 TO, 6 FILE or UPDATED. FILE leads to
// 7, the target name, and UPDATED to 11, the word FILE; both end in 20, the semicolon. A leading
// (IFHEADEREXISTS) passes through 8 and 9 and back to 1. newRow stays 0 unless a row was accepted.
void qbstr(bool& endOfText, std::int32_t& newRow, const StatementText& st, services::ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSTR");
    endOfText = false;
    newRow = 0;
    const std::int32_t row = t.numtr + 1;
    if (row > t.mmntr) return kTr.internal("E-No room in the transfer table", err);
    t.trhd(row) = "    ";
    t.trfln1(row) = 0;
    t.trfln2(row) = 0;
    t.trifheaderexists(row) = 'n';
    bool qualifierSeen = false;
    bool toUpdated = false;
    int state = 1;
    LexToken tok;

    // state is captured by reference, so the text names what the parse is waiting for at the
    // moment of the call. A new state needs a case here too, or it gets the semicolon text.
    auto stateMessage = [&](ErrMsg& e) {
        switch (state) {
        case 1:
            if (qualifierSeen) return pc.say(R"( Expecting header.)", kNoSegment, "", 0, e);
            return pc.say(R"( Expecting header or "UNREAD" or "UNWRITTEN" or %t.)", kNoSegment,
                          R"x("(IFHEADEREXISTS)")x", 0, e);
        case 2: return pc.say(R"( Expecting '%s'.)", kNoSegment, "FROM", 0, e);
        case 3: case 11: return pc.say(R"( Expecting '%s'.)", kNoSegment, "FILE", 0, e);
        case 4: return pc.say(R"( Expecting logical name of file original data is on.)", kNoSegment, "", 0, e);
        case 5: return pc.say(R"( Expecting '%s'.)", kNoSegment, "TO", 0, e);
        case 6: return pc.say(R"( Expecting 'FILE' or 'UPDATED'.)", kNoSegment, "", 0, e);
        case 7:
            return pc.say(R"( Expecting logical name of file data is to be %s.)", kNoSegment, "transferred to", 0, e);
        case 8: return pc.say(R"( Expecting qualifier "IFHEADEREXISTS".)", kNoSegment, "", 0, e);
        case 9: return pc.say(R"( Expecting ')'.)", kNoSegment, "", 0, e);
        default: return pc.say(R"( Expecting '%s'.)", kNoSegment, ";", 0, e);
        }
    };
    auto abandon = [&](ErrMsg& e) {
        if (pc.syntaxAt(tok.column, e)) stateMessage(e);
    };
    // True means that the parse may go on after the report; callers return on false.
    auto semantic = [&](std::string_view f1, std::string_view f2, std::string_view text, std::int32_t value) {
        return pc.semantic(tok.column, f1, f2, text, value, err);
    };
    // A keyword state: a mismatch is reported by qbsxw and ends the parse.
    auto keyword = [&](std::string_view word, int nextState) {
        int mismatch = 0;
        qbsxw(tok, word, mismatch, st, err);
        if (kTr.failed(err)) return false;
        if (mismatch != 0) return false;
        state = nextState;
        return true;
    };
    // A logical file name of a Header Array file of the given type.
    auto fileName = [&](std::int32_t& number, std::string_view type, std::string_view shownType) {
        std::int32_t found = 0, position = 0;
        // With no files there is no element 1 whose address could be taken; found then stays 0 and
        // the name is reported as unknown.
        if (t.numfl > 0) {
            services::gicfd(tok.word(), t.numfl, std::span<const std::string>(&t.fllnam(1), std::size_t(t.numfl)), 1,
                            t.numfl, found, position, err);
            if (kTr.failed(err)) return false;
        }
        if (found == 0) return semantic(R"( Unknown logical file.)", kNoSegment, "", 0);
        // Stored before the format and type checks, so a file of the wrong kind still gives the
        // row its number if the parse goes on.
        number = position;
        if (t.flfm(position) != 'h' &&
            !semantic(R"( Transfer statements only apply to Header Array files.)",
                      R"(\n  Logical file "%t" is not a Header Array file.)", services::trimmed(t.fllnam(position)), 0))
            return false;
        if (!services::equalTrimmed(t.fltyp(position), type) &&
            !semantic(R"( %s file required here.)", kNoSegment, shownType, 0))
            return false;
        return true;
    };

    for (;;) {
        if (!pc.next(tok, err)) return;
        if (tok.kind == 'f') {
            endOfText = true;
            return abandon(err);
        }
        if (tok.kind == 'e') {
            stateMessage(err);
            return;
        }
        switch (state) {
        case 1:
            if (tok.kind == 'q') {
                if (tok.length > 4 && !semantic(R"( Headers are limited to %i characters.)", kNoSegment, "", 4))
                    return;
                t.trhd(row) = services::padded(tok.word().substr(0, 4), 4);
                state = 2;
                break;
            }
            if (qualifierSeen && (tok.kind == 'n') && (isWord(tok, "UNREAD") || isWord(tok, "UNWRITTEN")) &&
                !semantic(R"( Expecting header after qualifier (IFHEADEREXISTS).)", kNoSegment, "", 0))
                return;
            if (isWord(tok, "UNREAD")) {
                t.trhd(row) = " % r";
                state = 2;
            } else if (isWord(tok, "UNWRITTEN")) {
                t.trhd(row) = " % w";
                state = 2;
            } else if (tok.isOperator("(") && !qualifierSeen) {
                state = 8;
            } else {
                return abandon(err);
            }
            break;
        case 8: {
            int mismatch = 0;
            qbsxw(tok, "IFHEADEREXISTS", mismatch, st, err);
            if (kTr.failed(err) || mismatch != 0) return;
            // From here on a second "(" in state 1 is refused, and the message for that state asks
            // for a header alone.
            qualifierSeen = true;
            t.trifheaderexists(row) = 'y';
            state = 9;
            break;
        }
        case 9:
            if (!tok.isOperator(")")) return abandon(err);
            state = 1;
            break;
        case 2:
            if (!keyword("FROM", 3)) return;
            break;
        case 3:
            if (!keyword("FILE", 4)) return;
            break;
        case 5:
            if (!keyword("TO", 6)) return;
            break;
        case 11:
            if (!keyword("FILE", 20)) return;
            break;
        case 4:
        case 7: {
            if (tok.kind != 'n' && tok.kind != 'd') return abandon(err);
            std::int32_t number = 0;
            const bool source = state == 4;
            // A false result ends the parse only if err holds an error. Otherwise the parse moves
            // on, so that later mistakes can be reported as well; for an unknown name the number
            // is still 0 and the row keeps its 0.
            if (!fileName(number, source ? "old" : "new", source ? "Old" : "New")) {
                if (err.isError()) return;
            }
            if (number != 0) (source ? t.trfln1(row) : t.trfln2(row)) = number;
            state = source ? 5 : 20;
            break;
        }
        case 6:
            if (isWord(tok, "FILE")) {
                state = 7;
            } else if (isWord(tok, "UPDATED")) {
                if (t.trhd(row) == " % w" &&
                    !pc.semantic3(tok.column, R"( "Transfer Unwritten from File xx to Updated File" %s.)",
                                  R"x(\n  Use "Transfer Unread (etc)" instead.)x", kNoSegment, "is not allowed", "", "",
                                  err))
                    return;
                // With UPDATED the statement names no second file: source 3 gives target -3, and
                // after the word FILE only the semicolon is left.
                t.trfln2(row) = -t.trfln1(row);
                toUpdated = true;
                state = 11;
            } else {
                return abandon(err);
            }
            break;
        case 20:
            if (!tok.isOperator(";")) return abandon(err);
            // A statement already found wrong stops here. Its file number may be 0, which qbswtr
            // would report as an internal error.
            if (!qbsdec().zvok) return;
            {
                int duplicate = 0;
                qbswtr(toUpdated ? t.trfln1(row) : t.trfln2(row), t.trhd(row), toUpdated ? 'u' : 'w', tok.column,
                       st, duplicate, err);
                if (kTr.failed(err)) return;
            }
            // Tested again because qbswtr may just have reported a conflict; past this point the
            // row counts.
            if (!qbsdec().zvok) return;
            t.numtr = row;
            newRow = row;
            return;
        default: return kTr.internal("E-Unexpected state", err);
        }
    }
}

}  // namespace statements
