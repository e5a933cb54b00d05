// The bench of korvane's submatrix routines, one routine at a time: a
// hand-made run's tables (every set of size 2, every subset mapping its
// small set onto positions 1, 2 of its big set, every coefficient allocated
// and zero, each variable and equation sized from the manifest), a routine
// run through the frame on a statement file of one record group per call
// with ROWBF and COLBF 0 (a nonzero's row and column are the routine's row
// and component), the evaluator's rows of a routine to compare with, and
// the tables a statement pass leaves on a base taken over.
//
//     class MyBench : public RoutineBench<services::testing::RunFixture> {
//         std::vector<const driver::EquationDriver*> benchDrivers() const override { return {&m00024Table()}; }
//     };
//     const Entries e = run(974);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/storage.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/core/errmsg.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace korvane::testing {

// One nonzero handed to pqanz2: value, row, column.  Equal bit for bit,
// but any NaN equals any NaN: which operand's NaN an operation hands on is
// the compiler's choice.
struct BenchEntry {
    float value;
    std::int32_t row;
    std::int32_t column;
};
inline bool operator==(const BenchEntry& a, const BenchEntry& b)
{
    const bool same = (std::isnan(a.value) && std::isnan(b.value)) ||
                      std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
    return same && a.row == b.row && a.column == b.column;
}
inline void PrintTo(const BenchEntry& e, std::ostream* os)
{
    *os << "(" << e.value << " [" << std::hex << std::bit_cast<std::uint32_t>(e.value) << std::dec << "], " << e.row
        << ", " << e.column << ")";
}
using BenchEntries = std::vector<BenchEntry>;

template <class Base>
class RoutineBench : public Base {
protected:
    static constexpr int kSets = 61;
    static constexpr int kSubsets = 76;
    static constexpr int kSlots = 8;   // mapping slots per subset
    static constexpr int kEquations = 150;
    // The tables number the submatrices of the equation drivers from 1.
    static constexpr std::int32_t kBefore = 363;

    // The drivers whose routines the bench runs; the subsets of `shaped()`
    // get the small and big sets their code was written for.
    virtual std::vector<const driver::EquationDriver*> benchDrivers() const = 0;
    virtual std::vector<const driver::EquationDriver*> shaped() const { return benchDrivers(); }

    // The tables of a run of the drivers, after startRun.
    void install()
    {
        services::ErrMsg err;
        installHandRun(std::vector<std::int32_t>(kSets, 2), kSubsets, kSlots, err);
        ASSERT_OK(err);
        tables::allvc(korvane::kNumVariables + 1, err);
        tables::alleq(kEquations + 1, err);
        ASSERT_OK(err);
        reset();
    }

    // The sizes, mappings and switches a case starts from.
    void reset()
    {
        auto& r = tables::hsinc5();
        for (int s = 1; s <= kSets; ++s) size(s, 2);
        for (int s = 1; s <= kSubsets; ++s) {
            map(s, {1, 2});
            r.ssltsn(s) = 1;
            r.ssbgsn(s) = 1;
        }
        for (const driver::EquationDriver* d : shaped())
            for (const driver::SubsetUse& u : d->subsets) {
                r.ssltsn(u.subset) = u.small;
                r.ssbgsn(u.subset) = u.big;
            }
        auto& h1 = tables::hsinc1();
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        prepared_ = false;
        groupsLeft_ = 0;
    }

    static void size(int set, int n) { tables::hsinc5().ssz(set) = n; }
    // Subset s maps position p of its small set to positions[p - 1].
    static void map(int s, std::initializer_list<std::int32_t> positions) { mapSubset(s, kSlots, positions); }

    // The tables a pass gives after the sizes are set: every coefficient
    // allocated over them (zero), each variable's NCP and each equation's
    // NEQ from the manifest, all bases 0, SMND "y", the row store, the
    // nonzero arrays empty.
    void prepare()
    {
        ASSERT_NO_FATAL_FAILURE(allocateEveryCoefficient());
        ASSERT_TRUE(layoutFromManifest());
        services::ErrMsg err;
        linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", 1 << 18, 1 << 18, 1 << 18, err);
        ASSERT_OK(err);
        prepared_ = true;
    }

    // The table row of submatrix `subm` and its equation's row.
    std::pair<const driver::EquationRow*, const driver::EquationRow*> find(int subm) const
    {
        for (const driver::EquationDriver* d : benchDrivers()) {
            const driver::EquationRow* eq = nullptr;
            for (const driver::EquationRow& r : d->rows) {
                if (r.kind == driver::EquationRowKind::equation) eq = &r;
                if (r.kind != driver::EquationRowKind::equation && r.number == subm) return {&r, eq};
            }
        }
        return {nullptr, nullptr};
    }

