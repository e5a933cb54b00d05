// korvane's equation drivers m00013 and m00014 run in the equation phase
// after the statement passes on synthdb's bases: the rows they hand to the
// assembly (written to the rows file the simple-submatrix review reads),
// the identities that hold between routines of one computation, and the
// ways the phase stops: a zero divisor, and a row store too small.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "manref/install.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/tests/support/refeval.hpp"
#include "statements/aritherror.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using driver::testing::EquationPhase;
using driver::testing::RowEntry;

// The drivers of these tests, m00013 and m00014, in call order.
std::vector<const driver::EquationDriver*> builtDrivers() { return {&korvane::m00013Table(), &korvane::m00014Table()}; }

class KorvaneEquations : public korvane::testing::EquationPhaseTest {};

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
// Bit for bit, but any NaN equals any NaN: which operand's NaN an
// operation passes on (and so its sign) is the compiler's choice, since it
// may swap the operands of a product or a sum.
bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || sameBits(a, b); }

// Two submatrices of one equation whose values are equal (or negatives)
// entry by entry, row by row: the same count in every row, and the same
// value up to the sign of an exact zero.
template <class Entry>
void expectSameRows(const std::vector<Entry>& a, const std::vector<Entry>& b, float sign)
{
    EXPECT_FALSE(a.empty());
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
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"),
                         korvane::testing::baseName);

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
    // The report walks the routine's token group to its end: the
    // expression and the arrays it was passed.
    for (const char* line : {"Division by zero when this is not allowed.", "S00373", "M00013", "XX01",
                             "Expression being evaluated is:", "GOVEXP"})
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
    EXPECT_EQ(phase.message().trimmed().substr(0, 17), "E-S00372 pp: MCO ");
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

// ---- The driver tables against the manifest ---------------------------------

// The whole range at once: the 753 submatrices of m00013 to m00026 in the
// built tables are the submatrix table's rows of those drivers, each once
// and in calling order (the numbers 364 to 1116 without a gap), row by row:
// driver, equation, variable, routine or simple, the arrays passed (a
// simple one's factor), a routine's tag and its merging.
TEST(KorvaneEquationTables, EveryRowOfTheBuiltDriversIsTheSubmatrixTablesRow)
{
    std::map<std::int32_t, std::vector<std::string>> rows;   // by the model's submatrix number
    ASSERT_TRUE(korvane::testing::submatrixTable(rows)) << "no submatrix table";
    const std::vector<const driver::EquationDriver*>& all = korvane::testing::builtEquationDrivers();
    std::set<std::string> tags;
    for (const driver::EquationDriver* d : all) tags.insert(std::string(d->tag));
    std::int32_t next = 364;
    for (const driver::EquationDriver* d : all) {
        std::int32_t equation = 0;
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind == driver::EquationRowKind::equation) {
                equation = r.number;
                continue;
            }
            SCOPED_TRACE(r.number);
            EXPECT_EQ(r.number, next++);
            ASSERT_EQ(rows.count(r.number), 1u);
            const auto& f = rows.at(r.number);
            EXPECT_EQ(f[0], d->tag);
            EXPECT_EQ(f[2], std::to_string(equation));
            EXPECT_EQ(f[3], std::to_string(r.variable));
            std::string arrays;
            for (std::int32_t c : r.arrays.list()) arrays += (arrays.empty() ? "" : ",") + std::to_string(c);
            EXPECT_EQ(f[6], arrays);
            if (r.kind == driver::EquationRowKind::simple) {
                EXPECT_EQ(f[4], "simple");
                continue;
            }
            EXPECT_EQ(f[4], "routine");
            EXPECT_EQ(f[5], std::string(r.tag().data()));
            if (!f[7].empty()) {
                EXPECT_EQ(r.merging, f[7].find(" merge") != std::string::npos) << f[7];
            }
        }
    }
    EXPECT_EQ(next - 364, 753);
    // Nothing of the table's rows of these drivers left out.
    std::int32_t inTable = 0;
    for (const auto& [number, f] : rows) {
        if (tags.count(f[0]) == 0) continue;
        ++inTable;
        EXPECT_LT(number, next) << f[0] << " submatrix " << number << " is in no built table";
    }
    EXPECT_EQ(inTable, 753);
}

