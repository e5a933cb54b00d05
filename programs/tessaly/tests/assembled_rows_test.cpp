// tessaly's assembled rows: the real equation phase of the drivers
// m00012 to m00029 (172 equations) on the simulating pair written from
// the manifest, after the statement passes, read back from the
// nonzero arrays, routine and simple submatrices together, and checked per
// equation: no entry outside its equation's rows or its variable's columns
// and no cell given twice (K1), and every row homogeneous in the prices
// and values (x_P) and in the quantities and values (x_Q) as the classes
// of variables.tsv say (K4; the equations the table exempts, k4exempt,
// with the reason, left out).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

const std::vector<const driver::EquationDriver*>& builtDrivers()
{
    static const std::vector<const driver::EquationDriver*> all = {
        &tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
        &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
        &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table(), &tessaly::m00023Table(),
        &tessaly::m00024Table(), &tessaly::m00025Table(), &tessaly::m00026Table(), &tessaly::m00027Table(),
        &tessaly::m00028Table(), &tessaly::m00029Table()};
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

    // K1, and each of the 172 equations of the drivers has rows.
    EXPECT_EQ(driver::testing::rowsOutsideOrTwice(phase.assembled()), "");
    std::set<std::int32_t> withRows, stated;
    for (const RowEntry& e : phase.assembled()) withRows.insert(e.equation);
    for (const driver::EquationDriver* d : builtDrivers())
        for (const driver::EquationRow& r : d->rows)
            if (r.kind == driver::EquationRowKind::equation) stated.insert(r.number);
    EXPECT_EQ(stated.size(), 172u);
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

    // The equations exempt because they define or take an ordinary change of
    // a value (a balance, a tax revenue, a subsidy) still hold this much: a
    // value is a price times a quantity, so a uniform 1% rise of the prices
    // and one of the quantities move that change alike, and each row's price
    // terms (P) sum to its quantity terms (Q). A price or quantity term of the
    // wrong sign breaks it.
    const auto classes = driver::testing::tableColumn(manifest + "/variables.tsv", "vcno", "class");
    std::map<std::pair<std::int32_t, std::int32_t>, std::array<double, 3>> sums;  // P, Q, largest
    for (const RowEntry& e : phase.assembled()) {
        const auto reason = exempt.find(e.equation);
        if (reason == exempt.end() || reason->second.find("ordinary change") == std::string::npos) continue;
        const auto c = classes.find(e.variable);
        auto& acc = sums[{e.equation, e.row}];
        if (c != classes.end() && c->second == "P") acc[0] += e.value;
        if (c != classes.end() && c->second == "Q") acc[1] += e.value;
        acc[2] = std::max(acc[2], std::fabs(static_cast<double>(e.value)));
    }
    std::set<std::int32_t> ordinaryHeld;
    for (const auto& [key, acc] : sums) {
        ordinaryHeld.insert(key.first);
        EXPECT_LE(std::fabs(acc[0] - acc[1]), 1e-5 * std::max(acc[2], 1.0))
            << "equation " << key.first << " row " << key.second << ": price terms " << acc[0]
            << ", quantity terms " << acc[1];
    }
    EXPECT_EQ(ordinaryHeld.size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyAssembledRows, ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
