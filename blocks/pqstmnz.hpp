// Block pqstmnz: starting sizes of the nonzero arrays, word 1 MMNZ, word 2
// MMNZ1, word 3 MMNZ2; -1 when not given.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqstmnz {
    std::array<std::int32_t, 3> word{-1, -1, -1};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqstmnz& pqstmnz() { return sharedBlock<Pqstmnz>(); }

}  // namespace blocks
