/*
 * Checks the allocators, enlargers and running sums of the set-expression arrays held in the
 * shared block blocks::pqbas1(). The allocators create arrays together with their dimension
 * fields, the enlargers grow an existing array and keep its entries, and the two "before"
 * functions add up the counts of earlier sets. An array has to be allocated before it can be
 * enlarged, and a refusal comes back in the ErrMsg.
 */
#include "tables/setexpstore.hpp"

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class SetExpStoreTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(SetExpStoreTest, AllocatorsSizeAndZeroAndRefuseASecondCall)
{
    ErrMsg err;
    tables::pqantermnsing(3, err);
    ASSERT_TRUE(err.blank());
    auto& b = blocks::pqbas1();
    EXPECT_EQ(b.dimNTermsSetExp, 3);
    EXPECT_EQ(b.dimNumSetSingleton, 3);
    EXPECT_EQ(b.nTermsSetExp(3), 0);
    // pqantermnsing has already allocated both count arrays, so asking for one of them on its own
    // is refused with the memory message.
    tables::pqantermssetexp(3, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("PQANTERMSSETEXP"));

    struct Case {
        std::int32_t small;
        std::int32_t operands, names, operators;
    };
    for (const Case& c : {Case{0, 100, 20000, 100}, Case{1, 2, 2, 2}}) {
        // A new block drops the arrays of the previous pass, so the second case does not meet a
        // live stack.
        b = blocks::Pqbas1{};
        err.clear();
        tables::pqasetexpstack(c.small, err);
        ASSERT_TRUE(err.blank());
        EXPECT_EQ(b.dimSetExpStack, c.operands);
        EXPECT_EQ(b.setExpEndPosStack.size(), c.operands);
        EXPECT_EQ(b.dimSetExpEltStack, c.names);
        EXPECT_EQ(b.dimSetExpOpStack, c.operators);
        EXPECT_EQ(b.setExpOpPosStack.size(), c.operators);
    }
}

TEST_F(SetExpStoreTest, EnlargersKeepEntriesAndRefuseWrongUse)
{
    ErrMsg err;
    tables::pqrasetexparray(4, err);
    EXPECT_EQ(err.trimmed(), "E-Expect SetExpArray to be allocated");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    err.clear();
    tables::pqrasetexpeltstack(4, err);
    EXPECT_EQ(err.trimmed(), "E-Expect already allocated");

    err.clear();
    tables::pqantermnsing(2, err);
    auto& b = blocks::pqbas1();
    b.nTermsSetExp(1) = 3;
    b.numSetSingleton(2) = 1;
    tables::pqrantermnsing(4, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(b.dimNTermsSetExp, 4);
    EXPECT_EQ(b.nTermsSetExp(1), 3);
    EXPECT_EQ(b.nTermsSetExp(4), 0);
    EXPECT_EQ(b.numSetSingleton(2), 1);
    // The dimension is already 4, and an equal size does not count as increasing. The refusal has
    // to leave the dimension as it was.
    tables::pqrantermssetexp(4, err);
    EXPECT_EQ(err.trimmed(), "E-Expect to be increasing size");
    EXPECT_EQ(b.dimNTermsSetExp, 4);

    err.clear();
    tables::pqasetexpstack(1, err);
    b.setExpEltStack(2) = "usa         ";
    b.setExpOpStack(1) = 'B';
    // Each stack has its own enlarger. The new sizes 5, 3 and 7 differ, so a size stored in the
    // wrong dimension field would show.
    tables::pqrasetexpeltstack(5, err);
    tables::pqrasetexpopstack(3, err);
    tables::pqrasetexpstack(7, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(b.setExpEltStack(2), "usa         ");
    EXPECT_EQ(b.dimSetExpEltStack, 5);
    EXPECT_EQ(b.setExpOpStack(1), 'B');
    EXPECT_EQ(b.dimSetExpOpStack, 3);
    EXPECT_EQ(b.dimSetExpStack, 7);
    EXPECT_EQ(b.setExpSizeStack.size(), 7);
}

TEST_F(SetExpStoreTest, FailedEnlargementKeepsTheOldArray)
{
    ErrMsg err;
    tables::pqasetsingletonarray(2, err);
    auto& b = blocks::pqbas1();
    b.setSingletonArray(1) = "food        ";
    {
        // The inner block ends the forced failure before the checks run.
        services::FailAllocations fail(1);
        tables::pqrasetsingletonarray(10, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(b.dimSetSingletonArray, 2);
    EXPECT_EQ(b.setSingletonArray(1), "food        ");
}

TEST_F(SetExpStoreTest, CodesAndSingletonsBeforeASet)
{
    ErrMsg err;
    tables::pqantermnsing(3, err);
    auto& b = blocks::pqbas1();
    b.nTermsSetExp(1) = 3;
    b.nTermsSetExp(2) = 5;
    b.numSetSingleton(2) = 2;
    EXPECT_EQ(tables::setExpCodesBefore(1), 0);
    // Sets 1 and 2 come before set 3, giving 3 + 5 = 8 codes and 0 + 2 = 2 singletons. Nothing
    // comes before set 1, so its sum is 0.
    EXPECT_EQ(tables::setExpCodesBefore(3), 8);
    EXPECT_EQ(tables::setExpSingletonsBefore(3), 2);
}

}  // namespace
