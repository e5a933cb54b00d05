// Block pqlowacc: word 1 is set when the accuracy summary found the accuracy
// too low at a point where the run may still finish; the run then
// completes its files and the main program's last accuracy verdict
// ("veryend") ends it with a fatal error.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqlowacc {
    std::int32_t accuracyTooLow = 0;   // word 1
};

inline Pqlowacc& pqlowacc() { return sharedBlock<Pqlowacc>(); }

}  // namespace blocks
