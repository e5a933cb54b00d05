// tessaly's first six drivers as tables: the statement totals of the model
// file, each driver's own counts, the guarded formulas and assertions, the
// declarations (every coefficient once, 171 to 173 in the fifth driver),
// and the subsets with their small sets.
#include "programs/tessaly/drivers.hpp"

#include <gtest/gtest.h>

#include <set>

#include "driver/tests/support/genmanifest.hpp"
#include "programs/tessaly/storage.hpp"

namespace {

using driver::StatementKind;
using driver::StatementRow;

std::map<StatementKind, int> countsOf(const driver::DriverTable& d)
{
    const driver::DriverTable one[] = {d};
    return driver::testing::tallyStatements(one).count;
}

TEST(TessalyDrivers, TotalsOfTheModelFile)
{
    const auto t = driver::testing::tallyStatements(tessaly::driverTables());
    EXPECT_EQ(t.repeated, "");
    EXPECT_EQ(t.count.at(StatementKind::declarations), 390);
    EXPECT_EQ(t.count.at(StatementKind::set), 31);
    EXPECT_EQ(t.count.at(StatementKind::subset), 19);
    EXPECT_EQ(t.count.at(StatementKind::data), 52);
    EXPECT_EQ(t.count.at(StatementKind::formula) + t.count.at(StatementKind::guardedFormula), 151);
    EXPECT_EQ(t.count.at(StatementKind::guardedFormula), 12);
    EXPECT_EQ(t.count.at(StatementKind::assertion), 2);
    EXPECT_EQ(t.count.at(StatementKind::setFormula), 1);
    EXPECT_EQ(t.count.at(StatementKind::rangeCheck), 23);
    EXPECT_EQ(t.count.count(StatementKind::zeroDivideDefault), 0u);
    // Every coefficient declared once; 171 to 173 after the sets of driver 5.
    ASSERT_EQ(t.declaredIn.size(), 390u);
    EXPECT_EQ(t.declaredIn.begin()->first, 1);
    EXPECT_EQ(t.declaredIn.rbegin()->first, 390);
    for (const std::int32_t c : {171, 172, 173}) EXPECT_EQ(t.declaredIn.at(c), 5) << c;
    EXPECT_EQ(t.declaredIn.at(170), 1);
    std::set<std::int32_t> subsets;
    for (std::int32_t k = 1; k <= 19; ++k) subsets.insert(k);
    EXPECT_EQ(t.subsets, subsets);
}

TEST(TessalyDrivers, EachDriversCounts)
{
    struct Row {
        int data, formulas, guarded, sets, subsets, declared, ranges;
    };
    const Row expected[] = {
        {14, 5, 0, 14, 14, 387, 0}, {12, 38, 0, 0, 0, 0, 0}, {10, 40, 0, 0, 0, 0, 0},
        {8, 34, 8, 0, 0, 0, 0},     {4, 22, 4, 17, 3, 3, 0}, {4, 0, 0, 0, 2, 0, 23},
    };
    const auto& tables = tessaly::driverTables();
    for (std::size_t d = 0; d < tables.size(); ++d) {
        SCOPED_TRACE(tables[d].tag);
        auto c = countsOf(tables[d]);
        const Row& e = expected[d];
        EXPECT_EQ(c[StatementKind::data], e.data);
        EXPECT_EQ(c[StatementKind::formula], e.formulas);
        EXPECT_EQ(c[StatementKind::guardedFormula], e.guarded);
        EXPECT_EQ(c[StatementKind::set], e.sets);
        EXPECT_EQ(c[StatementKind::subset], e.subsets);
        EXPECT_EQ(c[StatementKind::declarations], e.declared);
        EXPECT_EQ(c[StatementKind::rangeCheck], e.ranges);
    }
}

// The first driver's statement routines in their places: the size
// formulas, the guarded assertions reading the sizes, the set formula; the
// fifth driver's subsets over small sets 27, 29 and 30, the sixth's over 31
// and 30; the guarded formulas are those of the coefficients updated.
TEST(TessalyDrivers, FirstDriverRoutinesSubsetsAndGuards)
{
    const auto& tables = tessaly::driverTables();
    std::vector<std::pair<std::int32_t, std::int32_t>> assertions, subsets;
    std::vector<std::int32_t> sizes, guarded;
    std::int32_t setFormula = 0;
    for (const auto& d : tables)
        for (const StatementRow& r : d.rows) {
            switch (r.kind) {
            case StatementKind::assertion: assertions.emplace_back(r.number, r.line); break;
            case StatementKind::subset: subsets.emplace_back(r.number, r.smallSet); break;
            case StatementKind::setFormula: setFormula = r.number; break;
            case StatementKind::guardedFormula: guarded.push_back(r.written); break;
            case StatementKind::formula:
                if (r.number < 100) sizes.push_back(r.written);
                break;
            default: break;
            }
        }
    EXPECT_EQ(assertions, (std::vector<std::pair<std::int32_t, std::int32_t>>{{32, 207}, {37, 218}}));
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(setFormula, 41);
    EXPECT_EQ(guarded, (std::vector<std::int32_t>{111, 112, 113, 140, 141, 142, 143, 144, 150, 151, 152, 156}));
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {1, 3},  {2, 4},   {3, 2},   {4, 5},   {5, 6},   {6, 2},   {7, 8},   {8, 5},   {9, 7},   {10, 10},
        {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 27}, {16, 29}, {17, 30}, {18, 31}, {19, 30}};
    EXPECT_EQ(subsets, expected);
}

// The tables and the storage shapes against the model's manifest: kinds,
// statement numbers, lines of the assertions, guards, subsets, declared,
// read and written coefficients, and every coefficient's argument sets.
TEST(TessalyDrivers, TablesAndShapesEqualTheManifest)
{
    EXPECT_EQ(driver::testing::compareDriverTables(tessaly::driverTables(), ZV_TESSALY_MANIFEST), "");
    EXPECT_EQ(driver::testing::compareShapes(tessaly::shapeTable(), ZV_TESSALY_MANIFEST), "");
}

}  // namespace
