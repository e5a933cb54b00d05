// Bringing the nonzeros of a pass into memory, the right-hand sides formed
// from the shocked columns, the row and column counts of the condensed
// system and the first checks of the equation organiser.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/pqun1.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "blocks/newtr.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqpf1.hpp"
#include "linear/codes.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "closure/shockfile.hpp"
#include "linear/condensed.hpp"
#include "linear/install.hpp"
#include "tables/upperservices.hpp"
#include "linear/memnz.hpp"
#include "linear/organise.hpp"
#include "linear/rhs.hpp"
#include "linear/tests/support/assembly.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/allocation_sweep.hpp"

namespace linear {
namespace {

using services::ErrMsg;

class MemNzTest : public testing::AssemblyTest {
protected:
    // n nonzeros collected through pqanz2 with `room` entries in memory:
    // value k, row k, column 1.
    void collect(std::int32_t n, std::int32_t room)
    {
        pqmnz().minmmnz = room;
        std::int32_t lhs = 0, rhs = 0;
        for (std::int32_t k = 1; k <= n; ++k) {
            std::int32_t count = 1;
            const float v = static_cast<float>(k);
            const std::int32_t one = 1;
            pqanz2(cx, count, k, std::span<const float>(&v, 1), std::span<const std::int32_t>(&one, 1), 0, 0, lhs,
                   rhs, false, err);
            ASSERT_OK(err);
        }
        ASSERT_EQ(pqmnz().eqnz, n);
    }
    void organise(bool pgdsim, std::int32_t totrow = 300)
    {
        PqcmnzInput in;
        in.pgdsim = pgdsim;
        in.totrow = totrow;
        blocks::E2wk e;
        e.unit = cx.e2kUnit;
        e.wanted = 1;
        pqcmnz(in, e, err);
    }
    std::vector<std::int32_t> rows() const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t k = 1; k <= pqmnz().eqnz; ++k) out.push_back(pqmnz().eqrow(k));
        return out;
    }
    static std::vector<std::int32_t> range(std::int32_t a, std::int32_t b)
    {
        std::vector<std::int32_t> v;
        for (std::int32_t k = a; k <= b; ++k) v.push_back(k);
        return v;
    }
    ErrMsg err;
};

// 600 in memory, 400 on the file: the file's come first, unless debug
// switch 125 keeps the collection order.
TEST_F(MemNzTest, OverflowComesBackFileFirstOrInCollectionOrder)
{
    for (bool keepOrder : {false, true}) {
        SCOPED_TRACE(keepOrder ? "DEBG(125)" : "plain");
        fresh();
        err = ErrMsg{};
        arrays(600);
        services::pqdebg()(kDebugNonzerosInMemory) = keepOrder ? 1 : 0;
        collect(1000, 600);
        clearOutput();
        organise(true);
        ASSERT_OK(err);
        EXPECT_TRUE(terminalHas("  [Organising LHS into memory - are 1000 nonzeros.]")) << terminalText();
        std::vector<std::int32_t> expected = keepOrder ? range(1, 1000) : range(601, 1000);
        if (!keepOrder) {
            const auto first = range(1, 600);
            expected.insert(expected.end(), first.begin(), first.end());
        }
        EXPECT_EQ(rows(), expected);
        for (std::int32_t k = 1; k <= 1000; ++k) ASSERT_EQ(pqmnz().eqcoef(k), static_cast<float>(pqmnz().eqrow(k)));
        EXPECT_GE(pqmnz().minmmnz, 2300);
    }
}

// All in memory: a solving run's arrays grow to 2 EQNZ + TOTROW (with the
// allocator's headroom) through the file, keeping the order; large enough
// arrays are left alone; a run that does not solve keeps exactly EQNZ.
TEST_F(MemNzTest, ArraysGetRoomForTheFactorisation)
{
    arrays(2000);
    collect(1000, 2000);
    organise(true);
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().mmnz, 2530);
    EXPECT_EQ(pqmnz().mmnz1, 2530);
    EXPECT_EQ(pqmnz().mmnz2, 2530);
    EXPECT_EQ(pqmnz().numnwalnz, 1);
    EXPECT_EQ(rows(), range(1, 1000));

    fresh();
    pqmnz().numnwalnz = 0;
    arrays(2300);
    collect(1000, 2300);
    organise(true);
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().mmnz, 2300);
    EXPECT_EQ(pqmnz().numnwalnz, 0);
    EXPECT_TRUE(records(cx.e2kUnit).empty());

    fresh();
    arrays(600);
    collect(1000, 600);
    organise(false);
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().mmnz, 1000);
    EXPECT_EQ(pqmnz().mmnz1, 1000);
    EXPECT_EQ(pqmnz().mmnz2, 1000);
    EXPECT_EQ(rows().size(), 1000u);
}

