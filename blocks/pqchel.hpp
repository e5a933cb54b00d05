// Block pqchel: check-on-read settings, one character each for sets,
// elements, coefficients and the exact check.  "y" (turned into "f", fatal,
// by the general options), "w" warn, "n" none; the fourth is "y" or "n".
#pragma once

#include <string>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqchel {
    std::string chars = "wynn";
};

inline Pqchel& pqchel() { return sharedBlock<Pqchel>(); }

}  // namespace blocks
