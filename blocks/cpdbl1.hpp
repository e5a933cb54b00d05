// Block cpdbl1: the fraction (8-byte real) of the step being redone in a
// complementarity model's approximate run, at which a complementarity
// changes state; the solution of the step is scaled by it.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpdbl1 {
    double fraction = 0.0;   // word 1
};

inline Cpdbl1& cpdbl1() { return sharedBlock<Cpdbl1>(); }

}  // namespace blocks
