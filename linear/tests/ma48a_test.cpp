#include "linear/ma48a.hpp"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/prompts.hpp"
#include "linear/blocktimes.hpp"
#include "linear/ma28.hpp"
#include "linear/ma48b.hpp"
#include "linear/ma48solve.hpp"
#include "linear/transversal.hpp"
#include "linear/pqmnz.hpp"
#include "linear/tests/support/factor_image.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "manref/install.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

struct Analysis {
    std::int32_t n = 0, ne = 0;
    std::vector<std::int32_t> keep, iw;
    Ma48Info info;
    float rinfo = 0.0f;
    services::ErrMsg err;
    std::int32_t la = 0;
};

Analysis analyse(const Triplets& t, std::int64_t la, std::int32_t job = 1)
{
    Analysis r;
    r.n = t.n;
    r.ne = t.ne();
    Pqmnz& z = pqmnz();
    z.eqcoef.release();
    z.eqrow.release();
    z.eqcol.release();
    services::ErrMsg err;
    allmnz2("p", static_cast<std::int32_t>(la), static_cast<std::int32_t>(la), static_cast<std::int32_t>(la), err);
    EXPECT_FALSE(err.isError());
    std::copy(t.val.begin(), t.val.end(), z.eqcoef.data());
    std::copy(t.row.begin(), t.row.end(), z.eqrow.data());
    std::copy(t.col.begin(), t.col.end(), z.eqcol.data());
    r.keep.assign(static_cast<std::size_t>(t.m + 8 * t.n + 10), 0);
    r.iw.assign(static_cast<std::size_t>(6 * t.m + 3 * t.n), 0);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    ma48ag(t.m, t.n, r.ne, job, r.keep.data(), cntl, icntl, r.iw.data(), r.info, r.rinfo, 400,
           services::pqdebg().debg.data(), r.err);
    r.la = std::min({z.eqcoef.size(), z.eqrow.size(), z.eqcol.size()});
    return r;
}

// Factorise with ma48bg and solve with ma48c; the relative error against
// the oracle.
double factoriseAndSolve(const Triplets& t, Analysis& an)
{
    Pqmnz& z = pqmnz();
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> w(static_cast<std::size_t>(t.n) * 4);
    std::vector<std::int32_t> iw(static_cast<std::size_t>(t.n) * 9);
    std::copy(t.val.begin(), t.val.end(), z.eqcoef.data());
    std::int32_t job = 1;
    Ma48Info info = an.info;
    float rinfo = 0.0f;
    services::ErrMsg err;
    ma48bg(t.n, t.n, an.ne, job, z.eqcol.data(), an.keep.data(), cntl, icntl, w.data(), iw.data(), info, rinfo, 400,
           services::pqdebg().debg.data(), err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(info(1), 0);
    std::vector<float> b(static_cast<std::size_t>(t.n)), x(b.size());
    for (std::int32_t i = 0; i < t.n; ++i) b[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i % 4);
    std::array<float, 3> error{};
    Ma48Info sinfo;
    std::vector<float> rhs = b;
    ma48c(t.n, t.n, false, 1, std::min(z.eqcoef.size(), z.eqrow.size()), z.eqcoef.data(), z.eqrow.data(),
          an.keep.data(), cntl, icntl, rhs.data(), x.data(), error, w.data(), iw.data(), sinfo);
    std::vector<double> xd(b.begin(), b.end());
    EXPECT_TRUE(testing::denseSolveDouble(t.n, testing::toDense(t), xd));
    double e = 0.0, s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e = std::max(e, std::fabs(double(x[i]) - xd[i]));
        s = std::max(s, std::fabs(xd[i]));
    }
    // Forward error grows with the condition: a loose bound on it, and the
    // scaled residual in double, which single precision must meet.
    EXPECT_LT(e / s, 5e-2);
    std::vector<double> r(b.begin(), b.end()), sx(b.size(), 0.0);
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        const auto i = static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)] - 1);
        const double ax = double(t.val[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(t.col[static_cast<std::size_t>(k)] - 1)];
        r[i] -= ax;
        sx[i] += std::fabs(ax);
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) worst = std::max(worst, std::fabs(r[i]) / (sx[i] + std::fabs(double(b[i]))));
    return worst;
}

class Ma48aTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        setNzMemoryEstimateForTesting(512LL << 20);
        // The analysis checks the floating-point flags before each kernel
        // call; a flag left by an earlier test's work is not this test's.
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    void TearDown() override
    {
        setNzMemoryEstimateForTesting(-1);
        RunFixture::TearDown();
    }
};

