/*
 * Evaluates array assignments and quotients described as small expression trees, one target
 * element at a time. The sum and term operators build an Expr, and assign() or quotient() compiles
 * it into a Formula by binding each coefficient to its storage, loop variables and subset chain.
 * Whatever does not fit is recorded in a Checks object, which keeps the first failure and turns it
 * into a message in passed(). Formula::run() then loops over the target's letters, taking sums
 * from their last value where nothing they read has changed, and walking by fixed strides where no
 * subset mapping intervenes. The target must be bound before the expressions, since they look up
 * its letters and are checked against its extents.
 */
#include "programs/tessaly/formulakit.hpp"

#include <cmath>
#include <string>

#include "programs/tessaly/storage.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tessaly::kit {

// ---- Subsets -------------------------------------------------------------

SubsetSets subsetSets(std::int32_t subset)
{
    // Small set and big set of the subsets the formulas map through.
    switch (subset) {
    case 1: return {3, 2};
    case 2: return {4, 2};
    case 3: return {2, 7};
    case 4: return {5, 7};
    case 5: return {6, 8};
    case 6: return {2, 8};
    case 7: return {8, 9};
    case 9: return {7, 9};
    // Rows join into chains when one row's big set is another's small set: subset 10 takes set 10
    // into set 6, and subset 5 takes set 6 into set 8, so the chain 5, 10 indexes an array over
    // set 8 by an element of set 10.
    case 10: return {10, 6};
    case 11: return {11, 6};
    case 12: return {12, 6};
    case 13: return {13, 7};
    case 18: return {31, 28};
    default: return {};
    }
}

// ---- Entry checks --------------------------------------------------------

driver::ViewExtent Checks::extent(std::int32_t csno, int dim)
{
    // dim counts from 1. A dimension beyond the rank gets set 0 and fixed size 1, so a coefficient
    // of rank 2 can still be described by four extents.
    const driver::CoefficientShape& s = storage().shape(csno);
    if (dim > s.rank) return {0, 1};
    const driver::Extent e = s.extents[static_cast<std::size_t>(dim - 1)];
    return {e.set, e.fixed};
}

services::FArray<float>& Checks::array(std::int32_t csno) { return storage().real(csno); }

// The first failure wins: later ones are often consequences of it, and the message should name the
// cause. detail has a meaning for Failure::outside alone.
void Checks::fail(Failure f, std::int32_t number, std::int32_t detail)
{
    if (failure_ != Failure::none) return;
    failure_ = f;
    number_ = number;
    detail_ = detail;
}

void Checks::coefficientMisfit(std::int32_t csno)
{
    fail(storage().allocated(csno) ? Failure::smaller : Failure::unallocated, csno);
}

// Silent when the checks are inactive, so a statement that is not active reports no misfit.
void Checks::formulaMisfit(std::int32_t csno)
{
    if (active_) fail(Failure::formula, csno);
}

// Tests all slots of a subset before a formula maps through it. The returned Map is the same
// whether or not the test succeeds; the outcome lies in failure_, so it must be read through
// passed().
Map Checks::map(std::int32_t subset)
{
    if (!active_) return Map{subset};
    const SubsetSets ss = subsetSets(subset);
    if (ss.small == 0) {
        // Detail 0 means the subset is not in the table at all; a bad element is reported with its
        // position, which starts at 1. passed() picks its wording by this.
        fail(Failure::outside, subset, 0);
        return Map{subset};
    }
    const std::int64_t count = n(ss.small);
    // With an empty small set there is nothing to map, so a subset without slots is no error here.
    if (count == 0) return Map{subset};
    const std::int32_t start = tables::hsinc5().ssmpst(subset);
    const auto& store = tables::hsinc6().ssmp;
    // The slots run from start to start + count - 1. With start 5 and count 3 they are 5, 6 and 7,
    // so the store needs at least 7 elements.
    if (start < 1 || start - 1 + count > store.size()) {
        fail(Failure::noSlots, subset);
        return Map{subset};
    }
    const std::int64_t big = n(ss.big);
    for (std::int64_t x = 1; x <= count; ++x) {
        const std::int32_t p = store(start + x - 1);
        // A slot holds a position in the big set, counted from 1. Anything else would later index
        // outside the array.
        if (p < 1 || p > big) {
            fail(Failure::outside, subset, static_cast<std::int32_t>(x));
            break;
        }
    }
    return Map{subset};
}

