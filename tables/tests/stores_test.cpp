/*
 * Checks how the shared stores are allocated, queried and grown, and how they refuse or fail. A
 * typical test allocates a store with the letter "p", writes marker values, then calls pqincp with
 * the needed size and the store's own size variable, which is updated in place. The markers then
 * show whether old entries were kept and new ones filled. Stores and settings are reached through
 * accessors such as hsinc4() and blocks::pqincf(), so a change made by one step is seen by the
 * next.
 */
#include "tables/stores.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "blocks/pqincf.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;
using services::FailAllocations;
using namespace tables;

class StoresTest : public services::testing::RunFixture {
protected:
    // The fill settings are shared and some tests change them (one leaves the value at 9), so they
    // are put back to 0 before each test, once the base fixture and the run are set up.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        blocks::pqincf().initialise = 1;
        blocks::pqincf().value = 0.0f;
    }
};

TEST_F(StoresTest, GrowthKeepsTheUsedEntriesAndFillsTheNewOnes)
{
    // need, current size -> new size: the larger of the need and three
    // halves of the current size, truncated.
    struct Case {
        std::int32_t from, need, to;
    };
    // From 10, a need of 11 gives max(11, 15) = 15, while a need of 40 wins over 15. From 1, three
    // halves truncate to 1, so the need of 2 decides.
    for (const Case c : {Case{1, 2, 2}, Case{10, 11, 15}, Case{10, 40, 40}, Case{3, 4, 4}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.need));
        // The store outlives one pass of the loop, so it is freed before the next starting size is
        // allocated.
        hsinc6().ssmp.deallocate();
        ErrMsg err;
        allssm("p", c.from, err);
        auto& m = hsinc6();
        for (std::int32_t k = 1; k <= c.from; ++k) m.ssmp(k) = 100 + k;
        pqincp(c.need, m.dssmp, "DSSMP", err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(m.dssmp, c.to);
        ASSERT_EQ(m.ssmp.size(), c.to);
        for (std::int32_t k = 1; k <= c.from; ++k) EXPECT_EQ(m.ssmp(k), 100 + k);
        for (std::int32_t k = c.from + 1; k <= c.to; ++k) EXPECT_EQ(m.ssmp(k), 0);
    }
}

TEST_F(StoresTest, GrowingTheElementStoreKeepsNamesAndBlanksTheRest)
{
    ErrMsg err;
    allel("p", 2, err);
    auto& s = hsinc3();
    s.stel(1) = "usa         ";
    s.stel(2) = "eu          ";
    pqincp(3, s.mmel, "MMEL", err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(s.mmel, 3);
    EXPECT_EQ(s.stel(1), "usa         ");
    EXPECT_EQ(s.stel(2), "eu          ");
    EXPECT_EQ(s.stel(3), services::blanks(12));
}

TEST_F(StoresTest, CoefficientMemoriesTakeTheInitialisationValue)
{
    ErrMsg err;
    // Set before the allocations, which fill from it. The fraction shows the difference between
    // the real store (-2.75) and the integer one (-2).
    blocks::pqincf().value = -2.75f;
    allrcm("p", 2, err);
    allicm("p", 2, err);
    EXPECT_EQ(hsinc4().rcmem(2), -2.75f);
    EXPECT_EQ(hsinc4().icmem(2), -2);   // truncated toward zero
    hsinc4().rcmem(1) = 5.0f;
    pqincp(3, hsinc4().drcmem, "DRCMEM", err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc4().rcmem(1), 5.0f);
    EXPECT_EQ(hsinc4().rcmem(3), -2.75f);
}

TEST_F(StoresTest, QueryKeepsAStoreThatIsLargeEnough)
{
    ErrMsg err;
    allicm("p", 5, err);
    hsinc4().icmem(4) = 44;
    // A new fill value makes an unwanted refill visible: entry 4 would turn from 44 into 9.
    blocks::pqincf().value = 9.0f;
    allicm("?", 5, err);
    allicm("?", 3, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc4().dicmem, 5);
    EXPECT_EQ(hsinc4().icmem(4), 44);   // not filled again

    // Too small: the contents are lost and the store takes the new size.
    hsinc4().rcmem.deallocate();
    allrcm("p", 2, err);
    hsinc4().rcmem(1) = 7.0f;
    allrcm("?", 4, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc4().drcmem, 4);
    EXPECT_EQ(hsinc4().rcmem(1), 9.0f);
}

TEST_F(StoresTest, GrowthRefusals)
{
    ErrMsg err;
    allssm("p", 4, err);
    std::int32_t current = 4;
    pqincp(4, current, "DSSMP", err);   // need equal to the size: nothing at all
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(hsinc6().dssmp, 4);

    struct Case {
        const char* name;
        std::int32_t current;
        const char* message;
    };
    const Case cases[] = {
        {"dssmp", 4, "E-Unexpected DNAME 'dssmp'"},
        {"DSSMP", 3, "E-curval/DSSMP problem"},
        {"MMEL", 4, "E-curval/MMEL problem"},
    };
    // The need of 10 is above each current size, so the early return for an equal size is not
    // taken. The first name differs only in letter case; the second passes 3 where the store was
    // allocated with 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrMsg e;
        std::int32_t cur = c.current;
        pqincp(10, cur, c.name, e);
        EXPECT_EQ(e.trimmed(), c.message);
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_TRUE(terminalHas("PQINCP"));
    }
}