// With the nonzero arrays shared through work files, the new sizes are
// at least the largest each array ever had (pqnzbg), the same for all
// three with MA48; sizes equal to those are allocated exactly, and the
// largest sizes follow what was allocated.
TEST_F(MemNzTest, SharedArraysKeepTheLargestSizes)
{
    struct Case {
        const char* name;
        std::int32_t room;                 // nonzeros in memory (1000 collected)
        bool use48;
        std::array<std::int32_t, 3> big;   // pqnzbg words 1 to 3 before
        std::array<std::int32_t, 3> sizes; // MMNZ, MMNZ1, MMNZ2 after
        std::array<std::int32_t, 3> bigAfter;
    };
    const Case cases[] = {
        {"FileMa48LargerBefore", 600, true, {3000, 3000, 3000}, {3000, 3000, 3000}, {3000, 3000, 3000}},
        // Word 3 decides the size, but the smallest word differs: headroom.
        {"FileMa48ThirdDecides", 600, true, {2000, 2000, 3000}, {3300, 3300, 3300}, {3300, 3300, 3300}},
        {"FileMa48NothingBefore", 600, true, {0, 0, 0}, {2530, 2530, 2530}, {2530, 2530, 2530}},
        {"FileMa28EachItsOwn", 600, false, {3000, 3100, 2400}, {3000, 3100, 2400}, {3000, 3100, 2400}},
        {"MemoryEachAtLeastNeeded", 2000, true, {3000, 3200, 2000}, {3000, 3200, 2300}, {3000, 3200, 2300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        err = ErrMsg{};
        arrays(c.room);
        collect(1000, c.room);
        blocks::pqmemwf().nzshm = 1;
        blocks::Pqnzbg& big = blocks::pqnzbg();
        for (std::int32_t w = 1; w <= 3; ++w) big(w) = c.big[static_cast<std::size_t>(w - 1)];
        PqcmnzInput in;
        in.pgdsim = true;
        in.use48 = c.use48;
        in.totrow = 300;
        blocks::E2wk e;
        e.unit = cx.e2kUnit;
        e.wanted = 1;
        pqcmnz(in, e, err);
        blocks::pqmemwf().nzshm = 0;
        ASSERT_OK(err);
        EXPECT_EQ((std::array<std::int32_t, 3>{pqmnz().mmnz, pqmnz().mmnz1, pqmnz().mmnz2}), c.sizes);
        EXPECT_EQ((std::array<std::int32_t, 3>{big(1), big(2), big(3)}), c.bigAfter);
        std::vector<std::int32_t> sorted = rows();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, range(1, 1000));
        for (std::int32_t w = 1; w <= 3; ++w) big(w) = 0;
    }
}

// 2 EQNZ + TOTROW past the largest integer stops with the three lines,
// whether or not some nonzeros are on the file.
TEST_F(MemNzTest, SizesPastTheLargestIntegerStop)
{
    for (bool onFile : {true, false}) {
        SCOPED_TRACE(onFile ? "case A" : "case B");
        fresh();
        err = ErrMsg{};
        clearOutput();
        Pqmnz& m = pqmnz();
        m.eqnz = 1'100'000'000;
        m.minmmnz = onFile ? 0 : std::numeric_limits<std::int32_t>::max();
        m.mmnz = m.mmnz1 = m.mmnz2 = 100;
        organise(true, 300);
        EXPECT_EQ(err.trimmed(), "E-integer overflow");
        EXPECT_TRUE(terminalHas("  %% Integer overflow while calculating MMNZUSE.")) << terminalText();
        EXPECT_TRUE(terminalHas("  Overflow occurred because of large number of nonzeros. VARNOCK"));
        EXPECT_TRUE(terminalHas("  EQNZ=1100000000 and TOTROW=300.]"));
        EXPECT_EQ(pqmnz().mmnz, 100);
        m.eqnz = 0;
    }
}

// Every allocation of the call failed in turn: the memory error, or a
// recovery (the arrays' allocator falls back to smaller headroom, debug
// switch 125 to the file), never a crash or a leak.
TEST_F(MemNzTest, EveryFailedAllocationEndsInTheMemoryErrorOrTheFile)
{
    for (int keepOrder : {0, 1}) {
        services::testing::AllocationSweep how;
        how.mayRecover = true;
        const auto made = services::testing::sweepAllocationFailures(
            [&] {
                fresh();
                err = ErrMsg{};
                arrays(600);
                services::pqdebg()(kDebugNonzerosInMemory) = keepOrder;
                collect(1000, 600);
            },
            [&] {
                organise(true);
                return err;
            },
            how);
        EXPECT_GE(made, 1);
    }
}

TEST_F(MemNzTest, ShortFileIsAReadError)
{
    arrays(10);
    collect(20, 10);
    ASSERT_TRUE(records(cx.e2kUnit).size() == 10u);
    // Drop the last overflow record: the read back meets the end.
    services::RecordFile* f = nzFile(cx.e2kUnit);
    services::IoStatus st;
    ASSERT_TRUE(f->rewind(st));
    for (int k = 0; k < 9; ++k) ASSERT_TRUE(f->skipRecord(st));
    ASSERT_TRUE(f->endfile(st));
    pqmnz().minmmnz = 10;
    services::pqdebg()(kDebugNonzerosInMemory) = 1;
    organise(true);
    EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
}

// Right-hand sides from the sorted complete matrix.
class RhsTest : public testing::AssemblyTest {
protected:
    // Columns as lists of (row, value), sorted into the arrays.
    void matrix(const std::vector<std::vector<std::pair<std::int32_t, float>>>& columns)
    {
        tables::Hsinc5& sim = tables::hsinc5();
        Pqmnz& m = pqmnz();
        std::int32_t e = 1;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            sim.colptr(static_cast<std::int32_t>(c + 1)) = e;
            for (const auto& [row, value] : columns[c]) {
                m.eqrow(e) = row;
                m.eqcoef(e) = value;
                ++e;
            }
        }
        sim.colptr(static_cast<std::int32_t>(columns.size() + 1)) = e;
        m.eqnz = e - 1;
    }
    ErrMsg err;
};

