#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "linear/analyse.hpp"
#include "linear/codes.hpp"
#include "linear/tests/support/kernels.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using testing::AnalyseOptions;
using testing::AnalyseResult;
using testing::Columns;
using testing::Generator;
using testing::Triplets;

class AnalyseTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        setFullSwitchRowLimitForTesting(0);
    }
    void TearDown() override
    {
        setFullSwitchRowLimitForTesting(0);
        RunFixture::TearDown();
    }
};

Columns columnsOf(std::int32_t m, std::int32_t n, const std::vector<std::vector<std::pair<int, float>>>& cols)
{
    Triplets t;
    t.m = m;
    t.n = n;
    for (int j = 1; j <= n; ++j)
        for (auto [i, v] : cols[static_cast<std::size_t>(j - 1)]) t.add(i, j, v);
    return testing::toColumns(t);
}

// Row with position k in IP.
int rowAt(const AnalyseResult& r, int k)
{
    for (std::size_t i = 0; i < r.ip.size(); ++i)
        if (r.ip[i] == k) return static_cast<int>(i + 1);
    return 0;
}

// Replays the sparse pivots on the dense matrix in double precision and
// checks each against the threshold on the values it really has then.
void expectThresholdPivots(const Triplets& t, const AnalyseResult& r, float u)
{
    const int m = t.m, n = t.n;
    std::vector<double> a = testing::toDense(t);
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(j - 1) * m + (i - 1)]; };
    std::vector<char> rowDone(static_cast<std::size_t>(m) + 1, 0);
    std::vector<char> nz(static_cast<std::size_t>(m) * n, 0);
    for (std::size_t e = 0; e < t.row.size(); ++e) nz[static_cast<std::size_t>(t.col[e] - 1) * m + (t.row[e] - 1)] = 1;
    auto structural = [&](int i, int j) -> char& { return nz[static_cast<std::size_t>(j - 1) * m + (i - 1)]; };
    int pivots = 0;
    for (int k = 1; k <= r.np; ++k) {
        const int j = r.iq[static_cast<std::size_t>(k - 1)];
        double cmax = 0;
        bool any = false;
        for (int i = 1; i <= m; ++i)
            if (!rowDone[static_cast<std::size_t>(i)] && structural(i, j)) {
                cmax = std::max(cmax, std::fabs(at(i, j)));
                any = true;
            }
        if (!any) continue;   // a column that became empty: ordered without a pivot
        const int p = rowAt(r, ++pivots);
        ASSERT_GT(p, 0);
        ASSERT_TRUE(structural(p, j));
        ASSERT_GE(std::fabs(at(p, j)), u * cmax * (1 - 1e-3)) << "step " << k;
        rowDone[static_cast<std::size_t>(p)] = 1;
        for (int i = 1; i <= m; ++i) {
            if (rowDone[static_cast<std::size_t>(i)] || !structural(i, j)) continue;
            const double f = at(i, j) / at(p, j);
            for (int c = 1; c <= n; ++c) {
                if (!structural(p, c)) continue;
                at(i, c) -= f * at(p, c);
                structural(i, c) = 1;
            }
            at(i, j) = 0;
            structural(i, j) = 0;
        }
    }
    EXPECT_EQ(pivots, m - r.info(7));
}

bool isPermutation(std::vector<std::int32_t> p)
{
    std::sort(p.begin(), p.end());
    for (std::size_t k = 0; k < p.size(); ++k)
        if (p[k] != static_cast<std::int32_t>(k + 1)) return false;
    return true;
}

