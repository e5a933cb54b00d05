// korvane's equation drivers m00015 to m00018: each routine run through the
// kit's frame into the real pqanz2, its nonzeros read back from the nonzero
// arrays, on small hand-made storage and on synthdb's bases after the
// statement passes.  The tables against the model's submatrices and
// subsets; the exact cases of the divisions (GLOBINV zero, a zero capital
// total D(r)) and of empty sets, constants and skips; the routines the
// model computes the same way in two equations; the merge of a region's own
// trade; every routine against the reference evaluation of the entries the
// model states, bit for bit, with zero divisors, signed zeros, NaN and
// infinities; the drivers' lockstep over "BEQS"; the subset shapes and an
// emptied fixed element; the balances and the homogeneity the rows keep;
// and the rows file of the bases for the review of the simple submatrices.
#include "programs/korvane/equations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "statements/tests/support/tokenlists.hpp"

namespace {

using services::ErrMsg;

constexpr int kSets = 61;
constexpr int kSubsets = 76;
constexpr int kSlots = 8;       // mapping slots per subset
constexpr int kVariables = 155;
constexpr int kEquations = 150;
constexpr int kRoom = 512;      // MCO
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The model's subsets, small set and big set by subset number, as its
// manifest lists them.
struct SubsetSets {
    int subset, small, big;
};
std::string manifestDir()
{
    return (std::filesystem::path(ZV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
            "standin/manifests/korvane")
        .string();
}
const std::vector<SubsetSets>& modelSubsets()
{
    static const std::vector<SubsetSets> list = [] {
        std::vector<SubsetSets> out;
        std::ifstream in(manifestDir() + "/subsets.tsv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
            std::istringstream fields(line);
            SubsetSets s{};
            char tab = 0;
            if (fields >> s.subset >> std::noskipws >> tab >> std::skipws >> s.small >> s.big) out.push_back(s);
        }
        return out;
    }();
    return list;
}

// The submatrix numbering of the manifest's tables: the first of m00013 is 1.
constexpr std::int32_t kFirstSubmatrix = 364;

// The drivers whose routines these tests run: m00013, m00014 and m00019
// for the routines before and at the first that reads a fixed element.
std::vector<const driver::EquationDriver*> testedDrivers()
{
    return {&korvane::m00013Table(), &korvane::m00014Table(), &korvane::m00015Table(), &korvane::m00016Table(),
            &korvane::m00017Table(), &korvane::m00018Table(), &korvane::m00019Table()};
}

// The argument sets of the equations with routines here.
const std::map<int, std::vector<int>> kEquationSets = {
    {33, {1}},       {35, {1}},    {41, {1}},    {43, {3, 1}}, {46, {7, 1}}, {47, {7, 8, 1}},
    {48, {1}},       {49, {1}},    {50, {1}},    {51, {1}},    {55, {1}},    {56, {}},
    {57, {}},        {60, {4}},    {62, {4, 3, 1, 1}},         {63, {4, 1}}, {65, {1}},
    {66, {1}},       {68, {1}},    {71, {1}},    {72, {1}},    {74, {3, 1}}, {75, {3, 1}},
    {81, {3}},       {82, {3, 1}}, {83, {3, 1}},
};

// One nonzero as the equation assembly stored it, row and column within
// the equation and the variable.
struct Entry {
    std::int32_t row = 0;
    std::int32_t column = 0;
    float value = 0.0f;
};
bool sameBits(const Entry& a, const Entry& b)
{
    return a.row == b.row && a.column == b.column &&
           std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}

// Each row 1 .. `rows` of the blocks' entries together sums to `want`,
// within the rounding of the entries' magnitude.
void expectRowSums(std::initializer_list<const std::vector<Entry>*> blocks, std::int32_t rows, double want)
{
    for (std::int32_t r = 1; r <= rows; ++r) {
        double sum = 0.0, magnitude = 0.0;
        for (const auto* block : blocks)
            for (const Entry& e : *block)
                if (e.row == r) {
                    sum += e.value;
                    magnitude += std::fabs(e.value);
                }
        EXPECT_NEAR(sum, want, 1e-5 * magnitude) << "row " << r;
    }
}

// The table row of submatrix `subm` and its equation's row.
struct Located {
    const driver::EquationRow* row = nullptr;
    const driver::EquationRow* equation = nullptr;
    const driver::EquationDriver* driver = nullptr;
};
Located locate(std::int32_t subm)
{
    for (const driver::EquationDriver* d : testedDrivers()) {
        const driver::EquationRow* eq = nullptr;
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind == driver::EquationRowKind::equation) eq = &r;
            if (r.kind != driver::EquationRowKind::equation && r.number == subm) return {&r, eq, d};
        }
    }
    return {};
}

// Every set of size 2, every subset mapping its small set onto the
// positions 1, 2 of its big set, every coefficient allocated and zero,
// every variable "y" with its columns after those of the variables before
// it and every equation's rows after those of the equations before it.
// The statement context and the first failure as a run starts with them.
void clearArithmeticRecord() { statements::aritherror() = statements::Aritherror{}; }

// The first failure of a routine in the statement context is the one the
// evaluation records: dividend and divisor bit for bit, the equation's
// ordinal of the division and the active indices, outermost first.
void expectRecorded(const standin::testing::RefOutcome& want)
{
    const auto& a = statements::aritherror();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(want.numerator));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(want.divisor));
    EXPECT_EQ(a.errorDivNo, want.division);
    ASSERT_EQ(a.numActiveInd, static_cast<std::int32_t>(want.indices.size()));
    for (std::size_t k = 0; k < want.indices.size(); ++k) {
        EXPECT_EQ(services::trimmed(a.errorIndName[k]), want.indices[k].name) << k;
        EXPECT_EQ(a.errorIndSetNo[k], want.indices[k].set) << k;
        EXPECT_EQ(a.errorIndVal[k], want.indices[k].value) << k;
    }
}

