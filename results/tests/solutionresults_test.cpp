/*
 * Checks how pqcmst writes result columns and the cumulative solution to a Solution file. The
 * fixture fills the global tables and the CND work file with a small model, and subtotals() puts
 * descriptions on the SBT file and values on the ENS file. pqcmst then takes its units and options
 * from write_, and the tests read the finished file back by header, by value or as raw bytes. The
 * order matters: tables and work files come first, then the write, and the Solution unit is closed
 * before the file is examined.
 */
#include "results/solutionresults.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "closure/subtotals.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "results/cndwork.hpp"
#include "results/subtotalfiles.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "sets/memsharing.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/golden.hpp"

namespace {

using results::testing::HeaderLayout;
using results::testing::Layout;
using services::ErrMsg;
using Ints = std::vector<std::int32_t>;

// The cases fit the number of columns divided by 999 and rounded up, with a minimum of 1, or 2 in
// debug: 1998 gives 2, 1999 gives 3. That keeps the group number within the three digits of a
// header such as 999S. Debug changes only small counts; 5000 needs 6 either way.
TEST(SolutionResultsNames, GroupHeadersAndGroupSizes)
{
    EXPECT_EQ(results::groupHeader(1, 'C'), "001C");
    EXPECT_EQ(results::groupHeader(42, 'L'), "042L");
    EXPECT_EQ(results::groupHeader(999, 'S'), "999S");
    struct Case {
        std::int32_t columns;
        bool debug;
        std::int32_t perGroup;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {999, false, 1}, {1000, false, 2},
                          {1998, false, 2}, {1999, false, 3}, {1, true, 2}, {5000, true, 6}};
    for (const Case& c : cases) EXPECT_EQ(results::columnsPerGroup(c.columns, c.debug), c.perGroup) << c.columns;
}

// Result variables "X" (c, 3 components), "Y" (b, 2) and "Z" (c, 1); the
// condensed variables X and Z.  Cumulatively retained: X whole and
// component 1 of Y, so the results vectors hold positions 1, 2, 3 and 4.
class PqcmstTest : public services::testing::RunFixture {
protected:
    // The result components take six positions in variable order: X 1 to 3, Y 4 and 5, Z 6. The
    // base SetUp and startRun go first, and the retained list must be on the CND work file before
    // a test calls pqcmst.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        auto& m = tables::hsinc1();
        m.numvc = m.mmnvc = 3;
        m.numbvc = m.mmnbvc = 3;
        m.numcvc = m.mmncvc = 2;
        ASSERT_TRUE(m.vcstat.allocate({3}));
        ASSERT_TRUE(m.bvcncp.allocate({3}));
        ASSERT_TRUE(m.bvcnam.allocate({3}, services::blanks(15)));
        m.vcstat(1) = 'c';
        m.vcstat(2) = 'b';
        m.vcstat(3) = 'c';
        m.bvcncp(1) = 3;
        m.bvcncp(2) = 2;
        m.bvcncp(3) = 1;
        auto& h = tables::hsinc5();
        h.tbcol = 6;
        h.mbncol = 7;
        h.mmlist = 10;
        ASSERT_TRUE(h.endsol.allocate({7}));
        // Each position gets its own value, so a result taken from the wrong position shows up in
        // the CUMS comparison.
        for (int i = 1; i <= 7; ++i) h.endsol(i) = 100.0f + static_cast<float>(i);
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
        // A variable retained whole has its full count and no list entries, so the single entry 1
        // belongs to Y, whose count of 1 is below its 2 components.
        const Ints counts{3, 1, 0};
        const Ints list{1};
        ErrMsg err;
        results::wrcndwk({counts, list}, nullptr, err);
        ASSERT_OK(err);
    }