// Turns the recorded failure into an internal error in err and returns false; without a failure
// err is left alone. number_ is a coefficient for the first three failures and a subset for the
// last two.
bool Checks::passed(ErrMsg& err) const
{
    const std::string c = std::to_string(number_);
    switch (failure_) {
    case Failure::none: return true;
    case Failure::unallocated: trace_.internal("E-Array of coefficient " + c + " is not allocated", err); break;
    case Failure::smaller:
        trace_.internal("E-Array of coefficient " + c + " is smaller than its sets", err);
        break;
    case Failure::formula:
        trace_.internal("E-Indices of coefficient " + c + " do not fit its sets", err);
        break;
    case Failure::noSlots: trace_.internal("E-Subset " + c + " has no mapping slots", err); break;
    case Failure::outside:
        trace_.internal(detail_ == 0 ? "E-Subset " + c + " is not one this formula maps through"
                                     : "E-Subset " + c + " maps element " + std::to_string(detail_) +
                                           " outside set " + std::to_string(subsetSets(number_).big),
                        err);
        break;
    }
    return false;
}

// ---- Expressions ---------------------------------------------------------

namespace {

// Flattens a term into a piece of a sum's body, dropping its subtract flag and constant value. A
// sum inside a sum keeps just its letters and its one element, which limits nesting to two levels.
Piece piece(const Term& t)
{
    Piece p;
    switch (t.kind) {
    case TermKind::element: p.kind = TermKind::element; p.a = t.a; break;
    case TermKind::product: p.kind = TermKind::product; p.a = t.a; p.b = t.b; break;
    case TermKind::sum:
        // Only a sum of one element stands inside another sum.
        if (t.body[0].kind == TermKind::element && t.body[1].kind == TermKind::none) {
            p.kind = TermKind::sum;
            p.a = t.body[0].a;
            p.over = t.over;
        } else {
            p.kind = TermKind::constant;   // refused when the formula is made
        }
        break;
    case TermKind::constant: p.kind = TermKind::constant; break;   // likewise
    case TermKind::none: break;
    }
    return p;
}

// Works on its own copy of e and returns it, so chained + and - build the expression from left to
// right. Once full, the count stays at kMaxTerms + 1 however many terms follow, and compile()
// refuses that count.
Expr append(Expr e, const Term& t, bool subtract)
{
    if (e.count < Expr::kMaxTerms) {
        Term& x = e.terms[static_cast<std::size_t>(e.count++)];
        x = t;
        x.subtract = subtract;
    } else {
        e.count = Expr::kMaxTerms + 1;   // refused when the formula is made
    }
    return e;
}

}  // namespace

Term sum(std::string_view over, const Term& p1, const Term& p2, const Term& p3)
{
    Term t;
    t.kind = TermKind::sum;
    t.over = over;
    t.body = {piece(p1), piece(p2), piece(p3)};
    return t;
}

Expr operator+(Expr e, const Term& t) { return append(std::move(e), t, false); }
Expr operator-(Expr e, const Term& t) { return append(std::move(e), t, true); }

namespace {

// These limits hold for one formula. kMaxBound counts each mention of an element, target and
// condition included, so a coefficient named twice takes two entries.
constexpr int kMaxBound = 24;
constexpr int kMaxSums = 12;
// Loop variables of the target and of all sums together: a sum's variables are not given back when
// it ends.
constexpr int kMaxSlots = 16;
constexpr int kMaxRank = 4;

// One element a formula reads or writes, made ready: its view, the loop
// variable of each argument, and the chain on its first argument (outer
// subset first).
struct Bound {
    // The view serves for its extents while the formula is made ready; elements are reached
    // through base and stride.
    View<4> v;
    std::int32_t csno = 0;
    // Points into the coefficient's storage from bind() on, so the array must not be reallocated
    // before run() is done.
    float* base = nullptr;                                  // the array's first element
    std::int64_t capacity = 0;                              // its elements
    // With extents 3, 5 and 2 the strides are 1, 3, 15 and 30: the first argument varies fastest.
    std::array<std::int64_t, kMaxRank> stride{};            // of each argument, the first 1
    // Arguments beyond the rank stay at -1, which ends the walk in offset().
    std::array<std::int32_t, kMaxRank> slot{-1, -1, -1, -1};
    std::array<std::int32_t, 3> chain{};
    int chainLength = 0;
};

// a and b index bound_, sum indexes sums_; -1 means not used. CTerm follows the same convention.
struct CPiece {
    TermKind kind = TermKind::none;
    int a = -1;
    int b = -1;
    int sum = -1;
};

struct CSum {
    // The sum's letters take consecutive slots from here, because they are pushed before anything
    // in the body is compiled. Its own variables can therefore be told by a range test.
    int firstSlot = 0;
    int letters = 0;
    // The innermost letter walks each element of the body by a fixed step
    // (no piece maps it through a subset or is itself a sum): the steps of
    // the pieces' first and second elements.
    bool strided = false;
    std::array<std::int64_t, 3> stepA{};
    std::array<std::int64_t, 3> stepB{};
    std::array<std::int64_t, kMaxRank> extent{};
    std::array<CPiece, 3> body{};
    // The loop variables outside the sum that it reads: while they keep
    // their values, so does the sum.
    std::array<int, kMaxSlots> key{};
    int keyLength = 0;
    std::array<std::int32_t, kMaxSlots> keyValue{};
    // False when the sum reads the target's own coefficient, directly or through an inner sum:
    // elements are written while the loops run, so an earlier value could be stale.
    bool keeps = true;
    bool valid = false;
    float value = 0.0f;
};

struct CTerm {
    TermKind kind = TermKind::none;
    bool subtract = false;
    int a = -1;
    int b = -1;
    int sum = -1;
    float value = 0.0f;
};

struct CExpr {
    std::array<CTerm, Expr::kMaxTerms> terms{};
    int count = 0;
};

// A formula made ready for its loops: the target, its loop letters, the
// expressions, the condition.  Anything the formula's letters or chains do
// not fit is reported through the checks, before any element is computed.
class Formula {
public:
    // With inactive checks nothing is prepared: target_ stays -1, and expression() and condition()
    // return early.
    Formula(Checks& checks, const At& target, std::string_view loops) : checks_(checks)
    {
        targetCsno_ = target.csno;
        if (checks_.active()) prepare(target, loops);
    }

