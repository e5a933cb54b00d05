// darnish's driver tables and storage shapes against the model's manifest,
// and the statement totals of the five drivers.
#include "programs/darnish/drivers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "driver/tests/support/genmanifest.hpp"
#include "programs/darnish/storage.hpp"

namespace {

using driver::StatementKind;

TEST(DarnishDrivers, TablesAndShapesMatchTheManifest)
{
    EXPECT_EQ(driver::testing::compareDriverTables(darnish::driverTables(), ZV_DARNISH_MANIFEST), "");
    EXPECT_EQ(driver::testing::compareShapes(darnish::shapeTable(), ZV_DARNISH_MANIFEST), "");
}

TEST(DarnishDrivers, StatementTotalsAndEveryNumberOnce)
{
    std::map<StatementKind, int> count;
    std::set<std::int32_t> subsets, declared, igs;
    for (const auto& d : darnish::driverTables())
        for (const auto& row : d.rows) {
            ++count[row.kind];
            switch (row.kind) {
                case StatementKind::subset: EXPECT_TRUE(subsets.insert(row.number).second) << row.number; break;
                case StatementKind::declarations:
                    --count[row.kind];
                    for (auto c : row.csnos) {
                        ++count[row.kind];
                        EXPECT_TRUE(declared.insert(c).second) << c;
                    }
                    break;
                case StatementKind::formula:
                case StatementKind::setFormula: EXPECT_TRUE(igs.insert(row.number).second) << row.number; break;
                default: break;
            }
        }
    EXPECT_EQ(count[StatementKind::set], 59);
    EXPECT_EQ(count[StatementKind::subset], 62);
    EXPECT_EQ(count[StatementKind::declarations], 50);
    EXPECT_EQ(count[StatementKind::data], 43);
    EXPECT_EQ(count[StatementKind::formula], 69);
    EXPECT_EQ(count[StatementKind::setFormula], 1);
    EXPECT_EQ(count[StatementKind::zeroDivideDefault], 6);
    EXPECT_EQ(count[StatementKind::rangeCheck], 1);
    EXPECT_EQ(*subsets.begin(), 1);
    EXPECT_EQ(*subsets.rbegin(), 62);
    EXPECT_EQ(*declared.begin(), 1);
    EXPECT_EQ(*declared.rbegin(), 50);
}

}  // namespace
