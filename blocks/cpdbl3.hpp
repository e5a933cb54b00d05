// Block cpdbl3: the length of the current step of a complementarity run as
// a fraction of the subinterval, written by the main program and the
// complementarity routines; compared with the previous step's (cpdbl2) by
// the solution checks of a pass.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpdbl3 {
    double stepLength = 0.0;   // word 1
};

inline Cpdbl3& cpdbl3() { return sharedBlock<Cpdbl3>(); }

}  // namespace blocks
