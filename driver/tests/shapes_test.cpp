// The two instances of the simulating template: their identity values and
// where each group of drivers starts and ends, and the groups a shape lays
// out from a program's numbered drivers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/shapes.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace {

using driver::DriverGroup;

TEST(ProgramInstances, IdentityValuesAndDriverNumbers)
{
    struct Case {
        const driver::ProgramInstance& instance;
        const char* name;
        const char* stamp;
        const char* creation;
        // first and last driver of each group, in call order
        std::vector<std::int32_t> bounds;
    };
    const Case cases[] = {
        {driver::korvaneInstance(), "korvane", "<korvane 20-MAY-2014 (a QUENDIL-generated program)>",
         "at 11:32:05 on 20-MAY-2014", {1, 7, 8, 12, 13, 26, 27, 27, 28, 30}},
        {driver::tessalyInstance(), "tessaly", "<tessaly 20-MAY-2014 (a QUENDIL-generated program)>",
         "at 11:35:22 on 20-MAY-2014", {1, 6, 7, 11, 12, 29, 30, 32, 33, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.instance.identity, nullptr);
        EXPECT_EQ(c.instance.identity->name, c.name);
        EXPECT_EQ(c.instance.identity->identity, services::padded(c.stamp, 70));
        EXPECT_EQ(c.instance.identity->creation, services::padded(c.creation, 40));
        std::vector<std::int32_t> bounds;
        for (DriverGroup g : {DriverGroup::first, DriverGroup::second, DriverGroup::equations, DriverGroup::backsolves,
                              DriverGroup::updates}) {
            bounds.push_back(driver::firstDriverOf(c.instance.shape, g));
            bounds.push_back(driver::lastDriverOf(c.instance.shape, g));
        }
        EXPECT_EQ(bounds, c.bounds);
    }
    EXPECT_EQ(driver::tessalyInstance().shape.drivers(), 34);
    EXPECT_EQ(driver::driverTag(7), "M00007");
    EXPECT_EQ(driver::driverTag(34), "M00034");
}

// Each driver lands in its group under its tag, the statement drivers
// split at the second shock place; a driver not given stops the pass with
// an internal error naming it, and one given outside its group is listed.
TEST(ShapedGroups, LaysOutTheNumberedDriversByGroup)
{
    std::vector<std::string> called;
    driver::NumberedDrivers d;
    for (std::int32_t n = 1; n <= 11; ++n)
        d.statements[n] = [&called, n](driver::PassArguments&, services::ErrMsg&) {
            called.push_back(driver::driverTag(n));
        };
    for (std::int32_t n = 12; n <= 29; ++n) d.equations[n] = [](driver::EquationArguments&, services::ErrMsg&) {};
    d.backsolves[30] = d.backsolves[32] = [](driver::BacksolveArguments&, services::ErrMsg&) {};
    d.updates[33] = d.updates[34] = [](driver::UpdateArguments&, services::ErrMsg&) {};
    d.updates[35] = d.updates[33];   // beyond the shape
    d.equations[5] = d.equations[12];   // a statement driver's number
    const driver::ShapedGroups shaped(driver::kTessalyShape, d);
    const driver::DriverGroups& g = shaped.groups();
    EXPECT_EQ(driver::shapeOf(g), driver::kTessalyShape);
    EXPECT_EQ(g.first.back().tag, "M00006");
    EXPECT_EQ(g.second.front().tag, "M00007");
    EXPECT_EQ(g.second.back().tag, "M00011");
    EXPECT_EQ(g.equations.front().tag, "M00012");
    EXPECT_EQ(g.backsolves[1].tag, "M00031");
    EXPECT_EQ(g.updates.back().tag, "M00034");
    EXPECT_EQ(shaped.misplaced(), (std::vector<std::int32_t>{5, 35}));

    driver::PassArguments pass;
    services::ErrMsg err;
    for (const auto& e : g.second) e.run(pass, err);
    EXPECT_EQ(called, (std::vector<std::string>{"M00007", "M00008", "M00009", "M00010", "M00011"}));
    driver::BacksolveArguments bs;
    g.backsolves[0].run(bs, err);
    EXPECT_FALSE(err.isError());
    g.backsolves[1].run(bs, err);
    EXPECT_EQ(err.trimmed(), "E-Driver M00031 is not built");
}

}  // namespace
