/*
 * Checks the arithmetic of extrapolation, from a single pair of reals up to the record kept over a
 * run. The first tests cover pqnfa, which counts the figures two reals agree in; pqtds uses such
 * counts to grade three solutions with a code, and the value pqrex1 returns follows that grade.
 * The last tests combine codes over subintervals and write them into a short text record. The
 * fixture tests share state outside their objects, namely the floating-point exception flags, the
 * warning count, the debug switches and the run's tables, so setup starts a run and clears the
 * flags.
 */
#include "multistep/extrapolate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using multistep::combineAgreementCodes;
using multistep::Grade;
using multistep::pqnfa;
using multistep::pqrex1;
using multistep::pqtds;
using services::ErrMsg;

class ExtrapolateTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The exception flags belong to the thread and not to the run. One left raised by an
        // earlier test would look like a pending exception to pqtds, which then does not report an
        // overflow of its own.
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    void TearDown() override
    {
        // Some tests raise flags on purpose or by overflowing, and these must not reach the next
        // test.
        std::feclearexcept(FE_ALL_EXCEPT);
        RunFixture::TearDown();
    }

    // The count runs on through the run, so a test takes it before the call and checks the
    // increase.
    static std::int32_t warnings()
    {
        std::int32_t n = 0;
        services::zvwrn("hm", n);
        return n;
    }
};

// ---- pqnfa ----

struct FigureCase {
    const char* name;
    float a;
    float b;
    // This is also the upper limit of the count: 1 and 1.00001 agree in five figures, but give 3
    // when only 3 are asked for.
    std::int32_t nfig;
    std::int32_t expected;
};
// GoogleTest finds this function by argument-dependent lookup and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class PqnfaTable : public ExtrapolateTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(PqnfaTable, CountsTheFiguresInWhichTwoRealsAgree)
{
    const FigureCase& c = GetParam();
    // No case expects -5, so a call that left the count unset would fail.
    std::int32_t nf = -5;
    ErrMsg err;
    pqnfa(c.a, c.b, c.nfig, nf, err);
    EXPECT_OK(err);
    EXPECT_EQ(nf, c.expected);
}

// The expected counts fit a difference scaled by the power of ten that brings b between 1 and 10,
// with limits 0.5, 0.05, 0.005 and so on for one, two, three figures. 1 and 1.00001 differ by
// about 0.00001, which is below 0.00005 but not below 0.000005, hence 5. Zero and 0.5 scale to a
// difference of 5, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PqnfaTable,
    ::testing::Values(FigureCase{"HundredAndHundredOne", 100.0f, 101.0f, 6, 2},   // k = -2, E' = 0.01 < 0.05
                      FigureCase{"HalfAgainstZeroIsNotBelowFive", 0.0f, 0.5f, 6, 0},
                      FigureCase{"TwoAndFiveByTheScaledError", 2.0f, 5.0f, 6, 0},
                      FigureCase{"TwoAndMinusFiveByTheMagnitude", 2.0f, -5.0f, 6, 0},
                      FigureCase{"EqualValuesGiveAll", 3.0f, 3.0f, 6, 6},
                      FigureCase{"BothZeroAreEqual", 0.0f, 0.0f, 6, 6},
                      FigureCase{"ZeroBMeasuresOnA", 1.0e-30f, 0.0f, 6, 0},
                      FigureCase{"WithinHalfAUnitOfTheLastFigure", 1.0f, 1.0000001f, 6, 6},
                      FigureCase{"FiveFigures", 1.0f, 1.00001f, 6, 5},
                      FigureCase{"SmallMagnitudesScaleUp", 2.0e-30f, 2.01e-30f, 6, 2},
                      FigureCase{"FewerFiguresAsked", 1.0f, 1.00001f, 3, 3},
                      FigureCase{"NotANumberAgreesInNothing", std::numeric_limits<float>::quiet_NaN(), 1.0f, 6, 0}));

TEST_F(ExtrapolateTest, PqnfaWarnsOnceAboutAnInfiniteMagnitude)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::int32_t before = warnings();
    std::int32_t nf = -5;
    ErrMsg err;
    pqnfa(nan, inf, 6, nf, err);
    EXPECT_EQ(nf, 0);
    EXPECT_EQ(err.trimmed(), "W-Implied floating point overflow detected in routinePQNFA");
    EXPECT_TRUE(terminalHas("%%Warning. Implied floating point overflow detected while extrapolating."));
    EXPECT_EQ(warnings(), before + 1);

    clearOutput();
    pqnfa(nan, inf, 6, nf, err);   // the message keeps the warning: not again
    EXPECT_EQ(nf, 0);
    EXPECT_FALSE(terminalHas("Implied floating point"));
    EXPECT_EQ(warnings(), before + 1);
}