TEST_F(Ma48aTest, AnalysesIntoBlockFormThatFactorisesAndSolves)
{
    Generator g(48);
    std::vector<Triplets> cases{g.randomWithTransversal(20, 20, 3.0), g.blockTriangular({1, 4, 1, 1, 12, 3, 1}, 2.0),
                                g.cge(3, 5), g.withDenseBlock(120, 15, 2.0), g.randomWithTransversal(600, 600, 4.0)};
    for (const Triplets& t : cases) {
        SCOPED_TRACE(t.n);
        Analysis an = analyse(t, 40LL * t.ne() + 2000);
        ASSERT_FALSE(an.err.isError()) << an.err.text();
        ASSERT_GE(an.info(1), 0);
        // A(1..NE) as given; the permutations are permutations.
        EXPECT_EQ(std::memcmp(pqmnz().eqcoef.data(), t.val.data(), t.val.size() * sizeof(float)), 0);
        std::vector<char> seenRow(static_cast<std::size_t>(t.n) + 1, 0), seenCol(seenRow);
        for (std::int32_t i = 1; i <= t.n; ++i) {
            ++seenRow[static_cast<std::size_t>(an.keep[static_cast<std::size_t>(i - 1)])];
            ++seenCol[static_cast<std::size_t>(an.keep[static_cast<std::size_t>(t.n + i - 1)])];
        }
        for (std::int32_t i = 1; i <= t.n; ++i) {
            EXPECT_EQ(seenRow[static_cast<std::size_t>(i)], 1);
            EXPECT_EQ(seenCol[static_cast<std::size_t>(i)], 1);
        }
        // JCN maps every given entry onto a stored position holding its
        // permuted row.
        KeepLayout L;
        ASSERT_TRUE(KeepLayout::make(t.n, t.n, 0, L));
        const std::int32_t end = an.keep[static_cast<std::size_t>(L.kblock - 1)];
        EXPECT_EQ(end, t.ne() + 1);
        for (std::int32_t k = 0; k < t.ne(); ++k) {
            const std::int32_t p = pqmnz().eqcol(k + 1);
            ASSERT_GE(p, 1);
            ASSERT_LT(p, end);
            EXPECT_EQ(pqmnz().eqrow(p), an.keep[static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)] - 1)]);
        }
        EXPECT_LT(factoriseAndSolve(t, an), 1e-4);
    }
}

