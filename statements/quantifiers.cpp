/*
 * Recognises and parses the "(ALL, index, set)" groups of a statement. One routine only tests for
 * the opening tokens, while the parser walks a fixed sequence of seven tokens, hands the index
 * name to the activation routine and the set name to the set lookup, and then appends three tokens
 * to the statement's list. ActiveIndices ties the steps together: activation adds the newest entry
 * at the end, and the set name that follows is stored in that same entry, so the index must be
 * handled before its set. Semantic work is done only while pflgl().semchk is nonzero; without it
 * the syntax is still checked but the numbers stay 0.
 */
#include "statements/quantifiers.hpp"

#include <algorithm>

#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "statements/parsecontext.hpp"
#include "statements/pflgl.hpp"
#include "statements/subsetparser.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kIq{"QBSIQ"};
constexpr services::RoutineTrace kGq{"QBSGQ"};
constexpr services::RoutineTrace kMix{"QBSMIX"};
constexpr std::size_t kIndexName = 12;

[[nodiscard]] bool isAll(const LexToken& t) { return t.kind == 'n' && t.length == 3 && services::equalTrimmedNoCase(t.word(), "ALL"); }

[[nodiscard]] bool oneOf(std::string_view kind, std::initializer_list<std::string_view> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The first 12 characters of a name, blank-padded.
std::string indexName(std::string_view name) { return services::padded(name.substr(0, std::min(name.size(), kIndexName)), kIndexName); }

}  // namespace

bool StatementTokens::append(std::string_view type, std::int32_t value, std::string_view text, ErrMsg& err)
{
    // True means "no failure", not "token stored": once noerr is 0 nothing is added, yet the
    // caller goes on parsing.
    if (pflgl().noerr == 0) return true;
    std::int32_t nrec = 0;
    // Writing starts at the first free record, count + 1, and count moves on by nrec only after
    // success, so a failed append leaves the list at its former length.
    qbttk1(units1().tokenRecords, kRoom, "MMREC", records, count + 1, type, value, text, nrec, err);
    if (err.isError()) return false;
    count += nrec;
    return true;
}

void qbsiq(int required, int& lexicalError, int& quantifierNext, const StatementText& st, ErrMsg& err)
{
    lexicalError = 0;
    quantifierNext = 0;
    if (required < 1 || required > 3) return kIq.internal("E-Unexpected value of NMCHRQ", err);
    LexToken tok;
    for (int step = 1; step <= 3; ++step) {
        qbsnt2(0, tok, st, err);
        if (kIq.failed(err)) return;
        // End of text leaves both results at 0, just as a token that does not match does; only an
        // error token sets lexicalError.
        if (tok.kind == 'f') return;
        if (tok.kind == 'e') {
            lexicalError = 1;
            return;
        }
        const bool match = step == 1 ? tok.isOperator("(") : step == 2 ? isAll(tok) : tok.isOperator(",");
        if (!match) return;
        // With required = 2 and the text "(ALL,", success comes after ALL has been read, and the
        // comma is still unread.
        if (step == required) {
            quantifierNext = 1;
            return;
        }
    }
}

void qbsmix(std::string_view name, std::int32_t column, ActiveIndices& active, std::int32_t& number,
            const StatementText& st, ErrMsg& err)
{
    ParseContext pc(st, "QBSMIX");
    bool letter = false;
    services::zvislt(name.empty() ? ' ' : name[0], letter);
    // An empty name is tested as a blank. When pc.syntax returns true the checks go on, so one
    // name can draw several messages.
    if (!letter && !pc.syntax(column, " Index names must begin with a letter.", kNoSegment, "", 0, err)) return;
    if (name.size() > kIndexName &&
        !pc.syntax(column, " Indices are limited to %i characters.", kNoSegment, "",
                   static_cast<std::int32_t>(kIndexName), err))
        return;
    const std::string key = indexName(name);
    for (std::int32_t k = 0; k < active.count; ++k) {
        if (!services::equalTrimmedNoCase(active.names[static_cast<std::size_t>(k)], key)) continue;
        if (!pc.semantic(column, " Index is already active.", kNoSegment, "", 0, err)) return;
        break;
    }
    // The table holds 7 indices; an eighth is the user's statement, not a
    // fault of the program, so it is refused like any other error in it.
    number = 0;
    // Refusal leaves number at 0, which qbsgq takes as the sign that no entry was added for this
    // index.
    if (active.count >= ActiveIndices::kRoom) {
        (void)pc.semantic(column, " At most %i quantifiers are allowed.", kNoSegment, "", ActiveIndices::kRoom, err);
        return;
    }
    const std::size_t slot = static_cast<std::size_t>(active.count++);
    active.names[slot] = key;
    active.sets[slot] = 0;
    tables::Hsinc5& t = tables::hsinc5();
    number = 0;
    // An index name already in INNAM keeps its number, whatever the case of its letters, so
    // statements that use the same name share one row.
    for (std::int32_t k = 1; k <= t.numin; ++k) {
        if (services::equalTrimmedNoCase(t.innam(k), key)) {
            number = k;
            break;
        }
    }
    if (number == 0) {
        // The room check must precede the increment below, which writes straight into the new row.
        services::incpar(t.numin + 1, t.mmnin, "MMNIN declared locally in PQPEAC", err);
        if (kMix.failed(err)) return;
        t.innam(++t.numin) = key;
        number = t.numin;
    }
    active.numbers[slot] = number;
}