// ---- pqtds ----

struct GradeCase {
    const char* name;
    // The numbers of steps decide how fast the differences between the solutions should shrink, so
    // the same three values can grade differently with other steps.
    std::int32_t s1, s2, s3;
    float x1, x2, x3;
    // Zero means that no accuracy is required. The solutions 2, 1.5 and 1.2501 reach four figures:
    // with 3 required they earn code 4, with 0 they are graded by their differences and get code
    // 7.
    std::int32_t reqf;
    // With 'p' xfigs is counted on the implied levels: 2, 1.5 and 1.125 then have two figures
    // instead of none, while code and figs stay the same.
    char kind;
    // In the table figs is -1 for codes 5 and 6, whose solutions are all tiny; the accuracy record
    // later counts that as full accuracy.
    std::int32_t code, figs, xfigs;
};
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class PqtdsTable : public ExtrapolateTest, public ::testing::WithParamInterface<GradeCase> {};

// For values neither very close together nor near zero, the code follows the ratio of the second
// difference to the first. Against the predicted 0.5, a ratio of 0.48 (101, 100.5, 100.26) gives 7
// and 0.75 gives 8, or 11 if no figures agree. From 10 and 12, a third value of 13.75 has ratio
// 0.875 and gives 11, 15 has 1.5 and gives 12, 17 has 2.5 and gives 13. The ratios -0.75, -1.5 and
// -2.5 give 16, 17 and 18.
TEST_P(PqtdsTable, GradesThreeSolutions)
{
    const GradeCase& c = GetParam();
    Grade g;
    ErrMsg err;
    pqtds(3, c.s1, c.s2, c.s3, c.x1, c.x2, c.x3, "euler ", 6, c.reqf, g, c.kind, err);
    EXPECT_OK(err);
    EXPECT_EQ(g.code, c.code);
    EXPECT_EQ(g.figs, c.figs);
    EXPECT_EQ(g.xfigs, c.xfigs);
}

// Euler with steps 1, 2 and 4: the predicted ratio of the differences is
// 1/2, and values of the form X + K/a extrapolate exactly to X.
INSTANTIATE_TEST_SUITE_P(
    Codes, PqtdsTable,
    ::testing::Values(
        GradeCase{"C3OnALineInOneOverA", 1, 2, 4, 2.0f, 1.5f, 1.25f, 0, ' ', 3, 6, 6},
        GradeCase{"C3AllZero", 1, 2, 4, 0.0f, 0.0f, 0.0f, 0, ' ', 3, 6, 6},
        GradeCase{"C4RequiredFigures", 1, 2, 4, 2.0f, 1.5f, 1.2501f, 3, ' ', 4, 4, 4},
        GradeCase{"C7WhenNoFiguresRequired", 1, 2, 4, 2.0f, 1.5f, 1.2501f, 0, ' ', 7, 4, 4},
        GradeCase{"C5BelowOneE8", 1, 2, 4, 1.0e-9f, -5.0e-9f, 3.0e-9f, 0, ' ', 5, -1, 6},
        GradeCase{"C6BelowOneE5", 1, 2, 4, 1.0e-6f, -5.0e-6f, 3.0e-6f, 0, ' ', 6, -1, 6},
        GradeCase{"C7ShrinkingDownward", 1, 2, 4, 101.0f, 100.5f, 100.26f, 0, ' ', 7, 4, 4},
        GradeCase{"C7ShrinkingUpward", 1, 2, 4, 99.0f, 99.5f, 99.74f, 0, ' ', 7, 3, 3},
        GradeCase{"C8WiderBandDownward", 1, 2, 4, 101.0f, 100.5f, 100.125f, 0, ' ', 8, 2, 2},
        GradeCase{"C8WiderBandUpward", 1, 2, 4, 99.0f, 99.5f, 99.875f, 0, ' ', 8, 3, 3},
        GradeCase{"C11FromC8WithoutFigures", 1, 2, 4, 2.0f, 1.5f, 1.125f, 0, ' ', 11, 0, 0},
        GradeCase{"C11XfigsOnImpliedLevels", 1, 2, 4, 2.0f, 1.5f, 1.125f, 0, 'p', 11, 0, 2},
        GradeCase{"C9VeryClose", 1, 2, 4, 1.0f, 1.00001f, 1.00003f, 0, ' ', 9, 5, 5},
        GradeCase{"C10NearZero", 1, 2, 4, 2.0e-5f, 5.0e-5f, 9.0e-5f, 0, ' ', 10, 0, 5},
        GradeCase{"C11Converging", 1, 2, 4, 10.0f, 12.0f, 13.75f, 0, ' ', 11, 1, 1},
        GradeCase{"C12MayDiverge", 1, 2, 4, 10.0f, 12.0f, 15.0f, 0, ' ', 12, 1, 1},
        GradeCase{"C13Diverging", 1, 2, 4, 10.0f, 12.0f, 17.0f, 0, ' ', 13, 0, 0},
        GradeCase{"C13FirstDifferenceZero", 1, 2, 4, 1.0f, 1.0f, 1.5f, 0, ' ', 13, 0, 0},
        GradeCase{"C14OscillatingVeryClose", 1, 2, 4, 1.00002f, 1.00003f, 1.00001f, 0, ' ', 14, 5, 3},
        GradeCase{"C15OscillatingNearZero", 1, 2, 4, 2.0e-5f, 5.0e-5f, 1.0e-5f, 0, ' ', 15, 0, 5},
        GradeCase{"C16OscillatingConverging", 1, 2, 4, 10.0f, 12.0f, 10.5f, 0, ' ', 16, 1, 0},
        GradeCase{"C17OscillatingMayDiverge", 1, 2, 4, 10.0f, 12.0f, 9.0f, 0, ' ', 17, 0, 0},
        GradeCase{"C18OscillatingDiverging", 1, 2, 4, 10.0f, 12.0f, 7.0f, 0, ' ', 18, 0, 0}));

