/*
 * Tests the solve step on systems that are built already factorised, so that neither the analysis
 * nor the refactorisation of the whole matrix has to run first. `build` lays out the permuted
 * matrix, the block factors and KEEP, and records the same matrix in its unpermuted numbering.
 * `solve` passes the first form to `ma48c`, while `oracle` solves the second densely in double,
 * and the tests compare the two answers. Further tests recompute the backward error, provoke the
 * error returns and a failed allocation, and drive the norm estimator `mc41a` by itself.
 */
#include "linear/ma48solve.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/tests/support/kernels.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

// A factorised system in the form the analysis and refactorisation leave:
// the permuted matrix, block upper triangular, stored by columns, the
// factors of its non-triangular blocks after it, and KEEP.
struct System {
    // `ne` counts the matrix entries alone, while `la` also counts the factors stored behind them.
    // Positions 1 to `ne` of `a` and `irn` are therefore the matrix and `ne` + 1 to `la` the
    // factors.
    std::int32_t n = 0, ne = 0, la = 0;
    std::vector<float> a;
    std::vector<std::int32_t> irn, keep;
    // The same matrix under the random row and column numbering a caller would see; the oracle
    // works from this and not from `a` and `irn`.
    Triplets original;
};

// Blocks: order > 0 a non-triangular block (factorised by the kernels),
// order < 0 an upper triangular block of order -order.
System build(const std::vector<std::int32_t>& blocks, std::uint64_t seed)
{
    // Both generators start from the seed, so equal arguments rebuild the same system.
    Generator g(seed);
    std::mt19937 rng(static_cast<unsigned>(seed));
    System s;
    std::int32_t n = 0;
    for (std::int32_t b : blocks) n += std::abs(b);
    s.n = n;
    const auto nb = static_cast<std::int32_t>(blocks.size());
    KeepLayout L;
    EXPECT_TRUE(KeepLayout::make(n, n, nb, L));
    s.keep.assign(static_cast<std::size_t>(L.length), 0);
    // KEEP is addressed from 1, as the layout offsets expect; the lambda takes off the one.
    auto K = [&](std::int64_t i) -> std::int32_t& { return s.keep[static_cast<std::size_t>(i - 1)]; };
    // Columns of the permuted matrix: diagonal-block part, off-diagonal part.
    std::vector<std::vector<std::pair<std::int32_t, float>>> diag(static_cast<std::size_t>(n) + 1),
        off(static_cast<std::size_t>(n) + 1);
    std::vector<float> fact;
    std::vector<std::int32_t> irnf;
    // `j1` is the first row and column of the current block. Blocks {-2, 30, -4, 20} start at 1,
    // 3, 33 and 37, and n is 56.
    std::int32_t j1 = 1;
    for (std::int32_t k = 1; k <= nb; ++k) {
        const std::int32_t order = std::abs(blocks[static_cast<std::size_t>(k - 1)]);
        K(L.nblock + 3 * k) = order;
        if (blocks[static_cast<std::size_t>(k - 1)] < 0) {
            // The negative order marks the block as triangular. It adds no factors, so the start
            // stored next is simply the next free factor position, which the following block gets
            // as well.
            K(L.mblock + 3 * k) = -order;
            K(L.kblock + 3 * k) = static_cast<std::int32_t>(fact.size()) + 1;
            for (std::int32_t c = 0; c < order; ++c) {
                // The diagonal entry goes in first and the entries above it follow, with r < c
                // keeping the block upper triangular.
                diag[static_cast<std::size_t>(j1 + c)].push_back({j1 + c, 2.0f + g.value()});
                for (std::int32_t r = 0; r < c; ++r)
                    if (rng() % 2 == 0) diag[static_cast<std::size_t>(j1 + c)].push_back({j1 + r, g.value()});
            }
        } else {
            const Triplets b = g.randomWithTransversal(order, order, 3.0);
            const testing::Columns cb = testing::toColumns(b);
            const testing::Factors f = testing::analyseAndFactorise(cb, testing::AnalyseOptions(), testing::FactoriseOptions());
            EXPECT_FALSE(f.err.isError());
            K(L.mblock + 3 * k) = f.np;
            K(L.kblock + 3 * k) = static_cast<std::int32_t>(fact.size()) + 1;
            for (std::int32_t c = 1; c <= order; ++c) {
                // The factors belong to the columns in pivot order, so column c of the block must
                // be the original column `iq`(c). A first element that is not positive means that
                // the columns were not exchanged. Rows are only shifted by `j1` - 1 and keep their
                // order.
                const std::int32_t col = f.iq[0] > 0 ? f.iq[static_cast<std::size_t>(c - 1)] : c;
                for (std::int32_t p = cb.start[static_cast<std::size_t>(col - 1)]; p < cb.start[static_cast<std::size_t>(col)]; ++p)
                    diag[static_cast<std::size_t>(j1 + c - 1)].push_back(
                        {j1 - 1 + cb.row[static_cast<std::size_t>(p - 1)], cb.val[static_cast<std::size_t>(p - 1)]});
                // These pointers are copied unshifted, so they count from the start of this
                // block's own factors; the block start kept in KEEP places them within the whole.
                K(L.iptrl + j1 + c - 1) = f.iptrl[static_cast<std::size_t>(c - 1)];
                K(L.iptru + j1 + c - 1) = f.iptru[static_cast<std::size_t>(c - 1)];
            }
            // Values and indices are cut at the same `lfact`, which keeps the two arrays in step
            // for the blocks appended later.
            fact.insert(fact.end(), f.fact.begin(), f.fact.begin() + f.lfact);
            irnf.insert(irnf.end(), f.irnf.begin(), f.irnf.begin() + f.lfact);
        }
        // Entries in rows of earlier blocks.
        for (std::int32_t c = j1; c < j1 + order && j1 > 1; ++c)
            for (int e = 0; e < 2; ++e)
                off[static_cast<std::size_t>(c)].push_back({1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(j1 - 1)), g.value()});
        // Moves on only after the off-diagonal entries are drawn, since those use `j1` - 1 as the
        // last row of the earlier blocks. The first block has no such rows, and the test `j1` > 1
        // also keeps the remainder from dividing by zero.
        j1 += order;
    }
    // The number of blocks shares the slot that the loop filled with the factor start of block 1.
    // That start is 1 in every case, so nothing is lost, but this store has to come after the
    // loop.
    K(L.kblock + 3) = nb;
    // Random row and column permutations to the given matrix.
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(n)), colOf(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) rowOf[static_cast<std::size_t>(i)] = colOf[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(rowOf.begin(), rowOf.end(), rng);
    std::shuffle(colOf.begin(), colOf.end(), rng);
    // The two permutations run in opposite directions: the row part gives the permuted position of
    // an original row, the column part the original column at a permuted position. With `rowOf` =
    // {3, 1, 2}, KEEP(3) = 1, KEEP(1) = 2 and KEEP(2) = 3.
    for (std::int32_t p = 1; p <= n; ++p) K(rowOf[static_cast<std::size_t>(p - 1)]) = p;
    for (std::int32_t j = 1; j <= n; ++j) K(n + j) = colOf[static_cast<std::size_t>(j - 1)];
    s.original.m = s.original.n = n;
    // Writes one entry twice: under permuted indices for the solver and under original ones for
    // the oracle. Both must see the same value or the comparisons mean nothing.
    auto store = [&](std::int32_t j, const std::pair<std::int32_t, float>& e) {
        s.a.push_back(e.second);
        s.irn.push_back(e.first);
        s.original.add(rowOf[static_cast<std::size_t>(e.first - 1)], colOf[static_cast<std::size_t>(j - 1)], e.second);
    };
    for (std::int32_t j = 1; j <= n; ++j) {
        // All diagonal-block parts are stored before any off-diagonal part. Each set of column
        // starts has an extra element n + 1 that closes its last column, so the end of the first
        // set equals the start of the second.
        K(L.iptrd + j) = static_cast<std::int32_t>(s.a.size()) + 1;
        for (const auto& e : diag[static_cast<std::size_t>(j)]) store(j, e);
    }
    K(L.iptrd + n + 1) = static_cast<std::int32_t>(s.a.size()) + 1;
    for (std::int32_t j = 1; j <= n; ++j) {
        K(L.iptro + j) = static_cast<std::int32_t>(s.a.size()) + 1;
        for (const auto& e : off[static_cast<std::size_t>(j)]) store(j, e);
    }
    K(L.iptro + n + 1) = static_cast<std::int32_t>(s.a.size()) + 1;
    // Has to be taken before the factors are appended, because it marks where the matrix ends.
    s.ne = static_cast<std::int32_t>(s.a.size());
    s.a.insert(s.a.end(), fact.begin(), fact.end());
    s.irn.insert(s.irn.end(), irnf.begin(), irnf.end());
    s.la = static_cast<std::int32_t>(s.a.size());
    return s;
}

