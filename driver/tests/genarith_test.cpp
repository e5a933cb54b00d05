// The arithmetic kit of generated formulas: division rules, the integer
// preset, set views and the subset map.
#include "driver/genarith.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

#include "driver/genstorage.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using driver::Divisions;
using services::ErrMsg;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Comparing floats with EXPECT_EQ would fail for two NaNs and would take 0.0 and -0.0 as equal.
// This helper accepts two NaNs as a match and tells the zeros apart by sign.
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)); }

TEST(GenDivisions, RulesGiveTheirValuesAndCounts)
{
    // The two defaults differ from each other and from the 1.0 a refused division gives, so the
    // quotient alone shows which way a case went.
    const float zdz = 0.25f, ndz = -7.0f;
    enum Rule { zeroDivide, strict, noZero, zeroOverZero };
    struct Case {
        Rule rule;
        float a, b;
        float expected;
        int zz, nz, code;
    };
    // The columns are rule, dividend, divisor, quotient, the two counts and the code. No row
    // expects both a count and a code: a division by zero is either counted and given a default,
    // or refused with a code and the quotient 1.0.
    const Case cases[] = {
        {zeroDivide, 0.0f, 0.0f, zdz, 1, 0, 0},
        {zeroDivide, 5.0f, 0.0f, ndz, 0, 1, 0},
        {zeroDivide, 5.0f, -0.0f, ndz, 0, 1, 0},
        {zeroDivide, -0.0f, 0.0f, zdz, 1, 0, 0},
        {zeroDivide, kNaN, 0.0f, ndz, 0, 1, 0},     // a NaN dividend is not zero
        {zeroDivide, 1.0f, kNaN, kNaN, 0, 0, 0},    // a NaN divisor is not zero
        {zeroDivide, 1.0f, 3.0f, 1.0f / 3.0f, 0, 0, 0},
        {strict, 0.0f, 0.0f, zdz, 1, 0, 0},
        {strict, 2.0f, 0.0f, 1.0f, 0, 0, driver::kNonzeroByZero},
        {strict, kNaN, -0.0f, 1.0f, 0, 0, driver::kNonzeroByZero},
        {noZero, 0.0f, 0.0f, 1.0f, 0, 0, driver::kDivisionByZero},
        {noZero, 3.0f, 0.0f, 1.0f, 0, 0, driver::kDivisionByZero},
        {noZero, 3.0f, 4.0f, 0.75f, 0, 0, 0},
        {zeroOverZero, 0.0f, 0.0f, 1.0f, 0, 0, driver::kZeroByZero},
        {zeroOverZero, 5.0f, 0.0f, ndz, 0, 1, 0},
        {zeroOverZero, kNaN, 0.0f, ndz, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // A new object for each case starts the counts and the code from zero, so the expected
        // numbers are those of a single division.
        Divisions d(zdz, ndz);
        float q = 0.0f;
        switch (c.rule) {
        case zeroDivide: q = d.zeroDivide(c.a, c.b); break;
        case strict: q = d.strict(c.a, c.b, {}); break;
        case noZero: q = d.noZeroDivisor(c.a, c.b, {}); break;
        case zeroOverZero: q = d.zeroOverZeroError(c.a, c.b, {}); break;
        }
        EXPECT_TRUE(same(q, c.expected)) << c.rule << ": " << c.a << "/" << c.b << " gave " << q;
        EXPECT_EQ(d.zeroByZero(), c.zz) << c.rule << ": " << c.a << "/" << c.b;
        EXPECT_EQ(d.nonzeroByZero(), c.nz) << c.rule << ": " << c.a << "/" << c.b;
        EXPECT_EQ(d.code(), c.code) << c.rule << ": " << c.a << "/" << c.b;
    }
}

TEST(GenDivisions, OnlyTheFirstFailureIsRecordedAndDefaultsAreReadAtEachDivision)
{
    float zdz = 0.0f, ndz = 0.0f;
    Divisions d(zdz, ndz);
    // An index entry is name, set number and value, so {"c", 2, 3} is read back below as set 2,
    // value 3. The last argument is the division number that ends up in errorDivNo.
    EXPECT_EQ(d.noZeroDivisor(4.0f, 0.0f, {{"c", 2, 3}, {"r", 1, 1}}, 1), 1.0f);
    // The second failure differs in dividend, index and division number, so if it overwrote the
    // record the checks below would show it. It still gets the quotient 1.0.
    EXPECT_EQ(d.noZeroDivisor(9.0f, 0.0f, {{"x", 5, 5}}, 2), 1.0f);
    const auto& e = statements::aritherror();
    EXPECT_EQ(d.code(), driver::kDivisionByZero);
    EXPECT_EQ(e.errorDivNo, 1);
    EXPECT_EQ(e.errorRVal1, 4.0f);
    EXPECT_EQ(e.errorRVal2, 0.0f);
    ASSERT_EQ(e.numActiveInd, 2);
    EXPECT_EQ(e.errorIndName[0], "c           ");
    EXPECT_EQ(e.errorIndSetNo[0], 2);
    EXPECT_EQ(e.errorIndVal[0], 3);
    EXPECT_EQ(e.errorIndName[1], "r           ");
    zdz = 1.0e-6f;   // a zero-divide default stored between two divisions
    // The object was built while zdz was 0.0, so this passes only if it refers to the variable
    // instead of keeping a copy. The variable must therefore outlive the object.
    EXPECT_EQ(d.zeroDivide(0.0f, 0.0f), 1.0e-6f);
}

TEST(GenDivisions, ZeroDivisorsUnderTheRuleRaiseNoFlag)
{
    // Without volatile the compiler could work the divisions out beforehand, and the flag check
    // would pass without any division at run time.
    volatile float zero = 0.0f;
    const float zdz = 1.0e-6f, ndz = 1.0f;
    std::feclearexcept(FE_ALL_EXCEPT);
    Divisions d(zdz, ndz);
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        sum = sum + d.zeroDivide(static_cast<float>(i % 3), zero);
        sum = sum + d.strict(0.0f, zero, {});
        sum = sum + d.zeroOverZeroError(1.0f, zero, {});
    }
    // The inexact flag is left out on purpose: adding 1.0e-6 rounds as a matter of course and says
    // nothing about a division by zero.
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
    // Of the values 0 to 999, 334 are multiples of 3 and give 0/0 under zeroDivide; the other 666
    // count as nonzero by zero. The strict call adds 1000 to the first count, the
    // zeroOverZeroError call 1000 to the second.
    EXPECT_EQ(d.zeroByZero(), 334 + 1000);
    EXPECT_EQ(d.nonzeroByZero(), 666 + 1000);
    EXPECT_GT(sum, 0.0f);
}