TEST_F(Ma48aTest, GrowthFromTwiceNeGivesTheSameAnalysis)
{
    Generator g(5);
    const Triplets t = g.withDenseBlock(200, 30, 3.0);
    Analysis big = analyse(t, 60LL * t.ne());
    ASSERT_EQ(big.info(1), 0);
    const std::vector<std::int32_t> rowsBig(pqmnz().eqrow.data(), pqmnz().eqrow.data() + t.ne());
    const std::vector<std::int32_t> mapBig(pqmnz().eqcol.data(), pqmnz().eqcol.data() + t.ne());
    clearOutput();
    Analysis small = analyse(t, 2LL * t.ne());
    ASSERT_FALSE(small.err.isError()) << small.err.text();
    ASSERT_EQ(small.info(1), 0);
    EXPECT_GE(std::count_if(terminal().begin(), terminal().end(),
                            [](const std::string& l) { return l.find("[Exit from MA50AG since must increase") != std::string::npos; }),
              1)
        << terminalText();
    EXPECT_EQ(small.keep, big.keep);
    EXPECT_TRUE(std::equal(rowsBig.begin(), rowsBig.end(), pqmnz().eqrow.data()));
    EXPECT_TRUE(std::equal(mapBig.begin(), mapBig.end(), pqmnz().eqcol.data()));
    for (int i : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(small.info(i), big.info(i)) << i;
}

// Compressing again and again in tight arrays (after the early switch to
// compression) moves the lists but changes no result: the analysis equals
// the one in large arrays.
TEST_F(Ma48aTest, RepeatedCompressionsGiveTheSameAnalysis)
{
    Generator g(6);
    for (const Triplets& t : {g.randomWithTransversal(400, 400, 4.0), g.cge(4, 10)}) {
        services::assign(services::zvbas1().compressma48a, "no ");
        Analysis big = analyse(t, 60LL * t.ne());
        ASSERT_GE(big.info(1), 0);
        EXPECT_EQ(big.info(2), 0);
        const std::vector<std::int32_t> rowsBig(pqmnz().eqrow.data(), pqmnz().eqrow.data() + t.ne());
        const std::vector<std::int32_t> mapBig(pqmnz().eqcol.data(), pqmnz().eqcol.data() + t.ne());
        services::assign(services::zvbas1().compressma48a, "yes");
        // Well below the length the analysis needs without compressing:
        // compressions by the dozen (and enlargements when they do not
        // suffice).
        const std::int64_t la = std::max<std::int64_t>(2LL * t.ne(), big.info(3) / 2);
        Analysis tight = analyse(t, la);
        ASSERT_OK(tight.err);
        ASSERT_GE(tight.info(1), 0);
        EXPECT_GT(tight.info(2), 20) << tight.la << " " << big.info(3);
        EXPECT_EQ(tight.keep, big.keep);
        EXPECT_TRUE(std::equal(rowsBig.begin(), rowsBig.end(), pqmnz().eqrow.data()));
        EXPECT_TRUE(std::equal(mapBig.begin(), mapBig.end(), pqmnz().eqcol.data()));
        for (int i : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(tight.info(i), big.info(i)) << i;
    }
}

TEST_F(Ma48aTest, EdgeCases)
{
    // A diagonal matrix: one triangular block, no kernel call.
    Triplets d;
    d.m = d.n = 5;
    for (std::int32_t i = 1; i <= 5; ++i) d.add(i, 6 - i == i ? i : i, i == 3 ? 0.0f : 1.0f + static_cast<float>(i));
    Analysis an = analyse(d, 100);
    ASSERT_GE(an.info(1), 0);
    KeepLayout L;
    ASSERT_TRUE(KeepLayout::make(5, 5, 1, L));
    EXPECT_EQ(an.keep[static_cast<std::size_t>(L.kblock + 3 - 1)], 1);
    EXPECT_EQ(an.keep[static_cast<std::size_t>(L.mblock + 3 - 1)], -5);
    EXPECT_EQ(an.info(5), 4);
    EXPECT_EQ(pqma48a().nzmax, 0);
    EXPECT_EQ(pqma48a().jbmax, -1);
    EXPECT_EQ(pqma48a().nztri, 5);
    // LA one short; a duplicate under JOB 1; structural singularity.
    an = analyse(d, 9);
    EXPECT_EQ(an.info(1), -3);
    EXPECT_EQ(an.info(3), 10);
    EXPECT_TRUE(terminalHas(" [MA48AG. Minimum value of MMNZ to analyse is 10.")) << terminalText();
    Triplets dup = d;
    dup.add(2, 2, 1.0f);
    an = analyse(dup, 100);
    EXPECT_EQ(services::trimmedView(an.err.text()), "E-Duplicate entry");
    an = analyse(dup, 100, 3);
    EXPECT_FALSE(an.err.isError());
    EXPECT_EQ(an.info(11), 1);
    EXPECT_EQ(an.info(1) % 2, 1);
    EXPECT_LT(pqmnz().eqcol(1), 0);
    Triplets s;
    s.m = s.n = 3;
    s.add(1, 1, 1.0f);
    s.add(2, 1, 1.0f);
    s.add(3, 3, 1.0f);
    an = analyse(s, 100);
    EXPECT_EQ(an.info(1), -4);
}

// A refactorisation with the kept pivots (JOB 2) that fails inside its
// block loop leaves the factors incomplete: the KEEP it leaves is refused by
// a refactorisation and by a solve until a new analysis.  Every entry of a
// matrix with a 2x2 core and a triangular block is made zero in turn; those
// that make JOB 2 fail (the core's pivot, the triangular diagonal) show it.
TEST_F(Ma48aTest, AFailedRefactorisationIsRefusedUntilAnalysedAgain)
{
    // A cycle of eight columns with its diagonal (pivoted sparsely), and a
    // triangular block after it.
    constexpr std::int32_t n = 9;
    Triplets t;
    t.m = t.n = n;
    for (std::int32_t i = 1; i <= 8; ++i) {
        t.add(i, i, 4.0f + 0.1f * static_cast<float>(i));
        t.add(i % 8 + 1, i, 1.0f);
    }
    t.add(1, 9, 1.0f);
    t.add(9, 9, 5.0f);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> w(4 * n);
    std::vector<std::int32_t> iw(9 * n);
    auto refactorise = [&](const Triplets& m, Analysis& an, std::int32_t job, services::ErrMsg& err) {
        std::copy(m.val.begin(), m.val.end(), pqmnz().eqcoef.data());
        ma48bg(n, n, an.ne, job, pqmnz().eqcol.data(), an.keep.data(), cntl, icntl, w.data(), iw.data(), an.info,
               an.rinfo, 400, services::pqdebg().debg.data(), err);
    };
    auto solve = [&](Analysis& an) {
        std::vector<float> rhs(n, 1.0f), x(n);
        std::array<float, 3> error{};
        Ma48Info sinfo;
        ma48c(n, n, false, 1, std::min(pqmnz().eqcoef.size(), pqmnz().eqrow.size()), pqmnz().eqcoef.data(),
              pqmnz().eqrow.data(), an.keep.data(), cntl, icntl, rhs.data(), x.data(), error, w.data(), iw.data(),
              sinfo);
    };
    int failures = 0;
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        SCOPED_TRACE(k);
        Triplets changed = t;
        changed.val[static_cast<std::size_t>(k)] = 0.0f;
        Analysis an = analyse(t, 100);
        ASSERT_EQ(an.info(1), 0);
        services::ErrMsg err;
        refactorise(t, an, 1, err);
        ASSERT_EQ(an.info(1), 0);
        refactorise(changed, an, 2, err);
        ASSERT_FALSE(err.isError()) << err.text();
        if (an.info(1) == 0) continue;
        ASSERT_EQ(an.info(1), -7);
        ++failures;
        // JOB 1 (and JOB 2 again) on that KEEP: an internal error naming it.
        for (std::int32_t job : {1, 2}) {
            clearOutput();
            services::ErrMsg refused;
            refactorise(changed, an, job, refused);
            EXPECT_EQ(services::trimmedView(refused.text()), kKeepUnusableMessage);
            EXPECT_TRUE(terminalHas("MA48BG")) << terminalText();
        }
        // A solve on it ends the run with that error.
        clearOutput();
        EXPECT_EQ(expectExit([&] { solve(an); }), 4);
        EXPECT_TRUE(terminalHas("unusable after a failed refactorisation")) << terminalText();
        startRun();
        // Analysed again, the changed matrix (or the given one, where the
        // change made it singular) factorises and solves.
        std::vector<double> probe(n, 1.0);
        const Triplets& next = testing::denseSolveDouble(n, testing::toDense(changed), probe) ? changed : t;
        an = analyse(next, 100);
        ASSERT_EQ(an.info(1), 0);
        EXPECT_LT(factoriseAndSolve(next, an), 1e-6);
    }
    EXPECT_GE(failures, 2);

    // The plain form marks and refuses the same way; its refusal ends the run.
    Triplets changed = t;
    changed.val.back() = 0.0f;
    Analysis an = analyse(t, 100);
    std::vector<float> a(100);
    std::vector<std::int32_t> irn(pqmnz().eqrow.data(), pqmnz().eqrow.data() + 100);
    const std::vector<std::int32_t> jcn(pqmnz().eqcol.data(), pqmnz().eqcol.data() + t.ne());
    auto plain = [&](const Triplets& m, std::int32_t job) {
        std::copy(m.val.begin(), m.val.end(), a.begin());
        ma48b(n, n, an.ne, job, 100, a.data(), irn.data(), jcn.data(), an.keep.data(), cntl, icntl, w.data(), iw.data(),
              an.info, an.rinfo);
    };
    plain(t, 1);
    ASSERT_EQ(an.info(1), 0);
    plain(changed, 2);
    ASSERT_EQ(an.info(1), -7);
    clearOutput();
    EXPECT_EQ(expectExit([&] { plain(t, 1); }), 4);
    EXPECT_TRUE(terminalHas("unusable after a failed refactorisation")) << terminalText();
}

// The generated families the analysis is compared on, at sizes where the
// arrays started at 2 NE + N grow many times.
std::vector<Triplets> growthFamilies()
{
    Generator g(47);
    const std::int32_t k = testing::kSmallCases ? 1 : 2;
    return {g.cge(4, 10 * k),
            g.cge(10, 25 * k),
            g.randomWithTransversal(300 * k, 300 * k, 4.0),
            g.blockTriangular({1, 40 * k, 3, 1, 120 * k, 2, 60 * k}, 3.0),
            g.withDenseBlock(250 * k, 25, 3.0),
            g.duplicatedPatterns(300 * k, 30, 3.0),
            g.badlyScaled(300 * k, 3.0, 6)};
}

// An image of the factors and the growth the run took.
struct GrowthRun {
    testing::FactorImage image;
    std::int32_t info1 = 0;
    std::int64_t enlargements = 0, compressions = 0;
};

// Analyses and factorises t with the arrays started at `start` entries, as
// the first pass of a fresh run (no enlargement yet, the default rate, and
// compression as the run's setting gives it).
GrowthRun analyseAndFactorise(const Triplets& t, std::int64_t start, std::string_view compress = "no ")
{
    Pqmnz& z = pqmnz();
    z.numnwalnz = z.numtry1fails = z.numtry2fails = z.numtry3fails = 0;
    z.numcompressions = 0;
    z.compressionByCount = false;
    services::assign(services::zvbas1().compressma48a, compress);
    services::assign(services::zvbas1().increasemmnzratema48, "fast");
    GrowthRun f;
    Analysis an = analyse(t, start);
    EXPECT_OK(an.err);
    f.info1 = an.info(1);
    if (an.err.isError() || an.info(1) < 0) return f;
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> w(static_cast<std::size_t>(t.n) * 4);
    std::vector<std::int32_t> iw(static_cast<std::size_t>(t.n) * 9);
    std::copy(t.val.begin(), t.val.end(), z.eqcoef.data());
    std::int32_t job = 1;
    Ma48Info info = an.info;
    float rinfo = 0.0f;
    services::ErrMsg err;
    ma48bg(t.n, t.n, an.ne, job, z.eqcol.data(), an.keep.data(), cntl, icntl, w.data(), iw.data(), info, rinfo, 400,
           services::pqdebg().debg.data(), err);
    EXPECT_OK(err);
    f.info1 = info(1);
    f.enlargements = z.numnwalnz;
    f.compressions = z.numcompressions;
    f.image = testing::factorImage(t.n, t.ne(), an.keep);
    return f;
}

void expectSameBytes(const GrowthRun& a, const GrowthRun& b)
{
    EXPECT_EQ(a.info1, b.info1);
    EXPECT_EQ(a.image.keep, b.image.keep);
    EXPECT_TRUE(testing::sameBytes(a.image, b.image));
}

// Arrays started at 2 NE + N grow under the running analysis.  After a few
// enlargements compression is turned on, but while memory is there the
// analysis goes on enlarging, so that the factors are those of arrays
// started large enough for everything, byte for byte.  With compression
// asked for from the start the result may differ (a compression changes
// which holes a row can grow into) but the analysis completes.
TEST_F(Ma48aTest, GrowthPathGivesTheFactorsOfTheLargeStart)
{
    int grew = 0;
    for (const Triplets& t : growthFamilies()) {
        SCOPED_TRACE(t.n);
        const GrowthRun large = analyseAndFactorise(t, 60LL * t.ne() + 20LL * t.n);
        ASSERT_GE(large.info1, 0);
        EXPECT_EQ(large.enlargements, 0);
        EXPECT_EQ(large.compressions, 0);
        const GrowthRun grown = analyseAndFactorise(t, 2LL * t.ne() + t.n);
        grew += grown.enlargements > 3 ? 1 : 0;
        EXPECT_EQ(grown.compressions, 0);
        expectSameBytes(grown, large);

        const GrowthRun compressing = analyseAndFactorise(t, 2LL * t.ne() + t.n, "yes");
        EXPECT_GE(compressing.info1, 0);
    }
    // Families grow past the switch to compression (fewer at the smaller
    // sizes of the sanitizer builds).
    EXPECT_GE(grew, testing::kSmallCases ? 2 : 4);
}

// The transversal search, made faster, keeps its result: on the lists the
// analysis builds (each column's entries last first), the permutation and
// the rank equal those of the plain search it falls back on, so do the
// blocks found on it, and a whole analysis and factorisation run on either
// search leaves the same bytes.  Structurally and numerically singular cases take
// the completion of the permutation.
TEST_F(Ma48aTest, FasterTransversalKeepsTransversalBlocksAndFactors)
{
    Generator g(21);
    std::vector<Triplets> cases = growthFamilies();
    for (Triplets t : {g.cge(10, 100), g.withEmptyLines(300, 7, 3.0), g.rankLoss(300, 5, 3.0),
                       g.blockTriangular({50, 1, 1, 80, 2, 40}, 2.0)})
        cases.push_back(std::move(t));
    struct SeamReset {
        ~SeamReset() { setMc21bForTesting(nullptr); }
    } reset;
    for (const Triplets& t : cases) {
        SCOPED_TRACE(t.n);
        const testing::TransversalLists l = testing::analysisLists(t);
        const std::int32_t n = t.n;
        const auto licn = static_cast<std::int64_t>(l.icn.size());
        std::vector<std::int32_t> perm(static_cast<std::size_t>(n)), old(perm.size()), iw(4 * perm.size());
        std::int32_t ndiag = -1, ndiagOld = -2;
        mc21a(n, l.icn.data(), licn, l.ip.data(), l.len.data(), perm.data(), ndiag, iw.data());
        mc21bPlain(n, l.icn.data(), licn, l.ip.data(), l.len.data(), old.data(), ndiagOld, iw.data(), iw.data() + n,
                   iw.data() + 2 * n, iw.data() + 3 * n);
        EXPECT_EQ(perm, old);
        EXPECT_EQ(ndiag, ndiagOld);
        EXPECT_EQ(ndiag, testing::maximumMatching(t));
        if (ndiag == n) {
            std::vector<std::int32_t> order(perm.size()), start(perm.size()), ip(perm.size()), len(perm.size());
            for (std::size_t k = 0; k < perm.size(); ++k) {
                ip[k] = l.ip[static_cast<std::size_t>(perm[k] - 1)];
                len[k] = l.len[static_cast<std::size_t>(perm[k] - 1)];
            }
            std::int32_t nblk = 0;
            mc13d(n, l.icn.data(), licn, ip.data(), len.data(), order.data(), start.data(), nblk, iw.data());
            // The blocks are the strong components of the pattern with the
            // transversal on its diagonal (list k as row k).
            Triplets onDiagonal;
            onDiagonal.m = onDiagonal.n = n;
            for (std::int32_t k = 1; k <= n; ++k)
                for (std::int32_t p = 0; p < len[static_cast<std::size_t>(k - 1)]; ++p)
                    onDiagonal.add(k, l.icn[static_cast<std::size_t>(ip[static_cast<std::size_t>(k - 1)] - 1 + p)], 1.0f);
            std::int32_t expected = 0;
            (void)testing::strongComponents(onDiagonal, expected);
            EXPECT_EQ(nblk, expected);
        }
        setMc21bForTesting(&mc21bPlain);
        const GrowthRun before = analyseAndFactorise(t, 60LL * t.ne() + 20LL * t.n);
        setMc21bForTesting(nullptr);
        const GrowthRun after = analyseAndFactorise(t, 60LL * t.ne() + 20LL * t.n);
        expectSameBytes(after, before);
    }
}

TEST_F(Ma48aTest, BlocksAreTheStrongComponents)
{
    Generator g(77);
    Triplets t = g.blockTriangular({1, 1, 7, 1, 12, 1, 1, 5}, 2.0);
    // A zero-free diagonal makes the components of the plain pattern the
    // blocks of any block triangular form.
    std::vector<char> hasDiag(static_cast<std::size_t>(t.n) + 1, 0);
    for (std::int32_t k = 0; k < t.ne(); ++k)
        if (t.row[static_cast<std::size_t>(k)] == t.col[static_cast<std::size_t>(k)]) hasDiag[static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)])] = 1;
    for (std::int32_t i = 1; i <= t.n; ++i)
        if (!hasDiag[static_cast<std::size_t>(i)]) t.add(i, i, 3.0f);
    Analysis an = analyse(t, 40LL * t.ne());
    ASSERT_EQ(an.info(1), 0);
    std::int32_t ncomp = 0;
    const std::vector<std::int32_t> comp = testing::strongComponents(t, ncomp);
    // Non-triangular blocks are the components of more than one node.
    std::vector<std::int32_t> sizes(static_cast<std::size_t>(ncomp) + 1, 0);
    for (std::int32_t v : comp) ++sizes[static_cast<std::size_t>(v)];
    const auto big = std::count_if(sizes.begin(), sizes.end(), [](std::int32_t s) { return s > 1; });
    KeepLayout L0;
    ASSERT_TRUE(KeepLayout::make(t.n, t.n, 0, L0));
    const std::int32_t nb = an.keep[static_cast<std::size_t>(L0.kblock + 3 - 1)];
    KeepLayout L;
    ASSERT_TRUE(KeepLayout::make(t.n, t.n, nb, L));
    auto K = [&](std::int64_t i) { return an.keep[static_cast<std::size_t>(i - 1)]; };
    std::int32_t nontri = 0;
    std::vector<std::int32_t> blockOf(static_cast<std::size_t>(t.n) + 1);
    std::int32_t j1 = 1;
    for (std::int32_t jb = 1; jb <= nb; ++jb) {
        const std::int32_t nc = K(L.nblock + 3 * jb);
        if (K(L.mblock + 3 * jb) >= 0) ++nontri;
        for (std::int32_t j = j1; j < j1 + nc; ++j) blockOf[static_cast<std::size_t>(j)] = jb;
        j1 += nc;
    }
    EXPECT_EQ(nontri, big);
    // Block upper triangular: diagonal parts in the column's block,
    // off-diagonal parts in earlier blocks; pointers monotone.
    for (std::int32_t j = 1; j <= t.n; ++j) {
        EXPECT_LE(K(L.iptrd + j), K(L.iptrd + j + 1));
        EXPECT_LE(K(L.iptro + j), K(L.iptro + j + 1));
        for (std::int32_t p = K(L.iptrd + j); p < K(L.iptrd + j + 1); ++p)
            EXPECT_EQ(blockOf[static_cast<std::size_t>(pqmnz().eqrow(p))], blockOf[static_cast<std::size_t>(j)]);
        for (std::int32_t p = K(L.iptro + j); p < K(L.iptro + j + 1); ++p)
            EXPECT_LT(blockOf[static_cast<std::size_t>(pqmnz().eqrow(p))], blockOf[static_cast<std::size_t>(j)]);
    }
    EXPECT_EQ(K(L.iptro + 1), K(L.iptrd + t.n + 1));
}

