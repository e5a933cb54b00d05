// Block cplog1: word 2 is set while a complementarity simulation needs the intermediate versions of the data files kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Cplog1 {
    std::int32_t word1 = 0;
    std::int32_t keepIntermediate = 0;   // word 2
};

inline Cplog1& cplog1() { return sharedBlock<Cplog1>(); }

}  // namespace blocks
