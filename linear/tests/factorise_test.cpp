/*
 * Tests the sparse factorisation together with the solve that uses its factors. Most tests build a
 * matrix as triplets, convert it to columns, analyse it for the row and column orders and the
 * number of sparse pivots, factorise with these, and then solve both A x = b and the transposed
 * system. Correctness is judged by residuals computed in double, by rebuilding the matrix from the
 * factors, or by bitwise equality with a reference factorisation. Other tests supply their own
 * orders, shorten the arrays or provoke refusals to reach particular paths and INFO values.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "linear/codes.hpp"
#include "linear/factorise.hpp"
#include "linear/tests/support/kernels.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::AnalyseOptions;
using testing::Columns;
using testing::Factors;
using testing::FactoriseOptions;
using testing::Generator;
using testing::Triplets;

class FactoriseTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Single-precision rounding unit 2^-23, kept in double because the residuals it bounds are
// computed in double.
constexpr double kEps = 1.1920929e-07;

// Exchanging the row and column lists is enough, since the triplets carry no order. It lets
// sparseResidual check transposed solves as well.
Triplets transpose(const Triplets& t)
{
    Triplets r;
    r.m = t.n;
    r.n = t.m;
    r.row = t.col;
    r.col = t.row;
    r.val = t.val;
    return r;
}

// ||b - A x||inf / (||A||inf ||x||inf + ||b||inf) in double from the sparse matrix.
double sparseResidual(const Triplets& t, const std::vector<float>& x, const std::vector<float>& b)
{
    // r starts as b and loses A x entry by entry, while rowSum gathers the absolute row sums whose
    // maximum is the infinity norm of A. The products are formed in double, so that rounding in
    // the check does not hide the single-precision error being measured.
    std::vector<double> r(b.begin(), b.begin() + t.m), rowSum(static_cast<std::size_t>(t.m), 0.0);
    for (std::size_t e = 0; e < t.row.size(); ++e) {
        r[static_cast<std::size_t>(t.row[e] - 1)] -= double(t.val[e]) * x[static_cast<std::size_t>(t.col[e] - 1)];
        rowSum[static_cast<std::size_t>(t.row[e] - 1)] += std::fabs(double(t.val[e]));
    }
    double rn = 0, an = 0, xn = 0, bn = 0;
    for (auto v : r) rn = std::max(rn, std::fabs(v));
    for (auto v : rowSum) an = std::max(an, v);
    for (std::int32_t j = 0; j < t.n; ++j) xn = std::max(xn, std::fabs(double(x[static_cast<std::size_t>(j)])));
    for (std::int32_t i = 0; i < t.m; ++i) bn = std::max(bn, std::fabs(double(b[static_cast<std::size_t>(i)])));
    // If x and b are both zero this is 0/0; the NaN makes an EXPECT_LT on it fail.
    return rn / (an * xn + bn);
}

std::vector<float> randomVector(std::int32_t n, Generator& g)
{
    std::vector<float> b(static_cast<std::size_t>(n));
    for (auto& v : b) v = g.value();
    return b;
}

// A factorisation must hand back the first M elements of its work array as zeros, on a first call,
// on a repeated one and when the rank is deficient.
bool wIsZero(const Factors& f)
{
    return std::all_of(f.w.begin(), f.w.begin() + f.m, [](float v) { return v == 0.0f; });
}

TEST_F(FactoriseTest, SolvesAgainstTheDoubleOracleAndTheTransposedMatrix)
{
    Generator g(2026);
    // The elements of a braced list are evaluated from left to right, so the one generator with
    // its fixed seed yields the same matrices on each run. Reordering or inserting a case changes
    // those after it, and also the right-hand sides drawn later.
    std::vector<Triplets> cases = {
        g.randomWithTransversal(10, 10, 2.0), g.randomWithTransversal(60, 60, 3.0), g.withDenseBlock(150, 30, 2.0),
        g.cge(3, 8),                          g.badlyScaled(200, 3.0, 2),          g.randomWithTransversal(500, 500, 4.0),
        g.duplicatedPatterns(300, 6, 3.0),    g.randomWithTransversal(testing::kSmallCases ? 600 : 2000,
                                                                      testing::kSmallCases ? 600 : 2000, 3.0),
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (float cntl1 : {0.4f, 1.0f})
            for (int dense : {32, 1, 0}) {
                SCOPED_TRACE("case " + std::to_string(c) + " cntl1 " + std::to_string(cntl1) + " icntl5 " + std::to_string(dense));
                const Triplets& t = cases[c];
                AnalyseOptions a;
                a.cntl(1) = cntl1;
                FactoriseOptions o;
                o.icntl(5) = dense;
                Factors f = testing::analyseAndFactorise(testing::toColumns(t), a, o);
                ASSERT_TRUE(f.err.blank()) << f.err.trimmed();
                ASSERT_EQ(f.info(1), 0);
                // INFO(5) is the rank found; these cases must have full rank.
                EXPECT_EQ(f.info(5), t.n);
                EXPECT_TRUE(wIsZero(f));
                // P A Q = L U, rebuilt from the stored factors.
                const double expand = testing::expandError(f, testing::toColumns(t));
                // A negative result is not an error measure, so it has to be excluded first: it
                // would otherwise satisfy the upper bound below.
                EXPECT_GE(expand, 0.0);
                EXPECT_LT(expand, 1e-5);
                const auto b = randomVector(t.m, g);
                const auto x = testing::solve(f, b, false, dense);
                const double res = sparseResidual(t, x, b);
                // The bound grows with the order: for N = 500 it is 4 * 500 * 1.19e-7, about
                // 2.4e-4.
                EXPECT_LT(res, 4.0 * t.n * kEps);
                const auto xt = testing::solve(f, b, true, dense);
                EXPECT_LT(sparseResidual(transpose(t), xt, b), 4.0 * t.n * kEps);
                // The dense comparison needs N * N storage and far more work than the sparse
                // solve, so it runs for one setting and moderate orders only.
                if (t.n <= 500 && dense == 32 && cntl1 == 0.4f) {
                    // Forward error comparable to LAPACK's single-precision solve.
                    const auto ad = testing::toDense(t);
                    std::vector<double> exact(b.begin(), b.end());
                    ASSERT_TRUE(testing::denseSolveDouble(t.n, ad, exact));
                    std::vector<float> xs = b;
                    ASSERT_TRUE(testing::denseSolveSingle(t.n, std::vector<float>(ad.begin(), ad.end()), xs));
                    double err = 0, errS = 0, xn = 0;
                    for (int i = 0; i < t.n; ++i) {
                        err = std::max(err, std::fabs(x[static_cast<std::size_t>(i)] - exact[static_cast<std::size_t>(i)]));
                        errS = std::max(errS, std::fabs(xs[static_cast<std::size_t>(i)] - exact[static_cast<std::size_t>(i)]));
                        xn = std::max(xn, std::fabs(exact[static_cast<std::size_t>(i)]));
                    }
                    // How large an error is acceptable depends on the conditioning of the case, so
                    // the limit follows the error of the dense single-precision solve. The second
                    // term keeps the limit above zero when that solve is nearly exact.
                    EXPECT_LE(err, 100.0 * errS + 100 * kEps * xn);
                }
                // JOB 2 with the same values gives the same factors bit for bit.
                const std::vector<float> fact1(f.fact.begin(), f.fact.begin() + f.info(4));
                const std::vector<std::int32_t> irnf1(f.irnf.begin(), f.irnf.begin() + f.info(4));
                // This overwrites the factors in f, which is why both arrays were copied before
                // the call.
                testing::refactorise(f, testing::toColumns(t), 2, o);
                ASSERT_EQ(f.info(1), 0);
                EXPECT_TRUE(wIsZero(f));
                // The dense part has MF rows and NF columns and follows the sparse factors, which
                // end at the last element of IPTRL. It takes MF * NF places in FACT but only MF +
                // NF in IRNF, so the two comparisons stop at different ends. With N = 10, NP = 8
                // and MF = 2 that is 4 values. Places beyond these ends are not part of the
                // factors and are not compared.
                const std::int32_t mf = f.irnf[1], nf = t.n - f.np;
                for (std::int32_t p = 0; p < f.iptrl.back() + mf * nf; ++p)
                    ASSERT_EQ(f.fact[static_cast<std::size_t>(p)], fact1[static_cast<std::size_t>(p)]) << p;
                for (std::int32_t p = 0; p < f.iptrl.back() + mf + nf; ++p)
                    ASSERT_EQ(f.irnf[static_cast<std::size_t>(p)], irnf1[static_cast<std::size_t>(p)]) << p;
            }
}

// Large cases, with the arrays grown on demand: the scaled residual computed
// in double from the sparse matrix.
TEST_F(FactoriseTest, LargeCasesSolveToTheScaledResidual)
{
    Generator g(404);
    const bool small = testing::kSmallCases;
    const std::vector<Triplets> cases = {small ? g.cge(3, 150) : g.cge(5, 200),
                                         small ? g.randomWithTransversal(4000, 4000, 1.0)
                                               : g.randomWithTransversal(20000, 20000, 1.0)};
    for (const Triplets& t : cases) {
        SCOPED_TRACE(t.n);
        FactoriseOptions o;
        // Starting lengths that may prove too short, with the step by which the arrays are
        // enlarged. The products are formed in 64 bits.
        o.lfact = 4 * static_cast<std::int64_t>(t.ne()) + 2 * t.n;
        o.growBy = 20 * static_cast<std::int64_t>(t.ne());
        AnalyseOptions a;
        a.la = 3 * static_cast<std::int64_t>(t.ne());
        a.growBy = 20 * static_cast<std::int64_t>(t.ne());
        Factors f = testing::analyseAndFactorise(testing::toColumns(t), a, o);
        ASSERT_TRUE(f.err.blank()) << f.err.trimmed();
        ASSERT_EQ(f.info(1), 0);
        const auto b = randomVector(t.m, g);
        // A dense copy of order 20000 would hold 4e8 entries, so no dense oracle is used here.
        EXPECT_LT(sparseResidual(t, testing::solve(f, b, false), b), 4.0 * t.n * kEps);
        EXPECT_LT(sparseResidual(transpose(t), testing::solve(f, b, true), b), 4.0 * t.n * kEps);
    }
}

TEST_F(FactoriseTest, RectangularSystemsAreSolvedWhereConsistent)
{
    Generator g(31);
    for (auto [m, n] : {std::pair{80, 50}, std::pair{50, 80}, std::pair{300, 200}, std::pair{7, 12}}) {
        SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n));
        const Triplets t = g.randomWithTransversal(m, n, 3.0);
        Factors f = testing::analyseAndFactorise(testing::toColumns(t), AnalyseOptions(), FactoriseOptions());
        // Zero is not demanded: a positive INFO(1) is a warning, such as the 1 given for deficient
        // rank, and the factors can still be used.
        ASSERT_GE(f.info(1), 0);
        EXPECT_EQ(f.info(5), std::min(m, n));
        EXPECT_TRUE(wIsZero(f));
        const double expand = testing::expandError(f, testing::toColumns(t));
        // A negative value means there is no rebuilt matrix to compare; the residuals below still
        // check the factors.
        if (expand >= 0.0) {
            EXPECT_LT(expand, 1e-5);
        }
        // b = A x0: consistent in both shapes.
        const auto x0 = randomVector(n, g);
        // With more rows than columns an arbitrary b usually has no exact solution, so b is made
        // from a known x0. With more columns than rows there are many solutions and the solve may
        // return another one than x0, which is why the residual is tested and not the difference
        // from x0.
        std::vector<float> b(static_cast<std::size_t>(m), 0.0f);
        for (std::size_t e = 0; e < t.row.size(); ++e)
            b[static_cast<std::size_t>(t.row[e] - 1)] += t.val[e] * x0[static_cast<std::size_t>(t.col[e] - 1)];
        const auto x = testing::solve(f, b, false);
        EXPECT_LT(sparseResidual(t, x, b), 8.0 * std::max(m, n) * kEps);
        const auto y0 = randomVector(m, g);
        // The same for the transposed system: its right-hand side has N elements and is formed
        // from a vector of M.
        std::vector<float> c(static_cast<std::size_t>(n), 0.0f);
        for (std::size_t e = 0; e < t.row.size(); ++e)
            c[static_cast<std::size_t>(t.col[e] - 1)] += t.val[e] * y0[static_cast<std::size_t>(t.row[e] - 1)];
        const auto y = testing::solve(f, c, true);
        EXPECT_LT(sparseResidual(transpose(t), y, c), 8.0 * std::max(m, n) * kEps);
    }
}

TEST_F(FactoriseTest, RankDeficientInputsGiveTheDenseRank)
{
    Generator g(77);
    for (auto [n, loss] : {std::pair{20, 1}, std::pair{40, 3}, std::pair{60, 5}}) {
        const Triplets t = g.rankLoss(n, loss, 2.0);
        // The expected rank is measured on the dense matrix and not taken as n - loss, so the test
        // does not depend on how the generator's losses combine.
        const std::int32_t rank = testing::denseRank(n, n, testing::toDense(t), 1e-5);
        AnalyseOptions a;
        // Entries not above CNTL(4) cannot be pivots. Dependent columns cancel only to rounding,
        // and without this threshold the remainder could pass for a pivot. Analysis and
        // factorisation get the same value so that both judge the rank alike.
        a.cntl(4) = 1e-4f;
        FactoriseOptions o;
        o.cntl(4) = 1e-4f;
        Factors f = testing::analyseAndFactorise(testing::toColumns(t), a, o);
        EXPECT_EQ(f.info(1), 1) << n;
        EXPECT_EQ(f.info(5), rank) << n;
        EXPECT_TRUE(wIsZero(f));
    }
}

// Growth on demand: the factors equal those of one call with room enough,
// however the arrays were enlarged.
TEST_F(FactoriseTest, ResumedFactorisationEqualsOneCallBitForBit)
{
    Generator g(5);
    const Triplets t = g.randomWithTransversal(300, 300, 4.0);
    const Columns c = testing::toColumns(t);
    // One analysis serves all the factorisations in this test. The comparisons bit for bit make
    // sense only with the same row order, column order and NP.
    const auto r = testing::analyse(c, AnalyseOptions());
    const Factors ref = testing::factorise(c, r.ip, r.iq, r.np, FactoriseOptions());
    ASSERT_EQ(ref.info(1), 0);
    EXPECT_LT(testing::expandError(ref, c), 1e-5);
    // The rebuild notices a wrong factor entry.
    Factors bad = ref;
    // IPTRL holds one-based positions, hence the -1. The change is made in a copy, because ref is
    // still needed as the reference.
    bad.fact[static_cast<std::size_t>(bad.iptrl[0] - 1)] *= 2.0f;
    EXPECT_GT(testing::expandError(bad, c), 1e-3);
    const std::int32_t used = ref.info(4);
    for (std::int64_t growBy : {-1, 0, 1, 100}) {
        FactoriseOptions o;
        // The number of entries plus 2 is the shortest LFACT accepted for this matrix, so the
        // factorisation starts with almost no room for fill-in.
        o.lfact = std::max<std::int64_t>(static_cast<std::int64_t>(c.row.size()) + 2, 300);
        o.growBy = growBy;
        const Factors f = testing::factorise(c, r.ip, r.iq, r.np, o);
        ASSERT_TRUE(f.err.blank()) << f.err.trimmed();
        ASSERT_EQ(f.info(1), 0);
        // Without a resumption the run would be the same as the reference and the comparisons
        // would prove nothing.
        EXPECT_GT(f.resumes, 0);
        EXPECT_EQ(f.ip, ref.ip);
        EXPECT_EQ(f.iptrl, ref.iptrl);
        EXPECT_EQ(f.iptru, ref.iptru);
        const std::int32_t mf = ref.irnf[1], nf = t.n - ref.np;
        // FACT and IRNF end at different places, as the dense part needs MF * NF values but only
        // MF + NF indices. Both ends must lie within the length reported in INFO(4).
        const std::int32_t factEnd = ref.iptrl.back() + mf * nf, irnfEnd = ref.iptrl.back() + mf + nf;
        ASSERT_LE(std::max(factEnd, irnfEnd), used);
        for (std::int32_t p = 0; p < factEnd; ++p)
            ASSERT_EQ(f.fact[static_cast<std::size_t>(p)], ref.fact[static_cast<std::size_t>(p)]) << p << " grow " << growBy;
        for (std::int32_t p = 0; p < irnfEnd; ++p)
            ASSERT_EQ(f.irnf[static_cast<std::size_t>(p)], ref.irnf[static_cast<std::size_t>(p)]) << p << " grow " << growBy;
        EXPECT_EQ(f.info(5), ref.info(5));
        EXPECT_EQ(f.rinfo, ref.rinfo);
    }
    // An unchanged LFACT on the resumed call.
    FactoriseOptions same;
    // The length is enough to start but not to finish. With enlargement off, the one resumption
    // permitted comes back with the same LFACT, so the increase is 0.
    same.lfact = static_cast<std::int64_t>(c.row.size()) + 2;
    same.enlarge = false;
    same.maxResumes = 1;
    const Factors stuck = testing::factorise(c, r.ip, r.iq, r.np, same);
    EXPECT_EQ(stuck.err.trimmed(), "E-Expect LFACTExtra > 0");
    EXPECT_TRUE(terminalHas("[MA50BG. LFACT=" + std::to_string(same.lfact) + ", PreviousLFACT=" + std::to_string(same.lfact) + ".]")) << terminalText();
    // Debug switch 109: the counting mode, -3 with an estimate above LFACT;
    // the plain form does the same.
    services::pqdebg()(kDebugNoGrowth) = 1;
    FactoriseOptions counting;
    counting.lfact = same.lfact;
    const Factors d = testing::factorise(c, r.ip, r.iq, r.np, counting);
    EXPECT_EQ(d.info(1), -3);
    EXPECT_GT(d.info(4), counting.lfact);
    // Switched off again so that the plain form shows the counting behaviour by itself.
    services::pqdebg()(kDebugNoGrowth) = 0;
    counting.plain = true;
    const Factors p = testing::factorise(c, r.ip, r.iq, r.np, counting);
    EXPECT_EQ(p.info(1), -3);
    EXPECT_GT(p.info(4), counting.lfact);
    // Repeating with the estimate, as the refactorisation's caller does, the
    // plain form completes; every estimate is above the length tried.
    Factors q = p;
    // An estimate may still be too short, so each round starts afresh with the latest one. The
    // assertion that it exceeds the length just tried ensures progress, and the limit of 20 ends
    // the loop if the estimates grow too slowly.
    for (int tries = 0; tries < 20 && q.info(1) == -3; ++tries) {
        ASSERT_GT(q.info(4), counting.lfact);
        counting.lfact = q.info(4);
        q = testing::factorise(c, r.ip, r.iq, r.np, counting);
    }
    EXPECT_EQ(q.info(1), 0);
    EXPECT_EQ(q.ip, ref.ip);
}

TEST_F(FactoriseTest, JobsTwoAndThreeAndTheirRefusals)
{
    Generator g(8);
    Triplets t = g.randomWithTransversal(100, 100, 3.0);
    const Columns c = testing::toColumns(t);
    const auto r = testing::analyse(c, AnalyseOptions());
    FactoriseOptions o;
    Factors f = testing::factorise(c, r.ip, r.iq, r.np, o);
    ASSERT_EQ(f.info(1), 0);
    const auto b = randomVector(100, g);
    const auto x1 = testing::solve(f, b, false);
    // JOB 3 with the same values, all columns and the last 30 redone.
    for (std::int32_t redo : {0, 30}) {
        // Refactorising works in place, so each pass takes its own copy of the first factors.
        Factors f3 = f;
        o.icntl(6) = redo;
        testing::refactorise(f3, c, 3, o);
        ASSERT_EQ(f3.info(1), 0) << redo;
        EXPECT_TRUE(wIsZero(f3));
        const auto x3 = testing::solve(f3, b, false);
        EXPECT_LT(sparseResidual(t, x3, b), 4.0 * 100 * kEps) << redo;
    }
    // The options are shared with the calls below, which need the setting for a full
    // refactorisation.
    o.icntl(6) = 0;
    // JOB 2 with new values of the same pattern.
    Triplets t2 = t;
    // Scaling A by 1.5 divides the solution by 1.5, so x2 * 1.5 must agree with x1. It also keeps
    // the old pivots as good as before.
    for (auto& v : t2.val) v *= 1.5f;
    testing::refactorise(f, testing::toColumns(t2), 2, o);
    ASSERT_EQ(f.info(1), 0);
    const auto x2 = testing::solve(f, b, false);
    EXPECT_LT(sparseResidual(t2, x2, b), 4.0 * 100 * kEps);
    for (std::size_t i = 0; i < x1.size(); ++i) EXPECT_NEAR(x2[i] * 1.5f, x1[i], 1e-3f * (1 + std::fabs(x1[i])));
    // JOB 2 with a sparse pivot made exactly zero: -(7+K).
    Factors z = testing::factorise(c, r.ip, r.iq, r.np, o);
    ASSERT_GT(z.np, 0);
    // IPTRU(1) is one-based. Used here as a zero-based subscript it reaches the position just
    // after it, where the pivot entry of column 1 follows the column's U part.
    const std::int32_t pivotRow = z.irnf[static_cast<std::size_t>(z.iptru[0])];   // column 1's pivot row
    const std::int32_t col1 = z.iq[0];
    Triplets tz = t;
    // Only the value becomes zero; the entry stays in the pattern, because JOB 2 relies on the
    // pattern of the first factorisation. The failure is at K = 1, hence -8.
    for (std::size_t e = 0; e < tz.row.size(); ++e)
        if (tz.col[e] == col1 && tz.row[e] == pivotRow) tz.val[e] = 0.0f;
    testing::refactorise(z, testing::toColumns(tz), 2, o);
    EXPECT_EQ(z.info(1), -8);
    // A drop tolerance that dropped entries refuses JOB 2 and 3 afterwards.
    FactoriseOptions drop;
    drop.cntl(3) = 0.3f;
    Factors d = testing::factorise(c, r.ip, r.iq, r.np, drop);
    // IRNF(1) counts the dropped entries. If nothing had been dropped, the refusal tested next
    // would have no cause.
    ASSERT_GT(d.irnf[0], 0);
    testing::refactorise(d, c, 2, drop);
    EXPECT_EQ(d.info(1), -6);
    // Argument errors.
    Factors e = testing::factorise(c, r.ip, r.iq, r.np, o);
    testing::refactorise(e, c, 4, o);
    EXPECT_EQ(e.info(1), -5);
    FactoriseOptions tiny;
    // Two places short: the factorisation needs the number of entries plus 2, and INFO(4) returns
    // that length so that a caller can allocate it.
    tiny.lfact = static_cast<std::int64_t>(c.row.size());
    const Factors s = testing::factorise(c, r.ip, r.iq, r.np, tiny);
    EXPECT_EQ(s.info(1), -3);
    EXPECT_EQ(s.info(4), static_cast<std::int32_t>(c.row.size()) + 2);
}

TEST_F(FactoriseTest, AllSparseAndAllDense)
{
    Generator g(12);
    const Triplets t = g.randomWithTransversal(80, 80, 3.0);
    const Columns c = testing::toColumns(t);
    const auto b = randomVector(80, g);
    // Identity orders take the place of an analysis, which leaves NP free to choose: the first NP
    // columns are treated as sparse and the rest go to the dense part.
    std::vector<std::int32_t> ident(80);
    for (int i = 0; i < 80; ++i) ident[static_cast<std::size_t>(i)] = i + 1;
    for (std::int32_t np : {0, 80, 40}) {
        Factors f = testing::factorise(c, ident, ident, np, FactoriseOptions());
        ASSERT_EQ(f.info(1), 0) << np;
        EXPECT_EQ(f.info(5), 80);
        // IRNF(2) is the number of rows in the dense part: none when all 80 columns are sparse,
        // all 80 when none is.
        if (np == 80) {
            EXPECT_EQ(f.irnf[1], 0);
        }
        if (np == 0) {
            EXPECT_EQ(f.irnf[1], 80);
        }
        EXPECT_LT(sparseResidual(t, testing::solve(f, b, false), b), 4.0 * 80 * kEps) << np;
        EXPECT_LT(sparseResidual(transpose(t), testing::solve(f, b, true), b), 4.0 * 80 * kEps) << np;
    }
    // A column whose entries are all at most CNTL(4): no pivot, INFO(1) = 1,
    // and the row left over takes position N + 1.
    Triplets s;
    s.m = s.n = 3;
    s.add(1, 1, 1.0f);
    s.add(2, 2, 1e-6f);
    s.add(3, 3, 1.0f);
    FactoriseOptions o;
    // The only entry of column 2 is 1e-6, below this threshold, so rows 1 and 3 supply the two
    // pivots. Row 2 is left over and gets position 3 + 1 = 4.
    o.cntl(4) = 1e-3f;
    std::vector<std::int32_t> id3 = {1, 2, 3};
    Factors f = testing::factorise(testing::toColumns(s), id3, id3, 3, o);
    EXPECT_EQ(f.info(1), 1);
    EXPECT_EQ(f.info(5), 2);
    EXPECT_EQ(f.ip[1], 4);
    EXPECT_TRUE(wIsZero(f));
}

TEST_F(FactoriseTest, AFullPartBeyondTheIntegerRangeIsRefused)
{
    // 46341 x 46341 dense part: more than 2^31 - 1 entries.
    const std::int32_t n = 46341;
    // The order is the smallest whose square does not fit: 46340 squared is 2147395600, while
    // 46341 squared is 2147488281, above 2147483647. A diagonal keeps the input itself small.
    Triplets t;
    t.m = t.n = n;
    for (int i = 1; i <= n; ++i) t.add(i, i, 1.0f);
    std::vector<std::int32_t> ident(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ident[static_cast<std::size_t>(i)] = i + 1;
    FactoriseOptions o;
    o.lfact = 3 * n;
    // NP = 0 puts the whole matrix into the dense part. LFACT is only 139023, so the product MF *
    // NF has to be refused before storage of that size is requested.
    const Factors f = testing::factorise(testing::toColumns(t), ident, ident, 0, o);
    EXPECT_EQ(f.err.trimmed(), "E-Integer overflow calculating MF*NF, pos 1");
    EXPECT_TRUE(terminalHas("MF=46341, NF=46341 (in pos 1).")) << terminalText();
}

}  // namespace
}  // namespace linear
