/*
 * Parses one SET statement token by token with a state machine and enters the set it defines in
 * the shared set tables. qbsst prepares the slot after the last set, then the machine hands each
 * token to the step of the current state, which moves to another state, ends the statement or
 * stops on a failure. The steps write straight into the new slot and the caller's record. The set
 * counts as defined when complete() raises NUMST, after the closing ";" and with zvok still true;
 * until then the slot can be filled again by the next statement.
 */
#include "statements/setparser.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "statements/elementlist.hpp"
#include "statements/location.hpp"
#include "statements/parsecontext.hpp"
#include "statements/qbsdec.hpp"
#include "statements/seams.hpp"
#include "statements/subsetsearch.hpp"
#include "statements/units1.hpp"
#include "services/output.hpp"
#include "statements/subsetparser.hpp"
#include "tables/directrecords.hpp"
#include "tables/productsets.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpcodes.hpp"
#include "tables/setexpstore.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kSt{"QBSST"};
// Nine digits, at most 999999999, fit a 32-bit integer without an overflow test.
constexpr std::size_t kMaxSizeDigits = 9;
constexpr std::size_t kStemLength = 6;
constexpr std::int32_t kMaxTerms = 500;        // MaxTermsExpression
constexpr std::int32_t kMaxSingletons = 500;   // MaxSingletonExpression
// Singles are gathered in slots of this width, of which the first kSingletonName characters go
// into the tables.
constexpr std::size_t kSingletonText = 16;
constexpr std::size_t kSingletonName = 12;
constexpr std::int32_t kChainRoom = 200;

