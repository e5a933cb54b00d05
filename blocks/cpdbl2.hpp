// Block cpdbl2: the current step of a complementarity run whose steps vary
// in length, all as fractions of the subinterval: word 1 the step's
// length, word 2 the part of the subinterval done before it, word 3 the
// part that will be done at its end.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpdbl2 {
    double stepLength = 0.0;   // word 1
    double doneBefore = 0.0;   // word 2
    double doneAtEnd = 0.0;    // word 3
};

inline Cpdbl2& cpdbl2() { return sharedBlock<Cpdbl2>(); }

}  // namespace blocks
