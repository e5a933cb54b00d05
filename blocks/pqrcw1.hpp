// Block pqrcw1: word 1, automatic accuracy is done; words 2 to 7, for
// initial, updated and extrapolated values in turn, the print limit and the
// count of range-check warnings of the run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqrcw1 {
    std::int32_t automaticAccuracy = 0;
    std::int32_t initialLimit = 0;        // word 2
    std::int32_t initialCount = 0;        // word 3
    std::int32_t updatedLimit = 0;        // word 4
    std::int32_t updatedCount = 0;        // word 5
    std::int32_t extrapolatedLimit = 0;   // word 6
    std::int32_t extrapolatedCount = 0;   // word 7
};

inline Pqrcw1& pqrcw1() { return sharedBlock<Pqrcw1>(); }

}  // namespace blocks