// The program's equation group: m00013 to m00026 in call order, each under
// its tag, and every one of them built: the tables the tests check.
TEST(KorvaneEquationTables, GroupCallsTheDriversInOrder)
{
    const auto& group = korvane::equationDrivers();
    const auto& built = korvane::testing::builtEquationDrivers();
    ASSERT_EQ(group.size(), built.size());
    for (std::size_t k = 0; k < group.size(); ++k) {
        EXPECT_EQ(group[k].tag, "M000" + std::to_string(13 + k));
        EXPECT_EQ(group[k].tag, built[k]->tag);
    }
}

// ---- Every routine against the evaluator, on hand-set storage --------------
//
// The sets small and of different sizes, the subsets the drivers map
// through non-trivial, every coefficient a value of its own (and some
// zeros): each routine runs alone through the kit's frame into the real
// pqanz2, and its nonzeros, in order, must be those that the evaluator
// expands from the equation as written (beqs.tsv's "entries"), bit for bit:
// with KZC off and on, and under FMRHSC with columns marked "x".

using services::ErrMsg;
using standin::testing::RefModel;
using standin::testing::RefRowEntry;
using standin::testing::RefRowsEvaluator;
using standin::testing::RefRowSwitches;

constexpr std::int32_t kSets = 61;
constexpr std::int32_t kSubsets = 76;
constexpr std::int32_t kSlots = 8;
constexpr std::int32_t kVariables = 155;
constexpr std::int32_t kEquations = 150;
// The equations of the manifest's table so far (m00013 to m00020 and the
// backsolves); the others keep no rows here.
constexpr std::int32_t kEquationsTabled = 121;
// The beqs.tsv numbering: submatrix k is the model's 363 + k.
constexpr std::int32_t kFirstSubmatrix = 364;

// Set sizes: regions 2, goods 3, endowments 2, sectors' commodities 4,
// inputs 5, every commodity 6; the others 2.
std::int32_t benchSize(std::int32_t set)
{
    switch (set) {
    case 3: return 3;
    case 8: return 4;
    case 9: return 5;
    case 10: return 6;
    default: return 2;
    }
}
// The mappings: goods into commodities (4), commodities into all (10),
// endowments into inputs (6), inputs into all (8), goods into inputs (7),
// capital goods into all (9).
const std::map<std::int32_t, std::vector<std::int32_t>> kBenchMaps = {
    {4, {2, 1, 4}}, {10, {3, 1, 6, 2}}, {6, {5, 2}}, {8, {1, 4, 2, 6, 5}}, {7, {4, 1, 3}}, {9, {5, 3}}};
const std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> kBenchSubsetSets = {
    {4, {3, 8}}, {10, {8, 10}}, {6, {7, 9}}, {8, {9, 10}}, {7, {3, 9}}, {9, {6, 10}}};


