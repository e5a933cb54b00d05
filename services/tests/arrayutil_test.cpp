#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

class ArrayUtil : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvslog(0, 0, " ", err);   // terminal only
        ASSERT_TRUE(err.blank());
    }
};

Dims7 dims(std::initializer_list<std::int64_t> given)
{
    Dims7 d{1, 1, 1, 1, 1, 1, 1};
    std::copy(given.begin(), given.end(), d.begin());
    return d;
}

TEST_F(ArrayUtil, BlockCopyCopiesOnlyTheBlock)
{
    // Sizes 3 x 2; block from (2,1) with counts 2, 2.
    const std::vector<std::int32_t> source = {1, 2, 3, 4, 5, 6};
    std::vector<std::int32_t> target(6, -1);
    ErrMsg err;
    zveqai(dims({3, 2}), source, target, dims({2, 1}), dims({2, 2}), err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(target, (std::vector<std::int32_t>{-1, 2, 3, -1, 5, 6}));
}

TEST_F(ArrayUtil, BlockCopyOfRealsMatchesElementByElementCopy)
{
    const Dims7 sizes = dims({4, 3, 2, 1, 1, 1, 2});
    const std::int64_t n = 4 * 3 * 2 * 2;
    std::vector<float> source(static_cast<std::size_t>(n));
    std::iota(source.begin(), source.end(), 1.0f);
    std::vector<float> target(static_cast<std::size_t>(n), 0.0f);
    const Dims7 starts = dims({2, 2, 1, 1, 1, 1, 2});
    const Dims7 counts = dims({3, 2, 2, 1, 1, 1, 1});
    ErrMsg err;
    zveqar(sizes, source, target, starts, counts, err);
    ASSERT_TRUE(err.blank());
    for (int i7 = 1; i7 <= 2; ++i7)
        for (int i3 = 1; i3 <= 2; ++i3)
            for (int i2 = 1; i2 <= 3; ++i2)
                for (int i1 = 1; i1 <= 4; ++i1) {
                    const auto off = static_cast<std::size_t>((i1 - 1) + 4 * (i2 - 1) + 12 * (i3 - 1) + 24 * (i7 - 1));
                    const bool inside = i1 >= 2 && i1 <= 4 && i2 >= 2 && i2 <= 3 && i7 == 2;
                    EXPECT_EQ(target[off], inside ? source[off] : 0.0f) << i1 << i2 << i3 << i7;
                }
}

TEST_F(ArrayUtil, WholeArrayCopiesAndEmptyBlocks)
{
    std::vector<float> source = {1, 2, 3, 4, 5, 6};
    std::vector<float> target(6, 0.0f);
    ErrMsg err;
    zveqr7(dims({2, 3}), source, target, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(target, source);

    std::vector<std::int32_t> isrc = {7, 8, 9};
    std::vector<std::int32_t> itgt(3, 0);
    zveqi7(dims({3}), isrc, itgt, err);
    EXPECT_EQ(itgt, isrc);

    // A count of 0 copies nothing, even with a start just past the end.
    std::vector<std::int32_t> untouched(3, 0);
    zveqai(dims({3}), isrc, untouched, dims({4}), dims({0}), err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(untouched, (std::vector<std::int32_t>(3, 0)));

    // An array with a dimension of size 0 holds nothing and copies nothing.
    std::vector<float> none;
    zveqr7(dims({3, 0}), none, none, err);
    EXPECT_TRUE(err.blank());
}

TEST_F(ArrayUtil, BlockCopyChecksEveryBoundInOrder)
{
    struct Case {
        Dims7 sizes, starts, counts;
        std::string message;
    };
    const std::vector<Case> cases = {
        {dims({3, 2}), dims({3, 1}), dims({2, 2}), "E--TYPE: 1  POSITION: 310"},
        {dims({3, 2}), dims({1, 1, 0}), dims({1, 1}), "E--TYPE: 1  POSITION: 130"},
        {dims({3, 2}), dims({1, 1, 1, 1, 1, 1, -5}), dims({1, 1}), "E--TYPE: 1  POSITION: 170"},
        {dims({3, 2}), dims({1, 1}), dims({1, 1, 1, 1, 1, 1, -1}), "E--TYPE: 1  POSITION: 270"},
        {dims({3, 2}), dims({1, 2}), dims({1, 2}), "E--TYPE: 1  POSITION: 320"},
        // Starts are checked before counts, counts before last indices.
        {dims({3, 2}), dims({1, 0}), dims({-1, 9}), "E--TYPE: 1  POSITION: 120"},
        {dims({3, 2}), dims({9, 1}), dims({-1, 1}), "E--TYPE: 1  POSITION: 210"},
        // Sizes that the arrays cannot hold.
        {dims({3, 3}), dims({1, 1}), dims({1, 1}), "E--TYPE: 1  POSITION: 410"},
    };
    for (const auto& c : cases) {
        const std::vector<std::int32_t> source = {1, 2, 3, 4, 5, 6};
        std::vector<std::int32_t> target(6, -1);
        ErrMsg err;
        zveqai(c.sizes, source, target, c.starts, c.counts, err);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_EQ(target, std::vector<std::int32_t>(6, -1)) << c.message;
    }
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVEQAI)"));

    const std::vector<std::int32_t> source(9, 1);
    std::vector<std::int32_t> shortTarget(6, 0);
    ErrMsg err;
    zveqi7(dims({3, 3}), source, shortTarget, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 420");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVEQI7)"));
}

TEST_F(ArrayUtil, LinearPosition)
{
    ErrMsg err;
    EXPECT_EQ(qbdfor(3, {2, 3, 4}, {5, 6, 7}, err), 102);
    EXPECT_EQ(qbdfor(0, {9}, {9}, err), 1);
    EXPECT_EQ(qbdfor(1, {7}, {2}, err), 7);   // the last size is never used
    EXPECT_EQ(qbdfor(2, {1, 1}, {0, 0}, err), 1);
    EXPECT_EQ(qbdfor(10, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, err), 1024);
    // Positions beyond 4-byte integers are exact.
    EXPECT_EQ(qbdfor(2, {1, 3}, {2000000000, 1}, err), 4000000001LL);
    EXPECT_TRUE(err.blank());
}

TEST_F(ArrayUtil, LinearPositionFailures)
{
    for (int n : {11, -1}) {
        ErrMsg err;
        EXPECT_EQ(qbdfor(n, {1}, {1}, err), 0);
        EXPECT_EQ(err.trimmed(), "E-NOT YET IMPLEMENTED");
        EXPECT_TRUE(terminalHas(" Not implemented for N = " + std::to_string(n) + "."));
    }
    ErrMsg err;
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_EQ(qbdfor(3, {1, 1, 3}, {big, 4, 1}, err), 0);
    EXPECT_EQ(err.trimmed(), "E-Position too large");
}

TEST_F(ArrayUtil, SortSmallCases)
{
    {
        std::vector<float> v = {3.0f, 1.0f, 2.0f};
        std::vector<std::int32_t> ix(3, 0);
        zvqsort(3, 0, v, ix);
        EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(ix, (std::vector<std::int32_t>{2, 3, 1}));
    }
    {
        std::vector<float> v = {3.0f, 1.0f, 2.0f};
        std::vector<std::int32_t> ix(3, 0);
        zvqsort(3, 1, v, ix);
        EXPECT_EQ(v, (std::vector<float>{3.0f, 2.0f, 1.0f}));
        EXPECT_EQ(ix, (std::vector<std::int32_t>{1, 3, 2}));
    }
    {
        std::vector<float> v = {5.0f, 4.0f};
        std::vector<std::int32_t> ix = {9, 9};
        zvqsort(0, 0, v, ix);
        EXPECT_EQ(v, (std::vector<float>{5.0f, 4.0f}));
        EXPECT_EQ(ix, (std::vector<std::int32_t>{9, 9}));
        zvqsort(1, 0, v, ix);
        EXPECT_EQ(v, (std::vector<float>{5.0f, 4.0f}));
        EXPECT_EQ(ix, (std::vector<std::int32_t>{1, 9}));
    }
}

TEST_F(ArrayUtil, SortOrderOfEqualValues)
{
    // Short segments: exchanges of each position with every later one.
    {
        std::vector<float> v = {2.0f, 1.0f, 2.0f, 1.0f};
        std::vector<std::int32_t> ix(4, 0);
        zvqsort(4, 0, v, ix);
        EXPECT_EQ(v, (std::vector<float>{1.0f, 1.0f, 2.0f, 2.0f}));
        EXPECT_EQ(ix, (std::vector<std::int32_t>{2, 4, 3, 1}));
    }
    // Longer segments are partitioned: eight equal values are swapped
    // pairwise from the ends inwards.
    {
        std::vector<float> v(8, 5.0f);
        std::vector<std::int32_t> ix(8, 0);
        zvqsort(8, 0, v, ix);
        EXPECT_EQ(ix, (std::vector<std::int32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
        zvqsort(8, 1, v, ix);
        EXPECT_EQ(ix, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

// The values come out ordered and index(k) names where each came from.
void expectSortedPermutation(const std::vector<float>& original, const std::vector<float>& v,
                             const std::vector<std::int32_t>& ix, bool descending)
{
    ASSERT_EQ(v.size(), ix.size());
    std::vector<bool> seen(ix.size(), false);
    for (std::size_t k = 0; k < v.size(); ++k) {
        ASSERT_GE(ix[k], 1);
        ASSERT_LE(ix[k], static_cast<std::int32_t>(ix.size()));
        ASSERT_FALSE(seen[static_cast<std::size_t>(ix[k] - 1)]);
        seen[static_cast<std::size_t>(ix[k] - 1)] = true;
        ASSERT_EQ(v[k], original[static_cast<std::size_t>(ix[k] - 1)]);
        if (k > 0) {
            if (descending) {
                ASSERT_GE(v[k - 1], v[k]);
            } else {
                ASSERT_LE(v[k - 1], v[k]);
            }
        }
    }
}

TEST_F(ArrayUtil, SortLargeInputs)
{
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> few(0, 9);
    std::uniform_real_distribution<float> any(-1e6f, 1e6f);
    const int n = 100000;
    std::vector<std::vector<float>> inputs(5, std::vector<float>(n));
    for (int k = 0; k < n; ++k) {
        inputs[0][static_cast<std::size_t>(k)] = any(gen);
        inputs[1][static_cast<std::size_t>(k)] = static_cast<float>(few(gen));   // many ties
        inputs[2][static_cast<std::size_t>(k)] = static_cast<float>(k);          // sorted
        inputs[3][static_cast<std::size_t>(k)] = static_cast<float>(n - k);      // reversed
        inputs[4][static_cast<std::size_t>(k)] = static_cast<float>(k % 2 == 0 ? k : n - k);   // organ pipe
    }
    for (const auto& original : inputs) {
        for (int descending : {0, 1}) {
            std::vector<float> v = original;
            std::vector<std::int32_t> ix(n, 0);
            zvqsort(n, descending, v, ix);
            expectSortedPermutation(original, v, ix, descending != 0);
        }
    }
}

TEST_F(ArrayUtil, SortStaysInsideTheArraysWithNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {3, nan, 1, 7, nan, 2, 9, 4, nan, 0, 5};
    std::vector<std::int32_t> ix(v.size(), 0);
    zvqsort(static_cast<std::int32_t>(v.size()), 0, v, ix);
    std::vector<std::int32_t> sortedIx = ix;
    std::sort(sortedIx.begin(), sortedIx.end());
    std::vector<std::int32_t> expected(v.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(sortedIx, expected);
}

TEST_F(ArrayUtil, SortIsCutToTheArrays)
{
    std::vector<float> v = {3.0f, 2.0f, 1.0f};
    std::vector<std::int32_t> ix(2, 0);
    zvqsort(10, 0, v, ix);   // only two index places: two values sorted
    EXPECT_EQ(v, (std::vector<float>{2.0f, 3.0f, 1.0f}));
    EXPECT_EQ(ix, (std::vector<std::int32_t>{2, 1}));
}

TEST_F(ArrayUtil, RankLeavesTheValues)
{
    const std::vector<float> values = {0.5f, -1.0f, 2.0f, 0.0f};
    std::vector<float> sorted(4, 0.0f);
    std::vector<std::int32_t> ix(4, 0);
    zvrank(4, 1, values, sorted, ix);
    EXPECT_EQ(values, (std::vector<float>{0.5f, -1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(sorted, (std::vector<float>{2.0f, 0.5f, 0.0f, -1.0f}));
    EXPECT_EQ(ix, (std::vector<std::int32_t>{3, 1, 4, 2}));
}

TEST_F(ArrayUtil, IntegerTotal)
{
    const std::vector<std::int32_t> values = {1, 2, 3, 4, std::numeric_limits<std::int32_t>::max(),
                                              std::numeric_limits<std::int32_t>::max()};
    ErrMsg err;
    std::int64_t total = -1;
    inttot(6, 0, values, total, err);
    EXPECT_EQ(total, 0);
    inttot(6, 4, values, total, err);
    EXPECT_EQ(total, 10);
    inttot(6, 6, values, total, err);
    EXPECT_EQ(total, 10 + 2LL * std::numeric_limits<std::int32_t>::max());   // no wrap
    EXPECT_TRUE(err.blank());

    inttot(6, -1, values, total, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 110");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: INTTOT)"));
    ErrMsg err2;
    inttot(99, 7, values, total, err2);
    EXPECT_EQ(err2.trimmed(), "E--TYPE: 1  POSITION: 120");
}

TEST_F(ArrayUtil, SizeParameterCheck)
{
    ErrMsg err;
    incpar(100, 100, "MMNVC", err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    incpar(100, 99, "MMNVC", err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminalHas("  (Parameter problem with 'MMNVC'.)"));
    EXPECT_TRUE(terminalHas("  (Current value is 99 but should be at least 100.)"));
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: INCPAR)"));
}

}  // namespace
}  // namespace services
