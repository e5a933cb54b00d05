// tessaly's equation drivers m00012 to m00015: the tables against the
// model's counts, and each routine run through the kit's frame into the
// real pqanz2 on small hand-made storage, its nonzeros read back from the
// nonzero arrays.  The exact cases of the divisions (a zero government
// budget, -0 and NaN divisors, a zero capital total), of the integer
// coefficient C82 at the edges of the overflow test, of the merges, the
// constants and the skips; and the unsafe forms (a mapping past its big
// set, a row store one entry short) ending in their internal errors.
//
// Sets are of pairwise different sizes where they meet in one array or
// row, and the mappings random injections that are never the identity, so
// that a transposed index or a dropped link of a chain changes the result.
#include "programs/tessaly/equations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "harray/splitarrays.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;

constexpr int kSets = 31;
constexpr int kSubsets = 19;
constexpr int kSlots = 16;        // mapping slots per subset
constexpr int kVariables = tessaly::kNumVariables;
constexpr int kEquations = 64;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The subsets of the model, small set into big set.
struct SubsetSets {
    int subset, small, big;
};
constexpr SubsetSets kModelSubsets[] = {{1, 3, 2},   {2, 4, 2},   {3, 2, 7},  {4, 5, 7},  {5, 6, 8},
                                        {6, 2, 8},   {7, 8, 9},   {8, 5, 9},  {9, 7, 9},  {10, 10, 6},
                                        {11, 11, 6}, {12, 12, 6}, {13, 13, 7}, {14, 14, 7}};

// The argument sets of the variables and equations of the four drivers.
const std::map<int, std::vector<int>> kVariableSets = {
    {5, {9, 1}},    {8, {2, 1}},    {13, {9, 1}},     {14, {9, 1}},  {15, {6, 7, 1}}, {21, {10, 7, 1}},
    {22, {1}},      {23, {1}},      {30, {1}},        {40, {9, 1}},  {42, {}},        {44, {1}},
    {45, {1}},      {46, {1}},      {47, {1}},        {48, {1}},     {49, {1}},       {56, {2, 1}},
    {60, {2, 1}},   {62, {2, 1}},   {71, {2, 1, 1}},  {72, {7}},     {73, {1}},       {74, {7, 1}},
    {78, {2}},      {79, {7}},      {80, {1}},        {81, {2, 7, 1}}, {82, {2, 7, 1}}, {83, {2, 7, 1}},
    {84, {6, 7, 1}}, {85, {6}},     {88, {6, 7, 1}},  {92, {1}},     {94, {1}},       {97, {}},
    {100, {2, 1}},  {101, {2, 1, 1}}, {107, {2}},     {108, {2}},    {109, {1}},      {110, {1}},
    {114, {3}},
};
const std::map<int, std::vector<int>> kEquationSets = {
    {3, {1}},      {8, {2, 1}},  {9, {1}},      {18, {1}},     {19, {2, 1}},  {20, {2, 1}},     {29, {1}},
    {32, {2, 7, 1}}, {33, {11, 7, 1}}, {34, {10, 7, 1}}, {37, {1}}, {39, {7, 1}}, {40, {1}}, {41, {7, 1}},
    {42, {1}},     {43, {1}},    {44, {1}},     {45, {1}},     {47, {1}},     {50, {12, 1}},    {51, {1}},
    {52, {}},      {53, {}},     {54, {1}},     {56, {1}},     {58, {2, 1}},  {59, {2, 1}},     {60, {2, 1, 1}},
};

// Sizes that tell the arguments apart where they meet.
const std::map<int, int> kSizes = {{1, 3}, {2, 4}, {3, 2}, {5, 5}, {6, 7}, {7, 6},
                                   {8, 8}, {9, 9}, {10, 3}, {11, 5}, {12, 2}};

std::vector<const driver::EquationDriver*> theDrivers()
{
    return {&tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table()};
}

// One nonzero as the assembly stored it: row and column within the
// equation and the variable, value.
struct Entry {
    std::int32_t row = 0;
    std::int32_t column = 0;
    float value = 0.0f;
};
bool operator==(const Entry& a, const Entry& b)
{
    return a.row == b.row && a.column == b.column &&
           std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}
void PrintTo(const Entry& e, std::ostream* os) { *os << "(" << e.row << ", " << e.column << ", " << e.value << ")"; }
using Entries = std::vector<Entry>;
Entries inRow(const Entries& all, std::int32_t row)
{
    Entries r;
    for (const Entry& e : all)
        if (e.row == row) r.push_back(e);
    return r;
}

struct Located {
    const EquationRow* row = nullptr;
    const EquationRow* equation = nullptr;
};
Located locate(std::int32_t subm)
{
    const auto [row, equation] = tessaly::testing::bench::findSubmatrix(theDrivers(), subm, true);
    return {row, equation};
}

// The token records of govu's expression, (-VGA(i, r)) / GOVEXP(r) x (1 -
// GMSHR(i, r)), for the reports of the division tests (which print it).
statements::testing::TokenListBuilder budgetExpression()
{
    using statements::testing::I;
    statements::testing::TokenListBuilder b;
    b.op("(").op("-").cs(34, {I(2), I(1)}).op(")").op("/").cs(35, {I(1)}).op("*").op("(").rc("1").op("-")
        .cs(63, {I(2), I(1)}).op(")");
    return b;
}

