// Block orsng: word 2, a structurally singular system is solved with
// modified equations.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Orsng {
    std::array<std::int32_t, 2> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Orsng& orsng() { return sharedBlock<Orsng>(); }

}  // namespace blocks
