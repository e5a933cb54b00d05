/*
 * Tests ma48bg, which factorises a block triangular matrix in the module arrays and can enlarge
 * them, and the plain ma48b, which works in arrays the caller owns. build makes a random permuted
 * matrix, runGrowing loads it into the module arrays and factorises it, and solveWithModule and
 * factorArea then read the factors from those arrays. The arrays are shared state: a run without
 * keepIo releases them, so factors must be used or copied out before the next such run. Solutions
 * are judged against a dense double precision solve, repeated factors by comparing their bytes.
 */
#include "linear/ma48b.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/ma48solve.hpp"
#include "linear/pqmnz.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

// What an analysis leaves: the permuted matrix (block upper triangular)
// stored by columns, KEEP, and the given entries with their map JCN.
struct Analysed {
    // stored counts the distinct positions of the permuted matrix and ne the given entries; ne is
    // one larger when build splits an entry.
    std::int32_t n = 0, ne = 0, stored = 0;
    // jcn[k] is the 1-based stored position that given[k] belongs to; a negative sign marks an
    // entry whose position is shared with a later one.
    std::vector<std::int32_t> irn, keep, jcn;
    std::vector<float> given;   // values in the given order
    Triplets original;
};

// blocks: order > 0 a non-triangular block handed to the kernel with NP =
// packed(order); order < 0 an upper triangular block of order -order.
Analysed build(const std::vector<std::int32_t>& blocks, std::uint64_t seed, bool duplicate = false,
               std::int32_t packedDivisor = 2)
{
    // Both generators start from the seed, so equal arguments give the same matrix; EdgeCases uses
    // this to get one matrix with and without a split entry.
    Generator g(seed);
    std::mt19937 rng(static_cast<unsigned>(seed));
    Analysed s;
    std::int32_t n = 0;
    for (std::int32_t b : blocks) n += std::abs(b);
    s.n = n;
    const auto nb = static_cast<std::int32_t>(blocks.size());
    KeepLayout L;
    EXPECT_TRUE(KeepLayout::make(n, n, nb, L));
    s.keep.assign(static_cast<std::size_t>(L.length), 0);
    // KEEP is addressed with 1-based indices, as the KeepLayout offsets expect; K(1) is keep[0].
    auto K = [&](std::int64_t i) -> std::int32_t& { return s.keep[static_cast<std::size_t>(i - 1)]; };
    // Entries are gathered per permuted column, slot 0 unused: diag holds those inside the
    // diagonal blocks, off those above them.
    std::vector<std::vector<std::pair<std::int32_t, float>>> diag(static_cast<std::size_t>(n) + 1),
        off(static_cast<std::size_t>(n) + 1);
    std::int32_t j1 = 1;
    for (std::int32_t k = 1; k <= nb; ++k) {
        const std::int32_t order = std::abs(blocks[static_cast<std::size_t>(k - 1)]);
        K(L.nblock + 3 * k) = order;
        if (blocks[static_cast<std::size_t>(k - 1)] < 0) {
            // A negative block entry marks a triangular block; factorArea relies on the sign to
            // skip it.
            K(L.mblock + 3 * k) = -order;
            for (std::int32_t c = 0; c < order; ++c) {
                // The diagonal goes in first, so the column's IPTRD pointer is the position of the
                // diagonal entry itself. EdgeCases depends on this to find the one it sets to
                // zero.
                diag[static_cast<std::size_t>(j1 + c)].push_back({j1 + c, 2.0f + g.value()});
                for (std::int32_t r = 0; r < c; ++r)
                    if (rng() % 2 == 0) diag[static_cast<std::size_t>(j1 + c)].push_back({j1 + r, g.value()});
            }
        } else {
            // An order of 120 gives NP = 60 with the default divisor, and 120 with divisor 0. An
            // order of 1 gives NP = 0 by integer division.
            K(L.mblock + 3 * k) = packedDivisor > 0 ? order / packedDivisor : order;
            // The block is generated with local indices from 1 and shifted by j1 - 1: with j1 = 2,
            // local row 3 of column 1 lands in row 4 of column 2.
            const Triplets b = g.randomWithTransversal(order, order, 3.0);
            for (std::int32_t e = 0; e < b.ne(); ++e)
                diag[static_cast<std::size_t>(j1 + b.col[static_cast<std::size_t>(e)] - 1)].push_back(
                    {j1 + b.row[static_cast<std::size_t>(e)] - 1, b.val[static_cast<std::size_t>(e)]});
        }
        // Each column of a later block gets two entries in rows 1 to j1 - 1, which keeps the
        // matrix block upper triangular. The first block has no rows above it, and the test on j1
        // also keeps the modulus from being zero.
        for (std::int32_t c = j1; c < j1 + order && j1 > 1; ++c)
            for (int e = 0; e < 2; ++e)
                off[static_cast<std::size_t>(c)].push_back({1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(j1 - 1)), g.value()});
        j1 += order;
    }
    // The first block's KBLOCK slot holds the number of blocks, not a start position; factorArea
    // reads it back from there.
    K(L.kblock + 3) = nb;
    std::vector<float> values;
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(n)), colOf(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) rowOf[static_cast<std::size_t>(i)] = colOf[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(rowOf.begin(), rowOf.end(), rng);
    std::shuffle(colOf.begin(), colOf.end(), rng);
    // The two permutations run in opposite directions: the row part maps an original row to its
    // permuted position, the column part a permuted position to its original column. With rowOf =
    // {3, 1, 2}, K(3) = 1, K(1) = 2 and K(2) = 3.
    for (std::int32_t p = 1; p <= n; ++p) K(rowOf[static_cast<std::size_t>(p - 1)]) = p;
    for (std::int32_t j = 1; j <= n; ++j) K(n + j) = colOf[static_cast<std::size_t>(j - 1)];
    s.original.m = s.original.n = n;
    // The value, its permuted row and the original triplet are appended together, so stored
    // position p is index p - 1 in all three. The bit for bit test updates the triplets through
    // this match.
    auto store = [&](std::int32_t j, const std::pair<std::int32_t, float>& e) {
        values.push_back(e.second);
        s.irn.push_back(e.first);
        s.original.add(rowOf[static_cast<std::size_t>(e.first - 1)], colOf[static_cast<std::size_t>(j - 1)], e.second);
    };
    for (std::int32_t j = 1; j <= n; ++j) {
        K(L.iptrd + j) = static_cast<std::int32_t>(values.size()) + 1;
        for (const auto& e : diag[static_cast<std::size_t>(j)]) store(j, e);
    }
    // All diagonal block entries come before the off-diagonal ones, so this end pointer equals the
    // first IPTRO pointer.
    K(L.iptrd + n + 1) = static_cast<std::int32_t>(values.size()) + 1;
    for (std::int32_t j = 1; j <= n; ++j) {
        K(L.iptro + j) = static_cast<std::int32_t>(values.size()) + 1;
        for (const auto& e : off[static_cast<std::size_t>(j)]) store(j, e);
    }
    K(L.iptro + n + 1) = static_cast<std::int32_t>(values.size()) + 1;
    s.stored = static_cast<std::int32_t>(values.size());
    // The given order: a shuffle of the stored positions; with duplicate,
    // the first entry is split in two.
    std::vector<std::int32_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i) + 1;
    std::shuffle(order.begin(), order.end(), rng);
    for (std::int32_t p : order) {
        s.jcn.push_back(p);
        s.given.push_back(values[static_cast<std::size_t>(p - 1)]);
    }
    // Both halves map to one position and add up to the old value: 2 becomes 0.5 and 1.5. The
    // triplets keep the unsplit value, so the oracle sees the sum.
    if (duplicate) {
        const float v = s.given[0];
        s.given[0] = v * 0.25f;
        s.given.push_back(v * 0.75f);
        s.jcn.push_back(s.jcn[0]);
        // The sign is set after the copy is appended, so the first entry carries -p and the last
        // one +p.
        s.jcn[0] = -s.jcn[0];
    }
    s.ne = static_cast<std::int32_t>(s.given.size());
    return s;
}

