/*
 * Exercises four routines around the left-hand side matrix: xqflhm forms it from the endogenous
 * columns, pqolhs restores row and column numbers after an MA48 analysis, pqcsp compares two
 * matrices, and pqsim4 decides whether stored MA28 pivots can serve again. The first two work on
 * global nonzero arrays, which load or analyse must fill before the call because the routines
 * change them in place. Results are read back from those arrays, from the error text and from the
 * captured terminal lines. The global arrays count from 1 and the test vectors from 0, hence the
 * many shifts by one.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/emptyrows.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/pqsin1.hpp"
#include "linear/controls.hpp"
#include "linear/lhs.hpp"
#include "linear/ma48a.hpp"
#include "linear/pqmnz.hpp"
#include "harray/core/records.hpp"
#include "harray/splitarrays.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "linear/tests/support/nzsizes.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using services::ErrMsg;

// A column as (row, value) pairs.
using Column = std::vector<std::pair<std::int32_t, float>>;

using testing::setNzSizes;

// Puts a closure and a matrix into the global tables with load and reads the outcome back with
// formed. Nothing is passed to xqflhm directly except the caller's name, so load has to set up the
// whole state it reads.
class LhsFormingTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The names are built from the number alone, so a message that names a row or column needs
        // no names from elsewhere.
        auxfiles::setMatrixNamingServices(
            {[](std::int32_t r, std::string& text, ErrMsg&) { text = "equation row " + std::to_string(r); },
             [](std::int32_t c, std::string& text, ErrMsg&) { text = "variable column " + std::to_string(c); }});
    }

    // The condensed variables (components and endogenous counts, the list
    // of partly endogenous ones), the rows, and the complete matrix by
    // columns in the nonzero arrays with COLPTR.
    void load(const std::vector<std::int32_t>& ncp, const std::vector<std::int32_t>& endcmp,
              const std::vector<std::int32_t>& endlst, std::int32_t totrow, const std::vector<Column>& columns)
    {
        tables::Hsinc1& t1 = tables::hsinc1();
        tables::Hsinc5& t5 = tables::hsinc5();
        const auto nv = static_cast<std::int32_t>(ncp.size());
        t1.numcvc = nv;
        ASSERT_TRUE(t1.cvcncp.allocate({nv}));
        ASSERT_TRUE(t1.endcmp.allocate({nv}));
        for (std::int32_t v = 1; v <= nv; ++v) {
            t1.cvcncp(v) = ncp[static_cast<std::size_t>(v - 1)];
            t1.endcmp(v) = endcmp[static_cast<std::size_t>(v - 1)];
        }
        t1.totrow = totrow;
        const auto ncol = static_cast<std::int32_t>(columns.size());
        t5.mmncol = ncol;
        // One element more than there are columns, because the end of column j is found as
        // COLPTR(j + 1) - 1, for the last column as well.
        ASSERT_TRUE(t5.colptr.allocate({ncol + 1}));
        // An empty list still gets an array of one element. The true length, zero included, goes
        // into tndlst below, so that element does not count as a list entry.
        ASSERT_TRUE(t5.endlst.allocate({std::max<std::int64_t>(1, static_cast<std::int64_t>(endlst.size()))}));
        for (std::size_t i = 0; i < endlst.size(); ++i) t5.endlst(static_cast<std::int64_t>(i + 1)) = endlst[i];
        blocks::closureListLengths().tndlst = static_cast<std::int32_t>(endlst.size());
        ASSERT_TRUE(t5.iww.allocate({9 * std::max(1, totrow)}));
        std::int32_t ne = 0;
        for (const Column& c : columns) ne += static_cast<std::int32_t>(c.size());
        // Three places more than the matrix needs, which also keeps the sizes above zero when the
        // matrix has no entries.
        setNzSizes(ne + 3, ne + 3, ne + 3);
        Pqmnz& m = pqmnz();
        std::int32_t k = 0;
        for (std::int32_t j = 1; j <= ncol; ++j) {
            // The start is set before the column's entries are counted in, so an empty column gets
            // the same start as the next one. Columns of 2, 1, 2, 1, 2 and 1 entries give 1, 3, 4,
            // 6, 7 and 9, and the closing element becomes 10.
            t5.colptr(j) = k + 1;
            for (const auto& [r, v] : columns[static_cast<std::size_t>(j - 1)]) {
                ++k;
                m.eqrow(k) = r;
                m.eqcoef(k) = v;
                // Zero is no valid column, so the check in formed passes only if xqflhm has
                // written EQCOL itself.
                m.eqcol(k) = 0;
            }
        }
        t5.colptr(ncol + 1) = k + 1;
        // The count of entries really stored, which is less than the room asked for above.
        m.eqnz = k;
    }

    // Column j of the left-hand side as formed, sorted by row, with every
    // EQCOL checked.
    static Column formed(std::int32_t j)
    {
        const tables::Hsinc5& t5 = tables::hsinc5();
        Pqmnz& m = pqmnz();
        Column c;
        // Reads the starts as xqflhm left them, so j is a column of the formed matrix and not of
        // the complete one. The half-open range makes an empty column give an empty result.
        for (std::int32_t e = t5.colptr(j); e < t5.colptr(j + 1); ++e) {
            EXPECT_EQ(m.eqcol(e), j) << "entry " << e;
            c.emplace_back(m.eqrow(e), m.eqcoef(e));
        }
        // Pairs sort by row and then by value, so the order of entries within a column does not
        // matter, and two entries in the same row still compare reliably.
        std::sort(c.begin(), c.end());
        return c;
    }
};

// Works on its own copy, so the matrix handed to load keeps its order.
Column sorted(Column c)
{
    std::sort(c.begin(), c.end());
    return c;
}

TEST_F(LhsFormingTest, EndogenousColumnsOneTwoFiveBecomeTheLeftHandSide)
{
    // Three variables of 2, 3 and 1 components; endogenous (1, 2), (3) and none.
    const std::vector<Column> all = {{{1, 1.0f}, {3, 2.0f}}, {{2, 3.0f}},           {{1, 9.0f}, {2, 9.5f}},
                                     {{3, 8.0f}},           {{3, 4.0f}, {2, 5.0f}}, {{1, 7.0f}}};
    // Both accepted caller names have to give the same matrix. The load is repeated inside the
    // loop because the first call has already packed the arrays down to the left-hand side.
    for (const char* caller : {"pq", "xq"}) {
        SCOPED_TRACE(caller);
        // Variable 1 has 2 of 2 components endogenous and variable 3 none, so neither needs an
        // entry in the list. Variable 2 has 1 of 3 and lists component 3, which is complete column
        // 2 + 3 = 5.
        load({2, 3, 1}, {2, 1, 0}, {3}, 3, all);
        ErrMsg err;
        // A value no successful call can give, so a count left unset is noticed.
        std::int32_t nz = -1;
        xqflhm(caller, nz, err);
        ASSERT_OK(err);
        EXPECT_EQ(nz, 5);
        const tables::Hsinc5& t5 = tables::hsinc5();
        // Columns 1, 2 and 5 hold 2, 1 and 2 entries, so the new starts are 1, 3 and 4 and the
        // closing element is 6, one past the 5 entries.
        EXPECT_EQ(t5.colptr(1), 1);
        EXPECT_EQ(t5.colptr(2), 3);
        EXPECT_EQ(t5.colptr(3), 4);
        EXPECT_EQ(t5.colptr(4), 6);
        EXPECT_EQ(formed(1), sorted(all[0]));
        EXPECT_EQ(formed(2), sorted(all[1]));
        EXPECT_EQ(formed(3), sorted(all[4]));
        EXPECT_TRUE(terminalHas(" (Total number of endogenous variables is 3.)"));
        EXPECT_TRUE(terminalHas("in the left hand side matrix is 5.)"));
        EXPECT_EQ(blocks::pqsin1().singular, 0);
    }
}

// Compaction in place against an out-of-place reference: random closures
// over random matrices, where any column read after its start was
// overwritten, or moved up over an unread one, would show.
TEST_F(LhsFormingTest, InPlaceCompactionMatchesACopyForRandomClosures)
{
    // A fixed seed gives the same closures and matrices on every run, so a failing round can be
    // found again by its number.
    std::mt19937 rng(34);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int nv = 1 + static_cast<int>(rng() % 7);
        std::vector<std::int32_t> ncp, endcmp, endlst;
        std::vector<std::vector<bool>> endo;
        std::int32_t ncol = 0;
        for (int v = 0; v < nv; ++v) {
            const std::int32_t n = 1 + static_cast<std::int32_t>(rng() % 5);
            ncp.push_back(n);
            ncol += n;
            std::vector<bool> e(static_cast<std::size_t>(n));
            // The elements of vector<bool> are proxies, so auto&& is needed to bind to them and
            // write through them.
            for (auto&& b : e) b = rng() % 2 == 0;
            const auto count = static_cast<std::int32_t>(std::count(e.begin(), e.end(), true));
            endcmp.push_back(count);
            // Only a partly endogenous variable goes into the list. Flags true, false, true give a
            // count of 2 and the entries 1 and 3, while a count of 0 or n already says everything.
            if (count > 0 && count < n)
                for (std::int32_t i = 1; i <= n; ++i)
                    if (e[static_cast<std::size_t>(i - 1)]) endlst.push_back(i);
            endo.push_back(e);
        }
        const std::int32_t rows = 1 + static_cast<std::int32_t>(rng() % 8);
        std::vector<Column> all(static_cast<std::size_t>(ncol));
        for (Column& c : all) {
            // From 0 to 3 entries, so empty columns occur, and the same row may be drawn twice in
            // a column.
            const int count = static_cast<int>(rng() % 4);
            for (int q = 0; q < count; ++q)
                c.emplace_back(1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(rows)),
                               static_cast<float>(rng() % 1000) / 8.0f);
        }
        std::vector<Column> expected;
        std::size_t c = 0;
        for (int v = 0; v < nv; ++v)
            for (bool e : endo[static_cast<std::size_t>(v)]) {
                // c runs over all complete columns, exogenous ones included, so the expected
                // columns stand in the order in which the compaction has to leave them.
                if (e) expected.push_back(sorted(all[c]));
                ++c;
            }
        load(ncp, endcmp, endlst, rows, all);
        ErrMsg err;
        std::int32_t nz = -1;
        xqflhm("pq", nz, err);
        std::int32_t total = 0;
        for (const Column& e : expected) total += static_cast<std::int32_t>(e.size());
        // The error itself is not asserted, since a random closure may well have an empty row or
        // unequal counts of columns and equations. The count and the formed columns have to be
        // right even then. A wrong count ends the test here, before formed walks over unreliable
        // starts.
        ASSERT_EQ(nz, total) << err.text();
        for (std::size_t j = 0; j < expected.size(); ++j)
            EXPECT_EQ(formed(static_cast<std::int32_t>(j + 1)), expected[j]) << "column " << j + 1;
    }
}

// One input for load together with the expected outcome. The two flags are kept apart from the
// message because the singular report and the NENDOG stop also show in the terminal output and in
// pqsin1.
struct FormFailure {
    const char* name;
    std::vector<std::int32_t> ncp, endcmp, endlst;
    std::int32_t totrow;
    std::vector<Column> columns;
    const char* caller;
    std::string message;
    bool singular;           // the singular flag is set
    bool nendogStop;         // the NENDOG lines are printed
};
// GoogleTest finds this overload by the argument's type and prints a failing case by its name
// instead of as raw bytes.
void PrintTo(const FormFailure& f, std::ostream* os) { *os << f.name; }

class LhsFormingFailureTest : public LhsFormingTest, public ::testing::WithParamInterface<FormFailure> {};

TEST_P(LhsFormingFailureTest, StopsWithItsMessage)
{
    const FormFailure& f = GetParam();
    load(f.ncp, f.endcmp, f.endlst, f.totrow, f.columns);
    ErrMsg err;
    std::int32_t nz = 0;
    xqflhm(f.caller, nz, err);
    EXPECT_EQ(err.trimmed(), f.message);
    // Checked in both directions, so a failure of another kind must leave the flag at 0.
    EXPECT_EQ(blocks::pqsin1().singular, f.singular ? 1 : 0);
    EXPECT_EQ(terminalHas(" **STOP since NENDOG is not equal to the number of equations."), f.nendogStop);
    EXPECT_EQ(terminalHas(" DO NOT do LU decomposition."), f.nendogStop);
    EXPECT_EQ(terminalHas("LHS matrix must be structurally singular"), f.singular);
}

// EmptyRow has 2 endogenous columns for 3 equations, yet it ends as singular, so the check for
// empty rows also comes before the one on the counts. ColumnsAndEquationsDiffer takes complete
// columns 1, 2 and 4, which is 3 columns for 2 equations with no row or column empty.
// UnknownCaller has a sound matrix of order 1, which leaves the caller's name as the one cause of
// its error.
INSTANTIATE_TEST_SUITE_P(
    LhsForming, LhsFormingFailureTest,
    ::testing::Values(
        // Row 3 has no endogenous entry (its only entry is exogenous).
        FormFailure{"EmptyRow", {3}, {2}, {1, 2}, 3, {{{1, 1.0f}}, {{2, 1.0f}}, {{3, 1.0f}}}, "pq",
                    "E-One row or column of LHS matrix has no entries", true, false},
        // An endogenous column without entries; the column count differs
        // too, but the empty column stops first.
        FormFailure{"EmptyColumn", {3}, {3}, {}, 2, {{{1, 1.0f}}, {}, {{2, 1.0f}}}, "xq",
                    "E-One row or column of LHS matrix has no entries", true, false},
        FormFailure{"ColumnsAndEquationsDiffer", {2, 2}, {2, 1}, {2}, 2,
                    {{{1, 1.0f}}, {{2, 1.0f}}, {{1, 3.0f}}, {{2, 2.0f}}}, "pq", "E-NENDOG does not equal NEQUAT",
                    false, true},
        FormFailure{"UnknownCaller", {1}, {1}, {}, 1, {{{1, 1.0f}}}, "zz", "E-Unexpected CALLER", false, false}));

TEST_F(LhsFormingTest, EveryAllocationFailureIsTheMemoryError)
{
    // Columns 1, 2 and 4 are endogenous and cover rows 1, 2 and 3, so there are 3 columns for 3
    // equations and the input gives no error of its own.
    const std::vector<Column> all = {{{1, 1.0f}}, {{2, 3.0f}}, {{1, 9.0f}}, {{2, 4.0f}, {3, 5.0f}}};
    // Loading is handed over separately from the call, so the arrays can be set up anew before
    // xqflhm changes them.
    const auto made = services::testing::sweepAllocationFailures([&] { load({2, 2}, {2, 1}, {2}, 3, all); },
                                                                 [&] {
                                                                     ErrMsg err;
                                                                     std::int32_t nz = 0;
                                                                     xqflhm("pq", nz, err);
                                                                     return err;
                                                                 });
    // With no allocation made inside the call, the sweep would have had nothing to make fail.
    EXPECT_GE(made, 1);
}

TEST_F(LhsFormingTest, NinetyNineColumnsForOneHundredEquationsStop)
{
    // 100 equations; 99 endogenous columns each with its own row and row
    // 100 in the exogenous column 100.
    std::vector<Column> all;
    for (std::int32_t j = 1; j <= 100; ++j) all.push_back({{j, 1.0f}});
    // all[98] is column 99, the last endogenous one. Without this second entry row 100 would be
    // empty on the left-hand side, and the call would end as singular before it compared the
    // counts.
    all[98].emplace_back(100, 2.0f);
    std::vector<std::int32_t> list;
    for (std::int32_t j = 1; j <= 99; ++j) list.push_back(j);
    load({100}, {99}, list, 100, all);
    ErrMsg err;
    std::int32_t nz = 0;
    xqflhm("pq", nz, err);
    EXPECT_EQ(err.trimmed(), "E-NENDOG does not equal NEQUAT");
    // The 99 entries on the diagonal and the extra one in row 100. The count is handed back
    // although the call ends in an error.
    EXPECT_EQ(nz, 100);
    EXPECT_TRUE(terminalHas(" **STOP since NENDOG is not equal to the number of equations."));
    EXPECT_TRUE(terminalHas(" (Total number of endogenous variables is 99.)"));
    EXPECT_EQ(blocks::pqsin1().singular, 0);
}

// ---- pqolhs ----------------------------------------------------------------

using testing::Generator;
using testing::Triplets;

// Analyses t in the nonzero arrays with the MA48 analysis (the plain form
// or the one that grows the arrays) and returns its KEEP.
std::vector<std::int32_t> analyse(const Triplets& t, Ma48Info& info, bool plain = true)
{
    const std::int32_t ne = t.ne(), n = t.n;
    // Leaves the analysis room beyond the entries themselves, with a floor for tiny matrices: 5
    // entries get 64 places, 20 get 80.
    const std::int32_t la = std::max(4 * ne, 64);
    setNzSizes(la, la, la);
    Pqmnz& m = pqmnz();
    for (std::int32_t k = 1; k <= ne; ++k) {
        m.eqcoef(k) = t.val[static_cast<std::size_t>(k - 1)];
        m.eqrow(k) = t.row[static_cast<std::size_t>(k - 1)];
        m.eqcol(k) = t.col[static_cast<std::size_t>(k - 1)];
    }
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    // Fills the control arrays, so it has to come before either form of the analysis.
    ma48i(cntl, icntl);
    std::vector<std::int32_t> keep(10 * static_cast<std::size_t>(n) + 7), iw(9 * static_cast<std::size_t>(n));
    float rinfo = 0;
    // The plain form is given the arrays and their fixed length la. The growing form takes
    // neither, because it works on the global arrays and may have to replace them.
    if (plain) {
        ma48a(n, n, ne, 1, la, m.eqcoef.data(), m.eqrow.data(), m.eqcol.data(), keep.data(), cntl, icntl, iw.data(),
              info, rinfo);
    } else {
        ErrMsg err;
        ma48ag(n, n, ne, 1, keep.data(), cntl, icntl, iw.data(), info, rinfo, 400, services::pqdebg().debg.data(), err);
        EXPECT_OK(err);
    }
    return keep;
}

// The positions of t as sorted (row, column) pairs without the values, since the analysis is free
// to reorder the entries.
std::vector<std::pair<std::int32_t, std::int32_t>> pattern(const Triplets& t)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> p;
    for (std::int32_t k = 0; k < t.ne(); ++k) p.emplace_back(t.row[static_cast<std::size_t>(k)], t.col[static_cast<std::size_t>(k)]);
    std::sort(p.begin(), p.end());
    return p;
}

TEST_F(LhsFormingTest, RowsAndColumnsComeBackAfterAnAnalysis)
{
    Generator g(7);
    const std::vector<Triplets> cases = {g.cge(2, 3), g.blockTriangular({1, 4, 1, 6, 2}, 2.0),
                                         g.randomWithTransversal(40, 40, 3.0), g.withDenseBlock(30, 8, 2.0)};
    // Goes through the cases twice: with 4 cases, c from 0 to 3 uses the plain analysis and c from
    // 4 to 7 the growing one on the same matrices.
    for (std::size_t c = 0; c < 2 * cases.size(); ++c) {
        SCOPED_TRACE(c);
        const Triplets& t = cases[c % cases.size()];
        Ma48Info info;
        std::vector<std::int32_t> keep = analyse(t, info, c < cases.size());
        ASSERT_GE(info(1), 0);
        ErrMsg err;
        // Has to follow the analysis directly, as it works from KEEP and from the arrays in the
        // state the analysis left them.
        pqolhs(t.ne(), t.n, keep, err);
        ASSERT_OK(err);
        // Taken after the analysis, and the entries are read through it, so arrays that the
        // growing form has enlarged are seen as they now are.
        Pqmnz& m = pqmnz();
        std::vector<std::pair<std::int32_t, std::int32_t>> back;
        for (std::int32_t k = 1; k <= t.ne(); ++k) back.emplace_back(m.eqrow(k), m.eqcol(k));
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, pattern(t));
    }
}

TEST_F(LhsFormingTest, AnEntryMergedByTheAnalysisLeavesAColumnUnset)
{
    Triplets t;
    t.m = t.n = 3;
    t.add(1, 1, 1.0f);
    t.add(2, 2, 2.0f);
    t.add(3, 3, 3.0f);
    t.add(2, 1, 0.5f);
    t.add(2, 1, 0.25f);   // merged with the entry before
    Ma48Info info;
    std::vector<std::int32_t> keep = analyse(t, info);
    // Makes sure the analysis really merged one duplicate, without which the rest of the test
    // would prove nothing.
    ASSERT_EQ(info(11), 1);
    ErrMsg err;
    // The call is still told of 5 entries while 4 remain after the merge, so no column is found
    // for position 5, the one the message names.
    pqolhs(t.ne(), t.n, keep, err);
    EXPECT_EQ(err.trimmed(), "E-EQCOL problem");
    EXPECT_TRUE(terminalHas(" (EQCOL(5) is not positive.)"));
}

// ---- pqcsp -----------------------------------------------------------------

struct Held {
    // The vectors own the data from which view builds a ColumnMatrix, so the tests keep each Held
    // in a named variable during the comparison.
    std::int32_t nz = 0;
    std::vector<float> a;
    std::vector<std::int32_t> r, p;
    ColumnMatrix view() const { return {nz, a, r, p}; }
};
Held byColumns(const std::vector<Column>& cols)
{
    Held h;
    for (const Column& c : cols) {
        // Holds starts only, without a closing element; the last column ends at nz. Columns of 2,
        // 1 and 2 entries give the starts 1, 3 and 4 with nz = 5, and an empty column repeats the
        // start of the next.
        h.p.push_back(h.nz + 1);
        for (const auto& [row, v] : c) {
            h.r.push_back(row);
            h.a.push_back(v);
            ++h.nz;
        }
    }
    return h;
}

std::size_t countLines(const services::testing::Lines& lines, const std::string& start)
{
    // Searching backwards from position 0 can match only at the very start of the line, so the
    // same text further along is not counted.
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

TEST_F(LhsFormingTest, ComparingMatrices)
{
    // Compares unequal to everything, zero included, so a test for a nonzero value lets it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Column> base = {{{1, 1.0f}, {2, 2.0f}}, {{2, 3.0f}}, {{1, 4.0f}, {3, 0.0f}}};
    // The two counts are the expected reports of a different value and of a missing entry. They
    // are added up below, because both kinds of report begin alike.
    struct Case {
        const char* name;
        std::vector<Column> one, two;
        std::string message;
        std::size_t differing, missing;
    };
    // The comparison is not symmetric. More entries in matrix 2 than in matrix 1 stop at once with
    // the NZ message and no report, while fewer, as in NotANumberIsNonzero with 1 against 0, are
    // still compared entry by entry.
    const std::vector<Case> cases = {
        {"Identical", base, base, "", 0, 0},
        {"SameEntriesOtherOrder", base, {{{2, 2.0f}, {1, 1.0f}}, {{2, 3.0f}}, {{3, 0.0f}, {1, 4.0f}}}, "", 0, 0},
        // The zero entry (3, 3) of matrix 1 is missing from matrix 2: not reported.
        {"ZeroEntryMissing", base, {{{1, 1.0f}, {2, 2.0f}}, {{2, 3.0f}}, {{1, 4.0f}, {2, 5.0f}}}, "", 0, 0},
        // A different value is reported, and then, the search having found
        // no equal entry, the entry as missing too.
        {"ValueDiffers", base, {{{1, 1.0f}, {2, 2.5f}}, {{2, 3.0f}}, {{1, 4.0f}, {3, 0.0f}}},
         "E-Matrices not equal", 1, 1},
        {"EntryMissing", base, {{{1, 1.0f}, {2, 2.0f}}, {{3, 3.0f}}, {{1, 4.0f}, {3, 0.0f}}},
         "E-Matrices not equal", 0, 1},
        {"NotANumberIsNonzero", {{{1, nan}}, {}, {}}, {{}, {}, {}}, "E-Matrices not equal", 0, 1},
        {"MoreEntriesInMatrixTwo", {{{1, 1.0f}}, {}, {}}, {{{1, 1.0f}, {2, 1.0f}}, {}, {}}, "E-NZ problem", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the lines of the case before, which the counts would otherwise include.
        clearOutput();
        const Held one = byColumns(c.one), two = byColumns(c.two);
        ErrMsg err;
        pqcsp(3, one.view(), two.view(), err);
        EXPECT_EQ(err.trimmed(), c.message);
        if (c.message.empty()) {
            EXPECT_TRUE(terminal().empty());
        }
        EXPECT_EQ(countLines(terminal(), "  Entry number"), c.differing + c.missing);
        if (c.differing > 0) {
            EXPECT_TRUE(terminalHas(" Entry number 2 in matrix 1 has a different value  in matrix 2."));
            EXPECT_TRUE(terminalHas(" This entry is equal to 2.0000000 in matrix 1 but to 2.5000000 in matrix 2."));
            EXPECT_TRUE(terminalHas(" This entry is in row 2 and column 1 of both matrices."));
        }
        // Chosen by name, because ValueDiffers and NotANumberIsNonzero also expect a missing
        // entry, but with other numbers. Entries are numbered through all columns: column 1 holds
        // two, so the one in column 2 is number 3.
        if (c.missing > 0 && std::string(c.name) == "EntryMissing") {
            EXPECT_TRUE(terminalHas(" Entry number 3 in matrix 1 is not in matrix 2."));
            EXPECT_TRUE(terminalHas(" This entry is equal to 3.0000000."));
            EXPECT_TRUE(terminalHas(" This entry is in row 2 and column 2 of matrix 1."));
        }
    }
}

TEST_F(LhsFormingTest, TwentyFiveDifferencesGiveTwentyReports)
{
    std::vector<Column> one(25), two(25);
    for (std::int32_t j = 1; j <= 25; ++j) {
        one[static_cast<std::size_t>(j - 1)] = {{j, 1.0f}};
        two[static_cast<std::size_t>(j - 1)] = {{j, 2.0f}};
    }
    const Held a = byColumns(one), b = byColumns(two);
    ErrMsg err;
    pqcsp(25, a.view(), b.view(), err);
    EXPECT_EQ(err.trimmed(), "E-Matrices not equal");
    // Each entry gives two reports: the other value, then no equal entry.
    EXPECT_EQ(countLines(terminal(), "  Entry number"), 20u);
    // Two reports an entry use up the limit of 20 at entry 10, whose second report is the last one
    // printed. Entry 11 differs as well but is no longer mentioned.
    EXPECT_TRUE(terminalHas(" Entry number 10 in matrix 1 is not in matrix 2."));
    EXPECT_FALSE(terminalHas(" Entry number 11 "));
}

// ---- pqsim4 ----------------------------------------------------------------

// A pivot work file holding a pass-1 section of the given solver and a
// pass-2 section of MA28 pivots with 7 factor columns.
class Ma28PivotFileTest : public harray::testing::HaFixture {
protected:
    void SetUp() override
    {
        HaFixture::SetUp();
        // The unit from the base fixture is closed before the same path is opened again, and unit_
        // then stands for the new one, to which section writes.
        harray::testing::closeUnit(unit_);
        unit_ = harray::testing::openUnit(path_, true, false);
        ASSERT_NE(unit_, 0);
    }
    // Appends one section in a fixed order: header tag, solver tag, a record with idisp1, the
    // factor columns and the keep values. Calls follow each other in the file, so the first call
    // writes the first section.
    void section(std::string_view header, std::string_view solver, std::int32_t idisp1, std::int32_t factors)
    {
        ErrMsg err;
        for (std::string_view tag : {header, solver}) {
            harray::detail::RecOut rec;
            rec.text(tag, 4);
            ASSERT_TRUE(harray::detail::writeRec(unit_, rec, err));
        }
        harray::detail::RecOut counted;
        counted.text("    ", 4).i32(idisp1);
        ASSERT_TRUE(harray::detail::writeRec(unit_, counted, err));
        // The values are arbitrary; the test looks at how many there are.
        const std::vector<std::int32_t> columns(static_cast<std::size_t>(factors), 3);
        // Seven values at three a record take records of 3, 3 and 1, so the count has to be
        // gathered over several records.
        harray::wr1i1b(unit_, columns, 1, factors, 7, "    ", err);   // three a record
        const std::vector<std::int32_t> ikeep(15, 1);
        harray::wr1i1b(unit_, ikeep, 1, 15, 1000, "    ", err);
        ASSERT_OK(err);
    }
};

TEST_F(Ma28PivotFileTest, ReuseOfMa28Pivots)
{
    section("PIV1", "MA48", 0, 5);
    section("PIV2", "MA28", 41, 7);
    // The fields up to room are the input, and newanalysis, count and message are the expected
    // outcome.
    struct Case {
        const char* name;
        std::int32_t pass, calc;
        bool nrp, fresh;
        std::string_view header;
        std::int32_t room;
        bool newanalysis;
        std::int32_t count;
        std::string message;
        bool readsFile = true;
    };
    // The cases that decide without the file are given a unit with none.
    const std::vector<Case> cases = {
        {"FirstPassOfTheRun", 1, 1, true, true, "PIV2", 100, true, 0, "", false},
        {"NoReuse", 3, 1, false, true, "PIV2", 100, true, 0, "", false},
        {"ArraysJustEnlarged", 3, 1, true, false, "PIV2", 100, true, 0, "", false},
        {"FactorsFit", 3, 1, true, true, "PIV2", 8, false, 7, ""},
        {"FirstPassOfCalculationTwo", 1, 2, true, true, "PIV2", 8, false, 7, ""},
        {"NoRoomForTheFactors", 3, 1, true, true, "PIV2", 7, true, 7, ""},
        {"SectionOfTheOtherSolver", 3, 1, true, true, "PIV1", 100, true, 0, "E--TYPE: 1  POSITION: 928"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pqsim4Result r;
        // Cases that decide without the file expect 0 here, so the count must start from a known
        // value.
        r.count = 0;
        ErrMsg err;
        const int unit = c.readsFile ? unit_ : 289;
        pqsim4({c.pass, c.calc, c.nrp, c.fresh, unit, c.room, c.header}, r, err);
        EXPECT_EQ(err.trimmed(), c.message);
        // After an error the result fields are not examined.
        if (!c.message.empty()) continue;
        EXPECT_EQ(r.newanalysis, c.newanalysis);
        EXPECT_EQ(r.count, c.count);
        if (c.count > 0) {
            // The first value comes from the section's own record, the second is the number of
            // factor columns found there.
            EXPECT_EQ(r.idisp1, 41);
            EXPECT_EQ(r.idisp2, 7);
        }
    }
}

}  // namespace
}  // namespace linear
