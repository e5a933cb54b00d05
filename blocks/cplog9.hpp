// Block cplog9: word 1 is set by the state test when it reports a state
// change during a step of the approximate complementarity run; the main
// program moves word 1 into word 2, which the solve reads on the later
// passes of its step loop (a solution expected to jump keeps its variation
// warning back), and then clears word 1.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog9 {
    std::int32_t stateChanged = 0;       // word 1
    std::int32_t stateChangedSolve = 0;  // word 2
};

inline Cplog9& cplog9() { return sharedBlock<Cplog9>(); }

}  // namespace blocks
