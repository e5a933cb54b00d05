// korvane's assembled rows: the real equation phase (every equation driver
// on the simulating pair, after the statement passes) read back from the
// nonzero arrays, routine and simple submatrices together, and checked per
// equation: no entry outside its equation's rows or its variable's columns
// and no cell given twice (K1), and every row homogeneous in the prices
// and values (x_P) and in the quantities and values (x_Q) as the classes
// of variables.tsv say, the equations with a k4exempt reason in
// equations.tsv passed over (K4), and the rows matched one to one with
// the columns with every column endogenous (K2).  The rows file of each base is written
// beside the tests for the sign review.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/closurecount.hpp"

namespace {

using driver::testing::RowEntry;

// The equations whose assembled rows are not homogeneous on the bases
// checked, known until they are reviewed, with the reason.  Equations 1 to
// 121 (m00013 to m00020) all hold.
const std::map<std::int32_t, const char*>& knownNotHomogeneous()
{
    static const std::map<std::int32_t, const char*> known = [] {
        std::map<std::int32_t, const char*> m;
        // The o_power equations of m00021 to m00026 (all but 138): each off
        // in its first row by the same amount in x_P and x_Q; the review of
        // the simple submatrices and the classes stopped at m00020.
        for (std::int32_t eq = 122; eq <= 150; ++eq)
            if (eq != 138) m[eq] = "o_power equation of m00021 to m00026, not reviewed against its rows";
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

    // K2 with every column endogenous: the rows of the phase (all of its
    // layout's rows have entries) matched one to one with columns they
    // have entries in.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> rowIndex, columnIndex;
    for (const RowEntry& e : phase.assembled()) {
        rowIndex.emplace(std::pair(e.equation, e.row), static_cast<std::int64_t>(rowIndex.size()));
        columnIndex.emplace(std::pair(e.variable, e.component), static_cast<std::int64_t>(columnIndex.size()));
    }
    EXPECT_EQ(static_cast<std::int64_t>(rowIndex.size()), phase.totalRows()) << "rows without an entry";
    std::vector<std::vector<std::int64_t>> rows(rowIndex.size());
    for (const RowEntry& e : phase.assembled())
        rows[static_cast<std::size_t>(rowIndex.at({e.equation, e.row}))].push_back(
            columnIndex.at({e.variable, e.component}));
    const auto columns = static_cast<std::int64_t>(columnIndex.size());
    standin::RowMatching matching(std::move(rows), columns);
    EXPECT_EQ(matching.extend(std::vector<bool>(static_cast<std::size_t>(columns), true)),
              static_cast<std::int64_t>(rowIndex.size()))
        << "the rows have no perfect matching into the columns";

    EXPECT_TRUE(driver::testing::writeRowsFile(std::string(ZV_KORVANE_ROWS_DIR) + "/korvane-assembled-" +
                                                   korvane::testing::baseName({GetParam(), 0}) + ".tsv",
                                               GetParam(), phase.entries()));
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         korvane::testing::baseName);

}  // namespace