    // Index 0 is the value or the numerator, 1 the denominator.
    void expression(const Expr& e, int which) { compile(e, exprs_[which]); }
    void condition(const Where& w)
    {
        // Without a condition where_ stays -1, which holds() takes as true for every element.
        if (!checks_.active() || !w.given) return;
        cmp_ = w.cmp;
        where_ = bind(w.a);
    }
    void quotient(Rule rule, Record record)
    {
        divides_ = true;
        rule_ = rule;
        record_ = record;
    }

    // Must follow expression(), condition() and quotient(), because prepareSteps() collects the
    // elements they bound.
    void run(Divisions& div)
    {
        div_ = &div;
        prepareSteps();
        loop(0);
    }

private:
    struct ScopeEntry {
        char letter = 0;
        int slot = 0;
        std::int64_t extent = -1;
    };

    // The target's letters become the loop variables, in the loop order.
    void prepare(const At& target, std::string_view loops)
    {
        const std::string_view letters = target.letters;
        if (letters.size() > static_cast<std::size_t>(kMaxRank)) return misfit(target.csno);
        for (std::size_t k = 0; k < letters.size(); ++k) {
            // A repeated letter is refused: in "ii" the second i is found at position 0, not 1.
            if (letters.find(letters[k]) != k) return misfit(target.csno);
            push(letters[k]);
        }
        // Binding the target first fixes the extent of each of its letters; later elements are
        // measured against these.
        target_ = bind(target);
        if (target_ < 0) return;
        targetLetters_ = letters;
        const driver::CoefficientShape& shape = storage().shape(target.csno);
        for (std::size_t k = 0; k < letters.size(); ++k) {
            std::int32_t set = shape.extents[k].set;
            // With a chain the first letter runs over the small set of the innermost subset, not
            // over the array's own set. For the chain 5, 10 that is set 10, and this is the set
            // recorded with a refused division.
            if (k == 0 && bound_[target_].chainLength > 0)
                set = subsetSets(bound_[target_].chain[static_cast<std::size_t>(bound_[target_].chainLength - 1)]).small;
            targetSet_[k] = set;
        }
        // The loop order: given, or the target's letters, the last outermost.
        std::string order(loops);
        // For a target with letters "ij" this gives "ji": j is the outer loop and i the inner one,
        // so the first argument, whose stride is 1, varies fastest.
        if (order.empty()) order.assign(letters.rbegin(), letters.rend());
        if (order.size() != letters.size()) return misfit(target.csno);
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t at = letters.find(order[k]);
            if (at == std::string_view::npos) return misfit(target.csno);
            // This is a position in scope_, not a slot; loop() and prepareSteps() look the slot up
            // through it.
            loopSlot_[k] = static_cast<int>(at);
            loopExtent_[k] = scope_[at].extent;
        }
        loops_ = static_cast<int>(order.size());
    }

    // A formula whose letters or chains do not fit its arrays: named by the
    // array, or by the target where no array is at fault.
    void misfit(std::int32_t csno) { checks_.formulaMisfit(csno != 0 ? csno : targetCsno_); }

    // A new loop variable for `letter`, hiding any outer one of that name.
    void push(char letter)
    {
        if (slots_ == kMaxSlots) return misfit(0);
        // The slot is new even where the scope position is reused. After a target "i" in slot 0,
        // two successive sums over "j" both sit at position 1 but use slots 1 and 2, so neither
        // disturbs the other's variable.
        scope_[static_cast<std::size_t>(depth_++)] = {letter, slots_++, -1};
    }

