/*
 * Checks the row and column scaling routines mc29a and mc19ax, which choose r and c so that
 * log|a(i,j)| + r(i) + c(j) is small in the least-squares sense. The solution is not unique, so
 * accuracy is judged by the sum of squares reached, set against a dense reference solve, and not
 * by comparing factors. The remaining tests cover ignored entries, refused arguments and printed
 * messages. mc29a reports through its ifail argument, while mc19ax leaves its code in the shared
 * mc19b() block.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "linear/scaling.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

class ScalingTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Sum of squared residuals over the nonzero entries, with r and c as natural logarithms of the
// factors. Indices are 1-based and used unchecked, so each nonzero entry must lie inside r and c.
double objective(const Triplets& t, const std::vector<float>& r, const std::vector<float>& c)
{
    double f = 0;
    for (std::size_t e = 0; e < t.row.size(); ++e) {
        // The logarithm of a zero entry would be minus infinity.
        if (t.val[e] == 0.0f) continue;
        const double d = std::log(std::fabs(double(t.val[e]))) + r[static_cast<std::size_t>(t.row[e] - 1)] +
                         c[static_cast<std::size_t>(t.col[e] - 1)];
        f += d * d;
    }
    return f;
}

// The least-squares optimum by a dense solve of the normal equations; the
// problem is invariant under r + s, c - s on every connected part, so a
// tiny multiple of the identity makes the system regular.
double optimum(const Triplets& t)
{
    const int m = t.m, n = t.n, k = m + n;
    std::vector<double> a(static_cast<std::size_t>(k) * k, 0.0), b(static_cast<std::size_t>(k), 0.0);
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(j) * k + i]; };
    for (std::size_t e = 0; e < t.row.size(); ++e) {
        if (t.val[e] == 0.0f || t.row[e] > m || t.col[e] > n) continue;
        // Unknowns are the m row logs followed by the n column logs: with m = 3, entry (2, 1)
        // couples unknowns 1 and 3.
        const int i = t.row[e] - 1, j = m + t.col[e] - 1;
        const double l = std::log(std::fabs(double(t.val[e])));
        // Setting the derivatives of (l + r + c)^2 to zero gives r + c = -l in both the row's and
        // the column's equation. Repeated entries add up, matching their repeated terms in
        // objective.
        at(i, i) += 1;
        at(j, j) += 1;
        at(i, j) += 1;
        at(j, i) += 1;
        b[static_cast<std::size_t>(i)] -= l;
        b[static_cast<std::size_t>(j)] -= l;
    }
    // A row or column without entries has only this term on its diagonal and a zero right-hand
    // side, so its log comes out 0.
    for (int i = 0; i < k; ++i) at(i, i) += 1e-9;
    EXPECT_TRUE(testing::denseSolveDouble(k, a, b));
    std::vector<float> r(b.begin(), b.begin() + m), c(b.begin() + m, b.end());
    return objective(t, r, c);
}

TEST_F(ScalingTest, BadlyScaledMatricesReachTheLeastSquaresOptimum)
{
    Generator g(19);
    const std::vector<Triplets> cases = {g.badlyScaled(60, 3.0, 4), g.badlyScaled(200, 4.0, 6),
                                         g.randomWithTransversal(90, 40, 3.0), g.randomWithTransversal(40, 90, 3.0),
                                         g.cge(3, 5)};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // A copy, since the values are rescaled next: row 6 is multiplied by 10^3, row 7 by 10^-3.
        Triplets t = cases[k];
        // Rows and columns scaled by powers of ten, beyond the generator's spread.
        for (std::size_t e = 0; e < t.row.size(); ++e) t.val[e] *= std::pow(10.0f, float(t.row[e] % 7 - 3));
        // Nonzero filler, so a result left unwritten spoils the objective.
        std::vector<float> r(static_cast<std::size_t>(t.m), 9.0f), c(static_cast<std::size_t>(t.n), 9.0f);
        std::vector<float> w(2 * static_cast<std::size_t>(t.m) + 3 * static_cast<std::size_t>(t.n));
        std::int32_t ifail = -9;
        mc29a(t.m, t.n, t.ne(), t.val.data(), t.row.data(), t.col.data(), r.data(), c.data(), w.data(), 0, ifail);
        ASSERT_EQ(ifail, 0);
        const double best = optimum(t);
        const double ours = objective(t, r, c);
        const double start = objective(t, std::vector<float>(r.size(), 0.0f), std::vector<float>(c.size(), 0.0f));
        // The slack averages 0.1 per entry, so 60 entries allow 6 above the reference.
        EXPECT_LE(ours, best + 0.1 * t.ne()) << k;
        EXPECT_LT(ours, 0.5 * start) << k;
        // mc19ax takes a single order n, hence square cases only; its 5n workspace equals 2m + 3n
        // when m = n.
        if (t.m == t.n) {
            std::vector<float> r2(r.size()), c2(c.size()), w2(5 * static_cast<std::size_t>(t.n));
            services::ErrMsg err;
            mc19ax(t.n, t.ne(), t.val.data(), t.row.data(), t.col.data(), r2.data(), c2.data(), w2.data(), err);
            EXPECT_TRUE(err.blank());
            EXPECT_EQ(mc19b().ifail, 0);
            EXPECT_LE(objective(t, r2, c2), best + 0.1 * t.ne()) << k;
        }
    }
}

TEST_F(ScalingTest, EdgeCases)
{
    // All magnitudes 1: no iteration, R and C zero.
    Triplets ones;
    ones.m = 3;
    ones.n = 4;
    // The sign plays no part: log|-1| is 0, so zero factors already give a zero sum.
    for (auto [i, j, v] : {std::tuple{1, 1, 1.0f}, {2, 3, -1.0f}, {3, 4, 1.0f}, {1, 2, -1.0f}}) ones.add(i, j, v);
    std::vector<float> r(3, 5.0f), c(4, 5.0f), w(2 * 3 + 3 * 4);
    std::int32_t ifail = -9;
    mc29a(3, 4, ones.ne(), ones.val.data(), ones.row.data(), ones.col.data(), r.data(), c.data(), w.data(), 0, ifail);
    EXPECT_EQ(ifail, 0);
    for (float v : r) EXPECT_EQ(v, 0.0f);
    for (float v : c) EXPECT_EQ(v, 0.0f);
    // A zero entry, or one out of range, has no influence.
    Generator g(3);
    Triplets t = g.badlyScaled(30, 3.0, 3);
    std::vector<float> r1(30), c1(30), w1(150);
    mc29a(30, 30, t.ne(), t.val.data(), t.row.data(), t.col.data(), r1.data(), c1.data(), w1.data(), 0, ifail);
    Triplets t2 = t;
    t2.add(5, 7, 0.0f);
    // Row 31 is one past the order 30 passed below.
    t2.add(31, 2, 1000.0f);
    std::vector<float> r2(30), c2(30), w2(150);
    mc29a(30, 30, t2.ne(), t2.val.data(), t2.row.data(), t2.col.data(), r2.data(), c2.data(), w2.data(), 0, ifail);
    // Exact equality: the two extra entries may not disturb even the rounding.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(c1, c2);
    // NE = 0 and M = 0: IFAIL, R and C untouched.
    std::vector<float> keep(3, 7.0f);
    // One vector can serve as both r and c because neither may be written.
    mc29a(3, 3, 0, nullptr, nullptr, nullptr, keep.data(), keep.data(), w.data(), 0, ifail);
    EXPECT_EQ(ifail, -2);
    EXPECT_EQ(keep, std::vector<float>(3, 7.0f));
    // ne is 1 here, so only m = 0 can cause the refusal.
    mc29a(0, 3, 1, nullptr, nullptr, nullptr, keep.data(), keep.data(), w.data(), 0, ifail);
    EXPECT_EQ(ifail, -1);
    // bdmc19 sets the printing unit.
    bdmc19();
    EXPECT_EQ(mc19b().lp, 6);
}

TEST_F(ScalingTest, Mc19axReportsAnEntryOutOfRange)
{
    Triplets t;
    t.m = t.n = 3;
    t.add(1, 1, 2.0f);
    t.add(4, 2, 3.0f);
    t.add(2, 2, 0.0f);
    std::vector<float> r(3), c(3), w(15);
    services::ErrMsg err;
    mc19ax(3, t.ne(), t.val.data(), t.row.data(), t.col.data(), r.data(), c.data(), w.data(), err);
    EXPECT_TRUE(err.blank());
    // The failure shows in mc19b() and on the terminal, while err stays blank. The message counts
    // entries from 1, so the second one added, (4, 2), is element 2.
    EXPECT_EQ(mc19b().ifail, 3);
    EXPECT_TRUE(terminalHas(" MC19 ERROR. ELEMENT    2 IS IN ROW    4 AND COL    2")) << terminalText();
    EXPECT_TRUE(terminalHas(" Error return 3 from MC19.")) << terminalText();
    // Drops the first call's output so the next check sees only the second call's message.
    clearOutput();
    mc19ax(0, 0, nullptr, nullptr, nullptr, r.data(), c.data(), w.data(), err);
    EXPECT_EQ(mc19b().ifail, 1);
    EXPECT_TRUE(terminalHas(" Error return 1 from MC19.")) << terminalText();
}

}  // namespace
}  // namespace linear