class TessalyEquations1215 : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(tessaly::shapeTable(), std::vector<std::int32_t>(kSets, 2));
        blocks::pqbas1().ispqprog = 1;
        ErrMsg err;
        tables::allss("p", kSubsets, err);
        ASSERT_OK(err);
        tables::allssm("p", kSubsets * kSlots + 1, err);
        ASSERT_OK(err);
        // Element names by position for the error reports.
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& length, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            length = static_cast<std::int32_t>(name.size());
        };
        statements::statementServices().pqwcvv = [](std::string_view, std::int32_t, int, std::string_view,
                                                     std::string_view, ErrMsg&) {};
        auto& h1 = tables::hsinc1();
        ASSERT_TRUE(h1.ncp.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.colbf.allocate({kVariables}, 0));
        ASSERT_TRUE(h1.smnd.allocate({kVariables}, 'y'));
        ASSERT_TRUE(h1.neq.allocate({kEquations}, 1));
        ASSERT_TRUE(h1.rowbf.allocate({kEquations}, 0));
        linear::allmnz2("p", 200000, 200000, 200000, err);
        ASSERT_OK(err);
        reset();
    }

    // Sizes, random injective mappings (seeded, never the identity where
    // the big set allows another), switches, arrays filled with distinct
    // values, the nonzeros and a fresh statement file.
    void reset(unsigned seed = 5)
    {
        auto& r = tables::hsinc5();
        for (int s = 1; s <= kSets; ++s) r.ssz(s) = 2;
        for (const auto& [set, size] : kSizes) r.ssz(set) = size;
        for (int s = 1; s <= kSubsets; ++s) {
            r.ssltsn(s) = 1;
            r.ssbgsn(s) = 1;
            map(s, {1, 2});
        }
        std::mt19937 rng(seed);
        for (const SubsetSets& s : kModelSubsets) {
            r.ssltsn(s.subset) = s.small;
            r.ssbgsn(s.subset) = s.big;
            std::vector<std::int32_t> big(static_cast<std::size_t>(r.ssz(s.big)));
            std::iota(big.begin(), big.end(), 1);
            const auto small = static_cast<std::size_t>(r.ssz(s.small));
            std::vector<std::int32_t> pick;
            do {
                std::shuffle(big.begin(), big.end(), rng);
                pick.assign(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(small));
            } while (big.size() > 1 && std::is_sorted(pick.begin(), pick.end()) && pick.back() == (std::int32_t)small);
            mapList(s.subset, pick);
        }
        auto& h1 = tables::hsinc1();
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        for (int v = 1; v <= kVariables; ++v) h1.smnd(v) = 'y';
        services::zvbas1().intarithproblem = false;
        layout();
        fillAll();
        statements::aritherror() = statements::Aritherror{};
        openStatements(64);
    }

    static void map(int s, std::initializer_list<std::int32_t> positions)
    {
        mapList(s, std::vector<std::int32_t>(positions));
    }
    static void mapList(int s, const std::vector<std::int32_t>& positions)
    {
        auto& r = tables::hsinc5();
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }
    static std::int32_t mapped(int s, std::int32_t x) { return driver::subsetMap(s, x); }

    // A new set size: the arrays and the layout follow it.
    void size(int set, int n)
    {
        tables::hsinc5().ssz(set) = n;
        layout();
        fillAll();
    }

    // Every coefficient allocated at the present sizes; NCP, COLBF, NEQ,
    // ROWBF, the row store and SHENV to match.
    void layout()
    {
        ErrMsg err;
        tessaly::testing::bench::allocateCoefficients(err);
        ASSERT_OK(err);
        const std::int32_t largest = tessaly::testing::bench::layoutStacked(kVariableSets, kEquationSets, kVariables, kEquations);
        ASSERT_GT(largest, 0);
        auto& store = tables::hsinc5b();
        for (auto* a : {&store.icn, &store.adr, &store.lrw}) a->deallocate();
        store.ent.deallocate();
        ASSERT_TRUE(store.ent.allocate({largest}, 0.0f));
        ASSERT_TRUE(store.icn.allocate({largest}, 0));
        ASSERT_TRUE(store.adr.allocate({largest}, 0));
        ASSERT_TRUE(store.lrw.allocate({largest}, 0));
        store.mco = largest;
    }

    static void fillAll()
    {
        for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) tessaly::testing::bench::fillDistinctArray(csno);
    }

    void openStatements(int groups)
    {
        const std::string path = tempPath("tessaly" + std::to_string(++files_) + ".axs");
        ASSERT_TRUE(tables::testing::StatementFileBuilder().blankGroups(groups).write(path));
        attach(path);
    }
    // A statement file whose first group is the token records of a
    // routine's expression, as the error report reads them.
    void openStatementsWith(const statements::testing::TokenListBuilder& b)
    {
        const std::string path = tempPath("tessaly" + std::to_string(++files_) + ".axs");
        int unit = attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                              services::FileForm::Unformatted);
        ErrMsg err;
        tessaly::testing::bench::writeTokenGroup(unit, b, err);
        ASSERT_OK(err);
        attach(path);
    }
    void attach(const std::string& path)
    {
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return tessaly::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    static std::int32_t& c82() { return tessaly::storage().integer(82).data()[0]; }

    // Runs routine `subm` through the frame; the nonzeros it stored.
    Entries run(std::int32_t subm, ErrMsg& err)
    {
        const Located at = locate(subm);
        EXPECT_NE(at.row, nullptr) << "no routine " << subm;
        if (at.row == nullptr || at.row->kind != EquationRowKind::routine) return {};
        const auto& h1 = tables::hsinc1();
        linear::AssemblyContext cx;
        cx.direct = h1.fmrhsc != 0;
        cx.kzc = h1.kzc != 0;
        driver::SubmatrixCall call{tessaly::storage(), cx, *at.row, *at.equation, unit_, h1.smnd(at.row->variable),
                                   true, false};
        const std::int32_t from = linear::pqmnz().eqnz;
        driver::runSubmatrix(call, err);
        return stored(from, at.equation->number, at.row->variable);
    }
    Entries run(std::int32_t subm)
    {
        ErrMsg err;
        Entries e = run(subm, err);
        EXPECT_OK(err);
        return e;
    }
    static Entries stored(std::int32_t from, std::int32_t equation, std::int32_t variable)
    {
        const linear::Pqmnz& z = linear::pqmnz();
        const auto& h1 = tables::hsinc1();
        Entries e;
        for (std::int32_t k = from + 1; k <= z.eqnz; ++k)
            e.push_back({z.eqrow(k) - h1.rowbf(equation), z.eqcol(k) - h1.colbf(variable), z.eqcoef(k)});
        return e;
    }

    bool said(const std::string& piece) const { return terminalHas(piece); }
    static std::int32_t ssz(int set) { return tables::hsinc5().ssz(set); }

    int unit_ = 0;
    int files_ = 0;
};

