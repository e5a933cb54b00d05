/*
 * Checks the allocators and deallocators of the simulation arrays that live in hsinc5(), and
 * allocateSimulationArrays, which runs them from a plan. Arrays belong to groups, and each group
 * keeps its size in a dimension field beside it. Some allocators free a live group first and take
 * the new size, while allmv refuses one. A forced failure must leave no part of a group behind.
 * Extents that are not passed as arguments come from fields of hsinc5(), so these have to be set
 * before the call.
 */
#include "tables/simarrays.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/core/memory.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using services::FailAllocations;
using namespace tables;

class SimArraysTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // Bound when the fixture is constructed, which is before SetUp runs. Tests go on using it
    // after resetRunContext, so they rely on hsinc5() remaining the same object.
    Hsinc5& h = hsinc5();
};

TEST_F(SimArraysTest, ShapesAndFills)
{
    // all_lstsol and all_mstsol are given just their first extent. The others come from these two
    // fields, so they are set first.
    h.mmsbt = 2;
    h.dmstsl = 3;
    ErrMsg err;
    all_lstsol(3, err);
    EXPECT_EQ(h.lstsol.size(), 9);
    // The fill value is compared exactly, which works because both sides are the same float
    // literal with no arithmetic in between.
    EXPECT_TRUE(std::all_of(h.lstsol.begin(), h.lstsol.end(), [](float v) { return v == -167.123f; }));
    EXPECT_EQ(h.dim1Lstsol, 3);
    allmnc(4, err);
    // One entry more than the 4 columns asked for.
    EXPECT_EQ(h.colptr.size(), 5);
    // 4 columns by a second extent of 3 gives 12.
    EXPECT_EQ(h.shenv.size(), 12);
    EXPECT_EQ(h.shenv.extent(2), 3);
    EXPECT_TRUE(std::all_of(h.cpxnap.begin(), h.cpxnap.end(), [](char c) { return c == ' '; }));
    EXPECT_EQ(h.mmncol, 4);
    all_mstsol(5, err);
    EXPECT_EQ(h.mstsol.extent(1), 5);
    EXPECT_EQ(h.mstsol.extent(2), 3);
    EXPECT_EQ(h.mstsol.extent(3), 3);
    EXPECT_EQ(h.dim1Mstsol, 5);
    all_sim1(4, err);
    EXPECT_EQ(h.iww.size(), 36);
    // The size grows by 10 for each unit of the argument: 10 x 4 + 7 = 47 here, and 10 x 3 + 7 =
    // 37 in the next test.
    EXPECT_EQ(h.ikeep1.size(), 47);
    EXPECT_EQ(h.dkeep1, 47);
    EXPECT_EQ(h.itrfdr.size(), 4);
    allmnr(0, err);   // a size of 0: an empty array that exists
    EXPECT_TRUE(h.cumcol.allocated());
    EXPECT_EQ(h.cumcol.size(), 0);
    EXPECT_TRUE(err.blank()) << err.trimmed();
}

TEST_F(SimArraysTest, FreeFirstAllocatorsTakeTheNewSize)
{
    ErrMsg err;
    allsrw(5, err);
    // The second call finds a live array. It frees that one and allocates 8, without an error.
    allsrw(8, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.dsimrw, 8);
    EXPECT_EQ(h.simrw.size(), 8);
    alllva(3, true, err);
    h.prelev(1) = 9.0f;
    alllva(5, false, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.prelev.size(), 5);
    EXPECT_EQ(h.pstlvi.size(), 5);
    EXPECT_EQ(h.mmlval, 5);
    all_sim1(2, err);
    all_sim1(3, err);
    all_scal(2, err);
    all_scal(4, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.dkeep1, 37);
    EXPECT_EQ(h.cscal.size(), 4);

    // A member freed behind the allocator's back: counted, nothing left.
    h.itrfdr.deallocate();
    // all_sim1 frees before it allocates. The missing member is reported, the rest of the group is
    // still freed, and no new group is made.
    all_sim1(3, err);
    EXPECT_EQ(err.trimmed(), "E-Trying to deallocate something not allocated");
    EXPECT_TRUE(terminalHas("ALL_SIM1")) << terminalText();
    EXPECT_FALSE(h.itrefy.allocated());
}

