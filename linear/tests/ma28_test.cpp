#include "linear/ma28.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using services::ErrMsg;
using testing::Generator;
using testing::Triplets;

// One analysed matrix with its arrays.
struct Ma28Run {
    std::int32_t n = 0, nz = 0, licn = 0, lirn = 0, iflag = 0;
    std::vector<float> a, w;
    std::vector<std::int32_t> irn, icn, ikeep, iw;
    ErrMsg err;

    std::int32_t ip(std::int32_t i) const { return ikeep[static_cast<std::size_t>(n + i - 1)]; }
    std::int32_t iq(std::int32_t i) const { return ikeep[static_cast<std::size_t>(2 * n + i - 1)]; }
    std::int32_t lenoff(std::int32_t i) const { return ikeep[static_cast<std::size_t>(4 * n + i - 1)]; }

    std::vector<float> solve(std::vector<float> b)
    {
        std::vector<float> work(static_cast<std::size_t>(n));
        ma28c(n, a.data(), licn, icn.data(), ikeep.data(), b.data(), work.data(), 1);
        return b;
    }
};

Ma28Run analyse(const Triplets& t, std::int32_t licn, std::int32_t lirn, float u = 0.1f)
{
    Ma28Run r;
    r.n = t.n;
    r.nz = t.ne();
    r.licn = licn;
    r.lirn = lirn;
    r.a.assign(static_cast<std::size_t>(std::max(licn, 1)), 0.0f);
    r.icn.assign(static_cast<std::size_t>(std::max(licn, 1)), 0);
    r.irn.assign(static_cast<std::size_t>(std::max(lirn, 1)), 0);
    for (std::int32_t k = 0; k < r.nz && k < licn && k < lirn; ++k) {
        r.a[static_cast<std::size_t>(k)] = t.val[static_cast<std::size_t>(k)];
        r.icn[static_cast<std::size_t>(k)] = t.col[static_cast<std::size_t>(k)];
        r.irn[static_cast<std::size_t>(k)] = t.row[static_cast<std::size_t>(k)];
    }
    r.ikeep.assign(5 * static_cast<std::size_t>(std::max(t.n, 1)), 0);
    r.iw.assign(8 * static_cast<std::size_t>(std::max(t.n, 1)), 0);
    r.w.assign(static_cast<std::size_t>(std::max(t.n, 1)), 0.0f);
    ma28ax(r.n, r.nz, r.a.data(), licn, r.irn.data(), lirn, r.icn.data(), u, r.ikeep.data(), r.iw.data(),
           r.w.data(), r.iflag, r.err);
    return r;
}

std::int32_t refactorise(Ma28Run& r, const Triplets& t)
{
    std::copy(t.val.begin(), t.val.end(), r.a.begin());
    std::vector<std::int32_t> iw(5 * static_cast<std::size_t>(r.n));
    ma28bx(r.n, t.ne(), r.a.data(), r.licn, t.row.data(), t.col.data(), r.icn.data(), r.ikeep.data(), iw.data(),
           r.w.data(), r.iflag, r.err);
    return r.iflag;
}

// Max |A x - b| / (|A| |x| + |b|), in double.
double scaledResidual(const Triplets& t, const std::vector<float>& x, const std::vector<float>& b)
{
    std::vector<double> r(b.begin(), b.end()), s(static_cast<std::size_t>(t.n), 0.0);
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        const auto i = static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)] - 1);
        const double ax = double(t.val[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(t.col[static_cast<std::size_t>(k)] - 1)];
        r[i] -= ax;
        s[i] += std::fabs(ax);
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) worst = std::max(worst, std::fabs(r[i]) / (s[i] + std::fabs(double(b[i])) + 1e-300));
    return worst;
}

std::vector<float> rhsFor(const Triplets& t)
{
    std::vector<float> b(static_cast<std::size_t>(t.n), 0.0f);
    for (std::int32_t k = 0; k < t.ne(); ++k)
        b[static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)] - 1)] +=
            t.val[static_cast<std::size_t>(k)] * static_cast<float>(1 + t.col[static_cast<std::size_t>(k)] % 7);
    return b;
}

class Ma28Test : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        bdma28();
        bdma30();
        bdmc23();
    }
};