TEST_F(ExtrapolateTest, PqtdsUsesTheSquaredStepsForGragg)
{
    // 1 + 1/s^2 for steps 2, 4, 8 lies on a line in 1/a for Gragg only.
    Grade g;
    ErrMsg err;
    // The squares are 4, 16 and 64, so the pairwise extrapolations are (16 x 1.0625 - 4 x 1.25) /
    // 12 = 1 and (64 x 1.015625 - 16 x 1.0625) / 48 = 1, in full agreement.
    pqtds(3, 2, 4, 8, 1.25f, 1.0625f, 1.015625f, "gragg ", 6, 0, g, ' ', err);
    EXPECT_OK(err);
    EXPECT_EQ(g.code, 3);
    // With unsquared steps the same values extrapolate to 0.875 and 0.96875, which no longer
    // agree.
    pqtds(3, 2, 4, 8, 1.25f, 1.0625f, 1.015625f, "euler ", 6, 0, g, ' ', err);
    EXPECT_NE(g.code, 3);
}

TEST_F(ExtrapolateTest, PqtdsTakesOnlyThreeSolutions)
{
    Grade g;
    // A grade left from earlier work: the refusal has to replace it by -1, so that a caller cannot
    // take it for a result.
    g.code = 7;
    ErrMsg err;
    pqtds(2, 1, 2, 4, 1.0f, 1.0f, 1.0f, "euler ", 6, 0, g, ' ', err);
    EXPECT_EQ(err.trimmed(), "E-Not implemented");
    EXPECT_EQ(g.code, -1);
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

TEST_F(ExtrapolateTest, PqtdsReportsAnOverflowRaisedWhileCounting)
{
    // The pairwise extrapolations are 3E38 and -3E38: their difference
    // overflows inside the count, not before it.
    Grade g;
    ErrMsg err;
    // Steps 2 and 1 give 2 x 1.5E38 - 0, steps 3 and 2 give 3 x 0 - 2 x 1.5E38. Each fits single
    // precision, whose largest value is about 3.4E38, but their difference of 6E38 does not.
    pqtds(3, 1, 2, 3, 0.0f, 1.5e38f, 0.0f, "euler ", 6, 0, g, ' ', err);
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problems in PQNFA");
    EXPECT_EQ(g.code, -1);
    EXPECT_TRUE(terminalHas(R"(%% Has been arithmetic problems in PQNFA. PRBDSC="arithmetic overflow")"));
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "the flags are read, not cleared";
}

TEST_F(ExtrapolateTest, PqtdsLeavesPendingExceptionsToTheirOwner)
{
    // The same solutions as in the test before, but with the overflow flag already up. The flag
    // then cannot be put down to the count, so the call succeeds, still grades, and leaves both
    // flags raised.
    std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO);
    Grade g;
    ErrMsg err;
    pqtds(3, 1, 2, 3, 0.0f, 1.5e38f, 0.0f, "euler ", 6, 0, g, ' ', err);
    EXPECT_OK(err);
    EXPECT_GE(g.code, 3);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
}

