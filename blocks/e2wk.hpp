// Block e2wk: the E2K work file's channel, whether it is wanted, and its open switch.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct E2wk {
    std::int32_t unit = 0;         // word 1
    std::int32_t wanted = 0;       // word 2
    std::int32_t open = 0;         // word 3
};

inline E2wk& e2wk() { return sharedBlock<E2wk>(); }

}  // namespace blocks
