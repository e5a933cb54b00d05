// The pieces ombrel's formula routines are written with: views of the
// coefficient arrays with the strides the model gives them, the subset
// mappings, and the routine entry (stride checks, fixed elements) before
// the kit's frame.
//
//     void s00001(int unit, char doSkip, ErrMsg& err)
//     {
//         pairSum2({"S00001", 87, 269, "VPA"}, unit, doSkip, err, 24, 6, 7);
//     }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "driver/genarith.hpp"
#include "driver/genframe.hpp"
#include "programs/ombrel/storage.hpp"
#include "services/core/errmsg.hpp"

namespace ombrel::kit {

using driver::Divisions;
using driver::FormulaStatement;
using services::ErrMsg;

template <int R>
using View = driver::SetView<float, R>;

// The view of coefficient `csno` as the routines index it: a dimension
// over a set takes SSZ of the set; a fixed extent that the model steps
// over with a set (CURRENTACCT, OUTDISP, DOMSALESDISP, IMPSALESDISP and
// the NV arrays) takes SSZ of that set, which the routine entry has
// checked against the extent; another fixed extent stays as it is.
driver::ViewExtent viewExtent(std::int32_t csno, int dim);

template <int R>
View<R> view(std::int32_t csno)
{
    std::array<driver::ViewExtent, R> e{};
    for (int d = 0; d < R; ++d) e[static_cast<std::size_t>(d)] = viewExtent(csno, d + 1);
    return View<R>::over(storage().real(csno), e);
}

// The view of coefficient `csno` as four dimensions, those it lacks of
// extent 1: one family reads arrays of different ranks alike.
View<4> padded(std::int32_t csno);

// SSZ(set), 0 for a negative size: a loop bound.
inline std::int64_t n(std::int32_t set) { return driver::setExtent(set); }
// map_s(x), read afresh at every call.
inline std::int32_t mp(std::int32_t subset, std::int32_t x) { return driver::subsetMap(subset, x); }

using driver::sum;

using driver::sumDiff;

// The stride checks of a routine that touches the given coefficients: a
// stride set whose size differs from the extent the array was allocated
// with would move the routine's writes out of the array.
[[nodiscard]] bool checkStrides(const FormulaStatement& s, std::initializer_list<std::int32_t> csnos, ErrMsg& err);

// The same check when a coefficient is declared, before its array is
// allocated: the storage's shape check.
[[nodiscard]] bool checkDeclaredStrides(std::int32_t csno, const services::FArray<std::int32_t>& ssz,
                          const services::RoutineTrace& trace, ErrMsg& err);

// map_s(1) for each of `subsets`, into `positions` in order, after checking
// that each small set has an element.
[[nodiscard]] bool fixedElements(const FormulaStatement& s, std::initializer_list<std::int32_t> subsets, std::int32_t* positions,
                   ErrMsg& err);

// The routine: stride checks on `csnos`, then the frame around `compute`.
template <class F>
void routine(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::initializer_list<std::int32_t> csnos,
             F&& compute)
{
    if (!checkStrides(s, csnos, err)) return;
    driver::runFormula(s, unit, doSkip, compute, err);
}

using driver::divides;

}  // namespace ombrel::kit
