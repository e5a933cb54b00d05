// The submatrix routines of korvane's equation drivers m00019 and m00020 on
// small hand-made storage: the drivers' tables against the model's counts,
// the exact cases of the stage links (first stage, later stages, stages past
// set 18, a stage mapped onto itself), the routines that compute the same
// entries for different variables or members, the price homogeneity of the
// stage-link equations, and the checks that turn an unsafe fixed element,
// mapping or subset into an internal error.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include "programs/korvane/equations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_bench.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using driver::EquationRow;
using driver::EquationRowKind;
using korvane::testing::Entries;
using korvane::testing::Entry;
using korvane::testing::inRow;
using services::ErrMsg;


// The variables of the two drivers' routines, with their argument sets.
const std::map<int, std::vector<int>> kVariableSets = {
    {1, {10, 1}},      {36, {10, 1}},    {38, {7, 8, 1}},   {50, {10, 1}},        {51, {3, 1}},
    {61, {7, 8, 1}},   {76, {8, 1}},     {77, {8, 1}},      {78, {7, 8, 1}},      {79, {3, 8, 1}},
    {80, {8, 1}},      {88, {3, 8, 1}},  {89, {3, 8, 1}},   {95, {1}},            {96, {1}},
    {97, {3, 1}},      {98, {3, 1}},     {131, {3, 8, 1, 17}}, {132, {3, 8, 1, 17}}, {133, {7, 8, 1, 18}},
    {136, {7, 1, 17}}, {137, {3, 8, 1}}, {138, {3, 1, 17}}, {139, {3, 8, 1}},     {140, {3, 1, 17}},
    {145, {3, 2}},     {146, {3, 2}},    {147, {3, 2}},     {148, {12, 2}},       {149, {12, 2}},
    {150, {12, 2}},
};

// The drivers from the first equation driver to m00020, in call order: the
// Statement file is read from "BEQS" on, so that every earlier driver must
// read its records first.
std::vector<const driver::EquationDriver*> throughM00020() { return korvane::testing::driversThroughM00020(); }

// The bench's view of the two drivers.
struct Drivers1920 : korvane::testing::BenchDrivers {
    static std::vector<const driver::EquationDriver*> drivers() { return throughM00020(); }
    // Sizes and mappings that tell the arguments apart: sets 1, 7, 17, 18
    // and 21 of three elements, the mappings not the identity.
    static void unequalSizes()
    {
        for (int set : {1, 7, 17, 18, 21}) size(set, 3);
        map(1, {2, 1});
        map(4, {2, 1});
        map(6, {1, 2, 2});
        map(10, {2, 1});
        map(12, {2, 1});
        map(17, {1, 2});
        map(18, {3, 1, 2});
        map(21, {2, 1, 1});
        map(25, {3, 1});
        map(28, {2, 3});
        map(31, {1, 3});
        map(38, {2});
        map(39, {3});
        map(40, {2});
    }

};

template <class Base>
using Bench1920 = korvane::testing::EquationBench<Base, Drivers1920>;

class KorvaneEquations1920 : public Bench1920<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        install();
    }
};

// ---- The tables ---------------------------------------------------------------

struct Shape {
    const driver::EquationDriver& (*driver)();
    int first;
    int count;
    int equations;
    int routines;
    int simple;
    int constants;
    int merging;
};

