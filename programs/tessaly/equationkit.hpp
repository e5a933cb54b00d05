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

namespace tessaly::eqkit {

using driver::SubmatrixCall;
using driver::SubmatrixRows;

// ---- m00012 to m00015 ----

// ---- m00016 to m00019 ----

// Every element of subset `use.subset`'s small set maps into its big set:
// checked at a routine's start for each subset it maps through, since a
// value past the big set would index an array past its end or file an
// entry under another argument's columns without a message.
inline bool mapsWithin(SubmatrixRows& out, std::initializer_list<driver::SubsetUse> uses)
{
    for (const driver::SubsetUse& use : uses) {
        const std::int64_t count = kit::n(use.small);
        const std::int64_t big = kit::n(use.big);
        for (std::int32_t x = 1; x <= count; ++x) {
            const std::int32_t p = driver::subsetMap(use.subset, x);
            if (p < 1 || p > big) {
                out.internal("E-" + std::string(out.call().row.tag().data()) + " " +
                             std::string(out.call().row.name) + ": subset " + std::to_string(use.subset) +
                             " maps element " + std::to_string(x) + " outside set " + std::to_string(use.big));
                return false;
            }
        }
    }
    return true;
}

// ---- m00020 to m00022 ----

}  // namespace tessaly::eqkit
