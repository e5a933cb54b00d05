// The pieces korvane's formula routines are written with: views of the
// coefficient arrays over the present set sizes, the fixed elements the
// sector shares pick in a fourth argument, and the routine entry that
// checks both before the kit's frame runs the computation.
//
//     void s00024(int u, char d, ErrMsg& e)
//     {
//         sumOverFirst({"S00024", 268, 917, "PRIVEXP"}, u, d, e, 45, 44, 3);
//     }
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "driver/genarith.hpp"
#include "driver/genframe.hpp"
#include "programs/korvane/storage.hpp"
#include "services/core/errmsg.hpp"

namespace korvane::kit {

using driver::ActiveIndex;
using driver::Divisions;
using driver::divides;
using driver::FormulaStatement;
using driver::sum;
using driver::sumDiff;
using services::ErrMsg;

// SSZ(set), 0 for a negative size: a loop bound; and the mapping P_s(x),
// read afresh at every call.
inline std::int64_t n(std::int32_t set) { return driver::setExtent(set); }
inline std::int32_t mp(std::int32_t subset, std::int32_t x) { return driver::subsetMap(subset, x); }

template <int R>
using View = driver::SetView<float, R>;

// The view of coefficient `csno`: one dimension per argument over its set's
// present size, the first fastest; dimensions beyond the coefficient's
// rank have extent 1 (a single value is a view of rank 1).
template <int R>
View<R> view(std::int32_t csno)
{
    const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(csno - 1)];
    std::array<driver::ViewExtent, R> e{};
    for (int d = 0; d < R; ++d)
        e[static_cast<std::size_t>(d)] = d < shape.rank
                                             ? driver::ViewExtent{shape.extents[static_cast<std::size_t>(d)].set, 0}
                                             : driver::ViewExtent{0, 1};
    return View<R>::over(storage().real(csno), e);
}

// Elements of coefficient `csno` at the present set sizes.
std::int64_t elementCount(std::int32_t csno);

// A fixed element of a formula: position 1 of subset `subset`'s small set,
// used as argument `dim` of each coefficient of `csnos`.
struct Fixed {
    std::int32_t subset = 0;
    int dim = 0;
    std::initializer_list<std::int32_t> csnos;
};
// The fixed positions of one routine, in the order its Fixed list gives.
using Positions = std::array<std::int32_t, 4>;

// The arrays a routine touches, checked once per call before it computes:
// an unallocated array, or one smaller than the view the present set sizes
// give it, would be read or written out of bounds.
[[nodiscard]] bool arraysFit(const FormulaStatement& s, std::initializer_list<std::int32_t> csnos, ErrMsg& err);

// The fixed elements of a routine into `positions`: the small set must have
// an element (driver::fixedElement) and its position must lie within the
// extent of every coefficient it indexes.
[[nodiscard]] bool fixedPositions(const FormulaStatement& s, std::initializer_list<Fixed> fixed, Positions& positions,
                                  ErrMsg& err);

// The routine: when it computes, the checks on `csnos`; then the frame
// around `compute`.
template <class F>
void routine(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::initializer_list<std::int32_t> csnos,
             F&& compute)
{
    if (doSkip != 'n' && !arraysFit(s, csnos, err)) return;
    driver::runFormula(s, unit, doSkip, compute, err);
}

// The same for a routine with fixed elements: `compute` takes the
// Divisions and the positions.
template <class F>
void routine(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::initializer_list<std::int32_t> csnos,
             std::initializer_list<Fixed> fixed, F&& compute)
{
    Positions at{};
    if (doSkip != 'n' && (!arraysFit(s, csnos, err) || !fixedPositions(s, fixed, at, err))) return;
    driver::runFormula(s, unit, doSkip, [&](Divisions& div) { compute(div, at); }, err);
}

// The element-wise families, each over the whole of the written
// coefficient in storage order (its last argument outermost):
//   constant  X = value (a fill, or the zero of a zero-then-condition pair);
//   copy      X = A, the stored value moved unchanged;
//   pairSum   X = A + B, three arrays of one shape.
void constant(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, float value);
void copy(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t a);
void pairSum(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t a,
             std::int32_t b);

// Room for `count` single values that a routine fills and reads within one
// call (a denominator summed once per element of an outer loop, kept for
// the inner loops): grown when a call needs more, never shrunk.
float* scratch(std::int64_t count);

}  // namespace korvane::kit
