// The submatrix routines of tessaly's equation drivers m00016 to m00019 on
// small hand-made storage: the drivers' tables against the model's counts,
// the exact cases of the divisions, the logarithms, the percentages and
// the merged terms, the routines that compute the same values for other
// variables, every routine within its rows and columns on random data over
// pairwise different sizes and mappings that are never the identity, and
// the unsafe forms (a mapping past its big set, a row store one short)
// ending in their internal errors.
//
// Every routine runs through the frame with its own record group on the
// statement file; the nonzeros are read back relative to the equation's
// ROWBF and the variable's COLBF, so that a nonzero's row and column are
// the routine's row and component.
#include "programs/tessaly/equations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cfenv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "harray/splitarrays.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/core/bytes.hpp"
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
constexpr int kEquations = 100;   // vgdp_r's
constexpr int kRoom = 4096;       // MCO of the bench

// The argument sets of the variables and equations of the four drivers.
const std::map<int, std::vector<int>> kVariableSets = {
    {5, {9, 1}},      {8, {2, 1}},     {13, {9, 1}},      {14, {9, 1}},     {15, {6, 7, 1}},
    {21, {10, 7, 1}}, {25, {2, 1, 1}}, {29, {1}},         {30, {1}},        {32, {6, 1}},
    {38, {1}},        {40, {9, 1}},    {50, {1}},         {51, {1}},        {56, {2, 1}},
    {62, {2, 1}},     {72, {7}},       {73, {1}},         {74, {7, 1}},     {75, {7}},
    {76, {1}},        {79, {7}},       {81, {2, 7, 1}},   {82, {2, 7, 1}},  {83, {2, 7, 1}},
    {85, {6}},        {86, {7}},       {87, {1}},         {88, {6, 7, 1}},  {100, {2, 1}},
    {101, {2, 1, 1}}, {107, {2}},      {116, {1}},        {117, {1}},       {118, {1}},
    {120, {1}},       {124, {1}},      {128, {2, 1}},     {129, {2, 1}},
};
const std::map<int, std::vector<int>> kEquationSets = {
    {61, {1}},     {63, {3}},     {64, {3}},         {67, {3, 1}},  {69, {6, 1}}, {70, {1}},
    {71, {10, 1}}, {72, {10, 7, 1}}, {73, {1}},      {76, {1}},     {82, {1}},    {83, {1}},
    {86, {3, 1}},  {87, {4, 1}},  {88, {2, 1}},      {89, {11, 1}}, {90, {10, 7, 1}},
    {94, {6, 1}},  {95, {1}},     {97, {1}},         {98, {1}},     {100, {1}},
};

// The subsets of the model the routines map through (small, big).
struct SubsetSets {
    int subset, small, big;
};
constexpr SubsetSets kModelSubsets[] = {{1, 3, 2}, {2, 4, 2}, {3, 2, 7}, {5, 6, 8},  {7, 8, 9},
                                        {9, 7, 9}, {10, 10, 6}, {11, 11, 6}};

const driver::EquationDriver* const kDrivers[] = {&tessaly::m00016Table(), &tessaly::m00017Table(),
                                                  &tessaly::m00018Table(), &tessaly::m00019Table()};

// One nonzero: row within the equation, component of the variable, value.
struct Entry {
    std::int32_t row;
    std::int32_t column;
    float value;
};
bool sameBits(const Entry& a, const Entry& b)
{
    return a.row == b.row && a.column == b.column &&
           std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}
std::vector<Entry> inRow(const std::vector<Entry>& all, std::int32_t row)
{
    std::vector<Entry> r;
    for (const Entry& e : all)
        if (e.row == row) r.push_back(e);
    return r;
}
// The entries in the same order with every value negated (bit 31 flipped).
std::vector<Entry> negated(std::vector<Entry> e)
{
    for (Entry& x : e) x.value = -x.value;
    return e;
}
void expectSameBits(const std::vector<Entry>& got, const std::vector<Entry>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t j = 0; j < got.size(); ++j)
        EXPECT_TRUE(sameBits(got[j], want[j]))
            << "entry " << j + 1 << ": (" << got[j].row << ", " << got[j].column << ", " << got[j].value
            << ") against (" << want[j].row << ", " << want[j].column << ", " << want[j].value << ")";
}

