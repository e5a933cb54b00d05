// Scaling the left-hand side of a pass before it is decomposed: a row and
// a column factor for the square matrix in the nonzero arrays, kept in
// RSCAL and CSCAL (run tables), and every entry a(i, j) replaced in place
// by RSCAL(i) * a(i, j) * CSCAL(j).  The solve multiplies each right-hand
// side by the row factors and each solution by the column factors.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace linear {

struct Pqsim2Args {
    std::int32_t n = 0;        // N: order of the left-hand side (TOTROW)
    std::int32_t nz = 0;       // NZ: its entries
    std::int32_t pass = 0;     // PASS within the multi-step calculation
    std::int32_t calc = 0;     // CALC: the multi-step calculation
    std::int32_t starts = 0;   // STARTS: subinterval starts of the run so far
};

// The factors come from the least-squares scaling (mc29a), or from mc19ax
// under debug switch 74; SIMRW is their work array.  Debug switch 73 prints
// the ranges of the factors, switch 72 the factors themselves in the very
// first pass of the run.  An entry outside the order or a failure of the
// scaling leaves EQCOEF as it was.
void pqsim2(const Pqsim2Args& args, services::ErrMsg& err);

}  // namespace linear
