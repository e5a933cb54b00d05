// tessaly's closure (the Command keys of its manifest) against its
// equations on synthdb's bases: the counts (exogenous = columns - rows, the
// closure tool's, the columns and rows those of the real system) and the
// structure (K2: a perfect matching of the rows with the endogenous
// columns, each row to a column its equation has an entry in), the entries
// those of the real equation phase after the statement passes with zeros
// kept: the structure, not a base's values, decides; and the values (K3:
// the left-hand side at the base's values has full numerical rank).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/lurank.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/closurecount.hpp"
#include "standin/manifest.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::SizedBase;

class TessalyClosureSystem : public tessaly::testing::EquationPhaseTest {
protected:
    // The equation phase of every driver on synthdb's base `variant` (at
    // synthdb's size options `sizes`), then the set sizes, subset mappings
    // and the system's structure it leaves.
    void prepare(const std::string& variant, const std::vector<std::string>& sizes = {})
    {
        services::ErrMsg err;
        standin::loadManifest(tessaly::testing::simulatingManifest(), m_, err);
        ASSERT_OK(err);
        driver::testing::EquationPhase phase(
            {&tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
             &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
             &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table(), &tessaly::m00023Table(),
             &tessaly::m00024Table(), &tessaly::m00025Table(), &tessaly::m00026Table(), &tessaly::m00027Table(),
             &tessaly::m00028Table(), &tessaly::m00029Table()},
            tessaly::storage());
        // Zeros kept: the structure, not the values of a base, decides.
        phase.switches.kzc = true;
        std::string output;
        ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), variant, output, sizes)) << output;
        phase.onPair(tessaly::equationDrivers(), tempPath("pair/tessaly.axs"), tessaly::testing::simulatingManifest());
        std::vector<driver::testing::ProbedPass> passes;
        ASSERT_EQ(run(phase.program(tessaly::testing::statementProgram()),
                      driver::testing::LockstepMode::everyFormulaCarriedOut, passes, {1}),
                  0)
            << terminalText();
        ASSERT_TRUE(phase.ran());
        ASSERT_OK(phase.message());
        const auto& t5 = tables::hsinc5();
        ssz_.assign(m_.sets.size() + 1, 0);
        for (const auto& s : m_.sets) ssz_[static_cast<std::size_t>(s.setno)] = t5.ssz(s.setno);
        maps_.assign(m_.subsets.size() + 1, {});
        ASSERT_FALSE(passes.empty());
        for (const auto& [ss, map] : passes.back().subsets) maps_[static_cast<std::size_t>(ss)] = map;
        // Columns: the condensed variables in order, rows: the condensed
        // equations in order, each by its sets.
        auto size = [&](const std::vector<std::int32_t>& args) {
            std::int64_t n = 1;
            for (const auto a : args) n *= a > 0 ? ssz_[static_cast<std::size_t>(a)] : 1;
            return n;
        };
        columns_ = 0;
        for (const auto& v : m_.variables)
            if (v.status == 'c') {
                columnOf_[v.vcno] = columns_;
                columns_ += size(v.args);
            }
        std::int64_t rows = 0;
        for (const auto& e : m_.equations)
            if (e.status == 'c') {
                rowOf_[e.eqno] = rows;
                rows += size(e.args);
            }
        rows_.assign(static_cast<std::size_t>(rows), {});
        for (const driver::testing::RowEntry& x : phase.assembled()) {
            const auto row = rowOf_.at(x.equation) + x.row - 1;
            const auto col = columnOf_.at(x.variable) + x.component - 1;
            rows_[static_cast<std::size_t>(row)].push_back(col);
            if (x.value != 0.0f) values_[{row, col}] += x.value;
        }
    }

    // The closure of the manifest's Command keys.
    standin::ClosureText closure()
    {
        services::ErrMsg err;
        standin::ClosureText text = standin::parseClosure(m_.program.commandLines, err);
        EXPECT_OK(err);
        EXPECT_TRUE(text.restEndogenous);
        return text;
    }

    // The left-hand side the closure leaves at the base's values, entries
    // by (row, endogenous column) from 1; its order, or 0 with a failure
    // when rows and endogenous columns differ.
    std::int32_t system(driver::testing::LhsEntries& lhs)
    {
        services::ErrMsg err;
        const auto exo = standin::closureColumns(m_, ssz_, maps_, closure(), err);
        EXPECT_OK(err);
        if (err.isError()) return 0;
        std::int32_t n = 0;
        const std::vector<std::int32_t> endo = driver::testing::endogenousNumbers(exo, n);
        EXPECT_EQ(n, static_cast<std::int32_t>(rows_.size()));
        if (n != static_cast<std::int32_t>(rows_.size())) return 0;
        for (const auto& [rc, v] : values_) {
            const std::int32_t col = endo[static_cast<std::size_t>(rc.second)];
            if (col > 0) lhs[{static_cast<std::int32_t>(rc.first) + 1, col}] += v;
        }
        return n;
    }

    standin::Manifest m_;
    std::vector<std::int32_t> ssz_;
    std::vector<std::vector<std::int32_t>> maps_;
    std::map<std::int32_t, std::int64_t> columnOf_, rowOf_;
    std::int64_t columns_ = 0;
    std::vector<std::vector<std::int64_t>> rows_;
    std::map<std::pair<std::int64_t, std::int64_t>, double> values_;  // nonzero entries at the base's values
};