class TessalyEquations1619 : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        driver::testing::installShapeModel(tessaly::shapeTable(), std::vector<std::int32_t>(kSets, 2));
        blocks::pqbas1().ispqprog = 1;
        tables::allss("p", kSubsets, err);
        ASSERT_OK(err);
        tables::allssm("p", kSubsets * kSlots + 1, err);
        ASSERT_OK(err);
        // The division report names an element by its position.
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& length, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            length = static_cast<std::int32_t>(name.size());
        };
        // The report's values of the coefficients named in the expression.
        statements::statementServices().pqwcvv = [](std::string_view, std::int32_t, int, std::string_view,
                                                     std::string_view, ErrMsg&) {};
        auto& h1 = tables::hsinc1();
        ASSERT_TRUE(h1.ncp.allocate({tessaly::kNumVariables}, 0));
        ASSERT_TRUE(h1.colbf.allocate({tessaly::kNumVariables}, 0));
        ASSERT_TRUE(h1.smnd.allocate({tessaly::kNumVariables}, 'y'));
        ASSERT_TRUE(h1.neq.allocate({kEquations}, 1));
        ASSERT_TRUE(h1.rowbf.allocate({kEquations}, 0));
        auto& store = tables::hsinc5b();
        store.mco = kRoom;
        ASSERT_TRUE(store.ent.allocate({kRoom}, 0.0f));
        ASSERT_TRUE(store.icn.allocate({kRoom}, 0));
        ASSERT_TRUE(store.adr.allocate({kRoom}, 0));
        ASSERT_TRUE(store.lrw.allocate({kRoom}, 0));
        linear::allmnz2("p", 200000, 200000, 200000, err);
        ASSERT_OK(err);
        reset();
    }

    // Every set of 2, every mapping onto positions 1, 2 (the identity: a
    // case that needs it otherwise says so), every array zero, KZC and
    // FMRHSC 0, SMND "y", a fresh statement file.
    void reset()
    {
        auto& r = tables::hsinc5();
        for (int s = 1; s <= kSets; ++s) r.ssz(s) = 2;
        for (int s = 1; s <= kSubsets; ++s) {
            map(s, {1, 2});
            r.ssltsn(s) = 1;
            r.ssbgsn(s) = 1;
        }
        for (const SubsetSets& s : kModelSubsets) {
            r.ssltsn(s.subset) = s.small;
            r.ssbgsn(s.subset) = s.big;
        }
        auto& h1 = tables::hsinc1();
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        tables::hsinc5b().mco = kRoom;
        for (int v = 1; v <= tessaly::kNumVariables; ++v) h1.smnd(v) = 'y';
        statements::aritherror() = statements::Aritherror{};
        // A call stopped by its report leaves the processor's flags of its
        // rows pending (no check after calculating clears them).
        std::feclearexcept(FE_ALL_EXCEPT);
        layout();
        openStatements(400);
    }

    static void map(int s, std::initializer_list<std::int32_t> positions)
    {
        auto& r = tables::hsinc5();
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }
    static void map(int s, const std::vector<std::int32_t>& positions)
    {
        auto& r = tables::hsinc5();
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        for (std::size_t k = 0; k < positions.size(); ++k)
            tables::hsinc6().ssmp(r.ssmpst(s) + static_cast<std::int32_t>(k)) = positions[k];
    }
    // A new set size: the arrays and the layout follow it.
    void size(int set, int n)
    {
        tables::hsinc5().ssz(set) = n;
        layout();
    }

    // Every coefficient allocated (zero) over the present sizes; NCP,
    // COLBF, NEQ and ROWBF laid out one after the other, so that a column
    // or row off its block shows; SHENV "n" over every column.
    void layout()
    {
        ErrMsg err;
        tessaly::testing::bench::allocateCoefficients(err);
        ASSERT_OK(err);
        ASSERT_GT(tessaly::testing::bench::layoutStacked(kVariableSets, kEquationSets, tessaly::kNumVariables, kEquations), 0);
    }
    static std::int64_t product(const std::vector<int>& sets)
    {
        std::int64_t p = 1;
        for (int s : sets) p *= tables::hsinc5().ssz(s);
        return p;
    }

    void openStatements(int groups)
    {
        const std::string path = tempPath("eq" + std::to_string(++files_) + ".axs");
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < groups; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        ASSERT_TRUE(b.write(path));
        attach(path);
    }
    // A statement file whose first group is the token records of the
    // routine's expression, as the arithmetic-error report reads them.
    void openStatementsWith(const statements::testing::TokenListBuilder& b)
    {
        const std::string path = tempPath("eq" + std::to_string(++files_) + ".axs");
        const int unit = attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                                    services::FileForm::Unformatted);
        ErrMsg err;
        tessaly::testing::bench::writeTokenGroup(unit, b, err);
        ASSERT_OK(err);
        attach(path);
    }
    void attach(const std::string& path)
    {
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                           services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    static std::pair<const EquationRow*, const EquationRow*> find(int subm)
    {
        return tessaly::testing::bench::findSubmatrix({std::begin(kDrivers), std::end(kDrivers)}, subm, true);
    }

    // Runs routine `subm` through the frame; the nonzeros it stored, in
    // order, relative to its blocks.
    std::vector<Entry> run(int subm, ErrMsg& err)
    {
        const auto [row, eq] = find(subm);
        EXPECT_TRUE(row != nullptr && row->kind == EquationRowKind::routine) << subm;
        if (row == nullptr || row->kind != EquationRowKind::routine) return {};
        auto& h1 = tables::hsinc1();
        linear::AssemblyContext cx;
        cx.direct = h1.fmrhsc != 0;
        cx.kzc = h1.kzc != 0;
        driver::SubmatrixCall call{tessaly::storage(), cx, *row, *eq, unit_, h1.smnd(row->variable), true, false};
        const std::int32_t from = linear::pqmnz().eqnz;
        driver::runSubmatrix(call, err);
        const linear::Pqmnz& z = linear::pqmnz();
        std::vector<Entry> e;
        for (std::int32_t k = from + 1; k <= z.eqnz; ++k)
            e.push_back({z.eqrow(k) - h1.rowbf(eq->number), z.eqcol(k) - h1.colbf(row->variable), z.eqcoef(k)});
        return e;
    }
    std::vector<Entry> run(int subm)
    {
        ErrMsg err;
        std::vector<Entry> e = run(subm, err);
        EXPECT_OK(err);
        return e;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return tessaly::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    // Values in [1, 2), different in every array and element, with every
    // bit of the fraction in use: another grouping of the same operands
    // gives another value.
    static void fillDistinct(std::initializer_list<int> csnos)
    {
        for (int csno : csnos) tessaly::testing::bench::fillDistinctArray(csno);
    }
    static void fillEvery()
    {
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) fillDistinct({c});
    }

    bool said(const std::string& piece) const { return terminalHas(piece); }

    // Sizes pairwise different (sets 1 to 11, one more for an odd seed),
    // each model subset a random injective mapping that is never the
    // identity, every array distinct values with a tenth of them +0, a
    // tenth -0 and some quiet NaNs; divisors and logarithm arguments kept positive (their
    // stops have tests of their own).
    void randomTables(unsigned seed)
    {
        std::mt19937 rng(seed);
        reset();
        const int sizes[] = {3, 5, 2, 1, 11, 8, 7, 10, 12, 6, 4};
        for (int s = 1; s <= 11; ++s) size(s, sizes[s - 1] + static_cast<int>(seed % 2));
        auto& r = tables::hsinc5();
        for (const SubsetSets& s : kModelSubsets) {
            std::vector<std::int32_t> big(static_cast<std::size_t>(r.ssz(s.big)));
            for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<std::int32_t>(k + 1);
            std::vector<std::int32_t> m;
            do {
                std::shuffle(big.begin(), big.end(), rng);
                m.assign(big.begin(), big.begin() + r.ssz(s.small));
            } while (r.ssz(s.big) > 1 && std::is_sorted(m.begin(), m.end()) && m.back() == r.ssz(s.small));
            map(s.subset, m);
        }
        fillEvery();
        std::uniform_int_distribution<int> pick(0, 9);
        for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
            auto& a = tessaly::storage().real(csno);
            for (std::int64_t k = 0; k < a.size(); ++k) {
                const int p = pick(rng);
                if (p == 0) a.data()[k] = 0.0f;
                if (p == 1) a.data()[k] = -0.0f;
                if (p == 2 && k % 4 == 0) a.data()[k] = std::numeric_limits<float>::quiet_NaN();
            }
        }
        for (int csno : {35, 107, 111, 112, 113}) fillDistinct({csno});
    }

    // The evaluator's plain model of the present tables and arrays.
    static standin::testing::RefModel model()
    {
        std::vector<int> mapped;
        for (const SubsetSets& s : kModelSubsets) mapped.push_back(s.subset);
        standin::testing::RefModel m = tessaly::testing::bench::refModelOf(mapped);
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            const auto& i = tessaly::storage().integer(c);
            m.integers[static_cast<std::size_t>(c)].assign(i.data(), i.data() + i.size());
        }
        return m;
    }

    // The token records of an equation's expression with `count` terms
    // 1 / D(r), the last the failing division: the report finds the
    // operation by its ordinal over the equation.
    static statements::testing::TokenListBuilder divisions(int count, int divisor)
    {
        statements::testing::TokenListBuilder b;
        for (int k = 1; k <= count; ++k) {
            if (k > 1) b.op("+");
            b.rc("1").op("/").cs(divisor, {statements::testing::I(1)});
        }
        return b;
    }
    // The same with `count` logarithms LOGE(B(r)).
    static statements::testing::TokenListBuilder logarithms(int count, int argument)
    {
        statements::testing::TokenListBuilder b;
        for (int k = 1; k <= count; ++k) {
            if (k > 1) b.op("+");
            b.fn("LOGE").cs(argument, {statements::testing::I(1)}).op(")");
        }
        return b;
    }

    int unit_ = 0;
    int files_ = 0;
};

