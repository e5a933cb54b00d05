/*
 * Exercises how the three nonzero arrays EQCOEF, EQROW and EQCOL are allocated, grown, shrunk or
 * replaced by compression, and how one array type zeroes the entries it gains. A typical case
 * builds the arrays with makeArrays, which also saves their contents and clears the output, makes
 * one call, then compares sizes, contents and printed lines. The arrays, their size counters and
 * the rate text live in shared run state reached through pqmnz() and zvbas1(). Loops that need
 * fresh state therefore reset the run context, start a run and set the rate before building the
 * arrays again.
 */
#include "linear/pqmnz.hpp"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

using services::ErrMsg;
using services::FailAllocations;

class NzArraysTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // A fixed, modest estimate: the sizes near the integer limit can
        // then never be had, whatever the machine.
        setNzMemoryEstimateForTesting(64LL << 20);
    }
    void TearDown() override
    {
        // The estimate is set apart from the fixture's own state, so it is put back here rather
        // than left for the next test.
        setNzMemoryEstimateForTesting(-1);
        RunFixture::TearDown();
    }

    // The three arrays at the given sizes, filled with random contents.
    void makeArrays(std::int32_t row, std::int32_t coef, std::int32_t col)
    {
        // The action "p" is refused while the arrays exist, so a second call within a test needs
        // them released or the run context reset first.
        ErrMsg err;
        allmnz2("p", row, coef, col, err);
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with whatever the saved vectors held before.
        ASSERT_FALSE(err.isError()) << err.text();
        std::mt19937 rng(7);
        Pqmnz& z = pqmnz();
        // Every entry is overwritten, including the marker value that allmnz2 leaves in the last
        // coefficient. The fixed seed gives the same contents on each run.
        for (std::int32_t i = 1; i <= z.mmnz1; ++i) z.eqcoef(i) = std::uniform_real_distribution<float>(-9, 9)(rng);
        for (std::int32_t i = 1; i <= z.mmnz; ++i) z.eqrow(i) = static_cast<std::int32_t>(rng());
        for (std::int32_t i = 1; i <= z.mmnz2; ++i) z.eqcol(i) = static_cast<std::int32_t>(rng());
        coef_.assign(z.eqcoef.data(), z.eqcoef.data() + z.mmnz1);
        row_.assign(z.eqrow.data(), z.eqrow.data() + z.mmnz);
        col_.assign(z.eqcol.data(), z.eqcol.data() + z.mmnz2);
        // Dropping the allocation's own lines lets later checks count only what the call under
        // test prints.
        clearOutput();
    }

    // The saved contents are the first entries of the arrays, byte for byte.
    void expectContentsKept()
    {
        Pqmnz& z = pqmnz();
        // The arrays may have grown, so only a lower bound is asked for. It also keeps memcmp from
        // reading past the end of an array that came out too small.
        ASSERT_GE(z.eqcoef.size(), static_cast<std::int32_t>(coef_.size()));
        ASSERT_GE(z.eqrow.size(), static_cast<std::int32_t>(row_.size()));
        ASSERT_GE(z.eqcol.size(), static_cast<std::int32_t>(col_.size()));
        EXPECT_EQ(std::memcmp(z.eqcoef.data(), coef_.data(), coef_.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(z.eqrow.data(), row_.data(), row_.size() * 4), 0);
        EXPECT_EQ(std::memcmp(z.eqcol.data(), col_.data(), col_.size() * 4), 0);
    }

    // Checks the counters and the arrays' own sizes separately, since both must agree after a
    // call. The two derived minima differ when EQCOL is the shortest: for 300, 300, 10, mmnz48 is
    // 300 but minmmnz is 10.
    void expectSizes(std::int32_t row, std::int32_t coef, std::int32_t col)
    {
        const Pqmnz& z = pqmnz();
        EXPECT_EQ(z.mmnz, row);
        EXPECT_EQ(z.mmnz1, coef);
        EXPECT_EQ(z.mmnz2, col);
        EXPECT_EQ(z.eqrow.size(), row);
        EXPECT_EQ(z.eqcoef.size(), coef);
        EXPECT_EQ(z.eqcol.size(), col);
        EXPECT_EQ(z.mmnz48, std::min(row, coef));
        EXPECT_EQ(z.minmmnz, std::min({row, coef, col}));
    }

    // Counts terminal lines, not occurrences: a line holding the piece twice adds one.
    int count(const std::string& piece) const
    {
        int n = 0;
        for (const auto& line : terminal())
            if (line.find(piece) != std::string::npos) ++n;
        return n;
    }

    // The rate is shared text that pqsvramnz reads and, near the integer limit, rewrites with a
    // lower one. A value set for one case should not be relied on in the next.
    void setRate(const char* rate) { services::assign(services::zvbas1().increasemmnzratema48, rate); }

    // Copies taken by makeArrays. A test that shortens an array on purpose must shorten its copy
    // too before calling expectContentsKept.
    std::vector<float> coef_;
    std::vector<std::int32_t> row_, col_;
};