// ---- The tables -------------------------------------------------------------------

TEST_F(TessalyEquations1215, TheTablesHoldTheModelsSubmatricesInOrder)
{
    struct Shape {
        const driver::EquationDriver& (*driver)();
        int first, count, equations, routines, simple, merging;
    };
    const Shape shapes[] = {
        {&tessaly::m00012Table, 372, 52, 11, 15, 37, 3},
        {&tessaly::m00013Table, 424, 53, 5, 34, 19, 4},
        {&tessaly::m00014Table, 477, 51, 12, 23, 28, 0},
        {&tessaly::m00015Table, 528, 51, 8, 30, 21, 1},
    };
    for (const Shape& s : shapes) {
        const driver::EquationDriver& d = s.driver();
        SCOPED_TRACE(std::string(d.tag));
        int next = s.first, equations = 0, routines = 0, simple = 0, merging = 0, last = 0;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) {
                ++equations;
                EXPECT_GT(r.number, last) << r.name;
                last = r.number;
                continue;
            }
            EXPECT_EQ(r.number, next++);
            if (r.kind == EquationRowKind::routine) {
                ++routines;
                merging += r.merging ? 1 : 0;
                EXPECT_TRUE(kVariableSets.count(r.variable)) << r.number;
                EXPECT_TRUE(std::is_sorted(r.arrays.list().begin(), r.arrays.list().end())) << r.number;
                EXPECT_TRUE(std::adjacent_find(r.arrays.list().begin(), r.arrays.list().end()) ==
                            r.arrays.list().end());
            } else {
                ++simple;
            }
        }
        EXPECT_EQ(next - s.first, s.count);
        EXPECT_EQ(equations, s.equations);
        EXPECT_EQ(routines, s.routines);
        EXPECT_EQ(simple, s.simple);
        EXPECT_EQ(merging, s.merging);
    }
    // The equation group: the four built drivers first, in call order.
    const auto& group = tessaly::equationDrivers();
    ASSERT_EQ(group.size(), 18u);
    EXPECT_EQ(group[0].tag, "M00012");
    EXPECT_EQ(group[3].tag, "M00015");
    EXPECT_EQ(group[17].tag, "M00029");
    // A driver not built stops the pass in its place (the kit's entry of
    // one, as the group held it while drivers were missing).
    driver::EquationArguments args;
    ErrMsg err;
    driver::missingEquationDriver("M00029").run(args, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.text().find("M00029 is not built"), std::string::npos) << err.text();
}

// The tables against the model's simulation tables: each submatrix's
// driver, equation, variable, kind, routine and arrays as beqs.tsv lists
// them, each equation's name as equations.tsv does and, where a routine
// stores it, its statement number.
TEST_F(TessalyEquations1215, TheTablesEqualTheModelsSimulationTables)
{
    const auto table = [&](const char* file, std::size_t key) {
        std::map<std::int32_t, std::vector<std::string>> rows;
        std::ifstream in(std::string(ZV_TESSALY_MANIFEST) + "/" + file);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> f = tessaly::testing::bench::tsvFields(line);
            if (f.size() <= key || f[key].empty() || !std::isdigit(static_cast<unsigned char>(f[key][0]))) continue;
            rows[std::stoi(f[key])] = f;
        }
        return rows;
    };
    const auto beqs = table("beqs.tsv", 1);
    const auto equations = table("equations.tsv", 0);
    ASSERT_FALSE(beqs.empty());
    ASSERT_FALSE(equations.empty());
    int count = 0;
    for (const driver::EquationDriver* d : theDrivers()) {
        const EquationRow* eq = nullptr;
        bool routines = false;
        const auto checkIg = [&] {
            if (eq != nullptr && routines) {
                EXPECT_EQ(std::to_string(eq->ig), equations.at(eq->number)[4]) << eq->name;
            }
        };
        for (const EquationRow& r : d->rows) {
            if (r.kind == EquationRowKind::equation) {
                checkIg();
                eq = &r;
                routines = false;
                ASSERT_EQ(equations.count(r.number), 1u) << r.name;
                EXPECT_EQ(std::string(r.name), equations.at(r.number)[1]);
                continue;
            }
            SCOPED_TRACE(r.number);
            ++count;
            ASSERT_EQ(beqs.count(r.number - 371), 1u);
            const std::vector<std::string>& f = beqs.at(r.number - 371);
            EXPECT_EQ(f[0], d->tag);
            EXPECT_EQ(f[2], std::to_string(eq->number));
            EXPECT_EQ(f[3], std::to_string(r.variable));
            std::string arrays;
            for (std::int32_t csno : r.arrays.list()) arrays += (arrays.empty() ? "" : ",") + std::to_string(csno);
            EXPECT_EQ(f[6], arrays);
            if (r.kind == EquationRowKind::routine) {
                routines = true;
                EXPECT_EQ(f[4], "routine");
                EXPECT_EQ(f[5], std::string(r.tag().data()));
            } else {
                EXPECT_EQ(f[4], "simple");
            }
        }
        checkIg();
    }
    EXPECT_EQ(count, 52 + 53 + 51 + 51);
}

