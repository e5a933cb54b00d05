// ombrel's formula routines on small hand-made storage: exact single
// precision results, the two division rules, the first-failure record,
// writes through mappings and fixed elements, and the stride checks.
#include "programs/ombrel/routines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/ombrel/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Routine = void (*)(int, char, ErrMsg&);

constexpr int kSets = 62;
constexpr int kSubsets = 74;
constexpr int kSlots = 8;   // mapping slots per subset

bool negativeZero(float x) { return x == 0.0f && std::signbit(x); }
bool positiveZero(float x) { return x == 0.0f && !std::signbit(x); }

// Every set of size 2, except the stride sets at the extents the arrays
// are declared with; every subset maps its small set (set 1) onto the
// positions 1, 2, ... of its big set until a test says otherwise.
class OmbrelRoutines : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        std::vector<std::int32_t> sizes(kSets, 2);
        sizes[16 - 1] = 3;
        sizes[17 - 1] = 3;
        driver::testing::installShapeModel(ombrel::shapeTable(), sizes);
        blocks::pqincf() = {1, 0.0f};
        blocks::pqbas1().ispqprog = 1;   // the arithmetic-error report is the main program's
        // The report names each recorded index's element: "e" and the position.
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        ErrMsg err;
        tables::allss("p", kSubsets, err);
        tables::allssm("p", kSubsets * kSlots + 1, err);
        ASSERT_OK(err);
        for (int s = 1; s <= kSubsets; ++s) map(s, {1, 2});
        auto& r = tables::hsinc5();
        for (int c = 1; c <= ombrel::kNumCoefficients; ++c) ombrel::storage().ssal1c(c, r.mmnst, r.ssz, err);
        ASSERT_OK(err);
        auto& h1 = tables::hsinc1();
        h1.zdzval = 0.0f;
        h1.ndzval = 0.0f;
        h1.echo1 = false;
        openStatements(64);
    }

    // Subset s maps position p of its small set to positions[p - 1].
    static void map(int s, std::initializer_list<std::int32_t> positions)
    {
        auto& r = tables::hsinc5();
        r.ssltsn(s) = 1;
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }

    // `groups` formula statements of one record each on the statement unit.
    void openStatements(int groups)
    {
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < groups; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("ombrel.axs");
        ASSERT_TRUE(b.write(path));
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    ErrMsg run(Routine f)
    {
        ErrMsg err;
        f(unit_, 'y', err);
        return err;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return ombrel::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    static void fill(int csno, float v)
    {
        auto& a = ombrel::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = v;
    }

    // The routine stopped with the zero-by-zero report.  (The report goes on
    // to show the statement's expression from records these tests do not
    // write, so the message is that reading's error.)
    bool zeroByZeroStopped(Routine f)
    {
        const std::size_t from = terminal().size();
        return run(f).isError() && saidSince(from, "Division of zero by zero when this is not allowed.");
    }

    // A line written since line `from` holds `piece`.
    bool saidSince(std::size_t from, const std::string& piece) const
    {
        for (std::size_t k = from; k < terminal().size(); ++k)
            if (terminal()[k].find(piece) != std::string::npos) return true;
        return false;
    }

    int unit_ = 0;
};

// ---- National accounts ----------------------------------------------------

TEST_F(OmbrelRoutines, NationalAccountCopiesAndSumsKeepTheirSigns)
{
    // VPA over one commodity: -0 + -0 is -0, PRIVEXP's sum from +0 is +0.
    tables::hsinc5().ssz(2) = 1;
    c(6, 1, 1) = -0.0f;
    c(7, 1, 1) = -0.0f;
    ASSERT_OK(run(ombrel::s00001));
    ASSERT_OK(run(ombrel::s00002));
    EXPECT_TRUE(negativeZero(c(24, 1, 1)));
    EXPECT_TRUE(positiveZero(c(25, 1)));

    // GDPEXP(r,5) = -VIMPORTS(r): no imports give -0.
    c(32, 1) = 0.0f;
    c(32, 2) = 7.5f;
    ASSERT_OK(run(ombrel::s00016));
    EXPECT_TRUE(negativeZero(c(33, 1, 5)));
    EXPECT_EQ(c(33, 2, 5), -7.5f);
}

TEST_F(OmbrelRoutines, NetTaxesAddEachDifferenceToTheRunningTotal)
{
    // T1 = SUM(g: VOM - VOA): (1 + 1e8) - 1e8 is 0 in single precision,
    // where 1 + (1e8 - 1e8) would be 1.
    c(36, 1, 1) = 1.0f;
    c(36, 2, 1) = 1.0e8f;
    c(27, 2, 1) = 1.0e8f;
    ASSERT_OK(run(ombrel::s00023));
    EXPECT_EQ(c(37, 1), 0.0f);

    // Each of the ten terms reaches NETAXES with its sign.
    fill(36, 0.0f);
    fill(27, 0.0f);
    c(36, 1, 2) = 1.0f;           // T1: VOM
    c(26, 1, 1, 2) = 2.0f;        // T2: VFA at map5(1) = 1
    c(6, 2, 2) = 4.0f;            // T3
    c(18, 1, 2) = 8.0f;           // T4, subtracted
    c(8, 1, 2) = 16.0f;           // T5
    c(20, 2, 2) = 32.0f;          // T6, subtracted
    c(4, 1, 2, 2) = 64.0f;        // T7
    c(16, 2, 1, 2) = 128.0f;      // T8, subtracted
    c(22, 1, 2, 1) = 256.0f;      // T9 over the last index
    c(23, 2, 1, 2) = 512.0f;      // T10 over the middle index, subtracted
    ASSERT_OK(run(ombrel::s00023));
    EXPECT_EQ(c(37, 2), 1.0f + 2 + 4 - 8 + 16 - 32 + 64 - 128 + 256 - 512);
}

TEST_F(OmbrelRoutines, ExportsTakeEachMarginGoodsSummandLeftToRight)
{
    // SUM(m: exports(m) + margins(m)) as (t + exports) + margins: with
    // t = 1e8, 4 and 4 are each lost to rounding, where 8 would not be.
    tables::hsinc5().ssz(4) = 0;
    c(22, 1, 1, 1) = 1.0e8f;
    c(22, 2, 1, 1) = 4.0f;
    c(13, 2, 1) = 4.0f;
    ASSERT_OK(run(ombrel::s00010));
    EXPECT_EQ(c(31, 1), 1.0e8f);
}

TEST_F(OmbrelRoutines, PartsWrittenThroughMappingsLeaveTheOtherElements)
{
    // VFA(map5(e),j,r) = c00002: with subset 5 mapping set 6 to {2, 1}.
    map(5, {2, 1});
    fill(26, 9.0f);
    c(2, 1, 1, 1) = 3.0f;
    c(2, 2, 1, 1) = 4.0f;
    tables::hsinc5().ssz(6) = 1;   // one endowment only: VFA(1,..) keeps its value
    ASSERT_OK(run(ombrel::s00003));
    EXPECT_EQ(c(26, 2, 1, 1), 3.0f);
    EXPECT_EQ(c(26, 1, 1, 1), 9.0f);

    // OUTDISP(map1(m),2,r) = c00013(m,r) at the margin goods only.
    map(1, {2});
    tables::hsinc5().ssz(3) = 1;
    fill(45, 5.0f);
    c(13, 1, 1) = 6.0f;
    ASSERT_OK(run(ombrel::s00041));
    EXPECT_EQ(c(45, 2, 2, 1), 6.0f);
    EXPECT_EQ(c(45, 1, 2, 1), 5.0f);

    // VOM of a margin good: exports, domestic sales and margins, in order.
    c(12, 2, 1, 1) = 1.0f;
    c(12, 2, 1, 2) = 2.0f;
    c(35, 2, 1) = 4.0f;
    c(13, 1, 1) = 8.0f;
    map(3, {1, 2});
    map(9, {2, 1});
    ASSERT_OK(run(ombrel::s00020));
    EXPECT_EQ(c(36, 1, 1), 15.0f);   // map9(map3(map1(1))) = map9(2) = 1
}

// ---- Division rules -------------------------------------------------------

struct RateCase {
    const char* what;
    float voa, vom, zdzval, ndzval, expected;
    int zeroByZero, nonzeroByZero;
};

TEST_F(OmbrelRoutines, RatesFollowTheZeroDivideRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RateCase cases[] = {
        {"3 over 2", 3.0f, 2.0f, 0.0f, 0.0f, 50.0f, 0, 0},
        {"0 over 0 with zdzval 1", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1, 0},
        {"0 over 0 with zdzval 0", 0.0f, 0.0f, 0.0f, 0.0f, -100.0f, 1, 0},
        {"3 over 0 with ndzval 0", 3.0f, 0.0f, 1.0f, 0.0f, -100.0f, 0, 1},
        {"3 over -0", 3.0f, -0.0f, 1.0f, 2.0f, 100.0f, 0, 1},
        {"NaN over 0", nan, 0.0f, 1.0f, 0.0f, -100.0f, 0, 1},
    };
    tables::hsinc5().ssz(10) = 1;
    tables::hsinc5().ssz(1) = 1;
    tables::hsinc1().echo1 = true;
    for (const RateCase& k : cases) {
        SCOPED_TRACE(k.what);
        tables::hsinc1().zdzval = k.zdzval;
        tables::hsinc1().ndzval = k.ndzval;
        c(27, 1, 1) = k.voa;
        c(36, 1, 1) = k.vom;
        const std::size_t from = terminal().size();
        ASSERT_OK(run(ombrel::s00068));
        EXPECT_EQ(c(53, 1, 1), k.expected);
        EXPECT_EQ(saidSince(from, "Number of ZERO DIVIDED BY ZERO"), k.zeroByZero > 0) << terminalText();
        EXPECT_EQ(saidSince(from, "NONZERO DIVIDED BY ZERO"), k.nonzeroByZero > 0) << terminalText();
    }
    // A NaN divisor is not zero.
    c(27, 1, 1) = 1.0f;
    c(36, 1, 1) = nan;
    ASSERT_OK(run(ombrel::s00068));
    EXPECT_TRUE(std::isnan(c(53, 1, 1)));
}

TEST_F(OmbrelRoutines, StageRatesReadTheirFixedPositions)
{
    // RTFACT = (c00064 at map28(1) / c00064 at map27(1) - 1) * 100.
    map(28, {2});
    map(27, {1});
    c(64, 1, 2, 1, 2) = 3.0f;
    c(64, 1, 2, 1, 1) = 2.0f;
    ASSERT_OK(run(ombrel::s00082));
    EXPECT_EQ(c(71, 1, 2, 1), 50.0f);
    // RTFISCT = (c00004 / c00066 at map32(1) - 1) * 100.
    map(32, {2});
    c(4, 2, 1, 2) = 1.0f;
    c(66, 2, 1, 2, 2) = 4.0f;
    ASSERT_OK(run(ombrel::s00088));
    EXPECT_EQ(c(76, 2, 1, 2), -75.0f);
}

TEST_F(OmbrelRoutines, AnEmptyQuantifierSetLeavesTheCoefficient)
{
    fill(80, 9.0f);
    tables::hsinc5().ssz(36) = 0;
    ASSERT_OK(run(ombrel::s00091));
    EXPECT_EQ(c(80, 1, 1, 1), 9.0f);
    tables::hsinc5().ssz(36) = 2;
    ASSERT_OK(run(ombrel::s00091));
    EXPECT_EQ(c(80, 2, 2, 2), 0.0f);
}

TEST_F(OmbrelRoutines, SufficiencyTakesZdzvalForAZeroDenominator)
{
    tables::hsinc1().zdzval = 0.0f;
    tables::hsinc1().ndzval = 7.0f;
    // c = 1: VOM 0 over (0 + 0 + VDM 0); c = 2: VOM 6 over (1 + 2) + VDM 3.
    c(36, 2, 1) = 0.0f;
    map(3, {1, 2});
    map(9, {2, 1});
    c(36, 1, 1) = 6.0f;
    c(21, 2, 1, 1) = 1.0f;
    c(21, 2, 2, 1) = 2.0f;
    c(35, 2, 1) = 3.0f;
    ASSERT_OK(run(ombrel::s00051));
    EXPECT_EQ(c(49, 1, 1), 0.0f);
    EXPECT_EQ(c(49, 2, 1), 1.0f);
}

TEST_F(OmbrelRoutines, OtpStopsAtAZeroOverZeroAfterFinishingTheLoops)
{
    // Region 1: no output at all; region 2: a nonzero tax over zero output.
    tables::hsinc1().ndzval = 5.0f;
    c(63, 2, 1, 2) = 4.0f;
    const ErrMsg err = run(ombrel::s00089);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("Division of zero by zero when this is not allowed.")) << terminalText();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00089)")) << terminalText();
    EXPECT_EQ(c(78, 1, 1), 1.0f);
    EXPECT_EQ(c(78, 2, 2), 5.0f);   // the loops went on to their end
    EXPECT_EQ(c(78, 1, 2), 1.0f);
    const auto& e = statements::aritherror();
    EXPECT_EQ(e.numActiveInd, 2);
    EXPECT_EQ(services::trimmed(e.errorIndName[0]), "i");
    EXPECT_EQ(e.errorIndSetNo[0], 6);
    EXPECT_EQ(e.errorIndVal[0], 1);
    EXPECT_EQ(services::trimmed(e.errorIndName[1]), "r");
    EXPECT_EQ(e.errorIndSetNo[1], 33);
    EXPECT_EQ(e.errorIndVal[1], 1);
    EXPECT_EQ(e.errorDivNo, 1);
}