// What one call returns. The tests expect `error[0]` and `error[1]` to hold backward errors from
// job 2 on, and `error[2]` to stay zero except in job 4.
struct Outcome {
    std::vector<float> x;
    std::array<float, 3> error{};
    Ma48Info info;
};

Outcome solve(const System& s, const std::vector<float>& b, bool trans, std::int32_t job,
              std::int32_t iterations = 10)
{
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    // Set after `ma48i`, which fills in the defaults and would otherwise replace it.
    icntl(9) = iterations;
    Outcome o;
    // The fill of -7 makes a solution that was never written show up, for instance where X = 0 is
    // expected.
    o.x.assign(static_cast<std::size_t>(s.n), -7.0f);
    std::vector<float> rhs(b), w(4 * static_cast<std::size_t>(s.n));
    std::vector<std::int32_t> iw(9 * static_cast<std::size_t>(s.n));
    ma48c(s.n, s.n, trans, job, s.la, s.a.data(), s.irn.data(), s.keep.data(), cntl, icntl, rhs.data(), o.x.data(),
          o.error, w.data(), iw.data(), o.info);
    return o;
}

// The oracle's solution of A x = b or A^T x = b, in double.
std::vector<double> oracle(const Triplets& t, const std::vector<float>& b, bool trans)
{
    Triplets u = t;
    // Exchanging the row and column lists transposes the matrix, so one dense solve serves both
    // directions.
    if (trans) std::swap(u.row, u.col);
    // `x` goes in as the right-hand side and comes back as the solution.
    std::vector<double> x(b.begin(), b.end());
    EXPECT_TRUE(testing::denseSolveDouble(u.n, testing::toDense(u), x));
    return x;
}

