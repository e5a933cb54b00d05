// Block cplog8: word 1, subtotals are calculated on the approximate run.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog8 {
    std::int32_t subtotalsOnApproxRun = 0;
};

inline Cplog8& cplog8() { return sharedBlock<Cplog8>(); }

}  // namespace blocks