// Every routine computes on the hand-made tables, gives entries on dense
// data, reads exactly its one record group (the file then stands at the
// next routine's), and keeps every entry within its equation's rows and
// its variable's columns.
TEST_F(TessalyEquations1215, EveryRoutineRunsWithinItsRowsAndColumns)
{
    openStatements(120);
    int count = 0;
    for (const driver::EquationDriver* d : theDrivers())
        for (const EquationRow& r : d->rows) {
            if (r.kind != EquationRowKind::routine) continue;
            SCOPED_TRACE(r.number);
            ++count;
            c82() = 3;
            const Entries e = run(r.number);
            EXPECT_FALSE(e.empty());
            const Located at = locate(r.number);
            const auto& h1 = tables::hsinc1();
            for (const Entry& x : e) {
                EXPECT_GE(x.row, 1);
                EXPECT_LE(x.row, h1.neq(at.equation->number));
                EXPECT_GE(x.column, 1);
                EXPECT_LE(x.column, h1.ncp(r.variable));
            }
        }
    EXPECT_EQ(count, 15 + 34 + 23 + 30);
    // 102 groups read of 120: the next 18 are still there, and no more.
    for (int k = 0; k < 18; ++k) EXPECT_FALSE(run(530).empty());
    ErrMsg err;
    run(530, err);
    EXPECT_TRUE(err.isError());
}

// ---- The divisions ---------------------------------------------------------------

TEST_F(TessalyEquations1215, AZeroBudgetInGovuGivesTheShareAndStopsAfterTheRows)
{
    c(35, 2) = 0.0f;   // GOVEXP of region 2
    openStatementsWith(budgetExpression());
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    const std::int32_t from = linear::pqmnz().eqnz;
    driver::runEquationDriver(tessaly::m00012Table(), tessaly::storage(), args, err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero") << terminalText();
    EXPECT_TRUE(said("Division by zero when this is not allowed."));
    EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00372)"));
    EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: M00012)"));
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.currentIGNO, 244);
    EXPECT_EQ(a.errorDivNo, 1);
    EXPECT_EQ(a.errorRVal1, -c(34, 1, 2));
    EXPECT_EQ(a.errorRVal2, 0.0f);
    ASSERT_EQ(a.numActiveInd, 2);
    EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
    EXPECT_EQ(services::trimmed(a.errorIndName[1]), "i");
    EXPECT_EQ(a.errorIndSetNo[0], 1);
    EXPECT_EQ(a.errorIndSetNo[1], 2);
    EXPECT_EQ(a.errorIndVal[0], 2);
    EXPECT_EQ(a.errorIndVal[1], 1);
    // Every row handed over; row 2 holds 1 - GMSHR(i, 2), the others the
    // quotients, on pm(m(i), r).
    const Entries e = stored(from, 3, 5);
    ASSERT_EQ(e.size(), static_cast<std::size_t>(ssz(1) * ssz(2)));
    for (std::int32_t r = 1; r <= ssz(1); ++r)
        for (std::int32_t i = 1; i <= ssz(2); ++i) {
            const float q = r == 2 ? 1.0f : -c(34, i, r) / c(35, r);
            const Entry want{r, (r - 1) * ssz(9) + mapped(9, mapped(3, i)), q * (1.0f - c(63, i, r))};
            EXPECT_EQ(e[static_cast<std::size_t>((r - 1) * ssz(2) + i - 1)], want) << r << " " << i;
        }
}

TEST_F(TessalyEquations1215, AZeroBudgetInGhhlddomRecordsTheSummationIndex)
{
    c(35, 1) = 0.0f;
    openStatementsWith(budgetExpression());
    ErrMsg err;
    const Entries e = run(378, err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero") << terminalText();
    EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00378)"));
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.currentIGNO, 253);
    EXPECT_EQ(a.errorDivNo, 1);
    ASSERT_EQ(a.numActiveInd, 3);
    EXPECT_EQ(services::trimmed(a.errorIndName[0]), "s");
    EXPECT_EQ(services::trimmed(a.errorIndName[1]), "i");
    EXPECT_EQ(services::trimmed(a.errorIndName[2]), "XX01");
    EXPECT_EQ(a.errorIndSetNo[2], 2);
    EXPECT_EQ(a.errorIndVal[0], 1);
    EXPECT_EQ(a.errorIndVal[1], 1);
    EXPECT_EQ(a.errorIndVal[2], 1);
    // Row (1, 1): the own term, the k = 1 summand 1 x (1 - GMSHR(1, 1))
    // added into it, then the other k.
    const Entries row1 = inRow(e, 1);
    ASSERT_EQ(row1.size(), static_cast<std::size_t>(ssz(2)));
    const float own = c(56, 1) - (1.0f - c(63, 1, 1)) * (c(56, 1) - 1.0f);
    EXPECT_EQ(row1[0], (Entry{1, mapped(9, mapped(3, 1)), own + 1.0f * (1.0f - c(63, 1, 1))}));
    EXPECT_EQ(row1[1], (Entry{1, mapped(9, mapped(3, 2)), 1.0f * (1.0f - c(63, 2, 1))}));
}