// Largest componentwise difference over the largest component of the reference, which must not be
// all zero.
double relativeError(const std::vector<float>& x, const std::vector<double>& xd)
{
    double e = 0.0, s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e = std::max(e, std::fabs(double(x[i]) - xd[i]));
        s = std::max(s, std::fabs(xd[i]));
    }
    return e / s;
}

class Ma48SolveTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(Ma48SolveTest, EveryJobBothWaysAgainstTheOracle)
{
    struct Case {
        std::vector<std::int32_t> blocks;
        const char* what;
    };
    // A block 1 is a non-triangular block of order one and -1 a triangular one, so the
    // several-block case takes the smallest order down both paths.
    for (const Case& c : {Case{{40}, "one non-triangular block"}, Case{{-12}, "one triangular block"},
                          Case{{-1, 25, -3, 1, 30, -2}, "several blocks"}, Case{{200, -5, 150}, "larger"}}) {
        SCOPED_TRACE(c.what);
        const System s = build(c.blocks, 17);
        std::vector<float> b(static_cast<std::size_t>(s.n));
        for (std::int32_t i = 0; i < s.n; ++i) b[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i % 5);
        for (bool trans : {false, true}) {
            const std::vector<double> xd = oracle(s.original, b, trans);
            for (std::int32_t job = 1; job <= 4; ++job) {
                // The trace number joins job and direction: 31 is job 3 with the transpose.
                SCOPED_TRACE(job * 10 + trans);
                // Without this, the iteration message of an earlier job 3 or 4 would still be
                // found when jobs 1 and 2 of the transposed round check that there is none.
                clearOutput();
                const Outcome o = solve(s, b, trans, job);
                EXPECT_EQ(o.info(1), 0);
                EXPECT_LT(relativeError(o.x, xd), 1e-3);
                if (job >= 2) {
                    EXPECT_LT(o.error[0] + o.error[1], 1e-5f);
                }
                if (job == 4) {
                    EXPECT_GE(o.error[2], 0.0f);
                    EXPECT_LT(o.error[2], 1e-2f);
                } else {
                    EXPECT_EQ(o.error[2], 0.0f);
                }
                EXPECT_EQ(terminalHas("[Number of iterations in MA48C was"), job > 2) << terminalText();
            }
        }
    }
}