class KorvaneSubmatrices : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        std::string fault;
        ASSERT_TRUE(ev_.load(ZV_KORVANE_MANIFEST, fault)) << fault;
        std::vector<std::int32_t> sizes;
        for (std::int32_t s = 1; s <= kSets; ++s) sizes.push_back(benchSize(s));
        // The division report is the main program's, and names elements by
        // their positions here.
        ErrMsg err;
        korvane::testing::installHandRun(sizes, kSubsets, kSlots, err);
        ASSERT_OK(err);
        korvane::testing::nameElementsByPosition();
        linear::allmnz2("p", 100000, 100000, 100000, err);
        ASSERT_OK(err);
        auto& r = tables::hsinc5();
        model_.ssz.assign(kSets + 1, 0);
        for (std::int32_t s = 1; s <= kSets; ++s) model_.ssz[static_cast<std::size_t>(s)] = r.ssz(s);
        model_.maps.assign(kSubsets + 1, {});
        for (std::int32_t s = 1; s <= kSubsets; ++s) {
            const auto it = kBenchMaps.find(s);
            const std::vector<std::int32_t> positions = it != kBenchMaps.end() ? it->second : std::vector<std::int32_t>{1, 2};
            r.ssmpst(s) = (s - 1) * kSlots + 1;
            for (std::size_t k = 0; k < positions.size(); ++k) tables::hsinc6().ssmp(r.ssmpst(s) + static_cast<std::int32_t>(k)) = positions[k];
            model_.maps[static_cast<std::size_t>(s)] = positions;
            const auto sets = kBenchSubsetSets.find(s);
            r.ssltsn(s) = sets != kBenchSubsetSets.end() ? sets->second.first : 1;
            r.ssbgsn(s) = sets != kBenchSubsetSets.end() ? sets->second.second : 1;
        }
        // Every coefficient a value of its own, one in seven zero.
        model_.arrays.assign(korvane::kNumCoefficients + 1, {});
        for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c) {
            korvane::storage().real(c).deallocate();
            korvane::storage().ssal1c(c, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
            auto& a = korvane::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k)
                a.data()[k] = (c * 3 + k) % 7 == 0 ? 0.0f : 0.25f + static_cast<float>((c * 11 + k * 5) % 17) / 16.0f;
            model_.arrays[static_cast<std::size_t>(c)].assign(a.data(), a.data() + a.size());
        }
        // NCP, COLBF, NEQ, ROWBF at these sizes, every column endogenous.
        auto& h1 = tables::hsinc1();
        ASSERT_TRUE(h1.ncp.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.colbf.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.smnd.allocate({kVariables}, 'y'));
        ASSERT_TRUE(h1.neq.allocate({kEquations}, 0));
        ASSERT_TRUE(h1.rowbf.allocate({kEquations}, 0));
        h1.numvc = kVariables;
        h1.numeq = kEquations;
        std::int32_t columns = 0;
        for (std::int32_t v = 1; v <= kVariables; ++v) {
            h1.ncp(v) = static_cast<std::int32_t>(ev_.componentCount(model_, v));
            h1.colbf(v) = columns;
            columns += h1.ncp(v);
        }
        std::int32_t rows = 0;
        for (std::int32_t e = 1; e <= kEquations; ++e) {
            h1.neq(e) = e <= kEquationsTabled ? static_cast<std::int32_t>(ev_.rowCount(model_, e)) : 0;
            h1.rowbf(e) = rows;
            rows += h1.neq(e);
        }
        // Under FMRHSC a column in three is exogenous and not shocked ("x"),
        // the others endogenous, each its own left-hand-side column.
        r.shenv.deallocate();
        r.lhsmap.deallocate();
        ASSERT_TRUE(r.shenv.allocate({columns + 1, 1}, 'n'));
        ASSERT_TRUE(r.lhsmap.allocate({columns + 1}, 0));
        for (std::int32_t c = 1; c <= columns + 1; ++c) {
            r.lhsmap(c) = c;
            if (c % 3 == 0) r.shenv(c, 1) = 'x';
        }
        r.mmncol = columns + 1;
        std::int32_t largest = 1;
        for (std::int32_t v = 1; v <= kVariables; ++v) largest = std::max(largest, h1.ncp(v));
        tables::allmco1(largest, err);
        ASSERT_OK(err);
        tables::hsinc5b().mco = largest;
    }

    // Routine `subm` (the model's number) alone through the frame, on a
    // statement file of its one group; its nonzeros (row, component, value).
    std::vector<RefRowEntry> run(const driver::EquationRow& eq, const driver::EquationRow& row, bool kzc, ErrMsg& err)
    {
        const std::string path =
            tempPath("s" + std::to_string(row.number) + (kzc ? "k" : "") + (fmrhsc_ ? "f" : "") + ".axs");
        EXPECT_TRUE(korvane::testing::writeOneGroupStatements(path, 1));
        blocks::pqun1()(blocks::un1::kAuxStatement) =
            attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        tables::hsinc1().kzc = kzc ? 1 : 0;
        tables::hsinc1().fmrhsc = fmrhsc_ ? 1 : 0;
        linear::pqmnz().eqnz = 0;
        statements::aritherror() = statements::Aritherror{};
        const driver::EquationRow rows[] = {eq, row};
        driver::EquationArguments args;
        args.equations = 1;
        linear::AssemblyContext cx = driver::equationContext(args);
        driver::runEquationDriver({"M00013", rows, {}}, korvane::storage(), cx, args, err);
        std::vector<RefRowEntry> out;
        const auto& nz = linear::pqmnz();
        const auto& h1 = tables::hsinc1();
        for (std::int32_t k = 1; k <= nz.eqnz; ++k)
            out.push_back({row.number - kFirstSubmatrix + 1, nz.eqrow(k) - h1.rowbf(eq.number), row.variable,
                           nz.eqcol(k) - h1.colbf(row.variable), nz.eqcoef(k)});
        return out;
    }

    // Routine `subm` of the built drivers alone, its nonzeros in order.
    std::vector<RefRowEntry> routine(std::int32_t subm, ErrMsg& err)
    {
        for (const driver::EquationDriver* d : builtDrivers()) {
            const driver::EquationRow* eq = nullptr;
            for (const driver::EquationRow& row : d->rows) {
                if (row.kind == driver::EquationRowKind::equation) eq = &row;
                if (row.kind == driver::EquationRowKind::routine && row.number == subm) return run(*eq, row, false, err);
            }
        }
        ADD_FAILURE() << "no routine " << subm;
        return {};
    }
    std::vector<RefRowEntry> routine(std::int32_t subm)
    {
        ErrMsg err;
        auto out = routine(subm, err);
        EXPECT_OK(err);
        return out;
    }

    // The evaluator's entries of a submatrix as the assembly keeps them
    // (zero values dropped unless KZC).
    std::vector<RefRowEntry> expected(std::int32_t subm, bool kzc, standin::testing::RefRowsOutcome& o)
    {
        RefRowSwitches sw;
        sw.kzc = kzc;
        sw.fmrhsc = fmrhsc_;
        sw.excluded = [](std::int32_t v, std::int64_t c) {
            return tables::hsinc5().shenv(tables::hsinc1().colbf(v) + static_cast<std::int32_t>(c), 1) == 'x';
        };
        o = ev_.submatrix(subm - kFirstSubmatrix + 1, model_, sw);
        std::vector<RefRowEntry> out;
        for (const RefRowEntry& e : o.entries)
            if (kzc || e.value != 0.0f) out.push_back(e);
        return out;
    }

    // korvane's pair written from the simulating manifest; the Statement
    // file attached on its unit and positioned at "BEQS".  The record map
    // of the pair at `map`.
    void openSimulatingPair(std::string& map)
    {
        map = tempPath("pair/korvane.axs.map");
        if (!std::filesystem::exists(map)) {
            std::string output;
            ASSERT_TRUE(korvane::testing::writeSimulatingPair(ZV_KORVANE_MANIFEST, tempPath("pair"), tempDir(), output))
                << output;
        }
        const int unit = attachFile(tempPath("pair/korvane.axs"), services::FileStatus::Old,
                                    services::FileAction::Read, services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        ErrMsg err;
        korvane::testing::positionAtEquations(unit, err);
        ASSERT_OK(err);
    }

    // Every routine the evaluator has entries for, alone, against them:
    // with KZC off and on, and under FMRHSC.  The number compared.
    int compareStated()
    {
        int compared = 0;
        for (const driver::EquationDriver* d : builtDrivers()) {
            const driver::EquationRow* eq = nullptr;
            for (const driver::EquationRow& row : d->rows) {
                if (row.kind == driver::EquationRowKind::equation) eq = &row;
                if (row.kind != driver::EquationRowKind::routine) continue;
                const std::int32_t subm = row.number - kFirstSubmatrix + 1;
                if (!ev_.stated(subm)) continue;
                for (const auto& [kzc, fmrhsc] : {std::pair{false, false}, {true, false}, {false, true}}) {
                    fmrhsc_ = fmrhsc;
                    SCOPED_TRACE(std::string(row.tag().data()) + (kzc ? " KZC" : "") + (fmrhsc ? " FMRHSC" : ""));
                    ErrMsg err;
                    const auto got = run(*eq, row, kzc, err);
                    standin::testing::RefRowsOutcome o;
                    const auto want = expected(row.number, kzc, o);
                    EXPECT_TRUE(o.fault.empty()) << o.fault;
                    EXPECT_EQ(o.division.errorCode == 0, !err.isError()) << err.trimmed();
                    EXPECT_EQ(got.size(), want.size());
                    for (std::size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
                        EXPECT_EQ(got[k].row, want[k].row) << k;
                        EXPECT_EQ(got[k].component, want[k].component) << k;
                        EXPECT_TRUE(sameValue(got[k].value, want[k].value))
                            << k << ": " << got[k].value << " " << want[k].value;
                    }
                }
                ++compared;
            }
        }
        return compared;
    }

    // Special values in every coefficient, in storage and model alike: -0,
    // NaN, +inf and -inf at their own places.
    void specialValues()
    {
        for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c) {
            auto& a = korvane::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k) {
                float& x = a.data()[k];
                const std::int64_t at = c + k;
                if (at % 11 == 0) x = -0.0f;
                else if (at % 13 == 0) x = std::numeric_limits<float>::quiet_NaN();
                else if (at % 17 == 0) x = std::numeric_limits<float>::infinity();
                else if (at % 19 == 0) x = -std::numeric_limits<float>::infinity();
                model_.arrays[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] = x;
            }
        }
    }

    RefRowsEvaluator ev_;
    RefModel model_;
    bool fmrhsc_ = false;   // FMRHSC of the runs
};

