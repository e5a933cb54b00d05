// The allocators of the parser stacks (qbstack) and the formula stacks
// (qbhsim): one protocol, checked on every allocator through a table and in
// depth on the groups the arithmetic-error report uses.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/formulastacks.hpp"
#include "statements/parserstacks.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::FailAllocations;
using services::testing::RunFixture;

using Allocator = void (*)(std::string_view, std::int32_t, const std::int32_t&, ErrMsg&);

struct Case {
    const char* name;
    Allocator alloc;
    std::function<std::int32_t&()> size;
    int arrays;   // arrays of the group
};

std::vector<Case> allCases()
{
    return {
        {"QBAXVK", qbaxvk, []() -> std::int32_t& { return qbstack().MXVESK; }, 1},
        {"QBAOEK", qbaoek, []() -> std::int32_t& { return qbstack().MMOESK; }, 1},
        {"QBAVNK", qbavnk, []() -> std::int32_t& { return qbstack().MMVNSK; }, 1},
        {"QBAVEK", qbavek, []() -> std::int32_t& { return qbstack().MMVESK; }, 1},
        {"QBALBK", qbalbk, []() -> std::int32_t& { return qbstack().MMLBSK; }, 2},
        {"QBAINK", qbaink, []() -> std::int32_t& { return qbstack().MMINSK; }, 5},
        {"QBANCK", qbanck, []() -> std::int32_t& { return qbstack().MMNCSK; }, 1},
        {"QBAMOK", qbamok, []() -> std::int32_t& { return qbstack().MMMOSK; }, 1},
        {"QBAOPK", qbaopk, []() -> std::int32_t& { return qbstack().MMOPSK; }, 5},
        {"QBAVTK", qbavtk, []() -> std::int32_t& { return qbstack().MMVTSK; }, 5},
        {"QBAFSK", qbafsk, []() -> std::int32_t& { return qbhsim().MMFSK; }, 2},
        {"QBAFXK", qbafxk, []() -> std::int32_t& { return qbhsim().MMFXSK; }, 3},
        {"QBAGSK", qbagsk, []() -> std::int32_t& { return qbhsim().MMHSSK; }, 3},
        {"QBAGIC", qbagic, []() -> std::int32_t& { return qbhsim().MMHSIC; }, 1},
        {"QBAGRC", qbagrc, []() -> std::int32_t& { return qbhsim().MMHSRC; }, 1},
        {"QBAGIN", qbagin, []() -> std::int32_t& { return qbhsim().MMHSIN; }, 1},
        {"QBAGOP", qbagop, []() -> std::int32_t& { return qbhsim().MMHSOP; }, 1},
    };
}

class StacksTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(StacksTest, EveryAllocatorFollowsTheProtocol)
{
    for (const Case& c : allCases()) {
        SCOPED_TRACE(c.name);
        // "d" before any "p": the free-failure report with the number of
        // missing arrays as status; the size stays 0.
        ErrMsg err;
        c.alloc("d", 8, 8, err);
        EXPECT_EQ(err.trimmed(), c.arrays == 1 ? "E-Trying to deallocate something not allocated"
                                               : "E-Deallocation error");
        EXPECT_EQ(c.size(), 0);
        EXPECT_TRUE(terminalHas(c.name));

        // "p" (trailing blanks ignored) allocates and leaves the message as
        // passed; "d" enlarges.
        ErrMsg ok("W-kept as passed");
        c.alloc("p  ", 5, 0, ok);
        EXPECT_EQ(ok.trimmed(), "W-kept as passed");
        EXPECT_EQ(c.size(), 5);
        c.alloc("d ", 12, 6, ok);
        EXPECT_EQ(ok.trimmed(), "W-kept as passed");
        EXPECT_EQ(c.size(), 12);

        // A second "p" fails like a lack of memory; the size holds the wanted size.
        ErrMsg again;
        c.alloc("p", 30, 30, again);
        EXPECT_EQ(again.trimmed(), "E-Insufficient memory");
        EXPECT_EQ(c.size(), 30);
    }
}

