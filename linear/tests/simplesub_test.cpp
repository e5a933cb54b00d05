// Simple submatrices from their descriptions: the loop nest, the row
// order, the placement rules shared with the row collector, the records
// read even when nothing is computed, and every field of a description
// checked before the loops run.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/generated.hpp"
#include "linear/tests/support/assembly.hpp"
#include "services/core/context.hpp"
#include "tables/statementrecords.hpp"

namespace linear {
namespace {

using services::ErrMsg;
using tables::SimpleSubmatrixRecord;

constexpr std::int32_t kReg = 1;    // 2 elements
constexpr std::int32_t kCom = 2;    // 3 elements
constexpr std::int32_t kEmpty = 3;  // no elements

class SimpleSubTest : public testing::AssemblyTest {
protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        unit = attachFile(tempPath("statements"), services::FileStatus::New, services::FileAction::ReadWrite,
                          services::FileForm::Unformatted);
        refresh();
    }

    // The fixture's fresh pass with every column endogenous, the set sizes
    // and an empty statement file.
    void refresh()
    {
        fresh();
        err = ErrMsg{};
        services::IoStatus st;
        ASSERT_TRUE(nzFile(unit)->rewind(st) && nzFile(unit)->endfile(st));
        tables::Hsinc5& sim = tables::hsinc5();
        sim.ssz.deallocate();
        ASSERT_TRUE(sim.ssz.allocate({3}, 0));
        sim.ssz(kReg) = 2;
        sim.ssz(kCom) = 3;
        sim.ssz(kEmpty) = 0;
        // Every column endogenous, in its own left-hand-side column.
        for (std::int32_t c = 1; c <= kColumns; ++c) {
            sim.shenv(c, 1) = 'n';
            sim.lhsmap(c) = c;
        }
    }

    // E_x(r, c): -1 x x(r, c) over (REG, COM); the row sets are listed
    // last argument first, so the row of component (i, j) is i + (j - 1) 2.
    static SimpleSubmatrixRecord ex()
    {
        SimpleSubmatrixRecord r;
        r.sign = '-';
        r.kind = "co";
        r.constantLength = 1;
        r.constant = services::padded("1", 20);
        r.nrow = 2;
        r.ninner = 0;
        r.nindex = 2;
        r.indexSets = {kCom, kReg};
        r.variable = 4;
        r.variableName = services::padded("x", 15);
        r.nv = 2;
        r.variablePositions = {2, 1};
        r.variableSets = {kReg, kCom};
        return r;
    }

    void write(const SimpleSubmatrixRecord& r)
    {
        ErrMsg err;
        ASSERT_TRUE(tables::writeTypeRecord(unit, "sf", err));
        ASSERT_TRUE(tables::writeStatementRecord(unit, r, err));
    }

    void rewind()
    {
        services::IoStatus st;
        ASSERT_TRUE(nzFile(unit)->rewind(st));
    }

    // Writes the descriptions, rewinds and reads the first with pqcsm2.
    void run(const std::vector<SimpleSubmatrixRecord>& rs, bool compute = true, const CoefficientValues& coef = {})
    {
        for (const auto& r : rs) write(r);
        rewind();
        next(compute, coef);
    }
    void next(bool compute = true, const CoefficientValues& coef = {})
    {
        pqcsm2(cx, "pq", compute, unit, ' ', 0, 0, true, coef, false, false, 0, err);
    }

    int unit = 0;
    ErrMsg err;
};

TEST_F(SimpleSubTest, RowOrderPutsTheLastRowIndexFastest)
{
    run({ex()});
    ASSERT_OK(err);
    std::vector<NzRecord> expected;
    for (std::int32_t j = 1; j <= 3; ++j)
        for (std::int32_t i = 1; i <= 2; ++i) {
            const std::int32_t k = i + (j - 1) * 2;
            expected.push_back({-1.0f, k, k});
        }
    EXPECT_EQ(held(), expected);
}

// With the compute switch off, or the variable skipped, both records are
// still read: the next description is found where it should be.
TEST_F(SimpleSubTest, SwitchedOffStillReadsBothRecords)
{
    SimpleSubmatrixRecord second = ex();
    second.sign = '+';
    second.constant = services::padded("2", 20);
    for (bool compute : {false, true}) {
        SCOPED_TRACE(compute ? "skipped variable" : "compute off");
        refresh();
        write(ex());
        write(second);
        rewind();
        pqcsm2(cx, "pq", compute, unit, compute ? 'n' : ' ', 0, 0, true, {}, false, false, 0, err);
        ASSERT_OK(err);
        EXPECT_EQ(pqmnz().eqnz, 0);
        next();
        ASSERT_OK(err);
        ASSERT_EQ(pqmnz().eqnz, 6);
        EXPECT_EQ(pqmnz().eqcoef(1), 2.0f);
    }
}

// The row counter advances once per row combination, also when an inner
// set is empty; an empty row set gives no rows.
TEST_F(SimpleSubTest, EmptySetsInRowAndInnerSlots)
{
    SimpleSubmatrixRecord inner = ex();
    inner.nrow = 1;
    inner.ninner = 1;
    inner.indexSets = {kCom, kEmpty};
    inner.variablePositions = {-1, 1};
    SimpleSubmatrixRecord after = ex();
    after.nrow = 1;
    after.nindex = 1;
    after.indexSets = {kReg};
    after.variablePositions = {1, -1};
    run({inner, after});
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, 0);
    next();
    ASSERT_OK(err);
    EXPECT_EQ(held(), (std::vector<NzRecord>{{-1.0f, 1, 1}, {-1.0f, 2, 2}}));