// Lockstep over "BEQS": m00013 and m00014, computing or with the equations
// switch off, read exactly the records of their 128 submatrices (the
// routines' token groups, the simple ones' "sf" records through pqcsm2),
// in order, and nothing more.
TEST_F(KorvaneSubmatrices, DriversReadExactlyTheirRecordsInBothModes)
{
    for (const std::int32_t equations : {1, 0}) {
        SCOPED_TRACE(equations);
        std::string map;
        openSimulatingPair(map);
        ASSERT_FALSE(HasFatalFailure());
        const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
        driver::EquationArguments args;
        args.equations = equations;
        ErrMsg err;
        std::vector<std::int64_t> read;
        ASSERT_NO_FATAL_FAILURE(korvane::testing::probeDriverRecords(unit, builtDrivers(), args, read, err));
        ASSERT_OK(err);
        EXPECT_EQ(read, korvane::testing::mappedRecords(map, {"M00013", "M00014"}));
        EXPECT_EQ(linear::pqmnz().eqnz > 0, equations == 1);
        services::ErrMsg closing;
        services::clseq(unit, "keep", closing);
    }
}

TEST_F(KorvaneSubmatrices, EveryStatedRoutineGivesTheEvaluatorsRows)
{
    // m00013's 43 routines at least.
    EXPECT_GE(compareStated(), 43);
}