// Matches name tokens, so a quoted "UNION" stays an element. Case is ignored, and the lengths must
// agree exactly.
[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

// What one token does to the statement: the machine reads the next one,
// stops at once (a failure traced, or the statement ends as it is), or
// ends the statement through finish().
enum class Next : std::uint8_t { more, stop, finish };

// One SET statement's parse: the tables it fills, the state of its
// machine (the numbers of the "Expecting" lines) and what the states keep
// from one token to the next.
struct SetParse {
    SetParse(SetStatement& statement, const StatementText& text, bool grow, ErrMsg& e)
        : out(statement), st(text), growth(grow), err(e), pc(text, "QBSST")
    {
    }

    SetStatement& out;
    const StatementText& st;
    const bool growth;
    ErrMsg& err;
    // These refer to the shared tables, so a write through them takes effect at once. t has to be
    // declared ahead of before and s, whose initial values are read from it in order of
    // declaration.
    tables::Hsinc5& t = tables::hsinc5();
    const tables::Hsinc1& c = tables::hsinc1();
    Qbsdec& q = qbsdec();
    blocks::Pqbas1& b = blocks::pqbas1();
    ParseContext pc;
    // The counts on entry; finish() compares against them when the statement has failed.
    std::int32_t before[3] = {t.numst, t.numss, t.numig};
    // Fixed at construction: complete() later raises numst to this number, and s must not move
    // with it.
    const std::int32_t s = t.numst + 1;   // the new set

    int state = 1;
    // Set by a step that hands the same token to the next state; run() then skips one read.
    bool reexamine = false;
    bool qualifierRead = false, explicitQualifier = false, labelRead = false, maximum = false;
    LexToken tok;
    Location location;
    ElementList list;
    // An intertemporal element list.
    bool firstElement = true, dashRead = false, integerRead = false, coefficientRead = false;
    std::int32_t sign = 1;
    std::string stem = std::string(kStemLength, ' ');
    std::int32_t first = 0;   // the set named first after "="
    bool down = false;        // RANKED DOWN
    // A set expression: its codes, its single elements (16 characters
    // each), the brackets not yet closed.
    std::array<std::int32_t, kMaxTerms> terms{};
    std::int32_t nterms = 0;
    std::array<char, kMaxSingletons * kSingletonText> singles{};
    std::int32_t nsingles = 0;
    std::int32_t depth = 0;
    // Set by setOperand() for a complement whose second set has unknown elements; finish() then
    // rewrites the facts.
    bool complementUnknown = false;

    // The new set's entries; false when the tables have no room.
    bool begin();
    // The machine: a step per token until the statement ends.
    void run();
    Next step();

    // The steps, one per state.
    Next setName();
    Next qualifierWord();
    Next qualifierEnd();
    Next afterName();
    Next elementListOpen();
    Next definitionStart();
    Next sizeValue();
    Next afterSize();
    Next sizeCoefficient();
    Next elementsWord();
    Next elementLocation();
    Next elementStem();
    Next indexOpen();
    Next indexTerm();
    Next indexCoefficient();
    Next indexClose();
    Next elementListEnd();
    Next firstOperand();
    Next expressionOperand();
    Next expressionOperator();
    Next afterFirstSet();
    Next secondFactor();
    Next rankDirection();
    Next byWord();
    Next rankKey();
    Next statementEnd();

    // The messages.
    bool expecting();
    void syntax();
    bool semantic(std::string_view f1, std::string_view f2 = kNoSegment, std::string_view text = "",
                  std::int32_t value = 0);
    bool syntaxSaid(std::string_view f1, std::string_view f2 = kNoSegment, std::string_view text = "",
                    std::int32_t value = 0);
    bool notAllowedHere(std::string_view what);
    bool semanticInts(std::string_view f1, std::string_view f2, std::string_view f3, std::int64_t value1,
                      std::int64_t value2);
    bool unknownElements(std::int32_t set);
    bool intertemporalOperand();

    // What the steps share.
    bool impliedSubset(std::int32_t small, std::int32_t big);
    bool peek(LexToken& ahead);
    bool termRoom(std::int32_t count, int place);
    bool addTerm(std::int32_t code, int place);
    bool operatorCode(char op, std::int32_t& code);
    bool singleElement(int place);
    bool setOperand(LexToken& ahead);
    std::int64_t elementCount();
    bool intertemporalCompletion();
    bool equality();
    bool productChecks();
    bool product(std::int32_t second);
    bool rankedBy();

    // The end of the statement: the set's entries made final.
    bool expressionCompletion();
    bool storeExpression();
    bool fixedExpressionNames();
    bool expressionSubsets();
    void complete();
    void finish();
};

// Clears the slot of the new set, which may hold what a failed statement left, and checks that the
// tables reach that far. The defaults are an ordinary set ('n') of size 0 with unknown elements
// ('u').
bool SetParse::begin()
{
    out = SetStatement{};
    out.facts.szst = 'u';
    // The slot is written before NUMST is raised, so the limit is tested for s itself.
    if (s > t.mmnst) return kSt.internal("E-No room in the set table", err), false;
    t.stnm(s) = std::string(12, ' ');
    t.elad(s) = 0;
    t.szub(s) = 0;
    t.stelst(s) = 'u';
    t.stlb(s) = std::string(80, ' ');
    t.sttp(s) = 'n';

    // The new set's expression counts start at zero, so that a set without
    // an expression never takes over the counts a failed statement left;
    // the start-up allocation sizes these tables for every set.
    if (s > b.dimNTermsSetExp) {
        const std::string previous = t.numig >= 2 ? std::string(services::trimmed(t.igtp(t.numig - 1))) : "";
        services::zvtog("b", units1().information, "NUMST=%i, DimNTermsSetExp=%i", kNoSegment, kNoSegment, "", "",
                        "", t.numst, b.dimNTermsSetExp, 0.0f, 0.0f, err);
        if (kSt.failed(err)) return false;
        services::zvtog("b", units1().information, R"(NUMIG=%i, IGTP(NUMIG-1)="%t")", kNoSegment, kNoSegment,
                        previous, "", "", t.numig, 0, 0.0f, 0.0f, err);
        if (kSt.failed(err)) return false;
        return kSt.internal("E-DimNTermsSetExp is too small", err), false;
    }
    if (s > b.dimNumSetSingleton) return kSt.internal("E-DimNumSetSingleton is too small", err), false;
    b.nTermsSetExp(s) = 0;
    b.numSetSingleton(s) = 0;
    location.kind = 'r';
    return true;
}

// Next::stop and a failed read leave without finish(), so they skip its last adjustments; the
// other ways out pass through it.
void SetParse::run()
{
    for (;;) {
        if (!reexamine && !pc.next(tok, err)) return;
        reexamine = false;
        // The end of the text inside a statement is a syntax error and is also passed on in
        // endOfText, so the caller can tell it from other errors.
        if (tok.kind == 'f') {
            out.endOfText = true;
            syntax();
            return finish();
        }
        // This kind gets the "Expecting" line without a further syntax error.
        if (tok.kind == 'e') {
            expecting();
            return finish();
        }
        const Next next = step();
        if (next == Next::stop) return;
        if (next == Next::finish) return finish();
    }
}

// The numbers pick both the step here and the message in expecting(), so a new state needs an
// entry in each.
Next SetParse::step()
{
    switch (state) {
    case 1: return setName();
    case 22: return qualifierWord();
    case 23: return qualifierEnd();
    case 2: return afterName();
    case 3: return sizeValue();
    case 7: return afterSize();
    case 8: return sizeCoefficient();
    case 12: return elementsWord();
    case 13: return elementLocation();
    case 31: return elementStem();
    case 32: return indexOpen();
    case 33: return indexTerm();
    case 34: return indexClose();
    case 35: return elementListEnd();
    case 41: return firstOperand();
    case 51: return expressionOperand();
    case 52: return expressionOperator();
    case 42: return afterFirstSet();
    case 43: return secondFactor();
    case 44: return rankDirection();
    case 45: return byWord();
    case 46: return rankKey();
    case 20: return statementEnd();
    default: kSt.internal("E-Unexpected state", err); return Next::stop;
    }
}

// The "Expecting" line of the state the statement ended in.
bool SetParse::expecting()
{
    // The text depends on the state and on the flags of what has been read, so a step must call
    // syntax() before it changes the state; otherwise the line would name the wrong thing.
    std::string_view m;
    const bool ordinary = t.sttp(s) == 'n';
    switch (state) {
    case 1: m = qualifierRead ? "Expecting set name." : "Expecting set name or '('."; break;
    case 2:
        m = maximum     ? "Expecting 'SIZE'."
            : labelRead ? "Expecting 'MAXIMUM', 'SIZE' or '('."
                        : "Looking for information, 'MAXIMUM', 'SIZE' or '('.";
        break;
    case 3: m = maximum ? "Expecting set maximum size." : "Expecting set size."; break;
    case 7:
        m = ordinary ? (maximum ? "Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                                : "Expecting ';' or 'READ ELEMENTS FROM ...'.")
                     : (maximum ? "Expecting '(', 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                                : "Expecting '(', ';' or 'READ ELEMENTS FROM ...'.");
        break;
    case 8: m = "Expecting integer coefficient name."; break;
    // States 12 and 13 have no line of their own: name what is missing.
    case 12: m = "Expecting 'ELEMENTS'."; break;
    case 13: m = "Expecting a location: 'FROM FILE ...' or 'FROM TERMINAL'."; break;
    case 20: m = R"(Expecting ";" to end a SET statement.)"; break;
    case 41: m = "Expecting first set name as part of set complement statement."; break;
    case 42: m = R"x(Expecting "x", "ranked" or ";"  in set product/ranked/equality.)x"; break;
    case 43: m = "Expecting second set name as part of set product statement."; break;
    case 44: m = R"(Expecting "UP" or "DOWN" as part of Set Ranked statement.)"; break;
    case 45: m = "Expecting 'BY'."; break;
    case 46: m = "Expecting Coefficient or Variable name as part of Set Ranked statement."; break;
    case 51: m = "Expecting set name or element or ( as part of set expression."; break;
    case 52: m = "Expecting set operator or ) as part of set expression."; break;
    case 31: m = "Expecting intertemporal element stem."; break;
    case 32: m = "Expecting '[' as part of intertemporal element specification."; break;
    case 33:
        m = coefficientRead || dashRead ? "Expecting integer as part of intertemporal element."
                                        : "Expecting coefficient or integer as part of intertemporal element.";
        break;
    case 34:
        m = integerRead ? "Expecting ']' as part of intertemporal element specification."
                        : "Expecting '+', '-' or ']' as part of intertemporal element.";
        break;
    case 35:
        m = firstElement ? "Expecting '-' or ')' as part of intertemporal element specification."
                         : "Expecting ')' as part of intertemporal element specification.";
        break;
    case 22: m = "Expecting a SET qualifier 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."; break;
    case 23: m = R"x(Expecting ")" to end SET qualifier.)x"; break;
    default: return kSt.internal("E-Unexpected message state", err), false;
    }
    return pc.say(R"( %s)", kNoSegment, services::padded(m, 75), 0, err);
}

void SetParse::syntax()
{
    // The token's column places the error; the "Expecting" line follows when that message was
    // given.
    if (pc.syntaxAt(tok.column, err)) expecting();
}

bool SetParse::semantic(std::string_view f1, std::string_view f2, std::string_view text, std::int32_t value)
{
    // True lets the parse go on after the error, so that later mistakes are told in the same run;
    // false makes the callers stop.
    return pc.semantic(tok.column, f1, f2, text, value, err);
}

bool SetParse::syntaxSaid(std::string_view f1, std::string_view f2, std::string_view text, std::int32_t value)
{
    return pc.syntax(tok.column, f1, f2, text, value, err);
}

// A definition form the compiler of "extra" statements does not build
// yet: a counted error that ends the statement, since a typo or an
// unbuilt form must never stop the run as an internal error.
bool SetParse::notAllowedHere(std::string_view what)
{
    return pc.semantic3(tok.column, " At present, sets defined by %s",
                        R"(\n  allowed in "extra" statements (that is, those on %s).)", kNoSegment, what,
                        "a Command file", "", err);
}

void SetParse::finish()
{
    if (err.isError()) return;
    // For the complement of C in B with C unknown, setOperand() kept B in isin and C in iein. The
    // completion has since written 'e' and -150; here they become 'C' and -100, and the set's
    // elements count as unknown. t.numst is the new set by now, raised by complete().
    if (complementUnknown && q.zvok) {
        out.subsetKind = 'C';
        out.facts.iscn = out.facts.iecn = -100;
        t.stelst(t.numst) = 'u';
    }
    // An invariant: a statement with zvok false must leave the three counts as they were,
    // otherwise later statements would refer to a half-built set.
    if (!q.zvok && (t.numst != before[0] || t.numss != before[1] || t.numig != before[2]))
        kSt.internal("E-Must not increase NUMST/SS/IG if ZVOK is false", err);
}

// One implied subset (small, big): a statement entry and a subset entry.
bool SetParse::impliedSubset(std::int32_t small, std::int32_t big)
{
    // Both limits are tested before either count moves, so a full table leaves the two in step.
    services::incpar(t.numig + 1, t.mmnig, "MMNIG", err);
    if (kSt.failed(err)) return false;
    services::incpar(t.numss + 1, t.mmnss, "MMNSS", err);
    if (kSt.failed(err)) return false;
    t.igtp(++t.numig) = "ss";
    ++t.numss;
    t.ssltsn(t.numss) = small;
    t.ssbgsn(t.numss) = big;
    return true;
}

// The next token, read and given back.
bool SetParse::peek(LexToken& ahead)
{
    // tok is untouched, so messages still point at the current token. The position is saved before
    // the read and restored after it; otherwise the machine would lose a token.
    qbssrp(err);
    if (kSt.failed(err) || !pc.next(ahead, err)) return false;
    qbsrrp(err);
    return !kSt.failed(err);
}

// One more term; past the limit an internal error telling the place.
bool SetParse::termRoom(std::int32_t count, int place)
{
    if (count <= kMaxTerms) return true;
    // Printed through its own ErrMsg, so that a failed print does not replace the internal error
    // that follows.
    ErrMsg print;
    services::zvto2("NTermsExpression=%i, MaxTermsExpression=%i", kNoSegment, "", "", count, kMaxTerms, print);
    constexpr std::array<std::string_view, 5> kPlaces{
        "E-MaxTermsExpression is too small [1]", "E-MaxTermsExpression is too small [2]",
        "E-MaxTermsExpression is too small [3]", "E-MaxTermsExpression is too small [4]",
        "E-MaxTermsExpression is too small [5]"};
    kSt.internal(kPlaces[static_cast<std::size_t>(place - 1)], err);
    return false;
}

bool SetParse::addTerm(std::int32_t code, int place)
{
    // Positive codes are set numbers; singles and operators have codes of their own, and later
    // loops tell a set by code > 0.
    if (!termRoom(nterms + 1, place)) return false;
    terms[static_cast<std::size_t>(nterms++)] = code;
    return true;
}

bool SetParse::operatorCode(char op, std::int32_t& code)
{
    tables::pqsetopasint(op, code, err);
    return !kSt.failed(err);
}

// A text between double quotes as a single-element operand.
bool SetParse::singleElement(int place)
{
    if (nsingles + 1 > kMaxSingletons) {
        ErrMsg print;
        services::zvto2("NSingletonExpression=%i, MaxSingletonExpression=%i", kNoSegment, "", "", nsingles + 1,
                        kMaxSingletons, print);
        kSt.internal(place == 1 ? "E-MaxSingletonExpression is too small [1]"
                                : "E-MaxSingletonExpression is too small [3]",
                     err);
        return false;
    }
    // Longer text is cut to 16 characters and shorter text blank-filled, since storeExpression()
    // reads the slots by position and fixed width.
    const std::string_view text = tok.word().substr(0, std::min(tok.word().size(), kSingletonText));
    char* slot = singles.data() + static_cast<std::size_t>(nsingles) * kSingletonText;
    std::fill(slot, slot + kSingletonText, ' ');
    std::copy(text.begin(), text.end(), slot);
    ++nsingles;
    out.definition = 'e';
    // nsingles has gone up already, so the first single is coded -21 and the third -23, apart from
    // the positive set numbers.
    return addTerm(-(20 + nsingles), place);
}

bool SetParse::unknownElements(std::int32_t set)
{
    return pc.semantic3(tok.column, " Sets in set expression statements must have %t",
                        R"(\n   But this set '%t' has unknown elements.)", kNoSegment, "element names.",
                        services::trimmed(t.stnm(set)), "", err);
}

bool SetParse::intertemporalOperand()
{
    return semantic(" Intertemporal sets are not allowed in SET statements",
                    R"(\n  of the form "set1 = set2 <etc> ;".)");
}

// State 51 on a name: one set of the expression.
bool SetParse::setOperand(LexToken& ahead)
{
    // Looks one token ahead because a set with unknown elements is accepted in one form alone: as
    // the last operand of a two-set complement.
    std::int32_t set = 0;
    qbsmst(tok.word(), tok.column, nullptr, st, set, err);
    if (kSt.failed(err)) return false;
    if (set > 0 && t.sttp(set) == 'i' && !intertemporalOperand()) return false;
    if (set > 0) {
        if (!peek(ahead)) return false;
        const std::int32_t a = nterms >= 1 ? terms[0] : 0;
        // Two terms are stored when the second set arrives: the first set and the complement code.
        // With ";" next, the first set known and the second unknown, the elements are left open
        // and both sets are noted in the facts.
        if (ahead.isOperator(";") && nterms == 2 && a > 0 && terms[1] == tables::kComplement &&
            t.sttp(a) == 'n' && t.sttp(set) == 'n' && t.stelst(a) != 'u' && t.stelst(set) == 'u') {
            out.facts.isin = a;
            out.facts.iein = set;
            complementUnknown = true;
        } else if (!complementUnknown && t.stelst(set) == 'u' && !unknownElements(set)) {
            return false;
        }
    } else if (!peek(ahead)) {
        return false;
    }
    // Added even when no set was found, so that the later codes keep their places.
    return addTerm(set, 4);
}

// The coded expression goes to the set-expression tables; with every
// operand's names fixed the set's names are worked out now; then the
// subsets the expression implies.
bool SetParse::expressionCompletion()
{
    // The order matters: the evaluation request carries the set's number and not its codes, so
    // these must be in the tables first. A false result ends the chain at once.
    return storeExpression() && fixedExpressionNames() && expressionSubsets();
}

// The expression's codes and single elements into the set-expression
// tables, enlarged when they are full.
bool SetParse::storeExpression()
{
    // Room for `need` entries in a table of `dim`: twice the need, or
    // the need exactly.
    auto room = [&](std::int64_t need, std::int32_t dim, void (*enlarge)(std::int32_t, ErrMsg&)) {
        // With growth on, a need of 130 against room for 100 enlarges to 260, otherwise to 130
        // exactly.
        if (need <= dim) return true;
        const std::int64_t want = need * (growth ? 2 : 1);
        // The product is worked out in 64 bits and refused before the cast could cut it.
        if (want > std::numeric_limits<std::int32_t>::max()) return kSt.noMemory(err), false;
        enlarge(static_cast<std::int32_t>(want), err);
        return !kSt.failed(err);
    };
    // The codes lie end to end in set order; with 40 codes before this set, its three go to 41, 42
    // and 43.
    const std::int64_t codesBefore = tables::setExpCodesBefore(s);
    if (!room(codesBefore + nterms, b.dimSetExpArray, tables::pqrasetexparray)) return false;
    b.nTermsSetExp(s) = nterms;
    for (std::int32_t k = 0; k < nterms; ++k) b.setExpArray(codesBefore + k + 1) = terms[static_cast<std::size_t>(k)];
    const std::int64_t singlesBefore = tables::setExpSingletonsBefore(s);
    if (!room(singlesBefore + nsingles, b.dimSetSingletonArray, tables::pqrasetsingletonarray)) return false;
    b.numSetSingleton(s) = nsingles;
    for (std::int32_t k = 0; k < nsingles; ++k)
        b.setSingletonArray(singlesBefore + k + 1) =
            std::string(singles.data() + static_cast<std::size_t>(k) * kSingletonText, kSingletonName);
    // Marks the set as one given by an expression. -150 stands in both coefficient fields in place
    // of a coefficient number, and fixedExpressionNames() may still change 'e' and 'E' to 'f'.
    out.facts.szst = 'e';
    t.stelst(s) = 'E';
    out.facts.iscn = out.facts.iecn = -150;
    return true;
}

// With every operand's names fixed, the set's names are worked out now.
bool SetParse::fixedExpressionNames()
{
    bool fixed = true;
    for (std::int32_t k = 0; k < nterms; ++k) {
        const std::int32_t code = terms[static_cast<std::size_t>(k)];
        // Codes that are not positive are operators or singles and do not matter here; one set
        // without fixed names is enough to skip the evaluation.
        if (code > 0 && t.stelst(code) != 'f') fixed = false;
    }
    if (fixed) {
        out.facts.szst = 'f';
        t.stelst(s) = 'f';
        // The names go right after the last one in use; the store's count itself moves in
        // complete(), when the set is accepted.
        t.elad(s) = blocks::pqtpei().namesInUse + 1;
        auto& evaluate = statementServices().pqstexp;
        // The entry must have been filled before a statement with fixed operands arrives; calling
        // an empty std::function would throw.
        if (!evaluate) return kSt.internal("E-No set-expression evaluator (pqstexp) installed", err), false;
        SetExpressionEvaluation request;
        request.setno = s;
        request.eltun = units1().directWork;
        request.doElements = true;
        request.messageUnit = units1().information;
        request.place = placeAt(tok.column, st.statement);
        bool done = false;
        std::string errorType(20, ' ');
        std::int32_t size = 0;
        evaluate(request, done, errorType, size, err);
        if (kSt.failed(err)) return false;
        // If the evaluator reported a problem, the size keeps the 0 given by begin().
        if (done) t.szub(s) = size;
    }
    return true;
}

// The subsets the expression implies: every operand of a union in the
// set, the set in every operand of an intersection, else by the last
// operator; a complement in the set it is taken from.
bool SetParse::expressionSubsets()
{
    // Operators, brackets aside.
    bool allUnion = true, allIntersect = true;
    // Kept for a mixed expression, in which the last operator and the last operand alone imply a
    // subset.
    std::int32_t lastOperator = 0;
    for (std::int32_t k = 0; k < nterms; ++k) {
        const std::int32_t code = terms[static_cast<std::size_t>(k)];
        char op = ' ';
        const bool isOp = tables::pqintissetop(code, op, err);
        if (kSt.failed(err)) return false;
        if (!isOp || code == tables::kOpenBracket || code == tables::kCloseBracket) continue;
        lastOperator = code;
        if (code != tables::kUnion && code != tables::kDisjointUnion) allUnion = false;
        if (code != tables::kIntersection) allIntersect = false;
    }
    const std::int32_t last = nterms > 0 ? terms[static_cast<std::size_t>(nterms - 1)] : 0;
    if (q.zvok) {
        // B UNION C gives the pairs (B, new) and (C, new); B INTERSECT C gives (new, B) and (new,
        // C). Without an operator, as in "(B)", both flags stay true and the union rule is taken.
        if (allUnion || allIntersect) {
            for (std::int32_t k = 0; k < nterms; ++k) {
                const std::int32_t code = terms[static_cast<std::size_t>(k)];
                if (code <= 0) continue;
                if (!(allUnion ? impliedSubset(code, s) : impliedSubset(s, code))) return false;
            }
        } else if (last > 0) {
            // In "(B UNION C) INTERSECT D" the new set is entered as a subset of D, and nothing is
            // entered for B or C. A bracket or a single at the end gives no subset.
            if (lastOperator == tables::kIntersection && !impliedSubset(s, last)) return false;
            if ((lastOperator == tables::kUnion || lastOperator == tables::kDisjointUnion) &&
                !impliedSubset(last, s))
                return false;
        }
    }
    const std::int32_t a = terms[0];
    if (nterms == 3 && a > 0 && (terms[1] == tables::kComplement || terms[1] == tables::kRelativeComplement)) {
        const std::int32_t bset = terms[2];
        if (terms[1] == tables::kComplement && bset > 0) {
            // The set taken away must be a subset of the one it is taken from, as the subset
            // entries show directly or through a chain; the relative complement has no such
            // condition.
            bool found = false;
            std::int32_t chain = 0;
            if (!runTableChain(bset, a, t.numss, q.currentPostsim == 'n', kChainRoom,
                               "MSSDEC declared locally in QBSST", found, chain, nullptr, err))
                return kSt.trace(), false;
            if (!found && !pc.semantic3(tok.column, " Set '%t' is not a subset of set '%t'.", kNoSegment,
                                        kNoSegment, services::trimmed(t.stnm(bset)),
                                        services::trimmed(t.stnm(a)), "", err))
                return false;
        }
        // What is left after taking elements out of a lies within a, for both kinds of complement.
        if (q.zvok && !impliedSubset(s, a)) return false;
    }
    out.subsetKind = 'e';
    return true;
}

// Makes the set final. The checks and the entries that can still fail come first and NUMST is
// raised after them, so that an unfinished set is not counted.
void SetParse::complete()
{
    if (q.zvok && t.sttp(s) == 'i') {
        const char z = out.facts.szst, e = t.stelst(s);
        // Accepted are a copy ('='), a fixed size with fixed or intertemporal elements, and an
        // intertemporal size with intertemporal elements.
        const bool accepted = e == '=' || (z == 'f' && (e == 'f' || e == 'i')) || (z == 'i' && e == 'i');
        if (!accepted) {
            if (!pc.semantic3(tok.column,
                              R"( Intertemporal sets must have fixed elements or intertemporal elements.\n)",
                              R"(  Fixed elements should be specified as in case (1) of the reference\n  given here.)",
                              R"( Intertemporal elements should be specified as in case (5)\n  of the reference given here.)",
                              "", "", "", err))
                return;
            manref::manreftt("zkd2.3.1", "[See Section 3.1 of ZKD-2.]", err);
            if (kSt.failed(err)) return;
        }
    }
    if (st.extras != 0 && q.zvok) {
        for (std::int32_t cn : {out.facts.szcn, out.facts.iscn, out.facts.iecn}) {
            // The three fields may also hold negative codes such as -140, which name no
            // coefficient and are passed over.
            if (cn <= 0 || c.csow(cn) == 0) continue;
            if (!pc.semantic3(tok.column, R"( Coefficient '%t' cannot be used %s)",
                              R"(\n  an "extra" set since it is not in memory.)", kNoSegment,
                              services::trimmed(c.csnam(cn)), "in the definition of", "", err))
                return;
        }
    }
    if (out.definition == 'e' && q.zvok && !expressionCompletion()) return;
    // A ranking reorders the same elements, so each set is entered as a subset of the other.
    if (out.definition == 'r' && q.zvok && !(impliedSubset(first, s) && impliedSubset(s, first))) return;
    // Without zvok the slot stays above NUMST, and the next statement clears and uses it.
    if (!q.zvok) return;
    t.numst = s;
    // Indices from 5 to 2 give 2 - 5 + 1 = -2 elements; such a set is taken as empty, since a
    // negative size would move the name store backwards.
    if (t.szub(s) < 0) t.szub(s) = 0;
    // Names take room in the store when they are fixed, or intertemporal in a run without a
    // preliminary pass. With 120 names in use, a set of 5 starts at 121 and leaves the count at
    // 125.
    if (t.stelst(s) == 'f' || (t.stelst(s) == 'i' && blocks::pqprei().hasPreliminaryPass == 0)) {
        blocks::Pqtpei& store = blocks::pqtpei();
        t.elad(s) = store.namesInUse + 1;
        store.namesInUse += t.szub(s);
    }
}

// The number of elements from the start and end integers; the indices
// have at most 9 digits, so the count stays within 32 bits.
std::int64_t SetParse::elementCount()
{
    // From 0 to 10 there are 11 elements. The extremes -999999999 and 999999999 give 1999999999,
    // below the limit of 2147483647.
    return static_cast<std::int64_t>(out.facts.iein) - out.facts.isin + 1;
}

// A semantic error explained with two integers.
bool SetParse::semanticInts(std::string_view f1, std::string_view f2, std::string_view f3, std::int64_t value1, std::int64_t value2)
{
    qbsme2(placeAt(tok.column, st.statement), err);
    if (kSt.failed(err)) return false;
    services::zvtog("b", units1().information, f1, f2, f3, "", "", "", static_cast<std::int32_t>(value1),
                    static_cast<std::int32_t>(value2), 0.0f, 0.0f, err);
    return !kSt.failed(err);
}

bool SetParse::intertemporalCompletion()
{
    // A single element such as p[3] is its own end, so the count below comes to 1.
    if (q.zvok && firstElement) {
        out.facts.iecn = out.facts.iscn;
        out.facts.iein = out.facts.isin;
    }
    if (q.zvok && out.facts.szst == 'f') {
        // The same coefficient at both ends cancels: p[C+1] to p[C+5] has 5 elements whatever C
        // is. Different coefficients leave the count open, which a fixed size cannot take.
        if (out.facts.iscn == out.facts.iecn) {
            if (elementCount() != t.szub(s) &&
                !semanticInts(" Number of elements %i does not agree with set size %i ", "specified.",
                              kNoSegment, elementCount(), t.szub(s)))
                return false;
        } else if (!semantic(" Set size fixed but not a fixed number of elements.",
                             R"(\n  [ Use 'MAXIMUM SIZE', not 'SIZE'. ])")) {
            return false;
        }
    } else if (out.facts.szst != 'f') {
        // A constant count turns the size into a fixed one even without SIZE. iscn is 0 when the
        // index is a plain integer, so that case is covered too.
        if (out.facts.iscn >= 0 && out.facts.iscn == out.facts.iecn) {
            out.facts.szst = 'f';
            const std::int64_t n = elementCount();
            // Without MAXIMUM the count becomes the size; with it, the number given must agree
            // with the count or an error is told.
            if (q.zvok && !maximum) {
                t.szub(s) = static_cast<std::int32_t>(n);
            } else if (q.zvok && n != t.szub(s)) {
                if (!semanticInts(" The fixed number %i of elements does not agree with the",
                                  R"(\n  MAXIMUM SIZE %i specified. )", "[ Use just 'SIZE', not 'MAXIMUM SIZE'. ]",
                                  n, t.szub(s)))
                    return false;
            }
        } else {
            // The number of elements depends on coefficient values, so the size is left open.
            out.facts.szst = 'i';
        }
    }
    if (q.zvok) {
        t.stelst(s) = 'i';
        out.facts.istem = stem;
    }
    return true;
}

// set1 = set2 ;  (set2 is the first set).
bool SetParse::equality()
{
    const std::int32_t s2 = first;
    if (s2 > 0) {
        // An intertemporal set2 passes with an explicit NON_INTERTEMPORAL alone: without a
        // qualifier the first message is given, with INTERTEMPORAL the second.
        if (t.sttp(s2) == 'i') {
            if (!explicitQualifier) {
                if (!pc.semantic3(tok.column, " Intertemporal sets are only allowed in SET statements",
                                  R"(\n  of the form "set1 = set2 ;" when an explicit qualifier)",
                                  R"x(\n   "(INTERTEMPORAL)" or "(NON_INTETEMPORAL)" is included.)x", "", "", "",
                                  err))
                    return false;
            } else if (t.sttp(s) == 'i' &&
                       !semantic(" Set statments of the form %t",
                                 R"(\n   where set2 is an intertemporal set are not allowed.)",
                                 R"("SET (INTERTEMPORAL) set1 = set2 ;")")) {
                return false;
            }
        }
        if (t.stelst(s2) == 'u' &&
            !pc.semantic3(tok.column, " Sets in set equality statements must have %t",
                          R"(\n   But this set '%t' has unknown elements.)", kNoSegment, "element names.",
                          services::trimmed(t.stnm(s2)), "", err))
            return false;
    }
    if (!q.zvok) return true;
    out.facts.szst = '?';
    t.szub(s) = t.szub(s2);
    t.stelst(s) = '=';
    // The names of a fixed set are copied, not shared: with 120 in use and 3 names, they go to
    // records 121 to 123. The store's count follows in complete(), which sees the 'f'.
    if (t.stelst(s2) == 'f') {
        t.stelst(s) = 'f';
        const std::int32_t top = blocks::pqtpei().namesInUse;
        std::string name(12, ' ');
        for (std::int32_t k = 0; k < t.szub(s2); ++k) {
            tables::qbgtrc(units1().directWork, t.elad(s2) + k, name, err);
            if (kSt.failed(err)) return false;
            tables::qbptrc(units1().directWork, top + 1 + k, name, err);
            if (kSt.failed(err)) return false;
        }
    }
    // -130 marks the definition as a copy, with the source set's number in both isin and iein.
    out.facts.iscn = out.facts.iecn = -130;
    out.facts.isin = out.facts.iein = s2;
    if (t.sttp(s) == t.sttp(s2)) return impliedSubset(s2, s) && impliedSubset(s, s2);
    return true;
}

// The checks of the first set of a product (the "x" is the current token).
bool SetParse::productChecks()
{
    // Shared by the product and ranked forms, which both refuse an intertemporal first set and the
    // explicit INTERTEMPORAL qualifier.
    const std::string_view second = R"(\n   union/interesct/prod/complement/ranked statements.)";
    if (first > 0 && t.sttp(first) == 'i' &&
        !semantic(" Intertemporal sets are not allowed in SET", second))
        return false;
    if (first > 0 && explicitQualifier && t.sttp(s) == 'i' &&
        !semantic(R"x( The set qualifier "(INTERTEMPORAL)" is not allowed in SET)x", second))
        return false;
    return true;
}

// first x second: the size in 64 bits, the names when both are fixed.
bool SetParse::product(std::int32_t second)
{
    if (q.zvok) {
        // 50000 by 50000 is 2500000000, which would not fit the 32-bit size, so the product is
        // taken in 64 bits and tested before it is stored.
        const std::int64_t size = static_cast<std::int64_t>(t.szub(first)) * t.szub(second);
        if (size > std::numeric_limits<std::int32_t>::max()) {
            if (!semantic(" This product of sets has more than 2147483647 elements.")) return false;
        } else {
            t.szub(s) = static_cast<std::int32_t>(size);
            // Names are built now if both factors have fixed ones; otherwise the state is 'u' when
            // one factor is unknown and 'p' in the other cases.
            if (t.stelst(first) == 'f' && t.stelst(second) == 'f') {
                t.stelst(s) = 'f';
                const std::int32_t start = blocks::pqtpei().namesInUse + 1;
                t.elad(s) = start;
                int done = 0;
                tables::ProductRepeat repeat;
                tables::pqelpr(units1().directWork, {}, t.stnm(first), t.stnm(second), t.stnm(s), t.elad(first),
                               t.elad(second), start, t.szub(first), t.szub(second), done, repeat, err);
                if (kSt.failed(err)) return false;
                // done at 0 means that the names could not be made; the pair concerned is in
                // repeat and goes into the message.
                if (done == 0) {
                    qbsme2(placeAt(tok.column, st.statement), err);
                    if (kSt.failed(err)) return false;
                    services::zvtog("b", units1().information,
                                    " Unable to allocate names for elements of Set product.",
                                    R"(\n [Problem occurs with element "%t" (number %i) of first)",
                                    R"(\n   set, and element "%t" (number %i) of second set.])",
                                    services::trimmed(repeat.name1), services::trimmed(repeat.name2), "", repeat.i,
                                    repeat.j, 0.0f, 0.0f, err);
                    if (kSt.failed(err)) return false;
                }
            } else {
                t.stelst(s) = t.stelst(first) == 'u' || t.stelst(second) == 'u' ? 'u' : 'p';
            }
            // A product is an ordinary set, even where the qualifier left another type.
            t.sttp(s) = 'n';
        }
    }
    out.facts.iscn = out.facts.iecn = -140;
    out.facts.isin = first;
    out.facts.iein = second;
    return true;
}

// RANKED UP|DOWN BY name: a real coefficient or (post-simulation) a
// variable of one argument over the first set.
bool SetParse::rankedBy()
{
    bool found = false;
    char kind = ' ', postsim = ' ';
    std::int32_t number = 0;
    qbsmcv(tok.word(), found, kind, number, postsim, err);
    if (kSt.failed(err)) return false;
    out.facts.iscn = out.facts.iecn = -210;
    out.facts.isin = first;
    // The sign tells the kind: coefficient 7 is kept as 7, variable 7 as -7, an unknown name as 0.
    out.facts.iein = !found ? 0 : kind == 'c' ? number : -number;
    // The stem field carries the direction here, blank-filled to its six characters.
    out.facts.istem = down ? "d     " : "u     ";
    const std::string name = services::trimmed(tok.word());
    // The set of the one argument of entry k, the arguments of the
    // entries before it counted first.
    auto argumentSet = [](const FArray<std::int32_t>& nind, const FArray<std::int32_t>& stn, std::int32_t k) {
        // With 2, 0 and 1 arguments in the first three entries, entry 3 starts after 2 and its set
        // is stn(3). The result has a meaning for entries with an argument, which the callers test
        // first.
        std::int64_t before = 0;
        for (std::int32_t j = 1; j < k; ++j) before += nind(j);
        return stn(static_cast<std::int32_t>(before + 1));
    };
    if (found && kind == 'c') {
        // The conditions form a chain, so one message is given at most, and the argument's set is
        // looked up after the count is known to be 1.
        if (q.currentPostsim == 'n' && postsim == 'y') {
            if (!semantic(R"( This coefficient "%t" is a Postsim one, so is)",
                          "  only allowed in Postsim statements.", name))
                return false;
        } else if (c.cstp(number) != 'r') {
            if (!semantic(R"( This Coefficient "%t" is not a REAL Coefficient)", " so is not allowed here.", name))
                return false;
        } else if (c.csnind(number) != 1) {
            if (!semantic(" Only Coefficients with one argument are allowed here, but",
                          R"(\n  this Coefficient has %i arguments.)", "", c.csnind(number)))
                return false;
        } else if (first > 0 && argumentSet(c.csnind, c.csstn, number) != first) {
            if (!pc.semantic3(tok.column, R"( The argument of this Coefficient does not range %t "%t".)",
                              kNoSegment, kNoSegment, "over the set", services::trimmed(t.stnm(first)), "", err))
                return false;
        }
    } else if (found) {
        if (q.currentPostsim == 'n') {
            if (!semantic(R"( This variable "%t" is)", " only allowed in Postsim statements.", name)) return false;
        } else if (c.vcnind(number) != 1) {
            if (!semantic(" Only variables with one argument are allowed here, but",
                          R"(\n  this variable has %i arguments.)", "", c.vcnind(number)))
                return false;
        } else if (first > 0 && argumentSet(c.vcnind, c.vcstn, number) != first) {
            if (!pc.semantic3(tok.column, R"( The argument of this variable does not range %t "%t".)",
                              kNoSegment, kNoSegment, "over the set", services::trimmed(t.stnm(first)), "", err))
                return false;
        }
    } else if (!semantic(" Unknown coefficient or variable.")) {
        return false;
    }
    if (q.zvok) {
        // Ranking keeps the number of elements, but the order depends on values, so the state is
        // 'R' and not 'f'.
        out.facts.szst = '?';
        t.szub(s) = t.szub(first);
        t.stelst(s) = 'R';
    }
    return true;
}

// State 1: the set's name, or "(" before a qualifier.
Next SetParse::setName()
{
    // A bracket is accepted once: after a qualifier the name itself must follow.
    if (tok.isOperator("(") && !qualifierRead) {
        state = 22;
    } else if (tok.kind == 'n' || tok.kind == 'd') {
        // An integer token is let in as well, so that zvchname can say why it is no valid name.
        bool valid = true;
        std::string why(80, ' ');
        services::zvchname("set", tok.word(), true, valid, why, err);
        if (kSt.failed(err)) return Next::stop;
        if (!valid && !syntaxSaid(R"( %t)", kNoSegment, services::trimmed(why))) return Next::stop;
        std::int32_t found = 0, at = 0;
        services::gicfd(tok.word(), t.numst, std::span<const std::string>(&t.stnm(1), static_cast<std::size_t>(t.mmnst)), 1,
                        t.numst, found, at, err);
        if (kSt.failed(err)) return Next::stop;
        // A repeated or invalid name is reported and the parse goes on, so the rest of the
        // statement is still checked.
        if (found != 0 && !semantic(" This has already been used as a set.")) return Next::stop;
        // Cut or filled to 12 characters, the width begin() gives the names in this table.
        t.stnm(s) = services::padded(tok.word().substr(0, std::min<std::size_t>(tok.word().size(), 12)), 12);
        maximum = labelRead = false;
        state = 2;
    } else if (tok.kind == 'o') {
        if (!syntaxSaid(R"( %t is reserved as an operator.)", R"( It cannot be used as a SET name.)",
                        tok.word()))
            return Next::stop;
        manref::manreftt("zkd2.4.2.1", "[See Section 4.2.1 of ZKD-2.]", err);
        if (kSt.failed(err)) return Next::stop;
        return Next::finish;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 22: the qualifier, INTERTEMPORAL or NON_INTERTEMPORAL.
Next SetParse::qualifierWord()
{
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    if (isWord(tok, "INTERTEMPORAL") || isWord(tok, "NON_INTERTEMPORAL")) {
        t.sttp(s) = isWord(tok, "INTERTEMPORAL") ? 'i' : 'n';
        explicitQualifier = true;
    } else {
        // Type 'u' is neither ordinary nor intertemporal. The closing bracket and the name are
        // still read, and afterSize() ends such a statement if it gets there.
        t.sttp(s) = 'u';
        if (!semantic(" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or", " 'NON_INTERTEMPORAL'."))
            return Next::stop;
    }
    state = 23;
    return Next::more;
}

// State 23: the ")" that closes the qualifier.
Next SetParse::qualifierEnd()
{
    if (!tok.isOperator(")")) {
        syntax();
        return Next::finish;
    }
    qualifierRead = true;
    state = 1;
    return Next::more;
}

// State 2: after the name: its information text, MAXIMUM, SIZE, a list of
// fixed elements or "=" and a definition.
Next SetParse::afterName()
{
    if (tok.kind == 'i' && !maximum) {
        if (labelRead) {
            if (!syntaxSaid(" More than one lot of information given.", "  All but the first are ignored."))
                return Next::stop;
        } else {
            // The first text is kept, cut or filled to 80 characters; a second one is an error and
            // leaves it unchanged.
            labelRead = true;
            t.stlb(s) = services::padded(tok.word().substr(0, std::min<std::size_t>(tok.word().size(), 80)), 80);
        }
    } else if (isWord(tok, "SIZE")) {
        // SIZE alone fixes the size; after MAXIMUM the state is left for the later steps to
        // settle.
        if (!maximum) out.facts.szst = 'f';
        state = 3;
    } else if (isWord(tok, "MAXIMUM")) {
        maximum = true;
    } else if (tok.kind == 'n') {
        // A name other than these two, such as READ, belongs to state 7, which gets the same
        // token.
        reexamine = true;
        state = 7;
    } else if (tok.isOperator("(") && !maximum) {
        return elementListOpen();
    } else if (tok.isOperator("=") && !maximum) {
        return definitionStart();
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 2 on "(": a list of fixed elements, or in an intertemporal set
// the first of a list of intertemporal elements, which state 7 takes.
Next SetParse::elementListOpen()
{
    if (t.sttp(s) == 'i') {
        // "(" and a stem followed by "[" is an intertemporal
        // element, which state 7 takes.
        LexToken ahead;
        // tok is "(", so two tokens are read ahead, the stem and what follows it, and the position
        // is put back for the real parse.
        qbssrp(err);
        if (kSt.failed(err) || !pc.next(ahead, err) || !pc.next(ahead, err)) return Next::stop;
        qbsrrp(err);
        if (kSt.failed(err)) return Next::stop;
        if (ahead.isOperator("[")) {
            // The "(" is handed on, since state 7 itself has to see it before it opens the element
            // list.
            reexamine = true;
            state = 7;
            return Next::more;
        }
    }
    out.facts.szst = 'f';
    t.stelst(s) = 'f';
    list = ElementList{};
    // The list starts from the count of names in use, the same count from which complete() takes
    // the set's first record.
    list.storeCount = blocks::pqtpei().namesInUse;
    bool closed = false, endOfText = false;
    if (!readFixedList(pc, list, closed, endOfText, err)) return Next::stop;
    if (endOfText) out.endOfText = true;
    // A list without its ")" ends the statement before the size is stored, and complete() is not
    // reached.
    if (!closed) return Next::finish;
    t.szub(s) = list.count;
    state = 20;
    return Next::more;
}

// State 2 on "=": the form of the definition from the tokens ahead.
Next SetParse::definitionStart()
{
    // A set defined by a condition: "(", "ALL" and ",".
    LexToken ahead1, ahead2, ahead3;
    // Three tokens are read ahead and given back, so state 51 or 41 starts again at the token
    // after "=".
    qbssrp(err);
    if (kSt.failed(err) || !pc.next(ahead1, err) || !pc.next(ahead2, err) || !pc.next(ahead3, err)) return Next::stop;
    qbsrrp(err);
    if (kSt.failed(err)) return Next::stop;
    if (ahead1.kind == 'e' || ahead2.kind == 'e' || ahead3.kind == 'e') return Next::finish;
    if (ahead1.isOperator("(") && isWord(ahead2, "ALL") && ahead3.isOperator(",")) {
        if (!notAllowedHere("a condition are not")) return Next::stop;
        return Next::finish;
    }
    // A leading bracket can open nothing but an expression here, conditions having been turned
    // away above.
    if (ahead1.isOperator("(")) {
        out.definition = 'e';
        state = 51;
        return Next::more;
    }
    state = 41;
    return Next::more;
}

// State 3: the size: an integer, or the name of a size coefficient.
Next SetParse::sizeValue()
{
    if (tok.kind == 'd') {
        std::int32_t size = 0;
        // The length is tested before the conversion. A number that is too long leaves the size at
        // 0, and the parse goes on to find further errors.
        if (tok.word().size() > kMaxSizeDigits) {
            if (!syntaxSaid(" Set sizes are restricted to %i characters.", kNoSegment, "",
                            static_cast<std::int32_t>(kMaxSizeDigits)))
                return Next::stop;
        } else {
            services::zvchti(tok.word(), size, err);
            if (kSt.failed(err)) return Next::stop;
            if (size == 0 && !semantic(" At present, size zero is not allowed.")) return Next::stop;
        }
        t.szub(s) = size;
        state = 7;
    } else if (tok.kind == 'r') {
        syntaxSaid(" Set sizes cannot contain a decimal point.");
        return Next::finish;
    } else if (tok.kind == 'n') {
        out.facts.szst = 'c';
        reexamine = true;
        state = 8;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 7: after the size: ";", READ ELEMENTS, SIZE after MAXIMUM, or the
// "(" of a list of intertemporal elements.
Next SetParse::afterSize()
{
    if (t.sttp(s) == 'i' && isWord(tok, "READ")) {
        if (!syntaxSaid(R"( "READ ELEMENTS" is not allowed for intertemporal sets.)")) return Next::stop;
        manref::manreftt("zkd2.3.1", "[See Section 3.1 of ZKD-2.]", err);
        if (kSt.failed(err)) return Next::stop;
        return Next::finish;
    }
    if (t.sttp(s) == 'i' && tok.isOperator("(")) {
        firstElement = true;
        state = 31;
        return Next::more;
    }
    // A set whose qualifier was not recognised (type "u") has a
    // semantic error already: every token ends it here.
    if (t.sttp(s) != 'n') {
        // Intertemporal sets also end here, on tokens other than READ and "(".
        syntax();
        return Next::finish;
    }
    // With MAXIMUM read, a ";" is not enough: SIZE with a coefficient or READ ELEMENTS must still
    // follow.
    if (tok.isOperator(";") && !maximum) {
        complete();
        return Next::finish;
    }
    if (isWord(tok, "READ")) {
        t.stelst(s) = 'r';
        // Without a fixed size the set takes its size from the elements read.
        if (out.facts.szst != 'f') out.facts.szst = 'e';
        state = 12;
    } else if (isWord(tok, "SIZE") && maximum) {
        out.facts.szst = 'c';
        state = 8;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 8: the integer coefficient that gives the size.
Next SetParse::sizeCoefficient()
{
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    std::int32_t found = 0, cn = 0;
    // Taking the address of csnam(1) needs at least one coefficient, so the span is not formed for
    // an empty table.
    if (c.numcs > 0) {
        services::gicfd(tok.word(), c.numcs, std::span<const std::string>(&c.csnam(1), static_cast<std::size_t>(c.numcs)), 1,
                        c.numcs, found, cn, err);
        if (kSt.failed(err)) return Next::stop;
    }
    if (found == 0) {
        if (!semantic(" Unknown coefficient.")) return Next::stop;
    } else {
        // Kept even when a check below fails; the error is told and the parse moves on to ";".
        out.facts.szcn = cn;
        if (c.cstp(cn) != 'i') {
            if (!semantic(" This is not an integer coefficient.")) return Next::stop;
        } else if (c.csnind(cn) != 0) {
            if (!semantic(" Set size coefficients must have no arguments.")) return Next::stop;
        } else if (c.csdif(cn) != 0 && q.dfPostsim != 'y') {
            if (!semantic(" Set size coefficients must be parameters.")) return Next::stop;
        }
    }
    state = 20;
    return Next::more;
}

// State 12: "ELEMENTS" after READ.
Next SetParse::elementsWord()
{
    int mismatch = 0;
    qbsxw(tok, "ELEMENTS", mismatch, st, err);
    if (kSt.failed(err)) return Next::stop;
    if (mismatch != 0) return Next::finish;
    // qbsloc keeps its progress in this record from token to token, so it starts afresh with the
    // first substate.
    location = Location{};
    location.kind = 'r';
    location.substate = 1;
    // Element names are read from a header: a text file or the
    // terminal is refused here, not when the run reads it.
    location.headerArrayRequired = true;
    state = 13;
    return Next::more;
}

// State 13: where the elements are read from.
Next SetParse::elementLocation()
{
    // One call per token until the location is done or bad. A token that the location did not
    // take, such as the closing ";", is looked at again in state 20.
    qbsloc(location, tok, st, err);
    if (kSt.failed(err)) return Next::stop;
    if (location.bad) return Next::finish;
    if (!location.done) return Next::more;
    out.facts.elementFile = location.file;
    out.facts.elementHeader = location.header;
    state = 20;
    reexamine = !location.used;
    return Next::more;
}

// State 31: the stem of an intertemporal element.
Next SetParse::elementStem()
{
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    // A stem that is too long is reported and then cut to 6 characters, so the rest of the range
    // can still be checked.
    if (tok.word().size() > kStemLength &&
        !syntaxSaid(" Intertemporal element stem names are ", "restricted to %i characters.", "",
                    static_cast<std::int32_t>(kStemLength)))
        return Next::stop;
    const std::string head = services::padded(tok.word().substr(0, std::min(tok.word().size(), kStemLength)), kStemLength);
    if (firstElement) {
        // The second stem is compared with this one after the cut and without regard to case: p[0]
        // to P[10] has one stem.
        stem = head;
    } else if (!services::equalTrimmedNoCase(head, stem) &&
               !semantic(" Intertemporal elements stems are different.")) {
        return Next::stop;
    }
    state = 32;
    return Next::more;
}

// State 32: the "[" of its index.
Next SetParse::indexOpen()
{
    if (!tok.isOperator("[")) {
        syntax();
        return Next::finish;
    }
    // The flags belong to one index, so they are cleared for the last element as well; otherwise
    // its integer would be refused.
    sign = 1;
    dashRead = integerRead = coefficientRead = false;
    state = 33;
    return Next::more;
}

// State 33 on a name: the coefficient that gives the index, an integer
// parameter of no arguments.
Next SetParse::indexCoefficient()
{
    bool found = false;
    char kind = ' ', postsim = ' ';
    std::int32_t number = 0;
    qbsmcv(tok.word(), found, kind, number, postsim, err);
    if (kSt.failed(err)) return Next::stop;
    // Set even for an unknown name, so that a second name after "+" or "-" is refused in state 33.
    coefficientRead = true;
    if (found && kind == 'c') {
        if (postsim == 'y' && q.currentPostsim == 'n') {
            if (!semantic(R"( This coefficient "%t" is a Postsim one, so is)",
                          "  only allowed in Postsim statements.", services::trimmed(c.csnam(number))))
                return Next::stop;
        } else {
            (firstElement ? out.facts.iscn : out.facts.iecn) = number;
            (firstElement ? out.facts.isin : out.facts.iein) = 0;
            // The offset was set to 0 above for an index without an integer; an integer that
            // follows replaces it.
            if (c.cstp(number) != 'i') {
                if (!semantic(" This is not an integer coefficient.")) return Next::stop;
            } else if (c.csnind(number) != 0) {
                if (!semantic(" Set size coefficients must have no arguments.")) return Next::stop;
            } else if (c.csdif(number) != 0 && q.dfPostsim != 'y') {
                if (!semantic(" Set size coefficients must be parameters.")) return Next::stop;
            }
        }
    } else if (found) {
        if (!semantic(" Variables are not expected here.")) return Next::stop;
    } else if (!semantic(" Unknown coefficient.")) {
        return Next::stop;
    }
    state = 34;
    return Next::more;
}

// State 33: a term of the index: a coefficient, an integer, or "-" before
// one.
Next SetParse::indexTerm()
{
    // For p[C-2], C is taken here, state 34 turns the "-" into sign -1, and the 2 comes back here
    // as offset -2 with C kept. A "-" read here must be followed by an integer, not a coefficient.
    if (tok.kind == 'n' && !coefficientRead && !dashRead) {
        return indexCoefficient();
    } else if (tok.kind == 'd' && !integerRead) {
        std::int32_t value = 0;
        if (tok.word().size() > kMaxSizeDigits) {
            // Too long for the element index: a counted error, not
            // a conversion failure.
            if (!syntaxSaid(" Set sizes are restricted to %i characters.", kNoSegment, "",
                            static_cast<std::int32_t>(kMaxSizeDigits)))
                return Next::stop;
        } else {
            services::zvchti(tok.word(), value, err);
            if (kSt.failed(err)) return Next::stop;
        }
        // value has at most nine digits, so the change of sign cannot overflow.
        value *= sign;
        (firstElement ? out.facts.isin : out.facts.iein) = value;
        // 0 marks an index without a coefficient, which intertemporalCompletion() takes as a
        // constant.
        if (!coefficientRead) (firstElement ? out.facts.iscn : out.facts.iecn) = 0;
        integerRead = true;
        state = 34;
    } else if (tok.isOperator("-") && !dashRead) {
        sign = -1;
        dashRead = true;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 34: "]", or "+" or "-" before an integer.
Next SetParse::indexClose()
{
    if (tok.isOperator("]")) {
        state = 35;
    } else if ((tok.isOperator("+") || tok.isOperator("-")) && !integerRead) {
        // One integer is allowed in an index: after "p[2" or "p[C+2" just "]" is accepted.
        sign = tok.isOperator("+") ? 1 : -1;
        state = 33;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 35: "-" before the last element, or the ")" that ends the list.
Next SetParse::elementListEnd()
{
    if (tok.isOperator("-") && firstElement) {
        // From here the index goes to the fields of the last element, and a second "-" is refused.
        firstElement = false;
        state = 31;
    } else if (tok.isOperator(")")) {
        if (!intertemporalCompletion()) return Next::stop;
        state = 20;
    } else {
        syntax();
        return Next::finish;
    }
    return Next::more;
}

// State 41: the first operand after "=": a set or an element in quotes.
Next SetParse::firstOperand()
{
    if (tok.kind == 'q') {
        if (!singleElement(1)) return Next::stop;
        // After a quoted element an operator must follow, as state 52 does not take ";" as an
        // ending.
        state = 52;
        return Next::more;
    }
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    qbsmst(tok.word(), tok.column, nullptr, st, first, err);
    if (kSt.failed(err)) return Next::stop;
    LexToken ahead;
    // The token ahead separates an expression from a copy, product or ranking, because the set
    // just read is stored as a term in an expression alone.
    if (!peek(ahead)) return Next::stop;
    if (ahead.isOperator("-") || ahead.isOperator("\\") || ahead.isOperator("+") || isWord(ahead, "UNION") ||
        isWord(ahead, "INTERSECT")) {
        if (first > 0 && t.stelst(first) == 'u' && !unknownElements(first)) return Next::stop;
        if (first > 0 && t.sttp(first) == 'i' && !intertemporalOperand()) return Next::stop;
        out.definition = 'e';
        if (!addTerm(first, 1)) return Next::stop;
        state = 52;
        return Next::more;
    }
    state = 42;
    return Next::more;
}

// State 51: an operand of a set expression, or "(".
Next SetParse::expressionOperand()
{
    out.definition = 'e';
    LexToken ahead;
    if (tok.isOperator("(")) {
        if (!addTerm(tables::kOpenBracket, 2)) return Next::stop;
        // depth counts the open brackets. The state stays 51, so "((" is accepted and "(" followed
        // by an operator is not.
        ++depth;
        return Next::more;
    }
    if (tok.kind == 'q') {
        if (!singleElement(3) || !peek(ahead)) return Next::stop;
    } else if (tok.kind == 'n') {
        if (!setOperand(ahead)) return Next::stop;
    } else {
        syntax();
        return Next::finish;
    }
    // The ";" is not consumed here: state 20 reads it as the next token and tests the brackets.
    state = ahead.isOperator(";") ? 20 : 52;
    return Next::more;
}

// State 52: an operator of a set expression, or ")".
Next SetParse::expressionOperator()
{
    // The count goes up before the token is looked at, so that the
    // limit is told even for a token that is then refused.
    if (!termRoom(nterms + 1, 5)) return Next::stop;
    char op = ' ';
    if (tok.isOperator(")")) op = ')';
    else if (tok.isOperator("+")) op = '+';
    else if (tok.isOperator("-")) op = '-';
    else if (tok.isOperator("\\")) op = '\\';
    else if (isWord(tok, "UNION")) op = 'u';
    else if (isWord(tok, "INTERSECT")) op = 'i';
    if (op == ' ') {
        syntax();
        return Next::finish;
    }
    std::int32_t code = 0;
    if (!operatorCode(op, code) || !addTerm(code, 5)) return Next::stop;
    if (op != ')') {
        state = 51;
        return Next::more;
    }
    // A ")" without its "(" is reported and depth stays at 0, so it cannot make up for a bracket
    // opened later.
    if (depth > 0) {
        --depth;
    } else if (!syntaxSaid(" %t", kNoSegment, R"(Is no earlier matching "(")")) {
        return Next::stop;
    }
    LexToken ahead;
    if (!peek(ahead)) return Next::stop;
    // After ")" another operator or a further ")" may follow, hence state 52 again.
    state = ahead.isOperator(";") ? 20 : 52;
    return Next::more;
}

// State 42: after "= set": RANKED, "X" or ";".
Next SetParse::afterFirstSet()
{
    if (isWord(tok, "RANKED")) {
        out.definition = 'r';
        if (first > 0 && t.stelst(first) == 'u' &&
            !pc.semantic3(tok.column, R"( Sets in set %t \n    statements must %t)",
                          R"(\n   But the earlier set "%t" has unknown elements.)", kNoSegment,
                          "union/intersect/prod/complement/ranked ", "have element names.",
                          services::trimmed(t.stnm(first)), err))
            return Next::stop;
        if (!productChecks()) return Next::stop;
        state = 44;
        return Next::more;
    }
    if (isWord(tok, "X")) {
        out.definition = 'p';
        if (!productChecks()) return Next::stop;
        state = 43;
        return Next::more;
    }
    if (!tok.isOperator(";")) {
        syntax();
        return Next::finish;
    }
    out.definition = '=';
    // The current token is ";" itself, so completion follows at once and state 20 is not entered.
    if (!equality()) return Next::stop;
    complete();
    return Next::finish;
}

// State 43: the second set of a product.
Next SetParse::secondFactor()
{
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    if (out.definition != 'p') {
        kSt.internal("E-Expect set product in STATE 43", err);
        return Next::stop;
    }
    std::int32_t second = 0;
    qbsmst(tok.word(), tok.column, nullptr, st, second, err);
    if (kSt.failed(err)) return Next::stop;
    if (!product(second)) return Next::stop;
    state = 20;
    return Next::more;
}

// State 44: UP or DOWN.
Next SetParse::rankDirection()
{
    if (!isWord(tok, "UP") && !isWord(tok, "DOWN")) {
        syntax();
        return Next::finish;
    }
    down = isWord(tok, "DOWN");
    state = 45;
    return Next::more;
}

// State 45: "BY".
Next SetParse::byWord()
{
    int mismatch = 0;
    // A nonzero mismatch means that another word was found; the statement then ends without a
    // further message from here.
    qbsxw(tok, "BY", mismatch, st, err);
    if (kSt.failed(err)) return Next::stop;
    if (mismatch != 0) return Next::finish;
    state = 46;
    return Next::more;
}

// State 46: the coefficient or variable the set is ranked by.
Next SetParse::rankKey()
{
    if (tok.kind != 'n') {
        syntax();
        return Next::finish;
    }
    // The key is checked and noted here; the subset entries wait for complete(), after the ";" has
    // been seen.
    if (!rankedBy()) return Next::stop;
    state = 20;
    return Next::more;
}

// State 20: the ";" that ends the statement.
Next SetParse::statementEnd()
{
    if (!tok.isOperator(";")) {
        syntax();
        return Next::finish;
    }
    // "= (B UNION C ;" arrives here with depth 1. The error is told and complete() still runs,
    // where zvok decides whether the set is entered.
    if (depth != 0 && !syntaxSaid(" Bracket mismatch problem in set expression.")) return Next::stop;
    complete();
    return Next::finish;
}

}  // namespace

// growth chooses between doubling and exact enlargement of the set-expression tables. The outcome
// is in err, in the facts of out and in whether NUMST has gone up.
void qbsst(SetStatement& out, const StatementText& st, bool growth, services::ErrMsg& err)
{
    SetParse parse(out, st, growth, err);
    if (parse.begin()) parse.run();
}

}  // namespace statements
