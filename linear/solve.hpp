// Solve with the factors of one sparse block (the storage described in
// factorise.hpp): A x = b, or A^T x = b when trans.  b is not changed; x
// needs max(M, N) entries, w max(M, N) of work.  Columns without a pivot
// give zero unknowns (plain) or are skipped (transposed).
#pragma once

#include <cstdint>

#include "linear/controls.hpp"

namespace linear {

// Solves A x = b, or A^T x = b when trans, with the factors of one sparse
// block.
void ma50c(std::int32_t m, std::int32_t n, const Ma50Icntl& icntl, const std::int32_t* iq,
           std::int32_t np, bool trans, std::int32_t lfact, const float* fact,
           const std::int32_t* irnf, const std::int32_t* iptrl, const std::int32_t* iptru,
           const float* b, float* x, float* w, std::int32_t& info);

}  // namespace linear
