/*
 * Runs the extrapolation pass on a four-component model and checks what it leaves in ENDSOL, in
 * the work files and on the terminal. A pass goes through the subtotal columns and then the
 * cumulative one; pqpext extrapolates each column, combines it with the totals at the end of the
 * previous subinterval, read from PNS, and writes the new totals to ENS. Between subintervals
 * these totals have to be moved from ENS to PNS and both files rewound. The tests steer the pass
 * through the run's tables and common blocks, which they share with it, so the fixture fills these
 * for each test.
 */
#include "multistep/extrapolationpass.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "multistep/accuracysummary.hpp"
#include "results/cndwork.hpp"
#include "results/subtotalfiles.hpp"
#include "services/arith.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/golden.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace {

using multistep::CodeCounts;
using multistep::FigureCounts;
using multistep::PassColumn;
using services::ErrMsg;
using Floats = std::vector<float>;
using Lines = std::vector<std::string>;

// The solutions of one column: per component, calculations 1 to 3.
using ColumnValues = std::vector<std::array<float, 3>>;

// Variables with results of a small model: x(REG) a percentage change,
// c a change and z taken over; the solution vector is x(r1), x(r2), c, z.
// Euler's method with 1, 2 and 4 steps; the run's work files (condensation
// work file, PNS, ENS) in the test's directory.
class ExtrapolationPassTest : public services::testing::RunFixture {
protected:
    // Two components of x, one of c and one of z. The arrays are allocated one entry longer, as
    // mbncol.
    static constexpr std::int32_t kComponents = 4;

    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        closure::install();
        tables::testing::SmallModel model_;
        const std::int32_t reg = model_.set("REG", {"r1", "r2"});
        const std::int32_t x = model_.variable("x", {reg}, 'c');
        const std::int32_t c = model_.variable("c", {}, 'b');
        const std::int32_t z = model_.variable("z", {}, 'b');
        tables::Hsinc1& m = tables::hsinc1();
        m.vclb(x) = services::padded("Prices", 80);
        m.vclb(c) = services::padded("Balance", 80);
        m.vclb(z) = services::padded("Index", 80);
        m.bvctp(1) = 'p';
        m.bvctp(2) = 'c';
        m.bvctp(3) = 'n';
        m.method = services::padded("euler", 6);
        m.machf = 6;
        m.reqf = 0;
        m.isextp = 1;

        tables::Hsinc5& t = tables::hsinc5();
        t.mmsbt = 2;
        t.mbncol = kComponents + 1;
        t.tbcol = kComponents;
        // With these steps the three-point extrapolation is (2 X1 - 12 X2 + 16 X3) / 6.
        t.mstsl = {1, 2, 4};
        // Indexed by component, column and calculation. Column 1 is cumulative and columns 2 and 3
        // are the subtotals, hence mmsbt + 1.
        ASSERT_TRUE(t.mstsol.allocate({t.mbncol, t.mmsbt + 1, 3}, 0.0f));
        // No solution here is -7, so a first subinterval that added to ENDSOL instead of replacing
        // it would show.
        ASSERT_TRUE(t.endsol.allocate({t.mbncol}, -7.0f));
        ASSERT_TRUE(t.pndsol.allocate({t.mbncol}, 0.0f));
        ASSERT_TRUE(t.mvxtpc.allocate({t.mbncol}, ' '));
        ASSERT_TRUE(t.vnfga.allocate({t.mbncol}, std::string(6, ' ')));

        // Entry 1 is the current subinterval, which startPass sets again, and entry 7 the number
        // of calculations.
        blocks::pqpf1()(1) = 1;
        blocks::pqpf1()(2) = 2;
        blocks::pqpf1()(7) = 3;

        // Every component of x and z XAC-retained, none of c.
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
        // The number of components kept of x, c and z in turn. The zero for c in the second list
        // keeps it out of the accuracy counts.
        const std::vector<std::int32_t> all{2, 1, 1};
        const std::vector<std::int32_t> xac{2, 0, 1};
        const results::ComponentList retained{all, {}};
        const results::ComponentList xacList{xac, {}};
        ErrMsg err;
        // The report of the cumulative column needs this file; without it the pass ends with an
        // error.
        results::wrcndwk(retained, &xacList, err);
        ASSERT_OK(err);