TEST_F(Ma48aTest, Ma48AndMa28SolutionsAgree)
{
    Generator g(90);
    const Triplets t = g.cge(3, 6);
    Analysis an = analyse(t, 40LL * t.ne());
    ASSERT_EQ(an.info(1), 0);
    ASSERT_LT(factoriseAndSolve(t, an), 1e-4);
    Pqmnz& z = pqmnz();
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    std::vector<float> b(static_cast<std::size_t>(t.n)), x48(b.size()), w(4 * b.size());
    for (std::int32_t i = 0; i < t.n; ++i) b[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i % 4);
    std::vector<std::int32_t> iw(9 * b.size());
    std::array<float, 3> error{};
    Ma48Info info;
    std::vector<float> rhs = b;
    ma48c(t.n, t.n, false, 1, std::min(z.eqcoef.size(), z.eqrow.size()), z.eqcoef.data(), z.eqrow.data(),
          an.keep.data(), cntl, icntl, rhs.data(), x48.data(), error, w.data(), iw.data(), info);

    bdma28();
    bdma30();
    bdmc23();
    const std::int32_t licn = 20 * t.ne(), lirn = 10 * t.ne();
    std::vector<float> a(static_cast<std::size_t>(licn)), w28(b.size());
    std::vector<std::int32_t> irn(static_cast<std::size_t>(lirn)), icn(a.size()), ikeep(5 * b.size()), iw28(8 * b.size());
    std::copy(t.val.begin(), t.val.end(), a.begin());
    std::copy(t.row.begin(), t.row.end(), irn.begin());
    std::copy(t.col.begin(), t.col.end(), icn.begin());
    std::int32_t iflag = 0;
    services::ErrMsg err;
    ma28ax(t.n, t.ne(), a.data(), licn, irn.data(), lirn, icn.data(), 0.1f, ikeep.data(), iw28.data(), w28.data(),
           iflag, err);
    ASSERT_EQ(iflag, 0);
    std::vector<float> x28 = b, work(b.size());
    ma28c(t.n, a.data(), licn, icn.data(), ikeep.data(), x28.data(), work.data(), 1);
    double diff = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        diff = std::max(diff, std::fabs(double(x48[i]) - x28[i]));
        scale = std::max(scale, std::fabs(double(x48[i])));
    }
    EXPECT_LT(diff, 1e-3 * scale);
}