TEST_F(TessalyEquations1215, MinusZeroIsRefusedAndNaNDivides)
{
    c(35, 1) = -0.0f;
    c(35, 2) = kNaN;
    openStatementsWith(budgetExpression());
    ErrMsg err;
    const Entries e = run(373, err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero");
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 2);   // pim's is the equation's second division
    EXPECT_EQ(a.errorIndVal[0], 1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(-0.0f));
    // Region 1 the quotient 1 times GMSHR; region 2 NaN entries, kept.
    EXPECT_EQ(inRow(e, 1)[0], (Entry{1, 1, 1.0f * c(63, 1, 1)}));
    const Entries row2 = inRow(e, 2);
    ASSERT_EQ(row2.size(), static_cast<std::size_t>(ssz(2)));
    for (const Entry& x : row2) EXPECT_TRUE(std::isnan(x.value));
}

TEST_F(TessalyEquations1215, AZeroCapitalTotalGivesOneOnItsRow)
{
    // kapsvces: region 2's capital VOA(x(h), 2) all zero.
    for (std::int32_t h = 1; h <= ssz(12); ++h) c(31, mapped(7, mapped(5, mapped(12, h))), 2) = 0.0f;
    openStatementsWith(budgetExpression());
    ErrMsg err;
    const Entries e = run(505, err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero");
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.currentIGNO, 358);
    ASSERT_EQ(a.numActiveInd, 2);
    EXPECT_EQ(services::trimmed(a.errorIndName[1]), "h");
    EXPECT_EQ(a.errorIndSetNo[1], 12);
    EXPECT_EQ(a.errorIndVal[0], 2);
    EXPECT_EQ(a.errorIndVal[1], 1);
    const Entries row2 = inRow(e, 2);
    ASSERT_EQ(row2.size(), static_cast<std::size_t>(ssz(12)));
    for (const Entry& x : row2) EXPECT_EQ(x.value, 1.0f);
    // Row 1: -VOA(x(h), 1) over the sum from 0 in h order.
    float total = 0.0f;
    for (std::int32_t h = 1; h <= ssz(12); ++h) total = total + c(31, mapped(7, mapped(5, mapped(12, h))), 1);
    const std::int32_t x1 = mapped(7, mapped(5, mapped(12, 1)));
    EXPECT_EQ(inRow(e, 1)[0], (Entry{1, x1, -c(31, x1, 1) / total}));
}

// ---- The integer coefficient C82 -------------------------------------------------

TEST_F(TessalyEquations1215, TheIntegerCoefficientAtTheEdgesOfTheOverflowTest)
{
    // The problems these values raise are warnings here.
    services::zvbas1().arithmeticproblemfatal = false;
    services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
    struct Case {
        std::int32_t n;
        float oneLess;   // real(1 - N), 1 on an overflow
        bool overflow;
    };
    const Case cases[] = {
        {0, 1.0f, false},
        {1, 0.0f, false},
        {1000000000, -999999999.0f, false},
        {-1000000000, 1000000001.0f, false},
        {1000000001, -1000000000.0f, false},
        {std::numeric_limits<std::int32_t>::min(), 1.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        reset();
        c82() = k.n;
        ErrMsg err;
        // s00529: real(-(1 - N)) in every row; s00538: real(1 - N).
        const Entries s529 = run(529, err);
        EXPECT_EQ(services::zvbas1().intarithproblem, k.overflow);
        if (k.overflow) {
            EXPECT_EQ(err.text().substr(0, 2), "W-") << err.text();
            EXPECT_NE(err.text().find("integer overflow"), std::string::npos) << err.text();
        } else {
            EXPECT_OK(err);
        }
        if (k.oneLess == 0.0f) {
            EXPECT_TRUE(s529.empty());
        } else {
            ASSERT_EQ(s529.size(), static_cast<std::size_t>(ssz(1)));
            EXPECT_EQ(s529[0], (Entry{1, 1, -k.oneLess}));
        }
        err = ErrMsg{};
        const Entries s538 = run(538, err);
        if (k.oneLess == 0.0f)
            EXPECT_TRUE(s538.empty());
        else
            EXPECT_EQ(s538, (Entries{{1, 1, k.oneLess}}));
        // s00532: -N negated in 64 bits, then converted.
        const Entries s532 = run(532);
        if (k.n == 0)
            EXPECT_TRUE(s532.empty());
        else
            EXPECT_EQ(s532[0], (Entry{1, 1, static_cast<float>(-static_cast<std::int64_t>(k.n))}));
        // s00528: -(real(1 - N) x C24(r)) / NETINV(r); C82 = 1 leaves every
        // row empty.
        err = ErrMsg{};
        const Entries s528 = run(528, err);
        if (k.oneLess == 0.0f) {
            EXPECT_TRUE(s528.empty());
        } else {
            ASSERT_EQ(s528.size(), static_cast<std::size_t>(ssz(1)));
            EXPECT_EQ(s528[1], (Entry{2, 2, -(k.oneLess * c(24, 2)) / c(58, 2)}));
        }
        // s00537: -(real(N) x REGINV(r)) / GLOBINV, the one row.
        const Entries s537 = run(537);
        if (k.n != 0) {
            ASSERT_EQ(s537.size(), static_cast<std::size_t>(ssz(1)));
            EXPECT_EQ(s537[2], (Entry{1, 3, -(static_cast<float>(k.n) * c(57, 3)) / c(59, 1)}));
        }
    }
    EXPECT_EQ(static_cast<float>(-static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())),
              2147483648.0f);
    services::zvbas1().arithmeticproblemfatal = true;
    services::setManualReference({});
}