void qbsgq(std::string_view kind, bool testOnly, ActiveIndices& active, StatementTokens& tokens, Quantifier& q,
           const StatementText& st, ErrMsg& err)
{
    ParseContext pc(st, "QBSGQ");
    q = Quantifier{};
    LexToken tok;
    // For "(ALL,c,COM)" the states 1 to 7 meet "(", ALL, ",", c, ",", COM and ")". The state
    // number also picks the expected text from kExpected, so the two lists must keep the same
    // order.
    for (int state = 1; state <= 7; ++state) {
        if (!pc.next(tok, err)) return;
        bool match = false;
        switch (state) {
        case 1: match = tok.isOperator("("); break;
        case 2: match = isAll(tok); break;
        case 3:
        case 5: match = tok.isOperator(","); break;
        case 4:
        case 6: match = tok.kind == 'n'; break;
        case 7: match = tok.isOperator(")") || tok.isOperator(":"); break;
        default: break;
        }
        if (!match) {
            if (tok.kind == 'f') q.endOfText = true;
            q.error = true;
            // testOnly silences the mismatch message and the ":" check below; index activation,
            // set lookup and token appending still take place.
            if (testOnly) return;
            static constexpr std::string_view kExpected[] = {"(", "ALL", ",", "index name", ",", "set name", ")"};
            const std::string_view what = kExpected[state - 1];
            if (tok.kind != 'e') {
                (void)pc.syntax(tok.column, " Expecting '%s' as part of a quantifier.", kNoSegment, what, 0, err);
            } else {
                (void)pc.say(" Expecting '%s' as part of a quantifier.", kNoSegment, what, 0, err);
            }
            return;
        }
        if (state == 4) {
            q.index = std::string(tok.word());
            if (pflgl().semchk != 0) {
                qbsmix(tok.word(), tok.column, active, q.indexNumber, st, err);
                if (kGq.failed(err)) return;
            }
        } else if (state == 6) {
            q.set = std::string(tok.word());
            // The newest entry, count - 1, belongs to this quantifier's index because state 4 has
            // just added it.
            if (pflgl().semchk != 0 && active.count > 0) {
                // A quantifier refused as one too many keeps no set.
                std::int32_t* keep =
                    q.indexNumber != 0 ? &active.sets[static_cast<std::size_t>(active.count - 1)] : nullptr;
                qbsmst(tok.word(), tok.column, keep, st, q.setNumber, err);
                if (kGq.failed(err)) return;
            }
        }
    }
    // tok still holds the seventh token here, either ")" or ":".
    const bool colon = tok.isOperator(":");
    if (!testOnly && colon && oneOf(kind, {"cs", "vr", "rd", "wr", "ds"}) &&
        !pc.semantic(tok.column, " Conditionals not allowed here.", kNoSegment, "", 0, err))
        return;
    // The order op, in, st is fixed for each quantifier. Kinds such as "cs" and "vr" are parsed
    // and checked but leave no tokens.
    if (pflgl().semchk != 0 && oneOf(kind, {"fm", "eq", "rd", "wr", "ud", "ds"})) {
        if (!tokens.append("op", 0, "ALL", err) || !tokens.append("in", q.indexNumber, " ", err) ||
            !tokens.append("st", q.setNumber, " ", err))
            return kGq.trace();
    }
    q.conditionFollows = colon;
}

}  // namespace statements
