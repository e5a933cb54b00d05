// Block shsolcheck1: the check of shocked results records the first failure
// of the run (or, under debug option 197, the last one) and counts them
// all; shsolcheck2 holds its description.  The main program clears it at
// its start and reports it at the end of the run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Shsolcheck1 {
    std::int32_t recorded = 0;   // word 1: a failure has been recorded
    float size = 0.0f;           // word 2: the size of the recorded error
    std::int32_t failures = 0;   // word 3: failures found in the run
};

inline Shsolcheck1& shsolcheck1() { return sharedBlock<Shsolcheck1>(); }

}  // namespace blocks