// The plain form on copies of the entries.
struct Plain {
    std::vector<float> a;
    std::vector<std::int32_t> irn, jcn, keep, iw;
    Ma48Info info;
    float rinfo = 0.0f;
};

Plain analysePlain(const Triplets& t, std::int32_t la, std::int32_t job = 1)
{
    Plain p;
    p.a.assign(static_cast<std::size_t>(la), 0.0f);
    p.irn.assign(p.a.size(), 0);
    p.jcn.assign(p.a.size(), 0);
    std::copy(t.val.begin(), t.val.end(), p.a.begin());
    std::copy(t.row.begin(), t.row.end(), p.irn.begin());
    std::copy(t.col.begin(), t.col.end(), p.jcn.begin());
    p.keep.assign(static_cast<std::size_t>(t.m + 8 * t.n + 10), 0);
    p.iw.assign(static_cast<std::size_t>(6 * t.m + 3 * t.n), 0);
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    ma48a(t.m, t.n, t.ne(), job, la, p.a.data(), p.irn.data(), p.jcn.data(), p.keep.data(), cntl, icntl, p.iw.data(),
          p.info, p.rinfo);
    return p;
}

// A flag already raised is charged to the work before the kernel (the
// analysis stops before the block is touched) and cleared.
TEST_F(Ma48aTest, ArithmeticProblemBeforeTheKernelNamesTheBlock)
{
    Triplets t;
    t.m = t.n = 2;
    t.add(1, 1, 3.0e38f);
    t.add(1, 2, 3.0e38f);
    t.add(2, 1, 3.0e38f);
    t.add(2, 2, -3.0e38f);
    manref::install();   // the report of a problem refers to the manual
    {
        volatile float zero = 0.0f;
        volatile float r = 1.0f / zero;
        (void)r;
    }
    Analysis before = analyse(t, 40);
    EXPECT_TRUE(before.err.startsWith("E-Arithmetic problem -  division by zero")) << before.err.text();
    EXPECT_TRUE(terminalHas("before calling MA50AG for block number        1")) << terminalText();
    EXPECT_FALSE(terminalHas("after calling MA50AG"));
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);

    // Without a problem nothing is said and the analysis goes on.
    clearOutput();
    Triplets fine = t;
    fine.val = {3.0f, 1.0f, 1.0f, -3.0f};
    Analysis ok = analyse(fine, 40);
    EXPECT_FALSE(ok.err.isError()) << ok.err.text();
    EXPECT_FALSE(terminalHas("Arithmetic")) << terminalText();
    services::setManualReference({});
}

