// Block pqslc2: word 1 is set when the Command file says no SLC file is wanted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqslc2 {
    std::int32_t noSlcWanted = 0;
};

inline Pqslc2& pqslc2() { return sharedBlock<Pqslc2>(); }

}  // namespace blocks
