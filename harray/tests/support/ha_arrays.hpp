// Real arrays for the reader and writer tests.
#pragma once

#include <vector>

#include "harray/realrecords.hpp"

namespace harray::testing {

// What a test puts round an array it reads into: a reader that writes
// outside its window changes it.
inline constexpr float kGuard = -7.0f;

// The whole of an array of sizes n as one block.
inline RealBlock block(const std::vector<float>& v, Sizes7 n)
{
    RealBlock b;
    b.array = v;
    b.dims = n;
    b.size = n;
    return b;
}

}  // namespace harray::testing
