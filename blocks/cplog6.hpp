// Block cplog6: word 1, state or bound errors of complementarities are fatal.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog6 {
    std::int32_t stateBoundErrorsFatal = 0;
};

inline Cplog6& cplog6() { return sharedBlock<Cplog6>(); }

}  // namespace blocks