    SimpleSubmatrixRecord emptyRows = ex();
    emptyRows.indexSets = {kEmpty, kReg};
    refresh();
    run({emptyRows});
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, 0);
}

// A variable whose arguments are all fixed gets the same column in every
// row; a constant "0" places nothing without KZC and zeros with it.
TEST_F(SimpleSubTest, FixedArgumentsAndZeroConstants)
{
    SimpleSubmatrixRecord fixed = ex();
    fixed.variablePositions = {-2, -3};   // x("2", "3"): component 6
    run({fixed});
    ASSERT_OK(err);
    ASSERT_EQ(pqmnz().eqnz, 6);
    for (std::int32_t k = 1; k <= 6; ++k) EXPECT_EQ(pqmnz().eqcol(k), 6);

    SimpleSubmatrixRecord zero = ex();
    zero.constant = services::padded("0", 20);
    for (bool kzc : {false, true}) {
        refresh();
        cx.kzc = kzc;
        run({zero});
        ASSERT_OK(err);
        EXPECT_EQ(pqmnz().eqnz, kzc ? 6 : 0);
    }
}

// Kind "cf": each entry is plus or minus its coefficient element.
TEST_F(SimpleSubTest, CoefficientEntries)
{
    SimpleSubmatrixRecord cf = ex();
    cf.kind = "cf";
    cf.sign = '-';
    cf.nc = 2;
    cf.coefficientPositions = {2, 1};
    cf.coefficientSets = {kReg, kCom};
    const std::vector<float> values{1, 2, 3, 4, 5, 6};   // v(i, j) = i + (j - 1) 2
    CoefficientValues coef{values.data(), {2, 3, 1, 1, 1, 1, 1}};
    run({cf}, true, coef);
    ASSERT_OK(err);
    ASSERT_EQ(pqmnz().eqnz, 6);
    for (std::int32_t k = 1; k <= 6; ++k) EXPECT_EQ(pqmnz().eqcoef(k), -static_cast<float>(k));
}

// Shocked columns: products into the right-hand sides, counted even for a
// zero kept by KZC; with STRHS every nonzero coefficient goes to the EWK
// file, whatever the column's shock.
TEST_F(SimpleSubTest, ShockedColumnsAndTheEwkFile)
{
    tables::Hsinc5& sim = tables::hsinc5();
    sim.shenv(1, 1) = 's';
    sim.shenv(2, 1) = 's';
    sim.xshock(1) = 0.0f;
    sim.xshock(2) = 4.0f;
    cx.strhs = true;
    run({ex()});
    ASSERT_OK(err);
    EXPECT_EQ(pqmnz().eqnz, 4);
    EXPECT_EQ(sim.cumcol(1, 1), 0.0f);
    EXPECT_EQ(sim.cumcol(2, 1), -4.0f);
    EXPECT_EQ(records(cx.ewkUnit), (std::vector<NzRecord>{{-1.0f, 1, 1}, {-1.0f, 2, 2}}));
    EXPECT_EQ(cx.strhnz, 2);
}

TEST_F(SimpleSubTest, CompleteMatrixModeUsesGlobalColumns)
{
    cx.direct = false;
    tables::hsinc5().lhsmap(1) = 99;
    run({ex()});
    ASSERT_OK(err);
    ASSERT_EQ(pqmnz().eqnz, 6);
    EXPECT_EQ(pqmnz().eqcol(1), 1);
}

// The running count is kept in 64 bits: passing the largest integer is
// reported, never wrapped, in both modes.
TEST_F(SimpleSubTest, CountPastTheLargestIntegerIsRefused)
{
    for (bool direct : {true, false}) {
        refresh();
        cx.direct = direct;
        pqmnz().eqnz = std::numeric_limits<std::int32_t>::max() - 2;
        pqmnz().minmmnz = 0;
        run({ex()});
        EXPECT_EQ(err.trimmed(), "E-MMNZ too large");
        EXPECT_EQ(records(cx.e2kUnit).size(), 2u);
    }
}

