// Block cpdbl1: the part of the current step of a complementarity run after
// which the first state change occurs (the state test keeps the smallest
// one of a step), and, once a redo is decided, the new length as a part of
// the old one: the solution of the redone step is scaled by it.  An 8-byte
// real: the step arithmetic of the approximate run is in double.  The state
// test, the step control and the results' column assembly read it.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cpdbl1 {
    double part = 0.0;   // word 1
};

inline Cpdbl1& cpdbl1() { return sharedBlock<Cpdbl1>(); }

}  // namespace blocks