template <class Base>
class EquationBench : public Base {
protected:
    // The tables of a run of the drivers, after startRun.
    void prepare()
    {
        ErrMsg err;
        korvane::testing::installHandRun(std::vector<std::int32_t>(kSets, 2), kSubsets, kSlots, err);
        ASSERT_OK(err);
        korvane::testing::nameElementsByPosition();
        // The report's values of the coefficients named in the expression.
        statements::statementServices().pqwcvv = [this](std::string_view kind, std::int32_t number, int,
                                                         std::string_view, std::string_view, ErrMsg&) {
            reported_.push_back(std::string(kind) + std::to_string(number));
        };
        auto& h1 = tables::hsinc1();
        ASSERT_TRUE(h1.ncp.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.colbf.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.smnd.allocate({kVariables}, 'y'));
        ASSERT_TRUE(h1.neq.allocate({kEquations}, 1));
        ASSERT_TRUE(h1.rowbf.allocate({kEquations}, 0));
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        auto& store = tables::hsinc5b();
        store.mco = kRoom;
        ASSERT_TRUE(store.ent.allocate({kRoom}, 0.0f));
        ASSERT_TRUE(store.icn.allocate({kRoom}, 0));
        ASSERT_TRUE(store.adr.allocate({kRoom}, 0));
        ASSERT_TRUE(store.lrw.allocate({kRoom}, 0));
        linear::allmnz2("p", 100000, 100000, 100000, err);
        ASSERT_OK(err);
        resetState();
    }

    // Sizes, mappings, arrays, action characters, the nonzeros and the
    // statement file as a test starts with them.
    void resetState()
    {
        for (int s = 1; s <= kSets; ++s) tables::hsinc5().ssz(s) = 2;
        for (int s = 1; s <= kSubsets; ++s) {
            map(s, {1, 2});
            tables::hsinc5().ssltsn(s) = 1;
            tables::hsinc5().ssbgsn(s) = 1;
        }
        for (const SubsetSets& s : modelSubsets()) {
            tables::hsinc5().ssltsn(s.subset) = s.small;
            tables::hsinc5().ssbgsn(s.subset) = s.big;
        }
        allocateAll();
        layout();
        for (int v = 1; v <= kVariables; ++v) tables::hsinc1().smnd(v) = 'y';
        clearArithmeticRecord();
        linear::pqmnz().eqnz = 0;
        openStatements(200);
    }

    static void allocateAll() { korvane::testing::allocateEveryCoefficient(); }

    // NCP, COLBF, NEQ and ROWBF at the present set sizes, with SHENV over
    // every column marked endogenous.
    void layout()
    {
        auto& h1 = tables::hsinc1();
        for (int v = 1; v <= kVariables; ++v) h1.ncp(v) = 1;
        for (const driver::CoefficientShape& s : korvane::variableTable()) {
            std::int32_t count = 1;
            for (int d = 0; d < s.rank; ++d) count *= tables::hsinc5().ssz(s.extents[static_cast<std::size_t>(d)].set);
            h1.ncp(s.csno) = count;
        }
        std::int32_t columns = 0;
        for (int v = 1; v <= kVariables; ++v) {
            h1.colbf(v) = columns;
            columns += h1.ncp(v);
        }
        std::int32_t rows = 0;
        for (int e = 1; e <= kEquations; ++e) {
            std::int32_t count = 1;
            const auto it = equationSets_.find(e);
            if (it != equationSets_.end())
                for (int set : it->second) count *= tables::hsinc5().ssz(set);
            h1.neq(e) = count;
            h1.rowbf(e) = rows;
            rows += count;
        }
        auto& sim = tables::hsinc5();
        sim.shenv.deallocate();
        ASSERT_TRUE(sim.shenv.allocate({columns + 1, 1}, 'n'));
        sim.mmncol = columns + 1;
        // Under FMRHSC an endogenous column keeps its number on the
        // left-hand side.
        sim.lhsmap.deallocate();
        ASSERT_TRUE(sim.lhsmap.allocate({columns + 1}, 0));
        for (std::int32_t k = 1; k <= columns + 1; ++k) sim.lhsmap(k) = k;
    }

    // Subset s maps position p of its small set to positions[p - 1].
    static void map(int s, std::initializer_list<std::int32_t> positions)
    {
        korvane::testing::mapSubset(s, kSlots, positions);
    }
    // A new set size: the arrays and the layout follow it.
    void size(int set, int n)
    {
        tables::hsinc5().ssz(set) = n;
        allocateAll();
        layout();
    }

    // `groups` statements of one record group each on the statement unit.
    void openStatements(int groups)
    {
        const std::string path = this->tempPath("korvane" + std::to_string(++files_) + ".axs");
        ASSERT_TRUE(korvane::testing::writeOneGroupStatements(path, groups));
        unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    // A statement file whose first group is the token records of a
    // routine's expression `b`, as the error report reads them.
    void openStatementsWith(const statements::testing::TokenListBuilder& b)
    {
        const std::string path = this->tempPath("korvane" + std::to_string(++files_) + ".axs");
        int unit = this->attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                                    services::FileForm::Unformatted);
        const std::vector<std::string> recs = b.texts();
        ErrMsg err;
        harray::wr1c1b(unit, recs, 4, 1, static_cast<std::int32_t>(recs.size()), 1000, "    ", err);
        ASSERT_OK(err);
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                 services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return korvane::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    // Every element of `csno` a value of its own, 1 + (k mod 13) / 8 ...
    static void fillDistinct(int csno, int salt)
    {
        auto& a = korvane::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k)
            a.data()[k] = 1.0f + static_cast<float>((salt * 7 + k * 5) % 13) / 8.0f;
    }

    // Runs routine `subm` through the frame; the nonzeros it stored.
    // With `direct` (FMRHSC) the columns SHENV marks "x" are dropped.
    std::vector<Entry> run(std::int32_t subm, ErrMsg& err, bool kzc = false, bool direct = false)
    {
        const Located at = locate(subm);
        EXPECT_NE(at.row, nullptr) << "no routine " << subm;
        if (at.row == nullptr) return {};
        linear::AssemblyContext cx;
        cx.direct = direct;
        cx.kzc = kzc;
        auto& h1 = tables::hsinc1();
        driver::SubmatrixCall call{korvane::storage(), cx, *at.row, *at.equation, unit_, h1.smnd(at.row->variable),
                                   true, false};
        const std::int32_t from = linear::pqmnz().eqnz;
        driver::runSubmatrix(call, err);
        return stored(from, at.equation->number, at.row->variable);
    }
    std::vector<Entry> run(std::int32_t subm, bool kzc = false)
    {
        ErrMsg err;
        std::vector<Entry> e = run(subm, err, kzc);
        EXPECT_OK(err);
        return e;
    }
    static std::vector<Entry> stored(std::int32_t from, std::int32_t equation, std::int32_t variable)
    {
        const linear::Pqmnz& z = linear::pqmnz();
        const auto& h1 = tables::hsinc1();
        std::vector<Entry> e;
        for (std::int32_t k = from + 1; k <= z.eqnz; ++k)
            e.push_back({z.eqrow(k) - h1.rowbf(equation), z.eqcol(k) - h1.colbf(variable), z.eqcoef(k)});
        return e;
    }

