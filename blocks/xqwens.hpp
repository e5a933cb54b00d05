// Block xqwens: the run-wide count of equations that a solution did not
// satisfy very accurately, reported at the end of the run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Xqwens {
    std::int32_t count = 0;
};

inline Xqwens& xqwens() { return sharedBlock<Xqwens>(); }

}  // namespace blocks
