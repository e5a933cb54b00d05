// Block newtl (0/1 words): 1 the Newton choices are asked before each pass;
// 2 and 3 the NWT choice was made (options screen / "NWT = yes"); 4
// "method = newton" was given.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Newtl {
    std::array<std::int32_t, 4> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Newtl& newtl() { return sharedBlock<Newtl>(); }

}  // namespace blocks
