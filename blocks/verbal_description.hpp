// Module verbal_description: the simulation's description in the user's own
// words, DESC(1..NUMDES) lines of 79 characters, MMDESC lines allocated.
// Written to the Solution file as the character array "VDSC".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blocks/sharedblock.hpp"

namespace blocks {

inline constexpr int kDescLineLength = 79;

struct VerbalDescription {
    std::vector<std::string> desc;   // DESC, MMDESC entries of 79 characters
    std::int32_t numdes = 0;         // NUMDES
    std::int32_t mmdesc = 0;         // MMDESC
};

inline VerbalDescription& verbal_description() { return sharedBlock<VerbalDescription>(); }

}  // namespace blocks
