// Token navigation.
#include "statements/tokennav.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "statements/units1.hpp"

namespace statements {

using namespace services;

namespace {

// Turns a token list into items, using qbnxpt2 for each read. qbnxt4 does the parsing, qbnxt3 adds
// word folding on top of it, and qbnxt2 is qbnxt3 with the caller fixed to Quendil; qbtoix walks
// single tokens through qbnxpt instead. No position is kept between calls: a caller passes pos and
// continues from the next field of the result. After each read the error is tested through the
// routine's own trace constant, and a failure ends the routine at once.
constexpr RoutineTrace kNxpt{"QBNXPT"};
constexpr RoutineTrace kNx4{"QBNXT4"};
constexpr RoutineTrace kNx3{"QBNXT3"};
constexpr RoutineTrace kNx2{"QBNXT2"};
constexpr RoutineTrace kToix{"QBTOIX"};

// The word is compared without its blanks and replaced at full width, so "ISUM  " becomes "RSUM
// ". Other words stay as they are. The view w looks into tkcha, so the assignment has to come
// last.
void foldWord(std::string& tkcha)
{
    const std::string_view w = trimmedView(tkcha);
    const char* to = nullptr;
    if (w == "ISUM") to = "RSUM";
    else if (w == "IPROD") to = "RPROD";
    else if (w == "IMAXS") to = "MAXS";
    else if (w == "IMINS") to = "MINS";
    else if (w == "BICE") to = "BCE";
    if (to) tkcha = padded(to, kOperatorWordLength);
}

[[nodiscard]] bool isWord(const std::string& tkcha, std::string_view word) { return trimmedView(tkcha) == word; }

}  // namespace

void qbnxpt(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos, Token& tok,
            ErrMsg& err)
{
    qbnxpt2(unit, records, pos, maxpos, tok, err);
    if (kNxpt.failed(err)) return;
    if (tok.tktp == "op") foldWord(tok.tkcha);
}

// On failure the item may be partly filled. The argument arrays are not cleared, so only their
// first nargs entries belong to this item.
void qbnxt4(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t pos,
            std::int32_t maxpos, Item& item, const MappingRoom& maps, const ItemTables& tables,
            ErrMsg& err)
{
    const bool pqhs = caller == TokenCaller::Pqhs;
    // A caller may reuse one Item for a whole list, so values left by the item before must go
    // first.
    item.index = 0;
    item.set = 0;
    item.condition = 0;
    item.nargs = 0;
    item.totalMappings = 0;
    qbnxpt2(unit, records, pos, maxpos, item, err);
    if (kNx4.failed(err)) return;
    if (item.tktp == "in" || item.tktp == "el" || item.tktp == "mp") {
        item.tktp = "ie";
        // An index at position 1 is read with next 2; putting next back to 1 lets the argument
        // loop below read it again, which also handles leading mappings and an element's set.
        item.next = pos;   // the token is read again as the item's only argument
    }
    if (item.tktp != "op") {
        std::int64_t nargs = 0;
        if (item.tktp == "rv") {
            // Zero or less means that the number carries the argument count itself: -2 gives two
            // arguments and 0 gives none. Widening before the negation keeps the lowest 32-bit
            // value from overflowing.
            if (item.tkint > 0) {
                if (static_cast<std::size_t>(item.tkint) > tables.csnind.size())
                    return kNx4.internal("E-TKINT out of range", err);
                nargs = tables.csnind[static_cast<std::size_t>(item.tkint - 1)];
            } else {
                nargs = -static_cast<std::int64_t>(item.tkint);
            }
        } else if (item.tktp == "vv") {
            // Variables have no such negative form, so a number below 1 is an error.
            if (item.tkint < 1 || static_cast<std::size_t>(item.tkint) > tables.vcnind.size())
                return kNx4.internal("E-TKINT out of range", err);
            nargs = tables.vcnind[static_cast<std::size_t>(item.tkint - 1)];
        } else if (item.tktp == "$p" || item.tktp == "ie") {
            nargs = 1;
        } else {
            // Other types, such as constants, are complete after one token and keep the next
            // position from the read.
            if (item.tktp == "i*" && pqhs) return kNx4.internal("E-Index pointers not expected here", err);
            return;
        }
        // The argument arrays have ten entries, so this test must come before the loop that fills
        // them. The count is capped before the cast so that a huge one still fits 32 bits.
        if (nargs > kMaxItemArguments) {
            incpar(static_cast<std::int32_t>(std::min<std::int64_t>(nargs, INT32_MAX)), kMaxItemArguments,
                   "MXARGS", err);
            return kNx4.trace();
        }
        item.nargs = static_cast<std::int32_t>(nargs);
        std::int32_t p = item.next;
        Token t;
        for (std::int32_t i = 0; i < item.nargs; ++i) {
            item.argMappings[static_cast<std::size_t>(i)] = 0;
            // Takes in mappings until another type appears; that token, left in t, is the argument
            // itself.
            for (;;) {
                qbnxpt2(unit, records, p, maxpos, t, err);
                if (kNx4.failed(err)) return;
                p = t.next;
                if (t.tktp != "mp") break;
                ++item.argMappings[static_cast<std::size_t>(i)];
                // This count runs over all arguments, so the mappings of one argument start after
                // those of the earlier ones: with counts 1 and 2, the second argument owns entries
                // 1 and 2, counting from 0.
                ++item.totalMappings;
                // The room is tested before the store. Only ints is measured, so offsets must be
                // at least as long.
                incpar(item.totalMappings, static_cast<std::int32_t>(maps.ints.size()), maps.name, err);
                if (kNx4.failed(err)) return;
                maps.ints[static_cast<std::size_t>(item.totalMappings - 1)] = t.tkint;
                maps.offsets[static_cast<std::size_t>(item.totalMappings - 1)] = t.offset;
            }
            char kind = 0;
            if (t.tktp == "in") kind = 'i';
            else if (t.tktp == "el") kind = 'e';
            else if (t.tktp == "i*") kind = '*';
            else return kNx4.unexpected("TKTP1: ", t.tktp, err);
            const auto a = static_cast<std::size_t>(i);
            item.argKind[a] = kind;
            item.argInt[a] = t.tkint;
            item.argOffset[a] = t.offset;
            item.argSet[a] = 0;
            // An element number has meaning only within a set, so the next token must name one,
            // and p moves past it too.
            if (kind == 'e') {
                Token s;
                qbnxpt2(unit, records, p, maxpos, s, err);
                if (kNx4.failed(err)) return;
                if (s.tktp != "st") return kNx4.internal("E-Expect set following element", err);
                p = s.next;
                const std::int32_t set = s.tkint;
                item.argSet[a] = set;
                // The printing calls get their own ErrMsg, which leaves err free for the error
                // returned to the caller.
                ErrMsg out;
                if (set < 1 || set > tables.numst) {
                    zvtog("t", 0, R"(\n ELSTN(%i)=%i is out of range.)", R"(\x)", R"(\x)", " ", " ", " ", i + 1,
                          set, 0.0f, 0.0f, out);
                    return kNx4.internal("E-ELSTN out of range", err);
                }
                const auto si = static_cast<std::size_t>(set - 1);
                const char state = tables.stelst[si];
                // The state must match exactly, one letter for each caller.
                const char wanted = pqhs ? 'k' : 'f';
                if (state != wanted) {
                    zvtog("t", 0, R"(tkint1=%i, stelst(tkint1)=%t)", R"(\x)", R"(\x)", std::string(1, state), " ",
                          " ", set, 0, 0.0f, 0.0f, out);
                    zvto1(pqhs ? R"(\n Set '%t' does not have known elements.)"
                               : R"(\n Set '%t' does not have fixed elements.)",
                          tables.stnm[si], 0, out);
                    return kNx4.internal(pqhs ? "E-STELST not known" : "E-STELST not fixed", err);
                }
                // Elements count from 1 to the set size, so a set of size 3 takes 3 and refuses 4.
                if (t.tkint < 1 || t.tkint > tables.ssz[si]) {
                    zvto2(R"(\n Element number %i is out of range for set '%t'.)", R"(\x)", tables.stnm[si], " ",
                          t.tkint, 0, out);
                    return kNx4.internal("E-IEINT(INDREC) out of range", err);
                }
            }
        }
        // This set follows the argument and belongs to the whole item, so it goes to item.set and
        // not to argSet.
        if (item.tktp == "$p") {
            Token s;
            qbnxpt2(unit, records, p, maxpos, s, err);
            if (kNx4.failed(err)) return;
            if (s.tktp != "st") return kNx4.internal("E-Expect set for $POS", err);
            item.set = s.tkint;
            p = s.next;
        }
        item.next = p;
        return;
    }

    // Integer and real forms are both listed because words are not folded here. The reads below
    // use separate tokens, as w is a view of item.tkcha.
    const std::string_view w = trimmedView(item.tkcha);
    const bool aggregate = w == "ALL" || w == "VSUM" || w == "RSUM" || w == "RPROD" || w == "MAXS" ||
                           w == "MINS" || w == "ISUM" || w == "IPROD" || w == "IMAXS" || w == "IMINS";
    if (aggregate) {
        Token t;
        qbnxpt2(unit, records, item.next, maxpos, t, err);
        if (kNx4.failed(err)) return;
        // The sign tells the two kinds apart: pointer 2 is stored as -2 and index 2 as 2.
        if (t.tktp == "i*") item.index = -t.tkint;
        else if (t.tktp == "in") item.index = t.tkint;
        else return kNx4.internal("E-Index expected", err);
        Token s;
        qbnxpt2(unit, records, t.next, maxpos, s, err);
        if (kNx4.failed(err)) return;
        if (s.tktp != "st") return kNx4.internal("E-Set expected", err);
        item.set = s.tkint;
        item.next = s.next;
    }
    // A sum or BCE may be the last thing in the list. Reading past maxpos would then be an error,
    // so the position is tested first and the condition stays 0.
    if (aggregate || w == "BCE" || w == "BICE") {
        // A look at the next token; the position does not move past it.
        if (item.next <= maxpos) {
            Token c;
            qbnxpt2(unit, records, item.next, maxpos, c, err);
            if (kNx4.failed(err)) return;
            item.condition = c.tktp == "op" && isWord(c.tkcha, "BCOND") ? 1 : 0;
        }
    }
}

// Folding comes after parsing, so a BICE has had its condition flag set before its word becomes
// BCE.
void qbnxt3(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t pos,
            std::int32_t maxpos, Item& item, const MappingRoom& maps, const ItemTables& tables,
            ErrMsg& err)
{
    qbnxt4(caller, unit, records, pos, maxpos, item, maps, tables, err);
    if (kNx3.failed(err)) return;
    if (item.tktp == "op") foldWord(item.tkcha);
}

void qbnxt2(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos, Item& item,
            const MappingRoom& maps, const ItemTables& tables, ErrMsg& err)
{
    qbnxt3(TokenCaller::Quendil, unit, records, pos, maxpos, item, maps, tables, err);
    if (kNx2.failed(err)) return;
}

// Entries that match no token keep their value, so several passes can build up one table. Tokens
// inside argument lists count too, since the walk goes token by token. On failure, marks already
// made remain.
void qbtoix(int unit, const TokenRecords& records, std::int32_t start, std::int32_t maxpos,
            std::string_view tktp, char text, std::int32_t limit, std::span<char> table, ErrMsg& err)
{
    std::int32_t p = start;
    Token t;
    do {
        qbnxpt(unit, records, p, maxpos, t, err);
        if (kToix.failed(err)) return;
        if (t.tktp == tktp) {
            // The number must fit both the caller's limit and the actual table, as either may be
            // the smaller.
            if (t.tkint < 1 || t.tkint > limit || static_cast<std::size_t>(t.tkint) > table.size()) {
                err.set("E-TKINT out of range");
                zvpger(0);
                if (units1().information != 0) zvpger(units1().information);
                kToix.report(err);
                return;
            }
            table[static_cast<std::size_t>(t.tkint - 1)] = text;
        }
        p = t.next;
    } while (p <= maxpos);
}

}  // namespace statements
