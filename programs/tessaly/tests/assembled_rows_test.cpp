// tessaly's assembled rows: the real equation phase of the drivers
// m00012 to m00022 (106 equations) on the simulating pair written from
// the manifest, after the statement passes, read back from the
// nonzero arrays, routine and simple submatrices together, and checked per
// equation: no entry outside its equation's rows or its variable's columns
// and no cell given twice (K1), and every row homogeneous in the prices
// and values (x_P) and in the quantities and values (x_Q) as the classes
// of variables.tsv say (K4; the equations the table exempts, k4exempt,
// with the reason, left out).
#include <gtest/gtest.h>

#include <cstdio>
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
    // Every simple submatrix is reviewed: a row that is not homogeneous is
    // a fault unless the equation table says why (k4exempt).
    for (const auto& [eq, row] : failing)
        ADD_FAILURE() << "equation " << eq << " not homogeneous and not exempt: " << row;
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