// One shocked component with shock 2 in column 5 whose entries are (3, 1.5)
// and (7, -1).
TEST_F(RhsTest, OneShockedColumn)
{
    matrix({{{1, 9.0f}}, {}, {}, {}, {{3, 1.5f}, {7, -1.0f}}, {{2, 4.0f}}});
    const std::vector<std::int32_t> ncp{6}, shcomp{1}, shlst{5};
    const std::vector<float> shock{2.0f};
    std::vector<float> target(kRows, 99.0f);
    xqcirh(ShockedComponents{1, ncp, shcomp, shlst, shock}, kRows, target, err);
    ASSERT_OK(err);
    std::vector<float> expected(kRows, 0.0f);
    expected[2] = 3.0f;
    expected[6] = -2.0f;
    EXPECT_EQ(target, expected);

    // The same through pqstrh, column 5 the only one marked "s".
    tables::Hsinc5& sim = tables::hsinc5();
    for (std::int32_t c = 1; c <= kColumns; ++c) sim.shenv(c, 1) = c == 5 ? 's' : 'n';
    sim.shenv(5, 2) = 'x';
    pqstrh(shock, 1, kRows, kColumns, 1, 1, err);
    ASSERT_OK(err);
    for (std::int32_t r = 1; r <= kRows; ++r) EXPECT_EQ(sim.cumcol(r, 1), expected[static_cast<std::size_t>(r - 1)]);
}

