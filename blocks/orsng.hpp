// Block orsng: word 1, the equations of a structurally singular system
// were modified in this pass; word 2, a structurally singular system is
// solved with modified equations.  Beside them, the share of each shock the
// modified pass was formed for, which the end of the run tells.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Orsng {
    std::array<std::int32_t, 2> word{};
    float passShare = 1.0f;
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Orsng& orsng() { return sharedBlock<Orsng>(); }

}  // namespace blocks