// What one ma48bg call left: job as returned, KEEP after the call and, in la, the smaller length
// of the coefficient and row arrays, which shows whether they grew.
struct Result {
    Ma48Info info;
    float rinfo = 0.0f;
    std::int32_t job = 0;
    services::ErrMsg err;
    std::vector<std::int32_t> keep;
    std::vector<float> factorArea;
    std::int32_t la = 0;
};

// ma48bg on the module arrays started at `la` entries.
// keepIo: the KEEP of an earlier factorisation whose factors are still in
// the arrays (JOB 2 and 3 reuse them); la is then not used.
Result runGrowing(const Analysed& s, std::int32_t job, std::int32_t la, const std::vector<float>& values,
                  std::vector<std::int32_t>* keepIo = nullptr)
{
    Result r;
    Pqmnz& z = pqmnz();
    // A fresh start needs la to be at least the number of given values, since they are copied in
    // unchecked. On reuse the row indices are not reloaded, because the array now holds those of
    // the factors.
    if (keepIo == nullptr) {
        z.eqcoef.release();
        z.eqrow.release();
        z.eqcol.release();
        services::ErrMsg err;
        allmnz2("p", la, la, 1, err);
        EXPECT_FALSE(err.isError());
        std::copy(s.irn.begin(), s.irn.end(), z.eqrow.data());
    }
    // Values go in at the front in the given order, also on reuse; ma48bg brings them to their
    // stored places through JCN.
    std::copy(values.begin(), values.end(), z.eqcoef.data());
    // The run works on a copy, so the KEEP passed in through keepIo stays as it was.
    r.keep = keepIo != nullptr ? *keepIo : s.keep;
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> w(static_cast<std::size_t>(s.n));
    std::vector<std::int32_t> iw(4 * static_cast<std::size_t>(s.n));
    r.job = job;
    ma48bg(s.n, s.n, s.ne, r.job, s.jcn.data(), r.keep.data(), cntl, icntl, w.data(), iw.data(), r.info, r.rinfo, 400,
           services::pqdebg().debg.data(), r.err);
    r.la = std::min(z.eqcoef.size(), z.eqrow.size());
    return r;
}