std::vector<Triplets> cases()
{
    Generator g(28);
    std::vector<Triplets> out;
    out.push_back(g.randomWithTransversal(60, 60, 3.0));
    out.push_back(g.blockTriangular({1, 5, 12, 3, 1, 20}, 2.0));
    out.push_back(g.cge(3, 5));
    out.push_back(g.withDenseBlock(80, 12, 2.0));
    out.push_back(g.badlyScaled(50, 3.0, 3));
    out.push_back(g.randomWithTransversal(400, 400, 4.0));
    return out;
}

TEST_F(Ma28Test, FactorsSolveToTheOracleAndFormBlockLowerTriangularForm)
{
    const std::vector<Triplets> all = cases();
    for (std::size_t c = 0; c < all.size(); ++c) {
        const Triplets& t = all[c];
        // The badly scaled case is ill-conditioned: its residual is checked,
        // not its distance from the oracle.
        const bool wellConditioned = c != 4;
        SCOPED_TRACE(t.n);
        Ma28Run r = analyse(t, 40 * t.ne() + 100, 20 * t.ne() + 100);
        ASSERT_EQ(r.iflag, 0) << terminalText();
        ASSERT_FALSE(r.err.isError());
        const Ma28Blocks& b = ma28blocks();
        // Permutations, and every entry in its own or an earlier block.
        std::vector<std::int32_t> pr(static_cast<std::size_t>(t.n) + 1), pc(static_cast<std::size_t>(t.n) + 1),
            blk(static_cast<std::size_t>(t.n) + 1);
        std::int32_t block = 1;
        for (std::int32_t i = 1; i <= t.n; ++i) {
            pr[static_cast<std::size_t>(std::abs(r.ip(i)))] = i;
            pc[static_cast<std::size_t>(r.iq(i))] = i;
            blk[static_cast<std::size_t>(i)] = block;
            if (r.ip(i) < 0) ++block;
        }
        EXPECT_GT(r.ip(t.n), 0);
        for (std::int32_t i = 1; i <= t.n; ++i) EXPECT_NE(pr[static_cast<std::size_t>(i)] * pc[static_cast<std::size_t>(i)], 0);
        for (std::int32_t k = 0; k < t.ne(); ++k)
            EXPECT_LE(blk[static_cast<std::size_t>(pc[static_cast<std::size_t>(t.col[static_cast<std::size_t>(k)])])],
                      blk[static_cast<std::size_t>(pr[static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)])])]);
        if (block == 1) {
            EXPECT_EQ(r.lenoff(1), -1);
        }
        std::int32_t offTotal = 0;
        if (r.lenoff(1) >= 0)
            for (std::int32_t i = 1; i <= t.n; ++i) offTotal += r.lenoff(i);
        EXPECT_EQ(b.idisp[0], offTotal + 1);

        const std::vector<float> rhs = rhsFor(t);
        const std::vector<float> x = r.solve(rhs);
        EXPECT_LT(scaledResidual(t, x, rhs), 2e-4) << t.n;
        std::vector<double> xd(rhs.begin(), rhs.end());
        ASSERT_TRUE(testing::denseSolveDouble(t.n, testing::toDense(t), xd));
        double err = 0.0, scale = 0.0;
        for (std::int32_t i = 0; i < t.n; ++i) {
            err = std::max(err, std::fabs(xd[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i)]));
            scale = std::max(scale, std::fabs(xd[static_cast<std::size_t>(i)]));
        }
        if (wellConditioned) {
            EXPECT_LT(err, 1e-2 * scale);
        }

        // Refactorised on the same values: the same factors, bit for bit.
        const std::vector<float> factors(r.a.begin(), r.a.begin() + b.idisp[1]);
        ASSERT_EQ(refactorise(r, t), 0) << terminalText();
        EXPECT_TRUE(std::equal(factors.begin(), factors.end(), r.a.begin()));

        // New values on the same pattern solve as accurately.
        Triplets t2 = t;
        Generator g(5);
        for (float& v : t2.val) v *= 1.0f + 0.25f * g.value();
        const std::int32_t flag = refactorise(r, t2);
        ASSERT_GE(flag, 0);
        const std::vector<float> rhs2 = rhsFor(t2);
        // The kept pivots need not suit the new values as well.
        EXPECT_LT(scaledResidual(t2, r.solve(rhs2), rhs2), 1e-2) << flag;
    }
}

