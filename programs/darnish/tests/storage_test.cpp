// darnish's storage: the shape table, allocation, lookup and release.
#include "programs/darnish/storage.hpp"

#include <gtest/gtest.h>

#include <map>

#include "blocks/pqincf.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

// Sets 1 to 39 of distinct sizes, so that every extent shows its set.
std::vector<std::int32_t> setSizes()
{
    std::vector<std::int32_t> sizes;
    // The vector's place 0 is set 1. The sizes cycle through 2, 3, 4, 5, 1, so set 6 gets 6 % 5 +
    // 1 = 2, set 39 gets 5, and none is empty.
    for (int s = 1; s <= 39; ++s) sizes.push_back(s % 5 + 1);
    return sizes;
}

class DarnishStorage : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(darnish::shapeTable(), setSizes());
        // New arrays are filled from this preset, so it is put back before each test; a test that
        // wants another fill value sets it before it allocates.
        blocks::pqincf() = {1, 0.0f};
    }
    // Hands over the set tables as they stand at the call, so a test that changes a set's size
    // must do so before allocating.
    void allocate(std::int32_t csno, ErrMsg& err)
    {
        darnish::storage().ssal1c(csno, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    }
};

TEST_F(DarnishStorage, TableHoldsEveryNumberOnceWithTheRankCounts)
{
    const auto& t = darnish::shapeTable();
    ASSERT_EQ(t.size(), 50u);
    std::map<int, int> realByRank;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Row i holds CSNO i + 1, without gap or duplicate. The tests below rely on this when they
        // index the table by CSNO - 1.
        ASSERT_EQ(t[i].csno, static_cast<int>(i + 1)) << "row " << i + 1 << " missing";
        if (t[i].type == driver::ElementType::real) ++realByRank[t[i].rank];
    }
    EXPECT_EQ(t[0].type, driver::ElementType::integer);
    EXPECT_EQ(t[0].rank, 1);
    // 4 + 26 + 16 + 3 = 49 reals, which with the integer row make up the 50 rows, so no row can
    // have another type or rank.
    EXPECT_EQ(realByRank, (std::map<int, int>{{1, 4}, {2, 26}, {3, 16}, {4, 3}}));
}

TEST_F(DarnishStorage, ExtentsFollowTheArgumentSets)
{
    // SSZ(s) = s % 5 + 1: each expected extent names its set.
    auto n = [](int s) { return static_cast<std::int64_t>(s % 5 + 1); };
    struct Case {
        std::int32_t csno;
        std::vector<std::int64_t> extents;
    };
    // CSNO 2 runs over sets 7, 1 and 38: n(7) = 3, n(1) = 2 and n(38) = 4, so it must come out as
    // 3 x 2 x 4.
    const Case cases[] = {
        {1, {n(6)}},
        {2, {n(7), n(1), n(38)}},
        {8, {n(2), n(1), n(1)}},
        {14, {n(3), n(1)}},
        {15, {n(8), n(7), n(1)}},
        {21, {n(6), n(7), n(1), n(39)}},
        {23, {n(2), n(7), n(1), n(38)}},
        {24, {n(13)}},
        {27, {n(34), n(13), n(38)}},
        {39, {n(16), n(13), n(30)}},
        {40, {n(2), n(13)}},
        {46, {n(16), n(13)}},
        {48, {n(1)}},
        {50, {n(6), n(1)}},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        allocate(c.csno, err);
        ASSERT_OK(err);
        const auto& s = darnish::shapeTable()[static_cast<std::size_t>(c.csno - 1)];
        const std::int64_t rank = static_cast<std::int64_t>(c.extents.size());
        ASSERT_EQ(s.rank, rank) << c.csno;
        // The one integer array is fetched through integer(), the others through real().
        if (c.csno == 1) {
            auto& a = darnish::storage().integer(1);
            EXPECT_EQ(a.extent(1), c.extents[0]);
            continue;
        }
        auto& a = darnish::storage().real(c.csno);
        // A mismatch must end the test here, as the loop below indexes c.extents by the array's
        // own rank.
        ASSERT_EQ(a.rank(), rank) << c.csno;
        for (int d = 1; d <= a.rank(); ++d) EXPECT_EQ(a.extent(d), c.extents[static_cast<std::size_t>(d - 1)]) << c.csno;
    }
}