// A subtotal holding only the second of two shocked columns.
TEST_F(RhsTest, SubtotalColumnHoldsOnlyItsShocks)
{
    matrix({{{1, 1.0f}}, {}, {{1, 2.0f}, {2, 1.0f}}, {}, {{1, 1.0f}, {4, 5.0f}}, {}});
    // Columns 3 and 5 shocked (fixture letters), subtotal 1: column 5.
    const std::vector<float> shock{2.0f, 3.0f};
    for (std::int32_t j : {1, 2}) {
        pqstrh(shock, 2, kRows, kColumns, j, 1, err);
        ASSERT_OK(err);
    }
    const tables::Hsinc5& sim = tables::hsinc5();
    EXPECT_EQ(sim.cumcol(1, 1), 2.0f * 2.0f + 3.0f * 1.0f);
    EXPECT_EQ(sim.cumcol(2, 1), 2.0f);
    EXPECT_EQ(sim.cumcol(4, 1), 15.0f);
    EXPECT_EQ(sim.cumcol(1, 2), 3.0f);
    EXPECT_EQ(sim.cumcol(2, 2), 0.0f);
    EXPECT_EQ(sim.cumcol(4, 2), 15.0f);
    // Into a plane of MSTSOL the same way.
    pqstrh(shock, 2, kRows, kColumns, 2, 3, err);
    ASSERT_OK(err);
    EXPECT_EQ(sim.mstsol(4, 2, 3), 15.0f);
}

// More shocked columns than shocks: an internal error, never a read past
// the shocks.
TEST_F(RhsTest, ShockIndexPastTshockIsAnInternalError)
{
    matrix({{}, {}, {{1, 1.0f}}, {}, {{1, 1.0f}}, {}});
    const std::vector<float> shock{2.0f, 3.0f};
    pqstrh(shock, 1, kRows, kColumns, 1, 1, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);

    err = ErrMsg{};
    const std::vector<std::int32_t> ncp{6}, shcomp{2}, shlst{3, 5};
    const std::vector<float> one{2.0f};
    std::vector<float> target(kRows, 0.0f);
    xqcirh(ShockedComponents{1, ncp, shcomp, shlst, one}, kRows, target, err);
    EXPECT_TRUE(err.isError());
}

// The collector formed this pass's right-hand side and the subinterval is
// not redone: nothing is read or formed.
TEST_F(RhsTest, DirectFormationWithoutRedoFormsNothing)
{
    tables::hsinc5().cumcol(1, 1) = 7.0f;
    Pqsim1Input in;
    in.fmrhsc = true;
    in.swkUnit = 0;   // no file: a read would fail
    pqsim1(in, err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc5().cumcol(1, 1), 7.0f);
}