    // ---- Against the reference evaluation ----

    // The plain model the reference evaluation reads: sizes, mappings and
    // arrays as they stand.
    static standin::testing::RefModel model()
    {
        standin::testing::RefModel m = korvane::testing::modelOfTables(kSets, kSubsets);
        const auto& r = tables::hsinc5();
        for (const SubsetSets& s : modelSubsets())
            for (int x = 1; x <= r.ssz(s.small) && s.subset <= kSubsets; ++x)
                m.maps[static_cast<std::size_t>(s.subset)].push_back(
                    tables::hsinc6().ssmp(r.ssmpst(s.subset) + x - 1));
        return m;
    }

    // Every routine of m00015 to m00018: its stored nonzeros against the
    // evaluation of the entries the model's tables state for it: the same rows, columns and values
    // bit for bit, in the same order.  The library drops a zero that a
    // merged sum hands over unless KZC is on, so the evaluation's zeros are
    // left out then.  With `direct` every third column is marked "x".
    // The model's tables of the simulation over those of the data program,
    // in one folder for the evaluator; the equations' row counts from them.
    void loadReference(standin::testing::RefRowsEvaluator& ev)
    {
        tablesDir_ = korvane::testing::gatherSimulationTables(this->tempPath("korvane-tables"));
        std::string fault;
        ASSERT_TRUE(ev.load(tablesDir_, fault)) << fault;
        equationSets_.clear();
        for (int e = 1; e <= kEquations; ++e) {
            try {
                equationSets_[e] = ev.equationArgs(e);
            } catch (const std::out_of_range&) {
                break;
            }
        }
    }

    void compareWithReference(const standin::testing::RefRowsEvaluator& ev, bool kzc, bool direct)
    {
        auto& sim = tables::hsinc5();
        const auto& h1 = tables::hsinc1();
        for (std::int64_t k = 1; k <= sim.shenv.extent(1); ++k) sim.shenv(k, 1) = direct && k % 3 == 0 ? 'x' : 'n';
        standin::testing::RefRowSwitches sw;
        sw.kzc = kzc;
        sw.fmrhsc = direct;
        sw.excluded = [&](std::int32_t variable, std::int64_t component) {
            return direct && (h1.colbf(variable) + component) % 3 == 0;
        };
        const standin::testing::RefModel m = model();
        openStatements(100);
        int compared = 0;
        for (const driver::EquationDriver* d :
             {&korvane::m00015Table(), &korvane::m00016Table(), &korvane::m00017Table(), &korvane::m00018Table()})
            for (const driver::EquationRow& row : d->rows) {
                if (row.kind != driver::EquationRowKind::routine) continue;
                const std::int32_t k = row.number - kFirstSubmatrix + 1;
                SCOPED_TRACE("s00" + std::to_string(row.number) + (kzc ? " KZC" : "") + (direct ? " FMRHSC" : ""));
                ASSERT_TRUE(ev.stated(k)) << "no entries stated";
                const standin::testing::RefRowsOutcome want = ev.submatrix(k, m, sw);
                ASSERT_EQ(want.fault, "");
                ErrMsg err;
                const std::vector<Entry> got = run(row.number, err, kzc, direct);
                if (want.division.errorCode == 0) {
                    ASSERT_OK(err);
                } else {
                    // Every row handed over, then the first zero divisor in
                    // loop order reported; the report stops inside the
                    // routine's records, so the file starts afresh.
                    EXPECT_TRUE(err.isError());
                    expectRecorded(want.division);
                    openStatements(100);
                    clearArithmeticRecord();
                }
                std::vector<Entry> expected;
                for (const standin::testing::RefRowEntry& e : want.entries)
                    if (kzc || e.value != 0.0f)
                        expected.push_back({e.row, static_cast<std::int32_t>(e.component), e.value});
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t j = 0; j < got.size(); ++j)
                    ASSERT_TRUE(sameBits(got[j], expected[j]))
                        << "entry " << j + 1 << ": row " << got[j].row << " column " << got[j].column << " value "
                        << got[j].value << "; evaluated row " << expected[j].row << " column "
                        << expected[j].column << " value " << expected[j].value;
                ++compared;
            }
        EXPECT_EQ(compared, 53);
    }

    bool said(const std::string& piece) const { return this->terminalHas(piece); }

    int unit_ = 0;
    int files_ = 0;
    std::map<int, std::vector<int>> equationSets_ = kEquationSets;
    std::vector<std::string> reported_;   // coefficients whose values an error report wrote
    std::string tablesDir_;               // the model's tables as loadReference gathered them
};

class EquationsM15M18 : public EquationBench<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        prepare();
    }
};

// ---- The tables ------------------------------------------------------------------------

struct DriverShape {
    const driver::EquationDriver& (*table)();
    std::vector<std::int32_t> equations;   // in driver order
    std::int32_t first, last;              // submatrix numbers
    int routines, simple, merging, constants;
};

