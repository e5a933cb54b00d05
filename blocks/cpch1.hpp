// Block cpch1: the copy of the solution method (6 characters, "euler ",
// "midpoint" cut to "midpoi", "gragg ") that the main program's start-up
// takes; the per-pass shocks test it for Gragg's method.
#pragma once

#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Cpch1 {
    std::string method = services::blanks(6);
};

inline Cpch1& cpch1() { return sharedBlock<Cpch1>(); }

}  // namespace blocks