        ens_ = harray::testing::openUnit(tempPath("run.en0"), true, false);
        pns_ = harray::testing::openUnit(tempPath("run.pn0"), true, false);
        ASSERT_NE(ens_, 0);
        ASSERT_NE(pns_, 0);
        // The pass takes its files from these blocks and not from arguments, so each unit number
        // needs its open flag set as well.
        blocks::pqun1()(29) = ens_;
        blocks::pqun1()(28) = pns_;
        blocks::pqlg1()(blocks::lg1::kEnsOpen) = 1;
        blocks::pqlg1()(blocks::lg1::kPnsOpen) = 1;
        // The arithmetic reports name a manual section.
        services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        // Comes last, so that a test sees only the output of its own calls.
        clearOutput();
    }

    void TearDown() override
    {
        harray::testing::closeUnit(ens_);
        harray::testing::closeUnit(pns_);
        RunFixture::TearDown();
    }

    // SetUp leaves the XAC file closed, so a test that wants its lines has to call this before the
    // first pass.
    int openXac()
    {
        const int unit = openTextUnit("run.xac", 200);
        blocks::pqun1()(18) = unit;
        blocks::pqlg1()(blocks::lg1::kXacOpen) = 1;
        return unit;
    }

    static void setColumn(std::int32_t column, const ColumnValues& values)
    {
        tables::Hsinc5& t = tables::hsinc5();
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The table counts from 1 in all three indices, the vectors from 0.
            for (std::size_t k = 0; k < 3; ++k)
                t.mstsol(static_cast<std::int64_t>(i + 1), column, static_cast<std::int64_t>(k + 1)) = values[i][k];
        }
    }

    static Floats endsol()
    {
        const tables::Hsinc5& t = tables::hsinc5();
        // Stops at tbcol and so leaves out the spare last entry of the allocation.
        return Floats(t.endsol.data(), t.endsol.data() + t.tbcol);
    }

    // The start of a subinterval's extrapolation pass as the main program
    // makes it: the totals at the end of the previous subinterval moved to
    // PNS (and PNDSOL), both files rewound.
    void startPass(std::int32_t subinterval)
    {
        blocks::pqpf1()(1) = subinterval;
        results::TotalsCopy copy;
        copy.ensUnit = ens_;
        copy.pnsUnit = pns_;
        copy.ensOpen = copy.pnsOpen = true;
        copy.tbcol = kComponents;
        copy.nsubto = tables::hsinc5().nsubto;
        copy.subinterval = subinterval;
        ErrMsg err;
        // This has to run before the pass, which overwrites the totals in ENS. The span includes
        // the spare entry, as PNDSOL was allocated.
        results::pqceps(copy, {tables::hsinc5().pndsol.data(), kComponents + 1}, err);
        ASSERT_OK(err);
        // The pass reads PNS and writes ENS from the start, column by column, so both must stand
        // at their first group.
        services::zvrew(pns_, err);
        services::zvrew(ens_, err);
        ASSERT_OK(err);
    }

    // The pass over the columns in the main program's order: the subtotals,
    // then the cumulative column.  Returns the first error.
    ErrMsg pass(std::vector<Floats>* after = nullptr)
    {
        const std::int32_t subtotals = tables::hsinc5().nsubto;
        ErrMsg err;
        for (std::int32_t j = 1; j <= subtotals + 1; ++j) {
            PassColumn call;
            // With two subtotals the columns come in the order 2, 3, 1. The groups in PNS and ENS
            // follow this order, the cumulative one last and numbered 0, so another order would
            // meet the wrong record.
            call.column = j <= subtotals ? j + 1 : 1;
            multistep::pqpext(call, codes_, figures_, err);
            if (err.isError()) return err;
            // ENDSOL is reused for each column, so its contents are saved here before the next
            // call replaces them.
            if (after != nullptr) after->push_back(endsol());
        }
        return err;
    }

    struct Group {
        std::int32_t number;
        Floats values;
        bool operator==(const Group&) const = default;
    };
    // Reads the groups back from the start of ENS. A read error ends the loop and leaves the list
    // short, so the comparison in the test fails.
    std::vector<Group> ensGroups(int groups)
    {
        ErrMsg err;
        services::zvrew(ens_, err);
        std::vector<Group> out;
        for (int g = 0; g < groups && !err.isError(); ++g) {
            // The buffer has one entry more than a group should have and is cut to the number
            // read, so a group that is one too long is noticed too.
            Group group{0, Floats(kComponents + 1, 0.0f)};
            std::int32_t subinterval = 0, count = 0;
            results::readTotalsGroup(ens_, false, group.number, subinterval, group.values, count, trace_, err);
            group.values.resize(static_cast<std::size_t>(count));
            if (!err.isError()) out.push_back(group);
        }
        return out;
    }

    int ens_ = 0, pns_ = 0;
    CodeCounts codes_{};
    FigureCounts figures_{};
    const services::RoutineTrace trace_{"TEST"};
};

