// Block pqprei: the preliminary-pass switches.  Word 1 on when the run has a
// preliminary pass; word 2 on during it (pass 0: sets, subsets and
// coefficient sizes are worked out); word 3 on once the coefficient layout
// is fixed.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqprei {
    std::int32_t hasPreliminaryPass = 0;   // word 1
    std::int32_t inPreliminaryPass = 0;    // word 2
    std::int32_t layoutFixed = 0;          // word 3
};

inline Pqprei& pqprei() { return sharedBlock<Pqprei>(); }

}  // namespace blocks
