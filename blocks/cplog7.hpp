// Block cplog7: word 1, the accurate run of a complementarity model is not done.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog7 {
    std::int32_t noAccurateRun = 0;
};

inline Cplog7& cplog7() { return sharedBlock<Cplog7>(); }

}  // namespace blocks
