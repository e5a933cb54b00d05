// Block pq48or: word 1, the original MA48 analyse routine is used.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pq48or {
    std::int32_t useOriginal = 0;
};

inline Pq48or& pq48or() { return sharedBlock<Pq48or>(); }

}  // namespace blocks
