// Block xqnz2: the smallest sizes of the nonzero arrays (MINNZ, MINNZ1,
// MINNZ2) with which the run would have succeeded: raised by the one-pass
// solve as the LU routines report their needs, advised at the end of the run.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Xqnz2 {
    std::array<std::int32_t, 3> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Xqnz2& xqnz2() { return sharedBlock<Xqnz2>(); }

}  // namespace blocks
