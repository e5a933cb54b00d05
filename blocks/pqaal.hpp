// Blocks pqaal1 and pqaal2: the name of the automatic-accuracy log (AAL) file and whether it is used.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqaal {
    std::string name = services::blanks(512);   // pqaal1
    std::int32_t used = 0;                       // pqaal2
};

inline Pqaal& pqaal() { return sharedBlock<Pqaal>(); }

}  // namespace blocks
