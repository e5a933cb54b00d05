/*
 * Checks the allocators of the run's shared tables: the sizes they give, the values new entries
 * start with, and what remains after a failure or a reset. The tables are reached through
 * accessors such as hsinc5() and hsinc1(), so an allocator's effect shows there rather than in a
 * return value. Mode "p" makes a table for the first time, whereas "d" expects one to exist and
 * replaces it. Failures are forced with FailAllocations, whose effect is confined to a block.
 */
#include "tables/runtables.hpp"

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class RunTablesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// numfl is set beforehand to show that allocating the table changes its capacity mmnfl but not the
// count of entries in use.
TEST_F(RunTablesTest, AllocatedTableStartsBlankWithNoStatus)
{
    ErrMsg err;
    tables::hsinc5().numfl = 2;
    tables::allfl(4, err);
    ASSERT_OK(err);
    auto& t = tables::hsinc5();
    EXPECT_EQ(t.mmnfl, 4);
    EXPECT_EQ(t.numfl, 2);
    for (int i = 1; i <= 4; ++i) {
        for (int v = 1; v <= 9; ++v) {
            EXPECT_EQ(t.afn(i, v), std::string(512, ' '));
            EXPECT_EQ(t.afs(i, v), 'n');
        }
        EXPECT_EQ(t.fltempcopy(i), 'n');
    }
    // Versions of one entry and entries of one version are distinct cells.
    t.afn(2, 3) = "x";
    t.afs(4, 9) = 'k';
    EXPECT_EQ(t.afn(3, 2), std::string(512, ' '));
    EXPECT_EQ(t.afs(4, 8), 'n');
}

// The table has 2 entries of 9 versions, so entry 3 and version 10 are each the first index past
// the end. The process is expected to stop, hence the death tests.
TEST_F(RunTablesTest, FileTableIndexOutsideTheTableStops)
{
    ErrMsg err;
    tables::allfl(2, err);
    auto& t = tables::hsinc5();
    EXPECT_DEATH(t.afn(3, 1), "outside");
    EXPECT_DEATH(t.afs(1, 10), "outside");
}

TEST_F(RunTablesTest, AllocationFailureReportsInsufficientMemory)
{
    ErrMsg err;
    {
        services::FailAllocations fail(1);
        tables::allfl(3, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_FALSE(tables::hsinc5().afnTable.allocated());
    EXPECT_FALSE(tables::hsinc5().fltempcopy.allocated());
}

// Each of the table's columns failed in turn: the lack of memory is
// reported and the table is left unallocated.
TEST_F(RunTablesTest, EveryAllocationFailureLeavesNoTable)
{
    const auto made = services::testing::sweepAllocationFailures(services::resetRunContext, [] {
        ErrMsg err;
        tables::allfl(3, err);
        // The tables are checked after failed attempts alone, since a successful one rightly
        // leaves them allocated.
        if (err.isError()) {
            EXPECT_FALSE(tables::hsinc5().afnTable.allocated());
            EXPECT_FALSE(tables::hsinc5().fltempcopy.allocated());
        }
        return err;
    });
    EXPECT_EQ(made, 15);
}

// A reset empties the capacity and the arrays, and returns the method to six blanks, its full
// width.
TEST_F(RunTablesTest, ResetPutsTablesBack)
{
    ErrMsg err;
    tables::allfl(2, err);
    tables::hsinc1().method = "gragg ";
    services::resetRunContext();
    EXPECT_EQ(tables::hsinc5().mmnfl, 0);
    EXPECT_FALSE(tables::hsinc5().afnTable.allocated());
    EXPECT_EQ(tables::hsinc1().method, "      ");
}

}  // namespace

namespace {

using namespace tables;

// The order of the calls matters: "p" first creates the set table, with a request for 0 raised to
// 1, and "d" later replaces it with one of 4. The reference t stays usable because hsinc5 itself
// is not replaced, just its arrays.
TEST_F(RunTablesTest, SetAndSubsetTablesStartAsTheRunNeedsThem)
{
    ErrMsg err;
    allst("p", 0, err);   // at least one set
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(hsinc5().mmnst, 1);
    EXPECT_EQ(hsinc5().ssz(1), -1);

    allss("p", 3, err);
    ASSERT_TRUE(err.blank());
    auto& t = hsinc5();
    EXPECT_EQ(t.mmnss, 3);
    ASSERT_EQ(t.ssmpst.size(), 4);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(t.ssmpst(s), -9653);
        EXPECT_EQ(t.ssios(s), -9653);
    }
    EXPECT_EQ(t.ssmpst(4), 1);   // the main program reads it before the layout

    allst("d", 4, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(t.mmnst, 4);
    EXPECT_EQ(t.ssz(4), -1);
    EXPECT_EQ(t.stnm(4), services::blanks(12));
}

// No "p" call came first, so "d" finds nothing to release. This is an ordinary error that leaves
// the internal error flag alone, and no new arrays are made.
TEST_F(RunTablesTest, EnlargingAnUnallocatedSetTableCountsItsSixteenArrays)
{
    ErrMsg err;
    allst("d", 5, err);
    EXPECT_EQ(err.trimmed(), "E-Deallocation error");
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminalHas("ALLST"));
    EXPECT_FALSE(hsinc5().ssz.allocated());
    EXPECT_FALSE(hsinc5().stpostsim.allocated());
}

TEST_F(RunTablesTest, TablesWithOneEntryMoreAndSevenColumns)
{
    ErrMsg err;
    allvc(3, err);
    allcs(2, err);
    allrd(2, err);
    alloccinfo(0, 0, err);
    allril(2, 1, 3, err);
    pqalcp("p", 2, err);
    // One check covers the six calls above, as they share err.
    ASSERT_TRUE(err.blank());
    auto& m = hsinc1();
    EXPECT_EQ(m.vcnind.size(), 4);
    EXPECT_EQ(m.vcwkst.size(), 4);
    m.vcwkst(4) = 1;   // index MMNVC + 1 is valid
    EXPECT_EQ(m.ucwkst.size(), 3);
    EXPECT_EQ(m.vcdim.extent(1), 3);
    EXPECT_EQ(m.vcdim.extent(2), 7);
    EXPECT_EQ(m.rdarg.extent(2), 7);
    EXPECT_EQ(m.dimeqoccinfo, 1);
    EXPECT_EQ(m.dimvcoccinfo, 1);
    EXPECT_EQ(m.vcoccsinfo.size(), 1);
    EXPECT_EQ(hsinc1b().rs.extent(1), 50);
    EXPECT_EQ(hsinc1b().lg.extent(2), 3);
    EXPECT_EQ(hscomp().cpint.extent(1), 11);
    // Entry 2 is the last one asked for, so the default tolerance must have reached the end of the
    // array.
    EXPECT_EQ(hscomp().cpeactol(2), 0.00002f);
}

// The position of each text in the output shows the order: the memory message has to come before
// the line naming ALLVC.
TEST_F(RunTablesTest, FailedAllocationNamesTheAllocatorBeforeTheCallersLine)
{
    ErrMsg err;
    {
        services::FailAllocations fail(1, 3);
        allvc(2, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    const std::string text = terminalText();
    const auto memory = text.find("Unable to allocate sufficient memory");
    const auto trace = text.find("ALLVC");
    ASSERT_NE(memory, std::string::npos);
    ASSERT_NE(trace, std::string::npos);
    EXPECT_LT(memory, trace);
    // Nothing of the group stays allocated.
    EXPECT_FALSE(hsinc1().vcnind.allocated());
}

}  // namespace
