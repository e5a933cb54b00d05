// Block pqrcw2: character 1 the range test of initial values ("y", "n",
// "w"), character 2 that of updated values ("u", "e", "b", "n", "w").
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqrcw2 {
    char initialValues = 'w';
    char updatedValues = 'w';
};

inline Pqrcw2& pqrcw2() { return sharedBlock<Pqrcw2>(); }

}  // namespace blocks