TEST_F(AnalyseTest, PivotsPassTheThresholdOnGeneratedMatrices)
{
    Generator g(4242);
    std::vector<Triplets> cases = {
        g.randomWithTransversal(30, 30, 2.0), g.randomWithTransversal(120, 120, 3.0),
        g.randomWithTransversal(80, 60, 2.5), g.randomWithTransversal(60, 80, 2.5),
        g.withDenseBlock(90, 12, 1.5),        g.badlyScaled(100, 3.0, 3),
        g.cge(3, 6),                           g.duplicatedPatterns(70, 5, 3.0),
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (int search : {3, 0, -1})
            for (float u : {0.1f, 0.5f, 1.0f}) {
                SCOPED_TRACE(testing::maximumMatching(cases[c]));
                SCOPED_TRACE("case " + std::to_string(c) + " ICNTL(4) " + std::to_string(search) + " u " + std::to_string(u));
                AnalyseOptions o;
                o.icntl(4) = search;
                o.cntl(2) = u;
                const AnalyseResult r = testing::analyse(testing::toColumns(cases[c]), o);
                ASSERT_TRUE(r.err.blank()) << r.err.trimmed();
                ASSERT_GE(r.info(1), 0);
                ASSERT_LE(r.info(1), 1);
                ASSERT_TRUE(isPermutation(r.ip));
                ASSERT_TRUE(isPermutation(r.iq));
                ASSERT_GE(r.np, cases[c].m - r.info(7));
                expectThresholdPivots(cases[c], r, u);
            }
}

// Stopping for room and resuming after enlargement gives the result of one
// call with a large LA, whatever the number of stops.
TEST_F(AnalyseTest, ResumedAnalysisEqualsOneCallWithALargeArray)
{
    Generator g(99);
    const std::vector<Triplets> cases = {g.randomWithTransversal(200, 200, 3.0), g.cge(4, 8),
                                         g.withDenseBlock(150, 20, 2.0), g.randomWithTransversal(90, 120, 3.0)};
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (int search : {3, 0}) {
            SCOPED_TRACE("case " + std::to_string(c) + " search " + std::to_string(search));
            const Columns cols = testing::toColumns(cases[c]);
            AnalyseOptions big;
            big.icntl(4) = search;
            big.cntl(1) = 1.0f;   // sparse to the end: the most fill
            const AnalyseResult ref = testing::analyse(cols, big);
            ASSERT_EQ(ref.resumes, 0);
            for (std::int64_t growBy : {-1, 0, 7, 500}) {
                AnalyseOptions small = big;
                small.la = static_cast<std::int64_t>(cols.row.size()) + 5;
                small.growBy = growBy;
                const AnalyseResult r = testing::analyse(cols, small);
                ASSERT_TRUE(r.err.blank()) << r.err.trimmed();
                EXPECT_GT(r.resumes, 0);
                EXPECT_EQ(r.ip, ref.ip);
                EXPECT_EQ(r.iq, ref.iq);
                EXPECT_EQ(r.np, ref.np);
                for (int k : {1, 4, 5, 6, 7}) EXPECT_EQ(r.info(k), ref.info(k)) << k;
                EXPECT_EQ(r.rinfo, ref.rinfo);
            }
            // The plain form with room enough gives the same pivots.
            AnalyseOptions plain = big;
            plain.plain = true;
            const AnalyseResult p = testing::analyse(cols, plain);
            EXPECT_EQ(p.info(1), ref.info(1));
            EXPECT_EQ(p.ip, ref.ip);
            EXPECT_EQ(p.iq, ref.iq);
            // Compression instead of enlargement completes the analysis.
            for (const char* setting : {"yes", "few"}) {
                AnalyseOptions comp = big;
                comp.la = static_cast<std::int64_t>(cols.row.size()) + 20;
                comp.compress = setting;
                const AnalyseResult r = testing::analyse(cols, comp);
                ASSERT_TRUE(r.err.blank());
                EXPECT_GE(r.info(1), 0) << setting;
                EXPECT_GT(r.info(2), 0) << setting;
                EXPECT_EQ(r.info(5), ref.info(5)) << setting;
                EXPECT_TRUE(isPermutation(r.iq)) << setting;
            }
            // Too small for the plain form even with compression: -3 with
            // the length needed.
            plain.la = static_cast<std::int64_t>(cols.row.size()) + 2;
            const AnalyseResult q = testing::analyse(cols, plain);
            if (c == 0) {
                EXPECT_EQ(q.info(1), -3);
            }
            if (q.info(1) == -3) EXPECT_GT(q.info(3), plain.la);
            else EXPECT_EQ(q.info(5), ref.info(5));
        }
}

TEST_F(AnalyseTest, AnUnchangedArrayOnReentryIsAnInternalError)
{
    Generator g(5);
    const Columns cols = testing::toColumns(g.randomWithTransversal(60, 60, 3.0));
    AnalyseOptions o;
    o.cntl(1) = 1.0f;
    o.la = static_cast<std::int64_t>(cols.row.size()) + 3;
    o.enlarge = false;
    const AnalyseResult r = testing::analyse(cols, o);
    ASSERT_TRUE(r.err.isError());
    const std::string msg = r.err.trimmed();
    EXPECT_TRUE(msg == "E-Reallocation does not solve col problem" || msg == "E-Reallocation does not solve row problem") << msg;
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);

    // With debug switch 109 the shortage is -3 instead of a stop for room.
    services::pqdebg()(kDebugNoGrowth) = 1;
    o.enlarge = true;
    const AnalyseResult d = testing::analyse(cols, o);
    EXPECT_EQ(d.info(1), -3);
    EXPECT_EQ(d.resumes, 0);
    EXPECT_GT(d.info(3), o.la);
}