// ---- The tables ---------------------------------------------------------------------

TEST_F(TessalyEquations1619, TheTablesHoldTheModelsSubmatricesInOrder)
{
    struct Shape {
        int first, count, equations, routines, simple, merging;
    };
    const Shape shapes[] = {
        {579, 53, 10, 23, 30, 0},
        {632, 51, 10, 10, 41, 0},
        {683, 58, 6, 44, 14, 10},
        {741, 50, 10, 13, 37, 5},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const driver::EquationDriver& d = *kDrivers[k];
        const Shape& s = shapes[k];
        SCOPED_TRACE(std::string(d.tag));
        int next = s.first;
        int equations = 0, routines = 0, simple = 0, merging = 0, lastEquation = 0, lastVariable = 0;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) {
                ++equations;
                EXPECT_GT(r.number, lastEquation) << r.name;
                lastEquation = r.number;
                lastVariable = 0;
                continue;
            }
            EXPECT_EQ(r.number, next++);
            // Within an equation the submatrices come by variable number.
            EXPECT_GT(r.variable, lastVariable) << r.number;
            lastVariable = r.variable;
            if (r.kind == EquationRowKind::routine) {
                ++routines;
                merging += r.merging ? 1 : 0;
                EXPECT_TRUE(r.routine != nullptr) << r.number;
                EXPECT_TRUE(kVariableSets.count(r.variable)) << r.number;
                EXPECT_TRUE(kEquationSets.count(lastEquation)) << r.number;
                EXPECT_TRUE(std::is_sorted(r.arrays.list().begin(), r.arrays.list().end())) << r.number;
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
    EXPECT_EQ(std::string(find(696).first->tag().data()), "S00696");
    EXPECT_EQ(find(696).second->ig, 542);
}

// ---- The divisions and logarithms ---------------------------------------------------------

TEST_F(TessalyEquations1619, AZeroPopulationShareGivesOneAndIsReportedAfterEveryRow)
{
    // s00667 and s00668 over set 2 of 3 with subset 3 reversed; c00035(2)
    // zero: every term of row 2 is 1 - c00063(i, 2) or c00063(i, 2), and the
    // record holds r = 2, i = 1 with the numerator -(c00099(2) c00034(1, 2)).
    size(2, 3);
    size(7, 3);
    size(9, 3);
    map(3, {3, 1, 2});
    map(9, {3, 1, 2});   // M9(M3(i)) = 2, 3, 1
    fillDistinct({34, 35, 63, 99});
    c(35, 2) = 0.0f;
    using statements::testing::I;
    struct Case {
        int subm;
        int divNo;
    };
    for (const Case k : {Case{667, 1}, Case{668, 2}}) {
        SCOPED_TRACE(k.subm);
        openStatementsWith(divisions(k.divNo, 35));
        statements::aritherror() = statements::Aritherror{};
        ErrMsg err;
        const std::vector<Entry> e = run(k.subm, err);
        EXPECT_EQ(err.trimmed(), "E-Division by zero") << terminalText();
        EXPECT_TRUE(said("Division by zero when this is not allowed."));
        EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00" + std::to_string(k.subm) + ")"));
        const auto& a = statements::aritherror();
        EXPECT_EQ(a.errorRVal1, -(c(99, 2) * c(34, 1, 2)));
        EXPECT_EQ(a.errorRVal2, 0.0f);
        EXPECT_EQ(a.errorDivNo, k.divNo);
        EXPECT_EQ(a.currentIGNO, 488);
        ASSERT_EQ(a.numActiveInd, 2);
        EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
        EXPECT_EQ(services::trimmed(a.errorIndName[1]), "i");
        EXPECT_EQ(a.errorIndSetNo[1], 2);
        EXPECT_EQ(a.errorIndVal[0], 2);
        EXPECT_EQ(a.errorIndVal[1], 1);
        // Both rows handed over, three entries each.
        ASSERT_EQ(e.size(), 6u);
        for (std::int32_t i = 1; i <= 3; ++i) {
            const Entry got = inRow(e, 2)[static_cast<std::size_t>(i - 1)];
            if (k.subm == 667) {
                // pm(M9(M3(i)), 2): component M9(M3(i)) + 3.
                const std::int32_t good[] = {2, 3, 1};
                EXPECT_TRUE(sameBits(got, {2, good[i - 1] + 3, 1.0f * (1.0f - c(63, i, 2))}));
            } else {
                EXPECT_TRUE(sameBits(got, {2, i + 3, 1.0f * c(63, i, 2)}));
            }
            const Entry first = inRow(e, 1)[static_cast<std::size_t>(i - 1)];
            const float q = -(c(99, 1) * c(34, i, 1)) / c(35, 1);
            EXPECT_EQ(first.value, k.subm == 667 ? q * (1.0f - c(63, i, 1)) : q * c(63, i, 1));
        }
    }
}

