// Block pqtpei: the element store's top.  Word 1 is the number of element
// names in use in STEL; words 2 and 3 are set at start-up (room is made as
// sets are worked out; a set may hold more names than its recorded
// maximum).
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqtpei {
    std::int32_t namesInUse = 0;           // word 1
    std::int32_t makeRoom = 0;             // word 2
    std::int32_t noFixedMaximum = 0;       // word 3
};

inline Pqtpei& pqtpei() { return sharedBlock<Pqtpei>(); }

}  // namespace blocks
