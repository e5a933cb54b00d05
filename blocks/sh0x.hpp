// Block sh0x: word 1, "shock x = select from .." is accepted when x has no exogenous components.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Sh0x {
    std::int32_t noneExogenousOk = 0;
};

inline Sh0x& sh0x() { return sharedBlock<Sh0x>(); }

}  // namespace blocks