    // The innermost letter of that name, or -1.
    int find(char letter) const
    {
        // Searching from the inside out lets a sum's letter hide the target's. The result is a
        // position in scope_.
        for (int k = depth_ - 1; k >= 0; --k)
            if (scope_[static_cast<std::size_t>(k)].letter == letter) return k;
        return -1;
    }

    // Makes an element ready: its view (checked against its array), its
    // letters against the loop variables in scope, its chain.
    int bind(const At& a)
    {
        // Returns an index into bound_, or -1 after recording a misfit. A number outside the table
        // cannot name an array, so the target is named instead.
        if (a.csno < 1 || a.csno > kNumCoefficients || nBound_ == kMaxBound) {
            misfit(a.csno < 1 || a.csno > kNumCoefficients ? 0 : a.csno);
            return -1;
        }
        const driver::CoefficientShape& shape = storage().shape(a.csno);
        if (shape.type != driver::ElementType::real || static_cast<int>(a.letters.size()) != shape.rank ||
            shape.rank > kMaxRank) {
            misfit(a.csno);
            return -1;
        }
        // The entry is filled in place, but nBound_ advances only at the end, so a failed bind
        // does not use up an entry.
        Bound& b = bound_[static_cast<std::size_t>(nBound_)];
        b.v = checks_.view<4>(a.csno);
        b.csno = a.csno;
        auto& array = storage().real(a.csno);
        b.base = array.data();
        b.capacity = array.size();
        for (int d = 0; d < kMaxRank; ++d)
            b.stride[static_cast<std::size_t>(d)] = d == 0 ? 1 : b.stride[static_cast<std::size_t>(d - 1)] * b.v.extent(d);
        b.chainLength = 0;
        // Unused chain places hold 0 and are dropped, which leaves the subsets in front, outermost
        // first.
        for (std::int32_t s : a.chain)
            if (s != 0) b.chain[static_cast<std::size_t>(b.chainLength++)] = s;
        // Each subset's big set is the small set of the subset outside it,
        // the outermost one's the array's own first set.
        for (int k = 0; k < b.chainLength; ++k) {
            const std::int32_t s = b.chain[static_cast<std::size_t>(k)];
            const SubsetSets ss = subsetSets(s);
            (void)checks_.map(s);
            if (ss.small == 0) return -1;
            // For an array over set 8 with chain 5, 10: subset 5 has big set 8, which matches the
            // array, and subset 10 has big set 6, which matches the small set of subset 5. In the
            // order 10, 5 the first test already fails, 6 against 8.
            const std::int32_t outer = k == 0 ? shape.extents[0].set
                                              : subsetSets(b.chain[static_cast<std::size_t>(k - 1)]).small;
            if (ss.big != outer) {
                misfit(a.csno);
                return -1;
            }
        }
        for (int d = 0; d < shape.rank; ++d) {
            const int at = find(a.letters[static_cast<std::size_t>(d)]);
            if (at < 0) {
                misfit(a.csno);
                return -1;
            }
            ScopeEntry& e = scope_[static_cast<std::size_t>(at)];
            // The largest index this argument admits: the size of the innermost subset's small set
            // for a chained first argument, else the array's extent.
            const std::int64_t room =
                d == 0 && b.chainLength > 0
                    ? n(subsetSets(b.chain[static_cast<std::size_t>(b.chainLength - 1)]).small)
                    : b.v.extent(d + 1);
            // The first element to use a letter fixes its extent; others need at least that much
            // room. If i was fixed at 5, an argument of extent 7 is accepted and one of extent 4
            // refused, so no loop value leaves an array bound here.
            if (e.extent < 0) e.extent = room;
            if (e.extent > room) {
                misfit(a.csno);
                return -1;
            }
            b.slot[static_cast<std::size_t>(d)] = e.slot;
        }
        return nBound_++;
    }

    // Binds the terms in order. A failed bind leaves -1 in the term and the misfit in the checks;
    // compiling goes on, but the first failure stays the one reported.
    void compile(const Expr& e, CExpr& c)
    {
        if (!checks_.active()) return;
        if (e.count < 1 || e.count > Expr::kMaxTerms) return misfit(0);
        c.count = e.count;
        for (int k = 0; k < e.count; ++k) {
            const Term& t = e.terms[static_cast<std::size_t>(k)];
            CTerm& x = c.terms[static_cast<std::size_t>(k)];
            x.kind = t.kind;
            x.subtract = t.subtract;
            switch (t.kind) {
            case TermKind::element: x.a = bind(t.a); break;
            case TermKind::product:
                x.a = bind(t.a);
                x.b = bind(t.b);
                break;
            case TermKind::constant: x.value = t.value; break;
            case TermKind::sum: x.sum = compileSum(t.over, t.body); break;
            case TermKind::none: misfit(0); break;
            }
        }
    }