TEST(EquationTablesM15M18, HoldTheModelsSubmatricesInOrder)
{
    // Every submatrix of a driver in turn, numbered on from the last of the
    // driver before; the counts of routines, simple submatrices, merging
    // routines and (m00018) constant entries as the model has them.
    const DriverShape shapes[] = {
        {&korvane::m00015Table, {33, 34, 35, 41, 43, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}, 492, 542, 15, 36, 0, -1},
        {&korvane::m00016Table, {56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 67, 68, 69, 70}, 543, 592, 16, 34, 0, -1},
        {&korvane::m00017Table, {71, 72, 73, 74, 75, 76, 77, 78, 79, 80}, 593, 643, 16, 35, 7, -1},
        {&korvane::m00018Table, {81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97}, 644, 693, 6, 44,
         0, 24},
    };
    for (const DriverShape& d : shapes) {
        const driver::EquationDriver& t = d.table();
        SCOPED_TRACE(std::string(t.tag));
        std::vector<std::int32_t> equations;
        std::int32_t next = d.first, equation = 0;
        int routines = 0, simple = 0, merging = 0, constants = 0;
        for (const driver::EquationRow& r : t.rows) {
            if (r.kind == driver::EquationRowKind::equation) {
                equations.push_back(r.number);
                equation = r.number;
                continue;
            }
            EXPECT_EQ(r.number, next++);
            if (r.kind == driver::EquationRowKind::routine) {
                ++routines;
                merging += r.merging ? 1 : 0;
                EXPECT_NE(r.routine, nullptr);
            } else {
                ++simple;
                if (r.arrays.count == 0) {
                    ++constants;
                    if (d.constants >= 0) {
                        EXPECT_TRUE(equation >= 90 && equation <= 97) << r.number;
                    }
                }
            }
        }
        EXPECT_EQ(next - 1, d.last);
        EXPECT_EQ(equations, d.equations);
        EXPECT_EQ(routines, d.routines);
        EXPECT_EQ(simple, d.simple);
        EXPECT_EQ(merging, d.merging);
        if (d.constants >= 0) {
            EXPECT_EQ(constants, d.constants);
        }
    }
}

TEST(EquationTablesM15M18, MapThroughTheModelsSubsets)
{
    // The small and big sets each driver checks before its routines run are
    // those of the model's subsets.
    ASSERT_FALSE(modelSubsets().empty());
    for (const driver::EquationDriver* d :
         {&korvane::m00015Table(), &korvane::m00016Table(), &korvane::m00017Table(), &korvane::m00018Table()})
        for (const driver::SubsetUse& u : d->subsets) {
            SCOPED_TRACE(std::string(d->tag) + " subset " + std::to_string(u.subset));
            const auto it = std::find_if(modelSubsets().begin(), modelSubsets().end(),
                                         [&](const SubsetSets& s) { return s.subset == u.subset; });
            ASSERT_NE(it, modelSubsets().end());
            EXPECT_EQ(u.small, it->small);
            EXPECT_EQ(u.big, it->big);
        }
}

TEST(EquationTablesM15M18, MatchTheManifestsSubmatrices)
{
    // Every row of the four tables is the manifest's submatrix of its
    // number: driver, equation, variable, routine or simple, a simple one's
    // factor; a routine's tag, its merging, and its arrays those that the
    // manifest's own statement of its entries names (cNNNNN), in increasing
    // number.
    std::map<std::int32_t, std::vector<std::string>> rows;   // by the model's submatrix number
    ASSERT_TRUE(korvane::testing::submatrixTable(rows)) << "no submatrix table";
    int count = 0;
    for (const driver::EquationDriver* d :
         {&korvane::m00015Table(), &korvane::m00016Table(), &korvane::m00017Table(), &korvane::m00018Table()}) {
        std::int32_t equation = 0;
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind == driver::EquationRowKind::equation) {
                equation = r.number;
                continue;
            }
            ++count;
            SCOPED_TRACE(r.number);
            ASSERT_EQ(rows.count(r.number), 1u);
            const std::vector<std::string>& f = rows.at(r.number);
            EXPECT_EQ(f[0], d->tag);
            EXPECT_EQ(f[2], std::to_string(equation));
            EXPECT_EQ(f[3], std::to_string(r.variable));
            std::string arrays;
            for (std::int32_t c : r.arrays.list()) arrays += (arrays.empty() ? "" : ",") + std::to_string(c);
            if (r.kind == driver::EquationRowKind::simple) {
                EXPECT_EQ(f[4], "simple");
                EXPECT_EQ(f[6], arrays);
                continue;
            }
            EXPECT_EQ(f[4], "routine");
            EXPECT_EQ(f[5], std::string(r.tag().data()));
            EXPECT_EQ(r.merging, f[7].find(" merge") != std::string::npos) << f[7];
            std::set<std::int32_t> named;
            for (std::size_t at = f[7].find('c'); at != std::string::npos; at = f[7].find('c', at + 1))
                if (at + 6 <= f[7].size() && std::all_of(f[7].begin() + static_cast<std::ptrdiff_t>(at + 1),
                                                         f[7].begin() + static_cast<std::ptrdiff_t>(at + 6),
                                                         [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
                    named.insert(std::stoi(f[7].substr(at + 1, 5)));
            std::string stated;
            for (std::int32_t c : named) stated += (stated.empty() ? "" : ",") + std::to_string(c);
            EXPECT_EQ(arrays, stated) << f[7];
        }
    }
    EXPECT_EQ(count, 51 + 50 + 51 + 50);
}

// ---- The divisions -------------------------------------------------------------

TEST_F(EquationsM15M18, AZeroGlobalInvestmentStopsGlobalinvAtItsFirstRoutine)
{
    // RORDELTA 0.25, REGINV(r) = 4, 8: s00543's one row carries 1.0 on
    // every region, the first failure is r = 1 with the dividend
    // -(RORDELTA * REGINV(1)), and the driver stops there.
    c(36, 1) = 0.25f;
    c(57, 1) = 4.0f;
    c(57, 2) = 8.0f;
    c(59, 1) = 0.0f;
    // The routine's records: -(RORDELTA * REGINV(r)) / GLOBINV.
    statements::testing::TokenListBuilder b;
    b.op("-").op("(").cs(36).op("*").cs(57, {statements::testing::I(1)}).op(")").op("/").cs(59);
    openStatementsWith(b);
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    driver::runEquationDriver(korvane::m00016Table(), korvane::storage(), args, err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero") << terminalText();
    EXPECT_EQ(reported_, (std::vector<std::string>{"cs36", "cs57", "cs59"}));
    EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00543)"));
    EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: M00016)"));
    EXPECT_TRUE(said("Division by zero when this is not allowed."));
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorRVal1, -(0.25f * 4.0f));
    EXPECT_EQ(a.errorRVal2, 0.0f);
    EXPECT_EQ(a.errorDivNo, 1);
    ASSERT_EQ(a.numActiveInd, 1);
    EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
    EXPECT_EQ(a.errorIndSetNo[0], 1);
    EXPECT_EQ(a.errorIndVal[0], 1);
    EXPECT_EQ(a.currentIGNO, 429);
    const std::vector<Entry> e = stored(0, 56, 18);
    ASSERT_EQ(e.size(), 2u);
    for (std::int32_t r = 1; r <= 2; ++r) EXPECT_TRUE(sameBits(e[static_cast<std::size_t>(r - 1)], {1, r, 1.0f}));
}

