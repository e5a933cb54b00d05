// korvane's equation drivers m00013 and m00014 run in the equation phase
// after the statement passes on synthdb's bases: the rows they hand to the
// assembly (written to the rows file the simple-submatrix review reads),
// the identities that hold between routines of one computation, and the
// ways the phase stops: a zero divisor, and a row store too small.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "driver/mainprogram.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using driver::testing::EquationPhase;
using driver::testing::LockstepMode;
using driver::testing::ProbedPass;
using driver::testing::RowEntry;

// The drivers built so far, in call order.
std::vector<const driver::EquationDriver*> builtDrivers() { return {&korvane::m00013Table(), &korvane::m00014Table()}; }

class KorvaneEquations : public korvane::testing::StatementPasses {
protected:
    void SetUp() override
    {
        StatementPasses::SetUp();
        // Until the manifest carries korvane's variables, equations and
        // submatrices, its Statement file has no equation phase to run.
        std::ifstream map(ZV_KORVANE_MAP);
        const std::string text((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
        if (text.find("BEQS") == std::string::npos) GTEST_SKIP() << "korvane's Statement file has no equations yet";
    }

    // The statement passes on `variant`, then the equation phase; the run's
    // exit code.
    int runPhase(const std::string& variant, EquationPhase& phase)
    {
        writeBase(variant);
        std::vector<ProbedPass> passes;
        return run(phase.program(korvane::testing::statementProgram()), LockstepMode::everyFormulaCarriedOut, passes);
    }

    // The entries of submatrix `subm`, in order.
    static std::vector<RowEntry> of(const EquationPhase& phase, std::int32_t subm)
    {
        std::vector<RowEntry> out;
        for (const RowEntry& e : phase.entries())
            if (e.subm == subm) out.push_back(e);
        return out;
    }
};

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Two submatrices of one equation whose values are equal (or negatives)
// entry by entry, row by row: the same count in every row, and the same
// value up to the sign of an exact zero.
void expectSameRows(const std::vector<RowEntry>& a, const std::vector<RowEntry>& b, float sign)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].row, b[k].row) << k;
        const float x = a[k].value;
        const float y = sign * b[k].value;
        EXPECT_TRUE(sameBits(x, y) || (x == 0.0f && y == 0.0f)) << k << ": " << x << " " << y;
    }
}

class KorvaneEquationRows : public KorvaneEquations, public ::testing::WithParamInterface<const char*> {};

// Every entry lies in its equation's rows and its variable's columns,
// belongs to a routine submatrix of that pair, and no cell is given twice
// by one submatrix; the rows file of the base is written beside the tests
// for the review of the simple submatrices.
TEST_P(KorvaneEquationRows, StayInTheirBlocksAndAreWritten)
{
    EquationPhase phase(builtDrivers(), korvane::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cells;
    for (const RowEntry& e : phase.entries()) {
        ASSERT_NE(e.equation, 0);
        ASSERT_NE(e.variable, 0);
        ASSERT_NE(e.subm, 0) << "equation " << e.equation << " variable " << e.variable;
        EXPECT_TRUE(cells.insert({e.subm, e.row, e.component}).second)
            << "submatrix " << e.subm << " row " << e.row << " component " << e.component;
    }
    std::string name = GetParam();
    EXPECT_TRUE(driver::testing::writeRowsFile(std::string(ZV_KORVANE_ROWS_DIR) + "/korvane-rows-" + name + ".tsv",
                                               name, phase.entries()));

    // The routines of one computation: mktcldom's qo is the negative of its
    // ao and af equals ao; in importdemand tms = tm = -pim and
    // txs = tx = -pm; in inputprices and zeroprofits pim = tfm, pm = tfd,
    // afe = -pfe, and ps = ao = -profitslack.
    expectSameRows(of(phase, 382), of(phase, 389), -1.0f);
    expectSameRows(of(phase, 390), of(phase, 389), 1.0f);
    expectSameRows(of(phase, 469), of(phase, 470), 1.0f);
    expectSameRows(of(phase, 469), of(phase, 467), -1.0f);
    expectSameRows(of(phase, 468), of(phase, 471), 1.0f);
    expectSameRows(of(phase, 468), of(phase, 466), -1.0f);
    for (std::int32_t base : {474, 482}) {
        SCOPED_TRACE(base);
        const std::int32_t pfe = base, pm = base + 1, pim = base + 2;
        const std::int32_t afe = base == 474 ? 478 : 486;
        const std::int32_t tfm = base == 474 ? 479 : 489;
        const std::int32_t tfd = tfm + 1;
        expectSameRows(of(phase, pim), of(phase, tfm), 1.0f);
        expectSameRows(of(phase, pm), of(phase, tfd), 1.0f);
        expectSameRows(of(phase, afe), of(phase, pfe), -1.0f);
    }
    expectSameRows(of(phase, 481), of(phase, 485), 1.0f);
    expectSameRows(of(phase, 491), of(phase, 485), -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquationRows,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2", "empty-TRDG12"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---- Error paths -----------------------------------------------------------

// GOVEXP of the first region set to zero after the statement pass: s00373
// divides by it, goes on to its last row and stops with the division
// report of its first zero divisor (r, i, XX01).
TEST_F(KorvaneEquations, ZeroGovexpStopsS00373WithTheDivisionReport)
{
    EquationPhase phase(builtDrivers(), korvane::storage());
    phase.arrange = [] { korvane::storage().real(47)(1) = 0.0f; };
    EXPECT_NE(runPhase("micro", phase), 0) << terminalText();
    EXPECT_EQ(phase.message().trimmed(), "E-Division by zero");
    for (const char* line : {"Division by zero when this is not allowed.", "S00373", "M00013", "XX01"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

// The row store one short of pp's components, for the merging routine
// s00372: an internal error before any row, never a write past the store.
TEST_F(KorvaneEquations, RowStoreOneShortOfNcpStopsTheMergingRoutine)
{
    EquationPhase phase(builtDrivers(), korvane::storage());
    phase.arrange = [&phase] {
        const auto& ssz = tables::hsinc5().ssz;
        phase.rowStore = ssz(3) * ssz(1) - 1;
    };
    EXPECT_NE(runPhase("micro", phase), 0) << terminalText();
    EXPECT_EQ(phase.message().trimmed().substr(0, 18), "E-S00372 pp: MCO ");
    EXPECT_TRUE(terminalHas("M00013")) << terminalText();
}

// A row store of one entry: s00369 collects one entry per sector in a row,
// and the second one is an internal error naming routine and variable.
TEST_F(KorvaneEquations, RowBatchPastTheStoreStopsTheRoutine)
{
    EquationPhase phase(builtDrivers(), korvane::storage());
    phase.rowStore = 1;
    EXPECT_NE(runPhase("micro", phase), 0) << terminalText();
    EXPECT_EQ(phase.message().trimmed(), "E-S00369 qo: row 1 past MCO 1");
    EXPECT_TRUE(terminalHas("M00013")) << terminalText();
}

}  // namespace
