// The arithmetic of generated formula routines: the division rules, the
// 1-based views of coefficient arrays with strides from the set sizes, and
// the subset mapping P_s(x).
//
//     driver::Divisions div(h1.zdzval, h1.ndzval);
//     const auto vom = driver::SetView<float, 2>::over(c18, {overSet(9), overSet(1)});
//     for (r = 1 .. n1) for (i = 1 .. n2)
//         po(i, r) = div.zeroDivide(t(i, r), vom(i, r));
//     // div.code() != 0: the first failing division is in aritherror
//
// Divisions never evaluate a / b ahead of the zero test: a division by
// zero carried out and then replaced would raise the processor's
// division-by-zero flag, which the check after calculating reports as a
// problem the formula does not have.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/errors.hpp"

namespace driver {

using services::ErrMsg;
using services::FArray;

// An index of the formula active at a division: its name in the model, its
// set and its present value, recorded for the arithmetic-error report.
struct ActiveIndex {
    std::string_view name;
    std::int32_t set = 0;
    std::int32_t value = 0;
};
using ActiveIndices = std::initializer_list<ActiveIndex>;

// The active indices of an arithmetic error into aritherror (at most the
// room it has), outermost first.
void recordActiveIndices(ActiveIndices at);

// The arithmetic-error codes of a formula (those pqier reports).
inline constexpr std::int32_t kDivisionByZero = 2;          // no zero divisor allowed
inline constexpr std::int32_t kZeroByZero = 3;               // 0/0 not allowed
inline constexpr std::int32_t kNonzeroByZero = 4;            // nonzero/0 not allowed
inline constexpr std::int32_t kLogOfNonpositive = 32;        // LOGE of zero or a negative number

// The divisions of one call of a formula routine: the counts of zero
// divisions and the first arithmetic error.  zdzval and ndzval are read
// through their references at every zero division, so a zero-divide
// default stored in between takes effect.
class Divisions {
public:
    Divisions(const float& zdzval, const float& ndzval) : zdzval_(zdzval), ndzval_(ndzval) {}

    // The zero-divide rule: 0/0 gives zdzval, nonzero (NaN included) over
    // zero gives ndzval, each counted.  A NaN divisor is not zero.
    float zeroDivide(float a, float b)
    {
        if (b != 0.0f) return a / b;
        return zeroDivisor(a);
    }
    // Zero over zero allowed as above; a nonzero over zero is error 4.
    float strict(float a, float b, ActiveIndices at, std::int32_t divNo = 1)
    {
        if (b != 0.0f) return a / b;
        if (a == 0.0f) return zeroDivisor(a);
        return failed(kNonzeroByZero, a, b, at, divNo);
    }
    // No zero divisor: any dividend over zero is error 2.
    float noZeroDivisor(float a, float b, ActiveIndices at, std::int32_t divNo = 1)
    {
        if (b != 0.0f) return a / b;
        return failed(kDivisionByZero, a, b, at, divNo);
    }
    // A nonzero over zero gives ndzval and is counted; zero over zero is
    // error 3 (ombrel's rule for the formulas where 0/0 means bad data).
    float zeroOverZeroError(float a, float b, ActiveIndices at, std::int32_t divNo = 1)
    {
        if (b != 0.0f) return a / b;
        if (a != 0.0f) return zeroDivisor(a);   // true for a NaN too
        return failed(kZeroByZero, a, b, at, divNo);
    }

    std::int32_t zeroByZero() const { return zz_; }
    std::int32_t nonzeroByZero() const { return nz_; }
    std::int32_t code() const { return code_; }
    float zdzval() const { return zdzval_; }
    float ndzval() const { return ndzval_; }

private:
    float zeroDivisor(float a)
    {
        // a == 0 is false for a NaN: it counts as nonzero.
        if (a == 0.0f) {
            ++zz_;
            return zdzval_;
        }
        ++nz_;
        return ndzval_;
    }
    // Only the first failure is recorded; the quotient is taken as 1 and the
    // loops go on to their end.
    float failed(std::int32_t code, float a, float b, ActiveIndices at, std::int32_t divNo);

