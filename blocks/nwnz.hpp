// Block nwnz: words 1 and 2 the new MMNZ and MMNZ1 for a pass redone after
// the analysis asked for more room, word 3 the attempt at the present pass
// (1 in the first, raised each time the pass is redone with larger
// arrays), word 4 set while a pass is being redone.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Nwnz {
    std::array<std::int32_t, 4> word{0, 0, 1, 0};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Nwnz& nwnz() { return sharedBlock<Nwnz>(); }

}  // namespace blocks
