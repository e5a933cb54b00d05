// Block pqclospluszeros: word 1, create SLC and SL4 files for closure analysis.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqclospluszeros {
    std::int32_t analyseClosure = 0;
};

inline Pqclospluszeros& pqclospluszeros() { return sharedBlock<Pqclospluszeros>(); }

}  // namespace blocks
