// Block cplog2: word 2 is set while the steps of a complementarity run
// within a subinterval are of varying length (the per-pass shocks then take
// the step's length and position from cpdbl2).  The complementarity
// routines and the main program write it.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog2 {
    std::int32_t word1 = 0;
    std::int32_t varyingSteps = 0;   // word 2
};

inline Cplog2& cplog2() { return sharedBlock<Cplog2>(); }

}  // namespace blocks
