// The lengths of the run's two closure lists: the exogenous list EXLST
// holds TEXLST entries and the endogenous list ENDLST holds TNDLST (the
// lists and their per-variable counts are in the run tables).  The closure
// driver sets them once the closure is chosen; the shocks, the Environment
// and shock work files and the result lists read them.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct ClosureListLengths {
    std::int32_t texlst = 0;   // TEXLST
    std::int32_t tndlst = 0;   // TNDLST
};

inline ClosureListLengths& closureListLengths() { return sharedBlock<ClosureListLengths>(); }

}  // namespace blocks
