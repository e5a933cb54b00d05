// Block FSTPAS: 1 on the first pass of the run (the first pass of the first
// multi-step calculation of the first subinterval), else 0.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Fstpas {
    std::int32_t firstPass = 0;            // word 1
};

inline Fstpas& fstpas() { return sharedBlock<Fstpas>(); }

}  // namespace blocks