TEST_F(TessalyEquations1215, GlobalInvestmentIsOneRowWhateverTheRegions)
{
    size(1, 0);
    c82() = 2;
    openStatements(8);
    EXPECT_TRUE(run(528).empty());   // no rows at all
    EXPECT_TRUE(run(534).empty());   // one empty row
    EXPECT_EQ(run(535), (Entries{{1, 1, 2.0f}}));
    EXPECT_EQ(run(538), (Entries{{1, 1, -1.0f}}));
}

// ---- Merges, constants, skips ----------------------------------------------------

TEST_F(TessalyEquations1215, SavepriceMergesTheConstantWithItsOwnRegion)
{
    c(59, 1) = 1.0f;
    const Entries e = run(542);
    const auto v = [this](std::int32_t s) { return -(c(58, s) - c(8, s)) / c(59, 1); };
    EXPECT_EQ(inRow(e, 2), (Entries{{2, 2, -1.0f + v(2)}, {2, 1, v(1)}, {2, 3, v(3)}}));
    // NETINV = C8: only the constants, without KZC.
    for (std::int32_t s = 1; s <= ssz(1); ++s) c(58, s) = c(8, s);
    EXPECT_EQ(run(542), (Entries{{1, 1, -1.0f}, {2, 2, -1.0f}, {3, 3, -1.0f}}));
}

TEST_F(TessalyEquations1215, HouseholdPricesAddTheDiagonalIntoTheSum)
{
    const Entries e = run(422);
    // Row (i, r) = (2, 1) is row 2: -EP(2, k, 1) on pp(k, 1), k = 2 with -C56(2) added.
    EXPECT_EQ(inRow(e, 2), (Entries{{2, 1, -c(69, 2, 1, 1)},
                                    {2, 2, -c(69, 2, 2, 1) + -c(56, 2)},
                                    {2, 3, -c(69, 2, 3, 1)},
                                    {2, 4, -c(69, 2, 4, 1)}}));
}

TEST_F(TessalyEquations1215, EndowmentPricesMergeTheThreeTermsByColumn)
{
    const Entries e = run(463);
    // Row r = 1, (b, j) = (k, 1): the column k + 0 of pfe.  Set 11's and set
    // 10's members reach some k; set 6 reaches every k.
    for (std::int32_t k = 1; k <= ssz(6); ++k) {
        float want = 0.0f;
        bool first = false;
        for (std::int32_t i = 1; i <= ssz(11); ++i)
            if (mapped(11, i) == k) {
                want = c(76, 1) * c(48, k, 1, 1);
                first = true;
            }
        want = first ? want + c(275, k, 1, 1) : c(275, k, 1, 1);
        for (std::int32_t i = 1; i <= ssz(10); ++i)
            if (mapped(10, i) == k) want = want + c(76, 1) * c(48, k, 1, 1);
        int found = 0;
        for (const Entry& x : inRow(e, 1))
            if (x.column == k) {
                ++found;
                EXPECT_EQ(x, (Entry{1, k, want})) << k;
            }
        EXPECT_EQ(found, 1) << k;
    }
}

