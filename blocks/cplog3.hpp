// Block cplog3: set when a redone step of the approximate complementarity
// run showed no state change, so that the step control lengthens it a
// little and redoes it again.  The state test writes it; the main program
// hands it to the step control.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog3 {
    std::int32_t lengthenRedo = 0;
};

inline Cplog3& cplog3() { return sharedBlock<Cplog3>(); }

}  // namespace blocks
