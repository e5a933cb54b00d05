// darnish's driver tables and storage shapes against the model's manifest,
// and the statement totals of the five drivers.
#include "programs/darnish/drivers.hpp"

#include <gtest/gtest.h>

#include <map>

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
    const auto t = driver::testing::tallyStatements(darnish::driverTables());
    EXPECT_EQ(t.repeated, "");
    EXPECT_EQ(t.count, (std::map<StatementKind, int>{{StatementKind::set, 59},
                                                     {StatementKind::subset, 62},
                                                     {StatementKind::declarations, 50},
                                                     {StatementKind::data, 43},
                                                     {StatementKind::formula, 69},
                                                     {StatementKind::setFormula, 1},
                                                     {StatementKind::zeroDivideDefault, 6},
                                                     {StatementKind::rangeCheck, 1}}));
    EXPECT_EQ(*t.subsets.begin(), 1);
    EXPECT_EQ(*t.subsets.rbegin(), 62);
    EXPECT_EQ(t.declaredIn.begin()->first, 1);
    EXPECT_EQ(t.declaredIn.rbegin()->first, 50);
}

}  // namespace
