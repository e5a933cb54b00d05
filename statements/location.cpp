/*
 * Moves one location clause through a state machine: each call of qbsloc takes one token, and
 * loc.substate, kept by the owner between calls, says which part of the clause that token must be.
 * Substates 1 to 3 read FROM or TO, the choice of FILE or TERMINAL and the logical name, 4 and 5
 * the header, 6 and 7 the long name. Semantic errors are registered but let the clause go on,
 * while a token of the wrong sort sets bad.
 */
#include "statements/location.hpp"

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/sysconst.hpp"
#include "statements/parsecontext.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kLoc{"QBSLOC"};

[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

}  // namespace

void qbsloc(Location& loc, const LexToken& tok, const StatementText& st, services::ErrMsg& err)
{
    // The write of all sets keeps its kind over the calls of one clause.
    const bool allSets = loc.kind == 'S';
    const char kind = allSets ? 'w' : loc.kind;
    if (kind != 'r' && kind != 'w') return kLoc.internal("E-Unexpected type", err);
    const tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSLOC");
    auto semantic = [&](std::string_view f) { return pc.semantic(tok.column, f, kNoSegment, "", 0, err); };
    loc.done = false;
    // Starts as refused: a branch that accepts the token clears bad, so a plain break out of a
    // case means a syntax error, with substate still naming what was expected.
    loc.bad = true;
    loc.used = true;
    switch (loc.substate) {
    case 1: {
        loc.header.assign(loc.header.size(), ' ');
        loc.longName.assign(loc.longName.size(), ' ');
        loc.file = 0;
        int mismatch = 0;
        qbsxw(tok, kind == 'r' ? "FROM" : "TO", mismatch, st, err);
        if (kLoc.failed(err)) return;
        if (mismatch == 0) {
            loc.bad = false;
            loc.substate = 2;
        }
        break;
    }
    case 2:
        if (isWord(tok, "FILE")) {
            loc.bad = false;
            loc.substate = 3;
        } else if (isWord(tok, "TERMINAL")) {
            loc.file = -1;
            loc.done = true;
            loc.bad = false;
            if (loc.headerArrayRequired) {
                if (!pc.syntax(tok.column, R"( Header Array file required here.)", kNoSegment, "", 0, err)) return;
                loc.bad = true;
            }
        }
        break;
    case 3: {
        if (tok.kind != 'n') break;
        loc.bad = false;
        // Moving on before the lookup makes an undeclared or unsuitable file a semantic error
        // only, so the rest of the clause is still parsed.
        loc.substate = 4;
        std::int32_t found = 0, position = 0;
        // With no declared files there is no first element to build the span on; found stays 0 and
        // the unknown-file error follows.
        if (t.numfl > 0) {
            services::gicfd(tok.word(), t.numfl, std::span<const std::string>(&t.fllnam(1), std::size_t(t.numfl)), 1,
                            t.numfl, found, position, err);
            if (kLoc.failed(err)) return;
        }
        if (found == 0) {
            // File 0 also switches off the header and long-name checks below, which look up the
            // format only for a file above 0.
            loc.file = 0;
            if (!semantic(R"( Unknown logical file.)")) return;
            break;
        }
        loc.file = position;
        const bool typeOk = services::equalTrimmed(t.fltyp(position), kind == 'r' ? "old" : "new");
        if (!typeOk && !semantic(kind == 'r' ? R"( Wrong file type to read from.)" : R"( Wrong file type to write to.)"))
            return;
        if (loc.headerArrayRequired && t.flfm(position) != 'h' && !semantic(R"( Header Array file expected.)"))
            return;
        break;
    }
    case 4: {
        loc.used = false;
        loc.bad = false;
        // An all-sets write stops here with used still false, so even a HEADER token is left to
        // the owner.
        if (allSets) break;
        const bool header = isWord(tok, "HEADER");
        if (header) {
            loc.substate = 5;
            loc.used = true;
        }
        if (loc.file > 0) {
            const bool ha = t.flfm(loc.file) == 'h';
            if (header && !ha && !semantic(R"( Header specified but file is not Header Array file.)")) return;
            if (!header && ha && !semantic(R"( Header not specified but file is Header Array file.)")) return;
        }
        break;
    }
    case 5: {
        if (tok.kind != 'q') break;
        loc.bad = false;
        const std::string_view h = tok.word();
        if (h.size() > 4) {
            if (!semantic(R"( Headers must not have more than 4 characters.)")) return;
        } else if (services::isBlank(h)) {
            if (!semantic(R"( Headers must contain an nonblank character.)")) return;
        } else if (h.size() >= 2 && services::upperAscii(h[0]) == 'X' && services::upperAscii(h[1]) == 'X') {
            if (!semantic(R"( Headers beginning with XX are reserved for system use.)")) return;
        }
        // A header that is too long is still stored, cut to the field: with four places "ABCDE"
        // becomes "ABCD".
        loc.header = services::padded(h.substr(0, std::min(h.size(), loc.header.size())), loc.header.size());
        if (kind == 'r') {
            loc.done = true;
        } else {
            loc.substate = 6;
        }
        break;
    }
    case 6:
        loc.used = false;
        loc.bad = false;
        if (isWord(tok, "LONGNAME")) {
            loc.substate = 7;
            loc.used = true;
            if (loc.file > 0 && t.flfm(loc.file) != 'h' &&
                !semantic(R"( Longname specified but file is not Header Array file.)"))
                return;
        }
        break;
    case 7: {
        if (tok.kind != 'q') break;
        loc.bad = false;
        const std::string_view l = tok.word();
        if (l.size() > 70 && !semantic(R"( Long names must not have more than 70 characters.)")) return;
        const std::size_t width = loc.longName.size();
        loc.longName = services::padded(l.substr(0, std::min(l.size(), width)), width);
        // A blank long name is no error: a fixed text of 20 characters takes its place, cut
        // shorter if the field is narrower.
        if (services::isBlank(l))
            loc.longName = services::padded(std::string_view(" % Blank long name %").substr(0, std::min<std::size_t>(20, width)), width);
        loc.done = true;
        break;
    }
    default: return kLoc.internal("E-Unexpected substate", err);
    }
    if (loc.bad) {
        // Substate 1 gets no text because qbsxw has already reported its mismatch; substates 4 and
        // 6 never leave bad set.
        std::string_view what;
        switch (loc.substate) {
        case 2: what = "'FILE' or 'TERMINAL'"; break;
        case 3: what = "a logical file name"; break;
        case 5: what = "a header"; break;
        case 7: what = "a long name"; break;
        default: break;
        }
        if (!what.empty() && !pc.syntax(tok.column, R"( Expecting %t.)", kNoSegment, what, 0, err)) return;
    }
    // A token handed back ends the clause: after FROM FILE f, a ";" in substate 4 leaves used
    // false, so done becomes true and the owner must handle that ";" itself.
    if (!loc.used) loc.done = true;
}

}  // namespace statements