TEST_F(NzArraysTest, FirstAllocationIsExact)
{
    ErrMsg err;
    allmnz2("p", 100, 120, 120, err);
    ASSERT_FALSE(err.isError());
    expectSizes(100, 120, 120);
    EXPECT_EQ(count("ALLMNZ2. Trying MMNZ=100, MMNZ1=120, MMNZ2=120"), 1) << terminalText();
    EXPECT_EQ(count("Reallocated"), 0);
    EXPECT_TRUE(terminalHas(R"((ALLMNZ2 - ACTION="p", N1=100, N2=120, N3=120, MNZNOX is FALSE))"))
        << terminalText();
    // allmnz2 leaves this marker in the last entry of EQCOEF, here entry 120, so the entry is
    // reachable at the full size.
    EXPECT_EQ(pqmnz().eqcoef(120), -246.123f);
}

// The action "e" asks for more than the minimum first and gives ground after each refusal. For
// 1000 the first try yields 1100, and after three refusals the fourth yields exactly 1000. For
// 100, one refusal leads to 104. The action "d" then brings the arrays to exactly the sizes given.
TEST_F(NzArraysTest, HeadroomTriesAndTheirFailures)
{
    struct Case {
        std::int32_t n;
        int failures;
        std::int32_t expected;
        int didNotWork;
    };
    for (const Case c : {Case{1000, 0, 1100, 0}, Case{1000, 3, 1000, 3}, Case{100, 1, 104, 1}}) {
        SCOPED_TRACE(c.n * 10 + c.failures);
        ErrMsg err;
        allmnz2("p", 1, 1, 1, err);
        clearOutput();
        {
            // The inner block confines the refusals to this one call, so the checks below and the
            // return to size 1 allocate normally.
            FailAllocations fail(c.failures);
            allmnz2("e", c.n, c.n, c.n, err);
        }
        ASSERT_FALSE(err.isError()) << err.text();
        expectSizes(c.expected, c.expected, c.expected);
        EXPECT_EQ(count("(ALLMNZ2 - TRY "), c.didNotWork) << terminalText();
        for (int i = 1; i <= c.didNotWork; ++i)
            EXPECT_TRUE(terminalHas("(ALLMNZ2 - TRY " + std::to_string(i) + " did not work)"));
        const std::string e = std::to_string(c.expected);
        EXPECT_TRUE(terminalHas("(Reallocated MMNZ=" + e + ", MMNZ1=" + e + ", MMNZ2=" + e + ")")) << terminalText();
        allmnz2("d", 1, 1, 1, err);
        ASSERT_FALSE(err.isError());
        expectSizes(1, 1, 1);
        // The next case starts with "p", which is refused while arrays are present.
        pqmnz().eqcoef.release();
        pqmnz().eqrow.release();
        pqmnz().eqcol.release();
    }
}

