// Block newtr: word 1, only equations whose Newton residual exceeds it are
// reported.
#pragma once

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Newtr {
    float minError = 0.0f;
};

inline Newtr& newtr() { return sharedBlock<Newtr>(); }

}  // namespace blocks