TEST_F(TessalyEquations1215, ValuesAsWritten)
{
    struct Case {
        const char* what;
        std::int32_t subm;
        std::function<void()> data;
        std::function<Entry()> first;   // the first entry handed over
    };
    const Case cases[] = {
        {"s00430 scales by exactly 100", 430, [] { c(38, 1) = 2.5f; }, [] { return Entry{1, 1, 250.0f}; }},
        {"s00438 with FMSHR 1 gives -C19", 438, [] { c(72, 1, 1, 1) = 1.0f; },
         [] { return Entry{1, 1, -(((c(56, 1) - c(71, 1)) * c(46, 1, 1, 1)) * 0.0f + c(19, 1, 1, 1))}; }},
        {"s00439 with FMSHR 0", 439, [] { c(72, 1, 1, 1) = 0.0f; },
         [] { return Entry{1, 1, -(c(20, 1, 1, 1) - c(56, 1) * c(46, 1, 1, 1))}; }},
        {"s00440, pm at the good's commodity", 440, [] {},
         [] {
             return Entry{1, mapped(9, mapped(3, 1)), c(56, 1) - (1.0f - c(72, 1, 1, 1)) * (c(56, 1) - c(71, 1))};
         }},
        {"s00454, pm through subsets 11, 5 and 7", 454, [] {},
         [] { return Entry{1, mapped(7, mapped(5, mapped(11, 1))), -1.0f}; }},
        {"s00464, pmes at i, ETAX at map_10(i)", 464, [] {},
         [] { return Entry{1, 1, -c(48, mapped(10, 1), 1, 1)}; }},
        {"s00472, VFA at map_5(map_11(i))", 472, [] {},
         [] { return Entry{1, mapped(11, 1), -c(30, mapped(5, mapped(11, 1)), 1, 1)}; }},
        {"s00480, PTAX at the sector's commodity", 480, [] {},
         [] { return Entry{1, mapped(9, 1), -c(50, mapped(9, 1), 1)}; }},
        {"s00485, STC through subset 6", 485, [] {},
         [] {
             return Entry{1, mapped(9, mapped(3, 1)), -((1.0f - c(72, 1, 1, 1)) * c(77, mapped(6, 1), 1, 1))};
         }},
        {"s00488, STC through subset 5", 488, [] {}, [] { return Entry{1, 1, -c(77, mapped(5, 1), 1, 1)}; }},
        {"s00509, VOA at y(h) over REGINV", 509, [] {},
         [] {
             const std::int32_t y = mapped(9, mapped(4, 1));
             return Entry{1, y, -c(31, y, 1) / c(57, 1)};
         }},
        {"s00515, -(1 - INVKERATIO)", 515, [] {}, [] { return Entry{1, 1, -(1.0f - c(79, 1))}; }},
        {"s00549, -(-C28 - XTAXD)", 549, [] {}, [] { return Entry{1, 1, -(-c(28, 1, 1, 1) - c(52, 1, 1, 1))}; }},
        {"s00554, txs at (i, r, s) of row (i, s)", 554, [] {},
         [] { return Entry{1, 1, c(83, 1, 1, 1) * c(96, 1, 1, 1)}; }},
        {"s00557, atm through subset 1", 557, [] {}, [] { return Entry{1, mapped(1, 1), c(369, 1, 1, 1)}; }},
        {"s00569, -(C84 - 1) on the row's own component", 569, [] {},
         [] { return Entry{1, 1, -(c(84, 1) - 1.0f)}; }},
        {"s00574, the row's product hoisted, then VTFSD", 574, [] {},
         [] { return Entry{1, mapped(1, 1), -((c(84, 1) * c(97, 1, 1, 1)) * c(94, 1, 1, 1, 1))}; }},
        {"s00577, atd at the destination", 577, [] {},
         [] { return Entry{1, 1, -(c(84, 1) * c(360, 1, 1, 1))}; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        k.data();
        const Entries e = run(k.subm);
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0], k.first());
    }
}

TEST_F(TessalyEquations1215, ConstantsIgnoreKzcAndTheXColumnsDropThem)
{
    // s00443: -1 on qo in every row whatever KZC; under FMRHSC the rows of
    // a column marked "x" are handed over empty.
    const Entries all = run(443);
    EXPECT_EQ(all.size(), static_cast<std::size_t>(ssz(2) * ssz(7) * ssz(1)));
    tables::hsinc1().fmrhsc = 1;
    const std::int32_t x = mapped(9, 1);   // qo(m(1), 1)
    tables::hsinc5().shenv(tables::hsinc1().colbf(14) + x, 1) = 'x';
    const Entries some = run(443);
    EXPECT_EQ(some.size(), all.size() - static_cast<std::size_t>(ssz(2)));
    for (const Entry& e : some) EXPECT_NE(e.column, x);
}

TEST_F(TessalyEquations1215, KzcKeepsZerosAndSignedZerosAreDroppedWithout)
{
    c(38, 1) = -0.0f;
    c(38, 2) = 0.0f;
    EXPECT_EQ(run(484), (Entries{{3, 3, c(38, 3) * 100.0f}}));
    tables::hsinc1().kzc = 1;
    EXPECT_EQ(run(484), (Entries{{1, 1, -0.0f}, {2, 2, 0.0f}, {3, 3, c(38, 3) * 100.0f}}));
}

TEST_F(TessalyEquations1215, AVariableSwitchedOffSkipsItsRoutineAndReadsItsGroup)
{
    openStatements(2);
    tables::hsinc1().smnd(5) = 'n';
    EXPECT_TRUE(run(372).empty());
    EXPECT_FALSE(run(373).empty());
    // Both groups read: the file is at its end.
    ErrMsg err;
    run(373, err);
    EXPECT_TRUE(err.isError());
}

TEST_F(TessalyEquations1215, EmptySummationSetsHandOverEmptyRowsOnly)
{
    size(2, 0);
    openStatements(4);
    EXPECT_TRUE(run(372).empty());
    EXPECT_TRUE(run(539).empty() == false);   // set 1 alone
    EXPECT_TRUE(run(549).empty());
    EXPECT_TRUE(run(565).empty());
}

// ---- Against the evaluation of the rows the model states ------------------------