// Solves with the factors now in the module arrays, so keep must come from the run that left them
// there. b is taken by value because ma48c gets a writable pointer to it.
std::vector<float> solveWithModule(const Analysed& s, const std::vector<std::int32_t>& keep, std::vector<float> b)
{
    Pqmnz& z = pqmnz();
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> x(static_cast<std::size_t>(s.n)), w(4 * static_cast<std::size_t>(s.n));
    std::vector<std::int32_t> iw(9 * static_cast<std::size_t>(s.n));
    std::array<float, 3> error{};
    Ma48Info info;
    ma48c(s.n, s.n, false, 1, std::min(z.eqcoef.size(), z.eqrow.size()), z.eqcoef.data(), z.eqrow.data(), keep.data(),
          cntl, icntl, b.data(), x.data(), error, w.data(), iw.data(), info);
    EXPECT_EQ(info(1), 0);
    return x;
}

// Returns the largest difference from the double precision solution, relative to that solution's
// largest entry: a difference of 0.002 against 4 gives 5e-4. xd enters as the right-hand side and
// comes back as the solution.
double oracleError(const Triplets& t, const std::vector<float>& b, const std::vector<float>& x)
{
    std::vector<double> xd(b.begin(), b.end());
    EXPECT_TRUE(testing::denseSolveDouble(t.n, testing::toDense(t), xd));
    double e = 0.0, sc = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e = std::max(e, std::fabs(double(x[i]) - xd[i]));
        sc = std::max(sc, std::fabs(xd[i]));
    }
    return e / sc;
}

