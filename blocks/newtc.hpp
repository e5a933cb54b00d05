// Block newtc: Newton shock kind, "c" a Newton correction is added to the
// shocks of each Euler step, "u" the usual shocks.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Newtc {
    char shockKind = 'c';
};

inline Newtc& newtc() { return sharedBlock<Newtc>(); }

}  // namespace blocks
