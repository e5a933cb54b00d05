// ombrel's driver tables and storage shapes against the model's manifest,
// and the statement totals of the eight drivers.
#include "programs/ombrel/drivers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
    const auto t = driver::testing::tallyStatements(ombrel::driverTables());
    EXPECT_EQ(t.repeated, "");
    // The whole map is compared, so a kind that is missing or extra fails just as a wrong count
    // does. The 99 declarations match the coefficients, and the 171 formulas match the routines.
    EXPECT_EQ(t.count, (std::map<StatementKind, int>{{StatementKind::set, 62},
                                                     {StatementKind::subset, 74},
                                                     {StatementKind::declarations, 99},
                                                     {StatementKind::data, 68},
                                                     {StatementKind::formula, 171},
                                                     {StatementKind::zeroDivideDefault, 4},
                                                     {StatementKind::rangeCheck, 1}}));
    // With 74 different subset numbers, a lowest of 1 and a highest of 74 leave no room for a gap.
    EXPECT_EQ(*t.subsets.begin(), 1);
    EXPECT_EQ(*t.subsets.rbegin(), 74);
    ASSERT_EQ(t.declaredIn.size(), 99u);
    std::vector<std::int32_t> notFirst;
    // Number and driver are packed into one integer, so coefficient 65 declared in driver 3
    // becomes 653. This stays unambiguous while driver numbers have one digit, as the eight here
    // do.
    for (const auto& [csno, d] : t.declaredIn)
        if (d != 1) notFirst.push_back(csno * 10 + d);
    // CSNO 65 and 66 in m00003; 64 and 78 to 99 in m00004.
    std::vector<std::int32_t> expected{653, 663, 644};
    for (std::int32_t c = 78; c <= 99; ++c) expected.push_back(c * 10 + 4);
    // The literals above are not in rising order, 644 coming after 663, whereas notFirst is
    // expected in rising order of coefficient.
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
            // The search stops at the first formula after the default and stays within the same
            // driver; next remains 0 when that driver has no later formula.
            for (std::size_t j = i + 1; j < d.rows.size() && next == 0; ++j)
                if (d.rows[j].kind == StatementKind::formula) next = d.rows[j].number;
            seen.push_back({std::string(d.tag), d.rows[i].target, d.rows[i].value, next});
        }
    // An assertion that ends the test, because the lines below index seen[0] to seen[3] directly.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].driver, "M00003");
    EXPECT_EQ(seen[0].target, ZeroDivideTarget::zeroByZero);
    EXPECT_EQ(seen[0].value, 0.0f);
    EXPECT_EQ(seen[1].target, ZeroDivideTarget::nonzeroByZero);
    EXPECT_EQ(seen[1].value, 0.0f);
    // This is the statement number of the formula, not its routine number: SUFFICIENCY is routine
    // 51 in the reference test.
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