// A flag the kernel raises itself is named after the call.  A sparse
// tridiagonal block (the kernel eliminates it numerically) whose first
// elimination, wherever it pivots, adds two entries of 3e38.
TEST_F(Ma48aTest, ArithmeticProblemInTheKernelNamesTheBlock)
{
    Triplets t;
    t.m = t.n = 8;
    for (int i = 1; i <= 8; ++i) {
        t.add(i, i, i % 2 == 0 ? 3.0e38f : -3.0e38f);
        if (i < 8) {
            t.add(i, i + 1, 3.0e38f);
            t.add(i + 1, i, 3.0e38f);
        }
    }
    manref::install();
    Analysis an = analyse(t, 200);
    EXPECT_TRUE(an.err.startsWith("E-Arithmetic problem")) << an.err.text();
    EXPECT_NE(an.err.text().find("overflow"), std::string::npos) << an.err.text();
    EXPECT_TRUE(terminalHas("after calling MA50AG for block number        1")) << terminalText();
    EXPECT_FALSE(terminalHas("before calling MA50AG"));
    EXPECT_FALSE(terminalHas("Minimum value of MMNZ to analyse")) << "no closing lines after an error";
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
    services::setManualReference({});
}

// Every line of the terminal that starts with `prefix`.
std::vector<std::string> linesStartingWith(const services::testing::Lines& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// "... Block %i, size %i (%t). CPU=%r seconds": the block and the seconds.
std::pair<int, float> blockAndSeconds(const std::string& line)
{
    const std::size_t b = line.find("block ") != std::string::npos ? line.find("block ") + 6 : line.find("Block ") + 6;
    const std::size_t c = line.find("CPU=") + 4;
    return {std::atoi(line.c_str() + b), std::strtof(line.c_str() + c, nullptr)};
}

TEST(BlockTimeRanking, StrictlyMoreSecondsTakeAPlaceAndTiesKeepTheEarlierBlock)
{
    BlockTimeRanking r;
    struct Step {
        std::int32_t block;
        float seconds;
        std::int32_t largest, second;
    };
    for (const Step s : {Step{7, 0.0f, 0, 0}, Step{6, 0.2f, 6, 0}, Step{5, 0.5f, 5, 6}, Step{4, 0.5f, 5, 4},
                         Step{3, 0.2f, 5, 4}, Step{2, 0.7f, 2, 5}, Step{1, 0.6f, 2, 1}}) {
        r.add(s.block, 10 * s.block, s.block % 2 == 0, s.seconds);
        EXPECT_EQ(r.largest.block, s.largest) << s.block;
        EXPECT_EQ(r.second.block, s.second) << s.block;
    }
    EXPECT_EQ(r.largest.size, 20);
    EXPECT_EQ(services::trimmed(r.largest.kind), "triangular");
    EXPECT_EQ(services::trimmed(r.second.kind), "non-triangular");
    EXPECT_EQ(r.second.kind.size(), 20u);
}

// Debug switches 117, 127 and 136 on a matrix of many blocks: one pause
// (one answer line read) and one time line per kernel call of the
// analysis, the two largest times named after the loop; the same times for
// the refactorisation.
TEST_F(Ma48aTest, BlockTimesAndThePauseBeforeEachKernelCall)
{
    Generator g(17);
    const Triplets t = g.cge(3, 12);
    services::Pqdebg& d = services::pqdebg();
    d(117) = d(127) = 1;
    d(136) = 1;
    // Two answers a call (this pause and the kernel's own), then a line
    // that must still be there afterwards.
    services::testing::Lines answers(400, "");
    typeLines(answers);
    Analysis an = analyse(t, 20LL * t.ne());
    ASSERT_OK(an.err);
    ASSERT_GE(an.info(1), 0);
    const auto pauses = linesStartingWith(terminal(), " About to call MA50AG. C/R to continue");
    const auto kernelPauses = linesStartingWith(terminal(), " Called MA50AG. C/R to continue");
    const auto times = linesStartingWith(terminal(), " MA48AG. Block ");
    ASSERT_GE(times.size(), 2u) << terminalText();
    EXPECT_EQ(pauses.size(), times.size());
    EXPECT_EQ(kernelPauses.size(), times.size());
    // The answers were taken one a pause.
    std::string next = services::blanks(8);
    services::ErrMsg err;
    for (std::size_t k = 0; k < 400 - 2 * times.size(); ++k) command::zvincs(next, err);
    ASSERT_OK(err);
    for (const std::string& l : times) EXPECT_NE(l.find("(non-triangular). CPU="), std::string::npos) << l;

    // The ranking printed after the loop agrees with the block lines.
    auto check = [&](const std::vector<std::string>& blockLines) {
        std::vector<std::pair<int, float>> seen;
        for (const std::string& l : blockLines) seen.push_back(blockAndSeconds(l));
        const auto largest = linesStartingWith(terminal(), " Largest CPU is block ");
        const auto second = linesStartingWith(terminal(), " 2nd largest CPU is block ");
        // The printed seconds are rounded alike: compare the printed values.
        std::pair<int, float> best{0, 0.0f}, next2{0, 0.0f};
        for (const auto& s : seen) {
            if (s.second > best.second) {
                next2 = best;
                best = s;
            } else if (s.second > next2.second) {
                next2 = s;
            }
        }
        if (best.second > 0.0f) {
            ASSERT_EQ(largest.size(), 1u) << terminalText();
            EXPECT_EQ(blockAndSeconds(largest[0]).first, best.first) << largest[0];
        }
        if (next2.second > 0.0f) {
            ASSERT_EQ(second.size(), 1u) << terminalText();
            EXPECT_EQ(blockAndSeconds(second[0]).first, next2.first) << second[0];
        }
    };
    check(times);

    // With no answer to read (end of input) the pause ends the analysis
    // with the reader's error instead of waiting.
    clearOutput();
    typeLines({});
    Analysis unanswered = analyse(t, 20LL * t.ne());
    EXPECT_TRUE(unanswered.err.isError());
    EXPECT_TRUE(terminalHas(" About to call MA50AG. C/R to continue")) << terminalText();

    clearOutput();
    d(136) = 0;
    an = analyse(t, 20LL * t.ne());
    ASSERT_OK(an.err);
    clearOutput();
    (void)factoriseAndSolve(t, an);
    const auto refactorTimes = linesStartingWith(terminal(), " MA48BG. Block ");
    EXPECT_EQ(refactorTimes.size(), times.size()) << terminalText();
    check(refactorTimes);
}

// The seconds the compression report gives for one call, 0 when it says
// nothing (no compression, or one too fast for the clock).
float reportedCompressionSeconds(const std::string& text)
{
    const std::string key = "CPU time for compressions in MA50A is";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0.0f : std::strtof(text.c_str() + at + key.size(), nullptr);
}

TEST_F(Ma48aTest, CompressionTimeIsAddedToTheRunTotal)
{
    Generator g(5);
    const Triplets t = g.randomWithTransversal(600, 600, 4.0);
    services::Zvbas1& bas = services::zvbas1();
    bas.pgknowscputimes = true;
    services::pqdebg().debg[112] = 1;   // DEBG(113): the compression-time report
    EXPECT_EQ(bas.totalcpuforcompressionsma48a, 0.0f);
    float expected = 0.0f;
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        services::assign(bas.compressma48a, "yes");
        clearOutput();
        const Analysis an = analyse(t, 3LL * t.ne());
        ASSERT_FALSE(an.err.isError()) << an.err.text();
        ASSERT_GE(an.info(1), 0);
        EXPECT_GT(an.info(2), 0);   // compressions were made
        expected += reportedCompressionSeconds(terminalText());
        EXPECT_NEAR(bas.totalcpuforcompressionsma48a, expected, 1e-3f * expected + 1e-6f);
    }
}

