// The toys' compiled tables against their manifests: coefficient shapes,
// the reads-and-formulas driver, the update arrays (the coefficients marked
// updated) and the variables' value arrays (every condensed and backsolved
// variable, over its argument sets).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/tests/support/genmanifest.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/toysim/toysim.hpp"

namespace {

using toysim::Toy;

struct ToyCase {
    Toy toy;
    const char* manifest;
};
// The manifest's name, so that the test keeps its name from build to build.
void PrintTo(const ToyCase& c, std::ostream* os) { *os << c.manifest; }

class ToyTables : public ::testing::TestWithParam<ToyCase> {};

TEST_P(ToyTables, MatchTheManifest)
{
    const ToyCase& c = GetParam();
    const std::string dir = c.manifest;
    EXPECT_EQ(driver::testing::compareShapes(toysim::shapeTable(), dir), "");
    EXPECT_EQ(driver::testing::compareDriverTables(toysim::driverTables(c.toy), dir), "");
    EXPECT_EQ(driver::testing::compareDriverGroups(toysim::driverGroups(c.toy), dir), "");

    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(dir, m, err);
    ASSERT_OK(err);
    EXPECT_EQ(m.program.name, toysim::identity(c.toy).name);
    EXPECT_EQ(services::padded(m.program.identity, 70), toysim::identity(c.toy).identity);

    std::vector<std::int32_t> updated, rows;
    for (const auto& coefficient : m.coefficients)
        if (coefficient.updated) updated.push_back(coefficient.csno);
    for (const auto& r : toysim::updateTable()) rows.push_back(r.csno);
    EXPECT_EQ(rows, updated);

    ASSERT_EQ(toysim::variableTable().size(), m.variables.size());
    for (std::size_t k = 0; k < m.variables.size(); ++k) {
        const auto& v = m.variables[k];
        const auto& s = toysim::variableTable()[k];
        EXPECT_EQ(s.csno, v.vcno);
        ASSERT_EQ(static_cast<std::size_t>(s.rank), v.args.size()) << v.name;
        for (std::size_t d = 0; d < v.args.size(); ++d) EXPECT_EQ(s.extents[d].set, v.args[d]) << v.name;
    }

    // E_x's factor is the coefficient the manifest passes to submatrix 2.
    ASSERT_GE(m.submatrices.size(), 2u);
    ASSERT_EQ(m.submatrices[1].arrays.size(), 1u);
    EXPECT_EQ(m.submatrices[1].arrays[0], toysim::factorOf(c.toy));
}

INSTANTIATE_TEST_SUITE_P(Toys, ToyTables,
                         ::testing::Values(ToyCase{Toy::sim, ZV_TOYSIM_MANIFEST}, ToyCase{Toy::simu, ZV_TOYSIMU_MANIFEST}),
                         [](const auto& info) { return info.param.toy == Toy::sim ? "toysim" : "toysimu"; });

TEST(ToyDescriptor, IsOfTheSimulatingKindWithOneDriverPerGroup)
{
    for (const Toy toy : {Toy::sim, Toy::simu}) {
        const driver::ProgramDescriptor p = toysim::descriptor(toy);
        EXPECT_EQ(p.kind, driver::ProgramKind::simulating);
        EXPECT_EQ(p.name, toysim::identity(toy).name);
        ASSERT_NE(p.identity, nullptr);
        EXPECT_EQ(p.identity->identity.size(), 70u);
        EXPECT_EQ(p.groups.first.size(), 1u);
        EXPECT_TRUE(p.groups.second.empty());
        ASSERT_EQ(p.groups.equations.size(), 1u);
        EXPECT_EQ(p.groups.equations[0].tag, "EQDRV");
        ASSERT_EQ(p.groups.backsolves.size(), 1u);
        EXPECT_EQ(p.groups.backsolves[0].tag, "BSDRV");
        ASSERT_EQ(p.groups.updates.size(), 1u);
        EXPECT_EQ(p.groups.updates[0].tag, "UPDRV");
        EXPECT_NE(p.storage.allocateUpdates, nullptr);
        EXPECT_NE(p.storage.allocateVariables, nullptr);
        EXPECT_TRUE(p.procedures.ssutp);
        EXPECT_TRUE(p.procedures.ssvtp);
    }
}

}  // namespace