TEST_F(DarnishStorage, LookupSetsTheOneSlotOfTypeAndRank)
{
    // -2.7 tells truncation (-2) from rounding or floor, which would both give -3.
    blocks::pqincf() = {1, -2.7f};
    ErrMsg err;
    for (std::int32_t c = 1; c <= 50; ++c) allocate(c, err);
    ASSERT_OK(err);
    // The preset: the integer truncated toward zero, the reals as given.
    for (std::int32_t v : darnish::storage().integer(1)) EXPECT_EQ(v, -2);
    for (std::int32_t c = 2; c <= 50; ++c)
        for (float v : darnish::storage().real(c)) ASSERT_EQ(v, -2.7f) << c;

    struct Case {
        std::int32_t csno;
        bool integer;
        int rank;
    };
    for (const Case& c : {Case{1, true, 1}, Case{24, false, 1}, Case{21, false, 4}, Case{50, false, 2}}) {
        modelaccess::CoefficientSlots slots;
        darnish::storage().ssctp(c.csno, slots, err);
        ASSERT_OK(err);
        // Only the slot that matches both type and rank may be set: for CSNO 21 that is real(4),
        // with the other reals and the integers null.
        for (int r = 1; r <= modelaccess::kMaxRank; ++r) {
            EXPECT_EQ(slots.real(r).null(), c.integer || r != c.rank) << c.csno << " real " << r;
            EXPECT_EQ(slots.integer(r).null(), !c.integer || r != c.rank) << c.csno << " integer " << r;
        }
    }
    // The nearest numbers outside 1 to 50, one on either side.
    for (std::int32_t csno : {0, 51}) {
        modelaccess::CoefficientSlots slots;
        clearOutput();
        darnish::storage().ssctp(csno, slots, err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO") << csno;
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSCTP     )")) << terminalText();
        err.clear();
    }
}

TEST_F(DarnishStorage, EmptySetSecondAllocationAndReleaseTwice)
{
    // Set 6 is the only argument set of CSNO 1, so emptying it gives an array without elements. It
    // still counts as allocated, which is why the second allocation below is refused.
    driver::testing::setSize(6, 0);
    blocks::pqincf() = {1, 5.0f};
    ErrMsg err;
    allocate(1, err);
    ASSERT_OK(err);
    EXPECT_TRUE(darnish::storage().allocated(1));
    EXPECT_EQ(darnish::storage().integer(1).size(), 0);

    clearOutput();
    allocate(1, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("(IOSTAT value is 5014.)")) << terminalText();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();

    // The message of the refused allocation would otherwise fail the check after the two releases.
    err.clear();
    darnish::storage().ssdaac(err);
    darnish::storage().ssdaac(err);
    ASSERT_OK(err);
    EXPECT_FALSE(darnish::storage().allocated(1));
}

TEST_F(DarnishStorage, SsalacAllocatesTheFlaggedNOnly)
{
    auto& flags = tables::hsinc1().cspostsim;
    // An 'n' on both sides of the 'y' shows that allocation passes over an unflagged number and
    // goes on to the next.
    flags(1) = 'n';
    flags(2) = 'y';
    flags(3) = 'n';
    ErrMsg err;
    darnish::storage().ssalac(3, flags, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    EXPECT_TRUE(darnish::storage().allocated(1));
    EXPECT_FALSE(darnish::storage().allocated(2));
    EXPECT_TRUE(darnish::storage().allocated(3));
}

}  // namespace