    // Runs routine `subm` on a statement file of its one record group and
    // returns the nonzeros it handed over, in order.
    BenchEntries run(int subm, services::ErrMsg& err)
    {
        if (!prepared_) prepare();
        const auto [row, eq] = find(subm);
        EXPECT_TRUE(row != nullptr && row->kind == driver::EquationRowKind::routine) << subm;
        if (row == nullptr) return {};
        // One statement file of many groups serves the runs of a case.
        if (groupsLeft_ == 0) {
            openStatements(kGroups);
            groupsLeft_ = kGroups;
        }
        --groupsLeft_;
        linear::pqmnz().eqnz = 0;
        linear::AssemblyContext cx;
        const auto& h1 = tables::hsinc1();
        cx.direct = h1.fmrhsc != 0;
        cx.kzc = h1.kzc != 0;
        driver::SubmatrixCall call{korvane::storage(), cx, *row, *eq, unit_, h1.smnd(row->variable), true, false};
        driver::runSubmatrix(call, err);
        BenchEntries out;
        const auto& m = linear::pqmnz();
        for (std::int32_t k = 1; k <= m.eqnz; ++k) out.push_back({m.eqcoef(k), m.eqrow(k), m.eqcol(k)});
        return out;
    }
    BenchEntries run(int subm)
    {
        services::ErrMsg err;
        BenchEntries out = run(subm, err);
        EXPECT_OK(err);
        return out;
    }

    void openStatements(int groups)
    {
        const std::string path = this->tempPath("eq" + std::to_string(++files_) + ".axs");
        ASSERT_TRUE(writeOneGroupStatements(path, groups));
        unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                 services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return korvane::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    // Values in [1, 2), different in every array and element, with every
    // bit of the fraction in use: products and sums of them round, so that
    // another grouping of the same operands gives another value.
    static void fillDistinct(std::initializer_list<int> csnos)
    {
        for (int csno : csnos) fillDistinct(csno);
    }
    static void fillDistinct(int csno)
    {
        auto& a = korvane::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) {
            std::uint32_t h = static_cast<std::uint32_t>(csno) * 2654435761u ^ static_cast<std::uint32_t>(k) * 40503u;
            h ^= h >> 13;
            h *= 2246822519u;
            h ^= h >> 16;
            a.data()[k] = std::bit_cast<float>(0x3f800000u | (h & 0x007fffffu));
        }
    }
    static void fillEveryDistinct()
    {
        for (int csno = 1; csno <= korvane::kNumCoefficients; ++csno) fillDistinct(csno);
    }

    // The model's simulation tables over those of the data program, in one
    // folder (for the evaluator and the pair's writer).
    std::string modelTables() { return gatherSimulationTables(this->tempPath("korvane-tables")); }

    // The evaluator's plain model of the present tables and arrays.
    static standin::testing::RefModel model()
    {
        standin::testing::RefModel m = modelOfTables(kSets, kSubsets);
        const auto& r = tables::hsinc5();
        for (int s = 1; s <= kSubsets; ++s) {
            const std::int32_t small = r.ssz(r.ssltsn(s));
            for (std::int32_t x = 1; x <= small && r.ssmpst(s) + x - 1 <= tables::hsinc6().ssmp.size(); ++x)
                m.maps[static_cast<std::size_t>(s)].push_back(tables::hsinc6().ssmp(r.ssmpst(s) + x - 1));
        }
        return m;
    }

    // Every routine of `drivers` against the evaluator's rows of its
    // submatrix under the present switches, bit for bit and in order; the
    // number of nonzeros compared.
    std::size_t expectEvaluatorsRows(const standin::testing::RefRowsEvaluator& ev,
                                     const std::vector<const driver::EquationDriver*>& drivers)
    {
        std::size_t compared = 0;
        const auto& h1 = tables::hsinc1();
        auto& sim = tables::hsinc5();
        standin::testing::RefRowSwitches sw;
        sw.kzc = h1.kzc != 0;
        sw.fmrhsc = h1.fmrhsc != 0;
        sw.excluded = [&sim](std::int32_t, std::int64_t component) {
            return sim.shenv(static_cast<std::int32_t>(component), 1) == 'x';
        };
        const standin::testing::RefModel m = model();
        for (const driver::EquationDriver* d : drivers)
            for (const driver::EquationRow& r : d->rows) {
                if (r.kind != driver::EquationRowKind::routine) continue;
                SCOPED_TRACE(r.tag().data());
                EXPECT_TRUE(ev.stated(r.number - kBefore));
                const standin::testing::RefRowsOutcome ref = ev.submatrix(r.number - kBefore, m, sw);
                EXPECT_EQ(ref.fault, "");
                // The collector drops a zero value unless KZC, a merged sum
                // included: the nonzeros are the rows' entries that pass.
                BenchEntries expected;
                for (const standin::testing::RefRowEntry& e : ref.entries)
                    if (sw.kzc || e.value != 0.0f)
                        expected.push_back({e.value, e.row, static_cast<std::int32_t>(e.component)});
                services::ErrMsg err;
                const BenchEntries got = run(r.number, err);
                EXPECT_FALSE(err.isError()) << err.text();
                EXPECT_EQ(got, expected);
                compared += got.size();
            }
        return compared;
    }