    int compileSum(std::string_view over, const std::array<Piece, 3>& body)
    {
        // The room for all letters is tested before the first push, so push() cannot run out of
        // slots halfway through a sum.
        if (nSums_ == kMaxSums || over.empty() || over.size() > static_cast<std::size_t>(kMaxRank) ||
            slots_ + static_cast<int>(over.size()) > kMaxSlots) {
            misfit(0);
            return -1;
        }
        // The index is taken before the body is compiled, so an inner sum gets a later one. The
        // reference s stays good meanwhile because sums_ is a fixed array that does not move.
        const int index = nSums_++;
        CSum& s = sums_[static_cast<std::size_t>(index)];
        const int outerDepth = depth_;
        s.firstSlot = slots_;
        s.letters = static_cast<int>(over.size());
        for (char letter : over) push(letter);
        for (std::size_t k = 0; k < body.size(); ++k) {
            const Piece& p = body[k];
            CPiece& c = s.body[k];
            c.kind = p.kind;
            switch (p.kind) {
            case TermKind::element: c.a = bind(p.a); break;
            case TermKind::product:
                c.a = bind(p.a);
                c.b = bind(p.b);
                break;
            // The inner sum is compiled as a body of one element, while the outer letters are
            // still in scope for it.
            case TermKind::sum: c.sum = compileSum(p.over, {Piece{TermKind::element, p.a, {}, {}}, Piece{}, Piece{}}); break;
            case TermKind::none:
                if (k == 0) misfit(0);
                break;
            default: misfit(0); break;
            }
        }
        for (int k = 0; k < s.letters; ++k) {
            const ScopeEntry& e = scope_[static_cast<std::size_t>(outerDepth + k)];
            // A letter that no element uses has no extent: a sum over "j" whose body never
            // mentions j is refused rather than given a guessed count.
            if (e.extent < 0) misfit(0);
            s.extent[static_cast<std::size_t>(k)] = e.extent < 0 ? 0 : e.extent;
        }
        // Takes the sum's letters out of scope, so that the next term sees the outer letters
        // again. It must come after the extents are read; slots_ is deliberately not lowered.
        depth_ = outerDepth;
        // The sum's key: every loop variable it reads that is not its own.
        auto addKey = [&](int slot) {
            // Also filters the keys passed up by inner sums, which may name this sum's own
            // letters.
            if (slot >= s.firstSlot && slot < s.firstSlot + s.letters) return;
            for (int k = 0; k < s.keyLength; ++k)
                if (s.key[static_cast<std::size_t>(k)] == slot) return;
            if (s.keyLength < kMaxSlots) s.key[static_cast<std::size_t>(s.keyLength++)] = slot;
        };
        auto addBound = [&](int b) {
            if (b < 0) return;
            const Bound& x = bound_[static_cast<std::size_t>(b)];
            // Coefficients are compared, not elements, so reading any element of the target's
            // array turns reuse off.
            if (target_ >= 0 && x.csno == bound_[static_cast<std::size_t>(target_)].csno) s.keeps = false;
            for (int slot : x.slot)
                if (slot >= 0) addKey(slot);
        };
        for (const CPiece& c : s.body) {
            addBound(c.a);
            addBound(c.b);
            if (c.sum >= 0) {
                const CSum& inner = sums_[static_cast<std::size_t>(c.sum)];
                if (!inner.keeps) s.keeps = false;
                for (int k = 0; k < inner.keyLength; ++k) addKey(inner.key[static_cast<std::size_t>(k)]);
            }
        }
        // The innermost letter's step through each element, unless a piece
        // maps it through a subset or is a sum.
        const int innermost = s.firstSlot + s.letters - 1;
        // Yields the offset change when the innermost letter goes up by one. An element without
        // that letter gives 0; one using it twice adds both strides, so x(j,j) with first extent 3
        // steps by 1 + 3 = 4.
        auto step = [&](int b, std::int64_t& out) {
            if (b < 0) return false;
            const Bound& x = bound_[static_cast<std::size_t>(b)];
            out = 0;
            for (int d = 0; d < kMaxRank; ++d) {
                if (x.slot[static_cast<std::size_t>(d)] != innermost) continue;
                // The positions a subset maps to need not be evenly spaced, so there is no fixed
                // step.
                if (d == 0 && x.chainLength > 0) return false;
                out += x.stride[static_cast<std::size_t>(d)];
            }
            return true;
        };
        s.strided = s.body[0].kind != TermKind::none;
        for (std::size_t k = 0; k < s.body.size(); ++k) {
            const CPiece& c = s.body[k];
            if (c.kind == TermKind::none) continue;
            if (c.kind == TermKind::element) s.strided = s.strided && step(c.a, s.stepA[k]);
            else if (c.kind == TermKind::product) s.strided = s.strided && step(c.a, s.stepA[k]) && step(c.b, s.stepB[k]);
            else s.strided = false;
        }
        return index;
    }

