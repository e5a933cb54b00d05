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

// The largest integer, from the text constant "max int"; a text that is
// not an integer is the internal error "E-Expect integer from max int
// call" with `routine` in the trace.
void largestInteger(std::string_view routine, std::int32_t& maxInt, ErrMsg& err);

// The product of `factors` in 64 bits, for the sizes the guard does not
// watch: only a final product beyond `maxInt` is refused (product 0, the
// guard's message for `label`, "E-One array too large" with `routine` in
// the trace).  A set size of 0 anywhere gives 0 without complaint.
void checkedSize(std::span<const std::int32_t> factors, std::string_view label, std::int32_t maxInt,
                 std::string_view routine, std::int64_t& product, ErrMsg& err);

// The guard's message for an array `label` beyond `maxInt`, with its manual
// reference, and "E-One array too large" with `routine` in the trace.
void refuseTooLarge(std::string_view label, std::int32_t maxInt, std::string_view routine, ErrMsg& err);

}  // namespace tables
