/*
 * Evaluates the coded expression that defines a set, and reads and writes the arrays holding such
 * codes. An evaluation walks the codes once with a two-state parser: operands go on a size stack
 * and a name stack, operators on a third, and each reduction folds the top two operands into one.
 * The stacks belong to the shared pqbas1 block and are cleared at the start of a run, so
 * evaluations cannot be nested. Codes and quoted singletons of all sets lie end to end, so a set's
 * part is found by summing the counts of the sets before it.
 */
#include "sets/setexpr.hpp"

#include <algorithm>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/directrecords.hpp"
#include "tables/namehash.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpcodes.hpp"
#include "tables/setexpstore.hpp"
#include "tables/stores.hpp"

namespace sets {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kPqstexp{"PQSTEXP"};
constexpr RoutineTrace kPqstexp1{"PQSTEXP1"};
constexpr RoutineTrace kPqrdsetexpinfo{"PQRDSETEXPINFO"};
constexpr RoutineTrace kPqwrsetexpinfo{"PQWRSETEXPINFO"};
constexpr std::size_t kNameLength = 12;
// Room for the text of one operand in a report. An operand whose text is longer ends in an
// internal error from pqstexp1, not in a cut-off message.
constexpr std::size_t kExpressionText = 2048;
// Totals and stack needs are summed in 64 bits and compared with this before they are narrowed,
// because the array sizes and record counts are 32-bit.
constexpr std::int64_t kMaxInt32 = 2147483647;


// One evaluation: the expression's codes, the stacks of module pqbas1 and
// the set table.
class Evaluation {
public:
    // Only a reference to the request is kept, so it must outlive the evaluation. Any caller other
    // than "pq" is handled as "qb" here; pqstexp rejects unknown callers first.
    Evaluation(const SetExpRequest& rq, ErrMsg& err)
        : rq_(rq), err_(err), b_(blocks::pqbas1()), t_(tables::hsinc5()), pq_(rq.caller == "pq")
    {
    }

    // True when evaluated (doneOK); false on any failure, with reported_
    // set when it was a disjoint-union or complement report.
    [[nodiscard]] bool run(std::int32_t& size);
    [[nodiscard]] bool reported() const { return reported_; }
    const std::string& errorType() const { return errorType_; }

private:
    std::string& elt(std::int64_t p) { return b_.setExpEltStack(p); }
    // Records a new error in err_ and returns false, so that a failing step can be written as one
    // return statement.
    [[nodiscard]] bool internal(std::string_view message)
    {
        kPqstexp.internal(message, err_);
        return false;
    }
    // For an error that a called routine has already put in err_: adds this routine's trace and
    // returns false, leaving the original message in place.
    [[nodiscard]] bool callee()
    {
        kPqstexp.trace();
        return false;
    }
    [[nodiscard]] bool ensureOperandRoom(std::int32_t need);
    [[nodiscard]] bool ensureNameRoom(std::int64_t need);
    [[nodiscard]] bool pushOperand(std::int32_t size, std::int64_t pos);
    [[nodiscard]] bool pushSetNames(std::int32_t s);
    // The model's sets know their size (SSZ); the statement language's set
    // table gives the names it holds on its elements file (SZUB).
    std::int32_t operandSize(std::int32_t s) const { return pq_ ? t_.ssz(s) : t_.szub(s); }
    [[nodiscard]] bool pushOperator(char op, std::int64_t pos);
    [[nodiscard]] bool reduce(char op);
    [[nodiscard]] bool reduceNames(char op, std::int32_t sa, std::int32_t na, std::int32_t nb, std::int32_t& result);
    // Indexes count names starting at stack slot first under positions 1 to count, so a find
    // result of 0 means absent.
    [[nodiscard]] bool indexNames(tables::FoldedNameIndex& idx, std::int64_t first, std::int32_t count);
    [[nodiscard]] bool report(char op, const std::string& element);
    [[nodiscard]] bool finish(std::int32_t& size);