// The same with -0, NaN and infinities in the coefficients: the values are
// compared bit for bit; the problems they raise are warnings here, so that
// every routine goes on to its end.
TEST_F(KorvaneSubmatrices, SpecialValuesGiveTheEvaluatorsRowsToo)
{
    specialValues();
    services::zvbas1().arithmeticproblemfatal = false;
    manref::install();
    EXPECT_GE(compareStated(), 43);
}

// The routines of one computation, row by row: mktcldom's qo is the
// negative of its ao and af equals ao; in importdemand tms = tm = -pim and
// txs = tx = -pm; in inputprices and zeroprofits pim = tfm, pm = tfd,
// afe = -pfe, and ps = ao = -profitslack.
TEST_F(KorvaneSubmatrices, RoutinesOfOneComputationAgree)
{
    expectSameRows(routine(382), routine(389), -1.0f);
    expectSameRows(routine(390), routine(389), 1.0f);
    expectSameRows(routine(469), routine(470), 1.0f);
    expectSameRows(routine(469), routine(467), -1.0f);
    expectSameRows(routine(468), routine(471), 1.0f);
    expectSameRows(routine(468), routine(466), -1.0f);
    for (std::int32_t pfe : {474, 482}) {
        SCOPED_TRACE(pfe);
        const std::int32_t afe = pfe == 474 ? 478 : 486;
        const std::int32_t tfm = pfe == 474 ? 479 : 489;
        expectSameRows(routine(pfe + 2), routine(tfm), 1.0f);
        expectSameRows(routine(pfe + 1), routine(tfm + 1), 1.0f);
        expectSameRows(routine(afe), routine(pfe), -1.0f);
    }
    expectSameRows(routine(481), routine(485), 1.0f);
    expectSameRows(routine(491), routine(485), -1.0f);
}