// The factors of every non-triangular block: its L and U parts and its
// dense full part (the rest of a block's room is work space).
std::vector<float> factorArea(const Analysed& s, const Result& r, std::int64_t /*unused*/ = 0)
{
    const Pqmnz& z = pqmnz();
    const std::int32_t nb = [&] {
        KeepLayout probe;
        (void)KeepLayout::make(s.n, s.n, 0, probe);
        // The layout needs the block count, which is itself stored in KEEP. A probe layout with no
        // blocks finds the slot, which requires that the KBLOCK offset does not depend on the
        // count.
        return r.keep[static_cast<std::size_t>(probe.kblock + 3 - 1)];
    }();
    KeepLayout L;
    EXPECT_TRUE(KeepLayout::make(s.n, s.n, nb, L));
    auto K = [&](std::int64_t i) { return r.keep[static_cast<std::size_t>(i - 1)]; };
    std::vector<float> out;
    std::int32_t j1 = 1;
    for (std::int32_t jb = 1; jb <= nb; ++jb) {
        const std::int32_t nc = K(L.nblock + 3 * jb), np = K(L.mblock + 3 * jb), j2 = j1 + nc - 1;
        if (np >= 0) {
            // Factors lie behind the stored entries. The first block starts at 1 there because its
            // KBLOCK slot holds the block count.
            const std::int64_t start = s.stored + (jb == 1 ? 1 : K(L.kblock + 3 * jb));
            const std::int64_t lu = K(L.iptrl + j2);
            // The row count of the full part is read from the index array beside the factors; its
            // column count is what the packed columns leave of the block.
            const std::int64_t mf = z.eqrow(start + 1), nf = nc - np;
            // FACT(1..2) hold the drop and pivot tolerances of JOB 1 only.
            for (std::int64_t p = start + 2; p < start + lu + mf * nf; ++p) out.push_back(z.eqcoef(p));
        }
        j1 += nc;
    }
    return out;
}

// Starts a run and sets a fixed memory estimate for each test; the estimate is replaced by -1
// before the base class is torn down.
class Ma48bTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        setNzMemoryEstimateForTesting(256LL << 20);
    }
    void TearDown() override
    {
        setNzMemoryEstimateForTesting(-1);
        RunFixture::TearDown();
    }
};

TEST_F(Ma48bTest, FactorisesSolvesAndRefactorisesBitForBit)
{
    for (const auto& blocks : std::vector<std::vector<std::int32_t>>{{30}, {-1, 20, -3, 1, 25, -2}, {150, -4, 90}}) {
        SCOPED_TRACE(blocks.size());
        const Analysed s = build(blocks, 23);
        const std::int32_t big = 40 * s.ne + 1000;
        Result r1 = runGrowing(s, 1, big, s.given);
        ASSERT_FALSE(r1.err.isError()) << r1.err.text();
        ASSERT_EQ(r1.info(1), 0);
        EXPECT_GE(r1.info(4), 2 * s.ne);
        KeepLayout L;
        ASSERT_TRUE(KeepLayout::make(s.n, s.n, static_cast<std::int64_t>(blocks.size()), L));
        EXPECT_EQ(r1.keep[static_cast<std::size_t>(L.kblock + 3 - 1)], static_cast<std::int32_t>(blocks.size()));
        std::vector<float> b(static_cast<std::size_t>(s.n));
        for (std::int32_t i = 0; i < s.n; ++i) b[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i % 3);
        EXPECT_LT(oracleError(s.original, b, solveWithModule(s, r1.keep, b)), 1e-3);
        const std::vector<float> f1 = factorArea(s, r1);
        // A single full block must yield factors, otherwise the byte comparison below would pass
        // on nothing.
        ASSERT_FALSE(f1.empty() && blocks.size() == 1);
        const std::vector<std::int32_t> keep1 = r1.keep;

        // JOB 2 on the same values: the same factors, bit for bit.
        std::vector<std::int32_t> k2 = keep1;
        // JOB 2 reuses the pivot order and the structure left in the arrays by JOB 1, so no fresh
        // run may come between the two.
        Result r2 = runGrowing(s, 2, big, s.given, &k2);
        ASSERT_EQ(r2.info(1), 0);
        const std::vector<float> f2 = factorArea(s, r2);
        ASSERT_EQ(f1.size(), f2.size());
        EXPECT_EQ(std::memcmp(f1.data(), f2.data(), f1.size() * sizeof(float)), 0);
        EXPECT_EQ(r2.keep, keep1);

        // JOB 2 on new values of the pattern.
        Analysed t = s;
        Generator g(2);
        // The values are scaled, not redrawn, because JOB 2 keeps the pivots chosen for the old
        // ones.
        for (float& v : t.given) v *= 1.0f + 0.2f * g.value();
        t.original = s.original;
        for (std::int32_t k = 0; k < t.ne; ++k) {
            // The given order is a shuffle of the stored one: rebuild the
            // original triplets' values through the map.
            const std::int32_t p = t.jcn[static_cast<std::size_t>(k)];
            t.original.val[static_cast<std::size_t>(p - 1)] = t.given[static_cast<std::size_t>(k)];
        }
        std::vector<std::int32_t> k3 = keep1;
        Result r3 = runGrowing(t, 2, big, t.given, &k3);
        ASSERT_EQ(r3.info(1), 0);
        EXPECT_LT(oracleError(t.original, b, solveWithModule(t, r3.keep, b)), 1e-3);
    }
}

