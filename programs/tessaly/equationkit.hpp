// What tessaly's equation routines (equations_m*.cpp) share beside the
// frame of driver/gensubmatrix.hpp: the loop bounds and mappings of the
// formula routines' kit, and the kernels that equations of several drivers
// carry out alike.  Each driver file adds its kernels in a block of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/formulakit.hpp"
#include "services/arith.hpp"
#include "tables/runtables.hpp"

namespace tessaly::eqkit {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using kit::n;

// map_s(x): the position in subset s's big set of element x of its small set.
inline std::int32_t mp(std::int32_t subset, std::int32_t x) { return driver::subsetMap(subset, x); }

// The routine and its variable, as the frame's own internal errors name them.
inline std::string who(SubmatrixRows& out)
{
    return std::string(out.call().row.tag().data()) + " " + std::string(out.call().row.name);
}

// Every subset a routine maps through sends each element of its small set
// to a position within its big set: checked once per call before the rows,
// since a position past the big set would index an array past its sets or
// file an entry under another component of the variable without a word.
// The driver has checked the subsets' small and big sets already.
inline bool mapsWithin(SubmatrixRows& out, std::initializer_list<std::int32_t> subsets)
{
    const auto& r = tables::hsinc5();
    for (std::int32_t s : subsets) {
        const std::int64_t small = n(r.ssltsn(s));
        const std::int64_t big = n(r.ssbgsn(s));
        for (std::int32_t x = 1; x <= small; ++x) {
            const std::int32_t p = mp(s, x);
            if (p < 1 || p > big) {
                out.internal("E-" + who(out) + ": subset " + std::to_string(s) + " maps element " +
                             std::to_string(x) + " outside set " + std::to_string(r.ssbgsn(s)));
                return false;
            }
        }
    }
    return true;
}

// ---- m00012 to m00015 ----

// 1 - N of an integer coefficient N: formed directly within the range the
// generated code trusts, else through the overflow test, which gives 1 and
// raises the integer-overflow flag that the check after calculating
// reports.  Widened so that a caller's negation cannot overflow.
inline std::int64_t oneLess(std::int32_t value)
{
    constexpr std::int32_t kTrusted = 1000000000;
    if (value >= -kTrusted && value <= kTrusted) return 1 - static_cast<std::int64_t>(value);
    return services::zvintop("-", 1, value);
}

// ---- m00016 to m00019 ----

// ---- m00020 to m00022 ----

// ---- m00027 to m00029 ----

// d - 1 of a loop index d: formed directly within the range the generated
// code trusts (d + 10^9, taken as an unsigned 32-bit number, at most
// 2 x 10^9; unsigned, so that the test itself cannot overflow), else
// through the overflow test, which gives 1 and raises the integer-overflow
// flag that the check after calculating reports.
inline std::int32_t lagOf(std::int32_t d)
{
    if (static_cast<std::uint32_t>(d) + 1000000000u <= 2000000000u) return d - 1;
    return services::zvintop("-", d, 1);
}

}  // namespace tessaly::eqkit
