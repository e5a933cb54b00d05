// The pieces tessaly's model formula routines are written with.
//
// Most formulas are one line: the written element, its value as an
// expression of array elements, and for a quotient the divisor and the
// zero-divisor rule.  An element names its coefficient and one letter per
// argument, the target's letters being the loop indices; a chain of
// subsets after the letters maps the first argument (A(33, "ir", 9, 3, 1)
// is VOM(map_9(map_3(map_1(i))), r)):
//
//     // DGTAX(c, r) = VDGA(c, r) - VDGM(c, r)
//     assign(fm("S00023", 193, 743, "DGTAX"), u, d, e, A(39, "cr"), A(9, "cr") - A(10, "cr"));
//     // TEX(r) = sum(s in set 1: sum(c in set 2: XTAXD(c, r, s)))
//     assign(fm(...), u, d, e, A(53, "r"), sum("sc", A(52, "crs")));
//     // GMSHR(i, s) = VIGA(i, s) / VGA(i, s), 0/0 zdzval, x/0 error 4
//     quotient(fm(...), u, d, e, A(63, "is"), A(11, "is"), A(34, "is"), strict);
//
// The loops run over the target's letters, the first fastest and the last
// outermost unless a loop order is given (outer first).  A letter's set is
// the one its array argument runs over: the small set of the chain's first
// subset where the argument is mapped.  A sum's letters are its own,
// outer first, and hide a target letter of the same name.  A quotient
// records, at its first refused division, the target's letters as the
// index names, each with its set (the small set where mapped) and value.
//
// Evaluation is single precision in the written order: terms left to right,
// a product formed before it is added, a sum completed (from +0, the body's
// terms added to the running total one after the other, an inner sum
// completed for each value of the outer index) before it is used.  A sum
// that depends on fewer indices than the element is kept from one element
// to the next while those indices stay the same: the same operations in
// the same order give the same value, and the zero test of the division
// is still made for every element.
//
// Formulas that are not of these forms are written out with the same
// entry checks (Checks) and the kit's frame (routine).
//
// Entry checks: before the loops run, every array a routine indexes must
// hold the elements of its sets at their present sizes, and every subset
// it maps through must have its slots in the mapping store with each
// position inside the subset's big set; otherwise the routine stops with
// an internal error naming the coefficient or the subset.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "driver/genframe.hpp"
#include "services/core/errmsg.hpp"

namespace tessaly::kit {

using driver::Divisions;
using driver::divides;
using driver::FormulaStatement;
using driver::sum;
using services::ErrMsg;

template <int R>
using View = driver::SetView<float, R>;

// A formula's statement (tag, statement number, ZQD line, the coefficient).
constexpr FormulaStatement fm(std::string_view tag, std::int32_t ig, std::int32_t line, std::string_view name)
{
    return FormulaStatement{tag, ig, line, name, false, false};
}

// The small and big set of a subset the formulas map through (0 for one
// they do not use).
struct SubsetSets {
    std::int32_t small = 0;
    std::int32_t big = 0;
};
SubsetSets subsetSets(std::int32_t subset);

// map_s(x), read afresh at every call.
struct Map {
    std::int32_t subset = 0;
    std::int32_t operator()(std::int32_t x) const { return driver::subsetMap(subset, x); }
};

// SSZ(set) as a loop bound (a negative size counts as 0).
inline std::int64_t n(std::int32_t set) { return driver::setExtent(set); }

// The entry checks of one call.  Views and mappings are taken through it;
// the first that does not hold is kept and reported by passed().  A call
// that computes nothing ("n") checks nothing.
class Checks {
public:
    Checks(const FormulaStatement& s, char doSkip) : trace_(s.tag), active_(doSkip != 'n') {}

    // Coefficient csno's view at the present sizes of its sets; its rank
    // (beyond the coefficient's own, extents of 1).
    template <int R>
    View<R> view(std::int32_t csno)
    {
        std::array<driver::ViewExtent, R> e{};
        for (int d = 0; d < R; ++d) e[static_cast<std::size_t>(d)] = extent(csno, d + 1);
        View<R> v = View<R>::over(array(csno), e);
        if (active_ && !v.fits()) coefficientMisfit(csno);
        return v;
    }
    Map map(std::int32_t subset);

    // A formula's own inconsistency (its letters against its arrays):
    // named by the coefficient.
    void formulaMisfit(std::int32_t csno);

    // True when every check held; else the internal error, with the routine
    // in the trace.
    [[nodiscard]] bool passed(ErrMsg& err) const;