TEST_F(EquationsM15M18, GlobalInvestmentZeroOverAnEmptyRegionSetDividesNothing)
{
    size(1, 0);
    c(59, 1) = 0.0f;
    for (std::int32_t subm : {543, 544, 546, 549}) {
        SCOPED_TRACE(subm);
        EXPECT_TRUE(run(subm).empty());
    }
}

TEST_F(EquationsM15M18, AZeroCapitalTotalGivesOneOnItsRowAndRecordsItsFirstEntry)
{
    // Sets 11 and 1 of 2; P(h) = map8(map6(map11(h))) takes h = 1, 2 to the
    // commodities 2, 1 (subset 11 reversed).  Region 1's total is 3,
    // region 2's is 1 + (-1) = 0.
    map(11, {2, 1});
    c(40, 2, 1) = 1.0f;
    c(40, 1, 1) = 2.0f;
    c(40, 2, 2) = 1.0f;
    c(40, 1, 2) = -1.0f;
    using statements::testing::I;
    statements::testing::TokenListBuilder b;   // -VOA(h, r) / SUM(g, VOA(g, r))
    b.op("-").cs(40, {I(2), I(1)}).op("/").sum(3, 11).cs(40, {I(3), I(1)}).op("ESUM");
    for (std::int32_t subm : {520, 522}) {
        SCOPED_TRACE(subm);
        openStatementsWith(b);
        ErrMsg err;
        const std::vector<Entry> e = run(subm, err);
        EXPECT_EQ(err.trimmed(), "E-Division by zero") << terminalText();
        EXPECT_TRUE(said("Division by zero when this is not allowed."));
        EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00" + std::to_string(subm) + ")"));
        const auto& a = statements::aritherror();
        EXPECT_EQ(a.errorRVal1, -1.0f);   // -VOA(P(1), 2)
        EXPECT_EQ(a.errorRVal2, 0.0f);
        EXPECT_EQ(a.errorDivNo, 1);
        ASSERT_EQ(a.numActiveInd, 2);
        EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
        EXPECT_EQ(services::trimmed(a.errorIndName[1]), "h");
        EXPECT_EQ(a.errorIndSetNo[1], 11);
        EXPECT_EQ(a.errorIndVal[0], 2);
        EXPECT_EQ(a.errorIndVal[1], 1);
        // Every row handed over: row 1 the shares, row 2 the quotient 1.
        ASSERT_EQ(e.size(), 4u);
        EXPECT_TRUE(sameBits(e[0], {1, 2, -1.0f / 3.0f}));
        EXPECT_TRUE(sameBits(e[1], {1, 1, -2.0f / 3.0f}));
        EXPECT_TRUE(sameBits(e[2], {2, 4, 1.0f}));
        EXPECT_TRUE(sameBits(e[3], {2, 3, 1.0f}));
    }
}

// ---- Exact cases -------------------------------------------------------------------

struct ExactCase {
    const char* what;
    std::function<void()> setup;
    std::int32_t subm;
    bool kzc;
    std::vector<Entry> want;   // row, column within the equation and the variable, value bits
};

