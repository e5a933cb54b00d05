// What tessaly's equation routines (equations_m*.cpp) share beside the
// frame of driver/gensubmatrix.hpp: the loop bounds and mappings of the
// formula routines' kit, and the kernels that equations of several drivers
// carry out alike.  Each driver file adds its kernels in a block of its own.
#pragma once

#include <cstdint>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/formulakit.hpp"

namespace tessaly::eqkit {

using driver::SubmatrixCall;
using driver::SubmatrixRows;

// ---- m00012 to m00015 ----

// ---- m00016 to m00019 ----

// ---- m00020 to m00022 ----

}  // namespace tessaly::eqkit
