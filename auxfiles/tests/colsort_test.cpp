// The in-place column sort: pointers, the order left within a column, and
// the documented edge cases.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/colsort.hpp"

namespace {

using auxfiles::mc20a;

TEST(ColumnSort, SortsByColumnAndSetsPointers)
{
    // Entries of a 3 x 4 matrix in row order; column 3 is empty.
    std::vector<float> a{11, 12, 14, 21, 24, 31, 32};
    std::vector<std::int32_t> row{1, 1, 1, 2, 2, 3, 3};
    std::vector<std::int32_t> col{1, 2, 4, 1, 4, 1, 2};
    std::vector<std::int32_t> ptr(4, -7);
    mc20a<float>(4, 7, a, row, ptr, col, 0);
    EXPECT_EQ(ptr, (std::vector<std::int32_t>{1, 4, 6, 6}));
    // The chains fix the order within a column (column 4: 14 then 24,
    // column 2: 12 then 32, as the chains reach them).
    EXPECT_EQ(a, (std::vector<float>{11, 21, 31, 12, 32, 14, 24}));
    EXPECT_EQ(row, (std::vector<std::int32_t>{1, 2, 3, 1, 3, 1, 2}));
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(static_cast<std::int32_t>(a[k]) / 10, row[k]);
    EXPECT_EQ(col, std::vector<std::int32_t>(7, 0));
}

TEST(ColumnSort, OrderWithinAColumnIsTheChainsNotTheInput)
{
    // Traced by hand through the chains: column 1 receives 2 (kept in its
    // place), then 4 (carried along the chain started by 3), then 1; a
    // stable sort would give 2, 1, 4.
    std::vector<float> a{2, 3, 1, 5, 4};
    std::vector<std::int32_t> row{2, 1, 1, 3, 3};
    std::vector<std::int32_t> col{1, 2, 1, 2, 1};
    std::vector<std::int32_t> ptr(3);
    mc20a<float>(3, 5, a, row, ptr, col, 0);
    EXPECT_EQ(a, (std::vector<float>{2, 4, 1, 3, 5}));
    EXPECT_EQ(row, (std::vector<std::int32_t>{2, 3, 1, 1, 3}));
    EXPECT_EQ(ptr, (std::vector<std::int32_t>{1, 4, 6}));
}

TEST(ColumnSort, EdgeCases)
{
    // No entries: every column starts at 1.
    std::vector<float> none;
    std::vector<std::int32_t> noRows, noCols, ptr(3, 9);
    mc20a<float>(3, 0, none, noRows, ptr, noCols, 0);
    EXPECT_EQ(ptr, (std::vector<std::int32_t>{1, 1, 1}));

    // Already in column order, with a displacement: nothing moves and the
    // keys end as -jdisp.
    std::vector<double> a{1, 2, 3};
    std::vector<std::int32_t> row{5, 6, 7};
    std::vector<std::int32_t> col{10, 10, 12};
    std::vector<std::int32_t> p(3);
    mc20a<double>(3, 3, a, row, p, col, -9);
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(row, (std::vector<std::int32_t>{5, 6, 7}));
    EXPECT_EQ(p, (std::vector<std::int32_t>{1, 3, 3}));
    EXPECT_EQ(col, std::vector<std::int32_t>(3, 9));
}

TEST(ColumnSort, LargePermutationKeepsPairs)
{
    const std::int32_t n = 1000, nc = 37;
    std::vector<float> a(n);
    std::vector<std::int32_t> row(n), col(n), ptr(nc);
    for (std::int32_t k = 0; k < n; ++k) {
        col[static_cast<std::size_t>(k)] = (k * 7919) % nc + 1;
        row[static_cast<std::size_t>(k)] = k;
        a[static_cast<std::size_t>(k)] = static_cast<float>(col[static_cast<std::size_t>(k)] * 10000 + k);
    }
    mc20a<float>(nc, n, a, row, ptr, col, 0);
    for (std::int32_t j = 1; j <= nc; ++j) {
        const std::int32_t end = j < nc ? ptr[static_cast<std::size_t>(j)] : n + 1;
        for (std::int32_t k = ptr[static_cast<std::size_t>(j - 1)]; k < end; ++k) {
            const auto v = static_cast<std::int32_t>(a[static_cast<std::size_t>(k - 1)]);
            EXPECT_EQ(v / 10000, j);
            EXPECT_EQ(v % 10000, row[static_cast<std::size_t>(k - 1)]);
        }
    }
}

TEST(ColumnSort, KeysFirstGivesTheChainsOrderExactly)
{
    // Random keys over few and many columns, sorted keys, reversed keys,
    // one column, and a displacement: every arrangement, pointer and key
    // left behind must be the plain chains' own.
    std::mt19937 gen(20261227);
    struct Case {
        std::int32_t n, nc, jdisp;
        int shape;   // 0 random, 1 ascending, 2 descending
    };
    for (const Case c : {Case{1, 1, 0, 0}, Case{2, 2, 0, 0}, Case{17, 3, 0, 0}, Case{500, 1, 0, 0},
                         Case{1000, 37, 0, 0}, Case{5000, 4000, 0, 0}, Case{5000, 9000, 0, 0}, Case{3000, 50, -7, 0},
                         Case{3000, 50, 0, 1}, Case{3000, 50, 0, 2}, Case{20000, 700, 0, 0}}) {
        std::vector<std::int32_t> keys(static_cast<std::size_t>(c.n));
        std::uniform_int_distribution<std::int32_t> pick(1, c.nc);
        for (std::int32_t k = 0; k < c.n; ++k) {
            std::int32_t key = pick(gen);
            if (c.shape == 1) key = 1 + static_cast<std::int32_t>(static_cast<std::int64_t>(k) * c.nc / c.n);
            if (c.shape == 2) key = c.nc - static_cast<std::int32_t>(static_cast<std::int64_t>(k) * c.nc / c.n);
            keys[static_cast<std::size_t>(k)] = key - c.jdisp;
        }
        std::vector<float> a(keys.size()), a2;
        std::vector<std::int32_t> row(keys.size()), row2, ptr(static_cast<std::size_t>(c.nc)), ptr2(ptr.size()), keys2;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            a[k] = static_cast<float>(k) + 0.5f;
            row[k] = static_cast<std::int32_t>(k * 3 + 1);
        }
        a2 = a;
        row2 = row;
        keys2 = keys;
        auxfiles::mc20aInPlace<float>(c.nc, c.n, a2, row2, ptr2, keys2, c.jdisp);
        auxfiles::mc20aKeysFirst<float>(c.nc, c.n, a, row, ptr, keys, c.jdisp);
        EXPECT_EQ(a, a2) << c.n << " entries, " << c.nc << " columns";
        EXPECT_EQ(row, row2);
        EXPECT_EQ(ptr, ptr2);
        EXPECT_EQ(keys, keys2);
    }
}

}  // namespace