TEST_F(KorvaneEquations1920, TheTablesHoldTheModelsSubmatricesInOrder)
{
    const Shape shapes[] = {
        {&korvane::m00019Table, 694, 50, 16, 32, 18, 16, 7},
        {&korvane::m00020Table, 744, 57, 8, 53, 4, 3, 7},
    };
    for (const Shape& s : shapes) {
        const driver::EquationDriver& d = s.driver();
        SCOPED_TRACE(std::string(d.tag));
        int next = s.first;
        int equations = 0;
        int routines = 0;
        int simple = 0;
        int constants = 0;
        int merging = 0;
        int lastEquation = 0;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) {
                ++equations;
                EXPECT_GT(r.number, lastEquation) << r.name;
                lastEquation = r.number;
                continue;
            }
            EXPECT_EQ(r.number, next++);
            if (r.kind == EquationRowKind::routine) {
                ++routines;
                merging += r.merging ? 1 : 0;
                EXPECT_TRUE(r.routine != nullptr) << r.number;
                EXPECT_TRUE(kVariableSets.count(r.variable)) << r.number;
                EXPECT_LE(r.arrays.count, static_cast<std::int32_t>(r.arrays.csnos.size())) << r.number;
                EXPECT_TRUE(std::is_sorted(r.arrays.list().begin(), r.arrays.list().end())) << r.number;
            } else {
                ++simple;
                constants += r.arrays.count == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(next - s.first, s.count);
        EXPECT_EQ(equations, s.equations);
        EXPECT_EQ(routines, s.routines);
        EXPECT_EQ(simple, s.simple);
        EXPECT_EQ(constants, s.constants);
        EXPECT_EQ(merging, s.merging);
    }
    EXPECT_EQ(std::string(find(761).first->tag().data()), "S00761");
    EXPECT_EQ(find(761).first->arrays.count, 10);   // the largest list passed
}

// ---- Exact cases -----------------------------------------------------------------

struct ExactCase {
    const char* what;
    int subm;
    std::function<void()> setup;   // sizes, mappings and switches
    std::function<void()> data;    // the arrays' values, after their allocation
    std::function<void(const Entries&)> check;
};