TEST_F(NzArraysTest, AllocationRefusalsLeaveTheArraysAlone)
{
    makeArrays(50, 60, 70);
    struct Case {
        const char* action;
        std::int32_t n1, n2;
        const char* message;
    };
    // The first case asks for 200 entries in EQROW against 100 in EQCOEF. The last is a valid
    // size, but "p" over existing arrays is refused, and the message for that is the one for lack
    // of memory. None of the three may touch sizes or contents.
    for (const Case c : {Case{"e", 200, 100, "E-MMNZ/MMNZ1 problem"}, Case{"x", 10, 10, "E-Unexpected ACTION"},
                         Case{"p", 10, 10, "E-Insufficient memory"}}) {
        ErrMsg err;
        allmnz2(c.action, c.n1, c.n2, c.n2, err);
        EXPECT_EQ(services::trimmedView(err.text()), c.message);
        expectSizes(50, 60, 70);
        expectContentsKept();
    }
    // Freeing an array that is not there.
    pqmnz().eqcol.release();
    ErrMsg err;
    allmnz2("d", 10, 10, 10, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(services::trimmedView(err.text()), "E-Trying to deallocate something not allocated");
    // The exact size that cannot be had is the allocation error, and the
    // sizes say the arrays are gone.
    (void)pqmnz().eqcol.resize(5);
    // The restored EQCOL has 5 entries while its counter still says 70. That is enough here,
    // because "d" asks whether the arrays exist. The error of the previous call is cleared so that
    // the next message is known to be new.
    err = ErrMsg();
    {
        // By the time the new allocation fails, "d" has given up the old arrays. Unlike the
        // refusals above, this one loses the contents, so only the zero sizes are checked.
        FailAllocations fail(100);
        allmnz2("d", 10, 10, 10, err);
    }
    EXPECT_EQ(services::trimmedView(err.text()), "E-Insufficient memory");
    expectSizes(0, 0, 0);
}

TEST_F(NzArraysTest, GrowthFollowsTheRate)
{
    struct Case {
        const char* rate;
        const char* firstTry;
        std::int32_t final;
    };
    // For a minimum of 1000 the first size tried and the size kept can differ: "fast" tries 1300
    // and ends at 1250, "medium" tries 1200 and ends at 1100, while "veryfast" keeps its 1500.
    // EQCOL's 1260 lies between these results, so it is left alone in the first two cases and
    // grown to 1500 in the third.
    for (const Case c : {Case{"fast", "1300", 1250}, Case{"medium", "1200", 1100}, Case{"veryfast", "1500", 1500}}) {
        SCOPED_TRACE(c.rate);
        services::resetRunContext();
        startRun();
        setRate(c.rate);
        // EQCOL is already larger than the enlarged size: it keeps its size.
        makeArrays(600, 700, 1260);
        ErrMsg err;
        std::int32_t compress = -1;
        pqsvramnz("ma48ag", "3", true, 1000, compress, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(compress, 0);
        const bool colKept = c.final < 1260;
        expectSizes(c.final, c.final, colKept ? 1260 : c.final);
        expectContentsKept();
        EXPECT_TRUE(terminalHas(std::string("  [PQSVRAMNZ. Trying MMNZ=") + c.firstTry)) << terminalText();
        const std::string f = std::to_string(c.final);
        EXPECT_TRUE(terminalHas("  [PQSVRAMNZ. Reallocated MMNZ=" + f + ", MMNZ1=" + f)) << terminalText();
        // pqsvramnz marks the last coefficient with its own value, different from the one allmnz2
        // uses. The entry lies beyond the 700 saved ones, so the contents check is not disturbed.
        EXPECT_EQ(pqmnz().eqcoef(c.final), -123.123f);
        // numnwalnz goes up by one for a growth that succeeds; turning to compression leaves it as
        // it was.
        EXPECT_EQ(pqmnz().numnwalnz, 1);
    }
}

TEST_F(NzArraysTest, ExactGrowthWithoutTheRateAndTheRowValueArraysOnly)
{
    makeArrays(500, 800, 2000);
    ErrMsg err;
    std::int32_t compress = -1;
    // With the enlargement flag false the request is taken as it stands: 900 asked for, 900
    // obtained, in a single try. EQCOL already has 2000 entries and stays.
    pqsvramnz("pqqlhs", "3", false, 900, compress, err);
    ASSERT_FALSE(err.isError()) << err.text();
    expectSizes(900, 900, 2000);
    expectContentsKept();
    EXPECT_EQ(count("Trying"), 1) << terminalText();

    // "fr" never touches EQCOL, however small.
    pqmnz().eqcoef.release();
    pqmnz().eqrow.release();
    pqmnz().eqcol.release();
    makeArrays(100, 100, 10);
    pqsvramnz("ma48bg", "fr", false, 300, compress, err);
    ASSERT_FALSE(err.isError()) << err.text();
    expectSizes(300, 300, 10);
    expectContentsKept();
    EXPECT_TRUE(terminalHas("  [PQSVRAMNZ. Reallocated MMNZ=300, MMNZ1=300.]")) << terminalText();
}

TEST_F(NzArraysTest, RequestRefusals)
{
    makeArrays(100, 100, 100);
    struct Case {
        const char* dowhich;
        std::int32_t newmin;
        const char* message;
    };
    // The new minimum must exceed the present size, so 100 against arrays of 100 is refused as
    // well. Zero falls under the message about negative values.
    for (const Case c : {Case{"3", 100, "E-NewMinValue not bigger than TESTVAL"},
                         Case{"3", 0, "E-Negative NewMinValue"}, Case{"x", 200, "E-Unexpected DOWHICH: x"}}) {
        ErrMsg err;
        std::int32_t compress = -1;
        pqsvramnz("ma48ag", c.dowhich, true, c.newmin, compress, err);
        EXPECT_EQ(services::trimmedView(err.text()), c.message);
        expectSizes(100, 100, 100);
        expectContentsKept();
    }
    ErrMsg err;
    std::int32_t compress = -1;
    setRate("quick");
    pqsvramnz("ma48ag", "3", true, 200, compress, err);
    EXPECT_EQ(services::trimmedView(err.text()), "E-Unexpected value of IncreaseMMNZRateMA48: quick");
}

TEST_F(NzArraysTest, RateLoweredNearTheIntegerLimit)
{
    struct Case {
        const char* rate;
        std::int32_t newmin;
        const char* lowered;
        const char* firstTry;
    };
    // The last case was refused with "E-Bad TryValue" before "veryfast" was
    // lowered too.
    for (const Case c : {Case{"fast", 1800000000, "slow", "1800000000"},
                         Case{"fast", 1700000000, "medium", "2040000128"},
                         Case{"veryfast", 1500000000, "fast", "1949999872"}}) {
        SCOPED_TRACE(c.newmin);
        services::resetRunContext();
        startRun();
        // The rate is set again for each case, because the previous call has overwritten it with
        // the lowered one.
        setRate(c.rate);
        makeArrays(100, 100, 100);
        ErrMsg err;
        std::int32_t compress = -1;
        pqsvramnz("ma48ag", "3", true, c.newmin, compress, err);
        // No such room: compression instead, the arrays as they were.
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(compress, 1);
        EXPECT_EQ(services::trimmedView(services::zvbas1().increasemmnzratema48), c.lowered);
        EXPECT_TRUE(terminalHas(std::string("  to \"") + c.lowered + "\" since new minimum value " +
                                std::to_string(c.newmin) + " for MMNZ"))
            << terminalText();
        EXPECT_TRUE(terminalHas("is close to the largest value 2147483647 allowed."));
        EXPECT_TRUE(terminalHas("5.2.2")) << terminalText();
        // The odd last digits come from single precision, where neighbouring values of this size
        // are 128 apart: 1700000000 times the float nearest 1.2 rounds to 2040000128, and
        // 1500000000 times the float nearest 1.3 to 1949999872.
        EXPECT_TRUE(terminalHas(std::string("  [PQSVRAMNZ. Trying MMNZ=") + c.firstTry)) << terminalText();
        // Here the first try is already the minimum, so there is no smaller size to fall back on.
        if (std::string(c.lowered) == "slow") {
            EXPECT_EQ(count("Trying MMNZ="), 1) << terminalText();
        }
        expectSizes(100, 100, 100);
        expectContentsKept();
    }
}

TEST_F(NzArraysTest, CompressionInsteadOfGrowthWhenNoRoom)
{
    // The caller's name decides what happens when no try succeeds. For "ma48ag" compression is
    // switched on and no error is returned; for "ma48bg" the call ends with the memory error and
    // the compression setting stays "no". The arrays survive in both.
    for (const char* caller : {"ma48ag", "ma48bg"}) {
        SCOPED_TRACE(caller);
        services::resetRunContext();
        startRun();
        makeArrays(400, 500, 600);
        ErrMsg err;
        std::int32_t compress = -1;
        {
            FailAllocations fail(1000);
            pqsvramnz(caller, "3", true, 1000, compress, err);
        }
        expectSizes(400, 500, 600);
        expectContentsKept();
        if (std::string(caller) == "ma48ag") {
            ASSERT_FALSE(err.isError()) << err.text();
            EXPECT_EQ(compress, 1);
            EXPECT_EQ(services::trimmedView(services::zvbas1().compressma48a), "yes");
            EXPECT_TRUE(terminalHas(" %%INFORMATION. Could not increase MMNZ etc because")) << terminalText();
            EXPECT_TRUE(terminalHas("     of insufficient memory."));
            EXPECT_TRUE(terminalHas("  Instead turning on compression within MA48AG and"));
        } else {
            EXPECT_EQ(services::trimmedView(err.text()), "E-Insufficient memory");
            EXPECT_EQ(services::trimmedView(services::zvbas1().compressma48a), "no");
        }
        EXPECT_EQ(pqmnz().numnwalnz, 0);
        // The first tries of the shrinking restarts count as first tries.
        EXPECT_GT(pqmnz().numtry1fails, 1);
        EXPECT_EQ(pqmnz().numtry2fails, 1);
    }
}

TEST_F(NzArraysTest, EarlySwitchToCompression)
{
    makeArrays(100, 100, 100);
    // Setting the count by hand stands in for four earlier growths. With it, "ma48ag" turns to
    // compression although there is room for 200 entries.
    pqmnz().numnwalnz = 4;
    ErrMsg err;
    std::int32_t compress = -1;
    pqsvramnz("ma48ag", "3", true, 200, compress, err);
    ASSERT_FALSE(err.isError());
    EXPECT_EQ(compress, 1);
    expectSizes(100, 100, 100);
    EXPECT_TRUE(terminalHas(" %%INFORMATION. Have increased MMNZ etc a few times before. So,")) << terminalText();
    EXPECT_TRUE(terminalHas("     instead of increasing MMNZ etc,"));
    EXPECT_TRUE(terminalHas("    are turning on compression within MA48AG and"));

    // The refactorisation grows as usual.
    services::assign(services::zvbas1().compressma48a, "no");
    // The same count does not hold back "ma48bg": 200 becomes 250 with the enlargement, and "fr"
    // leaves EQCOL at 100.
    pqsvramnz("ma48bg", "fr", true, 200, compress, err);
    ASSERT_FALSE(err.isError());
    EXPECT_EQ(compress, 0);
    expectSizes(250, 250, 100);
    expectContentsKept();
    // Five and not six: the switch to compression above was not counted as a growth.
    EXPECT_EQ(pqmnz().numnwalnz, 5);
}

TEST_F(NzArraysTest, ShrinkingTriesTowardsTheMinimum)
{
    // Room for the growth to 1050 entries each, no more.
    makeArrays(500, 500, 500);
    // The estimate is 6600 bytes: three arrays, 4 bytes an entry, 550 entries more in each.
    // Growing from 500 to 1100 needs 7200 bytes and to 1066 needs 6792, so both fail, which are
    // the two first-try failures counted below. Growing to 1033 needs 6396 and fits.
    setNzMemoryEstimateForTesting(3 * 4 * (1050 - 500));
    ErrMsg err;
    std::int32_t compress = -1;
    pqsvramnz("ma48ag", "3", true, 1000, compress, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(compress, 0);
    EXPECT_TRUE(terminalHas(" [Trying 1100 failed. Trying smaller values.]")) << terminalText();
    EXPECT_TRUE(terminalHas("  [PQSVRAMNZ. Trying MMNZ=1066, MMNZ1=1066, MMNZ2=1066.]")) << terminalText();
    EXPECT_TRUE(terminalHas("  [PQSVRAMNZ. Trying MMNZ=1033, MMNZ1=1033, MMNZ2=1033.]")) << terminalText();
    EXPECT_TRUE(terminalHas("  [PQSVRAMNZ. Trying (to be used) MMNZ=1027")) << terminalText();
    expectSizes(1027, 1027, 1027);
    expectContentsKept();
    EXPECT_EQ(pqmnz().numtry1fails, 2);
    EXPECT_EQ(pqmnz().numtry2fails, 1);
    EXPECT_EQ(pqmnz().numtry3fails, 0);

    // No room at all: the tries shrink until the one before the last asks
    // for the minimum; the last is then not made.
    services::resetRunContext();
    startRun();
    makeArrays(500, 500, 500);
    // Lowered only after the arrays are built, so that it bears on the growth alone.
    setNzMemoryEstimateForTesting(0);
    pqsvramnz("ma48ag", "3", true, 1000, compress, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(compress, 1);
    EXPECT_GT(count("Trying smaller values"), 3);
    EXPECT_EQ(count("Trying MMNZ=1000,"), 1) << terminalText();
    expectSizes(500, 500, 500);
    expectContentsKept();
}

TEST_F(NzArraysTest, ColumnArrayShrunk)
{
    makeArrays(100, 100, 300);
    ErrMsg err;
    pqsvraeqcol(120, err);
    ASSERT_FALSE(err.isError());
    EXPECT_TRUE(terminalHas("  [PQSVRAEQCOL. Reallocating MMNZ2 from 300 down to 120.]")) << terminalText();
    expectSizes(100, 100, 120);
    // The saved copy still has 300 entries and would fail the size check, so it is cut to the part
    // that must survive.
    col_.resize(120);
    expectContentsKept();
    // pqsvraeqcol only shrinks: one entry more than the present 120 is refused and the array is
    // left as it is.
    pqsvraeqcol(121, err);
    EXPECT_EQ(services::trimmedView(err.text()), "E-NewValue,DimOrig problem");
    expectSizes(100, 100, 120);
}

// The entries an array gains read zero, whatever its memory held before:
// the LU file writes every entry up to its count, and some the factors
// never set.
TEST(NzArray, EntriesGainedReadZero)
{
    NzArray<std::int32_t> a;
    ASSERT_TRUE(a.resize(64));
    for (std::int32_t i = 1; i <= 64; ++i) EXPECT_EQ(a(i), 0) << i;
    // A nonzero pattern makes leftovers visible: entries 9 to 64 are given up by the shrink to 8
    // and must read zero, not this value, after the growth to 4096.
    for (std::int32_t i = 1; i <= 64; ++i) a(i) = 0x5a5a5a5a;
    ASSERT_TRUE(a.resize(8));
    ASSERT_TRUE(a.resize(4096));
    for (std::int32_t i = 1; i <= 8; ++i) EXPECT_EQ(a(i), 0x5a5a5a5a) << i;
    for (std::int32_t i = 9; i <= 4096; ++i) ASSERT_EQ(a(i), 0) << i;
    // Shrunk and grown again by steps within a page, across pages and by
    // many pages, each time over entries written before: the kept ones
    // keep their values, the gained ones read zero.
    NzArray<float> v;
    std::int32_t kept = 0;
    // With 4-byte entries, 1024 of them fill 4096 bytes, so the sizes around it fall just below,
    // on and just above that boundary. The list also holds a resize to the same size and one to
    // zero, after which nothing is kept.
    for (const std::int32_t n : {1000, 3, 1027, 1024, 1025, 70000, 1023, 1023, 0, 5, 300000, 299999, 300001}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(v.resize(n));
        EXPECT_EQ(v.size(), n);
        // ASSERT stops at the first wrong entry instead of reporting up to 300001 of them.
        for (std::int32_t i = 1; i <= std::min(kept, n); ++i) ASSERT_EQ(v(i), static_cast<float>(i)) << i;
        for (std::int32_t i = kept + 1; i <= n; ++i) ASSERT_EQ(v(i), 0.0f) << i;
        // Each entry holds its own index, so a value moved to another place shows up as well as a
        // lost one. Floats represent whole numbers of this size exactly.
        for (std::int32_t i = 1; i <= n; ++i) v(i) = static_cast<float>(i);
        kept = n;
    }
    v.release();
    EXPECT_FALSE(v.allocated());
    // After a release nothing counts as kept, so all 2000 entries must read zero although the
    // array held larger contents before.
    ASSERT_TRUE(v.resize(2000));
    for (std::int32_t i = 1; i <= 2000; ++i) ASSERT_EQ(v(i), 0.0f) << i;
}

}  // namespace
}  // namespace linear