TEST_F(Ma48SolveTest, BackwardErrorsAgainstAnIndependentComputation)
{
    const System s = build({-2, 30, -4, 20}, 5);
    std::vector<float> b(static_cast<std::size_t>(s.n), 1.0f);
    const Outcome o = solve(s, b, false, 2);
    ASSERT_EQ(o.info(1), 0);
    // The same measures in double from the solution returned.
    const Triplets& t = s.original;
    std::vector<double> r(b.begin(), b.end()), sx(b.size(), 0.0), rowNorm(b.size(), 0.0);
    double xmax = 0.0;
    for (float v : o.x) xmax = std::max(xmax, std::fabs(double(v)));
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        const auto i = static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)] - 1);
        const double v = t.val[static_cast<std::size_t>(k)], xj = o.x[static_cast<std::size_t>(t.col[static_cast<std::size_t>(k)] - 1)];
        r[i] -= v * xj;
        sx[i] += std::fabs(v * xj);
        rowNorm[i] += std::fabs(v);
    }
    double w1 = 0.0;
    // The measure is the largest over the rows of |r| / (|b| + sum of |a x|), all taken with the
    // solution that was returned.
    for (std::size_t i = 0; i < r.size(); ++i) w1 = std::max(w1, std::fabs(r[i]) / (std::fabs(double(b[i])) + sx[i]));
    // Ours comes from a residual in single precision: the same size, not
    // the same bits.
    EXPECT_LT(std::fabs(double(o.error[0]) - w1), 4.0 * 1.2e-7) << o.error[0] << " " << w1;
    EXPECT_EQ(o.error[1], 0.0f);
}

TEST_F(Ma48SolveTest, EdgeCases)
{
    const System s = build({-1, 6}, 3);
    std::vector<float> b(static_cast<std::size_t>(s.n), 1.0f);
    // No refinement allowed: -8 and X = 0.
    Outcome o = solve(s, b, false, 3, 0);
    EXPECT_EQ(o.info(1), -8);
    for (float v : o.x) EXPECT_EQ(v, 0.0f);
    // A job out of range, an empty matrix.
    o = solve(s, b, false, 5);
    EXPECT_EQ(o.info(1), -6);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::array<float, 3> error{};
    Ma48Info info;
    float dummy = 0.0f;
    std::int32_t idummy = 0;
    // Single variables stand in for the arrays, so the call has to return from its argument check
    // before it uses them.
    ma48c(0, 3, false, 1, 1, &dummy, &idummy, s.keep.data(), cntl, icntl, &dummy, &dummy, error, &dummy, &idummy,
          info);
    EXPECT_EQ(info(1), -1);

    // A residual that vanishes at once: one iteration.
    const System d = build({-1, -1, -1}, 9);
    System exact = d;
    // With every entry equal to 2 and triangular blocks of order one, back substitution only
    // multiplies, subtracts and halves small numbers. That is exact in single precision, so the
    // first residual is exactly zero. `original` still has the random values, so the oracle would
    // not fit this system.
    for (std::int32_t k = 0; k < exact.ne; ++k) exact.a[static_cast<std::size_t>(k)] = 2.0f;
    clearOutput();
    std::vector<float> b3{4.0f, 8.0f, 2.0f};
    o = solve(exact, b3, false, 3);
    EXPECT_EQ(o.info(1), 0);
    EXPECT_TRUE(terminalHas(" [Number of iterations in MA48C was 1.]")) << terminalText();
}

