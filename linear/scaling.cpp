/*
 * Solves the log least-squares scaling problem in one routine, curtisReid, behind two entry points
 * that differ in how they treat bad input. mc29a takes a rectangular matrix, returns its outcome
 * through ifail and lets out-of-range triplets be skipped. mc19ax takes a square one, refuses it
 * if a nonzero triplet is out of range and leaves the outcome in the shared block gMc19b. On
 * refusal neither touches r or c. The caller supplies the workspace w, which curtisReid divides
 * among its vectors.
 */
#include "linear/scaling.hpp"

#include <cmath>
#include <cstdio>

#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace linear {

namespace {

Mc19b gMc19b;
// The constant exists for the side effect of its initializer, which registers the lambda. A reset
// puts lp back to 0, not 6, so bdmc19 has to be called again to restore 6.
const bool kMc19bReset = services::registerReset([] { gMc19b = Mc19b{}; });

constexpr int kMaxIterations = 100;

// The least-squares problem is solved for the smaller of the two sides
// (the primary), the other being eliminated through its diagonal: S xP = g
// with S = DP - E DS^-1 E^T.  Conjugate gradients with the counts DP as
// preconditioner; xS follows at the end.
//   w: residual, direction, S*direction, DP (4 * P reals), DS (S reals).
void curtisReid(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a,
                const std::int32_t* irn, const std::int32_t* icn, float* r, float* c, float* w)
{
    // Eliminating the longer side keeps the conjugate gradient vectors short. w then holds 4P + S
    // reals, within both documented sizes: m = 2 and n = 3 need 11 of the 13 in 2M + 3N, and m = n
    // needs exactly 5N.
    const bool rowsPrimary = m <= n;
    const std::int32_t np = rowsPrimary ? m : n, ns = rowsPrimary ? n : m;
    float* xP = rowsPrimary ? r : c;
    float* xS = rowsPrimary ? c : r;
    float* res = w;
    float* dir = w + np;
    float* sd = w + 2 * std::int64_t{np};
    float* dP = w + 3 * std::int64_t{np};
    float* dS = w + 4 * std::int64_t{np};
    // Every pass over the triplets applies this same test, because the counts, the sums and the
    // products with E agree only if they cover the same entries. It also keeps log(0) out.
    auto valid = [&](std::int64_t k) {
        return a[k] != 0.0f && irn[k] >= 1 && irn[k] <= m && icn[k] >= 1 && icn[k] <= n;
    };
    auto pIndex = [&](std::int64_t k) { return (rowsPrimary ? irn[k] : icn[k]) - 1; };
    auto sIndex = [&](std::int64_t k) { return (rowsPrimary ? icn[k] : irn[k]) - 1; };

    for (std::int32_t i = 0; i < np; ++i) {
        xP[i] = 0.0f;
        res[i] = 0.0f;
        dP[i] = 0.0f;
    }
    for (std::int32_t j = 0; j < ns; ++j) {
        xS[j] = 0.0f;
        dS[j] = 0.0f;
    }
    std::int64_t used = 0;
    // Sums of log|a| per line (primary in res, secondary in xS) and counts.
    for (std::int64_t k = 0; k < ne; ++k) {
        if (!valid(k)) continue;
        const float l = std::log(std::fabs(a[k]));
        res[pIndex(k)] += l;
        xS[sIndex(k)] += l;
        dP[pIndex(k)] += 1.0f;
        dS[sIndex(k)] += 1.0f;
        ++used;
    }
    // A line with no usable entry has count 0. Making it 1 avoids dividing by zero, and as its
    // sums are 0 too, its factor ends as 0, a scale of exp(0) = 1.
    for (std::int32_t i = 0; i < np; ++i)
        if (dP[i] == 0.0f) dP[i] = 1.0f;
    for (std::int32_t j = 0; j < ns; ++j) {
        if (dS[j] == 0.0f) dS[j] = 1.0f;
        xS[j] /= dS[j];   // secondary averages
    }
    // Right-hand side g = -sumP + E (sumS / DS), the initial residual.
    for (std::int32_t i = 0; i < np; ++i) res[i] = -res[i];
    for (std::int64_t k = 0; k < ne; ++k)
        if (valid(k)) res[pIndex(k)] += xS[sIndex(k)];

    // Forms y = S x without storing S. xS is scratch here, so the averages in it must already have
    // gone into res, and the secondary factors are rebuilt after the loop.
    auto applyS = [&](const float* x, float* y) {
        for (std::int32_t j = 0; j < ns; ++j) xS[j] = 0.0f;
        for (std::int64_t k = 0; k < ne; ++k)
            if (valid(k)) xS[sIndex(k)] += x[pIndex(k)];
        for (std::int32_t j = 0; j < ns; ++j) xS[j] /= dS[j];
        for (std::int32_t i = 0; i < np; ++i) y[i] = dP[i] * x[i];
        for (std::int64_t k = 0; k < ne; ++k)
            if (valid(k)) y[pIndex(k)] -= xS[sIndex(k)];
    };
    auto sumSquares = [&]() {
        double s = 0;
        for (std::int32_t i = 0; i < np; ++i) s += double(res[i]) * res[i];
        return s;
    };
    const double stop = 0.1 * static_cast<double>(used);
    double rz = 0;
    for (std::int32_t i = 0; i < np; ++i) {
        dir[i] = res[i] / dP[i];
        rz += double(res[i]) * dir[i];
    }
    // Passing the test means the residual is nonzero, so rz is positive when beta divides by it.
    // With no usable entry, stop and the residual are both 0 and the loop is skipped.
    for (int it = 0; it < kMaxIterations && sumSquares() > stop; ++it) {
        applyS(dir, sd);
        double pSp = 0;
        for (std::int32_t i = 0; i < np; ++i) pSp += double(dir[i]) * sd[i];
        // S is only semidefinite: adding a constant to all of R and subtracting it from all of C
        // leaves the fit unchanged. A direction can therefore have zero curvature; the negated
        // test stops before alpha divides by it, and catches NaN too.
        if (!(pSp > 0)) break;
        const double alpha = rz / pSp;
        for (std::int32_t i = 0; i < np; ++i) {
            xP[i] += static_cast<float>(alpha * dir[i]);
            res[i] -= static_cast<float>(alpha * sd[i]);
        }
        double rzNew = 0;
        for (std::int32_t i = 0; i < np; ++i) rzNew += double(res[i]) * res[i] / dP[i];
        const double beta = rzNew / rz;
        rz = rzNew;
        for (std::int32_t i = 0; i < np; ++i) dir[i] = static_cast<float>(res[i] / dP[i] + beta * dir[i]);
    }
    // The secondary side from its normal equations: xS = -(sumS + E^T xP) / DS.
    for (std::int32_t j = 0; j < ns; ++j) xS[j] = 0.0f;
    // For a lone entry a = e^2 the residual is -2 + 2 = 0, so xP stays 0 and xS becomes -(2 + 0) /
    // 1 = -2; the scaled entry is e^2 * e^0 * e^-2 = 1.
    for (std::int64_t k = 0; k < ne; ++k)
        if (valid(k)) xS[sIndex(k)] += std::log(std::fabs(a[k])) + xP[pIndex(k)];
    for (std::int32_t j = 0; j < ns; ++j) xS[j] = -xS[j] / dS[j];
}

}  // namespace

