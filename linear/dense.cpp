#include "linear/dense.hpp"

#include <algorithm>
#include <cmath>

#include "linear/blas.hpp"

namespace linear {

namespace {

// Column-major element (i, j), 1-based.
struct Dense {
    float* a;
    std::int64_t lda;
    float& operator()(std::int64_t i, std::int64_t j) const { return a[(i - 1) + (j - 1) * lda]; }
    float* at(std::int64_t i, std::int64_t j) const { return a + (i - 1) + (j - 1) * lda; }
};

// The part of a step shared by the kernels once column k is up to date:
// the pivot search in rows k..M.  Returns the pivot row, or 0 when the
// column has no acceptable pivot (or k > M).
std::int32_t findPivot(const Dense& A, std::int32_t m, std::int32_t k, float pivtol,
                       std::int32_t* ipvt)
{
    if (k > m) return 0;
    const std::int32_t p = k - 1 + blas::isamax(m - k + 1, A.at(k, k), 1);
    ipvt[k - 1] = p;
    return std::fabs(A(p, k)) > pivtol ? p : 0;
}

// A rejected column: zero below the pivot position, record the exchange and
// bring in the last column still in play.  Returns the new last column.
std::int32_t rejectColumn(const Dense& A, std::int32_t m, std::int32_t k, std::int32_t jlast,
                          std::int32_t* ipvt)
{
    for (std::int32_t i = k; i <= m; ++i) A(i, k) = 0.0f;
    ipvt[jlast - 1] = -k;
    if (jlast > k) blas::sswap(m, A.at(1, k), 1, A.at(1, jlast), 1);
    return jlast - 1;
}

void scaleBelowPivot(const Dense& A, std::int32_t m, std::int32_t k)
{
    if (k < m) blas::sscal(m - k, 1.0f / A(k, k), A.at(k + 1, k), 1);
}

}  // namespace

void ma50e(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol,
           std::int32_t* ipvt, std::int32_t& rank)
{
    const Dense A{a, lda};
    std::int32_t k = 1;       // pivot position
    std::int32_t jlast = n;   // last column in play
    while (k <= jlast) {
        const std::int32_t p = findPivot(A, m, k, pivtol, ipvt);
        if (p != 0) {
            if (p != k) blas::sswap(jlast, A.at(k, 1), lda, A.at(p, 1), lda);
            scaleBelowPivot(A, m, k);
            ++k;
        } else {
            jlast = rejectColumn(A, m, k, jlast, ipvt);
        }
        if (k > jlast) break;
        // Bring the new current column up to date with the earlier pivots.
        for (std::int32_t j = 1; j <= k - 1 && j < m; ++j)
            blas::saxpy(m - j, -A(j, k), A.at(j + 1, j), 1, A.at(j + 1, k), 1);
    }
    rank = k - 1;
}

void ma50f(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol,
           std::int32_t* ipvt, std::int32_t& rank)
{
    const Dense A{a, lda};
    std::int32_t k = 1;
    std::int32_t jlast = n;
    while (k <= jlast) {
        if (k <= m && k > 1)
            blas::sgemv('N', m - k + 1, k - 1, -1.0f, A.at(k, 1), lda, A.at(1, k), 1, 1.0f,
                        A.at(k, k), 1);
        const std::int32_t p = findPivot(A, m, k, pivtol, ipvt);
        if (p != 0) {
            if (p != k) blas::sswap(jlast, A.at(k, 1), lda, A.at(p, 1), lda);
            scaleBelowPivot(A, m, k);
            // Complete row k of U.
            if (k < n && k > 1)
                blas::sgemv('T', k - 1, n - k, -1.0f, A.at(1, k + 1), lda, A.at(k, 1), lda, 1.0f,
                            A.at(k, k + 1), lda);
            ++k;
        } else {
            jlast = rejectColumn(A, m, k, jlast, ipvt);
        }
    }
    rank = k - 1;
}

void ma50g(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t nb,
           float pivtol, std::int32_t* ipvt, std::int32_t& rank)
{
    const Dense A{a, lda};
    std::int32_t k = 1;
    std::int32_t jlast = n;
    std::int32_t e = 1;                   // first column of the block
    std::int32_t s = std::min(n, nb);     // last column of the block
    while (k <= jlast) {
        if (k <= m && k > e)
            blas::sgemv('N', m - k + 1, k - e, -1.0f, A.at(k, e), lda, A.at(e, k), 1, 1.0f,
                        A.at(k, k), 1);
        const std::int32_t p = findPivot(A, m, k, pivtol, ipvt);
        if (p != 0) {
            // Rows are exchanged only within the block; the rest waits for
            // the block's end.
            if (p != k) blas::sswap(s - e + 1, A.at(k, e), lda, A.at(p, e), lda);
            scaleBelowPivot(A, m, k);
            if (s >= k + 1 && k > e)
                blas::sgemv('T', k - e, s - k, -1.0f, A.at(e, k + 1), lda, A.at(k, e), lda, 1.0f,
                            A.at(k, k + 1), lda);
            ++k;
        } else {
            const bool fromBeyond = jlast > s;
            jlast = rejectColumn(A, m, k, jlast, ipvt);
            if (fromBeyond && k <= jlast) {
                // The column brought in has not seen this block yet: give it
                // the block's pending exchanges and its part of U.
                for (std::int32_t i = e; i <= k - 1; ++i)
                    if (ipvt[i - 1] != i) std::swap(A(i, k), A(ipvt[i - 1], k));
                if (k > e) blas::strsv('L', 'N', 'U', k - e, A.at(e, e), lda, A.at(e, k), 1);
            }
            s = std::min(s, jlast);
        }
        if (k <= s) continue;
        // End of the block: its row exchanges for the columns left and right
        // of it, then the block rows of U and the trailing update.
        for (std::int32_t i = e; i <= s; ++i) {
            const std::int32_t pr = ipvt[i - 1];
            if (pr == i) continue;
            if (e > 1) blas::sswap(e - 1, A.at(i, 1), lda, A.at(pr, 1), lda);
            if (jlast > s) blas::sswap(jlast - s, A.at(i, s + 1), lda, A.at(pr, s + 1), lda);
        }
        const std::int32_t rest = jlast - s;
        if (rest > 0 && s >= e) {
            blas::strsm('L', 'L', 'N', 'U', s - e + 1, rest, 1.0f, A.at(e, e), lda, A.at(e, s + 1), lda);
            if (s < m)
                blas::sgemm('N', 'N', m - s, rest, s - e + 1, -1.0f, A.at(s + 1, e), lda,
                            A.at(e, s + 1), lda, 1.0f, A.at(s + 1, s + 1), lda);
        }
        e = s + 1;
        s = std::min(s + nb, jlast);
    }
    rank = k - 1;
}

void ma50h(bool trans, std::int32_t m, std::int32_t n, const float* a, std::int32_t lda,
           const std::int32_t* ipvtData, float* xData, std::int32_t method)
{
    const Dense A{const_cast<float*>(a), lda};
    auto ipvt = [&](std::int32_t k) { return ipvtData[k - 1]; };
    auto X = [&](std::int32_t k) -> float& { return xData[k - 1]; };
    std::int32_t r = std::min(m, n);
    while (r > 0 && ipvt(r) < 1) --r;

    if (!trans) {
        for (std::int32_t k = 1; k <= r; ++k) std::swap(X(k), X(ipvt(k)));
        if (r > 0) {
            if (method >= 1) {
                blas::strsv('L', 'N', 'U', r, a, lda, xData, 1);
                blas::strsv('U', 'N', 'N', r, a, lda, xData, 1);
            } else {
                for (std::int32_t k = 1; k <= r - 1; ++k)
                    if (X(k) != 0.0f) blas::saxpy(r - k, -X(k), A.at(k + 1, k), 1, &X(k + 1), 1);
                for (std::int32_t k = r; k >= 2; --k) {
                    if (X(k) == 0.0f) continue;
                    X(k) = X(k) / A(k, k);
                    blas::saxpy(k - 1, -X(k), A.at(1, k), 1, &X(1), 1);
                }
                X(1) = X(1) / A(1, 1);
            }
        }
        for (std::int32_t k = r + 1; k <= n; ++k) X(k) = 0.0f;
        for (std::int32_t k = r + 1; k <= n; ++k) std::swap(X(k), X(-ipvt(k)));
    } else {
        for (std::int32_t k = n; k >= r + 1; --k) std::swap(X(k), X(-ipvt(k)));
        if (r > 0) {
            if (method >= 1) {
                blas::strsv('U', 'T', 'N', r, a, lda, xData, 1);
                blas::strsv('L', 'T', 'U', r, a, lda, xData, 1);
            } else {
                X(1) = X(1) / A(1, 1);
                for (std::int32_t k = 2; k <= r; ++k)
                    X(k) = (X(k) - blas::sdot(k - 1, A.at(1, k), 1, &X(1), 1)) / A(k, k);
                for (std::int32_t k = r - 1; k >= 1; --k)
                    X(k) -= blas::sdot(r - k, A.at(k + 1, k), 1, &X(k + 1), 1);
            }
        }
        for (std::int32_t k = r + 1; k <= m; ++k) X(k) = 0.0f;
        for (std::int32_t k = r; k >= 1; --k) std::swap(X(k), X(ipvt(k)));
    }
}

}  // namespace linear
