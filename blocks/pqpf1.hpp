// Block pqpf1: run switches of a simulation, words 1 to 18.
//    1 current subinterval            2 number of subintervals
//    3 current pass (step) number     4 steps of the current calculation
//    5 passes of the current calculation (the steps, one more for Gragg's
//      averaging pass)
//    6 current multi-step calculation 7 number of multi-step calculations
//    8-10 the system constants "mmrli", "mmrlr", "mmrlch"
//   11 report CPU times              12 choose the XAC variables later
//   13 stopped after the closure     14 reuse pivots
//   15 iterative refinement          16 warn how well equations are solved
//   17 an existing SLC file is reused
//   18 the pivot threshold U of the sparse LU routines (a real)
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqpf1 {
    std::array<std::int32_t, 17> word{0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0};
    float pivotThreshold = 0.1f;   // word 18
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqpf1& pqpf1() { return sharedBlock<Pqpf1>(); }

}  // namespace blocks