TEST_F(Ma48bTest, GrowthGivesTheSameFactorsAsLargeArrays)
{
    const Analysed s = build({-2, 120, -3, 80}, 31, false, 0);
    Result big = runGrowing(s, 1, 60 * s.ne, s.given);
    ASSERT_EQ(big.info(1), 0);
    // Must be copied out now: the next run releases the arrays that hold these factors.
    const std::vector<float> fBig = factorArea(s, big);
    clearOutput();
    // 2 NE is the shortest length accepted, as EdgeCases shows with one less, so the kernel has to
    // ask for more room on the way.
    Result small = runGrowing(s, 1, 2 * s.ne, s.given);
    ASSERT_FALSE(small.err.isError()) << small.err.text();
    ASSERT_EQ(small.info(1), 0);
    EXPECT_GT(small.la, 2 * s.ne);
    EXPECT_GE(std::count_if(terminal().begin(), terminal().end(),
                            [](const std::string& l) { return l.find("[Exit from MA50BG since must increase MMNZ and MMNZ1") != std::string::npos; }),
              1)
        << terminalText();
    const std::vector<float> fSmall = factorArea(s, small);
    ASSERT_EQ(fBig.size(), fSmall.size());
    EXPECT_EQ(std::memcmp(fBig.data(), fSmall.data(), fBig.size() * sizeof(float)), 0);
    EXPECT_EQ(small.keep, big.keep);
    EXPECT_EQ(small.info(5), big.info(5));
}

