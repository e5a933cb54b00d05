// What korvane's equation routines (equations_m*.cpp) share beside the
// frame of driver/gensubmatrix.hpp: the loop bounds and mappings of the
// formula routines' kit, and the ways the equations reach a commodity of
// set 10, the first argument of qo, pm and ps.
#pragma once

#include <cstdint>

#include "programs/korvane/formulakit.hpp"

namespace korvane::eqkit {

using kit::mp;
using kit::n;

// A traded good i of set 3 as a commodity of set 10, through the produced
// commodities (subset 4) and subset 10.
inline std::int32_t commodityOfGood(std::int32_t i) { return mp(10, mp(4, i)); }
// An endowment j of set 7 as a commodity of set 10, through the demanded
// inputs (subset 6) and subset 8.
inline std::int32_t commodityOfEndowment(std::int32_t j) { return mp(8, mp(6, j)); }

}  // namespace korvane::eqkit