// The routines whose rows the model's tables state, against the evaluator's
// expansion of them (from the tables alone): the same rows, columns and
// values bit for bit, in the same order, a zero the collector drops (a
// merged sum's included) left out unless KZC.  Dense data, zeros, signed
// zeros, NaNs and infinities, KZC off and on, every third column marked
// "x" under FMRHSC, two seeds of the mappings.
TEST_F(TessalyEquations1215, RoutinesEqualTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(ZV_TESSALY_MANIFEST, fault)) << fault;
    constexpr std::int32_t kBefore = 371;   // the tables number the submatrices from 1
    struct Case {
        const char* what;
        unsigned seed;
        bool kzc, direct, special;
        std::int32_t n82;   // the integer coefficient C82
    };
    const Case cases[] = {
        {"dense", 5, false, false, false, 3},
        {"dense, KZC", 5, true, false, false, 1},
        {"dense, other maps", 11, false, false, false, 1000000001},
        {"special values", 5, false, false, true, -7},
        {"special values, KZC", 11, true, false, true, 0},
        {"every third column x", 5, false, true, false, -1000000000},
    };
    services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
    int compared = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset(k.seed);
        c82() = k.n82;
        auto& h1 = tables::hsinc1();
        h1.kzc = k.kzc ? 1 : 0;
        h1.fmrhsc = k.direct ? 1 : 0;
        services::zvbas1().arithmeticproblemfatal = !k.special;
        if (k.special) {
            const float kSpecial[] = {0.0f, -0.0f, kNaN, std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity()};
            for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
                auto& a = tessaly::storage().real(csno);
                for (std::int64_t e = csno % 7; e < a.size(); e += 5) a.data()[e] = kSpecial[(csno + e) % 5];
            }
        }
        auto& sim = tables::hsinc5();
        for (std::int64_t col = 1; col <= sim.shenv.extent(1); ++col) sim.shenv(col, 1) = k.direct && col % 3 == 0 ? 'x' : 'n';
        standin::testing::RefRowSwitches sw;
        sw.kzc = k.kzc;
        sw.fmrhsc = k.direct;
        sw.excluded = [&](std::int32_t variable, std::int64_t component) {
            return k.direct && (h1.colbf(variable) + component) % 3 == 0;
        };
        std::vector<int> subsets;
        for (const SubsetSets& sub : kModelSubsets) subsets.push_back(sub.subset);
        standin::testing::RefModel m = tessaly::testing::bench::refModelOf(subsets);
        m.integers[82] = {c82()};
        openStatements(200);
        for (const driver::EquationDriver* d : theDrivers())
            for (const EquationRow& row : d->rows) {
                if (row.kind != EquationRowKind::routine || !ev.stated(row.number - kBefore)) continue;
                SCOPED_TRACE(row.number);
                const standin::testing::RefRowsOutcome want = ev.submatrix(row.number - kBefore, m, sw);
                ASSERT_EQ(want.fault, "");
                statements::aritherror() = statements::Aritherror{};
                // The report of a zero divisor reads the routine's
                // expression from its records.
                if (want.division.errorCode != 0) openStatementsWith(budgetExpression());
                ErrMsg err;
                const Entries got = run(row.number, err);
                if (want.division.errorCode == 0) {
                    EXPECT_FALSE(err.isError()) << err.text();
                } else {
                    EXPECT_EQ(err.trimmed(), "E-Division by zero");
                    const auto& a = statements::aritherror();
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(want.division.numerator));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(want.division.divisor));
                    EXPECT_EQ(a.errorDivNo, want.division.division);
                    EXPECT_EQ(a.numActiveInd, static_cast<std::int32_t>(want.division.indices.size()));
                    // The report stops inside the routine's records: the file starts afresh.
                    openStatements(200);
                }
                Entries expected;
                for (const standin::testing::RefRowEntry& e : want.entries)
                    if (k.kzc || e.value != 0.0f) expected.push_back({e.row, static_cast<std::int32_t>(e.component), e.value});
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t j = 0; j < got.size(); ++j) {
                    const bool nans = std::isnan(got[j].value) && std::isnan(expected[j].value) &&
                                      got[j].row == expected[j].row && got[j].column == expected[j].column;
                    ASSERT_TRUE(nans || got[j] == expected[j])
                        << "entry " << j + 1 << ": " << ::testing::PrintToString(got[j]) << " evaluated "
                        << ::testing::PrintToString(expected[j]);
                }
                ++compared;
            }
    }
    services::zvbas1().arithmeticproblemfatal = true;
    services::setManualReference({});
    EXPECT_EQ(compared, 6 * (15 + 34 + 23 + 30));
}

// ---- The unsafe forms --------------------------------------------------------------

TEST_F(TessalyEquations1215, AMappingPastItsBigSetIsAnInternalError)
{
    struct Case {
        std::int32_t subm;
        int subset;
    };
    for (const Case k : {Case{372, 9}, Case{463, 11}, Case{505, 12}, Case{557, 1}, Case{485, 6}}) {
        SCOPED_TRACE(k.subm);
        reset();
        tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k.subset)) = ssz(tables::hsinc5().ssbgsn(k.subset)) + 1;
        ErrMsg err;
        const Entries e = run(k.subm, err);
        EXPECT_TRUE(err.isError());
        EXPECT_NE(err.text().find("subset " + std::to_string(k.subset)), std::string::npos) << err.text();
        EXPECT_NE(err.text().find("S00" + std::to_string(k.subm)), std::string::npos) << err.text();
        EXPECT_TRUE(e.empty());
    }
}

TEST_F(TessalyEquations1215, ARowStoreOneShortIsAnInternalError)
{
    // s00372's rows hold SSZ(2) entries each.
    tables::hsinc5b().mco = ssz(2) - 1;
    ErrMsg err;
    const Entries e = run(372, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.text().find("S00372"), std::string::npos) << err.text();
    EXPECT_TRUE(e.empty());
    // A merging routine needs MCO of at least NCP(v).
    reset();
    tables::hsinc5b().mco = tables::hsinc1().ncp(56) - 1;
    err = ErrMsg{};
    run(422, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.text().find("S00422"), std::string::npos) << err.text();
}

}  // namespace