    const SetExpRequest& rq_;
    ErrMsg& err_;
    blocks::Pqbas1& b_;
    tables::Hsinc5& t_;
    bool pq_;
    bool reported_ = false;
    std::string errorType_ = services::blanks(20);
    std::int64_t first_ = 0;       // T(setno): the codes before this expression
    std::int64_t singOff_ = 0;     // U(setno)
};

bool Evaluation::ensureOperandRoom(std::int32_t need)
{
    if (need <= b_.dimSetExpStack) return true;
    tables::pqrasetexpstack(need, err_);
    return !err_.isError() || callee();
}

// The need is 64-bit because it is a sum of a stack top and a set size; one beyond the 32-bit
// range is reported as lack of memory before the cast could wrap it.
bool Evaluation::ensureNameRoom(std::int64_t need)
{
    if (need <= b_.dimSetExpEltStack) return true;
    if (need > kMaxInt32) {
        kPqstexp.noMemory(err_);
        return false;
    }
    tables::pqrasetexpeltstack(static_cast<std::int32_t>(need), err_);
    return !err_.isError() || callee();
}

// Must run before the operand's names are pushed: the start recorded is the slot after the present
// name top, which is where the first name will then land. Both text positions begin at the
// operand's own code and are widened by later reductions and brackets.
bool Evaluation::pushOperand(std::int32_t size, std::int64_t pos)
{
    if (!ensureOperandRoom(b_.topSetExpStack + 1)) return false;
    const std::int32_t top = ++b_.topSetExpStack;
    b_.setExpSizeStack(top) = size;
    b_.setExpStartStack(top) = b_.topSetExpEltStack + 1;
    b_.setExpStPosStack(top) = static_cast<std::int32_t>(pos);
    b_.setExpEndPosStack(top) = static_cast<std::int32_t>(pos);
    return true;
}

// Copies the names of set s after the element-name stack's top.  The names
// must be where the set table says: a set of the element store in state
// "k" (for the statement language, whose file also holds the compiler's
// fixed names, any state but "u"), with its whole room inside the store.
bool Evaluation::pushSetNames(std::int32_t s)
{
    // For n names from elad the last slot is elad + n - 1, so 4 names from 11 need a store of at
    // least 14. That bound applies to "pq" alone, since the other caller's names come from a file.
    // An empty set passes and copies nothing, but still needs an elad of at least 1.
    const std::int32_t n = operandSize(s);
    const std::int32_t elad = t_.elad(s);
    const char state = t_.stelst(s);
    const bool known = pq_ ? state == 'k' : state != 'u';
    const bool inside = !pq_ || static_cast<std::int64_t>(elad) + n - 1 <= tables::hsinc3().mmel;
    if (!known || n < 0 || elad < 1 || !inside) {
        // The values are printed through an ErrMsg of their own, so a failure while printing
        // cannot replace the internal error that follows.
        ErrMsg print;
        services::zvto2("SETNO=%i, ELAD=%i", R"(\x)", "", "", s, elad, print);
        return internal("E-Set expression operand has no names in the store");
    }
    const std::int64_t base = b_.topSetExpEltStack;
    if (!ensureNameRoom(base + n)) return false;
    for (std::int32_t k = 0; k < n; ++k) {
        std::string& dst = elt(base + k + 1);
        if (pq_) {
            dst = tables::hsinc3().stel(static_cast<std::int64_t>(elad) + k);
        } else {
            dst = services::blanks(kNameLength);
            tables::qbgtrc(rq_.eltun, elad + k, dst, err_);
            if (err_.isError()) return callee();
        }
    }
    // The top moves only after all names are in, so a failed read leaves it where it was.
    b_.topSetExpEltStack = static_cast<std::int32_t>(base + n);
    return true;
}

// The position is stored beside the operator, and the top is raised only once there is room for
// both.
bool Evaluation::pushOperator(char op, std::int64_t pos)
{
    const std::int32_t need = b_.topSetExpOpStack + 1;
    if (need > b_.dimSetExpOpStack) {
        tables::pqrasetexpopstack(need, err_);
        if (err_.isError()) return callee();
    }
    b_.topSetExpOpStack = need;
    b_.setExpOpStack(need) = op;
    b_.setExpOpPosStack(need) = static_cast<std::int32_t>(pos);
    return true;
}

bool Evaluation::indexNames(tables::FoldedNameIndex& idx, std::int64_t first, std::int32_t count)
{
    if (!idx.reset(count)) {
        kPqstexp.noMemory(err_);
        return false;
    }
    auto nameAt = [this, first](std::int64_t p) { return std::string_view(elt(first + p - 1)); };
    for (std::int32_t k = 1; k <= count; ++k) idx.insertFirst(elt(first + k - 1), k, nameAt);
    return true;
}

// Combines operand A, na names from slot sa, with operand B, whose nb names must follow directly
// from slot sa + na. The result is left from sa onward and its length returned in result; reduce
// then lowers the name top to match. Only the index needed by the operator is built: over A for
// the union and the two checks, over B for the filtering.
bool Evaluation::reduceNames(char op, std::int32_t sa, std::int32_t na, std::int32_t nb, std::int32_t& result)
{
    const std::int64_t sb = static_cast<std::int64_t>(sa) + na;
    tables::FoldedNameIndex idx;
    auto inA = [&](std::string_view name) {
        return idx.find(name, [&](std::int64_t p) { return std::string_view(elt(sa + p - 1)); }) != 0;
    };
    auto inB = [&](std::string_view name) {
        return idx.find(name, [&](std::int64_t p) { return std::string_view(elt(sb + p - 1)); }) != 0;
    };
    switch (op) {
    case 'u': {
        // New names of B overwrite B's own slots: the write position never
        // passes the read position.
        if (!indexNames(idx, sa, na)) return false;
        // With A = {x, y} in slots 1 and 2 and B = {y, z} in slots 3 and 4, y is skipped and z
        // moves to slot 3. The write position ends at 4, so the result is 4 - 1 = 3 names. A's
        // slots are not written, so its index stays valid throughout.
        std::int64_t w = sb;
        for (std::int32_t k = 0; k < nb; ++k) {
            if (inA(elt(sb + k))) continue;
            if (w != sb + k) elt(w) = elt(sb + k);
            ++w;
        }
        result = static_cast<std::int32_t>(w - sa);
        return true;
    }
    // Once no name of B is found in A nothing has to move, because B already lies directly after A
    // and the two together are the result.
    case '+':
        if (!indexNames(idx, sa, na)) return false;
        for (std::int32_t k = 0; k < nb; ++k)
            if (inA(elt(sb + k))) return report(op, elt(sb + k));
        result = na + nb;
        return true;
    // Requires every name of B to be in A and reports the first that is not. After that the result
    // is the same as for the relative complement, so control falls into that case, which rebuilds
    // the index over B.
    case '-':
        if (!indexNames(idx, sa, na)) return false;
        for (std::int32_t k = 0; k < nb; ++k)
            if (!inA(elt(sb + k))) return report(op, elt(sb + k));
        [[fallthrough]];
    case 'i':
    case '\\': {
        if (!indexNames(idx, sb, nb)) return false;
        // "i" keeps the names of A that are in B; "-" and "\" keep those that are not. The order
        // of A is preserved in each case.
        const bool keepIfInB = op == 'i';
        // The choices are made and counted first, so that the exact extra room is known before any
        // name is copied.
        std::vector<char> keep;
        if (!services::tryAllocate(keep, na, char{0})) {
            kPqstexp.noMemory(err_);
            return false;
        }
        std::int32_t count = 0;
        for (std::int32_t k = 0; k < na; ++k) {
            keep[static_cast<std::size_t>(k)] = inB(elt(sa + k)) == keepIfInB ? 1 : 0;
            count += keep[static_cast<std::size_t>(k)];
        }
        // The result is written above the top and then moved down.
        const std::int64_t top = b_.topSetExpEltStack;
        // With A = {x, y, z} in slots 1 to 3, B = {y} in slot 4 and operator "\", two names are
        // kept. Room for 6 slots is needed: x and z go to slots 5 and 6, then to slots 1 and 2.
        // The copies above the top are scratch and are not counted in the stack top.
        if (!ensureNameRoom(top + count)) return false;
        std::int64_t w = top + 1;
        for (std::int32_t k = 0; k < na; ++k)
            if (keep[static_cast<std::size_t>(k)] != 0) elt(w++) = elt(sa + k);
        for (std::int32_t k = 0; k < count; ++k) elt(sa + k) = elt(top + 1 + k);
        result = count;
        return true;
    }
    default:
        return internal(std::string("E-Unexpected operator in state 2: ") + op);
    }
}

// Replaces the top two operands by their result in the lower entry. The operator itself stays on
// its stack for the caller to pop.
bool Evaluation::reduce(char op)
{
    const std::int32_t top = b_.topSetExpStack;
    if (top < 2) return internal("E-Expect 2 sets on set expression stack");
    const std::int32_t a = top - 1;
    const std::int32_t sa = b_.setExpStartStack(a);
    const std::int32_t na = b_.setExpSizeStack(a);
    const std::int32_t nb = b_.setExpSizeStack(top);
    std::int32_t result = 0;
    // Without names the size follows from the operand sizes only for "+" and "-": sizes 5 and 3
    // give 8 and 2. This takes disjointness or inclusion for granted, as neither can be checked
    // here. For the other operators the size depends on which names are shared, so they are
    // refused.
    if (rq_.justDoSize) {
        if (op == '+') result = na + nb;
        else if (op == '-') result = na - nb;
        else return internal(std::string("E-When JustDoSize is true, do not expect ") + op);
    } else {
        if (!reduceNames(op, sa, na, nb, result)) return false;
        // Lowering the name top to the end of the result keeps operands contiguous, which
        // reduceNames relies on to find B directly after A.
        b_.topSetExpEltStack = sa + result - 1;
    }
    b_.setExpSizeStack(a) = result;
    // The merged operand now spans from A's first code to B's last, so a later report can print it
    // as one expression.
    b_.setExpEndPosStack(a) = b_.setExpEndPosStack(top);
    b_.topSetExpStack = a;
    return true;
}

// Explains a failed "+" or "-" to the user, naming the first offending element. It must run before
// reduce pops anything, because the texts of both operands are rebuilt from the positions in the
// top two stack entries. A failure while reporting returns through callee and leaves reported_
// false.
bool Evaluation::report(char op, const std::string& element)
{
    const bool disjoint = op == '+';
    errorType_ = services::padded(disjoint ? "disj union" : "set comp", 20);
    const std::int32_t top = b_.topSetExpStack;
    std::string textA(kExpressionText, ' ');
    std::string textB(kExpressionText, ' ');
    bool oneA = false;
    bool oneB = false;
    pqstexp1(first_ + 1, singOff_, b_.setExpStPosStack(top - 1), b_.setExpEndPosStack(top - 1), oneA, textA, err_);
    if (err_.isError()) return callee();
    pqstexp1(first_ + 1, singOff_, b_.setExpStPosStack(top), b_.setExpEndPosStack(top), oneB, textB, err_);
    if (err_.isError()) return callee();

    const std::string dest = pq_ ? "t" : (rq_.messageUnit != 0 ? "b" : "t");
    // The three texts fill the "%t" places in order across both format strings, so the order of
    // arguments at each call decides which operand is named where.
    auto say = [&](std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2,
                   std::string_view t3) {
        services::zvtog(dest, rq_.messageUnit, f1, f2, R"(\x)", t1, t2, t3, 0, 0, 0.0f, 0.0f, err_);
        return !err_.isError();
    };
    if (pq_) {
        if (!say(R"(\n \%\% Sorry, there was an error while working out the)",
                 R"(\n     expression for set "%t".)", t_.stnm(rq_.setno), "", ""))
            return callee();
    } else {
        statements::qbsme2(rq_.place, err_);
        if (err_.isError()) return callee();
    }
    const std::string a = services::trimmed(textA);
    const std::string b = services::trimmed(textB);
    const std::string e = services::trimmed(element);
    bool ok = true;
    if (disjoint) {
        if (oneA && oneB)
            ok = say(R"( Problem forming disjoint union of sets "%t" and "%t")",
                     R"(\n  since element "%t" is in both sets.)", a, b, e);
        else
            ok = say(R"( Problem forming disjoint union of expressions\b  <%t> and)",
                     R"(\n  <%t>\b  since element "%t" is in both sets.)", a, b, e);
        ok = ok && say(R"( Maybe use operator "UNION" here instead of "%t"?)", R"(\x)", "+", "", "");
    } else {
        // The operands are passed in reverse, b before a, because A - B is worded as the
        // complement of B in A.
        if (oneA && oneB)
            ok = say(R"( Problem forming complement of set "%t" in "%t")",
                     R"(\n  since element "%t" is in first set above but not in second.)", b, a, e);
        else
            ok = say(R"( Problem forming complement of expression <%t> in <%t>)",
                     R"(\n  since element "%t" is in first expression above but not in second.)", b, a, e);
        // The backslash is passed as a text argument, since within these format strings a
        // backslash begins a control sequence.
        ok = ok && say(R"( Maybe use relative complement operator "%t" here )", R"(instead of "-"?)", "\\", "", "");
    }
    if (!ok) return callee();
    reported_ = true;
    // Only "pq" gets an error in err_. For "qb" this step leaves err_ alone, and the caller learns
    // of the failure from doneOK and errorType.
    if (pq_) kPqstexp.fail(disjoint ? "E-Sets not disjoint" : "E-Error forming set complement", err_);
    return false;
}

// A complete expression leaves one operand and the "B" marker, and anything else is an internal
// error. Names are stored only at this point, so an expression that fails earlier leaves the set's
// own slots untouched. The size goes back to the caller; the set table is not updated here.
bool Evaluation::finish(std::int32_t& size)
{
    if (b_.topSetExpStack != 1 || b_.topSetExpOpStack != 1) {
        ErrMsg print;
        services::zvto2("TopSetExpStack=%i, TopSetExpOpStack=%i", R"(\x)", "", "", b_.topSetExpStack,
                        b_.topSetExpOpStack, print);
        return internal("E-Expect TopSetExpStack=1 and TopSetExpOpStack=1");
    }
    size = b_.setExpSizeStack(1);
    if (!rq_.doElements) return true;
    const std::int32_t start = b_.setExpStartStack(1);
    const std::int32_t elad = t_.elad(rq_.setno);
    if (pq_) {
        auto& stel = tables::hsinc3().stel;
        if (elad < 1 || static_cast<std::int64_t>(elad) + size - 1 > tables::hsinc3().mmel)
            return internal("E-No room for the set's names in the element store");
        // The result names fill consecutive slots from the set's elad, which must already have
        // been assigned; the check above covers the last of them.
        for (std::int32_t j = 0; j < size; ++j) stel(static_cast<std::int64_t>(elad) + j) = elt(start + j);
        return true;
    }
    if (rq_.eltun == 0) return internal("E-Expect ELTUN nonzero");
    for (std::int32_t j = 0; j < size; ++j) {
        tables::qbptrc(rq_.eltun, elad + j, elt(start + j), err_);
        if (err_.isError()) return callee();
    }
    return true;
}

bool Evaluation::run(std::int32_t& size)
{
    const std::int32_t setno = rq_.setno;
    // The statement language evaluates the set it is adding, NUMST + 1,
    // before NUMST counts it: the bound is the set table's room.
    if (setno < 1 || setno > b_.dimNTermsSetExp || setno > b_.dimNumSetSingleton || setno > t_.mmnst)
        return internal("E-Unexpected SETNO");
    // Both offsets count entries of earlier sets. If sets 1 and 2 have 5 and 3 codes, set 3 has
    // first_ = 8 and its codes begin at position 9.
    first_ = tables::setExpCodesBefore(setno);
    singOff_ = tables::setExpSingletonsBefore(setno);
    const std::int64_t last = first_ + b_.nTermsSetExp(setno);
    if (last > b_.dimSetExpArray) return internal("E-DimSetExpArray problem");
    b_.topSetExpStack = 0;
    b_.topSetExpEltStack = 0;
    b_.topSetExpOpStack = 0;
    // The "B" marker lies under all real operators. It tells the reduction loop that nothing is
    // left to reduce, and "E" meeting it ends the evaluation.
    if (!pushOperator('B', first_)) return false;

    // State 1 expects an operand or "(", state 2 an operator, ")" or the end. An expression that
    // is empty or stops after an operator is therefore caught by the end test in state 1.
    int state = 1;
    std::int64_t singletons = 0;
    std::int64_t pos = first_;
    for (;;) {
        std::int32_t code = 0;
        char c = ' ';
        bool isOperator = true;
        bool atEnd = false;
        if (pos < last) {
            ++pos;
            code = b_.setExpArray(pos);
            isOperator = tables::pqintissetop(code, c, err_);
            if (err_.isError()) return callee();
        } else if (state == 1) {
            return internal("E-Expect STATE=2 at end of expression");
        } else {
            atEnd = true;
            c = 'E';
        }
        std::string singleton;
        if (!atEnd && !isOperator && code <= 0) {
            // A singleton code does not say which text it stands for; its order does. With
            // singOff_ = 3, the second singleton of this expression takes entry 5 of the singleton
            // array.
            ++singletons;
            const std::int64_t at = singOff_ + singletons;
            if (at > b_.dimSetSingletonArray) {
                ErrMsg print;
                services::zvto2("SingletonPos=%i, DimSetSingletonArray=%i", R"(\x)", "", "",
                                static_cast<std::int32_t>(at), b_.dimSetSingletonArray, print);
                return internal("E-DimSetSingletonArray problem");
            }
            singleton = b_.setSingletonArray(at);
        }

        if (state == 1) {
            if (!isOperator) {
                const bool isSet = code > 0;
                // The operand entry comes first so that it records the right start slot. In a
                // size-only run no names follow, and sets need not have names in the store.
                if (!pushOperand(isSet ? operandSize(code) : 1, pos)) return false;
                if (!rq_.justDoSize) {
                    if (isSet) {
                        if (!pushSetNames(code)) return false;
                    } else {
                        if (!ensureNameRoom(b_.topSetExpEltStack + 1)) return false;
                        elt(++b_.topSetExpEltStack) = singleton;
                    }
                }
                state = 2;
            } else if (c == '(') {
                if (!pushOperator('(', pos)) return false;
            } else {
                return internal(std::string("E-Unexpected OP in state 1: ") + c);
            }
            continue;
        }

        // State 2: an operator, ")" or the end.
        if (!isOperator && code >= 0) {
            ErrMsg print;
            services::zvto2("ThisOpInt=%i", R"(\x)", "", "", code, 0, print);
            return internal("E-Unexpected value in state 2");
        }
        if (b_.topSetExpOpStack < 1) return internal("E-Expect at least one operator on stack in STATE 2");
        // Reduces until the incoming symbol can be placed. Operators have equal rank and group
        // from the left, so "A u B i C" is worked out as (A u B) i C. For "A u (B i C)" the
        // bracket hides "u": ")" reduces "i" and removes "(", and only the end reduces "u".
        for (;;) {
            const char topOp = b_.setExpOpStack(b_.topSetExpOpStack);
            if (c == 'E' && topOp == 'B') return finish(size);
            if (c == ')' && topOp == '(') {
                --b_.topSetExpOpStack;
                const std::int32_t top = b_.topSetExpStack;
                // The operand on top now covers just what was inside the brackets, so one position
                // on either side takes in the brackets themselves for reports. The state stays 2,
                // as a bracketed expression is a finished operand.
                b_.setExpStPosStack(top) -= 1;
                b_.setExpEndPosStack(top) += 1;
                break;
            }
            if (c != 'E' && (topOp == 'B' || topOp == '(')) {
                if (!pushOperator(c, pos)) return false;
                state = 1;
                break;
            }
            if (!reduce(topOp)) return false;
            --b_.topSetExpOpStack;
            if (b_.topSetExpOpStack < 1) return internal("E-Expect at least one operator on stack in STATE 2");
        }
    }
}

}  // namespace