TEST_F(KorvaneEquations1920, ExactCases)
{
    auto& h1 = tables::hsinc1();
    // Rows of spfactprice2 and the stage links are (., ., ., q) over sizes 2:
    // row = 1 + (s-1) + 2 (n-1) + 4 (p-1) + 8 (q-1).
    const ExactCase cases[] = {
        {"s00703, q = 1 and q = 2 mapped to stages 2 and 1: 1 there, -1 on the stage itself", 703,
         [] { map(18, {2, 1}); }, [] {},
         [](const Entries& e) {
             // Row 1 is (1, 1, 1, 1): columns (1, 1, 1, l) are 1 + 8 (l - 1).
             EXPECT_EQ(inRow(e, 1), (Entries{{1.0f, 1, 9}, {-1.0f, 1, 1}}));
             EXPECT_EQ(inRow(e, 9), (Entries{{1.0f, 9, 1}, {-1.0f, 9, 9}}));
             EXPECT_EQ(e.size(), 32u);
         }},
        {"s00703, map_18(q) = q: the two merge into a 0, which the collector drops", 703, [] {}, [] {},
         [](const Entries& e) { EXPECT_TRUE(e.empty()); }},
        {"s00703, map_18(q) = q with KZC: the merged 0 first, the other stage's +0 after", 703,
         [&h1] { h1.kzc = 1; }, [] {},
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1), (Entries{{0.0f, 1, 1}, {0.0f, 1, 9}}));
             EXPECT_EQ(inRow(e, 16), (Entries{{0.0f, 16, 16}, {0.0f, 16, 8}}));
             EXPECT_EQ(e.size(), 32u);
         }},
        {"s00703, q past set 18: the 1 alone", 703,
         [] {
             size(17, 3);
             size(18, 2);
             map(18, {1, 2, 2});
         },
         [] {},
         [](const Entries& e) {
             // Row 17 is (1, 1, 1, 3); its first entry is on stage map_18(3) = 2.
             EXPECT_EQ(inRow(e, 17), (Entries{{1.0f, 17, 9}}));
         }},
        {"s00703 with KZC: every stage's entry, l = q merged", 703,
         [&h1] {
             h1.kzc = 1;
             map(18, {2, 1});
         },
         [] {},
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1), (Entries{{1.0f, 1, 9}, {-1.0f, 1, 1}}));
             EXPECT_EQ(inRow(e, 9), (Entries{{1.0f, 9, 1}, {-1.0f, 9, 9}}));
         }},
        {"s00718, q = 1: 1 on (t, m, p, 1) alone; q = 2: 1 on q, -1 on q - 1", 718, [] {}, [] {},
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1), (Entries{{1.0f, 1, 1}}));
             EXPECT_EQ(inRow(e, 9), (Entries{{1.0f, 9, 9}, {-1.0f, 9, 1}}));
         }},
        {"s00718 with KZC: +0 for q = 1, -0 for q >= 2 where l differs from q - 1", 718,
         [&h1] {
             h1.kzc = 1;
             size(17, 3);
         },
         [] {},
         [](const Entries& e) {
             // Rows (t, s, p, q) over (2, 2, 2, 3); columns (t, m, p, l) with
             // m = map_4(map_12(s)) = s here, so (1, 1, 1, l) is 1 + 8 (l - 1).
             EXPECT_EQ(inRow(e, 1), (Entries{{1.0f, 1, 1}, {0.0f, 1, 9}, {0.0f, 1, 17}}));
             EXPECT_EQ(inRow(e, 9), (Entries{{1.0f, 9, 9}, {-1.0f, 9, 1}, {-0.0f, 9, 17}}));
             EXPECT_EQ(inRow(e, 17), (Entries{{1.0f, 17, 17}, {-0.0f, 17, 1}, {-1.0f, 17, 9}}));
         }},
        {"s00717: -1 on pm at the first stage, nothing later without KZC", 717, [] {}, [] {},
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1), (Entries{{-1.0f, 1, 1}}));
             EXPECT_TRUE(inRow(e, 9).empty());
             EXPECT_EQ(e.size(), 8u);
         }},
        {"s00704: the product for q within set 18, -0 past it dropped", 704,
         [] { size(17, 3); }, [] { fillDistinct({105, 106}); },
         [](const Entries& e) {
             // Row (s, n, p, q) = (2, 1, 1, 2) is 10; column (s, p, q) = 2 + 4.
             EXPECT_EQ(inRow(e, 10), (Entries{{-(c(105, 1, 1, 2) * c(106, 1, 1, 2)), 10, 6}}));
             EXPECT_TRUE(inRow(e, 17).empty());
             EXPECT_EQ(e.size(), 16u);
         }},
        {"s00704 with KZC: the -0 of a stage past set 18 kept", 704,
         [&h1] {
             h1.kzc = 1;
             size(17, 3);
         },
         [] {},
         [](const Entries& e) {
             ASSERT_EQ(inRow(e, 17).size(), 1u);
             EXPECT_TRUE(std::signbit(inRow(e, 17)[0].value));
         }},
        {"s00732: a dropped first-part entry lets the own column's value come last", 732,
         [] {},
         [] {
             fillDistinct({16, 33, 37, 71, 86, 107});
             c(71, 1, 1, 1) = 0.0f;   // SVA(1, 1, 1): the l = 1 entry of row (1, 1, 1) is 0
         },
         [](const Entries& e) {
             const Entries r = inRow(e, 1);
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].column, 2);
             EXPECT_EQ(r[1].column, 1);
             const float a = c(86, 1, 1, 1) * c(16, 1, 1, 1);
             const float b = c(86, 1, 1, 1) * c(107, 1, 1, 1);
             EXPECT_EQ(r[1].value, -(b * c(33, 1) - a * c(33, 1)));
         }},
        {"s00694: a zero VIW gives no entry, a NaN one an entry of NaN", 694, [] {},
         [] {
             fillDistinct({63});
             c(63, 1, 1) = 0.0f;
             c(63, 2, 1) = std::numeric_limits<float>::quiet_NaN();
         },
         [](const Entries& e) {
             EXPECT_TRUE(inRow(e, 1).empty());
             ASSERT_EQ(inRow(e, 2).size(), 1u);
             EXPECT_TRUE(std::isnan(inRow(e, 2)[0].value));
             EXPECT_EQ(inRow(e, 3), (Entries{{c(63, 1, 2) / 100.0f, 3, 3}}));
         }},
        {"s00703 under FMRHSC: an excluded stage column loses the 1 and the -1 it shares", 703,
         [&h1] {
             h1.fmrhsc = 1;
             map(18, {2, 1});
         },
         [] { tables::hsinc5().shenv(9, 1) = 'x'; },   // (1, 1, 1, 2)
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1), (Entries{{-1.0f, 1, 1}}));
             EXPECT_EQ(inRow(e, 9), (Entries{{1.0f, 9, 1}}));
         }},
        {"s00784 with KZC: SSZ(7) entries a row, every term-2 value merged", 784, [&h1] { h1.kzc = 1; },
         [] { fillDistinct({33, 37, 39, 71, 86, 108, 271, 272}); },
         [](const Entries& e) {
             for (std::int32_t row = 1; row <= 4; ++row) EXPECT_EQ(inRow(e, row).size(), 2u) << row;
         }},
        {"s00784 with set 24 empty: the term-1 entries alone", 784,
         [] { size(24, 0); },
         [] { fillDistinct({33, 37, 39, 71, 86, 108, 271, 272}); },
         [](const Entries& e) {
             EXPECT_EQ(inRow(e, 1).size(), 2u);
             EXPECT_EQ(inRow(e, 1)[0].value, c(272, 1, 1, 1) - c(271, 1, 1) * c(37, 1) * c(71, 1, 1, 1));
         }},
        {"s00749 with KZC: SSZ(12) x SSZ(7) entries a row", 749,
         [&h1] {
             h1.kzc = 1;
             size(12, 3);
             map(12, {1, 2, 1});
         },
         [] { fillDistinct({33, 37, 71, 86, 107, 108, 265, 266}); },
         [](const Entries& e) { EXPECT_EQ(inRow(e, 1).size(), 6u); }},
        {"s00744: -1 on (map_21(k), map_1(j), i) in every row, kept without a zero test", 744,
         [] {
             map(21, {2, 1});
             map(1, {2, 1});
         },
         [] {},
         [](const Entries& e) {
             // Row (1, 1, 1) -> column (2, 2, 1) = 2 + 2 = 4.
             EXPECT_EQ(inRow(e, 1), (Entries{{-1.0f, 1, 4}}));
             EXPECT_EQ(e.size(), 8u);
         }},
        {"s00761: term 2 merges into the term-1 entry of its column", 761,
         [] { map(21, {1, 1}); },   // both goods of set 21 are good 1: one column, v's
         [] { fillDistinct({5, 6, 31, 37, 43, 74, 87, 109, 110, 113}); },
         [](const Entries& e) {
             const Entries r = inRow(e, 1);
             // Row (1, 1): v = 1, r = 1; term 1 puts two entries on pm(1, 1) (no
             // merge between them: each is appended), term 2 adds into the first.
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].column, 1);
             EXPECT_EQ(r[1].column, 1);
             // Both goods give the same value B; term 2 went into the later:
             // PO_TAX_SCT x VOM over the current flows, VOA + the sector
             // tax's wedges (stages of subsets 38 and 40).
             const auto mp = [](std::int32_t subset, std::int32_t x) { return driver::subsetMap(subset, x); };
             const auto& ssz = tables::hsinc5().ssz;
             const std::int32_t g = mp(4, 1), r1 = mp(1, 1), s18 = mp(38, 1), s17 = mp(40, 1);
             float endowments = 0.0f, domestic = 0.0f, imported = 0.0f;
             for (std::int32_t k = 1; k <= ssz(7); ++k)
                 endowments = endowments + (c(108, k, g, r1, s18) - c(39, mp(6, k), g, r1));
             for (std::int32_t m = 1; m <= ssz(21); ++m)
                 domestic = domestic + (c(109, mp(21, m), g, r1, s17) - c(5, mp(21, m), g, r1));
             for (std::int32_t m = 1; m <= ssz(21); ++m)
                 imported = imported + (c(110, mp(21, m), g, r1, s17) - c(6, mp(21, m), g, r1));
             const float term2 = c(40, mp(10, g), r1) + ((endowments + domestic) + imported);
             EXPECT_EQ(r[1].value, r[0].value + term2);
         }},
    };
    for (const ExactCase& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        k.setup();
        prepare();
        k.data();
        const Entries e = run(k.subm);
        k.check(e);
    }
}

