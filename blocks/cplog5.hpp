// Block cplog5: word 1, complementarity steps are redone when a state changes during the approximate run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog5 {
    std::int32_t redoSteps = 0;
};

inline Cplog5& cplog5() { return sharedBlock<Cplog5>(); }

}  // namespace blocks