// One base a test: the passes run once in a process's test.
class TessalyClosure : public TessalyClosureSystem, public ::testing::WithParamInterface<const char*> {};

// K2 with every column endogenous: each row matched with a column its
// equation has an entry in (zeros kept), and the system's columns and rows
// those the program counts on the base (its closure check asks for
// columns - rows exogenous).
TEST_P(TessalyClosure, EveryRowMatchesAColumnOfItsEquation)
{
    prepare(GetParam());
    for (std::size_t r = 0; r < rows_.size(); ++r) ASSERT_FALSE(rows_[r].empty()) << "row " << r + 1 << " has no entry";
    standin::RowMatching match(rows_, columns_);
    EXPECT_EQ(match.extend(std::vector<bool>(static_cast<std::size_t>(columns_), true)),
              static_cast<std::int64_t>(rows_.size()));
    services::ErrMsg err;
    const standin::ClosureCount count = standin::countClosure(m_, ssz_, {}, err);
    ASSERT_OK(err);
    EXPECT_EQ(count.columns, columns_);
    EXPECT_EQ(count.rows, static_cast<std::int64_t>(rows_.size()));
    if (std::string(GetParam()) == "micro") {
        EXPECT_EQ(columns_, 7917);
        EXPECT_EQ(count.rows, 5469);
    }
}

// The closure names exactly columns - rows components exogenous; under it
// every row matches an endogenous column of its equation.
TEST_P(TessalyClosure, TheClosureFitsAndLeavesAPerfectMatching)
{
    prepare(GetParam());
    services::ErrMsg err;
    const standin::ClosureCount count = standin::countClosure(m_, ssz_, closure(), err);
    ASSERT_OK(err);
    EXPECT_EQ(count.columns, columns_);
    EXPECT_EQ(count.rows, static_cast<std::int64_t>(rows_.size()));
    EXPECT_TRUE(count.fits()) << standin::closureReport(count);
    // The one exogenous price is the numeraire.  The stage parts x253 and
    // x256 of the intermediate demand prices, which no other equation
    // holds, and x248_spfactpric, the shift of the top-stage factor prices,
    // enter their rows with a constant 1 beside prices that cancel: slacks
    // (class L), which a numeraire shock leaves at 0.
    const std::int64_t stageParts = (columnOf_.at(254) - columnOf_.at(253)) + (columnOf_.at(257) - columnOf_.at(256)) +
                                    (columnOf_.at(249) - columnOf_.at(248));
    EXPECT_EQ(count.byClass.at('P').exogenous, 1);
    EXPECT_GT(count.byClass.at('L').exogenous, stageParts);
    const auto exo = standin::closureColumns(m_, ssz_, maps_, closure(), err);
    ASSERT_OK(err);
    ASSERT_EQ(static_cast<std::int64_t>(exo.size()), columns_);
    EXPECT_EQ(std::count(exo.begin(), exo.end(), true), count.exogenous);
    std::vector<bool> endogenous(exo.size());
    for (std::size_t c = 0; c < exo.size(); ++c) endogenous[c] = !exo[c];
    standin::RowMatching match(rows_, columns_);
    EXPECT_EQ(match.extend(endogenous), static_cast<std::int64_t>(rows_.size()));
}

