// Block pqtpsi: the subset mappings' top.  Word 1 is NSSMP, the number of
// SSMP entries in use; word 2 is set at start-up (the top advances by a
// condition set's actual size).
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqtpsi {
    std::int32_t nssmp = 0;                // word 1
    std::int32_t advanceByActualSize = 0;  // word 2
};

inline Pqtpsi& pqtpsi() { return sharedBlock<Pqtpsi>(); }

}  // namespace blocks
