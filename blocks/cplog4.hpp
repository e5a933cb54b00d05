// Block cplog4: the copy of the automatic-accuracy switch (block pqrcw1
// word 1) that the main program's start-up takes for the routines that run
// the complementarities and size the simulation's arrays.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Cplog4 {
    std::int32_t automaticAccuracy = 0;
};

inline Cplog4& cplog4() { return sharedBlock<Cplog4>(); }

}  // namespace blocks
