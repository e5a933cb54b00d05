// Block niouf: word 1, the number of output files opened by the run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Niouf {
    std::int32_t count = 0;
};

inline Niouf& niouf() { return sharedBlock<Niouf>(); }

}  // namespace blocks
