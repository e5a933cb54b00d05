/*
 * Checks the Matrix Market writer and reader against each other on one generated matrix, then
 * gives the reader small hand-written files, one symmetric and four malformed, and a path no step
 * writes.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "linear/tests/support/sparse_cases.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

class SupportTest : public services::testing::RunFixture {};

// Any generated case can be written out and read back unchanged; symmetric
// files are expanded; damaged files are refused with a reason.
TEST_F(SupportTest, MatrixMarketRoundTripAndRefusals)
{
    testing::Generator g(1);
    const testing::Triplets t = g.cge(2, 3);
    const std::string path = tempPath("cge.mtx");
    ASSERT_TRUE(testing::writeMatrixMarket(path, t));
    testing::Triplets back;
    std::string why;
    ASSERT_TRUE(testing::readMatrixMarket(path, back, why)) << why;
    EXPECT_EQ(back.m, t.m);
    EXPECT_EQ(back.n, t.n);
    // Vectors compare element by element, so the entries must also come back in the order they
    // were added.
    EXPECT_EQ(back.row, t.row);
    EXPECT_EQ(back.col, t.col);
    // Exact float equality: the text must carry enough digits to restore each value bit for bit.
    EXPECT_EQ(back.val, t.val);

    writeTextFile(tempPath("sym.mtx"), {"%%MatrixMarket matrix coordinate real symmetric", "% comment", "3 3 2",
                                        "1 1 2.5", "3 1 -1"});
    ASSERT_TRUE(testing::readMatrixMarket(tempPath("sym.mtx"), back, why)) << why;
    // The diagonal entry (1,1) counts once and (3,1) also yields (1,3): 1 + 2 = 3. Entries left in
    // back from the first read would raise the count.
    EXPECT_EQ(back.ne(), 3);
    // In turn: array instead of coordinate format, row 3 in a 2 x 2 matrix, two entries announced
    // but one given, a negative row count.
    for (const auto& lines : {services::testing::Lines{"%%MatrixMarket matrix array real general", "2 2"},
                              services::testing::Lines{"%%MatrixMarket matrix coordinate real general", "2 2 1", "3 1 1.0"},
                              services::testing::Lines{"%%MatrixMarket matrix coordinate real general", "2 2 2", "1 1 1.0"},
                              services::testing::Lines{"%%MatrixMarket matrix coordinate real general", "-2 2 0"}}) {
        writeTextFile(tempPath("bad.mtx"), lines);
        EXPECT_FALSE(testing::readMatrixMarket(tempPath("bad.mtx"), back, why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(testing::readMatrixMarket(tempPath("missing.mtx"), back, why));
}

}  // namespace
}  // namespace linear