// ---- Routines with the same entries ------------------------------------------------

TEST_F(KorvaneEquations1920, RoutinesOfOneComputationHandOverTheSameEntries)
{
    prepare();
    fillDistinct({43, 113, 265, 105, 106, 16, 86, 107, 271, 272, 273, 274, 275, 276, 115, 116, 112, 33, 37, 39, 71,
                  108});
    // ao and ava of o_powerotp: -C00265(k, i), the same rows and columns.
    EXPECT_EQ(run(753), run(755));
    // qo and pm of c_poweroftaxsct: both over (set 10, set 1).
    EXPECT_EQ(run(774), run(775));
    // The stage taxes of the domestic and imported demands.
    EXPECT_EQ(run(719), run(728));
    // taxbuget: qo takes -(A - B) where ao and ava take A - B (up to the
    // sign of a zero, and the columns are over other sets of the same sizes).
    const Entries qo = run(731);
    const Entries ao = run(736);
    ASSERT_EQ(qo.size(), ao.size());
    for (std::size_t k = 0; k < qo.size(); ++k) EXPECT_EQ(qo[k].value, -ao[k].value);
    EXPECT_EQ(ao, run(738));
    // Members 120 and 121 of the share family, given the same A, B, C, H and
    // inner set sizes: the same entries, each into its own equation.
    for (const auto& [tsct, unsct] : std::vector<std::pair<int, int>>{{271, 274}, {272, 275}, {273, 276}, {115, 116}}) {
        auto& a = korvane::storage().real(tsct);
        std::copy(a.data(), a.data() + a.size(), korvane::storage().real(unsct).data());
    }
    map(25, {2, 1});
    map(31, {2, 1});
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(783 + k);
        EXPECT_EQ(run(783 + k), run(792 + k));
    }
}

