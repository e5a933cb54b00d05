// What the tests of korvane's equation routines share: the nonzeros a
// routine hands over, and the bench that runs one routine at a time
// through the frame, each on its own record group of a statement file,
// ROWBF and COLBF 0, so that a nonzero's row and column are the routine's
// row and component; on hand-made tables, or on those a statement pass
// leaves on a base.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace korvane::testing {

// One nonzero handed to pqanz2: value, row, column; equal bit for bit.
struct Entry {
    float value;
    std::int32_t row;
    std::int32_t column;
};
inline bool operator==(const Entry& a, const Entry& b)
{
    return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value) && a.row == b.row &&
           a.column == b.column;
}
inline void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "(" << e.value << ", " << e.row << ", " << e.column << ")";
}
using Entries = std::vector<Entry>;

// Entries of one row, in order.
inline Entries inRow(const Entries& all, std::int32_t row)
{
    Entries r;
    for (const Entry& e : all)
        if (e.row == row) r.push_back(e);
    return r;
}

// A routine's nonzeros `got` against the rows of its submatrix `subm` (the
// model's number) as the reference evaluator expands them from the
// equation's statement: bit for bit and in order, a value the collector
// drops (a zero, a merged sum included, unless KZC) left out.
inline void expectEvaluatorsRows(const standin::testing::RefRowsEvaluator& ev, int subm,
                                 const standin::testing::RefModel& m, const standin::testing::RefRowSwitches& sw,
                                 const Entries& got)
{
    constexpr std::int32_t kBefore = 363;   // the tables number the submatrices from 1
    ASSERT_TRUE(ev.stated(subm - kBefore));
    const standin::testing::RefRowsOutcome ref = ev.submatrix(subm - kBefore, m, sw);
    ASSERT_EQ(ref.fault, "");
    Entries expected;
    for (const standin::testing::RefRowEntry& e : ref.entries)
        if (sw.kzc || e.value != 0.0f) expected.push_back({e.value, e.row, static_cast<std::int32_t>(e.component)});
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t j = 0; j < got.size(); ++j) {
        // Which of two NaNs an operation hands on (its sign, its payload) is
        // the processor's and the compiler's choice, not the model's: any
        // NaN stands for a NaN, all else bit for bit.
        const bool nans = std::isnan(got[j].value) && std::isnan(expected[j].value);
        ASSERT_TRUE(got[j] == expected[j] ||
                    (nans && got[j].row == expected[j].row && got[j].column == expected[j].column))
            << "entry " << j + 1 << ": row " << got[j].row << " column " << got[j].column << " bits " << std::hex
            << std::bit_cast<std::uint32_t>(got[j].value) << "; evaluated row " << std::dec << expected[j].row
            << " column " << expected[j].column << " bits " << std::hex
            << std::bit_cast<std::uint32_t>(expected[j].value);
    }
}

// A routine refused: what the case does, the routine, the change to the
// starting tables, a piece of the internal error's message.
struct RefusedCase {
    const char* what;
    int subm;
    std::function<void()> setup;
    const char* names;
};
// When a refused case's change is made: before the variables and
// equations are laid out over the sizes, or after.
enum class Changed : char { beforeLayout, afterLayout };

// What a test's Drivers (below) starts from: the sizes and mappings its
// unequal sizes set.
struct BenchDrivers {
    static constexpr int kSlots = 8;   // mapping slots per subset
    static void size(int set, int n) { tables::hsinc5().ssz(set) = n; }
    // Subset s maps position p of its small set to positions[p - 1].
    static void map(int s, std::initializer_list<std::int32_t> positions) { mapSubset(s, kSlots, positions); }
};