// The row store too small: MCO one short of pp's components stops the
// merging s00372 before its first row, and a store of one entry stops
// s00369 at the second entry of its first row; never a write past it.
TEST_F(KorvaneSubmatrices, RowStoreTooSmallIsAnInternalError)
{
    const std::int32_t ncp = tables::hsinc1().ncp(42);
    tables::hsinc5b().mco = ncp - 1;
    ErrMsg err;
    EXPECT_TRUE(routine(372, err).empty());
    EXPECT_EQ(err.trimmed(), "E-S00372 pp: MCO " + std::to_string(ncp - 1) + " below NCP " + std::to_string(ncp));
    tables::hsinc5b().mco = 1;
    err = ErrMsg();
    EXPECT_TRUE(routine(369, err).empty());
    EXPECT_EQ(err.trimmed(), "E-S00369 qo: row 1 past MCO 1");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00013)")) << terminalText();
}

// GOVEXP of region 2 zero: s00373's quotients of that region are 1, every
// row is handed on, and the first record is (r 2, i 1, XX01 1), division 1,
// the numerator -(SHRIGM(1, 2) x VGA(1, 2)), as the evaluator says.
TEST_F(KorvaneSubmatrices, ZeroGovexpRecordsTheFirstDivisorOfS00373)
{
    korvane::storage().real(47)(2) = 0.0f;
    model_.arrays[47][1] = 0.0f;
    const driver::EquationRow* eq = nullptr;
    const driver::EquationRow* s00373 = nullptr;
    for (const driver::EquationRow& row : korvane::m00013Table().rows) {
        if (row.kind == driver::EquationRowKind::equation && row.number == 2) eq = &row;
        if (row.number == 373 && row.kind == driver::EquationRowKind::routine) s00373 = &row;
    }
    ASSERT_NE(s00373, nullptr);
    ErrMsg err;
    const auto got = run(*eq, *s00373, false, err);
    standin::testing::RefRowsOutcome o;
    const auto want = expected(373, false, o);
    // The report reads the expression from the routine's token records,
    // which this file does not hold: it stops with the read's message.
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("Division by zero when this is not allowed.")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S00373)")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00013)")) << terminalText();
    EXPECT_EQ(got.size(), want.size());
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 1);
    ASSERT_EQ(a.numActiveInd, 3);
    EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
    EXPECT_EQ(services::trimmed(a.errorIndName[1]), "i");
    EXPECT_EQ(services::trimmed(a.errorIndName[2]), "XX01");
    EXPECT_EQ(a.errorIndVal[0], 2);
    EXPECT_EQ(a.errorIndVal[1], 1);
    EXPECT_EQ(a.errorIndVal[2], 1);
    EXPECT_EQ(a.errorIndSetNo[0], 1);
    EXPECT_EQ(a.errorIndSetNo[2], 3);
    const float numerator = -(korvane::storage().real(54)(1, 2) * korvane::storage().real(46)(1, 2));
    EXPECT_TRUE(sameBits(a.errorRVal1, numerator));
    EXPECT_EQ(a.errorRVal2, 0.0f);
    EXPECT_EQ(o.division.errorCode, 2);
    EXPECT_EQ(o.division.division, 1);
}

