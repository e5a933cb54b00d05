// Row and column scale factors of a sparse matrix given as triplets, so that
// the scaled entries are as near to 1 in magnitude as possible in the least
// squares sense: R and C minimise the sum over the nonzero entries of
// (log|a(i,j)| + R(i) + C(j))^2, found by conjugate gradients on the normal
// equations (at most 100 iterations, stopping once the residual sum of
// squares is not above 0.1 times the number of entries, a test made before
// the first iteration too).  R and C are natural logarithms: the scaled
// entry is a(i,j) * exp(R(i)) * exp(C(j)).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace linear {

// Computes the row and column scale factors R and C of an M x N matrix of
// NE triplets.  Entries of value 0 and entries out of range are
// ignored.  w: 2M + 3N reals.  ifail 0 success, -1 M or N below 1, -2 NE
// below 1 (R and C untouched); lp > 0 prints the failure line.
void mc29a(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a,
           const std::int32_t* irn, const std::int32_t* icn, float* r, float* c, float* w,
           std::int32_t lp, std::int32_t& ifail);

// Shared block mc19b: the printing unit (6 after bdmc19) and the outcome of
// the last mc19ax (0 success, 1 order below 1, 3 an entry out of range).
struct Mc19b {
    std::int32_t lp = 0;
    std::int32_t ifail = 0;
};
Mc19b& mc19b();
// Sets the printing unit of the scaling to 6.
void bdmc19();

// A square matrix of order n; w: 5N reals.  A nonzero entry out of range is
// reported through the output engine and no scaling is computed.
void mc19ax(std::int32_t n, std::int32_t na, const float* a, const std::int32_t* irn,
            const std::int32_t* icn, float* r, float* c, float* w, services::ErrMsg& err);

}  // namespace linear
