// Block pqnzbg: words 1 to 3 the largest sizes of MMNZ, MMNZ1 and MMNZ2 so
// far in the run (the sizes asked for when the nonzero arrays share
// memory), word 4 the largest number of left-hand-side nonzeros.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqnzbg {
    std::array<std::int32_t, 4> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqnzbg& pqnzbg() { return sharedBlock<Pqnzbg>(); }

}  // namespace blocks
