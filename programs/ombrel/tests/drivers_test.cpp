// ombrel's driver tables and storage shapes against the model's manifest,
// and the statement totals of the eight drivers.
#include "programs/ombrel/drivers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/genmanifest.hpp"
#include "programs/ombrel/storage.hpp"

namespace {

using driver::StatementKind;
using driver::ZeroDivideTarget;

TEST(OmbrelDrivers, TablesAndShapesMatchTheManifest)
{
    EXPECT_EQ(driver::testing::compareDriverTables(ombrel::driverTables(), ZV_OMBREL_MANIFEST), "");
    EXPECT_EQ(driver::testing::compareShapes(ombrel::shapeTable(), ZV_OMBREL_MANIFEST), "");
}

TEST(OmbrelDrivers, StatementTotalsEveryNumberOnceAndDeclarationsByDriver)
{
    std::map<StatementKind, int> count;
    std::set<std::int32_t> subsets, igs;
    std::map<std::int32_t, int> declaredIn;   // CSNO -> driver 1..8
    int driverNo = 0;
    for (const auto& d : ombrel::driverTables()) {
        ++driverNo;
        for (const auto& row : d.rows) {
            ++count[row.kind];
            switch (row.kind) {
            case StatementKind::subset: EXPECT_TRUE(subsets.insert(row.number).second) << row.number; break;
            case StatementKind::declarations:
                --count[row.kind];
                for (auto c : row.csnos) {
                    ++count[row.kind];
                    EXPECT_TRUE(declaredIn.emplace(c, driverNo).second) << c;
                }
                break;
            case StatementKind::formula: EXPECT_TRUE(igs.insert(row.number).second) << row.number; break;
            default: break;
            }
        }
    }
    EXPECT_EQ(count[StatementKind::set], 62);
    EXPECT_EQ(count[StatementKind::subset], 74);
    EXPECT_EQ(count[StatementKind::declarations], 99);
    EXPECT_EQ(count[StatementKind::data], 68);
    EXPECT_EQ(count[StatementKind::formula], 171);
    EXPECT_EQ(count[StatementKind::setFormula], 0);
    EXPECT_EQ(count[StatementKind::zeroDivideDefault], 4);
    EXPECT_EQ(count[StatementKind::rangeCheck], 1);
    EXPECT_EQ(*subsets.begin(), 1);
    EXPECT_EQ(*subsets.rbegin(), 74);
    ASSERT_EQ(declaredIn.size(), 99u);
    std::vector<std::int32_t> notFirst;
    for (const auto& [csno, d] : declaredIn)
        if (d != 1) notFirst.push_back(csno * 10 + d);
    // CSNO 65 and 66 in m00003; 64 and 78 to 99 in m00004.
    std::vector<std::int32_t> expected{653, 663, 644};
    for (std::int32_t c = 78; c <= 99; ++c) expected.push_back(c * 10 + 4);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notFirst, expected);
}

// The zero-divide defaults in force at each dividing formula decide its
// results: 0 and 0 for SUFFICIENCY, then zdzval 1 for the rates.
TEST(OmbrelDrivers, ZeroDivideDefaultsStandWhereTheyAreDue)
{
    struct Seen {
        std::string driver;
        ZeroDivideTarget target;
        float value;
        std::int32_t nextIg;
    };
    std::vector<Seen> seen;
    for (const auto& d : ombrel::driverTables())
        for (std::size_t i = 0; i < d.rows.size(); ++i) {
            if (d.rows[i].kind != StatementKind::zeroDivideDefault) continue;
            std::int32_t next = 0;
            for (std::size_t j = i + 1; j < d.rows.size() && next == 0; ++j)
                if (d.rows[j].kind == StatementKind::formula) next = d.rows[j].number;
            seen.push_back({std::string(d.tag), d.rows[i].target, d.rows[i].value, next});
        }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].driver, "M00003");
    EXPECT_EQ(seen[0].target, ZeroDivideTarget::zeroByZero);
    EXPECT_EQ(seen[0].value, 0.0f);
    EXPECT_EQ(seen[1].target, ZeroDivideTarget::nonzeroByZero);
    EXPECT_EQ(seen[1].value, 0.0f);
    EXPECT_EQ(seen[1].nextIg, 164);   // SUFFICIENCY
    EXPECT_EQ(seen[2].driver, "M00003");
    EXPECT_EQ(seen[2].target, ZeroDivideTarget::zeroByZero);
    EXPECT_EQ(seen[2].value, 1.0f);
    EXPECT_EQ(seen[2].nextIg, 212);   // RTO
    EXPECT_EQ(seen[3].driver, "M00004");
    EXPECT_EQ(seen[3].target, ZeroDivideTarget::zeroByZero);
    EXPECT_EQ(seen[3].value, 1.0f);
    // The range check of c00013 closes the last driver.
    const auto& last = ombrel::driverTables()[7].rows;
    EXPECT_EQ(last.back().kind, StatementKind::rangeCheck);
    EXPECT_EQ(last.back().number, 13);
}

}  // namespace