    const float& zdzval_;
    const float& ndzval_;
    std::int32_t zz_ = 0;
    std::int32_t nz_ = 0;
    std::int32_t code_ = 0;
};

// One extent of a view: SSZ(set) at the view's making, or a fixed extent.
struct ViewExtent {
    std::int32_t set = 0;
    std::int32_t fixed = 0;
};

// SSZ(set) with a negative size (a set not yet worked out) counted as 0.
std::int64_t setExtent(std::int32_t set);

// A 1-based view of a coefficient's storage whose strides come from the
// present set sizes, the first index fastest.  Indices are checked under
// ZV_BOUNDS_CHECK.  `fits()` tells whether the view lies within the
// array (a set that grew after the allocation makes it larger).
template <class T, int R>
class SetView {
public:
    static SetView over(FArray<T>& a, const std::array<ViewExtent, R>& extents)
    {
        SetView v;
        v.base_ = a.data();
        v.capacity_ = a.size();
        std::int64_t s = 1;
        for (int d = 0; d < R; ++d) {
            const ViewExtent& e = extents[static_cast<std::size_t>(d)];
            const std::int64_t n = e.set > 0 ? setExtent(e.set) : (e.fixed < 0 ? 0 : e.fixed);
            v.ext_[static_cast<std::size_t>(d)] = n;
            v.stride_[static_cast<std::size_t>(d)] = s;
            s *= n;
        }
        v.count_ = s;
        return v;
    }

    [[nodiscard]] bool fits() const { return count_ <= capacity_; }
    std::int64_t extent(int d) const { return ext_[static_cast<std::size_t>(d - 1)]; }

    template <class... I>
    T& operator()(I... idx) const
    {
        static_assert(sizeof...(I) == R);
        const std::int64_t ix[] = {static_cast<std::int64_t>(idx)...};
        std::int64_t off = 0;
        for (int d = 0; d < R; ++d) {
            services::checkIndex("SetView", ix[d], 1, ext_[static_cast<std::size_t>(d)]);
            off += (ix[d] - 1) * stride_[static_cast<std::size_t>(d)];
        }
        services::checkIndex("SetView", off + 1, 1, capacity_);
        return base_[off];
    }

private:
    T* base_ = nullptr;
    std::int64_t capacity_ = 0;
    std::int64_t count_ = 0;
    std::array<std::int64_t, R> ext_{};
    std::array<std::int64_t, R> stride_{};
};

// SUM(k in a set of `count` elements: f(k)) in single precision: a running
// total from +0, adding f(1), f(2) ... in increasing k, each summand added
// as one value (a nested sum is completed before it is added).
template <class F>
float sum(std::int64_t count, F&& f)
{
    float t = 0.0f;
    for (std::int64_t k = 1; k <= count; ++k) t = t + f(static_cast<std::int32_t>(k));
    return t;
}

// P_s(x): the position in subset s's big set of element x of its small
// set, read afresh from the mapping store at every call (a routine never
// keeps a copy: a SET statement may have moved the mapping).
std::int32_t subsetMap(std::int32_t subset, std::int32_t x);

// The fixed element P_s(1) of a formula, after checking that subset s's
// small set is not empty: an empty one would read another subset's slots
// or past the store, so it is an internal error naming the subset.
[[nodiscard]] bool fixedElement(std::int32_t subset, std::int32_t& position, const services::RoutineTrace& trace, ErrMsg& err);

// SUM(k in a set of `count` elements: a(k) - b(k)), each summand applied
// to the running total as (t + a) - b, not as one difference: f returns the
// pair {a, b}.
template <class F>
float sumDiff(std::int64_t count, F&& f)
{
    float t = 0.0f;
    for (std::int64_t k = 1; k <= count; ++k) {
        const auto [a, b] = f(static_cast<std::int32_t>(k));
        t = (t + a) - b;
    }
    return t;
}

// The check of an array a routine addresses with the present set sizes:
// unallocated, or holding fewer than `elements` values, it would be read or
// written out of bounds: an internal error naming `what` (such as
// "Variable 13") under the routine's trace.
[[nodiscard]] bool arrayFits(const FArray<float>& a, std::int64_t elements, std::string_view what,
                             const services::RoutineTrace& trace, ErrMsg& err);

// A text of the statement context in aritherror (CURRENTACTION and
// CURRENTACTION2), blank-padded to their 120 characters.
std::string contextText(std::string text);

// The loops of a backsolve or update routine.  A failure of its own (an
// array smaller than its view, a fixed element of an empty subset) it
// reports under the trace it is given, and the routine ends.
using RoutineCompute = std::function<void(Divisions& div, const services::RoutineTrace& trace, ErrMsg& err)>;

// The calculating step of such a routine: `compute` with the statement's
// divisions; a zero divisor met is reported after the loops by pqier
// (which reads the expression from the statement's records), else
// zvaprw2 while calculating with `action` and `place`.  False once the
// routine has failed (the trace added).
[[nodiscard]] bool calculate(const RoutineCompute& compute, int unit, const std::string& action,
                             std::string_view place, const services::RoutineTrace& trace, ErrMsg& err);

}  // namespace driver
