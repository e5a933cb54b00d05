/*
 * Checks the small parts that the sparse kernels rest on: default controls, the positions inside
 * KEEP, machine constants and the handling of bad BLAS arguments. The tests that set a debug
 * switch or read the terminal need a started run and so use the fixture with startRun(); the two
 * that compare returned values are plain tests. Where a call is meant to end the program,
 * expectExit catches the exit code and the terminal text is examined afterwards.
 */
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "linear/blas.hpp"
#include "linear/codes.hpp"
#include "linear/controls.hpp"
#include "linear/fd05a.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using services::testing::RunFixture;

class ControlsTest : public RunFixture {};

TEST_F(ControlsTest, Ma48iGivesTheDefaultsAndDebug207TheDenserSwitch)
{
    startRun();
    for (int debug207 : {0, 1}) {
        services::pqdebg()(kDebugLateFullSwitch) = debug207;
        Ma48Cntl cntl;
        Ma48Icntl icntl;
        // The filler -9 is none of the expected defaults, so an element that ma48i leaves unset
        // fails its comparison.
        cntl.v.fill(-9.0f);
        icntl.v.fill(-9);
        ma48i(cntl, icntl);
        EXPECT_EQ(cntl(1), debug207 ? 0.5f : 0.4f);
        EXPECT_EQ(cntl(2), 0.1f);
        EXPECT_EQ(cntl(3), 0.0f);
        EXPECT_EQ(cntl(4), 0.0f);
        EXPECT_EQ(cntl(5), 0.5f);
        const std::int32_t expected[9] = {0, 0, 0, 3, 32, 1, 1, 0, 10};
        for (int i = 1; i <= 9; ++i) EXPECT_EQ(icntl(i), expected[i - 1]) << i;
    }
}

TEST(KeepLayout, PointersFollowOneAnotherAndTheLengthIsChecked)
{
    KeepLayout k;
    // With M=7, N=5 and NB=2 the length is 7 + 25 + 2 + 6 = 40.
    ASSERT_TRUE(KeepLayout::make(7, 5, 2, k));
    EXPECT_EQ(k.iptrl, 12);
    EXPECT_EQ(k.iptru, 17);
    EXPECT_EQ(k.iptrd, 22);
    EXPECT_EQ(k.iptro, 28);
    EXPECT_EQ(k.nblock, 32);
    EXPECT_EQ(k.mblock, 33);
    EXPECT_EQ(k.kblock, 34);
    EXPECT_EQ(k.lblock, 40);
    EXPECT_EQ(k.length, 40);   // M+5N+2+3NB
    // KEEP(IPTRO+1) is one past KEEP(IPTRD+N+1): the two lists abut.
    EXPECT_EQ(k.iptrd + 5 + 1, k.iptro);

    // A KEEP beyond 2^31 - 1 positions is refused, never wrapped.
    EXPECT_FALSE(KeepLayout::make(1, 429496729, 1, k));
    // 5 * 429496729 + 2 is exactly 2147483647, the last length accepted; M=1 and NB=1 above add 4
    // and pass it.
    EXPECT_TRUE(KeepLayout::make(0, 429496729, 0, k));
    EXPECT_EQ(k.length, 2147483647);
    EXPECT_FALSE(KeepLayout::make(-1, 1, 1, k));
}

TEST(Fd05a, ReturnsTheStoredBitPatterns)
{
    const std::uint32_t bits[5] = {0x34000032u, 0x33800008u, 0x00000001u, 0x00800028u, 0x7F7FFFBDu};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(fd05a(i)), bits[i - 1]) << i;
    // A shade above 2^-23: used as stored, not computed.
    EXPECT_GT(fd05a(1), 1.1920928955078125e-07f);
}

TEST_F(ControlsTest, Fd05aOutOfRangeIsAnInternalErrorWithExitCode4)
{
    // The valid range is 1 to 5, so these are its nearest outside neighbours. Each pass starts a
    // new run and clears the output, otherwise the first pass's messages could satisfy the second.
    for (int inum : {0, 6}) {
        startRun();
        clearOutput();
        EXPECT_EQ(expectExit([&] { (void)fd05a(inum); }), 4) << inum;
        EXPECT_TRUE(terminalHas(" INUM =  " + std::to_string(inum) + " OUT OF RANGE IN FD05A.")) << terminalText();
        EXPECT_TRUE(terminalHas("A fatal error has occurred")) << terminalText();
        EXPECT_TRUE(terminalHas("E-INUM out of range in FD05A")) << terminalText();
    }
}

TEST_F(ControlsTest, ABadBlasArgumentEndsAsTheProductsInternalError)
{
    startRun();
    float a[4] = {1, 2, 3, 4};
    float b[4] = {1, 2, 3, 4};
    float c[4] = {0, 0, 0, 0};
    // 'X' is no transpose option: BLAS names argument 1 of SGEMM.
    EXPECT_EQ(expectExit([&] { blas::sgemm('X', 'N', 2, 2, 2, 1.0f, a, 2, b, 2, 0.0f, c, 2); }), 4);
    EXPECT_TRUE(terminalHas("BLAS routine SGEMM was called with a bad value of argument 1.")) << terminalText();
    EXPECT_TRUE(terminalHas("E-Bad argument 1 in BLAS routine SGEMM")) << terminalText();
    EXPECT_TRUE(terminalHas("A fatal error has occurred")) << terminalText();
    // A leading dimension below the rows: argument 8 of SGEMM.
    startRun();
    EXPECT_EQ(expectExit([&] { blas::sgemm('N', 'N', 2, 2, 2, 1.0f, a, 1, b, 2, 0.0f, c, 2); }), 4);
    EXPECT_TRUE(terminalHas("E-Bad argument 8 in BLAS routine SGEMM")) << terminalText();
}

}  // namespace
}  // namespace linear