TEST_F(TessalyEquations1619, PerPopulationTermsDivideUnderTheRule)
{
    // utility's y, pop and p: a zero c00107(1) gives 1 (not -1 for y), a
    // -0.0 is zero too, a NaN divides; each records its own ordinal.
    struct Case {
        int subm;
        float numerator;
        int divNo;
    };
    for (const Case k : {Case{671, -1.0f, 1}, Case{672, 1.0f, 2}, Case{676, 1.0f, 3}}) {
        for (const float zero : {0.0f, -0.0f}) {
            SCOPED_TRACE(std::to_string(k.subm) + (std::signbit(zero) ? " -0" : " +0"));
            reset();
            size(1, 3);
            c(107, 1) = zero;
            c(107, 2) = std::numeric_limits<float>::quiet_NaN();
            c(107, 3) = 4.0f;
            openStatementsWith(divisions(k.divNo, 107));
            ErrMsg err;
            const std::vector<Entry> e = run(k.subm, err);
            EXPECT_EQ(err.trimmed(), "E-Division by zero");
            ASSERT_EQ(e.size(), 3u);
            EXPECT_TRUE(sameBits(e[0], {1, 1, 1.0f}));
            EXPECT_TRUE(std::isnan(e[1].value));
            EXPECT_TRUE(sameBits(e[2], {3, 3, k.numerator / 4.0f}));
            const auto& a = statements::aritherror();
            EXPECT_EQ(a.errorDivNo, k.divNo);
            EXPECT_EQ(a.errorRVal1, k.numerator);
            EXPECT_EQ(a.errorIndVal[0], 1);
            EXPECT_EQ(a.currentIGNO, 515);
        }
    }
}

