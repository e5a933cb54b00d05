// Block rdti: the RDT file's channel and open switch.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Rdti {
    std::int32_t unit = 0;         // word 1
    std::int32_t open = 0;         // word 2
};

inline Rdti& rdti() { return sharedBlock<Rdti>(); }

}  // namespace blocks
