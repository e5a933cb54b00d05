// The guard against arrays larger than the system can index: the product of
// the set sizes of one array must fit in a 32-bit integer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

// The product of `factors` (the set sizes of the array named by `label`,
// 80 characters).  Two running products are kept, as the model compiler's
// programs have always kept them: a 32-bit one that wraps (emulated
// unsigned, never a signed overflow) and whose sign is tested after each
// factor, and a double one that is compared at the end with 1.01 times the
// largest integer taken in single precision (2,168,958,464).  Too large:
// product 0 and "E-One array too large" with the manual reference.  No
// factors: product 1.
void pqtarsz(std::span<const std::int32_t> factors, std::string_view label, std::int32_t& product, ErrMsg& err);

}  // namespace tables