TEST_F(Ma48bTest, EdgeCases)
{
    const Analysed s = build({-1, 8, -2}, 7);
    // LA one short of 2 NE.
    Result r = runGrowing(s, 1, 2 * s.ne - 1, s.given);
    EXPECT_EQ(r.info(1), -3);
    EXPECT_EQ(r.info(4), 2 * s.ne);
    r = runGrowing(s, 4, 4 * s.ne, s.given);
    EXPECT_EQ(r.info(1), -6);
    // JOB 81 reads 1 afterwards and factorises as JOB 1.
    r = runGrowing(s, 81, 40 * s.ne, s.given);
    EXPECT_EQ(r.job, 1);
    EXPECT_EQ(r.info(1), 0);

    // A growth request under JOB 81 gives up with -7, indices restored.
    clearOutput();
    r = runGrowing(s, 81, 2 * s.ne, s.given);
    // Whether this small matrix needs to grow is left open; the checks apply only if the request
    // was printed.
    if (terminalHas("[Exit from MA50BG")) {
        EXPECT_EQ(r.info(1), -7);
        EXPECT_TRUE(terminalHas("Since JOB=1, will redo LU from scratch rather than increasing MMNZ")) << terminalText();
        EXPECT_TRUE(std::equal(s.irn.begin(), s.irn.end(), pqmnz().eqrow.data()));
        KeepLayout L;
        ASSERT_TRUE(KeepLayout::make(s.n, s.n, 3, L));
        for (std::int32_t j = 1; j <= s.n + 1; ++j)
            EXPECT_EQ(r.keep[static_cast<std::size_t>(L.iptrd + j - 1)], s.keep[static_cast<std::size_t>(L.iptrd + j - 1)]);
    }

    // Duplicates: the values sharing a position are added.
    const Analysed d = build({-1, 8, -2}, 7, true);
    r = runGrowing(d, 1, 40 * d.ne, d.given);
    ASSERT_EQ(r.info(1), 0);
    std::vector<float> b(static_cast<std::size_t>(d.n), 1.0f);
    EXPECT_LT(oracleError(d.original, b, solveWithModule(d, r.keep, b)), 1e-3);

    // A zero diagonal in a triangular block: -7 under JOB 2, the kernel
    // under JOB 1.
    Analysed z = build({-3, 5}, 9);
    KeepLayout L;
    ASSERT_TRUE(KeepLayout::make(z.n, z.n, 2, L));
    // Column 1 of a triangular block holds its diagonal alone, so column 2 starts at position 2
    // with its own diagonal.
    const std::int32_t diagPos = z.keep[static_cast<std::size_t>(L.iptrd + 2 - 1)];
    for (std::int32_t k = 0; k < z.ne; ++k)
        if (z.jcn[static_cast<std::size_t>(k)] == diagPos) z.given[static_cast<std::size_t>(k)] = 0.0f;
    r = runGrowing(z, 2, 40 * z.ne, z.given);
    EXPECT_EQ(r.info(1), -7);
    r = runGrowing(z, 1, 40 * z.ne, z.given);
    // Positive codes are accepted too, since a matrix with a zeroed diagonal may earn a warning.
    EXPECT_GE(r.info(1), 0);
    // The sign has turned from -3 to 3: the block is no longer treated as triangular.
    EXPECT_EQ(r.keep[static_cast<std::size_t>(L.mblock + 3 - 1)], 3);

    // The plain form: 81 is refused; too little room is -3 with the need.
    const Analysed p = build({-1, 30, -2}, 5, false, 0);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> a(static_cast<std::size_t>(2 * p.ne)), w(static_cast<std::size_t>(p.n));
    std::vector<std::int32_t> irn(a.size()), iw(4 * static_cast<std::size_t>(p.n)), keep = p.keep;
    Ma48Info info;
    float rinfo = 0.0f;
    std::copy(p.given.begin(), p.given.end(), a.begin());
    std::copy(p.irn.begin(), p.irn.end(), irn.begin());
    ma48b(p.n, p.n, p.ne, 81, static_cast<std::int32_t>(a.size()), a.data(), irn.data(), p.jcn.data(), keep.data(),
          cntl, icntl, w.data(), iw.data(), info, rinfo);
    EXPECT_EQ(info(1), -6);
    std::copy(p.given.begin(), p.given.end(), a.begin());
    ma48b(p.n, p.n, p.ne, 1, static_cast<std::int32_t>(a.size()), a.data(), irn.data(), p.jcn.data(), keep.data(),
          cntl, icntl, w.data(), iw.data(), info, rinfo);
    ASSERT_EQ(info(1), -3);
    EXPECT_GT(info(4), 2 * p.ne);
    // The driver enlarges to the length asked and repeats.
    for (int attempt = 0; attempt < 4 && info(1) == -3; ++attempt) {
        // The need is read before the call, which overwrites info. Values, indices and KEEP are
        // all reloaded, since a failed attempt may have changed them.
        const std::int32_t need = info(4);
        a.assign(static_cast<std::size_t>(need), 0.0f);
        irn.assign(a.size(), 0);
        keep = p.keep;
        std::copy(p.given.begin(), p.given.end(), a.begin());
        std::copy(p.irn.begin(), p.irn.end(), irn.begin());
        ma48b(p.n, p.n, p.ne, 1, need, a.data(), irn.data(), p.jcn.data(), keep.data(), cntl, icntl, w.data(),
              iw.data(), info, rinfo);
    }
    EXPECT_EQ(info(1), 0);
}

TEST_F(Ma48bTest, NoRoomForIqbEndsThePlainFormThroughTheStop)
{
    const Analysed p = build({-1, 6}, 5);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    // The length is generous so that the call does not end with -3 for lack of room.
    std::vector<float> a(static_cast<std::size_t>(40 * p.ne)), w(static_cast<std::size_t>(p.n));
    std::vector<std::int32_t> irn(a.size()), iw(4 * static_cast<std::size_t>(p.n)), keep = p.keep;
    Ma48Info info;
    float rinfo = 0.0f;
    services::resetRunContext();
    startRun();
    const int code = expectExit([&] {
        // The guard lives only inside the lambda, after the test's own vectors exist, so the
        // allocation that fails is one made by ma48b.
        services::FailAllocations fail(1);
        ma48b(p.n, p.n, p.ne, 1, static_cast<std::int32_t>(a.size()), a.data(), irn.data(), p.jcn.data(), keep.data(),
              cntl, icntl, w.data(), iw.data(), info, rinfo);
    });
    EXPECT_NE(code, 0);
    EXPECT_TRUE(terminalHas("%% Problem allocating IQB in MA48B. Must stop")) << terminalText();
}

}  // namespace
}  // namespace linear
