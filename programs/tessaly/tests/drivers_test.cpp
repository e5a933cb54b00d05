// tessaly's drivers as tables: the statement totals of the model file,
// each driver's own counts, the guarded formulas and assertions, the
// declarations (every coefficient once, 171 to 173 in the fifth driver),
// the subsets with their small sets, and the plan of the condensation
// formulas of drivers 7 to 11.
#include "programs/tessaly/drivers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "driver/tests/support/genmanifest.hpp"
#include "programs/tessaly/routines.hpp"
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
    // 151 formulas of the model file, 217 introduced while condensing it.
    EXPECT_EQ(t.count.at(StatementKind::formula) + t.count.at(StatementKind::guardedFormula), 151 + 217);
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
        {0, 50, 0, 0, 0, 0, 0},     {0, 50, 0, 0, 0, 0, 0},  {0, 50, 0, 0, 0, 0, 0},
        {0, 50, 0, 0, 0, 0, 0},     {0, 17, 0, 0, 0, 0, 0},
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

// Drivers 7 to 11 hold nothing but the condensation formulas, without a
// guard: statement j (0 to 216, across the five) is number 972 + 2j, runs
// s(155 + j) and writes C(174 + j), the tags and counts as the plan
// gives them.
TEST(TessalyDrivers, CondensationPlan)
{
    const auto& tables = tessaly::driverTables();
    const driver::RoutineFn routines[] = {&tessaly::s00155, &tessaly::s00204, &tessaly::s00205, &tessaly::s00254,
                                          &tessaly::s00255, &tessaly::s00304, &tessaly::s00305, &tessaly::s00354,
                                          &tessaly::s00355, &tessaly::s00371};
    const char* tags[] = {"M00007", "M00008", "M00009", "M00010", "M00011"};
    const std::size_t sizes[] = {50, 50, 50, 50, 17};
    std::int32_t j = 0;
    for (std::size_t d = 6; d < 11; ++d) {
        SCOPED_TRACE(tables[d].tag);
        EXPECT_EQ(tables[d].tag, tags[d - 6]);
        ASSERT_EQ(tables[d].rows.size(), sizes[d - 6]);
        // The first and the last routine of each driver.
        EXPECT_EQ(tables[d].rows.front().routine, routines[2 * (d - 6)]);
        EXPECT_EQ(tables[d].rows.back().routine, routines[2 * (d - 6) + 1]);
        for (const StatementRow& r : tables[d].rows) {
            EXPECT_EQ(r.kind, StatementKind::formula);
            EXPECT_EQ(r.number, 972 + 2 * j);
            EXPECT_EQ(r.written, 174 + j);
            char name[16];
            std::snprintf(name, sizeof name, "C%05d", static_cast<int>(174 + j));
            EXPECT_EQ(r.name, name);
            ASSERT_FALSE(r.arrays.empty());
            // Only coefficients computed before it, in increasing number.
            EXPECT_LT(r.arrays.back(), r.written);
            EXPECT_TRUE(std::is_sorted(r.arrays.begin(), r.arrays.end()));
            ++j;
        }
    }
    EXPECT_EQ(j, 217);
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
