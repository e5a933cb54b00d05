/*
 * Exercises the work arrays, the duplicate-name list and the accuracy summary lines through their
 * public routines. The tests judge a call by the text left in `err`, by the trace name on the
 * terminal and by the module state reached through the accessors. That state is shared, so the
 * steps within a test build on each other and their order matters.
 */
#include "tables/worktables.hpp"

#include <gtest/gtest.h>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/hashtable.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;
using namespace tables;

class WorkTablesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(WorkTablesTest, WorkArraysAreTakenAndGivenBack)
{
    struct Case {
        const char* name;
        void (*take)(std::int32_t, ErrMsg&);
        void (*give)(ErrMsg&);
        const char* takeTrace;
        const char* giveTrace;
    };
    // Both failure texts are the same for all three kinds, so the trace name is what ties a
    // failure to its routine.
    const Case cases[] = {
        {"real", zvarw, zvdrw, "ZVARW", "ZVDRW"},
        {"integer", zvaiw, zvdiw, "ZVAIW", "ZVDIW"},
        {"text", zvacw, zvdcw, "ZVACW", "ZVDCW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrMsg err;
        c.take(3, err);
        ASSERT_TRUE(err.blank());
        c.take(3, err);   // still allocated
        EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
        EXPECT_TRUE(terminalHas(c.takeTrace));
        err.clear();
        // The refused second take left the first allocation in place, so this release still
        // succeeds.
        c.give(err);
        EXPECT_TRUE(err.blank());
        c.give(err);   // twice
        EXPECT_EQ(err.trimmed(), "E-Trying to deallocate something not allocated");
        EXPECT_TRUE(terminalHas(c.giveTrace));
    }
    // Giving back frees the array but leaves the size field alone, so 3 is still there afterwards.
    EXPECT_EQ(zvrwk().drwork, 3);
    EXPECT_EQ(zvcwk().dcwork, 3);
}

TEST_F(WorkTablesTest, DuplicateListKeepsItsNamesAndNoMore)
{
    ErrMsg err;
    alldup1("p", 3, err);
    auto& d = zvdup1();
    d.dupTestStrings(1) = "one         ";
    d.dupTestStrings(2) = "two         ";
    d.dupTestStrings(3) = "three       ";
    alldup1("d", 5, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(d.dimDupTestStrings, 5);
    EXPECT_EQ(d.dupTestStrings(3), "three       ");

    // Smaller: the first two come back, nothing is written past the list.
    alldup1("d", 2, err);
    ASSERT_TRUE(err.blank());
    ASSERT_EQ(d.dupTestStrings.size(), 2);
    EXPECT_EQ(d.dupTestStrings(2), "two         ");

    // zvedp1 frees the hash table first and stops on an error, so the table has to exist for the
    // list to be freed too.
    services::allhst("p", 4, err);
    zvedp1(err);
    EXPECT_TRUE(err.blank());
    EXPECT_FALSE(d.dupTestStrings.allocated());
    EXPECT_FALSE(services::dupNameHash().hashtable.allocated());

    // The list is gone by now, so "d" has nothing to resize and fails as a deallocation.
    alldup1("d", 2, err);
    EXPECT_EQ(err.trimmed(), "E-Trying to deallocate something not allocated");
    err.clear();
    alldup1("k", 2, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
}

TEST_F(WorkTablesTest, AccuracySummaryLines)
{
    ErrMsg err;
    // An unknown type is turned away before the allocator is reached, hence neither array exists
    // afterwards.
    pqacsall("x", 5, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected SumType");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_FALSE(zvaccsum().varAccSumStrings.allocated());
    EXPECT_FALSE(zvaccsum().dataAccSumStrings.allocated());

    err.clear();
    auto& s = zvaccsum();
    pqacsall("v", 2, err);
    s.varAccSumStrings(1) = "x";
    s.numVarSumStrings = 1;
    s.varAccSumType = 'o';
    // The lines are already allocated, so this call takes the resize path, which here drops the
    // "x" written above.
    pqacsall("v", 4, err);   // again: fresh lines
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(s.varAccSumStrings.size(), 4);
    EXPECT_EQ(s.varAccSumStrings(1), services::blanks(132));
    EXPECT_EQ(s.numVarSumStrings, 0);
    EXPECT_EQ(s.varAccSumType, ' ');
    pqacsall("d", 1, err);
    EXPECT_EQ(s.dataAccSumStrings.size(), 1);
}

}  // namespace
