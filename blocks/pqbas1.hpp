// Module pqbas1: assertion handling ("y" failures fatal, "w" warn only, "n"
// ignore) and the assertion and arithmetic failure file (channel, name, open
// switch, number of headers written on it).
#pragma once

#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqbas1 {
    char doasch = 'y';
    std::int32_t assertfailunit = 0;
    std::string assertfailfilename = services::blanks(512);
    std::int32_t assertfailopen = 0;
    std::int32_t assertfailheaders = 0;
};

inline Pqbas1& pqbas1() { return sharedBlock<Pqbas1>(); }

}  // namespace blocks
