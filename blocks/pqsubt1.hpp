// Block pqsubt1: the number of subtotals of the run, the approximate-run
// subtotal of a complementarity model included; the main program sets
// NSUBTO from it again before each accurate run, and the Solution file's
// CINA records whether there are any.
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqsubt1 {
    std::int32_t subtotals = 0;   // word 1
};

inline Pqsubt1& pqsubt1() { return sharedBlock<Pqsubt1>(); }

}  // namespace blocks