Mc19b& mc19b() { return gMc19b; }

void bdmc19() { gMc19b.lp = 6; }

void mc29a(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a,
           const std::int32_t* irn, const std::int32_t* icn, float* r, float* c, float* w,
           std::int32_t lp, std::int32_t& ifail)
{
    ifail = 0;
    // The dimensions are tested first, so m = 0 with ne = 0 gives -1, not -2.
    if (m < 1 || n < 1) ifail = -1;
    else if (ne < 1) ifail = -2;
    if (ifail != 0) {
        if (lp > 0) {
            services::ErrMsg ignored;
            services::zvto1(" **** Error return from MC29A **** IFAIL =%i", "", ifail, ignored);
        }
        return;
    }
    curtisReid(m, n, ne, a, irn, icn, r, c, w);
}

void mc19ax(std::int32_t n, std::int32_t na, const float* a, const std::int32_t* irn,
            const std::int32_t* icn, float* r, float* c, float* w, services::ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"MC19AX"};
    gMc19b.ifail = 0;
    if (n < 1) {
        gMc19b.ifail = 1;
    } else {
        // The scan goes on after a bad entry so that each one is reported, by its 1-based
        // position. Zero entries are passed over whatever their indices, since curtisReid ignores
        // them as well.
        for (std::int32_t k = 0; k < na; ++k) {
            if (a[k] == 0.0f) continue;
            if (irn[k] >= 1 && irn[k] <= n && icn[k] >= 1 && icn[k] <= n) continue;
            // The fixed text takes 38 characters and the three numbers at most 10 + 11 + 11, so
            // the longest line is 70.
            char line[80];
            std::snprintf(line, sizeof line, " MC19 ERROR. ELEMENT%5d IS IN ROW%5d AND COL%5d", k + 1, irn[k], icn[k]);
            services::zvto(line, err);
            if (kTrace.failed(err)) return;
            gMc19b.ifail = 3;
        }
    }
    if (gMc19b.ifail != 0) {
        services::zvto1(R"(\n Error return %i from MC19.)", "", gMc19b.ifail, err);
        if (kTrace.failed(err)) return;
        return;
    }
    curtisReid(n, n, na, a, irn, icn, r, c, w);
}

}  // namespace linear