// Checks the request, runs one evaluation and sorts its outcome. On success size and doneOK are
// set; after a disjointness or complement report doneOK is false and errorType names the kind. On
// any other failure doneOK keeps the value it came in with, so err must be tested first.
void pqstexp(const SetExpRequest& rq, bool& doneOK, std::string& errorType, std::int32_t& size, ErrMsg& err)
{
    errorType = services::blanks(20);
    if (rq.caller != "pq" && rq.caller != "qb")
        return kPqstexp.unexpected("CALLER: ", rq.caller, err);
    // A size-only run puts no names on the stack, so there would be nothing to store as elements.
    if (rq.justDoSize && rq.doElements)
        return kPqstexp.internal("E-Do not allow both JustDoSize and DoElements true", err);
    size = 0;
    Evaluation ev(rq, err);
    std::int32_t result = 0;
    const bool ok = ev.run(result);
    errorType = ev.errorType();
    if (ev.reported()) {
        doneOK = false;
        return;
    }
    if (!ok) return;
    size = result;
    doneOK = true;
}

// Rebuilds the text of the codes from stPos to endPos. The length of text on entry is the room
// allowed, and the rest is filled with blanks. firstPos must be the expression's first code and
// singletonOffset the number of singletons before it, or the wrong quoted names appear.
void pqstexp1(std::int64_t firstPos, std::int64_t singletonOffset, std::int64_t stPos, std::int64_t endPos,
              bool& oneSet, std::string& text, ErrMsg& err)
{
    const auto& b = blocks::pqbas1();
    const auto& t = tables::hsinc5();
    const std::size_t room = text.size();
    std::fill(text.begin(), text.end(), ' ');
    oneSet = false;
    std::int64_t k = singletonOffset;
    // Steps over the singletons before the wanted stretch. If one precedes it, k becomes
    // singletonOffset + 1 and the first singleton printed is entry singletonOffset + 2.
    for (std::int64_t p = firstPos; p < stPos; ++p) {
        const std::int32_t code = b.setExpArray(p);
        if (code <= tables::kFirstSingletonCode) ++k;
    }
    std::string out;
    for (std::int64_t p = stPos; p <= endPos; ++p) {
        const std::int32_t code = b.setExpArray(p);
        char c = ' ';
        if (code > 0) {
            out += services::trimmedView(t.stnm(code));
            // Set only for a single set code. A lone singleton or a set in brackets leaves it
            // false and is worded as an expression.
            if (stPos == endPos) oneSet = true;
        } else if (tables::pqintissetop(code, c, err)) {
            if (err.isError()) return kPqstexp1.trace();
            out += c;
        } else {
            ++k;
            out += '"';
            out += services::trimmedView(b.setSingletonArray(k));
            out += '"';
        }
    }
    if (out.size() > room) {
        ErrMsg print;
        services::zvto2("ExpLen=%i, LenOutputString=%i", R"(\x)", "", "", static_cast<std::int32_t>(out.size()),
                        static_cast<std::int32_t>(room), print);
        return kPqstexp1.internal("E-ThisExpression not long enough", err);
    }
    std::copy(out.begin(), out.end(), text.begin());
}

