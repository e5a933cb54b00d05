/*
 * Checks how allocateStartupTables turns the counts of a model into table sizes across several
 * shared blocks. Each size starts from a count in HeadCounts, and some add room for extra
 * statements and a reserve that debug switch 165 turns off. Sizes that would be 0 are raised to 1,
 * and the first failed allocation ends the start-up.
 */
#include "tables/startup.hpp"

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using namespace tables;

class StartupTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Returned by value, so a test can switch parts off in its own copy. The counts are mostly
// different, so a size taken from the wrong field tends to show.
HeadCounts smallModel()
{
    HeadCounts h;
    h.numig = 10;
    h.numfm = 4;
    h.numin = 3;
    h.csrigPool = 12;
    h.numst = 5;
    h.numss = 2;
    h.numwr = 1;
    h.numtr = 0;
    h.files = 2;
    h.numcp = 0;
    h.numcs = 6;
    h.ncsstn = 8;
    h.numrd = 2;
    h.csmvcTotal = 0;
    h.numvc = 7;
    h.nvcstn = 9;
    h.numeq = 4;
    h.neqstn = 5;
    h.topeqoccinfo = 20;
    h.topvcoccinfo = 30;
    h.numcvc = 3;
    h.numbvc = 6;
    h.dcvcsn = 4;
    h.dbvcsn = 6;
    h.simulationPart = true;
    h.pgdsim = true;
    h.generatedProgram = true;
    return h;
}

TEST_F(StartupTest, SizesMakeRoomForTheExtraStatements)
{
    ExtraStatementCounts x;
    x.nexfl = 1;
    x.nexst = 2;
    x.nexss = 3;
    x.nexwr = 1;
    x.nexds = 2;
    x.nextr = 1;
    x.nexig = 10;
    ErrMsg err;
    services::Pqdebg debg;
    allocateStartupTables(smallModel(), x, debg, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const auto& t = hsinc5();
    // R = 50; writes and displays 3.
    EXPECT_EQ(t.mmnig, 10 + 10 + 14 * 3 + 100);
    EXPECT_EQ(t.mmnfm, 4);
    EXPECT_EQ(t.mmnin, 3 + 7 * 3);
    EXPECT_EQ(t.dcsrig, 12 + 3 + 2 * (2 + 7 * 3 + 50));
    EXPECT_EQ(t.mmnst, 5 + 2 + 21 + 50);
    EXPECT_EQ(t.mmnss, 2 + 3 + 21 + 50);
    EXPECT_EQ(t.mmnwr, 2);
    // The model has no such statement; the 1 comes from nextr.
    EXPECT_EQ(t.mmntr, 1);
    EXPECT_EQ(t.mmnfl, 2 + 1 + 3);
    // The set-expression counts are kept per set, so their arrays have to be as long as the set
    // table, 78 here.
    EXPECT_EQ(blocks::pqbas1().dimNTermsSetExp, t.mmnst);
    const auto& m = hsinc1();
    EXPECT_EQ(m.mmncs, 6);
    EXPECT_EQ(m.cspos.size(), 6);
    EXPECT_EQ(m.mmnvc, 7);
    EXPECT_EQ(m.dimeqoccinfo, 20);
    EXPECT_EQ(m.dbvcsn, 6);
    EXPECT_EQ(m.dcsmvc, 1);   // raised to 1
    // Raised from a count of 0, like dcsmvc above.
    EXPECT_EQ(hscomp().mmncp, 1);
    EXPECT_EQ(pqsmvl().dsmval, 100);
}

TEST_F(StartupTest, WithoutASimulationPartEveryTableStillHasEntryOne)
{
    HeadCounts h = smallModel();
    // The three switches are turned off together, so this test does not tell which of them governs
    // which table.
    h.simulationPart = false;
    h.pgdsim = false;
    h.generatedProgram = false;
    ErrMsg err;
    services::Pqdebg debg;
    debg(165) = 1;   // no reserve
    allocateStartupTables(h, {}, debg, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const auto& m = hsinc1();
    // The model still says 7, but without a simulation part the count is ignored and one entry is
    // kept.
    EXPECT_EQ(m.mmnvc, 1);
    EXPECT_EQ(m.mmneq, 1);
    EXPECT_EQ(m.mmncvc, 1);
    EXPECT_EQ(m.mmnbvc, 1);
    EXPECT_EQ(m.dcvcsn, 1);
    EXPECT_EQ(m.dimvcoccinfo, 1);
    // With the reserve off and no extra statements, these sizes are the bare counts 5 and 10.
    EXPECT_EQ(hsinc5().mmnst, 5);
    EXPECT_EQ(hsinc5().mmnig, 10);
    // Arrays used for the simulation or the generated program are not even given a placeholder.
    EXPECT_FALSE(m.cspos.allocated());
    EXPECT_FALSE(pqsmvl().stmval.allocated());
}

TEST_F(StartupTest, AFailureStopsTheStartUp)
{
    ErrMsg err;
    services::Pqdebg debg;
    {
        // Two allocations go through and the third fails, still inside ALLIG. fmhasras is checked
        // below because it must not be reached after that.
        services::FailAllocations fail(1, 2);
        allocateStartupTables(smallModel(), {}, debg, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("ALLIG"));
    EXPECT_FALSE(hsinc5().fmhasras.allocated());
}

}  // namespace