TEST_F(EquationsM15M18, ExactCases)
{
    const float nan = kNaN;
    const ExactCase cases[] = {
        {"a NaN GLOBINV divides: NaN entries, no error", [] { c(59, 1) = kNaN; }, 543, false,
         {{1, 1, nan}, {1, 2, nan}}},
        {"privateu over no goods: -0, dropped", [this] { size(3, 0); }, 509, false, {}},
        {"privateu over no goods: -0 kept under KZC", [this] { size(3, 0); }, 509, true, {{1, 1, -0.0f}, {2, 2, -0.0f}}},
        {"rorglobal: every row on the one column of globalcgds", [] { c(36, 1) = 0.25f; }, 539, false,
         {{1, 1, -0.75f}, {2, 1, -0.75f}}},
        {"globalinv: 1 - RORDELTA of zero dropped", [] { c(36, 1) = 1.0f; }, 547, false, {}},
        {"globalinv: 1 - RORDELTA of zero kept under KZC", [] { c(36, 1) = 1.0f; }, 547, true, {{1, 1, 0.0f}}},
        {"endw_price: the constant 1 on every row", [] {}, 513, false,
         {{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 3, 1.0f}, {4, 4, 1.0f}}},
        {"evreg: INC / 100 with no zero test", [] {
             c(26, 1) = 250.0f;
             c(27, 1) = 2.0f;
             c(28, 1) = 0.5f;
             c(26, 2) = 0.0f;
         },
         586, true, {{1, 1, -2.5f}, {2, 2, -0.0f}}},
        {"transvces over no margin goods: no rows", [this] { size(4, 0); }, 567, true, {}},
        {"pm skipped by its action character", [] { tables::hsinc1().smnd(50) = 'n'; }, 501, true, {}},
    };
    for (const ExactCase& x : cases) {
        SCOPED_TRACE(x.what);
        x.setup();
        ErrMsg err;
        const std::vector<Entry> got = run(x.subm, err, x.kzc);
        EXPECT_OK(err);
        EXPECT_EQ(statements::aritherror().errorDivNo, 0);
        ASSERT_EQ(got.size(), x.want.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(sameBits(got[k], x.want[k])) << "entry " << k + 1;
        // The next routine reads its own group: the file stands after this
        // routine's records.
        ErrMsg next;
        run(539, next);
        EXPECT_OK(next);
        resetState();
    }
}

// ---- Routines the model computes the same way ------------------------------------

TEST_F(EquationsM15M18, TheSameComputationInTwoEquationsGivesTheSameEntries)
{
    // vgdp_r and pgdp_r share their txs, tx and ptrans blocks; with every
    // value distinct, signed zeros and a NaN, each pair stores the same
    // entries bit for bit, in its own equation's rows.
    for (int csno : {24, 25, 103, 104, 155}) fillDistinct(csno, csno);
    c(25, 1, 2, 1) = -0.0f;
    c(103, 2, 1, 2) = kNaN;
    c(24, 2, 2, 1) = 0.0f;
    for (const auto& [a, b] : {std::pair{601, 613}, std::pair{602, 614}, std::pair{607, 616}}) {
        for (bool kzc : {false, true}) {
            SCOPED_TRACE(std::to_string(a) + (kzc ? " kzc" : ""));
            const std::vector<Entry> x = run(a, kzc);
            const std::vector<Entry> y = run(b, kzc);
            ASSERT_FALSE(x.empty());
            ASSERT_EQ(x.size(), y.size());
            for (std::size_t k = 0; k < x.size(); ++k) EXPECT_TRUE(sameBits(x[k], y[k])) << "entry " << k + 1;
        }
    }
}

// ---- Merging ------------------------------------------------------------------------

TEST_F(EquationsM15M18, TheImportsOfARegionFromItselfMergeIntoItsExports)
{
    // s00593, row r = 1 over sets 3 and 1 of 2: the exports -VXWD(i, 1, s)
    // on qxs(i, 1, s), then the imports VIWS(i, s, 1) on qxs(i, s, 1).
    // VXWD(1, 1, 1) = VIWS(1, 1, 1) sums to zero at the exports' place;
    // VXWD(2, 1, 1) = 0 is dropped, so VIWS(2, 1, 1) comes in the imports'
    // order.
    for (int s = 1; s <= 2; ++s)
        for (int r = 1; r <= 2; ++r)
            for (int i = 1; i <= 2; ++i) {
                c(24, i, r, s) = static_cast<float>(10 * i + r + 4 * s);
                c(25, i, r, s) = static_cast<float>(100 * i + r + 4 * s);
            }
    c(24, 1, 1, 1) = 5.0f;
    c(25, 1, 1, 1) = 5.0f;
    c(24, 2, 1, 1) = 0.0f;
    // Without KZC: the exports qxs(1,1,1) (merged to zero, which the
    // library then drops), qxs(1,1,2), qxs(2,1,2); the imports qxs(2,1,1)
    // new at its place in their order, qxs(1,2,1), qxs(2,2,1).
    const std::vector<Entry> d = run(593);
    const std::vector<Entry> want = {
        {1, 5, -c(24, 1, 1, 2)}, {1, 6, -c(24, 2, 1, 2)}, {1, 2, c(25, 2, 1, 1)},
        {1, 3, c(25, 1, 2, 1)},  {1, 4, c(25, 2, 2, 1)},
    };
    ASSERT_GE(d.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(sameBits(d[k], want[k])) << "entry " << k + 1;
    // With KZC the zero sum is stored at the exports' place, and the
    // exports' zero of qxs(2,1,1) is kept there too, the imports merged
    // into it.
    const std::vector<Entry> e = run(593, true);
    const std::vector<Entry> kept = {
        {1, 1, 0.0f}, {1, 2, c(25, 2, 1, 1)}, {1, 5, -c(24, 1, 1, 2)}, {1, 6, -c(24, 2, 1, 2)},
        {1, 3, c(25, 1, 2, 1)}, {1, 4, c(25, 2, 2, 1)},
    };
    ASSERT_GE(e.size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_TRUE(sameBits(e[k], kept[k])) << "entry " << k + 1;
}

// ---- The subsets the drivers were written for --------------------------------------

TEST_F(EquationsM15M18, ASubsetOfAnotherShapeStopsItsDriverBeforeAnyRoutine)
{
    // globalinv's driver maps margin goods through subset 2 into the traded
    // goods: another big set is an internal error naming the subset, before
    // anything is stored or read.
    tables::hsinc5().ssbgsn(2) = 4;
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    driver::runEquationDriver(korvane::m00016Table(), korvane::storage(), args, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.trimmed().find("Subset 2"), std::string::npos) << err.trimmed();
    EXPECT_TRUE(said("M00016"));
    EXPECT_EQ(linear::pqmnz().eqnz, 0);
    for (const auto* d : {&korvane::m00015Table(), &korvane::m00017Table(), &korvane::m00018Table()}) {
        tables::hsinc5().ssbgsn(2) = 3;
        tables::hsinc5().ssltsn(4) = 1;
        ErrMsg e2;
        EXPECT_FALSE(driver::checkSubsets(d->subsets, services::RoutineTrace{d->tag}, e2)) << d->tag;
        EXPECT_NE(e2.trimmed().find("Subset 4"), std::string::npos) << e2.trimmed();
        tables::hsinc5().ssltsn(4) = 3;
    }
}

// ---- Rows the model's balance fixes --------------------------------------------------

TEST_F(EquationsM15M18, GovernmentSharesOfDomesticAndImportedGoodsSumToOnePerRegion)
{
    // GOVEXP(r) = SUM(i, VGA(i, r)): the pm and pim entries of a govertu row
    // sum to 1 whatever the import shares.
    for (int r = 1; r <= 2; ++r) {
        float total = 0.0f;
        for (int i = 1; i <= 2; ++i) {
            c(46, i, r) = static_cast<float>(3 * i + r);
            c(73, i, r) = 0.1f * static_cast<float>(i + 2 * r);
            total = total + c(46, i, r);
        }
        c(47, r) = total;
    }
    const std::vector<Entry> pm = run(501);
    const std::vector<Entry> pim = run(502);
    expectRowSums({&pm, &pim}, 2, 1.0);
}

// ---- Against the model's equations as stated -------------------------------------------

class EquationsAgainstReference : public EquationsM15M18 {
protected:
    void SetUp() override
    {
        EquationsM15M18::SetUp();
        loadReference(ev_);
        layout();
    }
    standin::testing::RefRowsEvaluator ev_;
};

TEST_F(EquationsAgainstReference, EveryStatedRoutineBitForBit)
{
    // Distinct values in every array, with signed zeros and a NaN where
    // they reach entries; sets of 2, 3 and 4 elements and the subsets
    // permuted, so that a wrong stride, a missing mapping or mappings
    // applied in the wrong order put an entry on another column.
    size(3, 3);
    size(8, 3);
    size(9, 3);
    size(10, 4);
    map(2, {2, 3});
    map(4, {3, 1, 2});
    map(5, {3, 1});
    map(6, {2, 3});
    map(7, {3, 1, 2});
    map(8, {4, 2, 1});
    map(10, {4, 1, 3});
    map(11, {2, 1});
    for (int csno = 1; csno <= korvane::kNumCoefficients; ++csno) fillDistinct(csno, csno);
    c(25, 1, 2, 1) = -0.0f;
    c(103, 2, 1, 2) = 0.0f;
    c(24, 1, 1, 1) = kNaN;
    c(154, 2, 1) = 0.0f;
    c(40, 1, 2) = -0.0f;
    for (bool kzc : {false, true})
        for (bool direct : {false, true}) compareWithReference(ev_, kzc, direct);
}

TEST_F(EquationsAgainstReference, ZeroDivisorsAndInfinitiesAsTheModelStatesThem)
{
    // Infinities of both signs where they reach entries, and a zero
    // divisor in every dividing routine placed after its first row or
    // element, so that the loop order decides which is recorded first.
    size(3, 3);
    size(8, 3);
    size(10, 4);
    map(4, {3, 1, 2});
    map(10, {4, 1, 3});
    for (int csno = 1; csno <= korvane::kNumCoefficients; ++csno) fillDistinct(csno, csno);
    const float inf = std::numeric_limits<float>::infinity();
    c(25, 2, 2, 1) = inf;
    c(154, 3, 2) = -inf;
    c(69, 1, 2) = inf;
    c(47, 2) = 0.0f;                     // GOVEXP of region 2: s00501, s00502
    c(40, 1, 2) = 1.0f;                  // the capital endowments' total of region 2 zero
    c(40, 2, 2) = -1.0f;                 // (P(h) = h): s00520, s00522
    c(57, 2) = -0.0f;                    // REGINV of region 2: s00524, s00526 (and -0 in s00543's dividend)
    c(58, 2) = 0.0f;                     // NETINV of region 2: s00537, s00538
    c(59, 1) = 0.0f;                     // GLOBINV: s00543 to s00549
    for (bool kzc : {false, true}) compareWithReference(ev_, kzc, false);
}

TEST_F(EquationsAgainstReference, DriversReadExactlyTheirRecordsInBothModes)
{
    // The pair written from the model's tables, its Statement file at
    // "BEQS" and past m00013 and m00014: m00015 to m00018, computing or
    // with the equations switch off, read exactly the records of their 202
    // submatrices (the routines' groups, the simple ones' "sf" records
    // through pqcsm2), in order, and nothing more.
    std::string output;
    ASSERT_TRUE(korvane::testing::writeSimulatingPair(tablesDir_, tempPath("pair"), tempDir(), output)) << output;
    const std::vector<std::int64_t> want =
        korvane::testing::mappedRecords(tempPath("pair/korvane.axs.map"), {"M00015", "M00016", "M00017", "M00018"});
    for (int csno = 1; csno <= korvane::kNumCoefficients; ++csno) fillDistinct(csno, csno);   // no zero divisor
    ASSERT_FALSE(want.empty());
    for (const std::int32_t equations : {1, 0}) {
        SCOPED_TRACE(equations);
        const int unit = attachFile(tempPath("pair/korvane.axs"), services::FileStatus::Old,
                                    services::FileAction::Read, services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        ErrMsg err;
        driver::EquationArguments args;
        args.equations = 0;   // m00013 and m00014 only read their records
        std::vector<std::int64_t> read;
        ASSERT_NO_FATAL_FAILURE(korvane::testing::probeAfter(
            unit, {&korvane::m00013Table(), &korvane::m00014Table()}, args, equations,
            {&korvane::m00015Table(), &korvane::m00016Table(), &korvane::m00017Table(), &korvane::m00018Table()}, read,
            err));
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(read, want);
        EXPECT_EQ(linear::pqmnz().eqnz > 0, equations == 1);
        ErrMsg closing;
        services::clseq(unit, "keep", closing);
    }
}

// ---- On synthdb's bases ----------------------------------------------------------------

// The statement passes run on a base, then the drivers' tables made afresh
// with the set sizes, the subsets' mappings and every coefficient as pass 1
// left them: the values the equations are built from in a simulation.
class EquationsAfterStatementPass : public EquationBench<korvane::testing::StatementPasses> {
protected:
    void loadBase(const char* variant)
    {
        writeBase(variant);
        std::vector<driver::testing::ProbedPass> passes;
        ASSERT_EQ(runPasses(driver::testing::LockstepMode::everyFormulaCarriedOut, korvane::testing::everyCoefficient(),
                            passes),
                  0)
            << terminalText();
        ASSERT_FALSE(passes.empty());
        const driver::testing::ProbedPass& pass = passes.back();
        startRun();
        prepare();
        korvane::testing::takePassSizes(pass, kSets);
        // Only the model's subsets are taken over, each sizing its small set.
        ErrMsg err;
        korvane::testing::takePassMappings(pass, kSubsets, kSubsets * kSlots, [](std::int32_t subset) {
            const auto mine = std::find_if(modelSubsets().begin(), modelSubsets().end(),
                                           [&](const SubsetSets& s) { return s.subset == subset; });
            if (mine == modelSubsets().end()) return korvane::testing::PassSubset{};
            return korvane::testing::PassSubset{true, mine->small};
        }, err);
        ASSERT_OK(err);
        allocateAll();
        ASSERT_NO_FATAL_FAILURE(korvane::testing::takePassValues(pass));
        layout();
    }
};

class EquationsOnBase : public EquationsAfterStatementPass, public ::testing::WithParamInterface<const char*> {};

TEST_F(EquationsAfterStatementPass, AnEmptiedFixedElementStopsTheFirstRoutineThatReadsIt)
{
    // The small set of subset 38 emptied after the statement pass: the
    // equation routines run in order, and the first that reads its first
    // element (spfactprice1's pmesx, s00701) stops with the internal error
    // naming the subset, before any of its rows.
    standin::testing::RefRowsEvaluator ev;
    loadReference(ev);
    loadBase("micro");
    tables::hsinc5().ssz(48) = 0;
    layout();
    std::int32_t stopped = 0;
    std::string message;
    for (const driver::EquationDriver* d : testedDrivers())
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind != driver::EquationRowKind::routine || stopped != 0) continue;
            ErrMsg err;
            const std::int32_t before = linear::pqmnz().eqnz;
            run(r.number, err);
            if (!err.isError()) continue;
            stopped = r.number;
            message = err.trimmed();
            EXPECT_EQ(linear::pqmnz().eqnz, before);
        }
    EXPECT_EQ(stopped, 701);
    EXPECT_NE(message.find("subset 38"), std::string::npos) << message;
    EXPECT_TRUE(said("S00701"));
}

TEST_P(EquationsOnBase, GovernmentSharesSumToOnePerRegion)
{
    // On a balanced base GOVEXP(r) is the sum of VGA(i, r): the pm and pim
    // entries of each govertu row sum to 1, within the rounding of the
    // entries' magnitude.
    loadBase(GetParam());
    const std::vector<Entry> pm = run(501);
    const std::vector<Entry> pim = run(502);
    ASSERT_FALSE(pm.empty());
    expectRowSums({&pm, &pim}, tables::hsinc5().ssz(1), 1.0);
}

TEST_P(EquationsOnBase, CapitalSharesOfTheirOwnTotalSumToMinusOne)
{
    // kapsvces and kaprental: -VOA(P(h), r) / D(r) with D(r) the sum of the
    // same VOA, so each row sums to -1.
    loadBase(GetParam());
    for (std::int32_t subm : {520, 522}) {
        SCOPED_TRACE(subm);
        const std::vector<Entry> e = run(subm);
        ASSERT_FALSE(e.empty());
        expectRowSums({&e}, tables::hsinc5().ssz(1), -1.0);
    }
}

TEST_P(EquationsOnBase, EveryStatedRoutineAsTheModelStatesIt)
{
    standin::testing::RefRowsEvaluator ev;
    loadReference(ev);
    loadBase(GetParam());
    for (bool kzc : {false, true}) compareWithReference(ev, kzc, false);
}

TEST_P(EquationsOnBase, EveryReviewedRowIsHomogeneousInPricesAndInQuantities)
{
    // Each row of an equation of m00013 to m00018, its routines' entries
    // and its simple submatrices' as the model's records give them, sums
    // to zero when every price and value rises by 1 (x_P) and when every
    // quantity and value does (x_Q): the model is homogeneous of degree
    // one, so a swapped sign or a wrong share shows as a residual.  Only
    // equations whose simple records are all reviewed are held to it, and
    // not those the equation table exempts (k4exempt, with the reason).
    standin::testing::RefRowsEvaluator ev;
    loadReference(ev);
    loadBase(GetParam());
    const auto cls = korvane::testing::simulationColumn("variables.tsv", "vcno", "class");
    const auto state = korvane::testing::simulationColumn("sf.tsv", "subm", "state");
    const auto exempt = korvane::testing::simulationColumn("equations.tsv", "eqno", "k4exempt");
    ASSERT_FALSE(cls.empty());
    const standin::testing::RefModel m = model();
    int held = 0;
    for (const driver::EquationDriver* d :
         {&korvane::m00013Table(), &korvane::m00014Table(), &korvane::m00015Table(), &korvane::m00016Table(),
          &korvane::m00017Table(), &korvane::m00018Table()}) {
        korvane::testing::HomogeneitySums sums;
        std::map<std::int32_t, bool> reviewed;
        std::int32_t equation = 0;
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind == driver::EquationRowKind::equation) {
                equation = r.number;
                reviewed[equation] = true;
                continue;
            }
            const std::string c = cls.count(r.variable) != 0 ? cls.at(r.variable) : std::string();
            auto add = [&](std::int32_t row, float value) { sums.add(equation, row, c, value); };
            if (r.kind == driver::EquationRowKind::routine) {
                for (const Entry& e : run(r.number)) add(e.row, e.value);
                continue;
            }
            const std::int32_t k = r.number - kFirstSubmatrix + 1;
            if (state.count(k) == 0 || state.at(k) != "reviewed") reviewed[equation] = false;
            const auto out = ev.submatrix(k, m, {});
            ASSERT_EQ(out.fault, "") << r.number;
            for (const auto& e : out.entries) add(e.row, e.value);
        }
        held += sums.expectZeroSums([&](std::int32_t eq) { return reviewed[eq] && exempt.at(eq).empty(); });
    }
    RecordProperty("equations_held", held);
}