// ---- Price homogeneity ----------------------------------------------------------------

// In the stage-link equations the price entries of every row sum to zero:
// equal changes of all prices leave them true.
TEST_F(KorvaneEquations1920, StageLinksAreHomogeneousInPrices)
{
    auto& h1 = tables::hsinc1();
    const std::vector<std::vector<int>> equations = {
        {703},          // spfactprice2 (its tfsub block is a tax)
        {705, 706},     // spfactprice3a
        {708, 709},     // spfactprice3b
        {713, 715},     // dmnddprice1 (tfd and tfdsct simple)
        {717, 718},     // dmnddprice2a (tfdsub a tax)
        {720, 721},     // dmnddprice2b
        {726, 727},     // dmndiprices2a
        {729, 730},     // dmndiprices2b
    };
    for (int kzc : {0, 1}) {
        for (const auto& blocks : equations) {
            SCOPED_TRACE("KZC " + std::to_string(kzc) + ", submatrix " + std::to_string(blocks.front()));
            reset();
            size(17, 3);
            size(18, 3);
            map(18, {3, 1, 2});
            map(17, {2, 1});
            map(4, {2, 1});
            h1.kzc = kzc;
            prepare();
            std::map<std::int32_t, float> sum;
            std::map<std::int32_t, int> count;
            for (int subm : blocks)
                for (const Entry& e : run(subm)) {
                    sum[e.row] += e.value;
                    ++count[e.row];
                }
            const auto eq = find(blocks.front()).second;
            ASSERT_EQ(static_cast<std::int64_t>(count.size()), static_cast<std::int64_t>(h1.neq(eq->number)));
            for (const auto& [row, s] : sum) EXPECT_EQ(s, 0.0f) << "row " << row;
        }
    }
}

// ---- Every routine -------------------------------------------------------------------

// On dense data over unequal sizes every routine runs clean and hands over
// one call's rows in increasing order, each nonzero within its equation's
// rows and its variable's components.
TEST_F(KorvaneEquations1920, EveryRoutineRunsCleanWithinItsRowsAndColumns)
{
    unequalSizes();
    prepare();
    fillEveryDistinct();
    const auto& h1 = tables::hsinc1();
    for (const driver::EquationDriver* d : {&korvane::m00019Table(), &korvane::m00020Table()})
        for (const EquationRow& r : d->rows) {
            if (r.kind != EquationRowKind::routine) continue;
            SCOPED_TRACE(r.tag().data());
            const Entries e = run(r.number);
            EXPECT_FALSE(e.empty());
            std::int32_t last = 0;
            for (const Entry& x : e) {
                EXPECT_TRUE(std::isfinite(x.value));
                EXPECT_GE(x.row, last);
                last = x.row;
                EXPECT_LE(x.row, h1.neq(find(r.number).second->number));
                EXPECT_GE(x.column, 1);
                EXPECT_LE(x.column, h1.ncp(r.variable));
            }
        }
}

