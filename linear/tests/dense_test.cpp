/*
 * Tests the dense LU kernels and the dense solve on column-major matrices. One helper runs
 * whichever kernel is asked for on a copy of the matrix; another replays the recorded exchanges on
 * the original and compares it with L times U. The kernels are also held against each other, with
 * ma50e as the reference for rank, pivots and factors. Solutions are judged by their scaled
 * residual and by the error that LAPACK makes in single precision on the same system.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "linear/dense.hpp"
#include "linear/tests/support/oracle.hpp"

namespace linear {
namespace {

// Result of one kernel run: L and U share the array a, with leading dimension M. The first rank
// elements of ipvt are one-based pivot rows; the later ones are negated column numbers, one for
// each column exchanged towards the end. The starting rank of -1 is no valid result, so a kernel
// that fails to set it is noticed.
struct Factored {
    std::vector<float> a;
    std::vector<std::int32_t> ipvt;
    std::int32_t rank = -1;
};

enum class Kernel { e, f, g2, g3, g32 };

// The matrix comes by value, so the caller keeps the original that reconstructionError needs. The
// g kernels differ only in the block size passed to ma50g: 2, 3 or 32.
Factored factor(Kernel kernel, std::int32_t m, std::int32_t n, std::vector<float> a, float pivtol)
{
    Factored out;
    out.a = std::move(a);
    // At least one element, so that data() points at real storage even for N = 0.
    out.ipvt.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    switch (kernel) {
    case Kernel::e: ma50e(m, n, out.a.data(), m, pivtol, out.ipvt.data(), out.rank); break;
    case Kernel::f: ma50f(m, n, out.a.data(), m, pivtol, out.ipvt.data(), out.rank); break;
    case Kernel::g2: ma50g(m, n, out.a.data(), m, 2, pivtol, out.ipvt.data(), out.rank); break;
    case Kernel::g3: ma50g(m, n, out.a.data(), m, 3, pivtol, out.ipvt.data(), out.rank); break;
    case Kernel::g32: ma50g(m, n, out.a.data(), m, 32, pivtol, out.ipvt.data(), out.rank); break;
    }
    return out;
}

// Largest |P A Q - L U| over the first rank columns, relative to max |A|.
double reconstructionError(std::int32_t m, std::int32_t n, const std::vector<float>& a, const Factored& f)
{
    // The exchanges are replayed on this double copy, columns first and rows second. For example,
    // rank 2 of N = 3 with ipvt[2] = -2 swaps columns 3 and 2.
    std::vector<double> pa(a.begin(), a.end());
    auto at = [&](std::vector<double>& v, int i, int j) -> double& { return v[static_cast<std::size_t>(j - 1) * m + (i - 1)]; };
    // Column exchanges in the order they happened (positions N downwards).
    for (int k = n; k >= f.rank + 1; --k)
        for (int i = 1; i <= m; ++i) std::swap(at(pa, i, k), at(pa, i, -f.ipvt[k - 1]));
    // Row exchanges go upwards from 1, since a later one may move a row that an earlier one has
    // already moved.
    for (int k = 1; k <= f.rank; ++k)
        for (int j = 1; j <= n; ++j) std::swap(at(pa, k, j), at(pa, f.ipvt[k - 1], j));
    double err = 0, amax = 0;
    for (auto v : a) amax = std::max(amax, std::fabs(double(v)));
    for (int j = 1; j <= f.rank; ++j)
        for (int i = 1; i <= m; ++i) {
            // L has a unit diagonal that is not stored, and the stored diagonal belongs to U.
            // Terms beyond min(i, j) vanish, because there either L or U is zero.
            double s = 0;
            for (int k = 1; k <= std::min(i, j); ++k) {
                const double l = (k == i) ? 1.0 : f.a[static_cast<std::size_t>(k - 1) * m + (i - 1)];
                s += l * f.a[static_cast<std::size_t>(j - 1) * m + (k - 1)];
            }
            err = std::max(err, std::fabs(s - at(pa, i, j)));
        }
    // A matrix of zeros has no scale to divide by, so the absolute error is returned.
    return amax > 0 ? err / amax : err;
}

std::vector<float> randomMatrix(std::int32_t m, std::int32_t n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> a(static_cast<std::size_t>(m) * n);
    for (auto& v : a) v = d(rng);
    return a;
}

const Kernel kAll[] = {Kernel::e, Kernel::f, Kernel::g2, Kernel::g3, Kernel::g32};

TEST(DenseKernels, FactorsReproduceTheMatrixAndAgreeWithEachOther)
{
    std::mt19937 rng(7);
    struct Case {
        std::int32_t m, n;
        std::vector<int> zeroColumns;   // made zero
        std::vector<std::pair<int, int>> copies;   // column a := column b
    };
    // A zero or copied column lowers the rank only where columns are the limit: 37 x 37 with two
    // zero columns has rank 35, but 8 x 12 with one zero column keeps rank 8.
    const std::vector<Case> cases = {
        {1, 1, {}, {}},     {5, 5, {}, {}},         {40, 40, {}, {}},   {70, 40, {}, {}},
        {40, 70, {}, {}},   {37, 37, {3, 20}, {}},  {50, 45, {}, {{10, 2}, {30, 29}}},
        {33, 33, {1}, {{33, 32}}}, {8, 12, {2}, {}}, {100, 100, {5, 6, 7, 70}, {{71, 8}}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Case& cs = cases[c];
        SCOPED_TRACE(c);
        auto a = randomMatrix(cs.m, cs.n, rng);
        for (int z : cs.zeroColumns)
            for (int i = 0; i < cs.m; ++i) a[static_cast<std::size_t>(z - 1) * cs.m + i] = 0.0f;
        for (auto [to, from] : cs.copies)
            for (int i = 0; i < cs.m; ++i)
                a[static_cast<std::size_t>(to - 1) * cs.m + i] = a[static_cast<std::size_t>(from - 1) * cs.m + i];
        std::vector<double> ad(a.begin(), a.end());
        const std::int32_t rank = testing::denseRank(cs.m, cs.n, ad, 1e-6);
        // A copied column cancels only to rounding. The tolerance 1e-4 makes such a remainder
        // count as zero; with 0 it could be taken as a pivot and raise the rank.
        const Factored ref = factor(Kernel::e, cs.m, cs.n, a, 1e-4f);
        EXPECT_EQ(ref.rank, rank);
        for (Kernel k : kAll) {
            const Factored f = factor(k, cs.m, cs.n, a, 1e-4f);
            EXPECT_EQ(f.rank, ref.rank) << int(k);
            EXPECT_LT(reconstructionError(cs.m, cs.n, a, f), 1e-5) << int(k);
            for (int j = 1; j <= cs.n; ++j) {
                if (j <= f.rank) {
                    EXPECT_GE(f.ipvt[j - 1], j);
                    EXPECT_LE(f.ipvt[j - 1], cs.m);
                } else {
                    EXPECT_LT(f.ipvt[j - 1], 0);
                }
            }
            // The pivot choice must match exactly, although the kernels may round differently. The
            // factors below are therefore compared only within a tolerance that grows with the
            // size of the entry.
            EXPECT_EQ(f.ipvt, ref.ipvt) << int(k);
            // Equal to rounding on the pivot columns.
            for (int j = 1; j <= f.rank; ++j)
                for (int i = 1; i <= cs.m; ++i) {
                    const std::size_t p = static_cast<std::size_t>(j - 1) * cs.m + (i - 1);
                    EXPECT_NEAR(f.a[p], ref.a[p], 2e-4 * (1 + std::fabs(ref.a[p]))) << int(k) << " " << i << "," << j;
                }
        }
    }
}

TEST(DenseKernels, EdgeCases)
{
    for (Kernel k : kAll) {
        SCOPED_TRACE(int(k));
        // A column of zeros goes to the last position.
        std::vector<float> a = {2, 1, 0, 0, 0, 0, 1, 0, 3};
        auto f = factor(k, 3, 3, a, 0.0f);
        EXPECT_EQ(f.rank, 2);
        EXPECT_EQ(f.ipvt[2], -2);
        // The column of zeros now stands third, so its entries start at offset 2 * 3.
        for (int i = 2; i <= 3; ++i) EXPECT_EQ(f.a[2 * 3 + (i - 1)], 0.0f);
        // M < N: at most M pivots.
        std::mt19937 rng(3);
        auto w = randomMatrix(3, 6, rng);
        auto fw = factor(k, 3, 6, w, 0.0f);
        EXPECT_EQ(fw.rank, 3);
        // After three pivots no row is left, and position 4 is the current one for all three
        // remaining columns. Positions 6 and 5 are exchanged with 4, and 4 with itself.
        EXPECT_EQ(fw.ipvt[3], -4);
        EXPECT_EQ(fw.ipvt[4], -4);
        EXPECT_EQ(fw.ipvt[5], -4);
        // pivtol 0: any nonzero pivot is accepted, however small.
        std::vector<float> tiny = {1e-30f, 0, 0, 1};
        auto ft = factor(k, 2, 2, tiny, 0.0f);
        EXPECT_EQ(ft.rank, 2);
        // A pivot equal to pivtol is rejected (strict test).
        auto fe = factor(k, 2, 2, {0.5f, 0, 0, 1}, 0.5f);
        // The largest entry of column 1 is 0.5, which does not exceed the tolerance. The column
        // moves to position 2, recorded as -1, and the other column gives the single pivot.
        EXPECT_EQ(fe.rank, 1);
        EXPECT_EQ(fe.ipvt[1], -1);
        // N = 0: rank 0, nothing touched.
        std::int32_t rank = -1, ipvt = 99;
        float none = 5.0f;
        // Called directly and not through factor, so that the marker values 5.0 and 99 show
        // whether anything was written.
        if (k == Kernel::e) ma50e(3, 0, &none, 3, 0.0f, &ipvt, rank);
        else if (k == Kernel::f) ma50f(3, 0, &none, 3, 0.0f, &ipvt, rank);
        else ma50g(3, 0, &none, 3, 4, 0.0f, &ipvt, rank);
        EXPECT_EQ(rank, 0);
        EXPECT_EQ(none, 5.0f);
        EXPECT_EQ(ipvt, 99);
    }
}

// The dense solve, plain and transposed, with strsv and with the loops,
// against LAPACK in double precision.
TEST(DenseSolve, SolvesAgainstTheDoubleOracle)
{
    std::mt19937 rng(11);
    for (std::int32_t n : {1, 2, 17, 64, 150}) {
        const auto a = randomMatrix(n, n, rng);
        std::vector<double> ad(a.begin(), a.end());
        std::vector<double> at(ad.size());
        // The transpose is formed explicitly, so that the transposed solve is checked against an
        // ordinary system with its own matrix.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) at[static_cast<std::size_t>(i) * n + j] = ad[static_cast<std::size_t>(j) * n + i];
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::vector<float> b(static_cast<std::size_t>(n));
        for (auto& v : b) v = d(rng);
        std::vector<double> bd(b.begin(), b.end());
        for (Kernel k : {Kernel::e, Kernel::g32}) {
            const auto f = factor(k, n, n, a, 0.0f);
            ASSERT_EQ(f.rank, n);
            for (bool trans : {false, true})
                for (int method : {0, 1}) {
                    std::vector<float> x = b;
                    ma50h(trans, n, n, f.a.data(), n, f.ipvt.data(), x.data(), method);
                    std::vector<double> xd(x.begin(), x.end());
                    const double res = testing::scaledResidual(n, n, trans ? at : ad, xd, bd);
                    // The residual bound is a multiple of single-precision rounding and grows with
                    // N: for N = 150 it is 1.8e-4.
                    EXPECT_LT(res, 10.0 * n * 1.2e-7) << n << " " << trans << " " << method;
                    std::vector<double> exact = bd;
                    ASSERT_TRUE(testing::denseSolveDouble(n, trans ? at : ad, exact));
                    std::vector<float> xs = b;
                    ASSERT_TRUE(testing::denseSolveSingle(n, trans ? std::vector<float>(at.begin(), at.end()) : a, xs));
                    double err = 0, errS = 0, xn = 0;
                    for (int i = 0; i < n; ++i) {
                        err = std::max(err, std::fabs(x[i] - exact[i]));
                        errS = std::max(errS, std::fabs(xs[i] - exact[i]));
                        xn = std::max(xn, std::fabs(exact[i]));
                    }
                    // Forward error comparable to LAPACK's single-precision solve.
                    EXPECT_LE(err, 20.0 * errS + 1e-6 * xn) << n << " " << trans << " " << method;
                }
        }
    }
    // A rank-deficient block: the unknowns beyond the rank come out zero.
    std::vector<float> a = {1, 0, 0, 0, 0, 0, 0, 1, 2};   // column 2 zero
    auto f = factor(Kernel::e, 3, 3, a, 0.0f);
    ASSERT_EQ(f.rank, 2);
    std::vector<float> x = {1, 1, 1};
    ma50h(false, 3, 3, f.a.data(), 3, f.ipvt.data(), x.data(), 1);
    // Column 2 was exchanged to the end during factorisation. The zero is found at index 1, in the
    // original order of the unknowns, because the solve undoes the column exchanges.
    EXPECT_EQ(x[1], 0.0f);
}

}  // namespace
}  // namespace linear