// From the shock work file: the first pass of the first of two
// calculations forms its own right-hand side and that of calculation 2,
// whose two steps halve the change shocks.
TEST_F(RhsTest, FirstPassFormsTheSecondCalculationsRightHandSide)
{
    matrix({{{1, 9.0f}}, {}, {{3, 1.5f}, {7, -1.0f}}, {}, {{2, 4.0f}}, {}});
    tables::Hsinc5& sim = tables::hsinc5();
    sim.nsubto = 0;
    ASSERT_TRUE(sim.shock.allocate({4}, 0.0f));
    const std::vector<float> total{2.0f, 3.0f, 0.0f, 0.0f};
    const std::vector<std::int32_t> shcomp{2}, shlst{3, 5}, exo{2}, exlst{3, 5}, endo{4}, endlst{1, 2, 4, 6};
    const int swk = attachFile(tempPath("swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                               services::FileForm::Unformatted);
    closure::ShockFileContent content;
    content.variables = 1;
    content.shock = total;
    content.total = 2;
    content.exogenous = {exo, 2, exlst};
    content.endogenous = {endo, 4, endlst};
    content.shocked = {shcomp, 2, shlst};
    closure::writeShockFile(swk, content, err);
    ASSERT_OK(err);

    const std::vector<std::string> names{services::padded("a", 15)};
    const std::vector<char> kinds{'c'};
    const std::vector<std::int32_t> ncp{6};
    Pqsim1Input in;
    in.fmrhsc = false;
    in.position.calculations = 2;
    in.position.calculationSteps = {1, 2, 1};
    in.variables = {1, names, kinds, shcomp};
    in.ncp = ncp;
    in.shlst = shlst;
    in.tshock = 2;
    in.swkUnit = swk;
    in.totrow = kRows;
    in.totcol = kColumns;
    pqsim1(in, err);
    ASSERT_OK(err);
    EXPECT_EQ(sim.cumcol(3, 1), 3.0f);
    EXPECT_EQ(sim.cumcol(7, 1), -2.0f);
    EXPECT_EQ(sim.cumcol(2, 1), 12.0f);
    EXPECT_EQ(sim.cumcol(1, 1), 0.0f);
    EXPECT_EQ(sim.mstsol(3, 1, 2), 1.5f);
    EXPECT_EQ(sim.mstsol(2, 1, 2), 6.0f);
}

// The three Newton modes: "u" uses the pass's shocks, "c" adds the
// Newton shock 1 to them, "n" keeps the Newton shock alone, also for the
// second calculation.  "c" at the first pass of two calculations stops
// after this pass's right-hand side is formed.
TEST_F(RhsTest, NewtonModes)
{
    // Variable a (5 components, 3 and 5 shocked by 2 and 3) and
    // $del_Newton (column 6, total shock 7 on the file).
    matrix({{{1, 9.0f}}, {}, {{3, 1.5f}, {7, -1.0f}}, {}, {{2, 4.0f}}, {{9, 0.5f}}});
    tables::Hsinc5& sim = tables::hsinc5();
    sim.nsubto = 0;
    ASSERT_TRUE(sim.shock.allocate({4}, 0.0f));
    const std::vector<float> total{2.0f, 3.0f, 7.0f, 0.0f};
    const std::vector<std::int32_t> shcomp{2, 1}, shlst{3, 5}, exo{2, 1}, exlst{3, 5}, endo{3, 0}, endlst{1, 2, 4};
    const int swk = attachFile(tempPath("swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                               services::FileForm::Unformatted);
    closure::ShockFileContent content;
    content.variables = 2;
    content.shock = total;
    content.total = 3;
    content.exogenous = {exo, 2, exlst};
    content.endogenous = {endo, 3, endlst};
    content.shocked = {shcomp, 2, shlst};
    closure::writeShockFile(swk, content, err);
    ASSERT_OK(err);

    const std::vector<std::string> names{services::padded("a", 15), services::padded("$del_Newton", 15)};
    const std::vector<char> kinds{'c', 'c'};
    const std::vector<std::int32_t> ncp{5, 1};
    auto input = [&](char newtan, std::int32_t calculations) {
        Pqsim1Input in;
        in.fmrhsc = false;
        in.position.calculations = calculations;
        in.position.calculationSteps = {1, 1, 1};
        in.variables = {2, names, kinds, shcomp};
        in.ncp = ncp;
        in.shlst = shlst;
        in.tshock = 3;
        in.swkUnit = swk;
        in.totrow = kRows;
        in.totcol = kColumns;
        in.newtan = newtan;
        return in;
    };
    struct Mode {
        char newtan;
        float row2, row3, row7, row9;
    };
    for (const Mode& m : {Mode{'u', 12.0f, 3.0f, -2.0f, 3.5f}, Mode{'c', 12.0f, 3.0f, -2.0f, 0.5f},
                          Mode{'n', 0.0f, 0.0f, 0.0f, 0.5f}}) {
        SCOPED_TRACE(std::string(1, m.newtan));
        pqsim1(input(m.newtan, 1), err);
        ASSERT_OK(err);
        EXPECT_EQ(sim.cumcol(2, 1), m.row2);
        EXPECT_EQ(sim.cumcol(3, 1), m.row3);
        EXPECT_EQ(sim.cumcol(7, 1), m.row7);
        EXPECT_EQ(sim.cumcol(9, 1), m.row9);
        EXPECT_EQ(sim.cumcol(1, 1), 0.0f);
    }

    // Two calculations: "n" gives the second the Newton column alone.
    pqsim1(input('n', 2), err);
    ASSERT_OK(err);
    EXPECT_EQ(sim.mstsol(9, 1, 2), 0.5f);
    EXPECT_EQ(sim.mstsol(2, 1, 2), 0.0f);
    EXPECT_EQ(sim.mstsol(3, 1, 2), 0.0f);

    sim.cumcol(9, 1) = 0.0f;
    pqsim1(input('c', 2), err);
    EXPECT_EQ(err.trimmed(), "E-NEWTAN should not be c here");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_EQ(sim.cumcol(9, 1), 0.5f);
    EXPECT_EQ(sim.cumcol(2, 1), 12.0f);
}

// Row and column counts of the condensed system.
struct CountCase {
    const char* name;
    std::vector<std::int32_t> ncp;
    std::string vcstat;
    std::vector<std::int32_t> colbf;
    std::int32_t totcol;
    const char* message;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CondensedCounts : public services::testing::RunFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CondensedCounts, FollowTheStatuses)
{
    startRun();
    const CountCase& c = GetParam();
    const std::vector<std::int32_t> neq{2, 3};
    const std::string eqstat = "cc";
    std::vector<std::int32_t> colbf(c.ncp.size(), -1), rowbf(2, -1);
    std::int32_t totcol = -1, totrow = -1;
    ErrMsg err;
    pqrcbf(static_cast<std::int32_t>(c.ncp.size()), c.ncp, c.vcstat, 2, neq, eqstat, colbf, rowbf, totcol, totrow,
           err);
    if (*c.message != '\0') {
        EXPECT_EQ(err.trimmed(), c.message);
        return;
    }
    ASSERT_OK(err);
    EXPECT_EQ(colbf, c.colbf);
    EXPECT_EQ(totcol, c.totcol);
    EXPECT_EQ(rowbf, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(totrow, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CondensedCounts,
    ::testing::Values(CountCase{"AllCondensed", {2, 3, 4}, "ccc", {0, 2, 5}, 9, ""},
                      CountCase{"MiddleBacksolved", {2, 3, 4}, "cbc", {0, 2, 2}, 6, ""},
                      CountCase{"LastNotCondensed", {2, 3, 4}, "ccs", {0, 2, 5}, 5, ""},
                      CountCase{"NoneCondensed", {2, 3}, "bb", {0, 0}, 0, ""},
                      CountCase{"OneNotCondensed", {2}, "b", {}, 0, "E-No vectors in condensed system"},
                      CountCase{"NoVariables", {}, "", {}, 0, "E-No vectors in condensed system"}),
    [](const auto& info) { return std::string(info.param.name); });

// The organiser's count check, and a pass whose equations were not
// evaluated goes straight to the solver.
class OrganiserTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        tables::Hsinc1& h = tables::hsinc1();
        h.numvc = 3;
        ASSERT_TRUE(h.vcstat.allocate({3}, 'c'));
        h.vcstat(3) = 'b';
        h.numcvc = 2;
        h.numbvc = 3;
        ErrMsg err;
        allmnz2("p", 10, 10, 10, err);
        ASSERT_OK(err);
    }
    // Passes that reached the one-pass solve: it announces every pass
    // before it looks at the arrays (an empty run then stops it later).
    int solved() const
    {
        int count = 0;
        for (const std::string& line : terminal())
            if (line.find("(Beginning a simulation.)") != std::string::npos) ++count;
        return count;
    }
};

TEST_F(OrganiserTest, CountsMustMatchTheStatuses)
{
    tables::hsinc1().numbvc = 2;
    ErrMsg err;
    PqeqbInput in;
    pqeqb(in, err);
    EXPECT_EQ(err.trimmed(), "E-NUMCVC/NUMBVC problem");
    EXPECT_EQ(solved(), 0);
}

TEST_F(OrganiserTest, UnevaluatedPassGoesStraightToTheSolver)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 0;
    h.fmrhsc = 1;
    h.pgdsim = false;   // the solver's own tests are skipped in such a pass
    ErrMsg err;
    PqeqbInput in;
    pqeqb(in, err);
    // The empty run stops the solve after its pass note.
    EXPECT_EQ(solved(), 1);
}

// A complete matrix is sorted into column order with its column starts;
// in direct formation COLPTR is left alone.
TEST_F(OrganiserTest, CompleteMatrixIsSortedByColumn)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 1;
    h.pgdsim = false;
    h.totcol = 3;
    ASSERT_TRUE(tables::hsinc5().colptr.allocate({4}, -5));
    for (std::int32_t direct : {1, 0}) {
        h.fmrhsc = direct;
        Pqmnz& m = pqmnz();
        const float values[] = {3.0f, 1.0f, 2.0f, 1.5f};
        const std::int32_t rows[] = {1, 2, 3, 4}, cols[] = {3, 1, 2, 1};
        for (std::int32_t k = 1; k <= 4; ++k) {
            m.eqcoef(k) = values[k - 1];
            m.eqrow(k) = rows[k - 1];
            m.eqcol(k) = cols[k - 1];
        }
        m.eqnz = 4;
        ErrMsg err;
        PqeqbInput in;
        in.pass = 2;
        pqeqb(in, err);
        ASSERT_OK(err);
        const tables::Hsinc5& sim = tables::hsinc5();
        if (direct != 0) {
            EXPECT_EQ(sim.colptr(1), -5);
            EXPECT_EQ(m.eqcol(1), 3);
            continue;
        }
        EXPECT_EQ((std::vector<std::int32_t>{sim.colptr(1), sim.colptr(2), sim.colptr(3), sim.colptr(4)}),
                  (std::vector<std::int32_t>{1, 3, 4, 5}));
        std::vector<std::int32_t> sortedRows{m.eqrow(1), m.eqrow(2)};
        std::sort(sortedRows.begin(), sortedRows.end());
        EXPECT_EQ(sortedRows, (std::vector<std::int32_t>{2, 4}));
        EXPECT_EQ(m.eqrow(3), 3);
        EXPECT_EQ(m.eqrow(4), 1);
        EXPECT_EQ(m.eqcoef(4), 3.0f);
    }
}

// Method "path" never organises the equations: straight to the solver,
// even in a pass whose equations were evaluated.
TEST_F(OrganiserTest, PathMethodGoesStraightToTheSolver)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 1;
    h.fmrhsc = 0;
    h.pgdsim = false;
    services::assign(h.method, "path");
    pqmnz().eqnz = 0;
    ErrMsg err;
    PqeqbInput in;
    pqeqb(in, err);
    EXPECT_EQ(solved(), 1);
}

// A pass redone after the arrays were enlarged writes neither the levels
// information nor the Equations file again (no file is open for them here:
// a write would fail); the complete matrix is sorted instead.
TEST_F(OrganiserTest, RedonePassWritesNoFileAgain)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 1;
    h.fmrhsc = 0;
    h.pgdsim = false;
    h.totcol = 1;
    ASSERT_TRUE(tables::hsinc5().colptr.allocate({2}, 0));
    pqmnz().eqnz = 1;
    pqmnz().eqcol(1) = 1;
    pqmnz().eqrow(1) = 1;
    blocks::nwnz()(3) = 2;
    PqeqbInput in;
    in.svef = true;
    ErrMsg err;
    pqeqb(in, err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc5().colptr(2), 2);
    EXPECT_EQ(solved(), 0);
}