// ---- Against the equations as written ----------------------------------------------------

// Every routine's nonzeros equal the rows of its submatrix as the reference
// evaluator expands them from the equation's statement, bit for bit and in
// order, under the zero rule, the "x" rule and with zeros, NaNs and
// infinities in the data.
TEST_F(KorvaneEquations1920, EveryRoutineHandsOverItsEquationsRowsAsWritten)
{
    expectRowsAsWritten({&korvane::m00019Table(), &korvane::m00020Table()}, false);
}

// ---- Unsafe elements, mappings and subsets ----------------------------------------------

TEST_F(KorvaneEquations1920, UnsafeFixedElementsAndMappingsAreInternalErrors)
{
    const korvane::testing::RefusedCase cases[] = {
        {"e_38 of an empty small set", 701, [] { size(48, 0); }, "subset 38"},
        {"e_39 past set 18", 706, [] { map(39, {3}); }, "subset 39 outside set 18"},
        {"map40(1) past set 17 in c_po_tax_sct", 770, [] { map(40, {5}); }, "subset 40 outside set 17"},
        {"map38(1) past set 18 in the share family", 789, [] { map(38, {0}); }, "subset 38 outside set 18"},
        {"map_18(q) past set 18", 703, [] { map(18, {1, 3}); }, "subset 18 maps element 2 outside set 18"},
    };
    expectRefused(cases);
}

TEST_F(KorvaneEquations1920, ADriverRefusesASubsetOfOtherSetsBeforeAnyStatement)
{
    prepare();
    tables::hsinc5().ssbgsn(17) = 1;   // subset 17 taken into the regions, not the sectors
    openStatements(0);
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    driver::runEquationDriver(korvane::m00019Table(), korvane::storage(), args, err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.text().find("Subset 17"), std::string::npos) << err.text();
    EXPECT_EQ(linear::pqmnz().eqnz, 0);
}

// ---- On synthdb's bases ----------------------------------------------------------------

class KorvaneEquations1920OnBase : public Bench1920<korvane::testing::StatementPasses>,
                                   public ::testing::WithParamInterface<const char*> {};

// Each row of an equation of m00019 and m00020 (its routines' entries and
// its simple submatrices' as the model's records give them) sums to zero
// when every price and value rises by 1 (x_P), and when every quantity and
// value does (x_Q): a wrong sign or share leaves a residual.  Equations
// with a simple record not yet reviewed wait for their signs; the equation
// table exempts, with the reason (k4exempt), those with an ordinary change
// among their variables, which are not homogeneous in percentages (the
// change of a level moves with the level, which the rows do not hold),
// and the trade balances, which are such changes whatever the tables'
// change type says (a balance may be negative).
TEST_P(KorvaneEquations1920OnBase, EveryReviewedRowIsHomogeneousInPricesAndQuantities)
{
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(modelTables(), fault)) << fault;
    loadBase(GetParam());
    const auto cls = korvane::testing::simulationColumn("variables.tsv", "vcno", "class");
    const auto state = korvane::testing::simulationColumn("sf.tsv", "subm", "state");
    const auto exempt = korvane::testing::simulationColumn("equations.tsv", "eqno", "k4exempt");
    ASSERT_FALSE(cls.empty());
    const standin::testing::RefModel m = model();
    constexpr std::int32_t kBefore = 363;
    korvane::testing::HomogeneitySums sums;
    std::map<std::int32_t, bool> reviewed;
    for (const driver::EquationDriver* d : {&korvane::m00019Table(), &korvane::m00020Table()}) {
        std::int32_t equation = 0;
        for (const EquationRow& r : d->rows) {
            if (r.kind == EquationRowKind::equation) {
                equation = r.number;
                reviewed[equation] = exempt.at(equation).empty();
                continue;
            }
            const std::string c = cls.count(r.variable) != 0 ? cls.at(r.variable) : std::string();
            const auto add = [&](std::int32_t row, float value) { sums.add(equation, row, c, value); };
            if (r.kind == EquationRowKind::routine) {
                SCOPED_TRACE(r.tag().data());
                for (const Entry& e : run(r.number)) add(e.row, e.value);
                continue;
            }
            const std::int32_t k = r.number - kBefore;
            if (state.count(k) == 0 || state.at(k) != "reviewed") reviewed[equation] = false;
            const auto out = ev.submatrix(k, m, {});
            ASSERT_EQ(out.fault, "") << r.number;
            for (const auto& e : out.entries) add(e.row, e.value);
        }
    }
    const int held = sums.expectZeroSums([&](std::int32_t eq) { return reviewed[eq]; });
    RecordProperty("equations_held", held);
    EXPECT_GE(held, 16);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquations1920OnBase,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"));

