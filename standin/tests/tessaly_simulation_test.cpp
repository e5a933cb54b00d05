// tessaly's simulation tables beside its statement part: the totals
// the drivers give (260 variables, 232 equations, 952 submatrices in 18
// drivers, 571 of them in m00012 to m00022), the statuses and classes, the
// backsolve equations on the free equation numbers, and statement numbers
// rising with the equation number.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"
#include "standin/tests/support/refeval.hpp"

namespace {

standin::Manifest tessalySimulation()
{
    const std::string dir = std::string(ZV_MANIFEST_DIR) + "/tessaly";
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(dir, m, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    return m;
}

TEST(TessalySimulation, VariablesEquationsAndSubmatrices)
{
    const standin::Manifest m = tessalySimulation();
    std::map<char, int> status;
    for (const auto& v : m.variables) {
        ++status[v.status];
        EXPECT_NE(v.cls, 'X') << v.vcno;
        EXPECT_LE(v.name.size(), 15U) << v.vcno;
    }
    EXPECT_EQ(m.variables.size(), 260U);
    EXPECT_EQ(status['c'], 194);
    EXPECT_EQ(status['b'], 60);
    EXPECT_EQ(status['o'], 6);

    // The backsolve equations take the equation numbers the drivers leave
    // free, so that the statement numbers rise over all 232.
    std::map<char, int> kinds;
    std::int32_t last = 0;
    for (const auto& e : m.equations) {
        ++kinds[e.status];
        EXPECT_GT(e.ig, last) << e.eqno;
        last = e.ig;
        if (e.status == 'b') {
            ASSERT_GE(e.backsolved, 1);
            const auto& v = m.variables.at(static_cast<std::size_t>(e.backsolved - 1));
            EXPECT_EQ(v.status, 'b') << e.eqno;
            EXPECT_EQ(e.args, v.args) << e.eqno;
        }
    }
    EXPECT_EQ(m.equations.size(), 232U);
    EXPECT_EQ(kinds['c'], 172);
    EXPECT_EQ(kinds['b'], 60);

    struct Totals {
        int all = 0, routines = 0, factors = 0;
    };
    std::map<std::string, Totals> drivers;
    Totals early;
    for (const auto& s : m.submatrices) {
        Totals& t = drivers[s.driver];
        ++t.all;
        t.routines += s.simple ? 0 : 1;
        t.factors += s.simple && !s.arrays.empty() ? 1 : 0;
        if (s.driver <= "M00022") {
            ++early.all;
            early.routines += s.simple ? 0 : 1;
            early.factors += s.simple && !s.arrays.empty() ? 1 : 0;
        }
        // The routine's tag is its submatrix number, S00372 the first.
        if (!s.simple) {
            EXPECT_EQ(std::stoi(s.tag.substr(1)), 371 + s.subm) << s.subm;
        }
    }
    EXPECT_EQ(m.submatrices.size(), 952U);
    EXPECT_EQ(drivers.size(), 18U);
    EXPECT_EQ(early.all, 571);
    EXPECT_EQ(early.routines, 263);
    EXPECT_EQ(early.factors, 205);
    const std::map<std::string, std::pair<int, int>> table = {
        {"M00012", {52, 15}}, {"M00013", {53, 34}}, {"M00014", {51, 23}}, {"M00015", {51, 30}},
        {"M00016", {53, 23}}, {"M00017", {51, 10}}, {"M00018", {58, 44}}, {"M00019", {50, 13}},
        {"M00020", {51, 23}}, {"M00021", {50, 25}}, {"M00022", {51, 23}}};
    for (const auto& [driver, counts] : table) {
        EXPECT_EQ(drivers[driver].all, counts.first) << driver;
        EXPECT_EQ(drivers[driver].routines, counts.second) << driver;
    }
}

}  // namespace