TEST_F(AnalyseTest, TieRulesOfTheColumnSearch)
{
    AnalyseOptions o;
    o.cntl(1) = 1.0f;
    // Equal cost: the larger ratio to the column's largest value wins.
    auto r1 = testing::analyse(columnsOf(3, 3, {{{1, 0.5f}, {2, 1.0f}}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}}), o);
    EXPECT_EQ(r1.iq[0], 1);
    EXPECT_EQ(rowAt(r1, 1), 2);
    // Equal cost and ratio: the first seen stays.
    auto r2 = testing::analyse(columnsOf(3, 3, {{{1, -1.0f}, {2, 1.0f}}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}}), o);
    EXPECT_EQ(rowAt(r2, 1), 1);
    // A cheaper candidate below the threshold is passed over (row 3 in
    // column 1, cost 1); the cheapest acceptable one of the three columns
    // searched wins (row 2 in column 2, cost 1).
    auto r3 = testing::analyse(columnsOf(3, 3, {{{3, 0.05f}, {1, 1.0f}}, {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}, {3, 1}}}), o);
    EXPECT_EQ(rowAt(r3, 1), 2);
    EXPECT_EQ(r3.iq[0], 2);
    // ICNTL(4) = 1: the first column of the lowest count decides, even when
    // a later column of the same count is cheaper.
    o.icntl(4) = 1;
    auto r4 = testing::analyse(columnsOf(4, 4, {{{1, 1}, {2, 1}}, {{3, 1}, {4, 1}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{1, 1}, {2, 1}, {3, 1}}}), o);
    EXPECT_EQ(r4.iq[0], 1);
    // ICNTL(4) = 2: both columns of count 2 are searched; column 2's rows are
    // shorter.
    o.icntl(4) = 2;
    auto r5 = testing::analyse(columnsOf(4, 4, {{{1, 1}, {2, 1}}, {{3, 1}, {4, 1}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{1, 1}, {2, 1}, {3, 1}}}), o);
    EXPECT_EQ(r5.iq[0], 2);
    EXPECT_EQ(rowAt(r5, 1), 4);
    // ICNTL(4) = 0: in the row search an equal cost never replaces, even
    // with a larger ratio.  Column 1 gives cost 4; row 5, whose pattern
    // lists its columns in decreasing order, offers column 3 (cost 3, ratio
    // 0.5) and then column 2 (cost 3, ratio 1).
    o.icntl(4) = 0;
    auto r6 = testing::analyse(columnsOf(5, 5, {{{1, 1}, {2, 1}},
                                                {{1, 1}, {2, 1}, {3, 1}, {5, 1}},
                                                {{1, 1}, {2, 1}, {4, 1}, {5, 0.5f}},
                                                {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
                                                {{1, 1}, {2, 1}, {3, 1}, {4, 1}}}),
                               o);
    EXPECT_EQ(r6.iq[0], 3);
    EXPECT_EQ(rowAt(r6, 1), 5);
}