// ---- Lockstep over "BEQS" ---------------------------------------------------------------

// On the pair written from the model's tables, past the earlier drivers
// (which only read their records), m00019 and m00020 read exactly the
// records of their 107 submatrices (the routines' groups, the simple
// ones' "sf" records through pqcsm2), in order and nothing more, computing
// or with the equations switch off, and end where m00021's first begins.
TEST_F(KorvaneEquations1920, DriversReadExactlyTheirRecordsInBothModes)
{
    EXPECT_GE(expectDriversReadTheirRecords({&korvane::m00019Table(), &korvane::m00020Table()}), 107u);
}

// The whole group in one run: positioned at "BEQS", m00013 to m00020 read
// exactly the records of their 437 submatrices, submatrix by submatrix and
// nothing more, computing or with the equations switch off, and leave the
// file at the end of m00020's last record (where m00021's first begins).
// The statements before "BEQS" are those of the data program's pair, which
// the statement passes' lockstep covers: the same statements of the same
// drivers, record for record, with "BEQS" right after m00012's last.
TEST_F(KorvaneEquations1920, TheWholeGroupThroughM00020ReadsExactlyItsRecordsInOneRun)
{
    std::string output;
    ASSERT_TRUE(korvane::testing::writeSimulatingPair(modelTables(), tempPath("pair"), tempDir(), output)) << output;
    const std::string pairMap = tempPath("pair/korvane.axs.map");
    const auto statements = driver::testing::readRecordMap(pairMap);
    const auto dataStatements = driver::testing::readRecordMap(ZV_KORVANE_MAP);
    ASSERT_EQ(statements.size(), dataStatements.size());
    for (std::size_t k = 0; k < statements.size(); ++k) {
        SCOPED_TRACE(statements[k].driver + " " + std::to_string(statements[k].ordinal));
        EXPECT_EQ(statements[k].driver, dataStatements[k].driver);
        EXPECT_EQ(statements[k].kind, dataStatements[k].kind);
        EXPECT_EQ(statements[k].offsets.size(), dataStatements[k].offsets.size());
    }
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements.back().driver, "M00012");
    // The submatrices of m00013 to m00020 in file order, each with its records.
    const std::set<std::string> drivers = {"M00013", "M00014", "M00015", "M00016",
                                           "M00017", "M00018", "M00019", "M00020"};
    std::vector<driver::testing::MappedStatement> submatrices;
    for (const auto& s : driver::testing::readRecordMap(pairMap, "BEQS"))
        if (drivers.count(s.driver) != 0) submatrices.push_back(s);
    EXPECT_EQ(submatrices.size(), 437u);
    const std::vector<std::int64_t> want = korvane::testing::mappedRecords(pairMap, drivers);
    ASSERT_FALSE(want.empty());
    const std::int64_t end = korvane::testing::offsetAfter(pairMap, "M00020");
    prepare();
    fillEveryDistinct();
    // Every driver computes here: every variable and equation sized.
    ASSERT_TRUE(korvane::testing::layoutFromManifest());
    for (const std::int32_t equations : {1, 0}) {
        SCOPED_TRACE(equations);
        const int unit = attachFile(tempPath("pair/korvane.axs"), services::FileStatus::Old,
                                    services::FileAction::Read, services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        ErrMsg err;
        driver::EquationArguments args;
        std::vector<std::int64_t> read;
        linear::allmnz2("d", 1 << 20, 1 << 20, 1 << 20, err);
        ASSERT_OK(err);
        ASSERT_NO_FATAL_FAILURE(korvane::testing::probeAfter(unit, {}, args, equations, throughM00020(), read, err));
        ASSERT_OK(err) << terminalText();
        // Submatrix by submatrix, so that a difference names its submatrix.
        std::size_t at = 0;
        for (const auto& s : submatrices) {
            SCOPED_TRACE(s.driver + " submatrix " + std::to_string(s.ordinal));
            ASSERT_LE(at + s.offsets.size(), read.size());
            ASSERT_EQ(std::vector<std::int64_t>(read.begin() + static_cast<std::ptrdiff_t>(at),
                                                read.begin() + static_cast<std::ptrdiff_t>(at + s.offsets.size())),
                      s.offsets);
            at += s.offsets.size();
        }
        EXPECT_EQ(at, read.size()) << "records read past m00020's last";
        EXPECT_EQ(read, want);
        if (end >= 0)
            EXPECT_EQ(korvane::testing::filePosition(unit), end);
        else
            EXPECT_TRUE(driver::testing::atEndOfFile(unit));
        EXPECT_EQ(linear::pqmnz().eqnz > 0, equations == 1);
        ErrMsg closing;
        services::clseq(unit, "keep", closing);
    }
}