TEST_F(OmbrelRoutines, OutputSharesRecordTheFirstFailureInTheirOwnLoopOrder)
{
    // VOM is zero everywhere, so D(r) is 0 for every region; OUTPUT is
    // zero except at j = 1, so the first zero over zero in the order
    // j, r, g (g innermost) is (1, 1, 2) for OUTPUT_PSHR, and in the order
    // g, r, j (j innermost) is (2, 1, 1) for OUTPUT_SHR.
    tables::hsinc1().ndzval = 3.0f;
    c(80, 1, 1, 1) = 1.0f;
    c(80, 1, 2, 1) = 1.0f;
    EXPECT_TRUE(zeroByZeroStopped(ombrel::s00128));
    const auto& e = statements::aritherror();
    ASSERT_EQ(e.numActiveInd, 3);
    EXPECT_EQ((std::vector<int>{e.errorIndVal[0], e.errorIndVal[1], e.errorIndVal[2]}), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ((std::vector<int>{e.errorIndSetNo[0], e.errorIndSetNo[1], e.errorIndSetNo[2]}),
              (std::vector<int>{25, 33, 36}));
    EXPECT_EQ(c(87, 1, 1, 1), 3.0f);
    EXPECT_EQ(c(87, 2, 2, 2), 1.0f);

    EXPECT_TRUE(zeroByZeroStopped(ombrel::s00119));
    EXPECT_EQ((std::vector<int>{e.errorIndVal[0], e.errorIndVal[1], e.errorIndVal[2]}), (std::vector<int>{2, 1, 1}));

    // ENDW_PSHR2 records four indices, g of set 37.
    EXPECT_TRUE(zeroByZeroStopped(ombrel::s00165));
    ASSERT_EQ(e.numActiveInd, 4);
    EXPECT_EQ(services::trimmed(e.errorIndName[0]), "i");
    EXPECT_EQ(e.errorIndSetNo[3], 37);
}

TEST_F(OmbrelRoutines, OutputShareDivisorIsTheSumOfVomOverSectors)
{
    // D(r) = VOM(map9(map12(1)), map22(r)) + VOM(map9(map12(2)), map22(r)).
    map(22, {2, 1});
    c(36, 1, 2) = 1.0f;
    c(36, 2, 2) = 3.0f;
    c(36, 1, 1) = 2.0f;
    c(36, 2, 1) = 2.0f;
    fill(80, 2.0f);
    ASSERT_OK(run(ombrel::s00128));
    EXPECT_EQ(c(87, 2, 1, 2), 0.5f);   // r = 1 reads region 2: 2 / 4
    EXPECT_EQ(c(87, 1, 2, 1), 0.5f);   // r = 2 reads region 1: 2 / 4
}

// ---- Summaries -----------------------------------------------------------

TEST_F(OmbrelRoutines, EndowmentStageSumKeepsTheTermWhereUEqualsT)
{
    // ENDW(i,j,r,map25(t)) = (+0 + c00064(..,t)) - c00064(..,map11(t)):
    // a -0 term gives +0, not -0 - 0 = -0.
    map(11, {2, 1});
    map(25, {2, 1});
    fill(64, 0.0f);
    fill(82, 9.0f);
    c(64, 1, 1, 1, 1) = -0.0f;   // t = 1, map11(1) = 2
    c(64, 2, 1, 1, 2) = 10.0f;   // t = 2 at i = 2
    c(64, 2, 1, 1, 1) = 4.0f;    //   less map11(2) = 1
    ASSERT_OK(run(ombrel::s00111));
    EXPECT_TRUE(positiveZero(c(82, 1, 1, 1, 2)));
    EXPECT_EQ(c(82, 2, 1, 1, 1), 6.0f);

    // t beyond set 24: the sum has no term and is +0.
    tables::hsinc5().ssz(24) = 1;
    map(11, {1, 1});
    fill(82, 9.0f);
    ASSERT_OK(run(ombrel::s00111));
    EXPECT_EQ(c(82, 2, 1, 1, 1), 0.0f);   // t = 2
    EXPECT_EQ(c(82, 1, 1, 1, 2), 0.0f);   // t = 1
}

TEST_F(OmbrelRoutines, InputStagesSumTheFallOfBothStageArrays)
{
    // INPUT(j,r,map40(1)) = SUM(k: c65@39 - c65@41) + SUM(k: c66@39 - c66@41).
    map(39, {1});
    map(41, {2});
    map(40, {2});
    fill(81, 9.0f);
    c(65, 1, 1, 1, 1) = 5.0f;
    c(65, 1, 1, 1, 2) = 1.0f;
    c(65, 2, 1, 1, 1) = 3.0f;
    c(66, 2, 1, 1, 1) = 10.0f;
    c(66, 2, 1, 1, 2) = 2.0f;
    ASSERT_OK(run(ombrel::s00099));
    EXPECT_EQ(c(81, 1, 1, 2), (5.0f - 1.0f + 3.0f) + (10.0f - 2.0f));
    EXPECT_EQ(c(81, 1, 1, 1), 9.0f);

    // INPUT2's combined sum: ((t + a) - b) + c - d, left to right.
    map(72, {1});
    map(35, {1});
    tables::hsinc5().ssz(32) = 1;
    fill(65, 0.0f);
    fill(66, 0.0f);
    c(16, 1, 1, 1) = 1.0e8f;
    c(65, 1, 1, 1, 1) = 1.0e8f;
    c(15, 1, 1, 1) = 1.0f;
    ASSERT_OK(run(ombrel::s00141));
    EXPECT_EQ(c(91, 1, 1, 1), 1.0f);
}

TEST_F(OmbrelRoutines, TrevanCopiesWriteOneBlock)
{
    map(62, {2});
    map(60, {1});
    map(63, {2});
    fill(83, 0.0f);
    fill(82, 0.0f);
    c(82, 2, 1, 2, 1) = 7.0f;   // ENDW(map63(1) = 2, j 1, r 2, g 1)
    c(82, 1, 1, 2, 1) = 5.0f;
    ASSERT_OK(run(ombrel::s00115));
    EXPECT_EQ(c(83, 2, 1, 2, 1, 1), 7.0f);
    const auto& a = ombrel::storage().real(83);
    int nonzero = 0;
    for (std::int64_t k = 0; k < a.size(); ++k) nonzero += a.data()[k] != 0.0f;
    EXPECT_EQ(nonzero, 1);
}

TEST_F(OmbrelRoutines, FixedElementOfAnEmptySmallSetIsAnInternalError)
{
    tables::hsinc5().ssltsn(40) = 47;
    tables::hsinc5().ssz(47) = 0;
    const ErrMsg err = run(ombrel::s00099);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00099)")) << terminalText();
}

