// Block nssbfi: the number of subset statements that exist before the
// extra statement being compiled, which the "3t" and "ss" writers hand to
// the subset search.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace statements {

struct Nssbfi {
    std::int32_t subsetsBefore = 0;
};

inline Nssbfi& nssbfi() { return blocks::sharedBlock<Nssbfi>(); }

}  // namespace statements