// ---- In the equation phase after the statement passes ------------------------------------

class KorvaneEquationPhase1920 : public korvane::testing::EquationPhaseTest {};

class KorvaneEquationPhase1920Rows : public KorvaneEquationPhase1920,
                                     public ::testing::WithParamInterface<const char*> {};

// On every base the entries of m00019 and m00020 stay in their blocks, ao
// and ava of o_powerotp are one computation, and the price entries of the
// stage links sum to zero in every row.
TEST_P(KorvaneEquationPhase1920Rows, StayInTheirBlocksAndKeepTheirIdentities)
{
    driver::testing::EquationPhase phase(throughM00020(), korvane::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cells;
    for (const driver::testing::RowEntry& e : phase.entries()) {
        if (e.equation < 98) continue;
        ASSERT_GE(e.subm, 694);
        EXPECT_TRUE(cells.insert({e.subm, e.row, e.component}).second)
            << "submatrix " << e.subm << " row " << e.row << " component " << e.component;
    }
    const auto ao = of(phase, {753});
    const auto ava = of(phase, {755});
    ASSERT_EQ(ao.size(), ava.size());
    for (std::size_t k = 0; k < ao.size(); ++k) {
        EXPECT_EQ(ao[k].row, ava[k].row);
        EXPECT_EQ(ao[k].component, ava[k].component);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ao[k].value), std::bit_cast<std::uint32_t>(ava[k].value));
    }
    // Pairs, not initializer lists: a list's elements live only as long as
    // the full expression that made it.
    for (const auto& [first, second] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {705, 706}, {708, 709}, {713, 715}, {717, 718}, {720, 721}, {726, 727}, {729, 730}}) {
        std::map<std::int32_t, float> sum;
        for (const driver::testing::RowEntry& e : of(phase, {first, second})) sum[e.row] += e.value;
        for (const auto& [row, total] : sum) EXPECT_EQ(total, 0.0f) << "submatrix " << first << " row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquationPhase1920Rows,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"),
                         korvane::testing::baseName);

// The small set of subset 38 emptied after the statement pass: the first
// routine that takes its fixed element, s00701, stops with the internal
// error naming the subset, and m00019 after it.
TEST_F(KorvaneEquationPhase1920, AnEmptySubset38StopsTheFirstRoutineOfItsFixedElement)
{
    driver::testing::EquationPhase phase(throughM00020(), korvane::storage());
    phase.arrange = [] {
        auto& r = tables::hsinc5();
        r.ssz(r.ssltsn(38)) = 0;
    };
    EXPECT_NE(runPhase("micro", phase), 0) << terminalText();
    EXPECT_NE(phase.message().trimmed().find("subset 38"), std::string::npos) << phase.message().trimmed();
    for (const char* line : {"S00701", "M00019"}) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

}  // namespace
