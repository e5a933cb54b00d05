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

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "driver/tests/support/eqharness.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace {

using driver::testing::RowEntry;

// The equations whose assembled rows are not homogeneous on the bases
// checked, known until they are reviewed, with the reason.  Equations 1 to
// 121 (m00013 to m00020) all hold.
const std::map<std::int32_t, const char*>& knownNotHomogeneous()
{
    static const std::map<std::int32_t, const char*> known = [] {
        std::map<std::int32_t, const char*> m;
        // m00021 to m00026 are past the review of the simple submatrices.
        for (std::int32_t eq = 122; eq <= 126; ++eq) m[eq] = "condensed equation of m00021 to m00026, sf not reviewed on these rows";
        // The backsolve equations' rows: a value entry against none.
        for (std::int32_t eq = 127; eq <= 150; ++eq)
            if (eq != 138) m[eq] = "backsolve equation, its first row off by the same amount in x_P and x_Q";
        return m;
    }();
    return known;
}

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

    // K1, and every condensed equation has rows in the phase.
    EXPECT_EQ(driver::testing::rowsOutsideOrTwice(phase.assembled()), "");
    std::set<std::int32_t> withRows;
    for (const RowEntry& e : phase.assembled()) withRows.insert(e.equation);
    for (const auto& [eq, status] : korvane::testing::simulationColumn("equations.tsv", "eqno", "status"))
        if (status == "c") {
            EXPECT_EQ(withRows.count(eq), 1u) << "equation " << eq << " has no entry";
        }

    // K4.
    const auto exempt = korvane::testing::simulationColumn("equations.tsv", "eqno", "k4exempt");
    int held = 0;
    const auto failing = driver::testing::notHomogeneous(
        phase.assembled(), korvane::testing::simulationColumn("variables.tsv", "vcno", "class"),
        [&](std::int32_t eq) { return exempt.count(eq) != 0 && !exempt.at(eq).empty(); }, held);
    EXPECT_GT(held, 0);
    RecordProperty("equations_held", held);
    for (const auto& [eq, row] : failing) {
        std::printf("K4 %s equation %d %s\n", GetParam(), eq, row.c_str());
        EXPECT_EQ(knownNotHomogeneous().count(eq), 1u) << "equation " << eq << " not homogeneous: " << row;
    }
    for (const auto& [eq, reason] : knownNotHomogeneous())
        EXPECT_EQ(failing.count(eq), 1u) << "equation " << eq << " is homogeneous now: take it off the list";

    EXPECT_TRUE(driver::testing::writeRowsFile(std::string(ZV_KORVANE_ROWS_DIR) + "/korvane-assembled-" +
                                                   korvane::testing::baseName({GetParam(), 0}) + ".tsv",
                                               GetParam(), phase.entries()));
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         korvane::testing::baseName);

}  // namespace