TEST(GenDivisions, FormFSliceAccumulatesLeftToRight)
{
    // Three terms of D = 0 under the zero-divide default 1.0E-6.
    const float zdz = 1.0e-6f, ndz = 1.0e-6f;
    Divisions d(zdz, ndz);
    float t = 0.0f;
    for (int k = 0; k < 3; ++k) t = t + d.zeroDivide(0.0f, 0.0f);
    // Float addition depends on its order, so the expected sum is bracketed in the order of the
    // loop.
    EXPECT_EQ(t, (((0.0f + 1.0e-6f) + 1.0e-6f) + 1.0e-6f));
    // The exact single-precision quotients of the shares.
    EXPECT_EQ(d.zeroDivide(1.0f, 2.0f), 0.5f);
    EXPECT_EQ(d.zeroDivide(2.0f, 1.0f) * 100.0f - 100.0f, 100.0f);
}

TEST(GenStoragePreset, IntegerPresetTruncatesAndDefinesTheRest)
{
    struct Case {
        float value;
        std::int32_t expected;
    };
    // 2147483520 is the largest float below 2 to the 31st, where neighbouring floats lie 128
    // apart, so it still converts. The next one, 2147483648, does not fit and gives INT32_MIN, as
    // do NaN and infinity.
    const Case cases[] = {
        {-2.7f, -2}, {2.7f, 2}, {0.0f, 0}, {-0.0f, 0}, {2147483520.0f, 2147483520},
        {-2147483648.0f, INT32_MIN}, {2147483648.0f, INT32_MIN}, {-3.0e9f, INT32_MIN}, {kNaN, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MIN},
    };
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(driver::integerPreset(c.value), c.expected) << c.value;
        // Converting an out-of-range float directly is undefined in C++ and commonly raises the
        // invalid flag, so a clear flag here means the range is tested before the conversion.
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO), 0) << c.value;
    }
}