TEST_F(Ma48aTest, PlainFormAgreesAndWarns)
{
    Generator g(12);
    const Triplets t = g.blockTriangular({1, 6, 1, 9, 2}, 2.0);
    Analysis an = analyse(t, 40LL * t.ne());
    ASSERT_EQ(an.info(1), 0);
    const Plain p = analysePlain(t, 40 * t.ne());
    ASSERT_EQ(p.info(1), 0);
    EXPECT_EQ(p.keep, an.keep);
    EXPECT_TRUE(std::equal(p.jcn.begin(), p.jcn.begin() + t.ne(), pqmnz().eqcol.data()));
    EXPECT_TRUE(std::equal(p.irn.begin(), p.irn.begin() + t.ne(), pqmnz().eqrow.data()));

    // A row index 0: left out, counted, mapped to NE.
    Triplets o = t;
    o.row[3] = 0;
    clearOutput();
    Plain q = analysePlain(o, 40 * o.ne());
    EXPECT_EQ(q.info(12), 1);
    EXPECT_GE(q.info(1), 1);
    KeepLayout L;
    ASSERT_TRUE(KeepLayout::make(t.n, t.n, 0, L));
    EXPECT_EQ(q.keep[static_cast<std::size_t>(L.kblock - 1)], o.ne());
    EXPECT_EQ(q.jcn[3], o.ne());
    EXPECT_TRUE(terminal().empty()) << terminalText();

    // A duplicate under JOB 1: summed, a warning.
    Triplets d = t;
    d.add(t.row[0], t.col[0], 1.0f);
    q = analysePlain(d, 40 * d.ne());
    EXPECT_EQ(q.info(11), 1);
    EXPECT_EQ(q.info(1), 1);
    EXPECT_LT(q.jcn[0], 0);
    EXPECT_EQ(std::abs(q.jcn[0]), q.jcn[static_cast<std::size_t>(d.ne() - 1)]);
}

}  // namespace
}  // namespace linear