// Solutions that agree in every calculation extrapolate to themselves, so
// the accumulation can be followed exactly.
ColumnValues agreeing(const Floats& values)
{
    // The weights 2, -12 and 16 over 6 add up to 1, so three equal values give that value again
    // and are graded code 3.
    ColumnValues v;
    for (float x : values) v.push_back({x, x, x});
    return v;
}

TEST_F(ExtrapolationPassTest, TwoSubintervalsThroughPnsAndEns)
{
    tables::hsinc5().nsubto = 2;
    // Subtotals 1 and 2 and the cumulative column, in each subinterval.
    setColumn(2, agreeing({4.0f, 2.0f, 1.0f, 3.0f}));
    setColumn(3, agreeing({6.0f, -2.0f, 2.0f, 5.0f}));
    setColumn(1, agreeing({10.0f, 0.0f, 3.0f, 8.0f}));
    startPass(1);
    std::vector<Floats> first;
    ASSERT_OK(pass(&first));
    // The first subinterval takes the extrapolated column whatever ENDSOL held.
    EXPECT_EQ(first, (std::vector<Floats>{{4, 2, 1, 3}, {6, -2, 2, 5}, {10, 0, 3, 8}}));
    EXPECT_EQ(ensGroups(3), (std::vector<Group>{{1, {4, 2, 1, 3}}, {2, {6, -2, 2, 5}}, {0, {10, 0, 3, 8}}}));

    clearOutput();
    // Moves the three groups just written to ENS over to PNS, where the second pass finds its
    // previous totals.
    startPass(2);
    EXPECT_EQ(tables::hsinc5().pndsol(1), 10.0f) << "PNDSOL: the total at the end of subinterval 1";
    std::vector<Floats> second;
    ASSERT_OK(pass(&second));
    // Percentage changes compound on the previous total (10 on x(r1)) in
    // every column, so the subtotals keep adding up to the cumulative
    // column: 4 + 4 + 4 x 10 / 100 = 8.4 and 6 + 6 + 6 x 10 / 100 = 12.6
    // make 21.
    EXPECT_EQ(second[0], (Floats{8.4f, 4.0f, 2.0f, 3.0f}));
    // Here x(r2) has a previous cumulative total of 0, so nothing compounds and -2 - 2 = -4. The
    // change c adds up, 2 + 2 = 4, and z takes the new value 5 over.
    EXPECT_EQ(second[1], (Floats{12.6f, -4.0f, 4.0f, 5.0f}));
    // The edge case: a cumulative 10 % and a subinterval result of 10 % give 21 %.
    EXPECT_EQ(second[2], (Floats{21.0f, 0.0f, 6.0f, 8.0f}));
    EXPECT_EQ(ensGroups(3), (std::vector<Group>{{1, second[0]}, {2, second[1]}, {0, second[2]}}));
    const Lines headings{"  ", "  (Extrapolating - Subtotal 1.)", "  ", "  (Extrapolating - Subtotal 2.)", "  ",
                         "  (Extrapolating - Cumulative results.)"};
    EXPECT_EQ(Lines(terminal().begin(), terminal().begin() + 6), headings);
    // Three calculations: the cumulative column's counts go back (x(r1),
    // x(r2), z retained, all XMA with 6 figures).
    EXPECT_EQ(codes_[2], 3);
    // Codes are counted from index 0, so code 3 is at index 2, while the figures index directly.
    // After two passes the counts are still 3 and not 6, so they do not add up over subintervals.
    EXPECT_EQ(figures_[6], 3);
    // Both subintervals earned code 3 with six figures, so the earlier and the later character of
    // each pair are equal.
    EXPECT_EQ(tables::hsinc5().vnfga(1), "666633") << "the record runs over the subintervals";
}

