// Blocks of the extra-statement parser that the statement support reads:
// units1, the parser's units, and qbrw, the fixing switch of the check walk.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace statements {

struct Units1 {
    std::int32_t information = 0;   // word 3: unit of the parser's information file
    std::int32_t tokenRecords = 0;  // word 4: token-record unit, 0 (the array store) once the parser starts
    std::int32_t directWork = 0;    // word 11: direct-access work file
};

inline Units1& units1() { return blocks::sharedBlock<Units1>(); }

struct Qbrw {
    std::int32_t areFixing = 0;     // word 1: AreFixing
};

inline Qbrw& qbrw() { return blocks::sharedBlock<Qbrw>(); }

}  // namespace statements