// ---- pqrex1 ----

class Pqrex1Test : public ExtrapolateTest {
protected:
    // The method is stored as six characters, so shorter names are padded with blanks.
    void method(const char* m) { tables::hsinc1().method = services::padded(m, 6); }
    // The start value is what the result variable holds before the call, which lets a test tell an
    // untouched result from a computed one.
    double extrapolate(std::int32_t n, std::array<std::int32_t, 3> steps, double x1, double x2, double x3,
                       double start = -7.0)
    {
        double xext = start;
        ErrMsg err;
        pqrex1(n, steps, x1, x2, x3, xext, err);
        EXPECT_OK(err);
        return xext;
    }
    void SetUp() override
    {
        ExtrapolateTest::SetUp();
        tables::hsinc1().machf = 6;
        tables::hsinc1().reqf = 0;
        method("euler");
    }
};

TEST_F(Pqrex1Test, TwoPointExtrapolationByMethod)
{
    // Euler weights by the steps: (4 x 1.5 - 2 x 1) / 2 = 2.
    EXPECT_DOUBLE_EQ(extrapolate(2, {2, 4, 0}, 1.0, 1.5, 0.0), 2.0);
    method("gragg");
    // Gragg and the midpoint method weight by the squared steps 4 and 16, which brings the result
    // down to 1.6667.
    EXPECT_DOUBLE_EQ(extrapolate(2, {2, 4, 0}, 1.0, 1.5, 0.0), 16.0 / 12.0 * 1.5 - 4.0 / 12.0 * 1.0);
    method("midpt");
    EXPECT_NEAR(extrapolate(2, {2, 4, 0}, 1.0, 1.5, 0.0), 1.6666666666666667, 1e-15);
}

TEST_F(Pqrex1Test, OneSolutionLeavesTheValueAlone)
{
    // A single solution gives nothing to extrapolate from, so the caller's value stays and the
    // caller must have set it.
    EXPECT_EQ(extrapolate(1, {2, 0, 0}, 1.0, 0.0, 0.0, 42.5), 42.5);
}

TEST_F(Pqrex1Test, ThreePointExtrapolationOfUsableSolutions)
{
    // (2 x 2 - 12 x 1.5 + 16 x 1.25) / 6 = 1.
    EXPECT_DOUBLE_EQ(extrapolate(3, {1, 2, 4}, 2.0, 1.5, 1.25), 1.0);   // code 3
}

// What pqrex1 returns for a grade: the three-point extrapolation, the mean
// of the solutions or the last solution.
enum class Taken { Extrapolated, Mean, Last };

TEST_F(Pqrex1Test, FallsBackWhereTheGradeSaysUnlessADebugSwitchKeepsIt)
{
    struct Solutions {
        const char* grade;
        double x1, x2, x3;
    };
    // Euler with steps 1, 2, 4: (2 X1 - 12 X2 + 16 X3) / 6.
    const Solutions code11{"11: 5 + 3/a + 2/a^2 converges, not as predicted", 10.0, 7.0, 5.875};
    const Solutions code12{"12: differences growing", 10.0, 12.0, 15.0};
    const Solutions code9{"9: very close together", 1.0, double(1.00001f), double(1.00003f)};
    const Solutions code16{"16: oscillating, converging", 10.0, 12.0, 10.5};
    struct Row {
        int debugSwitch;
        const Solutions* s;
        Taken taken;
    };
    // Switch 194 keeps the extrapolation for the three codes tried with it, 195 only for code 12,
    // and 196 for codes 11 and 16 but not 12. The alternatives lie far apart compared with the
    // tolerance: code 11 has 5 extrapolated against 5.875 as last solution, code 12 about 19.33
    // against 15.
    const std::array<Row, 13> rows{{{0, &code11, Taken::Last},         {0, &code12, Taken::Last},
                                    {0, &code9, Taken::Mean},          {0, &code16, Taken::Last},
                                    {194, &code11, Taken::Extrapolated}, {194, &code12, Taken::Extrapolated},
                                    {194, &code9, Taken::Extrapolated},  {195, &code11, Taken::Last},
                                    {195, &code12, Taken::Extrapolated}, {195, &code9, Taken::Mean},
                                    {196, &code11, Taken::Extrapolated}, {196, &code16, Taken::Extrapolated},
                                    {196, &code12, Taken::Last}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("switch ") + std::to_string(r.debugSwitch) + ", code " + r.s->grade);
        // The switches outlive the call, so they are all reset for each row; otherwise 194 would
        // still act in the rows for 195 and 196.
        services::pqdebg() = {};
        if (r.debugSwitch != 0) services::pqdebg()(r.debugSwitch) = 1;
        const Solutions& s = *r.s;
        const double expected = r.taken == Taken::Last   ? s.x3
                                : r.taken == Taken::Mean ? (s.x1 + s.x2 + s.x3) / 3.0
                                                         : (2.0 * s.x1 - 12.0 * s.x2 + 16.0 * s.x3) / 6.0;
        EXPECT_NEAR(extrapolate(3, {1, 2, 4}, s.x1, s.x2, s.x3), expected, 1e-12);
    }
}