TEST_F(OrganiserTest, RunThatDoesNotSimulateReturnsWithoutSolving)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 1;
    h.fmrhsc = 1;
    h.pgdsim = false;
    ErrMsg err;
    PqeqbInput in;
    in.pass = 2;
    pqeqb(in, err);
    ASSERT_OK(err);
    EXPECT_EQ(solved(), 0);
}

// The first attempt at the first pass writes the levels information of
// every variable to the Solution file of a solving run; a complementarity
// run whose main switch is on writes none.
TEST_F(OrganiserTest, FirstPassWritesTheLevelsInformation)
{
    tables::Hsinc1& h = tables::hsinc1();
    ErrMsg err;
    h.vcstat.deallocate();   // the table's own allocator makes it
    tables::allvc(3, err);
    tables::allcs(1, err);
    ASSERT_OK(err);
    h.numvc = 3;
    const char statuses[] = "ccb";
    for (std::int32_t v = 1; v <= 3; ++v) h.vcstat(v) = statuses[v - 1];
    h.vcnam(1) = services::padded("p", 15);
    h.vcnam(2) = services::padded("x", 15);
    h.vcnam(3) = services::padded("q", 15);
    h.csnam(1) = services::padded("LEVP", 12);
    h.csdif(1) = 1;
    h.vclev(1) = 1;    // its own levels coefficient
    h.vclev(2) = 0;    // linear
    h.vclev(3) = -1;   // ORIG_LEV
    h.vclevc(3) = services::padded("100", 16);
    h.docbc = 1;
    h.fmrhsc = 1;
    h.pgdsim = true;
    blocks::nwnz()(3) = 1;
    // No solve after the organising: the run stops after its closure.
    blocks::pqpf1()(13) = 1;
    for (const bool complementarityMain : {false, true}) {
        SCOPED_TRACE(complementarityMain ? "complementarity" : "plain");
        const std::string path = tempPath(complementarityMain ? "cp.sl4" : "plain.sl4");
        const int unit = harray::testing::openUnit(path, true);
        ASSERT_NE(unit, 0);
        blocks::pqun1()(12) = unit;
        blocks::cplog1().word1 = complementarityMain ? 1 : 0;
        PqeqbInput in;
        in.complementarityMap = complementarityMain;
        in.mainSwitch = complementarityMain;
        pqeqb(in, err);
        blocks::cplog1().word1 = 0;
        ASSERT_OK(err);
        harray::testing::closeUnit(unit);

        const int back = harray::testing::openUnit(path, false);
        std::vector<std::string> strings(3, std::string(80, ' '));
        std::string longName(70, ' ');
        std::int32_t n = 0, w = 0;
        ErrMsg read;
        harray::getcvn(back, "VCLE", strings, 80, 1, n, w, longName, read);
        harray::testing::closeUnit(back);
        if (complementarityMain) {
            EXPECT_TRUE(read.isError());
            continue;
        }
        ASSERT_OK(read);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(w, 24);
        EXPECT_EQ(strings[0].substr(0, 24), " lv p               LEVP");
        EXPECT_EQ(strings[1].substr(0, 5), " ln x");
        EXPECT_EQ(strings[2].substr(0, 24), " ol q               100 ");
    }
    blocks::pqun1()(12) = 0;
}