TEST_F(ExtrapolationPassTest, HeadingsForNoneOneAndTwoSubtotals)
{
    struct Case {
        std::int32_t subtotals;
        Lines headings;
    };
    const Case cases[] = {
        {0, {"  (Extrapolating - Cumulative results.)"}},
        {1, {"  (Extrapolating.)", "  (Extrapolating.)"}},
        {2, {"  (Extrapolating - Subtotal 1.)", "  (Extrapolating - Subtotal 2.)",
             "  (Extrapolating - Cumulative results.)"}},
    };
    for (const Case& c : cases) {
        tables::hsinc5().nsubto = c.subtotals;
        // No column is set, so the solutions are the zeros of the allocation, which agree and
        // extrapolate without error.
        startPass(1);
        clearOutput();
        ASSERT_OK(pass());
        Lines headings;
        for (const std::string& line : terminal()) {
            // Picks out the headings, since the terminal also holds blank lines and the report.
            if (line.find("Extrapolating") != std::string::npos) headings.push_back(line);
        }
        EXPECT_EQ(headings, c.headings) << c.subtotals << " subtotals";
    }
}

TEST_F(ExtrapolationPassTest, OneCalculationIsTakenOverUncombined)
{
    blocks::pqpf1()(7) = 1;
    // With one calculation, entry 6 decides whether the pass takes the solution over: 2 does so
    // here, 1 further down does not.
    blocks::pqpf1()(6) = 2;
    tables::hsinc1().isextp = 0;
    blocks::pqpf1()(1) = 2;   // a later subinterval: nothing is combined all the same
    // The nines stand in calculations that were not made and would turn up in ENDSOL if the pass
    // read them.
    setColumn(1, {{5.0f, 9.0f, 9.0f}, {-1.0f, 9.0f, 9.0f}, {0.5f, 9.0f, 9.0f}, {2.0f, 9.0f, 9.0f}});
    ErrMsg err;
    multistep::pqpext(PassColumn{}, codes_, figures_, err);
    ASSERT_OK(err);
    // x(r1) is 5 and not a combination with the -7 that ENDSOL held, although the subinterval is
    // 2.
    EXPECT_EQ(endsol(), (Floats{5.0f, -1.0f, 0.5f, 2.0f}));
    EXPECT_TRUE(terminal().empty()) << "no heading and no report";
    EXPECT_EQ(ensGroups(1), (std::vector<Group>{{0, {5.0f, -1.0f, 0.5f, 2.0f}}}));

    // Any other pass of a single calculation leaves ENDSOL alone.
    blocks::pqpf1()(6) = 1;
    setColumn(1, agreeing({1, 1, 1, 1}));
    multistep::pqpext(PassColumn{}, codes_, figures_, err);
    ASSERT_OK(err);
    EXPECT_EQ(endsol(), (Floats{5.0f, -1.0f, 0.5f, 2.0f}));
}

TEST_F(ExtrapolationPassTest, APnsRecordOfAnotherColumnOrSubintervalStopsTheRun)
{
    struct Case {
        std::int32_t number, subinterval, values;
        const char* message;
    };
    // In subinterval 2 the cumulative column needs a record numbered 0, of subinterval 1, with all
    // four values. The first case is such a record; each of the others breaks one of these
    // conditions.
    const Case cases[] = {
        {0, 1, kComponents, nullptr},
        {0, 0, kComponents, "E-Unexpected SubIntRead (PNSUN)"},
        {0, 2, kComponents, "E-Unexpected SubIntRead (PNSUN)"},
        {1, 1, kComponents, "E-Unexepcted SubtNoRead (PNSUN)"},
        {0, 1, kComponents - 1, "E-N1/TBCOL problem"},
    };
    setColumn(1, agreeing({1, 2, 3, 4}));
    blocks::pqpf1()(1) = 2;
    for (const Case& c : cases) {
        ErrMsg err;
        // Rewound twice: first so that the record replaces that of the case before, then so that
        // the pass reads it.
        services::zvrew(pns_, err);
        results::writeTotalsGroup(pns_, c.number, c.subinterval, Floats(static_cast<std::size_t>(c.values), 1.0f),
                                  trace_, err);
        services::zvrew(pns_, err);
        ASSERT_OK(err);
        multistep::pqpext(PassColumn{}, codes_, figures_, err);
        if (c.message == nullptr) {
            EXPECT_OK(err);
        } else {
            EXPECT_EQ(err.trimmed(), c.message);
            EXPECT_TRUE(terminalHas("PQPEXT"));
        }
    }
}