    // nsubto subtotals on the SBT and ENS files: subtotal s sums over
    // component 2 of X, its results are s + position / 10.
    void subtotals(std::int32_t nsubto, std::int32_t wrongNumberAt = 0)
    {
        // Both units stay open on return because pqcmst reads from them. Subtotal numbers start at
        // 1, so the default wrongNumberAt of 0 spoils none of them.
        tables::hsinc5().nsubto = nsubto;
        write_.sbtUnit = harray::testing::openUnit(tempPath("run.sbt"), true, false);
        write_.ensUnit = harray::testing::openUnit(tempPath("run.en0"), true, false);
        write_.sbtOpen = write_.ensOpen = true;
        // These counts run over the two condensed variables X and Z, not over the three result
        // variables, so pqcmst has to spread them out again for the Solution file.
        const Ints counts{1, 0};
        const Ints list{2};
        const services::RoutineTrace trace{"TEST"};
        for (std::int32_t s = 1; s <= nsubto; ++s) {
            ErrMsg err;
            closure::writeSubtotal(write_.sbtUnit, s, "subtotal " + std::to_string(s), 2, {counts, 1, list}, err);
            ASSERT_OK(err);
            std::vector<float> v;
            for (int i = 1; i <= 6; ++i) v.push_back(static_cast<float>(s) + static_cast<float>(i) / 10.0f);
            // At wrongNumberAt the group carries the next number instead of its own, so the ENS
            // file no longer agrees with the order of the subtotals.
            results::writeTotalsGroup(write_.ensUnit, s == wrongNumberAt ? s + 1 : s, -1, v, trace, err);
            ASSERT_OK(err);
        }
        ErrMsg err;
        // The group numbered 0 follows the subtotals and holds ones, which match no subtotal value
        // and would be noticed if taken for a column.
        std::vector<float> full(6, 1.0f);
        results::writeTotalsGroup(write_.ensUnit, 0, -1, full, trace, err);
        ASSERT_OK(err);
    }

    // Closes the Solution unit before listing, since the listing opens the file by name. The
    // layout is listed even when the write failed, so callers must check err themselves.
    Layout writeResults(ErrMsg& err)
    {
        write_.solutionUnit = harray::testing::openUnit(tempPath("run.sl4"), true);
        results::pqcmst(write_, err);
        harray::testing::closeUnit(write_.solutionUnit);
        return results::testing::listHeaderLayout(tempPath("run.sl4"));
    }

    static std::vector<std::string> names(const Layout& layout)
    {
        std::vector<std::string> out;
        for (const HeaderLayout& h : layout) out.push_back(h.name);
        return out;
    }

    results::ResultsWrite write_;
};

// No subtotals and no last-solution column means no group, size or description headers at all. The
// four values are ENDSOL at the retained positions 1 to 4.
TEST_F(PqcmstTest, WithoutColumnsOnlyTheCumulativeSolution)
{
    ErrMsg err;
    const Layout layout = writeResults(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(layout, (Layout{{"CUMS", "2R", {4, 1}, "Cumulative solution (cum-retained endogenous components only)"}}));
    EXPECT_EQ(tables::hsinc1().tcndr, 4);
    const int unit = harray::testing::openUnit(tempPath("run.sl4"), false);
    std::vector<float> cums(4, 0.0f);
    std::string longName = services::blanks(70);
    harray::getrsc(unit, "CUMS", cums, 4, 1, 1, 1, 4, 1, longName, err);
    harray::testing::closeUnit(unit);
    ASSERT_OK(err);
    EXPECT_EQ(cums, (std::vector<float>{101, 102, 103, 104}));
}

TEST_F(PqcmstTest, OneSubtotalHasItsGroupAndDescription)
{
    subtotals(1);
    ErrMsg err;
    const Layout layout = writeResults(err);
    ASSERT_OK(err) << terminalText();
    // 001C has three rows, one per result variable, although the subtotal was stored with two
    // counts. 001L has one row for the listed component 2, and the four rows of 001S are the
    // retained positions.
    const Layout expected{
        {"NS1A", "2I", {1, 1}, "Number of subtotals in all dddS arrays (may be fewer in the last one)"},
        {"STLS", "2I", {2, 1}, "Number of subtotals and total number of cum-retained endog components"},
        {"001C", "2I", {3, 1}, "COMP arrays for subtotal number 1"},
        {"001L", "2I", {1, 1}, "LIST arrays for subtotal number 1"},
        {"001S", "2R", {4, 1}, "Results for subtotal number 1 (cum-retained endog comps only)"},
        {"CUMS", "2R", {4, 1}, "Cumulative solution (cum-retained endogenous components only)"},
        {"STDS", "1C", {1, 77}, "Subtotal Descriptions"},
    };
    EXPECT_EQ(layout, expected);
    EXPECT_TRUE(terminalHas(" Subtotal 1 written to Solution file.")) << terminalText();
    const int unit = harray::testing::openUnit(tempPath("run.sl4"), false);
    std::vector<std::int32_t> comp(3, -1);
    std::vector<float> values(4, 0.0f);
    std::string longName = services::blanks(70);
    harray::getisc(unit, "001C", comp, 3, 1, 1, 1, 3, 1, longName, err);
    harray::getrsc(unit, "001S", values, 4, 1, 1, 1, 4, 1, longName, err);
    harray::testing::closeUnit(unit);
    ASSERT_OK(err);
    EXPECT_EQ(comp, (Ints{1, 0, 0}));   // X's count; Y backsolved; Z none
    // Subtotal 1 was stored as 1.1 to 1.6 over six positions; 1.5 and 1.6 are dropped because
    // positions 5 and 6 are not retained.
    EXPECT_EQ(values, (std::vector<float>{1.1f, 1.2f, 1.3f, 1.4f}));
}

// However many columns, and however they are grouped, the cumulative
// solution follows the last group.
TEST_F(PqcmstTest, EveryGroupingEndsWithTheCumulativeSolution)
{
    struct Case {
        std::int32_t nsubto;
        bool debug;
        std::int32_t groups;
    };
    // The group count is the columns divided by the group size, rounded up: 1001 columns at two
    // per group make 501 groups, the last holding one column. Debug groups 3 columns the same way
    // into 2.
    const Case cases[] = {{999, false, 999}, {1000, false, 500}, {1001, false, 501}, {1, true, 1}, {3, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nsubto) + (c.debug ? " debug" : ""));
        services::pqdebg()(172) = c.debug ? 1 : 0;
        // Each subtotal has one list entry, so the list room is raised with the number of
        // subtotals from the 10 given in SetUp.
        tables::hsinc5().mmlist = c.nsubto + 1;
        subtotals(c.nsubto);
        ErrMsg err;
        const std::vector<std::string> n = names(writeResults(err));
        ASSERT_OK(err);
        // writeResults closes only the Solution unit. The two work files are closed here because
        // the next case creates them again under the same names.
        harray::testing::closeUnit(write_.sbtUnit);
        harray::testing::closeUnit(write_.ensUnit);
        EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionComplete), 1);
        // Cleared so that the next case must set the flag by its own write.
        blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 0;
        // NS1A and STLS lead, each group adds its C, L and S headers, and CUMS and STDS follow,
        // with STNL only for more than one column. One subtotal gives 2 + 3 + 2 = 7 headers; 999
        // give 2 + 2997 + 2 + 1 = 3002.
        ASSERT_EQ(n.size(), static_cast<std::size_t>(2 + 3 * c.groups + 2 + (c.nsubto > 1 ? 1 : 0)));
        // The last S header stands just before CUMS, so it is fourth from the end when STNL is
        // present and third when it is not.
        EXPECT_EQ(n[n.size() - (c.nsubto > 1 ? 4 : 3)], results::groupHeader(c.groups, 'S'));
        EXPECT_EQ(n[n.size() - (c.nsubto > 1 ? 3 : 2)], "CUMS");
    }
}