// ---- Stride checks --------------------------------------------------------

struct StrideCase {
    Routine routine;
    int set, size;
    const char* message;
};

TEST_F(OmbrelRoutines, StrideSetsMustHaveTheDeclaredExtents)
{
    const StrideCase cases[] = {
        {ombrel::s00030, 14, 3, "E-Set 14 size differs from extent 2 of CURRENTACCT"},
        {ombrel::s00039, 16, 4, "E-Set 16 size differs from extent 3 of OUTDISP"},
        {ombrel::s00040, 16, 2, "E-Set 16 size differs from extent 3 of OUTDISP"},
        {ombrel::s00043, 17, 4, "E-Set 17 size differs from extent 3 of DOMSALESDISP"},
        {ombrel::s00047, 17, 2, "E-Set 17 size differs from extent 3 of IMPSALESDISP"},
        {ombrel::s00053, 19, 3, "E-Set 19 size differs from extent 2 of NVFA"},
        {ombrel::s00062, 19, 1, "E-Set 19 size differs from extent 2 of NVPA"},
        {ombrel::s00067, 19, 3, "E-Set 19 size differs from extent 2 of NVGA"},
    };
    for (const StrideCase& k : cases) {
        SCOPED_TRACE(k.message);
        const std::int32_t before = tables::hsinc5().ssz(k.set);
        tables::hsinc5().ssz(k.set) = k.size;
        fill(45, 9.0f);
        const ErrMsg err = run(k.routine);
        tables::hsinc5().ssz(k.set) = before;
        EXPECT_TRUE(err.isError());
        EXPECT_TRUE(terminalHas(k.message)) << terminalText();
        EXPECT_EQ(c(45, 1, 1, 1), 9.0f);
    }
}

}  // namespace
