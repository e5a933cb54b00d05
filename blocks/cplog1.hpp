// Block cplog1: word 1 is set while the accurate run of a model with
// complementarities is in progress; word 2 is set while a complementarity simulation needs the intermediate versions of the data files kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Cplog1 {
    std::int32_t word1 = 0;              // word 1: the accurate run
    std::int32_t keepIntermediate = 0;   // word 2
};

inline Cplog1& cplog1() { return sharedBlock<Cplog1>(); }

// Block cplog1a: word 1 is set once the first pass of the accurate run of a
// model with complementarities has been made, and in a servant from its
// start (the main program sets it).
struct Cplog1a {
    std::int32_t firstAccuratePassMade = 0;   // word 1
};

inline Cplog1a& cplog1a() { return sharedBlock<Cplog1a>(); }

}  // namespace blocks