// Reads the counts before the arrays they size: the codes need the total of NTSE, the singleton
// texts that of NSSG. The order of the four arrays is the one pqwrsetexpinfo writes.
void pqrdsetexpinfo(std::int32_t numst, int unit, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    std::string buffer(4, ' ');
    std::int32_t found = 0;
    harray::psfils(unit, "NTSE", buffer, found, err);
    if (kPqrdsetexpinfo.failed(err)) return;
    // A file without the first array is accepted as having no set expressions. The counts are
    // zeroed so that later offset sums work, and both arrays are still allocated, with one entry
    // each.
    if (found == 0) {
        for (std::int32_t s = 1; s <= numst; ++s) {
            b.nTermsSetExp(s) = 0;
            b.numSetSingleton(s) = 0;
        }
        tables::pqasetexparray(1, err);
        if (kPqrdsetexpinfo.failed(err)) return;
        tables::pqasetsingletonarray(1, err);
        if (kPqrdsetexpinfo.failed(err)) return;
        return;
    }
    std::string longName(70, ' ');
    harray::getimc(unit, "NTSE", whole(b.nTermsSetExp), numst, 1, numst, 1, longName, err);
    if (kPqrdsetexpinfo.failed(err)) return;
    std::int64_t total = 0;
    for (std::int32_t s = 1; s <= numst; ++s) total += b.nTermsSetExp(s);
    if (total > kMaxInt32) return kPqrdsetexpinfo.internal("E-Too many set-expression codes", err);
    const auto nterms = static_cast<std::int32_t>(total);
    // At least one entry is allocated even when the total is 0, while the read itself still asks
    // for nterms values.
    tables::pqasetexparray(std::max(nterms, 1), err);
    if (kPqrdsetexpinfo.failed(err)) return;
    harray::getimc(unit, "SXPA", whole(b.setExpArray), std::max(nterms, 1), 1, nterms, 1, longName, err);
    if (kPqrdsetexpinfo.failed(err)) return;
    harray::getimc(unit, "NSSG", whole(b.numSetSingleton), numst, 1, numst, 1, longName, err);
    if (kPqrdsetexpinfo.failed(err)) return;
    total = 0;
    for (std::int32_t s = 1; s <= numst; ++s) total += b.numSetSingleton(s);
    if (total > kMaxInt32) return kPqrdsetexpinfo.internal("E-Too many set-expression singletons", err);
    const auto nsing = static_cast<std::int32_t>(total);
    tables::pqasetsingletonarray(std::max(nsing, 1), err);
    if (kPqrdsetexpinfo.failed(err)) return;
    harray::getcvc(unit, "SSGA", whole(b.setSingletonArray), static_cast<std::int32_t>(kNameLength), 1, nsing,
                   static_cast<std::int32_t>(kNameLength), longName, err);
    if (kPqrdsetexpinfo.failed(err)) return;
}

