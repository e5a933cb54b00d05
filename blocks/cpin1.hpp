// Block cpin1: the user's multi-step calculations (NMSTSL and the step
// numbers MSTSL of each), copied by the main program's start-up after the
// solution-method statements; the accurate complementarity run takes them
// back after the approximate run replaced them by one Euler calculation.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpin1 {
    std::int32_t calculations = 1;            // word 1: NMSTSL
    std::array<std::int32_t, 3> steps{};      // words 2 to 4: MSTSL
};

inline Cpin1& cpin1() { return sharedBlock<Cpin1>(); }

}  // namespace blocks
