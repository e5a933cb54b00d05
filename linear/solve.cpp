/*
 * Solves with an LU factorisation that is sparse for the first np pivot steps and one full block
 * for the rest. The plain solve runs forward through L in w, hands the remaining rows to ma50h,
 * then substitutes back through U in x and undoes the column order. The transposed solve takes the
 * same stages reversed: U forward, the full block, then L backward. Both overwrite x and w
 * throughout.
 */
#include "linear/solve.hpp"

#include <algorithm>
#include <cmath>

#include "linear/codes.hpp"
#include "linear/dense.hpp"
#include "linear/vec1.hpp"
#include "services/core/context.hpp"
#include "services/output.hpp"

namespace linear {

void ma50c(std::int32_t m, std::int32_t n, const Ma50Icntl& icntl, const std::int32_t* iqData,
           std::int32_t np, bool trans, std::int32_t lfact, const float* factData,
           const std::int32_t* irnfData, const std::int32_t* iptrlData,
           const std::int32_t* iptruData, const float* bData, float* xData, float* wData,
           std::int32_t& info)
{
    // The only place info is written; a completed solve leaves the caller's value as it was.
    if (m < 1 || n < 1) {
        info = -1;
        return;
    }
    const std::int64_t mn = std::max(m, n);
    const Vec1<const float> fact(factData, lfact), b(bData, trans ? n : m);
    const Vec1<const std::int32_t> irnf(irnfData, lfact), iptrl(iptrlData, n), iptru(iptruData, n),
        iq(iqData, n);
    const Vec1<float> x(xData, mn), w(wData, mn);
    // Column k has its U entries from lptr(k - 1) + 1 to iptru(k) and its L entries from there to
    // iptrl(k). Column 1 starts at position 3, after two header entries.
    auto lptr = [&](std::int32_t k) { return k == 0 ? 2 : iptrl(k); };
    const bool permuted = iq(1) >= 1;
    const std::int32_t if1 = iptrl(n) + 1;
    const std::int32_t mf = irnf(2);
    const std::int32_t nf = n - np;

    if (!trans) {
        for (std::int32_t i = 1; i <= m; ++i) w(i) = b(i);
        for (std::int32_t k = 1; k <= np; ++k) {
            if (iptrl(k) == iptru(k)) continue;
            const std::int32_t c = iptru(k) + 1;
            // The pivot is stored as its reciprocal: with 0.25 stored and 8 in w, the unknown is
            // 2.
            const float xk = w(irnf(c)) * fact(c);
            x(k) = xk;
            if (xk == 0.0f) continue;
            for (std::int32_t p = c + 1; p <= iptrl(k); ++p) w(irnf(p)) = w(irnf(p)) - xk * fact(p);
        }
        if (mf < 1) {
            for (std::int32_t j = 1; j <= nf; ++j) x(np + j) = 0.0f;
        } else if (nf >= 1) {
            // Gathering in place needs each listed row to be no smaller than its position i, or w
            // would be overwritten before it is read.
            for (std::int32_t i = 1; i <= mf; ++i) w(i) = w(irnf(if1 - 1 + i));
            ma50h(false, mf, nf, fact.at(if1), mf, irnf.at(std::int64_t{if1} + mf), w.at(1), icntl(5));
            for (std::int32_t j = 1; j <= nf; ++j) x(np + j) = w(j);
        }
        for (std::int32_t k = n; k >= std::max(np + 1, 2); --k) {
            const float xk = x(k);
            // U entries are stored negated, hence the addition; their indices are pivot steps,
            // whereas those of L are rows.
            for (std::int32_t p = lptr(k - 1) + 1; p <= iptru(k); ++p) x(irnf(p)) = x(irnf(p)) + xk * fact(p);
        }
        for (std::int32_t k = np; k >= 2; --k) {
            if (iptrl(k) == iptru(k)) {
                x(k) = 0.0f;
                continue;
            }
            const float xk = x(k);
            for (std::int32_t p = lptr(k - 1) + 1; p <= iptru(k); ++p) x(irnf(p)) = x(irnf(p)) + xk * fact(p);
        }
        // The loop above stops at step 2, so a first column without a pivot is cleared here.
        if (np >= 1 && iptrl(1) == iptru(1)) x(1) = 0.0f;
        if (permuted) {
            for (std::int32_t k = 1; k <= n; ++k) w(k) = x(k);
            for (std::int32_t k = 1; k <= n; ++k) x(iq(k)) = w(k);
        }
        if (services::pqdebg()(kDebugLargeSolution) != 0) {
            for (std::int32_t i = 1; i <= n; ++i) {
                if (!(std::fabs(x(i)) > 1.0e6f)) continue;
                services::ErrMsg ignored;
                services::zvtog("t", 0, "MA50C. Large value. I=%i, X(I)=%r", R"(\x)", R"(\x)", "", "", "", i, 0,
                                x(i), 0.0f, ignored);
            }
        }
        return;
    }

    for (std::int32_t k = 1; k <= n; ++k) w(k) = b(permuted ? iq(k) : k);
    for (std::int32_t i = 1; i <= m; ++i) x(i) = 0.0f;
    for (std::int32_t k = 2; k <= n; ++k) {
        float sum = w(k);
        for (std::int32_t p = lptr(k - 1) + 1; p <= iptru(k); ++p) sum = sum + fact(p) * w(irnf(p));
        w(k) = sum;
    }
    for (std::int32_t j = 1; j <= nf; ++j) x(j) = w(np + j);
    if (mf >= 1) {
        if (nf < 1) {
            for (std::int32_t j = 1; j <= mf; ++j) x(j) = 0.0f;
        } else {
            ma50h(true, mf, nf, fact.at(if1), mf, irnf.at(std::int64_t{if1} + mf), x.at(1), icntl(5));
        }
        // Runs downward so that x(j) is moved before a lower position's value can land on it: for
        // rows 2 and 5, x(2) goes to x(5), then x(1) to x(2).
        for (std::int32_t j = mf; j >= 1; --j) {
            const std::int32_t row = irnf(if1 - 1 + j);
            if (row != j) x(row) = x(j);
        }
    }
    for (std::int32_t k = np; k >= 1; --k) {
        if (iptrl(k) == iptru(k)) continue;
        const std::int32_t c = iptru(k) + 1;
        float sum = w(k);
        // These rows belong to later steps or the full block, so their x must already be final.
        for (std::int32_t p = c + 1; p <= iptrl(k); ++p) sum = sum - fact(p) * x(irnf(p));
        x(irnf(c)) = sum * fact(c);
    }
}

}  // namespace linear
