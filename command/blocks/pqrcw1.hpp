// Block pqrcw1: word 1, automatic accuracy is done.
#pragma once

#include <cstdint>

#include "command/blocks/sharedblock.hpp"

namespace command {

struct Pqrcw1 {
    std::int32_t automaticAccuracy = 0;
};

inline Pqrcw1& pqrcw1() { return sharedBlock<Pqrcw1>(); }

}  // namespace command
