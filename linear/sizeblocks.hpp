// Blocks of the one-pass solve about the nonzero-array sizes: the least
// sizes the LU routines have needed so far (xqnz2, shown as advice for a
// "start with MMNZ" statement) and whether the arrays may be enlarged and
// the pass redone automatically (cd9077 word 2, set on at start).
#pragma once

#include <array>
#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace linear {

struct Xqnz2 {
    std::array<std::int32_t, 3> word{};   // MINNZ, MINNZ1, MINNZ2
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};
inline Xqnz2& xqnz2() { return blocks::sharedBlock<Xqnz2>(); }

struct Cd9077 {
    std::array<std::int32_t, 2> word{0, 1};   // word 2: enlarge and redo allowed
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};
inline Cd9077& cd9077() { return blocks::sharedBlock<Cd9077>(); }

}  // namespace linear
