// The dense oracle of the sparse LU tests: LAPACK's LU solves in double and
// in single precision, and the numerical rank by singular values.  Linked
// into the test executables only.
#pragma once

#include <cstdint>
#include <vector>

namespace linear::testing {

// Solves the n x n system a x = b (column-major) in place of b; false when
// LAPACK finds the matrix singular.
bool denseSolveDouble(std::int32_t n, std::vector<double> a, std::vector<double>& b);
bool denseSolveSingle(std::int32_t n, std::vector<float> a, std::vector<float>& b);
// Numerical rank of the m x n matrix: singular values above tol * largest.
std::int32_t denseRank(std::int32_t m, std::int32_t n, std::vector<double> a, double tol);

// Scaled residual ||b - A x||inf / (||A||inf ||x||inf + ||b||inf) computed in
// double from the column-major dense matrix.
double scaledResidual(std::int32_t m, std::int32_t n, const std::vector<double>& a,
                      const std::vector<double>& x, const std::vector<double>& b);

}  // namespace linear::testing
