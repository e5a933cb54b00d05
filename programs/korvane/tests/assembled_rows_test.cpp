// korvane's assembled rows: the real equation phase (every equation driver
// on the simulating pair, after the statement passes) read back from the
// nonzero arrays, routine and simple submatrices together, and checked per
// equation: no entry outside its equation's rows or its variable's columns
// and no cell given twice (K1), and every row homogeneous in the prices
// and values (x_P) and in the quantities and values (x_Q) as the classes
// of variables.tsv say, the equations with a k4exempt reason in
// equations.tsv passed over (K4).  The rows file of each base is written
// beside the tests for the sign review.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "driver/tests/support/eqharness.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::RowEntry;

// The equations whose assembled rows are not homogeneous on the bases
// checked, known until they are reviewed: the condensed equations of
// m00021 to m00026 (122 to 126) and the backsolve equations 127 to 150
// but 138, each in its first row with x_P and x_Q off by the same amount
// (a value-class entry without its balancing term, or a sign of a simple
// submatrix not yet reviewed against these rows).  Equations 1 to 121
// (m00013 to m00020) all hold.
constexpr std::int32_t kNotHomogeneous[] = {122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135,
                                            136, 137, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150};

class KorvaneAssembledRows : public korvane::testing::EquationPhaseTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(KorvaneAssembledRows, StayInTheirBlocksOnceAndAreHomogeneous)
{
    driver::testing::EquationPhase phase(korvane::testing::builtEquationDrivers(), korvane::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    ASSERT_FALSE(phase.assembled().empty());
    EXPECT_EQ(static_cast<std::int32_t>(phase.assembled().size()), phase.nonzeros());

    // K1: the harness tells an entry by the rows and columns it lies in;
    // one outside every equation's rows or variable's columns has 0.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> cells;
    std::map<std::int32_t, std::set<std::int32_t>> rowsOf;
    for (const RowEntry& e : phase.assembled()) {
        ASSERT_NE(e.equation, 0) << "an entry outside every equation's rows";
        ASSERT_NE(e.variable, 0) << "equation " << e.equation << ": an entry outside every variable's columns";
        EXPECT_NE(e.subm, 0) << "equation " << e.equation << " variable " << e.variable << ": no submatrix";
        EXPECT_TRUE(cells.insert({e.equation, e.row, e.variable, e.component}).second)
            << "equation " << e.equation << " row " << e.row << " variable " << e.variable << " component "
            << e.component << " given twice";
        rowsOf[e.equation].insert(e.row);
    }
    // Every condensed equation has rows in the phase.
    const auto status = korvane::testing::simulationColumn("equations.tsv", "eqno", "status");
    for (const auto& [eq, st] : status)
        if (st == "c") {
            EXPECT_EQ(rowsOf.count(eq), 1u) << "equation " << eq << " has no entry";
        }

    // K4: each row's sums in x_P and x_Q within 1e-5 of its largest entry
    // (or of 1); a row of one entry holds its variable at zero and is
    // passed over.  The equations that fail are listed with their worst
    // row and must be those known (kNotHomogeneous) until they are mended.
    const auto cls = korvane::testing::simulationColumn("variables.tsv", "vcno", "class");
    const auto exempt = korvane::testing::simulationColumn("equations.tsv", "eqno", "k4exempt");
    std::map<std::int32_t, std::map<std::int32_t, std::array<double, 4>>> sums;
    for (const RowEntry& e : phase.assembled()) {
        const std::string c = cls.count(e.variable) != 0 ? cls.at(e.variable) : std::string();
        auto& acc = sums[e.equation][e.row];
        acc[0] += (c == "V" || c == "P") ? e.value : 0.0;
        acc[1] += (c == "V" || c == "Q") ? e.value : 0.0;
        acc[2] = std::max(acc[2], static_cast<double>(std::fabs(e.value)));
        acc[3] += 1.0;
    }
    std::set<std::int32_t> failing;
    int held = 0;
    for (const auto& [eq, rows] : sums) {
        if (exempt.count(eq) != 0 && !exempt.at(eq).empty()) continue;
        ++held;
        for (const auto& [row, acc] : rows) {
            const double tolerance = 1e-5 * std::max(acc[2], 1.0);
            if (acc[3] >= 2.0 && (std::fabs(acc[0]) > tolerance || std::fabs(acc[1]) > tolerance)) {
                if (failing.insert(eq).second)
                    std::printf("K4 equation %d row %d: x_P %g, x_Q %g, largest %g\n", eq, row, acc[0], acc[1], acc[2]);
            }
        }
    }
    std::string list;
    for (const std::int32_t eq : failing) list += std::to_string(eq) + " ";
    RecordProperty("k4_failing", list);
    RecordProperty("equations_held", held);
    EXPECT_GT(held, 0);
    std::set<std::int32_t> known(std::begin(kNotHomogeneous), std::end(kNotHomogeneous));
    EXPECT_EQ(failing, known) << "not homogeneous: " << list;

    EXPECT_TRUE(driver::testing::writeRowsFile(std::string(ZV_KORVANE_ROWS_DIR) + "/korvane-assembled-" +
                                                   korvane::testing::baseName({GetParam(), 0}) + ".tsv",
                                               GetParam(), phase.entries()));
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         korvane::testing::baseName);

}  // namespace
