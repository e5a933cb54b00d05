// Block pqpiv2lh2: set while the second decomposition's sections of the
// pivot work file ("LH2 " and "PIV2") hold pivots that can be reused; sent
// to the servants with the file.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqpiv2lh2 {
    std::int32_t valid = 0;   // word 1
};

inline Pqpiv2lh2& pqpiv2lh2() { return sharedBlock<Pqpiv2lh2>(); }

}  // namespace blocks
