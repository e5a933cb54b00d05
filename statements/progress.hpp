// Progress lines of the generated statement code: zero-divide counts of a
// formula, nonzero counts of a submatrix, and the linear position of an
// array element.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// Zero divided by zero `zz` times (value used `zzValue`) and nonzero by zero
// `nz` times (`nzValue`); kind "fm".  Counts of 0 print nothing.
void qbedz(std::int32_t zz, float zzValue, std::int32_t nz, float nzValue, std::string_view kind, ErrMsg& err);
void qbecnz(std::int32_t n, ErrMsg& err);
void pqenz2(std::int32_t nlhs, std::int32_t nshock, ErrMsg& err);

// Column-major position of the element (indices from 1) of an n-dimensional
// array, 1 for n = 0.  Worked out in 64 bits: a position that a 4-byte
// integer cannot hold is "E-Position too large", never a wrapped value.
void qbvccl(int n, const std::array<std::int32_t, 10>& indices, const std::array<std::int32_t, 10>& sizes,
            std::int32_t& position, ErrMsg& err);

}  // namespace statements