TEST_F(TessalyEquations1619, ALogarithmOfZeroOrLessStopsAtItsRow)
{
    // s00673 to s00675 over set 1 of 4: rows 1 and 2 handed over (row 2's
    // argument a NaN, which passes), row 3's argument zero or negative
    // stops the call there with code 32; row 4 is never computed.
    struct Case {
        int subm;
        int factor;
        int argument;
        int logNo;
    };
    for (const Case k : {Case{673, 108, 111, 1}, Case{674, 109, 112, 2}, Case{675, 110, 113, 3}}) {
        for (const float bad : {0.0f, -0.0f, -2.0f}) {
            SCOPED_TRACE(std::to_string(k.subm) + " " + std::to_string(bad));
            reset();
            size(1, 4);
            fillDistinct({k.factor, k.argument});
            c(k.argument, 2) = std::numeric_limits<float>::quiet_NaN();
            c(k.argument, 3) = bad;
            openStatementsWith(logarithms(k.logNo, k.argument));
            ErrMsg err;
            const std::vector<Entry> e = run(k.subm, err);
            EXPECT_EQ(err.trimmed(), "E-loge of zero or of a negative number") << terminalText();
            EXPECT_TRUE(said("(ERROR RETURN FROM ROUTINE: S00" + std::to_string(k.subm) + ")"));
            ASSERT_EQ(e.size(), 2u);
            EXPECT_TRUE(sameBits(e[0], {1, 1, -(std::log(c(k.argument, 1)) * c(k.factor, 1))}));
            EXPECT_EQ(e[1].row, 2);
            EXPECT_TRUE(std::isnan(e[1].value));
            // The NaN argument passed quietly: no invalid-operation flag for
            // the statement's arithmetic check to report.
            EXPECT_FALSE(std::fetestexcept(FE_INVALID));
            const auto& a = statements::aritherror();
            EXPECT_EQ(a.errorLogeNo, k.logNo);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(bad));
            ASSERT_EQ(a.numActiveInd, 1);
            EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
            EXPECT_EQ(a.errorIndVal[0], 3);
        }
    }
}

// ---- Exact cases -------------------------------------------------------------------------

TEST_F(TessalyEquations1619, PercentagesMultiplyByOneHundredAndNegateAfter)
{
    // c00038(r) = 1.1 gives 1.1f * 100 (not 1.1f / 0.01f, which rounds
    // otherwise); a zero gives +0 in s00582 and s00611 and -0 in s00643,
    // kept with KZC alone.
    c(38, 1) = 1.1f;
    c(38, 2) = 0.0f;
    for (int subm : {582, 611, 643}) {
        SCOPED_TRACE(subm);
        const float v = subm == 643 ? -(1.1f * 100.0f) : 1.1f * 100.0f;
        expectSameBits(run(subm), {{1, 1, v}});
        tables::hsinc1().kzc = 1;
        const std::vector<Entry> kept = run(subm);
        tables::hsinc1().kzc = 0;
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(std::signbit(kept[1].value), subm == 643);
        EXPECT_EQ(kept[1].value, 0.0f);
    }
    volatile float hundredth = 0.01f;
    EXPECT_NE(1.1f * 100.0f, 1.1f / hundredth);   // the case tells the two apart
}

