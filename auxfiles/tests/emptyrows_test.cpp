// Empty and zero rows and columns: what is reported, the flags, and the
// triplets left in column order.
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/emptyrows.hpp"
#include "auxfiles/install.hpp"
#include "auxfiles/colsort.hpp"
#include "command/runfiles.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;

// Runs eqrcz2 on matrices given as triplets and checks the flags, the printed report and the order
// left behind. run moves the triplets into the members because eqrcz2 rearranges them in place and
// fills both pointer lists; the tests then read the members. The naming functions set in SetUp
// turn an index into EQ(n) or v(n), so the report shows which line was meant.
class EmptyRowsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        clearOutput();
        setMatrixNamingServices({[](std::int32_t row, std::string& text, ErrMsg&) {
                                     services::assign(text, "EQ(" + std::to_string(row) + ")");
                                 },
                                 [](std::int32_t col, std::string& text, ErrMsg&) {
                                     services::assign(text, "v(" + std::to_string(col) + ")");
                                 }});
    }
    EmptyLines run(std::string_view kind, std::int32_t rows, std::int32_t cols, std::vector<float> v,
                   std::vector<std::int32_t> r, std::vector<std::int32_t> c, ErrMsg& err)
    {
        value = std::move(v);
        row = std::move(r);
        column = std::move(c);
        // One slot more than there are rows, for the position after the last entry. No pointer can
        // be -1, so a slot left unfilled would show.
        rowPtr.assign(static_cast<std::size_t>(rows) + 1, -1);
        colPtr.assign(static_cast<std::size_t>(cols) + 1, -1);
        EmptyLines found;
        eqrcz2(rows, cols, kind, static_cast<std::int32_t>(value.size()), value, row, column, false, 0, 0, {1, 1, 1},
               rowPtr, colPtr, found, err);
        return found;
    }
    std::vector<float> value;
    std::vector<std::int32_t> row, column, rowPtr, colPtr;
};

TEST_F(EmptyRowsTest, EmptyColumnIsForInformationOnly)
{
    ErrMsg err;
    // The entries are (1,3)=1, (2,1)=2 and (2,3)=3. In column order the 2 comes first, and the
    // pointers 1, 2, 2, 4 show column 2 as empty: it starts where column 3 starts.
    const EmptyLines f = run("eqs", 2, 3, {1, 2, 3}, {1, 2, 2}, {3, 1, 3}, err);
    ASSERT_FALSE(err.isError());
    EXPECT_FALSE(f.emptyRow);
    EXPECT_FALSE(f.zeroRow);
    EXPECT_TRUE(f.emptyColumn);
    EXPECT_FALSE(f.zeroColumn);
    EXPECT_TRUE(terminalHas(" FOR INFORMATION ONLY"));
    EXPECT_TRUE(terminalHas("  2"));
    EXPECT_TRUE(terminalHas("   relevant variables must be made EXOGENOUS."));
    EXPECT_FALSE(terminalHas("SERIOUS"));
    EXPECT_EQ(colPtr, (std::vector<std::int32_t>{1, 2, 2, 4}));
    EXPECT_EQ(column, (std::vector<std::int32_t>{1, 3, 3}));
    EXPECT_EQ(value[0], 2.0f);
    EXPECT_EQ(row[0], 2);
}

TEST_F(EmptyRowsTest, ZeroAndEmptyRows)
{
    ErrMsg err;
    // A NaN compares unequal to zero, while -0.0 equals 0.0; hence row 2 is not a zero row and row
    // 1 is.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Row 1: 0.0 and -0.0 (zero row); row 2: NaN (not zero); row 3 empty;
    // row 4: a value.
    const EmptyLines f = run("eqs", 4, 2, {0.0f, -0.0f, nan, 7.0f}, {1, 1, 2, 4}, {1, 2, 1, 2}, err);
    ASSERT_FALSE(err.isError());
    EXPECT_TRUE(f.emptyRow);
    EXPECT_TRUE(f.zeroRow);
    EXPECT_FALSE(f.emptyColumn);
    // Column 1 also holds the NaN and column 2 the 7.0, so neither is all zero.
    EXPECT_FALSE(f.zeroColumn);
    EXPECT_TRUE(terminalHas("  Each of the following equations has no coefficients shown:"));
    EXPECT_TRUE(terminalHas("   EQ(3)"));
    EXPECT_TRUE(terminalHas("   only coefficients shown are zero."));
    EXPECT_TRUE(terminalHas("   EQ(1)"));
    EXPECT_FALSE(terminalHas("   EQ(2)"));
    EXPECT_EQ(colPtr.back(), 5);
    EXPECT_EQ(rowPtr.back(), 5);
}

