// Block of the one-pass solve about the nonzero-array sizes: whether the
// arrays may be enlarged and the pass redone automatically (cd9077 word 2,
// set on at start).  The least sizes the LU routines have needed so far,
// advised at the end of the run, are the shared block xqnz2 (blocks/).
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace linear {

struct Cd9077 {
    std::array<std::int32_t, 2> word{0, 1};   // word 2: enlarge and redo allowed
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};
inline Cd9077& cd9077() { return blocks::sharedBlock<Cd9077>(); }

}  // namespace linear