TEST_F(TessalyEquations1619, LaterTermsMergeIntoTheEntriesOfTheirComponent)
{
    auto& h1 = tables::hsinc1();
    // s00704 (pp): term 2 adds into term 1's entry at k = i; a dropped
    // term-1 zero lets term 2 come last in its row.
    fillDistinct({56, 69, 122});
    {
        const std::vector<Entry> e = run(704);
        const std::vector<Entry> row1 = inRow(e, 1);   // (i, r) = (1, 1)
        ASSERT_EQ(row1.size(), 2u);
        EXPECT_TRUE(sameBits(row1[0], {1, 1, -(c(122, 1, 1) * c(69, 1, 1, 1)) + -(c(122, 1, 1) * c(56, 1))}));
        EXPECT_TRUE(sameBits(row1[1], {1, 2, -(c(122, 1, 1) * c(69, 1, 2, 1))}));
    }
    c(69, 1, 1, 1) = 0.0f;
    {
        const std::vector<Entry> row1 = inRow(run(704), 1);
        ASSERT_EQ(row1.size(), 2u);
        EXPECT_EQ(row1[0].column, 2);
        EXPECT_TRUE(sameBits(row1[1], {1, 1, -(c(122, 1, 1) * c(56, 1))}));
    }
    h1.kzc = 1;
    {
        const std::vector<Entry> row1 = inRow(run(704), 1);
        ASSERT_EQ(row1.size(), 2u);
        EXPECT_EQ(row1[0].column, 1);   // the kept zero takes term 2 in
    }
    h1.kzc = 0;
    // s00716 (qo): 1 - c00124(e, k, r) where M9(k) is the endowment's good
    // M7(M5(M11(e))); subsets 5, 7, 11 the identity, subset 9 reversed.
    map(9, {2, 1});
    fillDistinct({124});
    {
        const std::vector<Entry> row1 = inRow(run(716), 1);   // (e, r) = (1, 1): good 1
        ASSERT_EQ(row1.size(), 2u);
        EXPECT_TRUE(sameBits(row1[0], {1, 1, 1.0f + -c(124, 1, 2, 1)}));
        EXPECT_TRUE(sameBits(row1[1], {1, 2, -c(124, 1, 1, 1)}));
    }
    // Term values adding up to zero leave a zero entry, which the store
    // drops without KZC: s00716 with c00124(1, 2, 1) = 1.
    c(124, 1, 2, 1) = 1.0f;
    EXPECT_EQ(inRow(run(716), 1).size(), 1u);
    // s00696 (pm): c00238(i, r) plus the term-2 value of l = i.
    reset();
    fillDistinct({34, 35, 63, 123, 238});
    {
        const std::vector<Entry> row1 = inRow(run(696), 1);
        ASSERT_EQ(row1.size(), 2u);
        const float q1 = -(c(123, 1, 1) * c(34, 1, 1)) / c(35, 1);
        const float q2 = -(c(123, 1, 1) * c(34, 2, 1)) / c(35, 1);
        EXPECT_TRUE(sameBits(row1[0], {1, 1, c(238, 1, 1) + q1 * (1.0f - c(63, 1, 1))}));
        EXPECT_TRUE(sameBits(row1[1], {1, 2, q2 * (1.0f - c(63, 2, 1))}));
    }
    // s00776 (qxs): -c00027(k, i, i) + c00026(k, i, i) on the diagonal region.
    fillDistinct({26, 27});
    {
        const std::vector<Entry> row2 = inRow(run(776), 2);
        ASSERT_EQ(row2.size(), 6u);
        // Column (k, i, j) = (1, 2, 2) is 1 + 2 + 4 = 7: term 1 for j = 2, k = 1.
        const auto at = std::find_if(row2.begin(), row2.end(), [](const Entry& x) { return x.column == 7; });
        ASSERT_NE(at, row2.end());
        EXPECT_TRUE(sameBits(*at, {2, 7, -c(27, 1, 2, 2) + c(26, 1, 2, 2)}));
    }
}

TEST_F(TessalyEquations1619, ConstantsAreNeverTestedButExcludedColumnsDrop)
{
    // s00687, s00691, s00600, s00750, s00729: one entry a row whatever
    // the data; under FMRHSC an "x" column drops it and the row still
    // goes over (empty).
    for (int subm : {600, 604, 612, 615, 618, 687, 691, 692, 695, 718, 729, 750}) {
        SCOPED_TRACE(subm);
        reset();
        const std::vector<Entry> e = run(subm);
        const std::int32_t rows = tables::hsinc1().neq(find(subm).second->number);
        ASSERT_EQ(static_cast<std::int32_t>(e.size()), rows);
        const Entry first = e[0];
        tables::hsinc1().fmrhsc = 1;
        tables::hsinc5().shenv(tables::hsinc1().colbf(find(subm).first->variable) + first.column, 1) = 'x';
        const std::vector<Entry> x = run(subm);
        EXPECT_TRUE(std::none_of(x.begin(), x.end(), [&](const Entry& y) { return y.column == first.column; }));
    }
}

TEST_F(TessalyEquations1619, AnEmptySetHandsOverRowsWithoutEntriesOrNoRows)
{
    // Set 2 empty: priceindexreg's routines hand both rows over, empty;
    // set 1 empty: no row at all, the frame still reads past its records.
    size(2, 0);
    fillDistinct({34, 35, 63, 99});
    EXPECT_TRUE(run(667).empty());
    EXPECT_TRUE(run(668).empty());
    size(1, 0);
    for (int subm : {579, 641, 671, 673, 696, 784}) EXPECT_TRUE(run(subm).empty()) << subm;
}

// ---- Routines with the same values ----------------------------------------------------------

