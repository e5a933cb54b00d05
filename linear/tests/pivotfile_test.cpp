// The pivot work file: its sections round-trip, rewriting a section drops
// everything after it (so the second decomposition's sections are valid
// only while pqpiv2lh2 says so), and the reuse check's room test.
#include "linear/pivotfile.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpiv2lh2.hpp"
#include "linear/pqmnz.hpp"
#include "linear/pqsim5.hpp"
#include "linear/reuse.hpp"
#include "linear/tests/support/passes.hpp"
#include "services/errors.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using testing::Triplets;

constexpr services::RoutineTrace kTest{"TEST"};

Triplets cycle(std::int32_t n)
{
    Triplets t;
    t.m = t.n = n;
    for (std::int32_t j = 1; j <= n; ++j) {
        t.add(j, j, 3.0f);
        t.add(j % n + 1, j, 0.5f);
    }
    return t;
}

class PivotFileTest : public testing::PassFixture {};

TEST_F(PivotFileTest, LeftHandSideSectionRoundTrips)
{
    startPasses(4, 100);
    const std::vector<std::int32_t> rows{1, 2, 2, 3, 4, 1}, starts{1, 3, 4, 6};
    services::ErrMsg err;
    ASSERT_TRUE(pwk::writeTag(pwkUnit, pwk::kLh2, kTest, err));
    ASSERT_TRUE(pwk::writeLhBody(pwkUnit, pwk::kLh2, rows, starts, kTest, err));
    std::vector<std::int32_t> r(6), c(5);
    ASSERT_TRUE(pwk::readLh(pwkUnit, pwk::kLh2, r, 6, c, 4, kTest, err));
    EXPECT_EQ(r, rows);
    EXPECT_EQ(std::vector<std::int32_t>(c.begin(), c.begin() + 4), starts);
    // The header of the pivots belonging to it follows.
    std::string tag;
    ASSERT_TRUE(pwk::readTag(pwkUnit, tag, kTest, err));
    EXPECT_EQ(tag, "PIV2");
    // A count that differs is the consistency check.
    EXPECT_FALSE(pwk::readLh(pwkUnit, pwk::kLh2, r, 5, c, 4, kTest, err));
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 642");
}

TEST_F(PivotFileTest, Ma28SectionRoundTripsAndIsTold)
{
    startPasses(3, 100);
    services::ErrMsg err;
    const std::vector<std::int32_t> icn{1, 2, 3, 2, 1}, ikeep(15, 2);
    ASSERT_TRUE(pwk::writeTag(pwkUnit, pwk::kPiv1, kTest, err));
    pwk::Ma28Out out;
    out.idisp1 = 3;
    out.icn = icn;
    out.ikeep = ikeep;
    ASSERT_TRUE(pwk::writeMa28Body(pwkUnit, out, kTest, err));
    std::vector<std::int32_t> c(10), k(20);
    std::int32_t idisp1 = 0, idisp2 = 0;
    ASSERT_TRUE(pwk::readMa28(pwkUnit, pwk::kPiv1, 3, c, k, idisp1, idisp2, kTest, err));
    EXPECT_EQ(idisp1, 3);
    EXPECT_EQ(idisp2, 5);
    EXPECT_EQ(std::vector<std::int32_t>(c.begin(), c.begin() + 5), icn);
    // The reader of MA48 pivots refuses it.
    std::int32_t lkeep = 0, nb = 0, nrows = 0;
    pqsim5a(pwkUnit, 3, 5, false, pwk::kPiv1, false, k, lkeep, nb, nrows, err);
    EXPECT_EQ(err.trimmed(), "E-THEAD should be MA48");
}

// Pass 1 keeps LH1/PIV1, a pass with a fresh analysis LH2/PIV2; starting
// again at pass 1 rewrites LH1 at the front and the file ends there.
TEST_F(PivotFileTest, RewritingTheFirstSectionDropsTheSecond)
{
    const Triplets t = cycle(6);
    startPasses(t.n, 400);
    PqsimArgs a = args(1, 9);
    a.modify = "no   ";
    ASSERT_OK(runPass(t, testing::rhsFor(t.n, 1), a));
    EXPECT_EQ(blocks::pqpiv2lh2().valid, 0);
    Triplets more = t;
    more.add(1, 4, 0.1f);
    a.pass = 2;
    ASSERT_OK(runPass(more, testing::rhsFor(t.n, 2), a));
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_EQ(blocks::pqpiv2lh2().valid, 1);
    EXPECT_EQ(pqsimState().pivath, "PIV2");
    services::ErrMsg err;
    EXPECT_TRUE(pwk::rewindTo(pwkUnit, pwk::kPiv2, kTest, err));
    // A pass 3 with the pattern of pass 2 reuses PIV2.
    a.pass = 3;
    ASSERT_OK(runPass(more, testing::rhsFor(t.n, 3), a));
    EXPECT_TRUE(record().reused);
    // The next start: pass 1 of a new try.
    a.pass = 1;
    a.subtry = 2;
    ASSERT_OK(runPass(t, testing::rhsFor(t.n, 4), a));
    EXPECT_EQ(blocks::pqpiv2lh2().valid, 0);
    EXPECT_FALSE(pwk::rewindTo(pwkUnit, pwk::kPiv2, kTest, err));
    EXPECT_EQ(err.trimmed(), "E-Header \"PIV2\" not found");
}

// The kept and the current matrix side by side: OFFSET + NZNOW equal to
// the room is accepted, one more gives "6499" with the arrays as they were.
TEST_F(PivotFileTest, RoomForBothMatrices)
{
    const Triplets t = cycle(5);
    startPasses(t.n, 400);
    PqsimArgs a = args(1);
    ASSERT_OK(runPass(t, testing::rhsFor(t.n, 1), a));
    for (std::int32_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        services::ErrMsg err;
        const std::int32_t ne = t.ne();
        allmnz2("d", 2 * ne - extra, 2 * ne - extra, 2 * ne - extra, err);
        ASSERT_OK(err);
        Pqmnz& z = pqmnz();
        tables::Hsinc5& h = tables::hsinc5();
        for (std::int32_t k = 1; k <= ne; ++k) {
            z.eqcoef(k) = static_cast<float>(k);
            z.eqrow(k) = t.row[static_cast<std::size_t>(k - 1)];
            z.eqcol(k) = t.col[static_cast<std::size_t>(k - 1)];
        }
        for (std::int32_t j = 1; j <= t.n; ++j) h.colptr(j) = 2 * j - 1;
        h.colptr(t.n + 1) = ne + 1;
        std::vector<std::int32_t> counts(4 * static_cast<std::size_t>(t.n), 0);
        ReuseWalk w;
        w.n = t.n;
        w.offset = ne;
        w.nznow = ne;
        w.lhsnzPivot = ne;
        std::string result;
        pqsim3pr(w, false, false, pwkUnit, pqsimState().lhsath, pqsimState().pivath, result, err);
        ASSERT_OK(err);
        if (extra == 0) {
            EXPECT_EQ(result, "    ");
            EXPECT_EQ(z.eqcoef(ne + 1), 1.0f);   // the current matrix moved up
            EXPECT_EQ(z.eqcoef(1), 0.0f);        // the kept pattern zeroed
        } else {
            EXPECT_EQ(result, "6499");
            EXPECT_TRUE(terminalHas("(Unable to reuse pivots - MMNZ too small)"));
            for (std::int32_t k = 1; k <= ne; ++k) EXPECT_EQ(z.eqcoef(k), static_cast<float>(k));
        }
    }
}

}  // namespace
}  // namespace linear