TEST_F(AnalyseTest, EdgeCases)
{
    AnalyseOptions o;
    // Already dense: no sparse pivots; empty columns first (highest index
    // first), empty rows last (highest index last of all).
    auto dense = testing::analyse(columnsOf(4, 4, {{{1, 1}, {3, 2}}, {}, {{1, 3}, {3, 4}}, {}}), o);
    EXPECT_EQ(dense.np, 2);
    EXPECT_EQ(dense.iq, (std::vector<std::int32_t>{4, 2, 1, 3}));
    EXPECT_EQ(dense.ip, (std::vector<std::int32_t>{1, 3, 2, 4}));
    EXPECT_EQ(dense.info(7), 4);
    EXPECT_EQ(dense.info(5), 2);
    EXPECT_EQ(dense.info(1), 1);
    // CNTL(1) not a number or above 1 behaves as 1; a negative u as 0.
    {
        Generator g(8);
        const Columns c = testing::toColumns(g.randomWithTransversal(40, 40, 2.0));
        AnalyseOptions one;
        one.cntl(1) = 1.0f;
        one.cntl(2) = 0.0f;
        const AnalyseResult ref = testing::analyse(c, one);
        for (float c1 : {std::nanf(""), 5.0f}) {
            AnalyseOptions x = one;
            x.cntl(1) = c1;
            x.cntl(2) = -0.5f;
            // Read quietly: a NaN control raises no flag that the run's
            // arithmetic check would report afterwards.
            std::feclearexcept(FE_ALL_EXCEPT);
            const AnalyseResult r = testing::analyse(c, x);
            EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
            EXPECT_EQ(r.iq, ref.iq);
            EXPECT_EQ(r.ip, ref.ip);
            EXPECT_EQ(r.np, ref.np);
        }
    }
    // A column at most CNTL(4): ordered without a pivot, rank below min(M, N).
    o = AnalyseOptions();
    o.cntl(1) = 1.0f;
    o.cntl(4) = 0.01f;
    auto small = testing::analyse(columnsOf(3, 3, {{{1, 0.005f}, {2, 0.001f}}, {{2, 1}, {3, 1}}, {{3, 1}, {1, 1}}}), o);
    EXPECT_EQ(small.iq[0], 1);
    EXPECT_EQ(small.info(1), 1);
    EXPECT_EQ(small.info(5), 2);
    // A duplicate entry.
    o = AnalyseOptions();
    auto dup = testing::analyse(columnsOf(2, 2, {{{1, 1}, {1, 2}}, {{2, 1}}}), o);
    EXPECT_EQ(dup.info(1), -4);
    EXPECT_TRUE(terminal().empty());
    // Argument errors.
    Columns one = columnsOf(1, 1, {{{1, 1}}});
    o.la = 1;
    EXPECT_EQ(testing::analyse(one, o).info(1), 0);
    Columns none = one;
    none.m = 0;
    EXPECT_EQ(testing::analyse(none, o).info(1), -1);
    // ICNTL(7) = 2: a column named twice, a column out of range, and
    // ICNTL(4) other than 1.
    o = AnalyseOptions();
    o.icntl(7) = 2;
    o.icntl(4) = 1;
    o.cntl(1) = 1.0f;
    o.ip = {1, 2, 3};
    const Columns diag = columnsOf(4, 4, {{{1, 1}}, {{2, 1}}, {{3, 1}}, {{4, 1}}});
    o.ip = {1, 2, 3, 4};
    o.ifirst = {1, 1, 2, 3};
    EXPECT_EQ(testing::analyse(diag, o).info(1), -5);
    o.ifirst = {1, 5, 2, 3};
    EXPECT_EQ(testing::analyse(diag, o).info(1), -5);
    o.ip = {1, 2, 3};
    const Columns c3 = columnsOf(3, 3, {{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}, {{3, 1}, {1, 1}}});
    o.ifirst = {3, 1, 2};
    o.icntl(4) = 3;
    EXPECT_EQ(testing::analyse(c3, o).info(1), -6);
    // ICNTL(7) = 2: columns in the given order, each on the acceptable row
    // first in the ranking.
    o.icntl(4) = 1;
    o.cntl(1) = 1.0f;
    o.ip = {3, 2, 1};
    const AnalyseResult given = testing::analyse(c3, o);
    EXPECT_EQ(given.info(1), 0);
    EXPECT_EQ(given.iq, (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_EQ(rowAt(given, 1), 3);   // column 3: rows 3 and 1, row 3 ranked first
}

TEST_F(AnalyseTest, DiagonalPivotingWithoutAcceptableDiagonal)
{
    AnalyseOptions o;
    o.icntl(7) = 1;
    o.cntl(1) = 1.0f;
    // Zero diagonal everywhere: no diagonal pivot, the rest is the full block.
    const auto r = testing::analyse(columnsOf(3, 3, {{{2, 1}, {3, 1}}, {{1, 1}, {3, 1}}, {{1, 1}, {2, 1}}}), o);
    EXPECT_EQ(r.info(1), 2);
    EXPECT_EQ(r.info(7), 3);
    EXPECT_TRUE(terminalHas(" [Information from MA50AG: no suitable diagonal pivot found,")) << terminalText();
    EXPECT_TRUE(terminalHas("so switched to full matrix processing. INFO(1)=2.")) << terminalText();
    EXPECT_TRUE(terminalHas("  Full submatrix has 3 rows in a diagonal block with 3 rows.]")) << terminalText();
    // With a usable diagonal the pivots are diagonal.
    const auto d = testing::analyse(columnsOf(3, 3, {{{1, 0.2f}, {2, 1}}, {{2, 3}, {3, 1}}, {{3, 1}, {1, 1}}}), o);
    EXPECT_EQ(d.info(1), 0);
    for (int k = 1; k <= d.np; ++k) EXPECT_EQ(rowAt(d, k), d.iq[static_cast<std::size_t>(k - 1)]);
}

TEST_F(AnalyseTest, RowLimitKeepsTheSparseEliminationGoing)
{
    EXPECT_EQ(fullSwitchRowLimit("GF64  "), 45000);
    EXPECT_EQ(fullSwitchRowLimit("IF64  "), 45000);
    EXPECT_EQ(fullSwitchRowLimit("XX32  "), 10000);
    // A dense 6 x 6: with the limit lowered to 3 the sparse elimination goes
    // on until 3 rows are left.
    Triplets t;
    t.m = t.n = 6;
    Generator g(1);
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i) t.add(i, j, g.value());
    AnalyseOptions o;
    auto full = testing::analyse(testing::toColumns(t), o);
    EXPECT_EQ(full.np, 0);
    setFullSwitchRowLimitForTesting(3);
    auto limited = testing::analyse(testing::toColumns(t), o);
    EXPECT_EQ(limited.np, 3);
    EXPECT_EQ(limited.info(7), 3);
    // The plain form has no such limit.
    o.plain = true;
    EXPECT_EQ(testing::analyse(testing::toColumns(t), o).np, 0);
}

TEST(Ma50d, PacksListsWithHolesInTheirOrder)
{
    // Lists: 2 at 2..3, 1 at 6..7 (holes at 1, 4, 5, 8); list 3 ignored.
    std::vector<std::int32_t> ind = {0, 5, 6, 0, 0, 7, 8, 0, 99};
    std::vector<float> a = {0, 1, 2, 0, 0, 3, 4, 0, 9};
    std::vector<std::int32_t> iptr = {6, 2, -4};
    std::int32_t disp = 9;
    ma50d(9, a.data(), ind.data(), iptr.data(), 3, disp, true);
    EXPECT_EQ(disp, 5);
    EXPECT_EQ(iptr, (std::vector<std::int32_t>{3, 1, -4}));
    EXPECT_EQ((std::vector<std::int32_t>(ind.begin(), ind.begin() + 4)), (std::vector<std::int32_t>{5, 6, 7, 8}));
    EXPECT_EQ((std::vector<float>(a.begin(), a.begin() + 4)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(ind[8], 99);
    // Without the values.
    std::vector<std::int32_t> ind2 = {0, 5, 0, 6};
    std::vector<float> a2 = {7, 7, 7, 7};
    std::vector<std::int32_t> iptr2 = {4, 2};
    std::int32_t disp2 = 5;
    ma50d(4, a2.data(), ind2.data(), iptr2.data(), 2, disp2, false);
    EXPECT_EQ(disp2, 3);
    EXPECT_EQ(iptr2, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(a2, (std::vector<float>{7, 7, 7, 7}));
}

}  // namespace
}  // namespace linear

namespace linear {
namespace {

// With a given column order, a column that is empty waits for its turn with
// a start that another column may share; compressions must leave it out.
TEST_F(AnalyseTest, GivenOrderWithEmptyColumnsSurvivesCompression)
{
    Generator g(61);
    Triplets t = g.randomWithTransversal(120, 120, 3.0);
    // Empty some columns (their entries removed), so that starts coincide.
    Triplets e;
    e.m = e.n = 120;
    for (std::size_t k = 0; k < t.row.size(); ++k)
        if (t.col[k] % 9 != 0) e.add(t.row[k], t.col[k], t.val[k]);
    const Columns cols = testing::toColumns(e);
    AnalyseOptions o;
    o.icntl(7) = 2;
    o.icntl(4) = 1;
    o.cntl(1) = 1.0f;
    o.ip.resize(120);
    o.ifirst.resize(120);
    for (int k = 0; k < 120; ++k) {
        o.ip[static_cast<std::size_t>(k)] = k + 1;
        o.ifirst[static_cast<std::size_t>(k)] = 120 - k;
    }
    const AnalyseResult ref = testing::analyse(cols, o);
    ASSERT_GE(ref.info(1), 0);
    for (const char* setting : {"yes", "few"}) {
        AnalyseOptions small = o;
        small.compress = setting;
        small.la = static_cast<std::int64_t>(cols.row.size()) + 30;
        const AnalyseResult r = testing::analyse(cols, small);
        ASSERT_TRUE(r.err.blank()) << r.err.trimmed();
        ASSERT_GE(r.info(1), 0);
        EXPECT_GT(r.info(2), 0);
        // The columns are pivoted in the given order whatever the room.
        EXPECT_EQ(r.iq, ref.iq) << setting;
        EXPECT_EQ(r.info(5), ref.info(5)) << setting;
        expectThresholdPivots(e, r, o.cntl(2));
    }
}

// The factor length of a large full block, in 64 bits: the warning from
// 46340 rows left, and a length beyond 2^31 - 1 refused rather than wrapped.
TEST_F(AnalyseTest, FactorLengthOfALargeFullBlock)
{
    // 46340 rows left beside 100 columns: the warning, a length in range.
    // 46341 x 46341: the length is beyond the range and refused.
    for (auto [m, n] : {std::pair{46340, 100}, std::pair{46341, 46341}}) {
        startRun();
        Triplets t;
        t.m = m;
        t.n = n;
        for (int i = 1; i <= n; ++i) t.add(i, i, 1.0f);
        setFullSwitchRowLimitForTesting(50000);
        AnalyseOptions o;
        o.cntl(1) = 1e-9f;   // full at once
        const AnalyseResult r = testing::analyse(testing::toColumns(t), o);
        EXPECT_TRUE(terminalHas("WARNING. May have integer overflow calculating INFO(4)")) << terminalText();
        EXPECT_TRUE(terminalHas("since M-MORD=" + std::to_string(m) + " in routine MA50AG.")) << terminalText();
        if (m != n) {
            EXPECT_EQ(r.err.trimmed(), "W-May have integer overflow calculating INFO(4) in MA50AG");
            EXPECT_EQ(r.info(7), m);
            EXPECT_EQ(r.info(4), 2 * m + 2 + m * n);
        } else {
            EXPECT_EQ(r.err.trimmed(), "E-MinMMNZ too large");
            EXPECT_TRUE(terminalHas("It seems that there has been integer overflow when")) << terminalText();
            EXPECT_TRUE(terminalHas("calculating minimum size of MMNZ for LU decomposition.")) << terminalText();
        }
    }
}

}  // namespace
}  // namespace linear