TEST_F(SimArraysTest, LiveGroupsAndFreeing)
{
    ErrMsg err;
    allmv(3, err);
    // Unlike allsrw, allmv does not free a live group, so a repeated call ends with the memory
    // message.
    allmv(3, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("ALLMV"));

    // dallmv looks at MVMAXP only.
    err.clear();
    h.mvmaxp.deallocate();
    // With mvmaxp gone the group counts as not allocated: the call returns without an error and
    // leaves mvmaxc in place.
    dallmv(err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(h.mvmaxc.allocated());

    // With MVMAXP there, the missing members are counted.
    allbnc(2, err);
    h.pndsol.deallocate();
    // The missing pndsol is reported, but the other members are still freed, as endsol shows.
    dallbnc(err);
    EXPECT_EQ(err.trimmed(), "E-Trying to deallocate something not allocated");
    EXPECT_FALSE(h.endsol.allocated());

    err.clear();
    // None of these groups has been allocated in this test, and freeing an absent group is no
    // error.
    dall_sol1(err);
    dall_mstsol(err);
    dall_lstsol(err);
    dall_levres(err);
    dalfga(err);
    dall_newterr(err);
    EXPECT_TRUE(err.blank());
    all_mstsol(4, err);
    dall_mstsol(err);
    EXPECT_FALSE(h.mstsol.allocated());
    // Freeing also sets the dimension back to 0, so the field does not describe an array that is
    // gone.
    EXPECT_EQ(h.dim1Mstsol, 0);
}

TEST_F(SimArraysTest, FailedAllocationsLeaveNoPartOfAGroup)
{
    const struct {
        const char* trace;
        // The number of arrays the group allocates. The loop below makes each of them fail in
        // turn, so a new array in a group needs this count raised too.
        int arrays;
        // Plain function pointers, so the lambdas cannot capture; that is why they call hsinc5()
        // and do not use h.
        void (*call)(ErrMsg&);
        bool (*allocated)();
    } cases[] = {
        {"ALL_SIM1", 8, [](ErrMsg& e) { all_sim1(4, e); }, [] { return hsinc5().rhs.allocated(); }},
        {"ALL_SCAL", 2, [](ErrMsg& e) { all_scal(4, e); }, [] { return hsinc5().rscal.allocated(); }},
        {"ALLLVA", 4, [](ErrMsg& e) { alllva(4, true, e); }, [] { return hsinc5().prelev.allocated(); }},
        {"ALLSRW", 1, [](ErrMsg& e) { allsrw(4, e); }, [] { return hsinc5().simrw.allocated(); }},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < c.arrays; ++k) {
            SCOPED_TRACE(std::string(c.trace) + " " + std::to_string(k));
            ErrMsg err;
            c.call(err);   // a live group: freed first, then the failure
            // Created after the first call, so that call succeeds, and destroyed at the end of
            // each pass. With k = 2, for example, two allocations go through and the third fails.
            FailAllocations fail(1, k);
            c.call(err);
            EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
            EXPECT_TRUE(terminalHas(c.trace));
            EXPECT_FALSE(c.allocated());
        }
    }
}

TEST_F(SimArraysTest, FirstAllocationsOfASimulation)
{
    h.tbcol = 30;
    h.mmsbt = 1;
    h.dmstsl = 2;
    FirstAllocations plan;
    plan.needColumnArrays = true;
    plan.simulates = true;
    // Method names are padded with a blank to six characters.
    plan.method = "gragg ";
    plan.subintervals = 2;
    plan.scaling = true;
    plan.rows = 10;
    plan.columns = 20;
    plan.maxComponents = 5;
    ErrMsg err;
    allocateSimulationArrays(plan, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.mmnrow, 11);
    EXPECT_EQ(h.mmncol, 21);
    // Stays at 1 without Newton. The second plan sets newton and gets 12 for the same 10 rows.
    EXPECT_EQ(h.newterrDim, 1);
    EXPECT_EQ(h.mmlist, 21);
    EXPECT_EQ(h.mmshk, 21);   // 20 - 10 + 2 x 5 + 1
    EXPECT_EQ(h.mbncol, 31);
    EXPECT_EQ(h.fulsol.size(), 31);
    EXPECT_EQ(h.dim1Lstsol, 31);
    // 31 is tbcol + 1; the two further extents are 2 each, which makes 124 entries.
    EXPECT_EQ(h.mstsol.size(), 31 * 2 * 2);
    EXPECT_EQ(h.dlevres, 31);
    EXPECT_EQ(h.dsimrw, 50);
    EXPECT_EQ(h.dvnfga, 31);
    EXPECT_EQ(h.dimmv, 31);
    EXPECT_EQ(h.dsim1, 11);
    EXPECT_EQ(h.dscal, 11);

    // Sharing: the groups that live on their work files start as placeholders.
    services::resetRunContext();
    startRun();
    // Given again because the run context has just been reset.
    h.tbcol = 30;
    plan.method = "euler ";
    plan.subintervals = 1;
    plan.sol1OnFile = plan.mstsolOnFile = plan.nonzeroSharing = true;
    plan.newton = true;
    allocateSimulationArrays(plan, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.newterrDim, 12);
    // A placeholder has size 1, not 0, so the array exists and has an entry 1.
    EXPECT_EQ(h.fulsol.size(), 1);
    EXPECT_EQ(h.dim1Lstsol, 1);
    EXPECT_EQ(h.dim1Mstsol, 1);
    EXPECT_EQ(h.dsimrw, 1);
    EXPECT_EQ(h.dimmv, 1);
    EXPECT_EQ(h.dsim1, 1);

    // A program that does not simulate and has no closure or shocks.
    services::resetRunContext();
    startRun();
    allocateSimulationArrays(FirstAllocations{}, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_FALSE(h.colptr.allocated());
    EXPECT_FALSE(h.exlst.allocated());
    EXPECT_EQ(h.mmshk, 1);
    EXPECT_EQ(h.mbncol, 1);
    EXPECT_EQ(h.dlevres, 1);

    // A failure names the allocator and the caller.
    services::resetRunContext();
    startRun();
    // The first three allocations go through and the fourth fails, which falls inside ALLMNC. The
    // plan is still the one with sharing.
    FailAllocations fail(1, 3);
    allocateSimulationArrays(plan, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("ALLMNC")) << terminalText();
    EXPECT_TRUE(terminalHas("PQSIMALLOC"));
}

}  // namespace