// SSL "l" with three calculations and two subtotals: column 3 carries the
// last calculation's results and sums over the shocked components.
// The last multi-step solution as an extra column, from MSTSOL in memory
// and, under memory sharing, from its work file (MSTSOL moved out).
class PqcmstLastSolution : public PqcmstTest {
protected:
  // Both sources must give the same file, so the two tests share this body and differ only in
  // where MSTSOL lies when pqcmst runs.
  void lastSolutionColumn(bool sharing)
  {
    subtotals(2);
    auto& h = tables::hsinc5();
    h.mstsl = {2, 4, 6};
    h.mmsbt = 2;
    h.dmstsl = 3;
    ASSERT_TRUE(h.mstsol.allocate({7, 3, 3}));
    // Only the third calculation gets the values 51 to 57, so the expected 51 to 54 show that the
    // last one was taken.
    for (int i = 1; i <= 7; ++i) h.mstsol(i, 1, 3) = 50.0f + static_cast<float>(i);
    if (sharing) {
        for (int i = 1; i <= 7; ++i) h.mstsol(i, 1, 2) = -1.0f;   // another calculation, not taken
        blocks::pqmemwf().usemstsolwk = 1;
        blocks::pqmemwf().mstsolwkun = harray::testing::openUnit(tempPath("run.msw"), true, false);
        ErrMsg moved;
        sets::pqwdmstsol(h.tbcol, false, moved);
        ASSERT_OK(moved);
        // With the array shrunk to one row, the expected values can come only from the work file.
        ASSERT_EQ(h.mstsol.extent(1), 1);   // the memory is given back
    }
    // Z is shocked in its only component, hence whole and without a list entry. In result-variable
    // order this becomes the counts 0, 0, 1 of 003C.
    const Ints shockCounts{0, 1};
    const Ints shockList{};
    write_.shocked = {shockCounts, 0, shockList};
    write_.ssl = 'l';
    write_.nmstsl = 3;
    ErrMsg err;
    const Layout layout = writeResults(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(names(layout), (std::vector<std::string>{"NS1A", "STLS", "001C", "001L", "001S", "002C", "002L", "002S",
                                                       "003C", "003L", "003S", "CUMS", "STDS", "STNL"}));
    const int unit = harray::testing::openUnit(tempPath("run.sl4"), false);
    std::vector<std::string> descriptions(3, services::blanks(77));
    std::vector<std::int32_t> comp(3, -1), lengths(3, -1);
    std::vector<float> values(4, 0.0f);
    std::string longName = services::blanks(70);
    harray::getcvc(unit, "STDS", descriptions, 77, 1, 3, 77, longName, err);
    harray::getisc(unit, "003C", comp, 3, 1, 1, 1, 3, 1, longName, err);
    harray::getrsc(unit, "003S", values, 4, 1, 1, 1, 4, 1, longName, err);
    harray::getisc(unit, "STNL", lengths, 3, 1, 1, 1, 3, 1, longName, err);
    harray::testing::closeUnit(unit);
    ASSERT_OK(err);
    // The 6 is the step count of the third calculation in mstsl, not the number of the column.
    EXPECT_EQ(services::trimmed(descriptions[2]), "Results from the 6-step solution");
    EXPECT_EQ(services::trimmed(descriptions[0]), "subtotal 1");
    EXPECT_EQ(comp, (Ints{0, 0, 1}));
    EXPECT_EQ(values, (std::vector<float>{51, 52, 53, 54}));
    // STNL gives the list length of each column: one entry for each subtotal, none for the wholly
    // shocked Z.
    EXPECT_EQ(lengths, (Ints{1, 1, 0}));
    if (sharing) harray::testing::closeUnit(blocks::pqmemwf().mstsolwkun);
  }
};

TEST_F(PqcmstLastSolution, FromMemory) { lastSolutionColumn(false); }

TEST_F(PqcmstLastSolution, FromItsWorkFileUnderMemorySharing) { lastSolutionColumn(true); }

// Does not go through writeResults, because this form needs the unit opened with a different last
// argument and the file is checked as bytes and record groups, not as a header layout.
TEST_F(PqcmstTest, LabelledRecordFormCarriesTheSameColumns)
{
    subtotals(1);
    services::zvbas1().programslfilewritetype = "4b";
    write_.solutionUnit = harray::testing::openUnit(tempPath("run.sl4"), true, false);
    ErrMsg err;
    results::pqcmst(write_, err);
    harray::testing::closeUnit(write_.solutionUnit);
    ASSERT_OK(err) << terminalText();
    const std::string bytes = readFileBytes(tempPath("run.sl4"));
    const std::size_t stls = bytes.find("STLS");
    const std::size_t described = bytes.find("subtotal 1");
    const std::size_t cums = bytes.find("CUMS");
    ASSERT_NE(stls, std::string::npos);
    ASSERT_NE(described, std::string::npos);
    ASSERT_NE(cums, std::string::npos);
    // Here the description travels inside the STLS group, ahead of CUMS, which is why no separate
    // STDS header is expected.
    EXPECT_LT(stls, described);
    EXPECT_LT(described, cums);
    EXPECT_EQ(bytes.find("NS1A"), std::string::npos);
    EXPECT_EQ(bytes.find("STDS"), std::string::npos);
    // STLS: the number of columns and of results, then per column its
    // number, description, counts, list and values; CUMS: the number of
    // results, two zeros and the values.
    const results::testing::Groups groups{{"STLS", "4b", 2 + 5}, {"CUMS", "4b", 3}};
    EXPECT_EQ(results::testing::listRecordGroups(tempPath("run.sl4")), groups);
    EXPECT_EQ(bytes, tables::testing::golden("results_4b.sl4", bytes));
}

TEST_F(PqcmstTest, WrongFilesAreInternalErrors)
{
    // The second group on the ENS file is numbered 3, so reading it as subtotal 2 must end in an
    // error.
    subtotals(2, 2);
    ErrMsg err;
    (void)writeResults(err);
    EXPECT_TRUE(err.startsWith("E-Unexepcted SubtNoRead (ENSUN)")) << err.text();
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionComplete), 0);   // an incomplete file is not kept

    // err still holds the previous error at each of the next two calls, so the expected text also
    // shows that the new message replaces it.
    write_.ssl = 'x';
    results::pqcmst(write_, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected SSL: x")) << err.text();
    // Back to an accepted letter, so that the closed ENS file is the reason for the refusal and
    // not SSL.
    write_.ssl = 'n';
    write_.ensOpen = false;
    results::pqcmst(write_, err);
    EXPECT_TRUE(err.startsWith("E-Expect ENSOP to be true")) << err.text();
}

}  // namespace
