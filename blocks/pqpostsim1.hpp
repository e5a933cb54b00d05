// Block pqpostsim1: the passes of a post-simulation job.  Word 2 is set
// while its pass 1 is in progress, word 3 while post-simulation statements
// are carried out (its pass 2), word 4 during its pass 3 (read by the range
// checks and the writers of all sets).
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqpostsim1 {
    std::int32_t word1 = 0;
    std::int32_t postsimPass1 = 0;       // word 2
    std::int32_t postsimStatements = 0;  // word 3
    std::int32_t postsimPass3 = 0;       // word 4
};

inline Pqpostsim1& pqpostsim1() { return sharedBlock<Pqpostsim1>(); }

}  // namespace blocks
