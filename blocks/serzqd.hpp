// Block SERZQD: 1 unless the Command file says "set elements read style =
// flexible ;".
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Serzqd {
    std::int32_t strictElementRead = 1;    // word 1
};

inline Serzqd& serzqd() { return sharedBlock<Serzqd>(); }

}  // namespace blocks