void pqwrsetexpinfo(std::int32_t numst, int unit, ErrMsg& err)
{
    const auto& b = blocks::pqbas1();
    // The number of entries before set numst + 1 is the total over sets 1 to numst, so counts of
    // 5, 0 and 3 give 8. Checking the totals against the array sizes first ensures that nothing is
    // written when they disagree.
    const std::int64_t nterms = tables::setExpCodesBefore(numst + 1);
    const std::int64_t nsing = tables::setExpSingletonsBefore(numst + 1);
    if (nterms > b.dimSetExpArray || nsing > b.dimSetSingletonArray)
        return kPqwrsetexpinfo.internal("E-Set-expression counts exceed their arrays", err);
    harray::putiv(unit, "NTSE", whole(b.nTermsSetExp), 1, numst, 1, "NTermsSetExp", err);
    if (kPqwrsetexpinfo.failed(err)) return;
    harray::putiv(unit, "SXPA", whole(b.setExpArray), 1, static_cast<std::int32_t>(nterms), 1, "SetExpArray", err);
    if (kPqwrsetexpinfo.failed(err)) return;
    harray::putiv(unit, "NSSG", whole(b.numSetSingleton), 1, numst, 1, "NumSetSingleton", err);
    if (kPqwrsetexpinfo.failed(err)) return;
    harray::putcv(unit, "SSGA", whole(b.setSingletonArray), static_cast<std::int32_t>(kNameLength), 1,
                  static_cast<std::int32_t>(nsing), static_cast<std::int32_t>(kNameLength), "SetSingletonArray", err);
    if (kPqwrsetexpinfo.failed(err)) return;
}

}  // namespace sets
