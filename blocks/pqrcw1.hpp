// Block pqrcw1: word 1, automatic accuracy is done.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqrcw1 {
    std::int32_t automaticAccuracy = 0;
};

inline Pqrcw1& pqrcw1() { return sharedBlock<Pqrcw1>(); }

}  // namespace blocks
