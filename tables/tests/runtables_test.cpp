#include "tables/runtables.hpp"

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class RunTablesTest : public services::testing::RunFixture {};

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
        EXPECT_EQ(t.fltempcopy[static_cast<std::size_t>(i - 1)], 'n');
    }
    // Versions of one entry and entries of one version are distinct cells.
    t.afn(2, 3) = "x";
    t.afs(4, 9) = 'k';
    EXPECT_EQ(t.afn(3, 2), std::string(512, ' '));
    EXPECT_EQ(t.afs(4, 8), 'n');
}

TEST_F(RunTablesTest, AllocationFailureReportsInsufficientMemory)
{
    ErrMsg err;
    {
        services::FailAllocations fail(1);
        tables::allfl(3, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(tables::hsinc5().mmnfl, 0);
}

// Each of the table's columns failed in turn: the lack of memory is
// reported and the table is left unallocated.
TEST_F(RunTablesTest, EveryAllocationFailureLeavesNoTable)
{
    const auto made = services::testing::sweepAllocationFailures(services::resetRunContext, [] {
        ErrMsg err;
        tables::allfl(3, err);
        if (err.isError()) {
            EXPECT_EQ(tables::hsinc5().mmnfl, 0);
        }
        return err;
    });
    EXPECT_EQ(made, 13);
}

TEST_F(RunTablesTest, ResetPutsTablesBack)
{
    ErrMsg err;
    tables::allfl(2, err);
    tables::hsinc1().method = "gragg ";
    services::resetRunContext();
    EXPECT_EQ(tables::hsinc5().mmnfl, 0);
    EXPECT_TRUE(tables::hsinc5().afnStore.empty());
    EXPECT_EQ(tables::hsinc1().method, "      ");
}

}  // namespace
