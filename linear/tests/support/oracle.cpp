/*
 * Wraps LAPACK for the sparse LU tests. Each solve factorises its own copy of the matrix and
 * overwrites b; the rank comes from singular values alone, and the residual is plain arithmetic
 * without LAPACK. The functions that call LAPACK first hold the floating-point environment and
 * restore it on return, so a test can still read the flags of the routine it checks.
 */
#include "linear/tests/support/oracle.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cfenv>

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// The trailing size_t arguments are the hidden lengths of the CHARACTER arguments, one for each,
// as Fortran compilers such as gfortran pass them.
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t);
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetrs_(const char* trans, const int* n, const int* nrhs, const float* a, const int* lda,
             const int* ipiv, float* b, const int* ldb, int* info, std::size_t);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t, std::size_t);
}

namespace linear::testing {

namespace {

// LAPACK probes the arithmetic with infinities and NaNs (its IEEE check)
// and may divide by zero on a singular input: the floating-point flags it
// raises belong to the oracle, not to the routine under test, whose
// arithmetic checks read the flags.  They are put back as they were.
class KeepFloatingPointFlags {
public:
    // feholdexcept saves the environment, clears the flags and turns traps off; fesetenv puts the
    // saved state back without raising what happened in between.
    KeepFloatingPointFlags() { std::feholdexcept(&saved_); }
    ~KeepFloatingPointFlags() { std::fesetenv(&saved_); }
    KeepFloatingPointFlags(const KeepFloatingPointFlags&) = delete;
    KeepFloatingPointFlags& operator=(const KeepFloatingPointFlags&) = delete;

private:
    std::fenv_t saved_{};
};

}  // namespace

bool denseSolveDouble(std::int32_t n, std::vector<double> a, std::vector<double>& b)
{
    const KeepFloatingPointFlags keep;
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int info = 0, one = 1;
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    // A positive info means an exactly zero pivot. Returning here leaves b unchanged; a nearly
    // singular matrix still passes.
    if (info != 0) return false;
    dgetrs_("N", &n, &one, a.data(), &n, ipiv.data(), b.data(), &n, &info, 1);
    return info == 0;
}

bool denseSolveSingle(std::int32_t n, std::vector<float> a, std::vector<float>& b)
{
    const KeepFloatingPointFlags keep;
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int info = 0, one = 1;
    sgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    if (info != 0) return false;
    sgetrs_("N", &n, &one, a.data(), &n, ipiv.data(), b.data(), &n, &info, 1);
    return info == 0;
}

std::int32_t denseRank(std::int32_t m, std::int32_t n, std::vector<double> a, double tol)
{
    const KeepFloatingPointFlags keep;
    const int k = std::min(m, n);
    std::vector<double> s(static_cast<std::size_t>(k));
    int info = 0, one = 1, lwork = -1;
    double query = 0;
    // With lwork = -1 LAPACK only reports the best work size in query. No singular vectors are
    // asked for, so U and VT may be null, but their leading dimensions must still be at least 1.
    dgesvd_("N", "N", &m, &n, a.data(), &m, s.data(), nullptr, &one, nullptr, &one, &query, &lwork,
            &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgesvd_("N", "N", &m, &n, a.data(), &m, s.data(), nullptr, &one, nullptr, &one, work.data(),
            &lwork, &info, 1, 1);
    if (info != 0 || k == 0) return 0;
    std::int32_t rank = 0;
    // With tol = 1e-10 and values 4, 1 and 1e-12 the limit is 4e-10 and the rank 2. A zero matrix
    // gives rank 0, as 0 > 0 fails.
    for (double v : s)
        if (v > tol * s[0]) ++rank;
    return rank;
}

double scaledResidual(std::int32_t m, std::int32_t n, const std::vector<double>& a,
                      const std::vector<double>& x, const std::vector<double>& b)
{
    std::vector<double> r(b.begin(), b.begin() + m);
    std::vector<double> rowSum(static_cast<std::size_t>(m), 0.0);
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < m; ++i) {
            const double v = a[static_cast<std::size_t>(j) * static_cast<std::size_t>(m) + static_cast<std::size_t>(i)];
            r[static_cast<std::size_t>(i)] -= v * x[static_cast<std::size_t>(j)];
            rowSum[static_cast<std::size_t>(i)] += std::fabs(v);
        }
    double rn = 0, an = 0, xn = 0, bn = 0;
    for (auto v : r) rn = std::max(rn, std::fabs(v));
    for (auto v : rowSum) an = std::max(an, v);
    for (std::int32_t j = 0; j < n; ++j) xn = std::max(xn, std::fabs(x[static_cast<std::size_t>(j)]));
    for (std::int32_t i = 0; i < m; ++i) bn = std::max(bn, std::fabs(b[static_cast<std::size_t>(i)]));
    // A residual of 0.5 with norms 4, 2 and 2 gives 0.5 / (4 * 2 + 2) = 0.05.
    return rn / (an * xn + bn);
}

}  // namespace linear::testing
