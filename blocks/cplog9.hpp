// Block cplog9: word 2 is set by the complementarity routines while the
// solution of a pass is expected to jump (a step that crosses a regime
// change), so that the one-pass solve keeps its variation warning back.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog9 {
    std::int32_t word1 = 0;            // word 1 (kept for the writers)
    std::int32_t expectJump = 0;       // word 2
};

inline Cplog9& cplog9() { return sharedBlock<Cplog9>(); }

}  // namespace blocks