    // expectEvaluatorsRows on data that `sizes` shapes, in five cases:
    // dense data with KZC off and on, zeros, NaNs and infinities in every
    // array with KZC off and on, and every third column marked "x" under
    // FMRHSC; the fewest nonzeros a case compared.
    std::size_t expectEvaluatorsRowsUnderTheRules(const standin::testing::RefRowsEvaluator& ev,
                                                  const std::vector<const driver::EquationDriver*>& drivers,
                                                  const std::function<void()>& sizes)
    {
        struct Case {
            const char* what;
            int kzc;
            int fmrhsc;
            bool special;
        };
        const Case cases[] = {
            {"dense data", 0, 0, false},
            {"dense data, KZC", 1, 0, false},
            {"zeros, NaNs and infinities", 0, 0, true},
            {"zeros, NaNs and infinities, KZC", 1, 0, true},
            {"every third column excluded", 0, 1, false},
        };
        std::size_t fewest = std::numeric_limits<std::size_t>::max();
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            reset();
            sizes();
            tables::hsinc1().kzc = k.kzc;
            tables::hsinc1().fmrhsc = k.fmrhsc;
            prepare();
            fillEveryDistinct();
            if (k.special) {
                // The problems these values raise are warnings here, each
                // with its pointer to the manual.
                services::zvbas1().arithmeticproblemfatal = false;
                services::setManualReference([](std::string_view, std::string_view, services::ErrMsg&) {});
                const float kSpecial[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity()};
                for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
                    auto& a = korvane::storage().real(c);
                    for (std::int64_t e = c % 7; e < a.size(); e += 11) a.data()[e] = kSpecial[(c + e) % 5];
                }
            }
            auto& sim = tables::hsinc5();
            for (std::int32_t col = 1; col <= sim.mmncol; ++col)
                sim.shenv(col, 1) = k.fmrhsc != 0 && col % 3 == 0 ? 'x' : 'n';
            fewest = std::min(fewest, expectEvaluatorsRows(ev, drivers));
            services::zvbas1().arithmeticproblemfatal = true;
            services::setManualReference({});
        }
        return fewest;
    }

    // The statement passes run on synthdb's `variant`, then the tables made
    // afresh with the set sizes, the shaped drivers' subsets and every
    // coefficient as the last pass left them: the values a simulation
    // builds its equations from.  (With the statement passes' fixture as
    // the base.)
    void loadBase(const char* variant)
    {
        this->writeBase(variant);
        std::vector<driver::testing::ProbedPass> passes;
        ASSERT_EQ(this->runPasses(driver::testing::LockstepMode::everyFormulaCarriedOut, everyCoefficient(), passes),
                  0)
            << this->terminalText();
        ASSERT_FALSE(passes.empty());
        const driver::testing::ProbedPass& pass = passes.back();
        this->startRun();
        install();
        takePassSizes(pass, kSets);
        std::set<std::int32_t> used;   // the subsets the drivers map through, their small sets known
        for (const driver::EquationDriver* d : shaped())
            for (const driver::SubsetUse& u : d->subsets) used.insert(u.subset);
        // Every subset is taken over; those the drivers use size their small sets.
        services::ErrMsg err;
        takePassMappings(pass, kSubsets, kSubsets * kSlots, [&used](std::int32_t subset) {
            return PassSubset{true, used.count(subset) != 0 ? tables::hsinc5().ssltsn(subset) : 0};
        }, err);
        ASSERT_OK(err);
        prepare();
        ASSERT_NO_FATAL_FAILURE(takePassValues(pass));
    }

    static constexpr int kGroups = 400;
    bool prepared_ = false;
    int groupsLeft_ = 0;
    int unit_ = 0;
    int files_ = 0;
};

}  // namespace korvane::testing
