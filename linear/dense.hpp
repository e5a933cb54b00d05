// Dense LU kernels of the full part of a sparse factorisation, and the dense
// solve with their factors.  The M x N block is stored by columns with
// leading dimension lda and factorised in place with partial pivoting by
// rows; a column without a pivot above pivtol (strictly) is moved to the
// end.  The three kernels compute the same factors in exact arithmetic and
// differ in how much work they hand to BLAS:
//   ma50e  level 1 (isamax, sswap, sscal, saxpy)
//   ma50f  level 2, one column at a time (sgemv)
//   ma50g  blocked by nb columns (sgemv, strsv, strsm, sgemm); row
//          exchanges outside the current block are delayed to its end.
// Pivot record ipvt (N entries): for k <= rank, the row exchanged with row k
// at step k; for k > rank, minus the position whose column was exchanged
// into position k (positions filled from N downwards).
#pragma once

#include <cstdint>

namespace linear {

// Factorises the dense block in place by level-1 operations.
void ma50e(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol,
           std::int32_t* ipvt, std::int32_t& rank);
// Factorises the dense block in place one column at a time by
// matrix-vector products.
void ma50f(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol,
           std::int32_t* ipvt, std::int32_t& rank);
// Factorises the dense block in place by blocks of nb columns.
void ma50g(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t nb,
           float pivtol, std::int32_t* ipvt, std::int32_t& rank);

// Solves with the factors of the kernels above: trans false, A x = b (x
// holds b's M entries on entry, the N unknowns on exit); trans true,
// A^T x = b (N entries in, M out).  x needs max(M, N) entries.  The unknowns
// beyond the rank are zero.  method >= 1 uses strsv, below 1 loops of saxpy
// or sdot.
void ma50h(bool trans, std::int32_t m, std::int32_t n, const float* a, std::int32_t lda,
           const std::int32_t* ipvt, float* x, std::int32_t method);

}  // namespace linear