// The bench of routines run one at a time on hand-made tables: every set
// of size 2, every subset mapping its small set onto the positions 1, 2 of
// its big set, every coefficient allocated and zero, FMRHSC and KZC 0,
// until a test says otherwise.  A template over the fixture it stands on
// (the hand-made run's, or the statement passes' for the tables a base
// leaves) and over the test's Drivers:
//
//     struct Drivers : BenchDrivers {
//         static std::vector<const driver::EquationDriver*> drivers();   // from m00013, in call order
//         static void unequalSizes();                          // the sizes that tell arguments apart
//     };
//
// Every variable and equation is sized from the manifest's argument sets.
template <class Base, class Drivers>
class EquationBench : public Base {
protected:
    using ErrMsg = services::ErrMsg;
    using EquationRow = driver::EquationRow;
    using EquationRowKind = driver::EquationRowKind;
    static constexpr int kSets = 61;
    static constexpr int kSubsets = 76;
    static constexpr int kSlots = BenchDrivers::kSlots;
    static constexpr int kEquations = 150;

    // The tables of a run of the drivers, after startRun.
    void install()
    {
        ErrMsg err;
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
        for (const driver::EquationDriver* d : Drivers::drivers())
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

    static void size(int set, int n) { BenchDrivers::size(set, n); }
    static void map(int s, std::initializer_list<std::int32_t> positions) { BenchDrivers::map(s, positions); }

    // The tables a pass gives after the sizes are set: every coefficient
    // allocated over them (zero), each variable's NCP and each equation's
    // NEQ from the manifest, all bases 0, SMND "y", the row store, the
    // nonzero arrays empty.
    void prepare()
    {
        ASSERT_NO_FATAL_FAILURE(allocateEveryCoefficient());
        ASSERT_TRUE(layoutFromManifest());
        ErrMsg err;
        linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", 1 << 18, 1 << 18, 1 << 18, err);
        ASSERT_OK(err);
        prepared_ = true;
    }

    // The table row of submatrix `subm` and its equation's row.
    static std::pair<const EquationRow*, const EquationRow*> find(int subm)
    {
        for (const driver::EquationDriver* d : Drivers::drivers()) {
            const EquationRow* eq = nullptr;
            for (const EquationRow& r : d->rows) {
                if (r.kind == EquationRowKind::equation) eq = &r;
                if (r.kind != EquationRowKind::equation && r.number == subm) return {&r, eq};
            }
        }
        return {nullptr, nullptr};
    }

    // Runs routine `subm` on a statement file of its one record group and
    // returns the nonzeros it handed over, in order.
    Entries run(int subm, ErrMsg& err)
    {
        if (!prepared_) prepare();
        const auto [row, eq] = find(subm);
        EXPECT_TRUE(row != nullptr && row->kind == EquationRowKind::routine) << subm;
        if (row == nullptr) return {};
        // One statement file of many groups serves the runs of a case: each
        // routine reads past one.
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
        Entries out;
        const auto& m = linear::pqmnz();
        for (std::int32_t k = 1; k <= m.eqnz; ++k) out.push_back({m.eqcoef(k), m.eqrow(k), m.eqcol(k)});
        return out;
    }
    Entries run(int subm)
    {
        ErrMsg err;
        Entries out = run(subm, err);
        EXPECT_OK(err);
        return out;
    }

    void openStatements(int groups)
    {
        const std::string path = this->tempPath("eq" + std::to_string(++files_) + ".axs");
        ASSERT_TRUE(writeOneGroupStatements(path, groups));
        unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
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
    std::string modelTables()
    {
        return gatherSimulationTables(this->tempPath("korvane-tables"));
    }

    // Sizes and mappings that tell the arguments apart (the test's own).
    static void unequalSizes() { Drivers::unequalSizes(); }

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

    // Each case's routine on the starting tables (every array filled,
    // expectRowsAsWritten's values) changed by its setup, before the layout
    // of the variables and equations (a size or a mapping) or after it (the
    // row store, a base): an internal error whose message holds the case's
    // `names`, no nonzero handed over.
    template <std::size_t N>
    void expectRefused(const RefusedCase (&cases)[N], Changed when = Changed::beforeLayout)
    {
        for (const RefusedCase& k : cases) {
            SCOPED_TRACE(k.what);
            reset();
            if (when == Changed::beforeLayout) k.setup();
            prepare();
            fillEveryDistinct();
            if (when == Changed::afterLayout) k.setup();
            ErrMsg err;
            const Entries e = run(k.subm, err);
            EXPECT_TRUE(err.isError());
            EXPECT_NE(err.text().find(k.names), std::string::npos) << err.text();
            EXPECT_TRUE(e.empty());
        }
    }

    // Every routine of `drivers` against the evaluator's rows of its
    // submatrix (expectEvaluatorsRows) under the present tables and
    // switches; the number of nonzeros compared.  On data without "x"
    // columns every routine gives entries when `everyGives`.
    std::size_t expectDriversRows(const standin::testing::RefRowsEvaluator& ev,
                                  const std::vector<const driver::EquationDriver*>& drivers, bool everyGives = false)
    {
        const auto& h1 = tables::hsinc1();
        auto& sim = tables::hsinc5();
        standin::testing::RefRowSwitches sw;
        sw.kzc = h1.kzc != 0;
        sw.fmrhsc = h1.fmrhsc != 0;
        sw.excluded = [&sim](std::int32_t, std::int64_t component) {
            return sim.shenv(static_cast<std::int32_t>(component), 1) == 'x';
        };
        const standin::testing::RefModel m = model();
        std::size_t compared = 0;
        for (const driver::EquationDriver* d : drivers)
            for (const EquationRow& r : d->rows) {
                if (r.kind != EquationRowKind::routine) continue;
                SCOPED_TRACE(r.tag().data());
                ErrMsg err;
                const Entries got = run(r.number, err);
                EXPECT_FALSE(err.isError()) << err.text();
                if (everyGives) {
                    // But where the written rows are 0 throughout (the
                    // tfmsub and tfdsub blocks of the second power family).
                    const auto written = ev.submatrix(r.number - 363, m, sw);
                    const bool any = std::any_of(written.entries.begin(), written.entries.end(),
                                                 [](const standin::testing::RefRowEntry& e) { return e.value != 0.0f; });
                    if (any) {
                        EXPECT_FALSE(got.empty());
                    }
                }
                EXPECT_NO_FATAL_FAILURE(expectEvaluatorsRows(ev, r.number, m, sw, got));
                compared += got.size();
            }
        return compared;
    }

    // expectDriversRows on dense data over the test's unequal sizes, in
    // five cases: KZC off and on, with zeros, NaNs and infinities in the
    // data (KZC off and on), and under FMRHSC with every third column
    // marked "x"; on dense data without "x" columns every routine gives
    // entries when `everyGives`.  The fewest nonzeros a case compared.
    std::size_t expectRowsAsWritten(const std::vector<const driver::EquationDriver*>& drivers, bool everyGives)
    {
        standin::testing::RefRowsEvaluator ev;
        std::string fault;
        EXPECT_TRUE(ev.load(modelTables(), fault)) << fault;
        if (!fault.empty()) return 0;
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
            unequalSizes();
            tables::hsinc1().kzc = k.kzc;
            tables::hsinc1().fmrhsc = k.fmrhsc;
            prepare();
            fillEveryDistinct();
            if (k.special) {
                // The problems these values raise are warnings here, each
                // with its pointer to the manual.
                services::zvbas1().arithmeticproblemfatal = false;
                services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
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
            fewest = std::min(fewest, expectDriversRows(ev, drivers, everyGives && !k.special && k.fmrhsc == 0));
            services::zvbas1().arithmeticproblemfatal = true;
            services::setManualReference({});
        }
        return fewest;
    }

    // On the pair written from the model's tables, positioned at "BEQS"
    // past the drivers of the group before `probed` (which only read their
    // records), the drivers `probed` read exactly the records of their
    // submatrices (the routines' groups, the simple ones' "sf" records), in
    // order and nothing more, computing and with the equations switch off,
    // and end where the last of them ends (at the end of the file when
    // nothing follows).  The number of records they read.
    std::size_t expectDriversReadTheirRecords(const std::vector<const driver::EquationDriver*>& probed)
    {
        std::string output;
        EXPECT_TRUE(writeSimulatingPair(modelTables(), this->tempPath("pair"), this->tempDir(), output)) << output;
        const std::string pairMap = this->tempPath("pair/korvane.axs.map");
        std::set<std::string> tags;
        for (const driver::EquationDriver* d : probed) tags.insert(std::string(d->tag));
        const std::vector<std::int64_t> want = mappedRecords(pairMap, tags);
        EXPECT_FALSE(want.empty());
        const std::vector<const driver::EquationDriver*>& group = builtEquationDrivers();
        const auto first = std::find(group.begin(), group.end(), probed.front());
        EXPECT_TRUE(first != group.end());
        const std::vector<const driver::EquationDriver*> before(group.begin(), first);
        const std::int64_t end = offsetAfter(pairMap, std::string(probed.back()->tag));
        prepare();
        fillEveryDistinct();
        for (const std::int32_t equations : {1, 0}) {
            SCOPED_TRACE(equations);
            const int unit = this->attachFile(this->tempPath("pair/korvane.axs"), services::FileStatus::Old,
                                              services::FileAction::Read, services::FileForm::Unformatted);
            EXPECT_NE(unit, 0);
            if (unit == 0) return 0;
            ErrMsg err;
            driver::EquationArguments args;
            std::vector<std::int64_t> read;
            probeAfter(unit, before, args, equations, probed, read, err);
            EXPECT_OK(err) << this->terminalText();
            EXPECT_EQ(read, want);
            if (end >= 0)
                EXPECT_EQ(filePosition(unit), end);
            else
                EXPECT_TRUE(driver::testing::atEndOfFile(unit));
            EXPECT_EQ(linear::pqmnz().eqnz > 0, equations == 1);
            ErrMsg closing;
            services::clseq(unit, "keep", closing);
        }
        return want.size();
    }

    // The statement passes run on synthdb's `variant`, then the tables made
    // afresh with the set sizes, the drivers' subsets and every coefficient
    // as pass 1 left them: the values a simulation builds its equations
    // from.  (With the statement passes' fixture as the base.)
    void loadBase(const char* variant)
    {
        this->writeBase(variant);
        std::vector<driver::testing::ProbedPass> passes;
        ASSERT_EQ(this->runPasses(driver::testing::LockstepMode::everyFormulaCarriedOut,
                                  everyCoefficient(), passes),
                  0)
            << this->terminalText();
        ASSERT_FALSE(passes.empty());
        const driver::testing::ProbedPass& pass = passes.back();
        this->startRun();
        install();
        takePassSizes(pass, kSets);
        std::set<std::int32_t> used;   // the subsets the drivers map through, their small sets known
        for (const driver::EquationDriver* d : Drivers::drivers())
            for (const driver::SubsetUse& u : d->subsets) used.insert(u.subset);
        // Every subset is taken over; those the drivers use size their small sets.
        ErrMsg err;
        takePassMappings(pass, kSubsets, kSubsets * kSlots, [&used](std::int32_t subset) {
            return PassSubset{true, used.count(subset) != 0 ? tables::hsinc5().ssltsn(subset) : 0};
        }, err);
        ASSERT_OK(err);
        prepare();
        ASSERT_NO_FATAL_FAILURE(takePassValues(pass));
    }

    static constexpr int kGroups = 400;   // record groups per statement file
    bool prepared_ = false;
    int groupsLeft_ = 0;
    int unit_ = 0;
    int files_ = 0;
};


}  // namespace korvane::testing
