// Block pqanalpolclosure: word 1, create SLC and SL4 files for analysis of a policy closure.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqanalpolclosure {
    std::int32_t analysePolicyClosure = 0;
};

inline Pqanalpolclosure& pqanalpolclosure() { return sharedBlock<Pqanalpolclosure>(); }

}  // namespace blocks
