// Block pqmkow: word 1, Markowitz pivots are selected in MA48.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqmkow {
    std::int32_t markowitzPivots = 0;
};

inline Pqmkow& pqmkow() { return sharedBlock<Pqmkow>(); }

}  // namespace blocks