// K3: the left-hand side the closure leaves, at the base's values, entries
// equilibrated (each row, then each column, by its largest magnitude),
// factorises with the library's sparse LU without a pivot at or below
// 1e-5: the LU's rank at that tolerance is the order.  The LU works in
// single precision, whose rounding leaves a dependent row a pivot near
// 1e-7: a copy of one row in another makes the rank one short at 1e-5,
// which the same check reports.  It caught two faults of the stage sets
// that the structure hides: a set 27 whose map into the stages closes a
// cycle (spfactprice2's and mpfactprice2's rows of the two stages then
// cancel, 160 dependent rows on micro) and sets 13 and 14 sharing sectors
// (spfactprice3a and 3b, mpfactprice3a and 3b, then give such a sector two
// equal rows, 140 on micro).
TEST_P(TessalyClosure, UnderTheClosureNoPivotOfTheSystemIsBelowATolerance)
{
    prepare(GetParam());
    driver::testing::LhsEntries lhs;
    const std::int32_t n = system(lhs);
    ASSERT_GT(n, 0);
    ASSERT_EQ(driver::testing::equilibratedLuRank(lhs, n, 1e-5f), n);
    EXPECT_EQ(driver::testing::equilibratedLuRank(lhs, n, 1e-5f, 2), n - 1);
}

// micro is synthdb's seed 1: the two other seeds are 2 and 3.
INSTANTIATE_TEST_SUITE_P(Bases, TessalyClosure, ::testing::Values("micro", "micro-seed2", "micro-seed3", "level2"));

class TessalyClosurePivots : public TessalyClosureSystem, public ::testing::WithParamInterface<SizedBase> {};

// K3 by its pivots: the left-hand side the closure leaves, at the base's
// values and equilibrated as above, eliminated in double precision with
// complete pivoting (every pivot the largest entry left, ties to the least
// Markowitz cost; a row or column with one entry taken as it stands), has
// no pivot below 1e-8 of the largest (the ratio recorded as the test's
// property "pivot_ratio": 1e-5 to 1e-3 on these bases, the smallest pivots
// the last of the dense core, not an entry taken as it stands).  A copy of
// one row in another leaves a row that cancels to nothing: the ratio 0 and
// the rank one short.
TEST_P(TessalyClosurePivots, UnderTheClosureNoPivotIsBelow1e8OfTheLargest)
{
    prepare(GetParam().variant, GetParam().sizes);
    driver::testing::LhsEntries lhs;
    const std::int32_t n = system(lhs);
    ASSERT_GT(n, 0);
    driver::testing::expectPivotsAbove(lhs, n, 1e-8);
}

// The REG 3 (micro has 5 regions; the other sets as micro) on
// micro, two seeds and level2, and the same bases at their own sizes.
INSTANTIATE_TEST_SUITE_P(Bases, TessalyClosurePivots,
                         ::testing::Values(SizedBase{"micro_reg3", "micro", {"--reg", "3"}},
                                           SizedBase{"micro_seed2_reg3", "micro-seed2", {"--reg", "3"}},
                                           SizedBase{"micro_seed3_reg3", "micro-seed3", {"--reg", "3"}},
                                           SizedBase{"level2_reg3", "level2", {"--reg", "3"}},
                                           SizedBase{"micro", "micro", {}}, SizedBase{"micro_seed2", "micro-seed2", {}},
                                           SizedBase{"micro_seed3", "micro-seed3", {}},
                                           SizedBase{"level2", "level2", {}}));

}  // namespace