// Every allocation of every allocator, failed in turn: "p" must report the
// lack of memory; "d" either reports it or recovers at the fallback size.
TEST_F(StacksTest, EveryAllocationFailureIsReported)
{
    using services::testing::AllocationSweep;
    using services::testing::sweepAllocationFailures;
    for (const Case& c : allCases()) {
        SCOPED_TRACE(c.name);
        const auto fresh = [this] { startRun(); };
        EXPECT_EQ(sweepAllocationFailures(fresh, [&] {
                      ErrMsg err;
                      c.alloc("p", 5, 0, err);
                      return err;
                  }),
                  c.arrays);
        const auto allocated = [&] {
            startRun();
            ErrMsg err;
            c.alloc("p", 5, 0, err);
            ASSERT_OK(err);
        };
        // Scratch copies of the old contents, then the group at the wanted size.
        EXPECT_EQ(sweepAllocationFailures(allocated,
                                          [&] {
                                              ErrMsg err;
                                              c.alloc("d", 12, 6, err);
                                              return err;
                                          },
                                          AllocationSweep{.mayRecover = true}),
                  2 * c.arrays);
    }
}

TEST_F(StacksTest, UnexpectedActionsChangeNothing)
{
    for (const char* action : {"D", "P", "x", "", " d", "?"}) {
        SCOPED_TRACE(action);
        startRun();
        ErrMsg err;
        qbaopk("p", 3, 3, err);
        qbstack().OPSK(1) = "BFM   ";
        qbaopk(action, 9, 9, err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
        EXPECT_EQ(qbstack().MMOPSK, 3);
        EXPECT_EQ(qbstack().OPSK.size(), 3);
        EXPECT_EQ(qbstack().OPSK(1), "BFM   ");
        EXPECT_TRUE(terminalHas("QBAOPK"));
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(StacksTest, OperatorGroupKeepsItsContentsAndItsDoubleCompanion)
{
    Qbstack& q = qbstack();
    ErrMsg err;
    qbaopk("p", 7, 7, err);
    ASSERT_OK(err);
    EXPECT_EQ(q.OPSK.size(), 7);
    EXPECT_EQ(q.OPCHSK.size(), 7);
    EXPECT_EQ(q.OPINSK.size(), 7);
    EXPECT_EQ(q.OELSK.size(), 7);
    EXPECT_EQ(q.OPDBSK.size(), 14);
    for (int k = 1; k <= 7; ++k) {
        q.OPSK(k) = "OP" + std::to_string(k) + std::string(6 - 2 - std::to_string(k).size(), ' ');
        q.OELSK(k) = 100 + k;
    }
    for (int k = 1; k <= 14; ++k) q.OPDBSK(k) = -k;
    q.TPOPSK = 7;

    qbaopk("d", 2 * q.TPOPSK, q.TPOPSK + 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(q.MMOPSK, 14);
    EXPECT_EQ(q.OPDBSK.size(), 28);
    EXPECT_EQ(q.TPOPSK, 7);   // the allocator never touches a top
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(q.OPSK(k).substr(0, 2), "OP");
        EXPECT_EQ(q.OELSK(k), 100 + k);
    }
    for (int k = 1; k <= 14; ++k) EXPECT_EQ(q.OPDBSK(k), -k);
}

TEST_F(StacksTest, FunctionNameStackGrowsFromTenThousand)
{
    Qbhsim& h = qbhsim();
    ErrMsg err;
    qbafsk("p", 10000, 10000, err);
    ASSERT_OK(err);
    for (int k = 1; k <= 10000; ++k) {
        h.FNSK(k) = "F" + std::string(11, static_cast<char>('a' + k % 26));
        h.FNNASK(k) = k;
    }
    qbafsk("d", 20002, 10001, err);
    ASSERT_OK(err);
    EXPECT_EQ(h.MMFSK, 20002);
    EXPECT_EQ(h.FNSK.size(), 20002);
    for (int k = 1; k <= 10000; ++k) {
        ASSERT_EQ(h.FNSK(k), "F" + std::string(11, static_cast<char>('a' + k % 26)));
        ASSERT_EQ(h.FNNASK(k), k);
    }
}

TEST_F(StacksTest, FallbackSizeWhenTheWantedSizeCannotBeHad)
{
    Qbhsim& h = qbhsim();
    ErrMsg err;
    qbafsk("p", 4, 4, err);
    for (int k = 1; k <= 4; ++k) h.FNNASK(k) = 10 * k;
    {
        // Two scratch copies succeed, the first array at the wanted size fails.
        FailAllocations fail(1, 2);
        qbafsk("d", 1000, 5, err);
    }
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(h.MMFSK, 5);
    EXPECT_EQ(h.FNSK.size(), 5);
    EXPECT_EQ(h.FNNASK.size(), 5);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(h.FNNASK(k), 10 * k);
}

TEST_F(StacksTest, SizeVariableAsFallbackRetriesTheWantedSize)
{
    Qbstack& q = qbstack();
    ErrMsg err;
    qbamok("p", 50, 0, err);
    q.MOSK(50) = 'c';
    {
        FailAllocations fail(1, 1);   // the scratch copy succeeds, the first try fails
        qbamok("d", 51, q.MMMOSK, err);
    }
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(q.MMMOSK, 51);
    EXPECT_EQ(q.MOSK.size(), 51);
    EXPECT_EQ(q.MOSK(50), 'c');
}

TEST_F(StacksTest, AllocationFailures)
{
    Qbstack& q = qbstack();
    ErrMsg err;
    qbavek("p", 6, 6, err);
    q.VESK(6) = "r001";

    // The scratch copy cannot be had: the group is unchanged.
    {
        FailAllocations fail(1);
        qbavek("d", 12, 7, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(q.MMVESK, 6);
    EXPECT_EQ(q.VESK(6), "r001");
    EXPECT_TRUE(terminalHas("QBAVEK"));

    // Neither size can be had: the size holds the fallback size.
    err.clear();
    {
        FailAllocations fail(2, 1);
        qbavek("d", 12, 7, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(q.MMVESK, 7);

    // "p" that cannot be had: the size holds the wanted size.
    ErrMsg perr;
    {
        FailAllocations fail(1);
        qbaoek("p", 40, 40, perr);
    }
    EXPECT_EQ(perr.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(qbstack().MMOESK, 40);
    EXPECT_FALSE(qbstack().OESK.allocated());
}

TEST_F(StacksTest, ZeroAndNegativeSizesGiveEmptyArrays)
{
    ErrMsg err;
    qbavtk("p", -3, 0, err);
    EXPECT_OK(err);
    EXPECT_EQ(qbstack().MMVTSK, -3);
    EXPECT_TRUE(qbstack().VTSK.allocated());
    EXPECT_EQ(qbstack().VTSK.size(), 0);

    qbagin("p", 0, 0, err);
    EXPECT_EQ(qbhsim().MMHSIN, 0);
    qbagin("d", 9, 9, err);   // nothing to copy
    EXPECT_OK(err);
    EXPECT_EQ(qbhsim().HSINT.size(), 9);
}

TEST_F(StacksTest, ShrinkingKeepsOnlyWhatFits)
{
    Qbstack& q = qbstack();
    ErrMsg err;
    qbaink("p", 10, 10, err);
    for (int k = 1; k <= 10; ++k) q.INNISK(k) = k;
    qbaink("d", 4, 4, err);
    ASSERT_OK(err);
    EXPECT_EQ(q.MMINSK, 4);
    EXPECT_EQ(q.INNISK.size(), 4);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(q.INNISK(k), k);
}

}  // namespace
}  // namespace statements