TEST_F(Ma48SolveTest, NormEstimateOfSmallMatrices)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (std::int32_t n : {1, 2, 5, 8, 13}) {
        std::vector<float> bm(static_cast<std::size_t>(n * n));
        for (float& v : bm) v = d(rng);
        // The exact 1-norm, the largest column sum of absolute values. Storage is by columns: 1,
        // 3, 2, 4 has the columns (1, 3) and (2, 4), with sums 4 and 6, so the norm is 6.
        double exact = 0.0;
        for (std::int32_t j = 0; j < n; ++j) {
            double col = 0.0;
            for (std::int32_t i = 0; i < n; ++i) col += std::fabs(bm[static_cast<std::size_t>(i + j * n)]);
            exact = std::max(exact, col);
        }
        std::vector<float> x(static_cast<std::size_t>(n)), v(x.size()), y(x.size());
        std::vector<std::int32_t> sgn(x.size());
        float est = 0.0f;
        std::int32_t kase = 0;
        int calls = 0;
        do {
            // The estimator never sees the matrix. It returns with `kase` 1 to ask for B x, with
            // another nonzero value to ask for the transposed product, and with 0 when `est` is
            // ready; `kase`, `x`, `v` and `sgn` must survive between calls.
            mc41a(n, kase, x.data(), est, v.data(), sgn.data());
            if (kase == 0) break;
            for (std::int32_t i = 0; i < n; ++i) {
                double sum = 0.0;
                for (std::int32_t k = 0; k < n; ++k)
                    sum += (kase == 1 ? bm[static_cast<std::size_t>(i + k * n)] : bm[static_cast<std::size_t>(k + i * n)]) *
                           x[static_cast<std::size_t>(k)];
                y[static_cast<std::size_t>(i)] = static_cast<float>(sum);
            }
            // The product is collected in `y` first because each component needs the whole old
            // `x`. The limit of 50 rounds turns an estimator that does not finish into a failed
            // check on `kase` instead of a hang.
            x = y;
        } while (++calls < 50);
        EXPECT_EQ(kase, 0);
        // The estimate is a lower bound on the norm, so it may exceed the exact value by rounding
        // only; the factor 3 below limits how far it may fall short.
        EXPECT_LE(est, exact * (1 + 1e-5)) << n;
        EXPECT_GE(est, exact / 3.0) << n;
    }
    std::int32_t kase = 0;
    float est = 0.0f;
    mc41a(0, kase, nullptr, est, nullptr, nullptr);
    EXPECT_EQ(kase, -1);
}

TEST_F(Ma48SolveTest, NoRoomForTheSolveBufferEndsTheRun)
{
    // Built before the failure is armed, so that it strikes in the solve and not in the
    // preparation.
    const System s = build({-1, 6}, 3);
    std::vector<float> b(static_cast<std::size_t>(s.n), 1.0f);
    services::resetRunContext();
    startRun();
    const int code = expectExit([&] {
        services::FailAllocations fail(1);
        solve(s, b, false, 1);
    });
    EXPECT_NE(code, 0);
    EXPECT_TRUE(terminalHas("%% Problem allocating IQB in MA48C. Must stop")) << terminalText();
}

}  // namespace
}  // namespace linear