TEST_F(StoresTest, GrowthBeyondTheLargest32BitSizeIsAnAllocationFailure)
{
    // Three halves of a size above a third of the 32-bit range do not fit a
    // size word: refused, never wrapped.
    ErrMsg err;
    allssm("p", 4, err);
    auto& m = hsinc6();
    // Only the size word is raised; the store still has 4 entries. The need itself fits 32 bits,
    // but three halves of 1500000000 is 2250000000, above the limit of 2147483647, so the growth
    // rule causes the refusal.
    m.dssmp = 1500000000;
    pqincp(1500000001, m.dssmp, "DSSMP", err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("PQINCP"));
    EXPECT_EQ(m.ssmp.size(), 4);
}

TEST_F(StoresTest, FailedTemporaryOrNewStore)
{
    ErrMsg err;
    allssm("p", 4, err);
    {
        FailAllocations fail(1);   // the temporary copy
        pqincp(5, hsinc6().dssmp, "DSSMP", err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(hsinc6().ssmp.size(), 4);

    // Message and output of the first failure are dropped, so that the checks below can only be
    // met by the second one.
    err.clear();
    clearOutput();
    {
        // The second argument lets one allocation through before the failure: the temporary copy
        // succeeds and the allocation inside ALLSSM fails, hence both routine names on the
        // terminal.
        FailAllocations fail(1, 1);   // the new store
        pqincp(5, hsinc6().dssmp, "DSSMP", err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("ALLSSM"));
    EXPECT_TRUE(terminalHas("PQINCP"));
}

TEST_F(StoresTest, ValueStoreAndIndexStack)
{
    ErrMsg err;
    allsmv("x", 5, err);   // other letters: nothing
    EXPECT_TRUE(err.blank());
    EXPECT_FALSE(pqsmvl().stmval.allocated());

    allsmv("p", 3, err);
    pqsmvl().stmval(1) = 11;
    pqsmvl().tpsmvl = 1;
    allsmv("d", 2, err);   // not larger: nothing
    EXPECT_EQ(pqsmvl().dsmval, 3);
    allsmv("d", 6, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(pqsmvl().dsmval, 6);
    EXPECT_EQ(pqsmvl().stmval(1), 11);

    pqaiinsvsk("p", 2, 2, err);
    hsinc3().iinsValuesStack(2) = 22;
    {
        FailAllocations fail(1, 1);   // the copy succeeds, size1 fails
        // The preferred size 20 cannot be had, so the second size, 5, is used. That counts as
        // success: the message stays blank and the old entry 2 is kept.
        pqaiinsvsk("d", 20, 5, err);
    }
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc3().dimIinsValuesStack, 5);
    EXPECT_EQ(hsinc3().iinsValuesStack(2), 22);

    // Growth of the stack doubles the need.
    pqincp(6, hsinc3().dimIinsValuesStack, "Dim_IINS_Values_Stack", err);
    ASSERT_TRUE(err.blank());
    // Twice the need of 6. The three-halves rule of the other stores would give max(6, 7) = 7 from
    // a size of 5.
    EXPECT_EQ(hsinc3().dimIinsValuesStack, 12);
    EXPECT_EQ(hsinc3().iinsValuesStack(2), 22);
}

TEST_F(StoresTest, RowWiseStoreIsFreedBeforeItIsAllocatedAgain)
{
    ErrMsg err;
    allmco1(5, err);
    // A smaller request also replaces the store, so the size drops from 5 to 1.
    allmco1(1, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc5b().mco, 1);
    EXPECT_EQ(hsinc5b().ent.size(), 1);

    allSmvlst(3, err);
    EXPECT_EQ(smvlst0().smvlst(3), -1);
}

}  // namespace
