/*
 * Checks how pqsing turns chosen rows of a sparse left-hand side into rows with a single 1.0 in a
 * paired column. A test calls load to fill the shared pqmnz arrays, then args to build the
 * argument block, then pqsing, and compares the arrays, a.nz and rhs_ with what it expects. The
 * order matters because args picks up the order, entry count and column starts that load left in
 * the fixture. The harness file on unit_ receives the record of the altered rows and is read back
 * by path afterwards.
 */
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "linear/codes.hpp"
#include "linear/pqmnz.hpp"
#include "linear/singular.hpp"
#include "linear/tests/support/nzsizes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/allocation_sweep.hpp"

namespace linear {
namespace {

using services::ErrMsg;

// (value, row, column)
using Entry = std::tuple<float, std::int32_t, std::int32_t>;
using Column = std::vector<std::pair<std::int32_t, float>>;

// A left-hand side of order n in column order, the arrays of the sizes
// given, and the driver's lists of altered rows and their columns.
class SingularLhsTest : public harray::testing::HaFixture {
protected:
    // Column starts are 1-based and there is no closing entry after the last column, whose end
    // follows from nz_. For kThree, colptr_ becomes 1, 3, 5 and nz_ becomes 6.
    void load(const std::vector<Column>& columns, std::int32_t mmnz, std::int32_t mmnz1, std::int32_t mmnz2)
    {
        // The sizes come first because the loop below writes all three arrays; each must be at
        // least the number of entries loaded.
        testing::setNzSizes(mmnz, mmnz1, mmnz2);
        Pqmnz& m = pqmnz();
        n_ = static_cast<std::int32_t>(columns.size());
        colptr_.clear();
        std::int32_t k = 0;
        for (const Column& c : columns) {
            colptr_.push_back(k + 1);
            for (const auto& [r, v] : c) {
                ++k;
                m.eqcoef(k) = v;
                m.eqrow(k) = r;
                // -9 is no valid column, so a correct EQCOL after the call can only have been
                // worked out from the column starts, and an untouched one is easy to recognise.
                m.eqcol(k) = -9;
            }
        }
        nz_ = k;
        // Nonzero, so that an element set to zero by pqsing stands out from one it left alone.
        rhs_.assign(static_cast<std::size_t>(n_), 7.0f);
    }
    // rows lists the 1-based rows to alter, while colof is indexed by row and gives the paired
    // column, with 0 for rows not listed. For rows {3, 1} and colof {2, 0, 1}, row 3 goes with
    // column 1 and row 1 with column 2, so the names run r3, r1 and c1, c2.
    PqsingArgs args(const std::vector<std::int32_t>& rows, const std::vector<std::int32_t>& colof)
    {
        // Callers pass temporaries that are gone before pqsing runs, so the lists are kept in
        // members. The next call of args overwrites them.
        rows_ = rows;
        colof_ = colof;
        eqnames_.clear();
        varnames_.clear();
        for (std::int32_t r : rows) {
            eqnames_.push_back(services::padded("E_x(\"r" + std::to_string(r) + "\")", 128));
            varnames_.push_back(services::padded("x(\"c" + std::to_string(colof[static_cast<std::size_t>(r - 1)]) + "\")", 128));
        }
        PqsingArgs a;
        a.unit = unit_;
        a.n = n_;
        a.rhs = rhs_;
        a.rhsval = 0.0f;
        a.nz = nz_;
        a.eqnames = eqnames_;
        a.varnames = varnames_;
        a.colptr = colptr_;
        a.k = static_cast<std::int32_t>(rows_.size());
        a.rows = rows_;
        a.colof = colof_;
        return a;
    }
    // Returns the entries in storage order, so a comparison checks their sequence as well as their
    // values.
    static std::vector<Entry> entries(std::int32_t nz)
    {
        Pqmnz& m = pqmnz();
        std::vector<Entry> e;
        for (std::int32_t k = 1; k <= nz; ++k) e.emplace_back(m.eqcoef(k), m.eqrow(k), m.eqcol(k));
        return e;
    }
    std::int32_t n_ = 0, nz_ = 0;
    std::vector<std::int32_t> colptr_, rows_, colof_;
    std::vector<float> rhs_;
    std::vector<std::string> eqnames_, varnames_;
};

// 3 x 3, row 2 holding entries in columns 1 and 3.
const std::vector<Column> kThree = {{{1, 1.0f}, {2, 2.0f}}, {{1, 3.0f}, {3, 4.0f}}, {{2, 5.0f}, {3, 6.0f}}};

// Kept entries close up in their old order and the new ones follow at the end. In the first case
// 2.0 and 5.0 leave row 2, four entries stay and (1.0, 2, 2) makes five. The result is no longer
// in column order, so EQCOL has to be right for every entry.
TEST_F(SingularLhsTest, AlteredRowsBecomeOneInTheirPairedColumn)
{
    struct Case {
        const char* name;
        std::vector<Column> lhs;
        std::vector<std::int32_t> rows, colof;
        std::vector<Entry> expected;
    };
    const std::vector<Case> cases = {
        {"RowTwoPairedWithColumnTwo", kThree, {2}, {0, 2, 0},
         {{1.0f, 1, 1}, {3.0f, 1, 2}, {4.0f, 3, 2}, {6.0f, 3, 3}, {1.0f, 2, 2}}},
        // Row 3 had no entries at all: it still gets its single 1.0.
        {"EmptyRowStillGetsItsEntry", {{{1, 1.0f}}, {{2, 2.0f}, {1, 0.5f}}, {{1, 3.0f}}}, {3}, {0, 0, 3},
         {{1.0f, 1, 1}, {2.0f, 2, 2}, {0.5f, 1, 2}, {3.0f, 1, 3}, {1.0f, 3, 3}}},
        // Two rows, appended in the order of the list.
        {"TwoRowsInListOrder", kThree, {3, 1}, {2, 0, 1}, {{2.0f, 2, 1}, {5.0f, 2, 3}, {1.0f, 3, 1}, {1.0f, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.lhs, 20, 20, 20);
        PqsingArgs a = args(c.rows, c.colof);
        ErrMsg err;
        pqsing(a, err);
        ASSERT_OK(err);
        // a.nz goes in as the old entry count and comes back as the new one.
        EXPECT_EQ(a.nz, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(entries(a.nz), c.expected);
        for (std::int32_t i = 1; i <= n_; ++i) {
            // Altered rows end at 0.0, the value args puts in rhsval; the others keep their 7.0.
            const bool altered = std::find(c.rows.begin(), c.rows.end(), i) != c.rows.end();
            EXPECT_EQ(rhs_[static_cast<std::size_t>(i - 1)], altered ? 0.0f : 7.0f) << "row " << i;
        }
    }
}

TEST_F(SingularLhsTest, AlteredEquationsAndVariablesAreRecorded)
{
    load(kThree, 20, 20, 20);
    PqsingArgs a = args({3, 1}, {2, 0, 1});
    ErrMsg err;
    pqsing(a, err);
    ASSERT_OK(err);
    (void)finish();
    const harray::testing::HeaderArrayContents f = harray::testing::readHeaderArrayContents(path_);
    ASSERT_TRUE(f.readable);
    EXPECT_EQ(f.headers, (std::vector<std::string>{"STSE", "STSV"}));
    // One name per altered row, so both headers have the length of the list.
    EXPECT_EQ(f.size1.at("STSE"), 2);
    EXPECT_EQ(f.size1.at("STSV"), 2);
}

// The matrix has 4 entries; rows 2 and 3 are altered, row 2 holding one
// entry and row 3 none: 3 entries remain and 2 are added.  Whichever array
// is the smallest decides, and a refusal leaves the matrix (EQCOL
// included), the right-hand side and the file untouched.
TEST_F(SingularLhsTest, CapacityBoundaryForEachOfTheThreeArrays)
{
    const std::vector<Column> lhs = {{{1, 1.0f}}, {{2, 2.0f}, {1, 0.5f}}, {{1, 3.0f}}};
    struct Case {
        const char* name;
        std::int32_t mmnz, mmnz1, mmnz2;
        bool fits;
    };
    // The limit is 3 + 2 = 5. A size of 4 still holds the matrix as loaded, so a refusal comes
    // from the growth and not from load.
    const std::vector<Case> cases = {
        {"RowsOneShort", 4, 9, 9, false},   {"RowsJustEnough", 5, 9, 9, true},
        {"ValuesOneShort", 9, 4, 9, false}, {"ValuesJustEnough", 9, 5, 9, true},
        {"ColumnsOneShort", 9, 9, 4, false}, {"ColumnsJustEnough", 9, 9, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case.
        if (unit_ != 0) (void)finish();
        path_ = tempPath(std::string(c.name) + ".har");
        unit_ = harray::testing::openUnit(path_, true);
        ASSERT_NE(unit_, 0);
        load(lhs, c.mmnz, c.mmnz1, c.mmnz2);
        // Taken while EQCOL still holds -9, so the later comparison also shows that no column
        // number was written.
        const std::vector<Entry> before = entries(nz_);
        PqsingArgs a = args({2, 3}, {0, 2, 3});
        ErrMsg err;
        pqsing(a, err);
        if (c.fits) {
            ASSERT_OK(err);
            EXPECT_EQ(a.nz, 5);
            EXPECT_EQ(entries(5),
                      (std::vector<Entry>{{1.0f, 1, 1}, {0.5f, 1, 2}, {3.0f, 1, 3}, {1.0f, 2, 2}, {1.0f, 3, 3}}));
            // The unit is still connected here; the finish at the top of the loop deals with it in
            // the next case.
            continue;
        }
        EXPECT_EQ(err.trimmed(), "E-MMNZ not large enough to modify equations");
        EXPECT_EQ(a.nz, 4);
        EXPECT_EQ(entries(4), before);
        EXPECT_EQ(rhs_, std::vector<float>(3, 7.0f));
        (void)finish();
        EXPECT_TRUE(harray::testing::readHeaderArrayContents(path_).headers.empty());
    }
}

// An error while recording must be as harmless to the matrix as a capacity refusal: the caller
// keeps its old entries and count.
TEST_F(SingularLhsTest, AFailedRecordLeavesTheMatrixUnchanged)
{
    load(kThree, 20, 20, 20);
    const std::vector<Entry> before = entries(nz_);
    PqsingArgs a = args({2}, {0, 2, 0});
    a.unit = 289;   // no file connected
    ErrMsg err;
    pqsing(a, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(a.nz, 6);
    EXPECT_EQ(entries(6), before);
    // Index 1 is row 2, the row that would have been zeroed.
    EXPECT_EQ(rhs_[1], 7.0f);
}

TEST_F(SingularLhsTest, EveryAllocationFailureIsTheMemoryError)
{
    // Loading is a step of its own because a successful pqsing alters the matrix, and a further
    // attempt needs the original again.
    const auto made = services::testing::sweepAllocationFailures([&] { load(kThree, 20, 20, 20); },
                                                                 [&] {
                                                                     PqsingArgs a = args({2}, {0, 2, 0});
                                                                     ErrMsg err;
                                                                     pqsing(a, err);
                                                                     return err;
                                                                 });
    // With a count of zero the sweep would have tested nothing.
    EXPECT_GE(made, 1);
}

TEST_F(SingularLhsTest, DebugListsTheMatrixBeforeAndAfter)
{
    load(kThree, 20, 20, 20);
    services::pqdebg()(kDebugPrintSingularLhs) = 1;
    PqsingArgs a = args({2}, {0, 2, 0});
    ErrMsg err;
    clearOutput();
    pqsing(a, err);
    ASSERT_OK(err);
    const auto& t = terminal();
    const auto original = std::find(t.begin(), t.end(), " Original LHS:");
    const auto modified = std::find(t.begin(), t.end(), " Modified LHS:");
    // Both must be found before the order is compared: a missing second line would give end(),
    // which lies after the first and would satisfy EXPECT_LT.
    ASSERT_NE(original, t.end());
    ASSERT_NE(modified, t.end());
    EXPECT_LT(original, modified);
}

}  // namespace
}  // namespace linear