TEST_F(TessalyEquations1619, RoutinesOfOneComputationHandOverTheSameValues)
{
    // Sizes that tell the arguments apart: regions 3, traded goods 4, set
    // 7 of 5 and set 9 of 6, the mappings reversed or shifted.
    size(1, 3);
    size(2, 4);
    size(3, 3);
    size(6, 3);
    size(7, 5);
    size(9, 6);
    size(8, 4);
    size(10, 2);
    size(11, 2);
    map(1, {4, 2, 1});
    map(5, {4, 1, 3});
    map(3, {5, 3, 1, 2});
    map(9, {6, 1, 5, 2, 3});
    fillEvery();
    const auto values = [](const std::vector<Entry>& e) {
        std::vector<float> v;
        for (const Entry& x : e) v.push_back(x.value);
        return v;
    };
    const auto rows = [](const std::vector<Entry>& e) {
        std::vector<std::int32_t> v;
        for (const Entry& x : e) v.push_back(x.row);
        return v;
    };
    // s00579 = -s00583 = -s00584: the same rows and values negated, bit for bit.
    const std::vector<Entry> pm = run(579);
    const std::vector<Entry> tx = run(583);
    const std::vector<Entry> txs = run(584);
    ASSERT_FALSE(pm.empty());
    EXPECT_EQ(values(negated(pm)), values(tx));
    EXPECT_EQ(rows(pm), rows(tx));
    EXPECT_EQ(values(tx), values(txs));
    EXPECT_EQ(rows(tx), rows(txs));
    for (std::size_t k = 0; k < pm.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(pm[k].value) ^ 0x80000000u, std::bit_cast<std::uint32_t>(tx[k].value));
    // The same entries for different variables (columns may differ).
    const std::pair<int, int> twins[] = {{706, 710}, {719, 722}, {732, 735}, {733, 736}};
    for (const auto& [a, b] : twins) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        const std::vector<Entry> ea = run(a);
        const std::vector<Entry> eb = run(b);
        ASSERT_FALSE(ea.empty());
        expectSameBits(ea, eb);
    }
}

// ---- Every routine within its blocks --------------------------------------------------------

TEST_F(TessalyEquations1619, EveryRoutineStaysInItsRowsAndColumnsOnRandomData)
{
    // Sizes pairwise different, random injective mappings never the
    // identity, two seeds; KZC off and on; data with +0, -0 and NaNs.
    for (const unsigned seed : {11u, 29u}) {
        randomTables(seed);
        for (const int kzc : {0, 1}) {
            tables::hsinc1().kzc = kzc;
            int routines = 0;
            for (const driver::EquationDriver* d : kDrivers)
                for (const EquationRow& row : d->rows) {
                    if (row.kind != EquationRowKind::routine) continue;
                    SCOPED_TRACE(std::string(row.tag().data()) + " seed " + std::to_string(seed));
                    ErrMsg err;
                    const std::vector<Entry> e = run(row.number, err);
                    ASSERT_FALSE(err.isError()) << err.text();
                    const auto& h1 = tables::hsinc1();
                    const std::int32_t rowsOf = h1.neq(find(row.number).second->number);
                    std::int32_t last = 0;
                    for (const Entry& x : e) {
                        EXPECT_GE(x.row, last);
                        last = x.row;
                        EXPECT_GE(x.row, 1);
                        EXPECT_LE(x.row, rowsOf);
                        EXPECT_GE(x.column, 1);
                        EXPECT_LE(x.column, h1.ncp(row.variable));
                        if (kzc == 0) {
                            EXPECT_FALSE(x.value == 0.0f);
                        }
                    }
                    if (kzc == 1) {
                        EXPECT_FALSE(e.empty());   // every set has elements
                    }
                    // No cell twice within a row: terms of one component merge.
                    for (std::size_t a = 0; a < e.size(); ++a)
                        for (std::size_t b = a + 1; b < e.size() && e[b].row == e[a].row; ++b)
                            EXPECT_NE(e[a].column, e[b].column) << "row " << e[a].row;
                    ++routines;
                }
            EXPECT_EQ(routines, 90);
        }
    }
}

// ---- Against the independent evaluation ----------------------------------------------------

TEST_F(TessalyEquations1619, TheTablesEqualTheManifestsSubmatrices)
{
    // Each of the 212 table rows names the equation, the variable and the
    // kind (routine with its tag, or simple) of the manifest's submatrix of
    // the same number.
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(ZV_TESSALY_MANIFEST, fault)) << fault;
    int rows = 0;
    for (const driver::EquationDriver* d : kDrivers) {
        std::int32_t equation = 0;
        for (const EquationRow& row : d->rows) {
            if (row.kind == EquationRowKind::equation) {
                equation = row.number;
                continue;
            }
            const auto at = static_cast<std::size_t>(row.number - 372);
            ASSERT_LT(at, ev.submatrices().size());
            const standin::testing::RefSubmatrixInfo& b = ev.submatrices()[at];
            EXPECT_EQ(b.equation, equation) << row.number;
            EXPECT_EQ(b.variable, row.variable) << row.number;
            EXPECT_EQ(b.simple, row.kind == EquationRowKind::simple) << row.number;
            if (!b.simple) {
                EXPECT_EQ(b.tag, std::string(row.tag().data())) << row.number;
            }
            ++rows;
        }
    }
    EXPECT_EQ(rows, 53 + 51 + 58 + 50);
}

