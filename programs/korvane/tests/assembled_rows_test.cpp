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

#include <algorithm>
#include <cmath>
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

// The sector share equations 119 to 124 hold in the prices once their
// ordinary change del_votax_sct is weighted by what it moves under a
// numeraire shock, a hundredth of VOTAX_SCT; the shares' own ordinary
// changes stay 0.  VOTAX_SCT times 100 is the entry of each of 120 to
// 124 in its share change's column, the row's del_votax_sct column naming
// the element.  Returns the first row that does not hold, else empty.
std::string shareRowsUnweighted(const std::vector<RowEntry>& assembled, const std::map<std::int32_t, std::string>& names,
                                const std::map<std::int32_t, std::string>& classes)
{
    const auto var = [&](const char* name) {
        for (const auto& [v, n] : names)
            if (n == name) return v;
        return std::int32_t{-1};
    };
    const std::int32_t votaxChange = var("del_votax_sct");
    std::set<std::int32_t> shareChanges;
    for (const char* n : {"del_shrland_sct", "del_shrunsk_sct", "del_shrskil_sct", "del_shrcap_sct", "del_shrint_sct"})
        shareChanges.insert(var(n));
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<RowEntry>> rows;
    for (const RowEntry& e : assembled)
        if (e.equation >= 119 && e.equation <= 124) rows[{e.equation, e.row}].push_back(e);
    std::map<std::int32_t, double> votax;   // by component of del_votax_sct
    for (const auto& [key, entries] : rows) {
        std::int32_t component = 0;
        double level = 0.0;
        for (const RowEntry& e : entries) {
            if (e.variable == votaxChange) component = e.component;
            if (shareChanges.count(e.variable) != 0) level = e.value / 100.0;
        }
        if (component != 0 && level != 0.0) votax[component] = level;
    }
    for (const auto& [key, entries] : rows) {
        double sum = 0.0, largest = 0.0;
        for (const RowEntry& e : entries) {
            largest = std::max(largest, static_cast<double>(std::fabs(e.value)));
            const auto c = classes.find(e.variable);
            if (e.variable == votaxChange) {
                if (votax.count(e.component) == 0) return "no level of del_votax_sct " + std::to_string(e.component);
                sum += e.value * votax.at(e.component) / 100.0;
            } else if (c != classes.end() && c->second == "P") {
                sum += e.value;
            }
        }
        if (std::fabs(sum) > 1e-5 * std::max(largest, 1.0))
            return "equation " + std::to_string(key.first) + " row " + std::to_string(key.second) + ": " +
                   std::to_string(sum) + " against " + std::to_string(largest);
    }
    return rows.empty() ? "no rows of 119 to 124" : "";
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
    // Every equation holds, c_po_tax_sct (117) and the group shares' (126
    // to 137) among them: their rows take the exact linearisations of
    // PO_TAX_SCT and SHR_GCT1 to 12 (docs/MODEL-NOTES.md).
    for (const auto& [eq, row] : failing) ADD_FAILURE() << "equation " << eq << " not homogeneous: " << row;
    EXPECT_EQ(exempt.count(117) != 0 ? exempt.at(117) : std::string(), "");
    EXPECT_EQ(shareRowsUnweighted(phase.assembled(), korvane::testing::simulationColumn("variables.tsv", "vcno", "name"),
                                  korvane::testing::simulationColumn("variables.tsv", "vcno", "class")),
              "");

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
