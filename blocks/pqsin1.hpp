// Block pqsin1: word 1 is set to 1 when the left-hand-side matrix was found
// singular (structurally or numerically); the main program reads it at the
// end of the run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqsin1 {
    std::int32_t singular = 0;   // word 1
};

inline Pqsin1& pqsin1() { return sharedBlock<Pqsin1>(); }

}  // namespace blocks