// Asked for them, the organiser reports the Newton error terms from the
// condensed-variable tables and NEWTERR before it hands the pass on; a
// Newton correction pass says so in the heading.
TEST_F(OrganiserTest, ReportsTheNewtonErrorTerms)
{
    tables::Hsinc1& h = tables::hsinc1();
    h.docbc = 1;
    h.fmrhsc = 1;
    h.pgdsim = false;
    h.totrow = 3;
    ASSERT_TRUE(h.cvcnam.allocate({2}, services::blanks(15)));
    services::assign(h.cvcnam(1), "p");
    services::assign(h.cvcnam(2), "$DEL_NEWTON");
    ASSERT_TRUE(h.cvcncp.allocate({2}, 1));
    h.cvcncp(1) = 4;
    tables::Hsinc5& sim = tables::hsinc5();
    ASSERT_TRUE(sim.newterr.allocate({3}, 0.0f));
    sim.newterr(1) = 0.25f;
    sim.newterr(2) = -2.0f;
    sim.newterr(3) = 0.75f;
    blocks::newtr().minError = 1.0f;
    modelaccess::StorageProcedures p;
    p.zveqn1 = [](std::int32_t row, std::string& text, std::int32_t& length, ErrMsg&) {
        const std::string name = "E_" + std::to_string(row);
        services::assign(text, name);
        length = static_cast<std::int32_t>(name.size());
    };
    modelaccess::setStorageProcedures(p);
    blocks::pqpf1()(3) = 2;
    for (const char newtan : {'u', 'n'}) {
        clearOutput();
        PqeqbInput in;
        in.pass = 2;
        in.delnewt = true;
        in.newtan = newtan;
        ErrMsg err;
        pqeqb(in, err);
        ASSERT_OK(err);
        EXPECT_TRUE(terminalHas(newtan == 'n' ? " Newton error terms (as at the start of this Newton correction step)."
                                              : " Newton error terms (as at the start of this simulation step)."))
            << terminalText();
        EXPECT_TRUE(terminalHas(" Newton error = -2.0000000 in equation E_2.")) << terminalText();
        EXPECT_FALSE(terminalHas("in equation E_3."));
        EXPECT_TRUE(terminalHas(" Sum of absolute values of the del_Newton terms is 3.0000000.")) << terminalText();
        EXPECT_EQ(solved(), 0);
    }
    // Not asked, and no Newton method: nothing is reported.
    clearOutput();
    PqeqbInput quiet;
    quiet.pass = 2;
    ErrMsg err;
    pqeqb(quiet, err);
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("Newton error")) << terminalText();
    modelaccess::setStorageProcedures({});
}

}  // namespace
}  // namespace linear

namespace linear {
namespace {

// The size check of the run tables reaches the counts through the entry
// the installer fills.
TEST(LinearInstall, FillsTheCondensedCountsEntry)
{
    tables::UpperServices none = tables::upperServices();
    none.pqrcbf = nullptr;
    tables::setUpperServices(none);
    install();
    const std::vector<std::int32_t> ncp{2, 3}, neq{4};
    const std::string vcstat = "cc", eqstat = "c";
    std::vector<std::int32_t> colbf(2), rowbf(1);
    std::int32_t totcol = 0, totrow = 0;
    ErrMsg err;
    tables::upperServices().pqrcbf(2, ncp, vcstat, 1, neq, eqstat, colbf, rowbf, totcol, totrow, err);
    ASSERT_OK(err);
    EXPECT_EQ(colbf, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(totcol, 5);
    EXPECT_EQ(totrow, 4);
}

}  // namespace
}  // namespace linear
