// Block pqdspl: word 1 each display starts a new page (0 while DPN is in
// effect), word 2 omit "identical" row messages (DOI), word 3
// one-dimensional arrays shown as rows (0 while D1C is in effect).
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqdspl {
    std::array<std::int32_t, 3> word{0, 0, 1};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqdspl& pqdspl() { return sharedBlock<Pqdspl>(); }

}  // namespace blocks
