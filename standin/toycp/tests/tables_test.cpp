// toycp's compiled tables against its manifest: the coefficient shapes,
// the reads-and-formulas driver, the driver groups, the identity, the
// update arrays (XLEV and ELEV) and the variables' value arrays ($del_Comp
// without arguments).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/tests/support/genmanifest.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/toycp/toycp.hpp"

namespace {

// Both sides keep their own order and are compared by position, so reordering a table in toycp
// fails here as surely as changing a number.
TEST(ToyCpTables, MatchTheManifest)
{
    const std::string dir = ZV_TOYCP_MANIFEST;
    EXPECT_EQ(driver::testing::compareShapes(toycp::shapeTable(), dir), "");
    EXPECT_EQ(driver::testing::compareDriverTables(toycp::driverTables(), dir), "");
    EXPECT_EQ(driver::testing::compareDriverGroups(toycp::programDescriptor().groups, dir), "");
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(dir, m, err);
    // Stops the test before a half-read manifest is compared.
    ASSERT_OK(err);
    EXPECT_EQ(m.program.name, toycp::programIdentity().name);
    // The manifest's text is padded to 70 characters, the fixed width the compiled identity has.
    EXPECT_EQ(services::padded(m.program.identity, 70), toycp::programIdentity().identity);
    std::vector<std::int32_t> updated, rows;
    for (const auto& coefficient : m.coefficients)
        if (coefficient.updated) updated.push_back(coefficient.csno);
    for (const auto& r : toycp::updateTable()) rows.push_back(r.csno);
    // The vectors must agree in order too: with coefficients 1 and 2 both marked updated, rows
    // must be 1, 2 and not 2, 1.
    EXPECT_EQ(rows, updated);
    // An ASSERT, since the loop below indexes the compiled table with the manifest's positions.
    ASSERT_EQ(toycp::variableTable().size(), m.variables.size());
    for (std::size_t k = 0; k < m.variables.size(); ++k) {
        const auto& v = m.variables[k];
        const auto& s = toycp::variableTable()[k];
        EXPECT_EQ(s.csno, v.vcno);
        // The rank has to match before its extents are compared; a variable without arguments has
        // rank 0 and skips the inner loop.
        ASSERT_EQ(static_cast<std::size_t>(s.rank), v.args.size()) << v.name;
        for (std::size_t d = 0; d < v.args.size(); ++d) EXPECT_EQ(s.extents[d].set, v.args[d]) << v.name;
    }
    const driver::ProgramDescriptor p = toycp::programDescriptor();
    EXPECT_EQ(p.kind, driver::ProgramKind::simulating);
    EXPECT_TRUE(p.groups.backsolves.empty());
}

}  // namespace