TEST_P(EquationsOnBase, WriteTheRowsOfTheirRoutines)
{
    // The rows file of m00015 to m00018's routines on the base, beside the
    // tests, for the derivation of the simple submatrices' signs: each
    // entry by equation, submatrix, row, variable and component, in the
    // order handed over.
    loadBase(GetParam());
    std::vector<driver::testing::RowEntry> rows;
    for (const driver::EquationDriver* d :
         {&korvane::m00015Table(), &korvane::m00016Table(), &korvane::m00017Table(), &korvane::m00018Table()}) {
        std::int32_t equation = 0;
        for (const driver::EquationRow& r : d->rows) {
            if (r.kind == driver::EquationRowKind::equation) equation = r.number;
            if (r.kind != driver::EquationRowKind::routine) continue;
            // A block of zeros has no rows here (RORDELTA 0 empties s00543
            // and s00544 on the bases).
            for (const Entry& x : run(r.number)) rows.push_back({equation, r.number, x.row, r.variable, x.column, x.value});
        }
    }
    const std::string name = GetParam();
    EXPECT_TRUE(driver::testing::writeRowsFile(
        std::string(ZV_KORVANE_ROWS_DIR) + "/korvane-rows-m15-m18-" + name + ".tsv", name, rows));
}

INSTANTIATE_TEST_SUITE_P(Bases, EquationsOnBase, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"));

}  // namespace