TEST_F(ExtrapolationPassTest, WithoutPnsThePreviousTotalIsTheAccumulatedColumn)
{
    blocks::pqlg1()(blocks::lg1::kPnsOpen) = 0;
    blocks::pqpf1()(1) = 2;
    tables::Hsinc5& t = tables::hsinc5();
    // These stand for the totals at the end of subinterval 1, which the pass must copy to PNDSOL
    // before it changes ENDSOL.
    for (std::int64_t i = 1; i <= kComponents; ++i) t.endsol(i) = 10.0f;
    setColumn(1, agreeing({10, 10, 10, 10}));
    ErrMsg err;
    multistep::pqpext(PassColumn{}, codes_, figures_, err);
    ASSERT_OK(err);
    EXPECT_EQ(t.pndsol(1), 10.0f);
    // x compounds, 10 + 10 + 10 x 10 / 100 = 21; c adds, 10 + 10 = 20; z is taken over as 10. Had
    // PNDSOL kept its zeros, x would be 20.
    EXPECT_EQ(endsol(), (Floats{21.0f, 21.0f, 20.0f, 10.0f}));
}

TEST_F(ExtrapolationPassTest, SubtotalsOnlyAccumulateInPlaceAndRewriteEns)
{
    tables::hsinc5().nsubto = 2;
    tables::hsinc1().isextp = 0;
    startPass(1);
    setColumn(2, {{4.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});
    setColumn(3, {{6.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    ErrMsg err;
    // Whatever ENS held before column 2 is replaced.
    results::writeTotalsGroup(ens_, 9, -1, Floats(kComponents, 9.0f), trace_, err);
    // Column 2 must come first, as it starts ENS again from the beginning; column 3 is written
    // after it.
    for (const std::int32_t column : {2, 3}) {
        PassColumn call;
        call.column = column;
        call.subtotalsOnly = true;
        multistep::pqpext(call, codes_, figures_, err);
        ASSERT_OK(err);
    }
    EXPECT_TRUE(terminal().empty()) << "nothing is extrapolated or reported";
    // The totals stay in the solution array, in the place of calculation 1. In subinterval 1
    // nothing is added, so the 6 is unchanged.
    EXPECT_EQ(tables::hsinc5().mstsol(1, 3, 1), 6.0f);
    EXPECT_EQ(ensGroups(2), (std::vector<Group>{{1, {4, 2, 1, 3}}, {2, {6, -2, 2, 5}}}));

    // This mode cannot do without ENS, so a closed file is an error and not a skipped write.
    blocks::pqlg1()(blocks::lg1::kEnsOpen) = 0;
    services::zvrew(pns_, err);
    PassColumn call;
    call.column = 2;
    call.subtotalsOnly = true;
    multistep::pqpext(call, codes_, figures_, err);
    EXPECT_EQ(err.trimmed(), "E-Expect ENSOP true");
}

TEST_F(ExtrapolationPassTest, TheReportNeedsTheCondensationWorkFile)
{
    blocks::pqmemwf().iscndwkfil = 0;
    setColumn(1, agreeing({1, 2, 3, 4}));
    startPass(1);
    ErrMsg err;
    multistep::pqpext(PassColumn{}, codes_, figures_, err);
    EXPECT_EQ(err.trimmed(), "E-Expect ISCNDWKFIL to be true");
    EXPECT_TRUE(terminalHas("PQPEXT"));
}

TEST_F(ExtrapolationPassTest, AnOverflowIsReportedByNameAndTheColumnFinished)
{
    blocks::pqpf1()(7) = 2;
    // The steps must match the number of calculations; with steps 1 and 2 the extrapolation is 2
    // X2 - X1.
    tables::hsinc5().mstsl = {1, 2, 0};
    // Two calculations: 2 x2 - x1 overflows single precision for x(r2) only.
    setColumn(1, {{1.0f, 2.0f, 0.0f}, {3.0e38f, 3.3e38f, 0.0f}, {1.0f, 1.5f, 0.0f}, {2.0f, 2.0f, 0.0f}});
    startPass(1);
    ErrMsg err;
    multistep::pqpext(PassColumn{}, codes_, figures_, err);
    // For x(r2) the value is 6.6E38 - 3E38 = 3.6E38, above the single-precision limit of about
    // 3.4E38.
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem encountered during routine PQREXT");
    EXPECT_TRUE(terminalHas("x(r2)")) << terminalText();
    EXPECT_TRUE(terminalHas("PQPEXT"));

    // pqrext on its own: the other components are finished.
    const tables::Hsinc5& t = tables::hsinc5();
    // Filled with -1, which no component should give, so the entries checked below must have been
    // written after the overflow in the second component.
    Floats extrapolated(kComponents + 1, -1.0f);
    multistep::pqrext(2, t.mstsl, 1, 0, t.mstsol, multistep::runResultVariables(), closure::runSetTables(),
                      kComponents, extrapolated, err);
    EXPECT_EQ(err.trimmed(), "E-Arithmetic problem encountered during routine PQREXT");
    // 2 x 2 - 1 = 3 for x(r1); the entries after the overflow are 2 x 1.5 - 1 and 2 x 2 - 2.
    EXPECT_EQ(extrapolated[0], 3.0f);
    EXPECT_EQ(extrapolated[2], 2.0f);
    EXPECT_EQ(extrapolated[3], 2.0f);
}

TEST_F(ExtrapolationPassTest, PqrextRefusesOtherCalculationCountsAndSizes)
{
    const tables::Hsinc5& t = tables::hsinc5();
    Floats extrapolated(kComponents + 1, 0.0f);
    ErrMsg err;
    // One to three calculations are used elsewhere in these tests; four are refused with an
    // ordinary error.
    multistep::pqrext(4, t.mstsl, 1, 0, t.mstsol, multistep::runResultVariables(), closure::runSetTables(),
                      kComponents, extrapolated, err);
    EXPECT_EQ(err.trimmed(), "E-not implemented");
    EXPECT_FALSE(terminalHas("INTERNAL")) << "no internal-error banner";
    // The column count passed is 3, but the components of the variables add up to 4. The mismatch
    // is refused.
    multistep::pqrext(3, t.mstsl, 1, 0, t.mstsol, multistep::runResultVariables(), closure::runSetTables(),
                      kComponents - 1, extrapolated, err);
    EXPECT_EQ(err.trimmed(), "E-TBCOL,BVCNCP problem");
}

// Three calculations over two subintervals with one subtotal, the XAC file
// open, then the accuracy summary of the overall results: the whole file,
// character by character.  Solutions are dyadic, so every extrapolation is
// exact in single precision where the grade keeps it.
TEST_F(ExtrapolationPassTest, TheGoldenXacFileOfTwoSubintervals)
{
    const int unit = openXac();
    tables::hsinc5().nsubto = 1;
    const std::array<std::array<ColumnValues, 2>, 2> subintervals{{
        // Subinterval 1: subtotal column, cumulative column.
        {{{{2.0f, 1.5f, 1.25f}, {8.0f, 6.0f, 5.0f}, {0.5f, 0.25f, 0.125f}, {1.0f, 1.0f, 1.0f}},
          {{4.0f, 3.0f, 2.5f}, {10.0f, 12.0f, 7.0f}, {1.0f, 0.5f, 0.25f}, {1.0f, 1.0f, 1.0f}}}},
        // Subinterval 2.
        {{{{1.0f, 1.0f, 1.0f}, {-2.0f, -1.5f, -1.25f}, {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}},
          {{2.0f, 1.5f, 1.25f}, {-4.0f, -3.0f, -2.5f}, {0.25f, 0.125f, 0.0625f}, {3.0f, 3.0f, 3.0f}}}},
    }};
    // The subintervals run in order, since the second one needs the totals that the first left in
    // ENS.
    for (std::int32_t k = 1; k <= 2; ++k) {
        setColumn(2, subintervals[static_cast<std::size_t>(k - 1)][0]);
        setColumn(1, subintervals[static_cast<std::size_t>(k - 1)][1]);
        startPass(k);
        ASSERT_OK(pass());
    }
    multistep::OverallSummary summary;
    summary.xacUnit = unit;
    summary.xacOpen = true;
    summary.subintervals = 2;
    ErrMsg err;
    // Comes after the last pass, because it sums up the accuracy records that the cumulative
    // columns built up in vnfga. It also marks the XAC file as complete.
    multistep::pqwoas(summary, tables::hsinc5().vnfga, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kXacComplete), 1) << "the file is kept at the end";
    const std::string produced = tables::testing::joinLines(unitLines(unit));
    EXPECT_EQ(produced, tables::testing::golden("xac-two-subintervals.xac", produced));
    // 2 + 1 + 2 x 1 / 100 and 7 - 2 - 7 x 2 / 100, compounded.
    EXPECT_EQ(endsol(), (Floats{3.02f, 4.86f, 0.0f, 3.0f}));
}

}  // namespace