class GenViews : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        tables::allst("p", 4, err);
        tables::allss("p", 3, err);
        tables::allssm("p", 8, err);
        ASSERT_OK(err);
        auto& r = tables::hsinc5();
        r.ssz(1) = 3;
        r.ssz(2) = -1;   // not yet worked out: counts as 0
        r.ssz(3) = 0;
        r.ssz(4) = 2;
        // Subset 1: small set 4 in set 1, at slots 3 and 4; subset 2: small set 3 (empty).
        r.ssltsn(1) = 4;
        // Element e of subset k is found at slot ssmpst(k) + e - 1, so elements 1 and 2 of subset
        // 1 read slots 3 and 4.
        r.ssmpst(1) = 3;
        r.ssltsn(2) = 3;
        r.ssmpst(2) = 5;
        tables::hsinc6().ssmp(3) = 3;
        tables::hsinc6().ssmp(4) = 1;
    }
};

TEST_F(GenViews, StridesComeFromTheSetSizes)
{
    services::FArray<float> a;
    ASSERT_TRUE(a.allocate({3, 2, 5}));
    // Each pair is a set number and a fixed extent, one of them 0. Here they give 3, 2 and 5, the
    // shape of the array.
    const auto v = driver::SetView<float, 3>::over(a, {{{1, 0}, {4, 0}, {0, 5}}});
    v(2, 2, 4) = 9.0f;
    EXPECT_EQ(a(2, 2, 4), 9.0f);
    EXPECT_TRUE(v.fits());
    const auto e = driver::SetView<float, 2>::over(a, {{{2, 0}, {1, 0}}});
    EXPECT_EQ(e.extent(1), 0);
    // A set that grew past the allocation: the view no longer fits.
    tables::hsinc5().ssz(1) = 40;
    // The view would now need 40 * 2 * 5 = 400 elements where 30 are allocated. The extra
    // parentheses keep the macro from splitting the expression at its commas.
    EXPECT_FALSE((driver::SetView<float, 3>::over(a, {{{1, 0}, {4, 0}, {0, 5}}}).fits()));
}

TEST_F(GenViews, SubsetMapIsReadAfreshAndTheFixedElementIsChecked)
{
    EXPECT_EQ(driver::subsetMap(1, 1), 3);
    EXPECT_EQ(driver::subsetMap(1, 2), 1);
    tables::hsinc6().ssmp(3) = 2;   // a SET statement moved the mapping
    EXPECT_EQ(driver::subsetMap(1, 1), 2);

    constexpr services::RoutineTrace kTrace{"S00099"};
    ErrMsg err;
    std::int32_t p = 0;
    ASSERT_TRUE(driver::fixedElement(1, p, kTrace, err));
    EXPECT_EQ(p, 2);
    ASSERT_OK(err);
    // The small set of subset 2 has size 0, so there is no first element to return. The call
    // reports this itself, under the tag of the trace it was given.
    EXPECT_FALSE(driver::fixedElement(2, p, kTrace, err));
    EXPECT_EQ(err.trimmed(), "E-Fixed element of empty subset 2");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00099)")) << terminalText();
}

}  // namespace
