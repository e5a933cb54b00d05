// Block cpdbl3: the length of the previous step of the approximate
// complementarity run (a fraction of the subinterval, 8 bytes), kept by the
// step control when a step is accepted and set by the main program at the
// start of each multi-step calculation.  The solve compares it with the
// current step's (cpdbl2 word 1): a pass whose step length changed keeps
// its variation warning back.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpdbl3 {
    double previousStep = 0.0;   // word 1
};

inline Cpdbl3& cpdbl3() { return sharedBlock<Cpdbl3>(); }

}  // namespace blocks
