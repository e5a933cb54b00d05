// The pieces the routines of the coefficients introduced while condensing
// the model (s00155 to s00371, C00174 to C00390) are written with.
//
// Each routine is written out as its loop nest, one statement a routine:
// the arrays it reads and writes are taken as views at entry (the entry
// checks of the kit), the loops run outer first over the sets given, and
// the element's value is written in the order it is computed:
//
//     // C00174(r) = -SUM(i in 2: c00034(i,r))
//     void s00155(int u, char d, ErrMsg& e)
//     {
//         Frame f(155, d);
//         auto c034 = f.v<2>(34); auto x = f.v<1>(174);
//         f.run(u, e, [&](Divisions&) { L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c034(i, r); }); }); });
//     }
//
// C++ evaluates a chain a * b * c as (a * b) * c and a - b + c as
// (a - b) + c, which is the order the formulas are computed in; the build
// allows no contraction and no reassociation, and every constant is a
// single-precision literal.  A leading minus of a product negates the
// finished product, -(a * b), never an operand: the two differ in the sign
// of a NaN.  Two forms of a sum differ in the sign of a zero result:
//
//     S(set, t)     the terms added to a running total from +0;
//     Sneg(set, t)  the terms subtracted from a running total from +0;
//     -S(set, t)    the finished sum negated (-0 for an empty set).
#pragma once

#include <cstdint>
#include <utility>

#include "programs/tessaly/formulakit.hpp"
#include "programs/tessaly/routines.hpp"

namespace tessaly::cond {

using driver::Divisions;
using kit::Map;
using kit::n;
using kit::View;
using services::ErrMsg;
using I = std::int32_t;

// The statement of routine s(155 + j): tag "S00155", statement 972 + 2j,
// coefficient "C00174" + j, with the context of a condensation formula.
driver::FormulaStatement condensationStatement(std::int32_t routine);

// One call of a routine: its statement, the entry checks of the views and
// mappings it takes, and the fixed element w when it reads one.
class Frame {
public:
    Frame(std::int32_t routine, char doSkip)
        : s_(condensationStatement(routine)), checks_(s_, doSkip), doSkip_(doSkip)
    {
    }

    template <int R>
    View<R> v(std::int32_t csno)
    {
        return checks_.view<R>(csno);
    }
    Map map(std::int32_t subset) { return checks_.map(subset); }

    // The element w = P_subset(1), read at entry through driver::fixedElement
    // (an empty small set is an internal error naming the subset).
    void fixedFrom(std::int32_t subset)
    {
        (void)checks_.map(subset);
        fixedSubset_ = subset;
    }
    std::int32_t w = 1;

    template <class F>
    void run(int unit, ErrMsg& err, F&& compute)
    {
        if (!checks_.passed(err)) return;
        if (fixedSubset_ != 0 && checks_.active() &&
            !driver::fixedElement(fixedSubset_, w, services::RoutineTrace(s_.tag), err))
            return;
        driver::runFormula(s_, unit, doSkip_, std::forward<F>(compute), err);
    }

private:
    driver::FormulaStatement s_;
    kit::Checks checks_;
    char doSkip_;
    std::int32_t fixedSubset_ = 0;
};

// Loops outer first over the sets given.
template <class F>
void L(I s1, F&& f)
{
    const std::int64_t n1 = n(s1);
    for (I a = 1; a <= n1; ++a) f(a);
}
template <class F>
void L(I s1, I s2, F&& f)
{
    const std::int64_t n1 = n(s1);
    const std::int64_t n2 = n(s2);
    for (I a = 1; a <= n1; ++a)
        for (I b = 1; b <= n2; ++b) f(a, b);
}
template <class F>
void L(I s1, I s2, I s3, F&& f)
{
    const std::int64_t n1 = n(s1);
    const std::int64_t n2 = n(s2);
    const std::int64_t n3 = n(s3);
    for (I a = 1; a <= n1; ++a)
        for (I b = 1; b <= n2; ++b)
            for (I c = 1; c <= n3; ++c) f(a, b, c);
}

// SUM(k in set: t(k)): each term added to a running total from +0.
template <class F>
float S(I set, F&& t)
{
    return driver::sum(n(set), std::forward<F>(t));
}
// SUM(k in set: -t(k)): each term subtracted from a running total from +0.
template <class F>
float Sneg(I set, F&& t)
{
    const std::int64_t count = n(set);
    float total = 0.0f;
    for (I k = 1; k <= count; ++k) total = total - t(k);
    return total;
}
// A sum whose body applies more than one term to the running total (from
// +0), one after the other: body(total, k).
template <class F>
float Sx(I set, F&& body)
{
    const std::int64_t count = n(set);
    float total = 0.0f;
    for (I k = 1; k <= count; ++k) body(total, k);
    return total;
}

// A quotient of the dividing formulas (error 2), recording the element
// (i, r) and the summation index XX01, division 1.
inline float q2(Divisions& dv, float a, float b, I i, I r, I xx)
{
    return dv.noZeroDivisor(a, b, {{"i", 2, i}, {"r", 1, r}, {"XX01", 2, xx}});
}

}  // namespace tessaly::cond
