// tessaly's condensed system on synthdb's bases, as a closure meets it:
// its columns and rows (a closure sets columns - rows exogenous, the
// closure tool's count) and its structure (K2 with every column
// endogenous: a matching of every row with a column its equation has an
// entry in), the entries those of the real equation phase after the
// statement passes with zeros kept.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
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

class TessalyClosure : public tessaly::testing::EquationPhaseTest,
                       public ::testing::WithParamInterface<const char*> {
protected:
    // The equation phase of every driver on synthdb's base `variant`, then
    // the set sizes, subset mappings and the system's structure it leaves.
    void prepare(const std::string& variant)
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
        ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), variant, output)) << output;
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
        for (const driver::testing::RowEntry& x : phase.assembled())
            rows_[static_cast<std::size_t>(rowOf_.at(x.equation) + x.row - 1)].push_back(columnOf_.at(x.variable) +
                                                                                      x.component - 1);
    }

    standin::Manifest m_;
    std::vector<std::int32_t> ssz_;
    std::vector<std::vector<std::int32_t>> maps_;
    std::map<std::int32_t, std::int64_t> columnOf_, rowOf_;
    std::int64_t columns_ = 0;
    std::vector<std::vector<std::int64_t>> rows_;
};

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
        EXPECT_EQ(count.rows, 5609);
    }
}

// micro is synthdb's seed 1: the two other seeds are 2 and 3.
INSTANTIATE_TEST_SUITE_P(Bases, TessalyClosure, ::testing::Values("micro", "micro-seed2", "micro-seed3", "level2"));

}  // namespace