// Each field of a valid description set out of range: an internal error
// before anything is placed.
struct BadField {
    const char* name;
    std::function<void(SimpleSubmatrixRecord&)> spoil;
    const char* message;   // empty: any internal error
};

void PrintTo(const BadField& c, std::ostream* os) { *os << c.name; }

class SimpleSubBadField : public SimpleSubTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(SimpleSubBadField, IsAnInternalErrorBeforeTheLoops)
{
    SimpleSubmatrixRecord r = ex();
    r.kind = "cf";
    r.nc = 2;
    r.coefficientPositions = {2, 1};
    r.coefficientSets = {kReg, kCom};
    GetParam().spoil(r);
    const std::vector<float> values(6, 1.0f);
    run({r}, true, CoefficientValues{values.data(), {2, 3, 1, 1, 1, 1, 1}});
    ASSERT_TRUE(err.isError());
    if (*GetParam().message != '\0') {
        EXPECT_EQ(err.trimmed(), GetParam().message);
    } else {
        EXPECT_EQ(err.trimmed().rfind("E-Unexpected simple submatrix description", 0), 0u) << err.text();
    }
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_EQ(pqmnz().eqnz, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SimpleSubBadField,
    ::testing::Values(
        BadField{"IndexCountDisagrees", [](auto& r) { r.nindex = 3; r.indexSets.push_back(kReg); }, "E-NALL problem"},
        BadField{"NineIndices",
                 [](auto& r) {
                     r.nrow = 4;
                     r.ninner = 5;
                     r.nindex = 9;
                     r.indexSets.assign(9, kReg);
                 },
                 "E-MMALL too small"},
        BadField{"FiveRowIndices",
                 [](auto& r) {
                     r.nrow = 5;
                     r.nindex = 5;
                     r.indexSets.assign(5, kReg);
                 },
                 ""},
        BadField{"FiveInnerIndices",
                 [](auto& r) {
                     r.nrow = 0;
                     r.ninner = 5;
                     r.nindex = 5;
                     r.indexSets.assign(5, kReg);
                 },
                 ""},
        BadField{"NegativeRowCount",
                 [](auto& r) {
                     r.nrow = -1;
                     r.ninner = 3;
                     r.indexSets = {kReg, kReg};
                 },
                 ""},
        BadField{"EightVariableArguments",
                 [](auto& r) {
                     r.nv = 8;
                     r.variablePositions.assign(8, 1);
                     r.variableSets.assign(8, kReg);
                 },
                 "E-VCNIND/CSNIND problem"},
        BadField{"IndexSetUnknown", [](auto& r) { r.indexSets[0] = 99; }, ""},
        BadField{"IndexSetZero", [](auto& r) { r.indexSets[1] = 0; }, ""},
        BadField{"VariablePositionZero", [](auto& r) { r.variablePositions[0] = 0; }, ""},
        BadField{"VariablePositionPastTheIndices", [](auto& r) { r.variablePositions[1] = 3; }, ""},
        BadField{"VariableFixedElementPastItsSet", [](auto& r) { r.variablePositions[0] = -3; }, ""},
        BadField{"VariableSetUnknown", [](auto& r) { r.variableSets[1] = 7; }, ""},
        BadField{"LoopLargerThanTheVariableSet", [](auto& r) { r.variablePositions = {1, 2}; }, ""},
        BadField{"CoefficientPositionPastTheIndices", [](auto& r) { r.coefficientPositions[0] = 5; }, ""},
        BadField{"CoefficientFixedElementPastItsExtent", [](auto& r) { r.coefficientPositions[1] = -4; }, ""},
        BadField{"CoefficientLoopPastItsExtent", [](auto& r) { r.coefficientPositions = {1, 2}; }, ""},
        BadField{"ConstantNotANumber",
                 [](auto& r) {
                     r.kind = "co";
                     r.constant = services::padded("x1", 20);
                     r.constantLength = 2;
                 },
                 "E-Conversion to real failed"},
        BadField{"ConstantWithAnEmptyLoop",
                 [](auto& r) {
                     r.kind = "co";
                     r.constant = services::padded("?", 20);
                     r.indexSets = {kEmpty, kEmpty};
                     r.variablePositions = {-1, -1};
                 },
                 "E-Conversion to real failed"},
        BadField{"SignUnknown", [](auto& r) { r.sign = '*'; }, "E-Unexpected SIGN"},
        BadField{"VariablePastTheColumns", [](auto& r) { r.variableSets = {kCom, kCom}; r.variablePositions = {1, 2}; }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimpleSubTest, ATypeOtherThanSfIsAnInternalError)
{
    ASSERT_TRUE(tables::writeTypeRecord(unit, "st", err));
    rewind();
    next();
    EXPECT_EQ(err.trimmed(), "E-Expected SF");
}

TEST_F(SimpleSubTest, EndOfFileStopsWithoutTheBanner)
{
    next();
    EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
}

}  // namespace
}  // namespace linear
