// Block pqincf: word 1, new coefficient arrays are initialised; word 2, the
// value they are filled with.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqincf {
    std::int32_t initialise = 0;
    float value = 0.0f;
};

inline Pqincf& pqincf() { return sharedBlock<Pqincf>(); }

}  // namespace blocks
