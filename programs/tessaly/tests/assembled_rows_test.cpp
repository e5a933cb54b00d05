// tessaly's assembled rows: the real equation phase of the drivers built
// (m00012 to m00022, 106 equations) on the simulating pair written from
// the staged manifest, after the statement passes, read back from the
// nonzero arrays, routine and simple submatrices together, and checked per
// equation: no entry outside its equation's rows or its variable's columns
// and no cell given twice (K1), and every row homogeneous in the prices
// and values (x_P) and in the quantities and values (x_Q) as the classes
// of variables.tsv say (K4; an equation whose simple submatrices are not
// all reviewed is only reported).  The equations of drivers not built yet
// have no rows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace {

using driver::testing::RowEntry;

// The equations whose rows are not homogeneous on the bases checked with
// every simple submatrix of theirs reviewed, and why.  An equation with a
// simple submatrix whose "sf" record is not reviewed yet is only reported:
// its signs are still the derivation's.
const std::map<std::int32_t, const char*>& knownNotHomogeneous()
{
    static const std::map<std::int32_t, const char*> known = {
        // x170 and x171 are ordinary changes of a value (class V): a rise of
        // 1% in every price and value moves the balance by 1% of its level,
        // not by 1, so the row sums to 1 - (VXW - VIW)/100.
        {134, "tradebal_i: an ordinary change of the trade balance is not homogeneous"},
        {135, "tradebalance: an ordinary change of the trade balance is not homogeneous"},
    };
    return known;
}

// The equations of the staged manifest with a simple submatrix whose
// "sf" record is not reviewed.
std::set<std::int32_t> underReview(const std::string& manifest)
{
    const auto equationOf = [&] {
        std::map<std::int32_t, std::int32_t> out;
        const auto form = driver::testing::tableColumn(manifest + "/beqs.tsv", "subm", "form");
        for (const auto& [subm, eq] : driver::testing::tableColumn(manifest + "/beqs.tsv", "subm", "equation"))
            if (form.count(subm) != 0 && form.at(subm) == "simple") out[subm] = std::stoi(eq);
        return out;
    }();
    std::set<std::int32_t> out;
    for (const auto& [subm, state] : driver::testing::tableColumn(manifest + "/sf.tsv", "subm", "state"))
        if (state != "reviewed" && equationOf.count(subm) != 0) out.insert(equationOf.at(subm));
    return out;
}

const std::vector<const driver::EquationDriver*>& builtDrivers()
{
    static const std::vector<const driver::EquationDriver*> all = {
        &tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
        &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
        &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table()};
    return all;
}

class TessalyAssembledRows : public tessaly::testing::EquationPhaseTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(TessalyAssembledRows, StayInTheirBlocksOnceAndAreHomogeneous)
{
    driver::testing::EquationPhase phase(builtDrivers(), tessaly::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    ASSERT_FALSE(phase.assembled().empty());
    EXPECT_EQ(static_cast<std::int32_t>(phase.assembled().size()), phase.nonzeros());

    // K1, and each of the 106 equations of the drivers has rows.
    EXPECT_EQ(driver::testing::rowsOutsideOrTwice(phase.assembled()), "");
    std::set<std::int32_t> withRows, stated;
    for (const RowEntry& e : phase.assembled()) withRows.insert(e.equation);
    for (const driver::EquationDriver* d : builtDrivers())
        for (const driver::EquationRow& r : d->rows)
            if (r.kind == driver::EquationRowKind::equation) stated.insert(r.number);
    EXPECT_EQ(stated.size(), 106u);
    for (const std::int32_t eq : stated) EXPECT_EQ(withRows.count(eq), 1u) << "equation " << eq << " has no entry";
    for (const std::int32_t eq : withRows) EXPECT_EQ(stated.count(eq), 1u) << "equation " << eq << " of no driver";

    // K4.
    const std::string manifest = tessaly::testing::simulatingManifest();
    const auto exempt = driver::testing::tableColumn(manifest + "/equations.tsv", "eqno", "k4exempt");
    int held = 0;
    const auto failing = driver::testing::notHomogeneous(
        phase.assembled(), driver::testing::tableColumn(manifest + "/variables.tsv", "vcno", "class"),
        [&](std::int32_t eq) { return exempt.count(eq) != 0 && !exempt.at(eq).empty(); }, held);
    EXPECT_GT(held, 0);
    RecordProperty("equations_held", held);
    const std::set<std::int32_t> reviewing = underReview(manifest);
    for (const auto& [eq, row] : failing) {
        const bool open = reviewing.count(eq) != 0;
        std::printf("K4 %s equation %d %s%s\n", GetParam(), eq, row.c_str(), open ? " (sf under review)" : "");
        if (!open) {
            EXPECT_EQ(knownNotHomogeneous().count(eq), 1u) << "equation " << eq << " not homogeneous: " << row;
        }
    }
    for (const auto& [eq, reason] : knownNotHomogeneous())
        EXPECT_EQ(failing.count(eq), 1u) << "equation " << eq << " is homogeneous now: take it off the list";
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