    // ---- Evaluation ----

    // The offset of bound b's element at the present loop values.  The
    // checks made when the formula was made keep it inside the array; a
    // bounds-checked build tests it again.
    std::int64_t offset(int b) const
    {
        // With strides 1 and 3, the element (2,4) has offset 1 * 1 + 3 * 3 = 10.
        const Bound& x = bound_[static_cast<std::size_t>(b)];
        std::int64_t off = 0;
        for (int d = 0; d < kMaxRank; ++d) {
            const int slot = x.slot[static_cast<std::size_t>(d)];
            if (slot < 0) break;
            std::int32_t i = var_[static_cast<std::size_t>(slot)];
            // The chain is applied from its last subset to its first: for 5, 10 the loop value is
            // an element of set 10, subset 10 turns it into one of set 6, and subset 5 into one of
            // set 8.
            if (d == 0)
                for (int k = x.chainLength - 1; k >= 0; --k) i = driver::subsetMap(x.chain[static_cast<std::size_t>(k)], i);
            off += (i - 1) * x.stride[static_cast<std::size_t>(d)];
        }
        services::checkIndex("formula element", off + 1, 1, x.capacity);
        return off;
    }

    float& at(int b)
    {
        const Bound& x = bound_[static_cast<std::size_t>(b)];
        // Elements inside sums keep step -1, so even during a stepped loop their offsets are
        // worked out afresh from the loop variables.
        if (stepping_ && step_[static_cast<std::size_t>(b)] >= 0) {
            const std::int64_t off = current_[static_cast<std::size_t>(b)];
            services::checkIndex("formula element", off + 1, 1, x.capacity);
            return x.base[off];
        }
        return x.base[offset(b)];
    }

    // The elements the expressions, the condition and the target read
    // directly (not inside a sum) walk the innermost loop by fixed steps,
    // unless one of them maps that loop's index through a subset.
    void prepareSteps()
    {
        // -1 marks an element that is not stepped; 0 is a real step, for an element that does not
        // depend on the innermost loop.
        step_.fill(-1);
        stepped_ = false;
        if (loops_ == 0 || target_ < 0) return;
        const int innermost = scope_[static_cast<std::size_t>(loopSlot_[static_cast<std::size_t>(loops_ - 1)])].slot;
        bool ok = true;
        auto add = [&](int b) {
            if (b < 0 || step_[static_cast<std::size_t>(b)] >= 0) return;
            const Bound& x = bound_[static_cast<std::size_t>(b)];
            std::int64_t st = 0;
            for (int d = 0; d < kMaxRank; ++d) {
                if (x.slot[static_cast<std::size_t>(d)] != innermost) continue;
                // One mapped element switches stepping off for the whole formula, not just for
                // itself.
                if (d == 0 && x.chainLength > 0) ok = false;
                st += x.stride[static_cast<std::size_t>(d)];
            }
            step_[static_cast<std::size_t>(b)] = st;
            direct_[static_cast<std::size_t>(nDirect_++)] = b;
        };
        nDirect_ = 0;
        add(target_);
        add(where_);
        for (const CExpr& e : exprs_)
            for (int k = 0; k < e.count; ++k) {
                add(e.terms[static_cast<std::size_t>(k)].a);
                add(e.terms[static_cast<std::size_t>(k)].b);
            }
        stepped_ = ok;
        if (!ok) step_.fill(-1);
    }

    // The innermost loop by steps: the offsets at its first value, then one
    // step an element.
    void steppedLoop(std::size_t slot, std::int64_t count)
    {
        if (count < 1) return;
        // offset() reads the loop variable, so it must be 1 before the starting offsets are taken.
        // They are taken anew for each round of the outer loops.
        var_[slot] = 1;
        for (int k = 0; k < nDirect_; ++k) {
            const auto b = static_cast<std::size_t>(direct_[static_cast<std::size_t>(k)]);
            current_[b] = offset(static_cast<int>(b));
        }
        stepping_ = true;
        for (std::int64_t v = 1; v <= count; ++v) {
            // The direct elements no longer need the variable, but sums, their keys and the
            // indices of a refused division still read it.
            var_[slot] = static_cast<std::int32_t>(v);
            element();
            for (int k = 0; k < nDirect_; ++k) {
                const auto b = static_cast<std::size_t>(direct_[static_cast<std::size_t>(k)]);
                // After the last value the offsets have moved one step too far; they are plain
                // numbers and are not used again before being recomputed.
                current_[b] += step_[b];
            }
        }
        stepping_ = false;
    }