// The equations harness on the pair and the hand-set tables: every entry
// of m00013 and m00014's routines told by its equation, submatrix, row and
// component, as each routine gives it alone, none in another block, no
// cell twice; the rows file holds them all.
TEST_F(KorvaneSubmatrices, HarnessTellsEveryEntryByItsBlock)
{
    std::string map;
    openSimulatingPair(map);
    ASSERT_FALSE(HasFatalFailure());
    EquationPhase phase(builtDrivers(), korvane::storage());
    phase.sizesFromTables = false;
    ErrMsg err;
    phase.run(err);
    ASSERT_OK(err);
    ASSERT_FALSE(phase.entries().empty());
    std::map<std::int32_t, std::vector<RefRowEntry>> bySubmatrix;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cells;
    for (const RowEntry& e : phase.entries()) {
        ASSERT_NE(e.subm, 0) << "equation " << e.equation << " variable " << e.variable;
        EXPECT_TRUE(cells.insert({e.subm, e.row, e.component}).second) << e.subm;
        bySubmatrix[e.subm].push_back({e.subm - kFirstSubmatrix + 1, e.row, e.variable, e.component, e.value});
    }
    for (const std::int32_t subm : {364, 373, 409, 416, 438, 453, 466, 491}) {
        SCOPED_TRACE(subm);
        const auto alone = routine(subm);
        ASSERT_EQ(bySubmatrix[subm].size(), alone.size());
        for (std::size_t k = 0; k < alone.size(); ++k) {
            EXPECT_EQ(bySubmatrix[subm][k].row, alone[k].row);
            EXPECT_EQ(bySubmatrix[subm][k].component, alone[k].component);
            EXPECT_TRUE(sameBits(bySubmatrix[subm][k].value, alone[k].value));
        }
    }
    const std::string rows = tempPath("rows.tsv");
    ASSERT_TRUE(driver::testing::writeRowsFile(rows, "bench", phase.entries()));
    std::ifstream in(rows);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue");
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    EXPECT_EQ(lines, phase.entries().size());
}

// The same on the Statement file of the pair: m00013 runs to s00373, goes
// on to its last row and hands the report to pqier, which reads the
// expression from the routine's token records; the phase ends there with
// the traces of the routine and the driver, no later submatrix read.  (The
// report's own message needs the token records of the whole equation,
// which the pair carries once the manifest writes them.)
TEST_F(KorvaneSubmatrices, ZeroGovexpStopsM00013AfterS00373)
{
    std::string map;
    openSimulatingPair(map);
    ASSERT_FALSE(HasFatalFailure());
    korvane::storage().real(47)(1) = 0.0f;
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    driver::runEquationDriver(korvane::m00013Table(), korvane::storage(), args, err);
    EXPECT_TRUE(err.isError());
    for (const char* line : {"(ERROR RETURN FROM ROUTINE: S00373)", "(ERROR RETURN FROM ROUTINE: M00013)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    EXPECT_FALSE(terminalHas("S00374")) << terminalText();
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 1);
    EXPECT_EQ(a.errorIndVal[0], 1);
    EXPECT_EQ(a.errorIndVal[1], 1);
    EXPECT_EQ(a.errorIndVal[2], 1);
}

}  // namespace