TEST_F(TessalyEquations1619, EveryRoutineEqualsTheEvaluatedRowsBitForBit)
{
    // The rows of each routine as the manifest's entries state them,
    // evaluated from the tables alone: the same rows, columns and values
    // bit for bit and in the same order, a zero the store drops (a merged
    // sum included, unless KZC) left out; two seeds, KZC off and on, and
    // under FMRHSC every third column excluded.
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    const std::string dir = ZV_TESSALY_MANIFEST;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    constexpr std::int32_t kBefore = 371;   // the tables number the submatrices from 1
    struct Case {
        const char* what;
        int kzc;
        int fmrhsc;
    };
    const Case cases[] = {{"plain", 0, 0}, {"KZC", 1, 0}, {"every third column excluded", 0, 1}};
    for (const unsigned seed : {5u, 12u}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + " seed " + std::to_string(seed));
            randomTables(seed);
            auto& h1 = tables::hsinc1();
            h1.kzc = k.kzc;
            h1.fmrhsc = k.fmrhsc;
            auto& sim = tables::hsinc5();
            for (std::int32_t col = 1; col <= sim.mmncol; ++col)
                sim.shenv(col, 1) = k.fmrhsc != 0 && col % 3 == 0 ? 'x' : 'n';
            standin::testing::RefRowSwitches sw;
            sw.kzc = k.kzc != 0;
            sw.fmrhsc = k.fmrhsc != 0;
            sw.excluded = [&](std::int32_t variable, std::int64_t component) {
                return sim.shenv(static_cast<std::int32_t>(h1.colbf(variable) + component), 1) == 'x';
            };
            const standin::testing::RefModel m = model();
            int compared = 0;
            for (const driver::EquationDriver* d : kDrivers)
                for (const EquationRow& row : d->rows) {
                    if (row.kind != EquationRowKind::routine) continue;
                    SCOPED_TRACE(row.tag().data());
                    ASSERT_TRUE(ev.stated(row.number - kBefore)) << "no entries stated";
                    const standin::testing::RefRowsOutcome want = ev.submatrix(row.number - kBefore, m, sw);
                    ASSERT_EQ(want.fault, "");
                    ASSERT_EQ(want.division.errorCode, 0);
                    ErrMsg err;
                    const std::vector<Entry> got = run(row.number, err);
                    ASSERT_FALSE(err.isError()) << err.text();
                    std::vector<Entry> expected;
                    for (const standin::testing::RefRowEntry& e : want.entries)
                        if (sw.kzc || e.value != 0.0f)
                            expected.push_back({e.row, static_cast<std::int32_t>(e.component), e.value});
                    ASSERT_EQ(got.size(), expected.size());
                    for (std::size_t j = 0; j < got.size(); ++j) {
                        const bool nans = std::isnan(got[j].value) && std::isnan(expected[j].value);
                        ASSERT_TRUE(sameBits(got[j], expected[j]) ||
                                    (nans && got[j].row == expected[j].row && got[j].column == expected[j].column))
                            << "entry " << j + 1 << ": (" << got[j].row << ", " << got[j].column << ", "
                            << got[j].value << "); evaluated (" << expected[j].row << ", " << expected[j].column
                            << ", " << expected[j].value << ")";
                    }
                    ++compared;
                }
            EXPECT_EQ(compared, 90);
        }
    }
}

// ---- The unsafe forms --------------------------------------------------------------------

TEST_F(TessalyEquations1619, AMappingPastItsBigSetOrAShortRowStoreIsAnInternalError)
{
    struct Case {
        const char* what;
        int subm;
        void (*setup)();
        const char* names;
    };
    const Case cases[] = {
        {"subset 9 past set 9", 579, [] { map(9, {1, 3}); }, "subset 9"},
        {"subset 1 past set 2", 587, [] { map(1, {0, 2}); }, "subset 1"},
        {"subset 11 past set 6", 717, [] { map(11, {7, 1}); }, "subset 11"},
        {"subset 10 past set 6", 730, [] { map(10, {1, 3}); }, "subset 10"},
        {"a row one short of MCO", 584, [] { tables::hsinc5b().mco = 3; }, "past MCO"},
        {"a merging routine's markers one short of NCP", 717, [] { tables::hsinc5b().mco = 7; }, "below NCP"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        fillEvery();
        k.setup();
        ErrMsg err;
        const std::vector<Entry> e = run(k.subm, err);
        EXPECT_TRUE(err.isError());
        EXPECT_NE(err.text().find(k.names), std::string::npos) << err.text();
        EXPECT_NE(err.text().find("S00" + std::to_string(k.subm)), std::string::npos) << err.text();
        if (k.names != std::string("past MCO")) {
            EXPECT_TRUE(e.empty());
        }
    }
    // The same sizes with the room exactly enough run clean: a row of
    // txs holds 2 x 2 entries.
    reset();
    fillEvery();
    tables::hsinc5b().mco = 4;
    EXPECT_EQ(run(584).size(), 8u);
}

}  // namespace