    // The innermost level of a strided sum: each piece's elements from
    // the first value of the letter on, by their steps.
    float stridedLevel(const CSum& s, std::size_t slot, std::int64_t count)
    {
        float t = 0.0f;
        // Must precede the calls of at(): with no values there may be no first element to refer
        // to.
        if (count < 1) return t;
        // The variable stays at 1 from here on. That is enough because a strided body holds no
        // inner sum that would read it.
        var_[slot] = 1;
        std::array<const float*, 3> a{};
        std::array<const float*, 3> b{};
        int pieces = 0;
        for (const CPiece& p : s.body) {
            if (p.kind == TermKind::none) break;
            const auto k = static_cast<std::size_t>(pieces++);
            a[k] = &at(p.a);
            if (p.kind == TermKind::product) b[k] = &at(p.b);
        }
        if (pieces == 1 && s.body[0].kind == TermKind::element) {
            const std::int64_t step = s.stepA[0];
            for (std::int64_t v = 0; v < count; ++v) t = t + a[0][v * step];
            return t;
        }
        // All pieces of one value are added before the next value, the same order as in level().
        // Single precision rounds at each addition, so another order could change the result.
        for (std::int64_t v = 0; v < count; ++v)
            for (int k = 0; k < pieces; ++k) {
                const auto j = static_cast<std::size_t>(k);
                const float x = a[j][v * s.stepA[j]];
                t = t + (s.body[j].kind == TermKind::product ? x * b[j][v * s.stepB[j]] : x);
            }
        return t;
    }

    float pieceValue(const CPiece& p)
    {
        switch (p.kind) {
        case TermKind::element: return at(p.a);
        case TermKind::product: return at(p.a) * at(p.b);
        case TermKind::sum: return sumValue(p.sum);
        default: return 0.0f;
        }
    }

    // Each letter has its own subtotal, started at zero. With extents 2 and 3, two inner subtotals
    // of three values each are formed and then added; this is not one running total over six.
    float level(const CSum& s, int k)
    {
        float t = 0.0f;
        const auto slot = static_cast<std::size_t>(s.firstSlot + k);
        const std::int64_t count = s.extent[static_cast<std::size_t>(k)];
        if (s.strided && k + 1 == s.letters) return stridedLevel(s, slot, count);
        for (std::int64_t v = 1; v <= count; ++v) {
            var_[slot] = static_cast<std::int32_t>(v);
            if (k + 1 < s.letters) {
                t = t + level(s, k + 1);
                continue;
            }
            for (const CPiece& p : s.body)
                if (p.kind != TermKind::none) t = t + pieceValue(p);
        }
        return t;
    }

    float sumValue(int index)
    {
        CSum& s = sums_[static_cast<std::size_t>(index)];
        // For a sum over k of a(i,k) the key is i alone: with j as the inner loop the sum is
        // computed once for each i and reused for every j. An empty key matches at once, so such a
        // sum is computed a single time.
        if (s.keeps && s.valid) {
            bool same = true;
            for (int k = 0; k < s.keyLength && same; ++k)
                same = s.keyValue[static_cast<std::size_t>(k)] == var_[static_cast<std::size_t>(s.key[static_cast<std::size_t>(k)])];
            if (same) return s.value;
        }
        s.value = level(s, 0);
        // The key values are stored after the evaluation, which changes only the sum's own
        // variables and those of inner sums, not the ones in the key.
        for (int k = 0; k < s.keyLength; ++k)
            s.keyValue[static_cast<std::size_t>(k)] = var_[static_cast<std::size_t>(s.key[static_cast<std::size_t>(k)])];
        s.valid = true;
        return s.value;
    }

    float termValue(const CTerm& t)
    {
        switch (t.kind) {
        case TermKind::element: return at(t.a);
        case TermKind::product: return at(t.a) * at(t.b);
        case TermKind::constant: return t.value;
        case TermKind::sum: return sumValue(t.sum);
        default: return 0.0f;
        }
    }

    // Terms are combined strictly from left to right in single precision; the first is the
    // starting value.
    float value(const CExpr& e)
    {
        float v = termValue(e.terms[0]);
        for (int k = 1; k < e.count; ++k) {
            const CTerm& t = e.terms[static_cast<std::size_t>(k)];
            v = t.subtract ? v - termValue(t) : v + termValue(t);
        }
        return v;
    }

