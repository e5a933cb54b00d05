// Block newti: word 1 Newton corrections after each Euler step, word 2 extra
// corrections after the last step.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Newti {
    std::array<std::int32_t, 2> word{2, 4};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Newti& newti() { return sharedBlock<Newti>(); }

}  // namespace blocks