// ---- code combination and accuracy records ----

TEST(AgreementCodes, CombineOverSubintervals)
{
    struct Row {
        std::int32_t p, c, expected;
    };
    // The result is not simply the larger code. 3 with 5 gives 7, which is worse than both, and 9
    // with 4 gives 8. 9 with 10 gives the lower code 9, and a mix of 9 and 15 gives 14. Where both
    // orders of a pair are listed, they give the same result.
    for (const Row& r : {Row{3, 5, 7}, Row{5, 3, 7}, Row{4, 5, 7}, Row{4, 6, 8}, Row{6, 3, 8}, Row{3, 4, 4},
                         Row{5, 6, 6}, Row{3, 3, 3}, Row{9, 4, 8}, Row{4, 9, 8}, Row{14, 2, 8}, Row{8, 15, 8},
                         Row{9, 10, 9}, Row{10, 9, 9}, Row{10, 14, 14}, Row{14, 10, 14}, Row{9, 15, 14},
                         Row{14, 15, 14}, Row{15, 9, 14}, Row{15, 14, 14}, Row{15, 15, 15}, Row{9, 9, 9},
                         Row{11, 16, 16}, Row{7, 3, 7}, Row{18, 1, 18}, Row{12, 10, 12}}) {
        EXPECT_EQ(combineAgreementCodes(r.p, r.c), r.expected) << r.p << " then " << r.c;
    }
}

TEST(AgreementCodes, TableOfTagsAndMeanings)
{
    EXPECT_EQ(multistep::agreementTag(1), "EMA");
    EXPECT_EQ(multistep::agreementTag(5), "C0 ");
    EXPECT_EQ(multistep::agreementTag(18), "OD!");
    EXPECT_EQ(multistep::agreementMeaning(3), "Three extrapolations equal to machine accuracy ");
    // The trailing blank in the text above belongs to it: meanings are padded to a fixed width.
    for (int code = 1; code <= 18; ++code) EXPECT_EQ(multistep::agreementMeaning(code).size(), 47u);
}

TEST(AccuracyRecords, RunOverSubintervals)
{
    // The six characters are three pairs: figs, xfigs and code, each before and after the latest
    // subinterval. A code is stored as the character '0' + code, so 16 becomes '@' and 12 becomes
    // '<'.
    std::string record(6, ' ');
    multistep::updateAccuracyRecord(record, 1, 6, Grade{3, 6, 6});
    EXPECT_EQ(record, "666633");
    // The figs of -1 enters as 6, and codes 3 and 5 combine to 7 while the earlier 3 moves to the
    // fifth place.
    multistep::updateAccuracyRecord(record, 2, 6, Grade{5, -1, 6});
    EXPECT_EQ(record, "666637");
    multistep::updateAccuracyRecord(record, 3, 6, Grade{16, 2, 3});
    EXPECT_EQ(record, "62637@");   // codes beyond 9 follow "9" in the character set

    // Subinterval 1 starts the record afresh whatever it held: the earlier figures count as 6 and
    // the code fills both of its places.
    multistep::updateAccuracyRecord(record, 1, 6, Grade{6, -1, 6});
    EXPECT_EQ(record, "666666");
    multistep::updateAccuracyRecord(record, 1, 6, Grade{12, 1, 0});
    EXPECT_EQ(record, "6160<<");
}

}  // namespace