    float divide(float a, float b)
    {
        // A NaN divisor differs from zero and is divided by as usual; positive and negative zero
        // go to the rule.
        if (b != 0.0f) return a / b;
        // The refused division's indices: the target's arguments.
        std::array<driver::ActiveIndex, kMaxRank> ix{};
        // Unless the target is to be recorded, no indices are passed. prepare() admits at most
        // four letters, so the default case below means four.
        const std::size_t count = record_ == Record::target ? targetLetters_.size() : 0;
        for (std::size_t k = 0; k < count; ++k)
            ix[k] = {targetLetters_.substr(k, 1), targetSet_[k], var_[static_cast<std::size_t>(scope_[k].slot)]};
        auto rule = [&](driver::ActiveIndices at) {
            return rule_ == Rule::strict ? div_->strict(a, b, at) : div_->noZeroDivisor(a, b, at);
        };
        switch (count) {
        case 0: return rule({});
        case 1: return rule({ix[0]});
        case 2: return rule({ix[0], ix[1]});
        case 3: return rule({ix[0], ix[1], ix[2]});
        default: return rule({ix[0], ix[1], ix[2], ix[3]});
        }
    }

    bool holds()
    {
        // The test for nonzero lets a NaN through, since NaN differs from 0, while the other two
        // refuse it.
        if (where_ < 0) return true;
        const float c = at(where_);
        switch (cmp_) {
        case Cmp::nonzero: return c != 0.0f;
        // Quiet: a NaN fails the test without raising the invalid flag,
        // which the check after the calculation would take for an error.
        case Cmp::positive: return std::isgreater(c, 0.0f);
        case Cmp::zero: return c == 0.0f;
        }
        return false;
    }

    // An element that fails the condition keeps its old value, and its expressions, divisions
    // included, are not evaluated. The value is complete before the target is written, so an
    // expression may read the element it replaces.
    void element()
    {
        if (!holds()) return;
        const float v = divides_ ? divide(value(exprs_[0]), value(exprs_[1])) : value(exprs_[0]);
        at(target_) = v;
    }

    void loop(int k)
    {
        // A scalar target has no loops, so the element is computed exactly once.
        if (k == loops_) return element();
        const auto slot = static_cast<std::size_t>(scope_[static_cast<std::size_t>(loopSlot_[static_cast<std::size_t>(k)])].slot);
        const std::int64_t count = loopExtent_[static_cast<std::size_t>(k)];
        if (stepped_ && k + 1 == loops_) return steppedLoop(slot, count);
        for (std::int64_t v = 1; v <= count; ++v) {
            var_[slot] = static_cast<std::int32_t>(v);
            loop(k + 1);
        }
    }

    Checks& checks_;
    std::int32_t targetCsno_ = 0;
    std::array<ScopeEntry, kMaxSlots> scope_{};
    // depth_ falls back when a sum ends, slots_ only grows; together they give scope positions and
    // loop variables.
    int depth_ = 0;
    int slots_ = 0;
    std::array<std::int32_t, kMaxSlots> var_{};
    std::array<Bound, kMaxBound> bound_{};
    int nBound_ = 0;
    std::array<CSum, kMaxSums> sums_{};
    int nSums_ = 0;
    std::array<CExpr, 2> exprs_{};
    int target_ = -1;
    // A view of the target's letters, read again by divide(), so the text must outlive run().
    std::string_view targetLetters_;
    std::array<std::int32_t, kMaxRank> targetSet_{};
    std::array<int, kMaxRank> loopSlot_{};
    std::array<std::int64_t, kMaxRank> loopExtent_{};
    int loops_ = 0;
    int where_ = -1;
    Cmp cmp_ = Cmp::nonzero;
    bool divides_ = false;
    Rule rule_ = Rule::strict;
    Record record_ = Record::target;
    Divisions* div_ = nullptr;
    // The innermost loop by steps (prepareSteps).
    bool stepped_ = false;
    // True only inside steppedLoop(), the one place where current_ is up to date.
    bool stepping_ = false;
    std::array<std::int64_t, kMaxBound> step_{};
    std::array<std::int64_t, kMaxBound> current_{};
    std::array<int, kMaxBound> direct_{};
    int nDirect_ = 0;
};

}  // namespace

// The formula is made ready before routine() is called, and checks carries any misfit into it. The
// empty loop order makes the target's last letter the outermost loop.
void assign(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, At x, const Expr& value, Where cond)
{
    Checks checks(s, doSkip);
    Formula f(checks, x, {});
    f.expression(value, 0);
    f.condition(cond);
    routine(s, unit, doSkip, err, checks, [&](Divisions& div) { f.run(div); });
}

void quotient(FormulaStatement s, int unit, char doSkip, ErrMsg& err, At x, const Expr& num, const Expr& den,
              Rule rule, Where cond, std::string_view loops, Record record)
{
    // s is passed by value, so the caller's statement is unchanged. The flag is set first because
    // both the checks and routine() receive s.
    s.divides = true;
    Checks checks(s, doSkip);
    Formula f(checks, x, loops);
    f.expression(num, 0);
    f.expression(den, 1);
    f.condition(cond);
    f.quotient(rule, record);
    routine(s, unit, doSkip, err, checks, [&](Divisions& div) { f.run(div); });
}

}  // namespace tessaly::kit