TEST_F(EmptyRowsTest, LeftHandSideColumnsAreNamed)
{
    ErrMsg err;
    // Both entries lie in column 1, so column 2 is empty. For this kind the column is printed by
    // name and the matrix called singular, where "eqs" prints the column number for information.
    const EmptyLines f = run("lhs", 2, 2, {1, 0}, {1, 2}, {1, 1}, err);
    ASSERT_FALSE(err.isError());
    EXPECT_TRUE(f.emptyColumn);
    EXPECT_TRUE(terminalHas("   v(2)"));
    EXPECT_TRUE(terminalHas("  This means the LHS Matrix is structurally singular."));
    ErrMsg bad;
    // The 1 by 1 matrix is full, so only the kind can cause the error.
    run("xyz", 1, 1, {1}, {1}, {1}, bad);
    EXPECT_EQ(std::string(services::trimmedView(bad.text())), "E-Unexpected type");
}

TEST_F(EmptyRowsTest, EntriesEndAsTheRowSortThenTheColumnSortLeaveThem)
{
    // The order within each column is that of a row sort followed by a
    // column sort, carried along their chains; the rows are never sorted
    // here, only counted, so the arrangement must still match exactly:
    // random patterns, a square and a wide one, zeros among the values, and
    // one large enough for the keys-first sort.
    std::mt19937 gen(64);
    for (const auto [rows, cols, n] : {std::array{40, 40, 300}, std::array{500, 2000, 20000}, std::array{3, 5, 15},
                                       std::array{3000, 3000, auxfiles::kKeysFirstFrom + 1000}}) {
        std::uniform_int_distribution<std::int32_t> pickRow(1, rows), pickCol(1, cols);
        std::vector<float> v(static_cast<std::size_t>(n));
        std::vector<std::int32_t> r(v.size()), c(v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            // Every seventh value is zero and the others follow from k, 8.25 for k = 8, so two
            // such entries swapped within a column would show.
            v[k] = k % 7 == 0 ? 0.0f : static_cast<float>(k) + 0.25f;
            r[k] = pickRow(gen);
            c[k] = pickCol(gen);
        }
        // The plain way: sort by rows, number the rows again from the
        // pointers, sort by columns, number the columns again.
        std::vector<float> pv = v;
        std::vector<std::int32_t> pr = r, pc = c, rp(static_cast<std::size_t>(rows)), cp(static_cast<std::size_t>(cols));
        // The last list is the sort key, and the columns travel with the values. The sort uses up
        // the keys, leaving zeros, which is why the loop below has to number the rows again.
        auxfiles::mc20aInPlace<float>(rows, n, pv, pc, rp, pr, 0);
        // The sort gives one pointer per row; this one closes the last row.
        rp.push_back(n + 1);
        for (std::int32_t i = 1; i <= rows; ++i)
            for (std::int32_t k = rp[static_cast<std::size_t>(i - 1)]; k < rp[static_cast<std::size_t>(i)]; ++k)
                pr[static_cast<std::size_t>(k - 1)] = i;
        auxfiles::mc20aInPlace<float>(cols, n, pv, pr, cp, pc, 0);
        cp.push_back(n + 1);
        for (std::int32_t j = 1; j <= cols; ++j)
            for (std::int32_t k = cp[static_cast<std::size_t>(j - 1)]; k < cp[static_cast<std::size_t>(j)]; ++k)
                pc[static_cast<std::size_t>(k - 1)] = j;
        ErrMsg err;
        run("eqs", rows, cols, v, r, c, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(value, pv) << rows << " x " << cols;
        EXPECT_EQ(row, pr);
        EXPECT_EQ(column, pc);
        EXPECT_EQ(colPtr, cp);
        // rowPtr describes the row-sorted order while the entries end sorted by column, so it
        // tells how many entries a row has, not where they are in value.
        EXPECT_EQ(rowPtr, rp);
    }
}

TEST_F(EmptyRowsTest, LeftHandSideRowsSpeakOfTheEndogenousPart)
{
    // Row 2 has no entry, row 1 only a zero.
    ErrMsg err;
    const EmptyLines f = run("lhs", 2, 2, {0.0f}, {1}, {2}, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(f.emptyRow);
    EXPECT_TRUE(f.zeroRow);
    EXPECT_TRUE(terminalHas("  The endogenous part of each of the following equations has")) << terminalText();
    EXPECT_TRUE(terminalHas("   no coefficients shown:")) << terminalText();
    EXPECT_TRUE(terminalHas("   using this closure since the LHS Matrix is")) << terminalText();
    EXPECT_TRUE(terminalHas("  In the endogenous part of each of the following equations, the")) << terminalText();
    EXPECT_TRUE(terminalHas("   only coefficients shown are zero.")) << terminalText();
}

TEST(AuxfilesInstall, FillsTheModelIdentityOfTheRunFiles)
{
    // The services are shared by the whole process, so an earlier install could have filled this
    // one; emptied first, it shows what this call does.
    command::runFileServices().rmodel = nullptr;
    install();
    EXPECT_TRUE(static_cast<bool>(command::runFileServices().rmodel));
}

}  // namespace