TEST_F(Ma28Test, ArgumentChecksAndTheirLines)
{
    Triplets t;
    t.n = t.m = 2;
    t.add(1, 1, 1.0f);
    t.add(2, 2, 2.0f);
    struct Case {
        std::int32_t n, nz, licn, lirn, flag;
        const char* line;
    };
    for (const Case c : {Case{0, 2, 10, 10, -8, "N OUT OF RANGE =          0"},
                         Case{2, 0, 10, 10, -9, "NZ NON POSITIVE =          0"},
                         Case{2, 2, 1, 10, -10, "LICN TOO SMALL =          1"},
                         Case{2, 2, 10, 1, -11, "LIRN TOO SMALL =          1"}}) {
        clearOutput();
        std::vector<float> a(10, 1.0f), w(2);
        std::vector<std::int32_t> irn{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, icn = irn, ikeep(10), iw(16);
        std::int32_t iflag = 0;
        ErrMsg err;
        ma28ax(c.n, c.nz, a.data(), c.licn, irn.data(), c.lirn, icn.data(), 0.1f, ikeep.data(), iw.data(), w.data(),
               iflag, err);
        EXPECT_EQ(iflag, c.flag);
        const std::string expected = " Error return from MA28A because    " + std::string(c.line);
        EXPECT_TRUE(terminalHas(expected)) << terminalText();
    }
}

TEST_F(Ma28Test, InputFaults)
{
    // Duplicates are summed: -14 with complete factors.
    Triplets d;
    d.n = d.m = 2;
    d.add(1, 1, 1.0f);
    d.add(2, 2, 2.0f);
    d.add(1, 1, 3.0f);
    d.add(2, 1, 1.0f);
    Ma28Run r = analyse(d, 100, 100);
    EXPECT_EQ(r.iflag, -14);
    EXPECT_TRUE(terminalHas(" Duplicate element in position 1, 1 with value")) << terminalText();
    const std::vector<float> x = r.solve({4.0f, 6.0f});   // [4 0; 1 2] x = (4, 6)
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(x[1], 2.5f);

    // An index out of range: the first line once, one line per entry.
    clearOutput();
    Triplets o = d;
    o.row[1] = 0;
    r = analyse(o, 100, 100);
    EXPECT_EQ(r.iflag, -12);
    EXPECT_TRUE(terminalHas(" Error return from MA28A because indices found out of range.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Element number 2 with value")) << terminalText();
    EXPECT_TRUE(terminalHas("  indices 0 and 2."));

    // Structurally singular: the MC23A line with the rank.
    clearOutput();
    Triplets s;
    s.n = s.m = 3;
    s.add(1, 1, 1.0f);
    s.add(2, 1, 1.0f);
    s.add(3, 3, 1.0f);
    r = analyse(s, 100, 100);
    EXPECT_EQ(r.iflag, -1);
    EXPECT_TRUE(terminalHas("Error return from MC23A since   MATRIX IS STRUCTURALLY SINGULAR, RANK =      2"))
        << terminalText();
    EXPECT_TRUE(terminalHas(" Error return from MA28A because    ERROR RETURN FROM MC23A/AD"));

    // Numerically singular.
    clearOutput();
    Triplets z;
    z.n = z.m = 2;
    z.add(1, 1, 1.0f);
    z.add(1, 2, 1.0f);
    z.add(2, 1, 1.0f);
    z.add(2, 2, 1.0f);
    r = analyse(z, 100, 100);
    EXPECT_EQ(r.iflag, -2);
    EXPECT_TRUE(terminalHas(" ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS NUMERICALLY SINGULAR")) << terminalText();
}

TEST_F(Ma28Test, TooLittleRoomThenARetryAtTheMinimaSucceeds)
{
    Generator g(3);
    const Triplets t = g.withDenseBlock(60, 10, 3.0);
    Ma28Run r = analyse(t, t.ne(), t.ne());
    ASSERT_LT(r.iflag, 0);
    EXPECT_TRUE(r.iflag == -5 || r.iflag == -3) << r.iflag;
    const Ma28Blocks& b = ma28blocks();
    EXPECT_GT(b.minicn28, t.ne());
    EXPECT_TRUE(terminalHas(" AT STAGE ")) << terminalText();
    EXPECT_TRUE(terminalHas(" Error return from MA28A because    ERROR RETURN FROM MA30A/AD"));
    const std::int32_t licn = b.minicn28, lirn = b.minirn28;
    Ma28Run again = analyse(t, licn, lirn);
    EXPECT_EQ(again.iflag, 0) << terminalText();
}

TEST_F(Ma28Test, EachFailedWorkAllocationIsALackOfMemoryAndLeavesTheEntriesAsGiven)
{
    Generator g(11);
    Triplets t = g.randomWithTransversal(30, 30, 3.0);
    t.add(t.row[0], t.col[0], 0.5f);   // a duplicate, so that summing runs too
    // A list buffer that cannot be doubled is grown to what it needs, or
    // not at all when packing made room: those failures may be recovered.
    services::testing::AllocationSweep how;
    how.mayRecover = true;
    const std::int64_t made = services::testing::sweepAllocationFailures(
        [] { bdma28(); }, [&] { return analyse(t, 4 * t.ne(), 4 * t.ne()).err; }, how);
    EXPECT_GE(made, 6);
    // The first six allocations are the sort's work, had before the entries
    // are touched: their failures leave the entries as given.
    for (std::int64_t k = 0; k < 6; ++k) {
        Ma28Run r;
        {
            services::FailAllocations fail(1, k);
            r = analyse(t, 4 * t.ne(), 4 * t.ne());
        }
        EXPECT_TRUE(r.err.startsWith("E-Insufficient memory")) << k;
        for (std::int32_t e = 0; e < t.ne(); ++e) {
            EXPECT_EQ(r.irn[static_cast<std::size_t>(e)], t.row[static_cast<std::size_t>(e)]) << k;
            EXPECT_EQ(r.icn[static_cast<std::size_t>(e)], t.col[static_cast<std::size_t>(e)]) << k;
        }
    }
    Ma28Run whole = analyse(t, 4 * t.ne(), 4 * t.ne());
    EXPECT_FALSE(whole.err.isError()) << terminalText();
    EXPECT_EQ(whole.iflag, -14);   // the duplicate was summed
}

// A matrix whose factors fill in far beyond its entries: the elimination's
// lists and the factors grow after the entries were sorted.  Every failed
// allocation is the memory error; one before the sort leaves the entries
// as given, and some fail after it (the growth is covered).
TEST_F(Ma28Test, EachFailedAllocationWhileTheListsGrowIsALackOfMemory)
{
    Generator g(4);
    const Triplets t = g.randomWithTransversal(200, 200, 4.0);
    // A buffer that cannot be doubled is grown to exactly what it needs: that
    // second try may succeed.
    services::testing::AllocationSweep how;
    how.mayRecover = true;
    const std::int64_t made = services::testing::sweepAllocationFailures(
        [] { bdma28(); }, [&] { return analyse(t, 40 * t.ne(), 40 * t.ne()).err; }, how);
    // Failing both tries: the growth itself fails (or, where packing the
    // lists made room enough, the growth was only a wish).
    std::int64_t afterSort = 0;
    for (std::int64_t k = 0; k < made; ++k) {
        Ma28Run r;
        {
            services::FailAllocations fail(2, k);
            r = analyse(t, 40 * t.ne(), 40 * t.ne());
        }
        if (!r.err.isError()) {
            EXPECT_EQ(r.iflag, 0) << k;
            continue;
        }
        EXPECT_TRUE(r.err.startsWith("E-Insufficient memory")) << k;
        bool asGiven = true;
        for (std::int32_t e = 0; e < t.ne(); ++e)
            asGiven = asGiven && r.irn[static_cast<std::size_t>(e)] == t.row[static_cast<std::size_t>(e)] &&
                      r.icn[static_cast<std::size_t>(e)] == t.col[static_cast<std::size_t>(e)];
        if (!asGiven) ++afterSort;
    }
    EXPECT_GT(afterSort, 0) << made;
    Ma28Run whole = analyse(t, 40 * t.ne(), 40 * t.ne());
    ASSERT_EQ(whole.iflag, 0) << terminalText();
    const std::vector<float> rhs = rhsFor(t);
    EXPECT_LT(scaledResidual(t, whole.solve(rhs), rhs), 1e-4);
}

// With ABORT1 or ABORT2 off a singular matrix is factorised to the end:
// a warning flag, the rank, no error line; a consistent right-hand side is
// solved with RESID 0, an inconsistent one gives the residual of the
// equation that got no pivot.
TEST_F(Ma28Test, SingularMatricesCarryOnWithoutTheAborts)
{
    Triplets structural;   // column 2 empty: rank 2
    structural.n = structural.m = 3;
    structural.add(1, 1, 1.0f);
    structural.add(2, 1, 1.0f);
    structural.add(3, 3, 1.0f);
    Triplets numerical;   // rows equal: rank 1
    numerical.n = numerical.m = 2;
    numerical.add(1, 1, 1.0f);
    numerical.add(1, 2, 1.0f);
    numerical.add(2, 1, 1.0f);
    numerical.add(2, 2, 1.0f);
    Triplets duplicated = numerical;
    duplicated.add(2, 2, 0.0f);
    struct Case {
        const char* name;
        const Triplets& t;
        bool abort1, abort2;
        std::int32_t flag, rank;
        std::vector<float> consistent, inconsistent;
        float resid;
    };
    for (const Case& c : {Case{"structural", structural, false, true, 1, 2, {1, 1, 2}, {1, 2, 2}, 1.0f},
                          Case{"numerical", numerical, true, false, 2, 1, {2, 2}, {2, 3}, 1.0f},
                          Case{"numerical, a duplicate", duplicated, true, false, 2, 1, {2, 2}, {2, 5}, 3.0f}}) {
        SCOPED_TRACE(c.name);
        bdma28();
        clearOutput();
        ma28blocks().abort1 = c.abort1;
        ma28blocks().abort2 = c.abort2;
        Ma28Run r = analyse(c.t, 100, 100);
        EXPECT_OK(r.err);
        EXPECT_EQ(r.iflag, c.flag);
        EXPECT_EQ(ma28blocks().irank28, c.rank);
        EXPECT_FALSE(terminalHas("Error return")) << terminalText();
        EXPECT_FALSE(terminalHas("ERROR RETURN")) << terminalText();
        std::vector<float> x = r.solve(c.consistent);
        EXPECT_EQ(ma28blocks().resid28, 0.0f);
        EXPECT_LT(scaledResidual(c.t, x, c.consistent), 1e-6);
        x = r.solve(c.inconsistent);
        EXPECT_FLOAT_EQ(ma28blocks().resid28, c.resid);
        for (float v : x) EXPECT_TRUE(std::isfinite(v));

        // With the aborts (the defaults) the same matrix is an error.
        bdma28();
        clearOutput();
        r = analyse(c.t, 100, 100);
        EXPECT_EQ(r.iflag, c.abort1 ? -2 : -1);
    }
}

// Too little room in both arrays: with ABORT3 (always set by the system)
// the shortage of A and ICN ends the call with -5; without it the factors
// are destroyed, the factorisation goes on and the later shortage of IRN
// ends it with -6.  Either way the minima let a repeat succeed.
TEST_F(Ma28Test, TooLittleRoomInBothArrays)
{
    Generator g(4);
    const Triplets t = g.randomWithTransversal(200, 200, 4.0);
    for (const bool abort3 : {true, false}) {
        SCOPED_TRACE(abort3);
        clearOutput();
        bdma30();
        ma28blocks().abort3 = abort3;
        Ma28Run r = analyse(t, t.ne(), t.ne());
        EXPECT_TRUE(terminalHas(" LU DECOMPOSITION DESTROYED TO CREATE MORE SPACE")) << terminalText();
        if (abort3) {
            EXPECT_EQ(r.iflag, -5);
            EXPECT_TRUE(terminalHas(" ERROR RETURN FROM MA30A/AD BECAUSE LICN NOT BIG ENOUGH")) << terminalText();
        } else {
            EXPECT_EQ(r.iflag, -6);
            EXPECT_TRUE(terminalHas(" ERROR RETURN FROM MA30A/AD LIRN AND LICN TOO SMALL")) << terminalText();
            EXPECT_FALSE(terminalHas("LICN NOT BIG ENOUGH"));
        }
        EXPECT_TRUE(terminalHas(" AT STAGE "));
        const Ma28Blocks& b = ma28blocks();
        Ma28Run again = analyse(t, b.minicn28, b.minirn28);
        EXPECT_EQ(again.iflag, 0) << terminalText();
    }
}

TEST_F(Ma28Test, BlockStatistics)
{
    // A single 1 x 1 matrix leaves the statistics alone.
    ma28blocks().pqma28a = {7, 8, 9, 10};
    Triplets one;
    one.n = one.m = 1;
    one.add(1, 1, 2.0f);
    Ma28Run r = analyse(one, 10, 10);
    EXPECT_EQ(r.iflag, 0);
    EXPECT_EQ(ma28blocks().pqma28a, (std::array<std::int32_t, 4>{7, 8, 9, 10}));
    EXPECT_FLOAT_EQ(r.solve({4.0f})[0], 2.0f);

    // Two blocks of order 2: the first is recorded.
    Triplets t;
    t.n = t.m = 4;
    t.add(1, 1, 2.0f);
    t.add(1, 2, 1.0f);
    t.add(2, 1, 1.0f);
    t.add(2, 2, 3.0f);
    t.add(3, 3, 2.0f);
    t.add(3, 4, 1.0f);
    t.add(4, 3, 1.0f);
    t.add(4, 4, 2.0f);
    t.add(3, 1, 5.0f);
    r = analyse(t, 100, 100);
    ASSERT_EQ(r.iflag, 0);
    EXPECT_EQ(ma28blocks().pqma28a[0], 2);
    EXPECT_EQ(ma28blocks().pqma28a[1], 4);
    EXPECT_EQ(ma28blocks().pqma28a[2], 8);
    EXPECT_EQ(ma28blocks().pqma28a[3], 1);
    const std::vector<float> rhs = rhsFor(t);
    EXPECT_LT(scaledResidual(t, r.solve(rhs), rhs), 1e-6);
}

TEST_F(Ma28Test, RefactorisationFaults)
{
    Generator g(11);
    const Triplets t = g.blockTriangular({4, 6}, 2.0, false);
    Ma28Run r = analyse(t, 40 * t.ne(), 20 * t.ne());
    ASSERT_EQ(r.iflag, 0);

    // An entry given twice: summed, -14.
    Triplets dup = t;
    dup.add(t.row[0], t.col[0], 0.0f);
    r.a.resize(std::max<std::size_t>(r.a.size(), dup.val.size()));
    EXPECT_EQ(refactorise(r, dup), -14);

    // An entry outside the pattern.
    clearOutput();
    std::vector<char> present(static_cast<std::size_t>(t.n * t.n), 0);
    for (std::int32_t k = 0; k < t.ne(); ++k)
        present[static_cast<std::size_t>((t.row[static_cast<std::size_t>(k)] - 1) * t.n + t.col[static_cast<std::size_t>(k)] - 1)] = 1;
    Triplets outside = t;
    bool added = false;
    for (std::int32_t i = 1; i <= t.n && !added; ++i)
        for (std::int32_t j = 1; j <= t.n && !added; ++j)
            if (!present[static_cast<std::size_t>((i - 1) * t.n + j - 1)]) {
                outside.add(i, j, 1.0f);
                added = true;
            }
    ASSERT_TRUE(added);
    const std::int32_t flag = refactorise(r, outside);
    EXPECT_EQ(flag, -13);
    EXPECT_TRUE(terminalHas("was not in L/U pattern.") || terminalHas("in zero off-diagonal block.")) << terminalText();

    // A pivot left out: -2 with its row.
    clearOutput();
    r = analyse(t, 40 * t.ne(), 20 * t.ne());
    ASSERT_EQ(r.iflag, 0);
    Triplets noPivot;
    noPivot.n = noPivot.m = t.n;
    const std::int32_t pivotRow = std::abs(r.ip(1)), pivotCol = r.iq(1);
    for (std::int32_t k = 0; k < t.ne(); ++k)
        if (!(t.row[static_cast<std::size_t>(k)] == pivotRow && t.col[static_cast<std::size_t>(k)] == pivotCol))
            noPivot.add(t.row[static_cast<std::size_t>(k)], t.col[static_cast<std::size_t>(k)], t.val[static_cast<std::size_t>(k)]);
    EXPECT_EQ(refactorise(r, noPivot), -2);
    EXPECT_TRUE(terminalHas(" (Cannot reuse pivots - singularity detected by MA30B in row 1.)")) << terminalText();

    // EPS above 1 switches the ratio check off.
    r = analyse(t, 40 * t.ne(), 20 * t.ne());
    ma28blocks().eps28 = 2.0f;
    Triplets tiny = t;
    for (float& v : tiny.val) v *= 1e-3f;
    EXPECT_EQ(refactorise(r, tiny), 0);
}

}  // namespace
}  // namespace linear
