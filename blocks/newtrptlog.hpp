// Block newtrptlog (0/1 words): report Newton errors 1 at the start, 2 after
// each subinterval, 3 after the simulation, 4 at all stages; 5 the pass of
// the post-simulation job only measures the Newton errors (no solve).
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Newtrptlog {
    std::array<std::int32_t, 5> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Newtrptlog& newtrptlog() { return sharedBlock<Newtrptlog>(); }

}  // namespace blocks