    bool active() const { return active_; }

private:
    enum class Failure : char { none, unallocated, smaller, formula, noSlots, outside };
    static driver::ViewExtent extent(std::int32_t csno, int dim);
    static services::FArray<float>& array(std::int32_t csno);
    void coefficientMisfit(std::int32_t csno);
    void fail(Failure f, std::int32_t number, std::int32_t detail = 0);

    services::RoutineTrace trace_;
    bool active_;
    Failure failure_ = Failure::none;
    std::int32_t number_ = 0;
    std::int32_t detail_ = 0;
};

// The routine: the entry checks' verdict, then the frame around `compute`.
template <class F>
void routine(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, const Checks& checks, F&& compute)
{
    if (!checks.passed(err)) return;
    driver::runFormula(s, unit, doSkip, std::forward<F>(compute), err);
}

// ---- Formulas as expressions -------------------------------------------

// An array element: coefficient csno at one letter per argument, the first
// argument through the chain of subsets (written as in the formula: {9, 3,
// 1} is map_9(map_3(map_1(x)))).
struct At {
    std::int32_t csno = 0;
    std::string_view letters;
    std::array<std::int32_t, 3> chain{};
};
template <class... Subsets>
constexpr At A(std::int32_t csno, std::string_view letters, Subsets... chain)
{
    static_assert(sizeof...(Subsets) <= 3);
    return At{csno, letters, {static_cast<std::int32_t>(chain)...}};
}

enum class TermKind : char { none, element, product, constant, sum };

// One term of a sum's body: an element, a product of two, or a sum of one
// element over its own letters.
struct Piece {
    TermKind kind = TermKind::none;
    At a;
    At b;
    std::string_view over;
};

// A term of an expression: an element, a product of two elements, a
// constant, or a sum over letters (outer first) of up to three pieces added
// in turn.
struct Term {
    TermKind kind = TermKind::none;
    bool subtract = false;
    At a;
    At b;
    float value = 0.0f;
    std::string_view over;
    std::array<Piece, 3> body{};

    constexpr Term() = default;
    constexpr Term(At e) : kind(TermKind::element), a(e) {}   // NOLINT: an element is a term
};

constexpr Term operator*(At x, At y)
{
    Term t;
    t.kind = TermKind::product;
    t.a = x;
    t.b = y;
    return t;
}
constexpr Term K(float value)
{
    Term t;
    t.kind = TermKind::constant;
    t.value = value;
    return t;
}
Term sum(std::string_view over, const Term& p1, const Term& p2 = Term{}, const Term& p3 = Term{});

// Terms combined left to right (the first one's value, then each next one
// added or subtracted).
struct Expr {
    static constexpr int kMaxTerms = 8;
    std::array<Term, kMaxTerms> terms{};
    int count = 0;

    Expr() = default;
    Expr(At e) : Expr(Term(e)) {}   // NOLINT: an element is an expression
    Expr(const Term& t)             // NOLINT: a term is an expression
    {
        terms[0] = t;
        count = 1;
    }
};
Expr operator+(Expr e, const Term& t);
Expr operator-(Expr e, const Term& t);

// A condition on the element (tested exactly in single precision).
enum class Cmp : char { nonzero, positive, zero };
struct Where {
    Cmp cmp = Cmp::nonzero;
    At a;
    bool given = false;
};
constexpr Where where(At a, Cmp cmp) { return Where{cmp, a, true}; }
inline constexpr Cmp nonzero = Cmp::nonzero;
inline constexpr Cmp positive = Cmp::positive;
inline constexpr Cmp zero = Cmp::zero;

// The zero-divisor rules: 0/0 zdzval, x/0 error 4 (strict); any zero
// divisor error 2.
enum class Rule : char { strict, error2 };
inline constexpr Rule strict = Rule::strict;
inline constexpr Rule error2 = Rule::error2;

// What a refused division records: the target's letters, or nothing (a
// formula whose condition keeps zero divisors away).
enum class Record : char { target, none };
inline constexpr Record unrecorded = Record::none;

// x = value over the target's letters, where the condition holds.
void assign(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, At x, const Expr& value,
            Where cond = {});

// x = num / den under `rule`, where the condition holds; `loops` the loop
// order, outer first (empty: the target's letters, the last outermost).
void quotient(FormulaStatement s, int unit, char doSkip, ErrMsg& err, At x, const Expr& num, const Expr& den,
              Rule rule, Where cond = {}, std::string_view loops = {}, Record record = Record::target);

}  // namespace tessaly::kit
