// Block pqdspi: the Display file's page width (70 to 200), page length (at
// least 20) and figures after the decimal point (0 to 10); then the page
// number and the lines used on the current page, which the main program sets
// to 1 and 15 before the first display and the display writer keeps.
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqdspi {
    std::array<std::int32_t, 5> word{132, 58, 6, 0, 0};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqdspi& pqdspi() { return sharedBlock<Pqdspi>(); }

}  // namespace blocks
