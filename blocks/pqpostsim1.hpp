// Block pqpostsim1: word 2 is set while post-simulation pass 1 is in progress.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqpostsim1 {
    std::int32_t word1 = 0;
    std::int32_t postsimPass1 = 0;       // word 2
};

inline Pqpostsim1& pqpostsim1() { return sharedBlock<Pqpostsim1>(); }

}  // namespace blocks
