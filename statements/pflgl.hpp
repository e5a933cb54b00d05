// Block pflgl: the switches of the extra-statement compilation.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace statements {

struct Pflgl {
    std::int32_t semchk = 0;      // word 4: semantic checks on (the whole compilation)
    // Word 9: no extra statement has had an error yet (NOERR).  Cleared by
    // every registered syntax or semantic error and never set again during
    // the compilation; while it is 0 no token or record is written, and at
    // the end the run stops.
    std::int32_t noerr = 1;
    std::int32_t lineReader = 0;  // word 13: handed to the line reader (line mode only)
};

inline Pflgl& pflgl() { return blocks::sharedBlock<Pflgl>(); }

}  // namespace statements
