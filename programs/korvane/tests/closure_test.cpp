// korvane's closure (the Command keys of its manifest) against its
// equations on synthdb's bases: the counts (exogenous = columns - rows),
// the structure (a perfect matching of the rows with the endogenous
// columns, each row to a column its equation has an entry in, the entries
// those of the reference evaluator at the base's set sizes) and the
// numbers (the library's LU on the system at the base's values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/lurank.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/closurecount.hpp"
#include "standin/manifest.hpp"
#include "standin/tests/support/refeval.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::SizedBase;
using driver::testing::ProbedPass;
using standin::testing::RefModel;
using standin::testing::RefRowsEvaluator;
using standin::testing::RefRowSwitches;

class KorvaneClosure : public korvane::testing::StatementPasses {
protected:
    // The set sizes and subset mappings of the micro base as pass 1 left
    // them, and the model's tables.
    void SetUp() override
    {
        StatementPasses::SetUp();
        services::ErrMsg err;
        standin::loadManifest(ZV_KORVANE_MANIFEST, m_, err);
        ASSERT_OK(err);
        std::string fault;
        ASSERT_TRUE(ev_.load(ZV_KORVANE_MANIFEST, fault)) << fault;
    }

    // The set sizes and subset mappings of synthdb's base `variant` as
    // pass 1 leaves them, and nonzero values everywhere, the zeros kept:
    // the entries are the structure, not the numbers.  `sizes`: synthdb's
    // size options for the base.
    void prepare(const std::string& variant, bool baseValues = false, const std::vector<std::string>& sizes = {})
    {
        if (variant != "micro" || !sizes.empty()) writeBase(variant, sizes);
        std::vector<std::int32_t> copies{1};
        if (baseValues)
            for (const auto& c : m_.coefficients) copies.push_back(c.csno);
        std::vector<ProbedPass> passes;
        ASSERT_EQ(runPasses(LockstepMode::carriedOut, copies, passes), 0) << terminalText();
        ASSERT_EQ(passes.size(), 2u);
        const auto& t5 = tables::hsinc5();
        model_.ssz.assign(m_.sets.size() + 1, 0);
        for (const auto& s : m_.sets) model_.ssz[static_cast<std::size_t>(s.setno)] = t5.ssz(s.setno);
        model_.maps.assign(m_.subsets.size() + 1, {});
        for (const auto& [ss, map] : passes[1].subsets) model_.maps[static_cast<std::size_t>(ss)] = map;
        model_.arrays.assign(m_.coefficients.size() + 1, {});
        for (const auto& c : m_.coefficients) {
            std::size_t n = 1;
            for (auto a : c.args) n *= a > 0 ? static_cast<std::size_t>(model_.ssz[static_cast<std::size_t>(a)]) : 1U;
            model_.arrays[static_cast<std::size_t>(c.csno)].assign(n, 0.5f + static_cast<float>(c.csno % 7));
        }
        // Or the values pass 1 left: the coefficients of the system the
        // program solves.
        if (baseValues)
            for (const auto& [cs, a] : passes.back().arrays) model_.arrays[static_cast<std::size_t>(cs)] = a.values;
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

    // The condensed system's structure: per row the columns its equation
    // has entries in (the evaluator's entries with zeros kept; a routine
    // whose entries are not stated gives every row every component of its
    // variable, the most a matching could use).
    void structure(std::vector<std::vector<std::int64_t>>& rows, std::int64_t& columns)
    {
        std::map<std::int32_t, std::int64_t> base;
        columns = 0;
        for (const auto& v : m_.variables)
            if (v.status == 'c') {
                base[v.vcno] = columns;
                columns += ev_.componentCount(model_, v.vcno);
            }
        rows.clear();
        RefRowSwitches kzc;
        kzc.kzc = true;
        for (const auto& e : m_.equations) {
            if (e.status != 'c') continue;
            const std::int64_t first = static_cast<std::int64_t>(rows.size());
            const std::int64_t n = ev_.rowCount(model_, e.eqno);
            rows.resize(rows.size() + static_cast<std::size_t>(n));
            for (const std::int32_t subm : ev_.submatricesOf(e.eqno)) {
                const auto& b = ev_.submatrices()[static_cast<std::size_t>(subm - 1)];
                if (!b.simple && !ev_.stated(subm)) {
                    const std::int64_t k = ev_.componentCount(model_, b.variable);
                    for (std::int64_t r = 0; r < n; ++r)
                        for (std::int64_t c = 0; c < k; ++c)
                            rows[static_cast<std::size_t>(first + r)].push_back(base.at(b.variable) + c);
                    continue;
                }
                const auto o = ev_.submatrix(subm, model_, kzc);
                ASSERT_EQ(o.fault, "") << e.name;
                for (const auto& x : o.entries)
                    rows[static_cast<std::size_t>(first + x.row - 1)].push_back(base.at(x.variable) + x.component - 1);
            }
        }
    }

    // The left-hand side the closure leaves at the values `prepare` set,
    // entries by (row, endogenous column) from 1 as the program collects
    // them (zeros dropped, entries of one row and column added); its order,
    // or 0 with a failure when rows and endogenous columns differ.
    std::int32_t system(driver::testing::LhsEntries& lhs)
    {
        services::ErrMsg err;
        const auto exo = standin::closureColumns(m_, model_.ssz, model_.maps, closure(), err);
        EXPECT_OK(err);
        if (err.isError()) return 0;
        std::int32_t n = 0;
        const std::vector<std::int32_t> endo = driver::testing::endogenousNumbers(exo, n);
        std::map<std::int32_t, std::int64_t> base;
        std::int64_t columns = 0;
        for (const auto& v : m_.variables)
            if (v.status == 'c') {
                base[v.vcno] = columns;
                columns += ev_.componentCount(model_, v.vcno);
            }
        std::int32_t rows = 0;
        RefRowSwitches plain;
        for (const auto& e : m_.equations) {
            if (e.status != 'c') continue;
            for (const std::int32_t subm : ev_.submatricesOf(e.eqno)) {
                const auto& b = ev_.submatrices()[static_cast<std::size_t>(subm - 1)];
                if (!b.simple && !ev_.stated(subm)) {
                    ADD_FAILURE() << "submatrix " << subm << " has no stated entries";
                    return 0;
                }
                const auto o = ev_.submatrix(subm, model_, plain);
                EXPECT_EQ(o.fault, "") << e.name;
                if (!o.fault.empty()) return 0;
                for (const auto& x : o.entries) {
                    const std::int32_t col = endo[static_cast<std::size_t>(base.at(x.variable) + x.component - 1)];
                    if (col > 0 && x.value != 0.0f) lhs[{rows + x.row, col}] += x.value;
                }
            }
            rows += static_cast<std::int32_t>(ev_.rowCount(model_, e.eqno));
        }
        EXPECT_EQ(rows, n);
        return rows == n ? n : 0;
    }

    standin::Manifest m_;
    RefModel model_;
    RefRowsEvaluator ev_;
};

// K2 with every column endogenous: each row matched with a column its
// equation has an entry in.  The stage-price equations over the sector
// sets 12 and 16 (dmnddprice2a and 2b, dmndiprices2a and 2b,
// spfactprice3a and 3b) give a row per sector of each set and the stage
// prices pmx, pimx and pmest a column per sector, so the system is square
// in those blocks only because set 16 holds the sectors outside set 12
// (with set 16 a copy of every sector only 14608 of 16540 rows matched).
TEST_F(KorvaneClosure, EveryRowMatchesAColumnOfItsEquation)
{
    prepare("micro");
    std::vector<std::vector<std::int64_t>> rows;
    std::int64_t columns = 0;
    structure(rows, columns);
    for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_FALSE(rows[r].empty()) << "row " << r + 1 << " has no entry";
    standin::RowMatching match(rows, columns);
    const std::int64_t matched = match.extend(std::vector<bool>(static_cast<std::size_t>(columns), true));
    EXPECT_EQ(matched, static_cast<std::int64_t>(rows.size()));
    EXPECT_EQ(model_.ssz[12] + model_.ssz[16], model_.ssz[8]);
}

// One base a test: the passes run once in a process's test.
class KorvaneClosureOn : public KorvaneClosure, public ::testing::WithParamInterface<const char*> {};

// The model's closure names exactly columns - rows components exogenous
// on every base, whatever its sizes, the counts being the evaluator's.
TEST_P(KorvaneClosureOn, TheClosureSetsColumnsMinusRowsExogenous)
{
    {
        prepare(GetParam());
        services::ErrMsg err;
        const standin::ClosureCount count = standin::countClosure(m_, model_.ssz, closure(), err);
        ASSERT_OK(err);
        std::int64_t columns = 0, rows = 0;
        for (const auto& v : m_.variables)
            if (v.status == 'c') columns += ev_.componentCount(model_, v.vcno);
        for (const auto& e : m_.equations)
            if (e.status == 'c') rows += ev_.rowCount(model_, e.eqno);
        EXPECT_EQ(count.columns, columns);
        EXPECT_EQ(count.rows, rows);
        EXPECT_TRUE(count.fits()) << standin::closureReport(count);
        EXPECT_EQ(standin::closureReport(count).rfind("exogenous " + std::to_string(count.needed()) + " = columns", 0), 0u);
        // The numeraire is the one exogenous price.
        EXPECT_EQ(count.byClass.at('P').exogenous, 1);
        const auto exo = standin::closureColumns(m_, model_.ssz, model_.maps, closure(), err);
        ASSERT_OK(err);
        EXPECT_EQ(std::count(exo.begin(), exo.end(), true), count.exogenous);
    }
}

// K2: under the closure the rows match one to one with the endogenous
// columns, each row to a column its equation has an entry in.
TEST_P(KorvaneClosureOn, UnderTheClosureEveryRowMatchesAnEndogenousColumn)
{
    {
        prepare(GetParam());
        services::ErrMsg err;
        const auto exo = standin::closureColumns(m_, model_.ssz, model_.maps, closure(), err);
        ASSERT_OK(err);
        std::vector<std::vector<std::int64_t>> rows;
        std::int64_t columns = 0;
        structure(rows, columns);
        ASSERT_EQ(static_cast<std::int64_t>(exo.size()), columns);
        std::vector<bool> endogenous(exo.size());
        for (std::size_t c = 0; c < exo.size(); ++c) endogenous[c] = !exo[c];
        standin::RowMatching match(rows, columns);
        EXPECT_EQ(match.extend(endogenous), static_cast<std::int64_t>(rows.size()));
    }
}

// K3: the left-hand side the closure leaves, at the base's values, entries
// equilibrated (each row, then each column, by its largest magnitude),
// factorises with the library's sparse LU without a pivot at or below
// 1e-5: the LU's rank at that tolerance is the order (it first drops at a
// tolerance between 0.05 and 0.1 on these bases, every entry being at most
// 1).  The LU works in single precision, whose rounding leaves a dependent
// row a pivot near 1e-7: a copy of one row in another makes the rank one
// short at 1e-5, which the same check reports, but not always at 1e-8.
TEST_P(KorvaneClosureOn, UnderTheClosureNoPivotOfTheSystemIsBelowATolerance)
{
    prepare(GetParam(), true);
    driver::testing::LhsEntries lhs;
    const std::int32_t n = system(lhs);
    ASSERT_GT(n, 0);
    EXPECT_EQ(driver::testing::equilibratedLuRank(lhs, n, 1e-5f), n);
    EXPECT_EQ(driver::testing::equilibratedLuRank(lhs, n, 1e-5f, 2), n - 1);
}

// micro is synthdb's seed 1: the two other seeds are 2 and 3.
INSTANTIATE_TEST_SUITE_P(Bases, KorvaneClosureOn, ::testing::Values("micro", "micro-seed2", "micro-seed3", "level2"));

class KorvaneClosurePivots : public KorvaneClosure, public ::testing::WithParamInterface<SizedBase> {};

// K3 by its pivots: the left-hand side the closure leaves, at the base's
// values and equilibrated as above, eliminated in double precision with
// complete pivoting (every pivot the largest entry left, ties to the least
// Markowitz cost; a row or column with one entry taken as it stands), has
// no pivot below 1e-8 of the largest.  On these bases the ratio lies
// between 0.03 and 0.05 (recorded as the test's property "pivot_ratio"),
// the order of the tolerance at which the single-precision LU's rank first
// drops.  A copy of one row in another leaves a row that cancels to
// nothing: the ratio 0 and the rank one short.
TEST_P(KorvaneClosurePivots, UnderTheClosureNoPivotIsBelow1e8OfTheLargest)
{
    prepare(GetParam().variant, true, GetParam().sizes);
    driver::testing::LhsEntries lhs;
    const std::int32_t n = system(lhs);
    ASSERT_GT(n, 0);
    driver::testing::expectPivotsAbove(lhs, n, 1e-8);
}

// The sizes (REG, TRD, FAC) = (3, 4, 3) on micro and two seeds
// (micro itself is (5, 7, 4)), and the bases of the other checks at their
// own sizes.
const std::vector<std::string> kSizes343{"--reg", "3", "--trd", "4", "--fac", "3"};
INSTANTIATE_TEST_SUITE_P(Bases, KorvaneClosurePivots,
                         ::testing::Values(SizedBase{"micro_3x4x3", "micro", kSizes343},
                                           SizedBase{"micro_seed2_3x4x3", "micro-seed2", kSizes343},
                                           SizedBase{"micro_seed3_3x4x3", "micro-seed3", kSizes343},
                                           SizedBase{"micro", "micro", {}}, SizedBase{"micro_seed2", "micro-seed2", {}},
                                           SizedBase{"micro_seed3", "micro-seed3", {}},
                                           SizedBase{"level2", "level2", {}}));

// An endogenous statement takes back part of an exogenous one: the
// closure's columns are those of the exogenous names less those.
TEST_F(KorvaneClosure, AnEndogenousStatementTakesBackComponents)
{
    prepare("micro");
    services::ErrMsg err;
    const auto text = standin::parseClosure({"exogenous tfdsct x058_pwldex ;", "endogenous tfdsct(TRDG21,TRDG12,GRP) ;",
                                             "rest endogenous ;"},
                                            err);
    ASSERT_OK(err);
    const auto count = standin::countClosure(m_, model_.ssz, text, err);
    ASSERT_OK(err);
    const std::int64_t whole = std::int64_t{model_.ssz[3]} * model_.ssz[8] * model_.ssz[1];
    const std::int64_t part = std::int64_t{model_.ssz[21]} * model_.ssz[12] * model_.ssz[2];
    EXPECT_EQ(count.exogenous, whole - part + 1);
    const auto exo = standin::closureColumns(m_, model_.ssz, model_.maps, text, err);
    ASSERT_OK(err);
    EXPECT_EQ(std::count(exo.begin(), exo.end(), true), whole - part + 1);
    // A single element cannot be placed without the elements' names.
    const auto one = standin::parseClosure({"exogenous qo(fac01,REG) ;"}, err);
    ASSERT_OK(err);
    standin::closureColumns(m_, model_.ssz, model_.maps, one, err);
    EXPECT_TRUE(err.isError());
}

}  // namespace
