// Block pqslc1: the SLC (or CVL) file's channel, whether it is open, and whether it has been written in full.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqslc1 {
    std::int32_t unit = 0;         // word 1
    std::int32_t open = 0;         // word 2
    std::int32_t complete = 0;     // word 3
};

inline Pqslc1& pqslc1() { return sharedBlock<Pqslc1>(); }

}  // namespace blocks
