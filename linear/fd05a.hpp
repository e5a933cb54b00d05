// Machine constants of single-precision arithmetic, as fixed bit patterns.
#pragma once

#include <cstdint>

namespace linear {

// inum 1: relative precision; 2: gap below 1; 3: smallest denormal;
// 4: smallest normal; 5: largest finite.  Any other inum is an internal
// error that ends the run through the stop operation (exit code 4).
float fd05a(std::int32_t inum);

}  // namespace linear
