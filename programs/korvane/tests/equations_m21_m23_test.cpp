// The submatrix routines of korvane's equation drivers m00021, m00022 and
// m00023 on small hand-made storage and on synthdb's base: the drivers'
// tables against the model's counts, the family tables against their
// rules, every routine against the equations as the reference evaluator
// expands them, the identities within a member and between members, and
// the checks that turn an unsafe fixed element or a row store too small
// into an internal error.  The second family's members (m00023's
// o_poweroftactb and o_poweroftgct1b) are tested with m00024 to m00026's.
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
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/equationkit.hpp"
#include "programs/korvane/equationkit_second.hpp"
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


// The variables of the three drivers' routines, with their argument sets.
const std::map<int, std::vector<int>> kVariableSets = {
    {1, {10, 1}},        {38, {7, 8, 1}},     {50, {10, 1}},     {51, {3, 1}},        {76, {8, 1}},
    {77, {8, 1}},        {78, {7, 8, 1}},     {79, {3, 8, 1}},   {80, {8, 1}},        {88, {3, 8, 1}},
    {89, {3, 8, 1}},     {131, {3, 8, 1, 17}}, {132, {3, 8, 1, 17}}, {133, {7, 8, 1, 18}}, {138, {3, 1, 17}},
    {140, {3, 1, 17}},   {147, {3, 2}},       {151, {12, 2}},    {152, {12, 2}},      {153, {12, 2}},
    {154, {28, 2, 17}},  {155, {2, 17}},
};

// The three drivers, and every equation driver up to m00023 in call order:
// the Statement file is read from "BEQS" on, so that every earlier driver
// must read its records first.
std::vector<const driver::EquationDriver*> ours()
{
    return {&korvane::m00021Table(), &korvane::m00022Table(), &korvane::m00023Table()};
}
std::vector<const driver::EquationDriver*> throughM00023()
{
    std::vector<const driver::EquationDriver*> all = korvane::testing::driversThroughM00020();
    for (const driver::EquationDriver* d : ours()) all.push_back(d);
    return all;
}

// The bench's view of the three drivers.
struct Drivers2123 : korvane::testing::BenchDrivers {
    static std::vector<const driver::EquationDriver*> drivers() { return throughM00023(); }
    // Sizes and mappings that tell the arguments apart: sets 1, 7, 17, 18,
    // 21 and the sector groups of three elements, the mappings not the
    // identity, each member's stages apart.
    static void unequalSizes()
    {
        for (int set : {1, 7, 8, 10, 17, 18, 21, 11, 29, 35, 36, 39, 43, 46}) size(set, 3);
        map(1, {2, 1});
        map(4, {2, 1});
        map(6, {1, 2, 2});
        map(10, {2, 1, 3});
        map(11, {3, 1, 2});
        map(12, {2, 1});
        map(21, {2, 1, 1});
        map(28, {2, 3});
        map(29, {2, 3, 1});
        map(38, {2});
        map(39, {3});
        map(40, {2});
        map(42, {3});   // R of o_poweroftact, tL of o_poweroftgct1b
        // The sectors of each member (subsets 43 to 76 by 3) and its stages:
        // P, Q in set 18 and R in set 17 of every member, p and q apart.
        for (int k = 1; k <= 12; ++k) {
            const int sectors = 40 + 3 * k;
            if (tables::hsinc5().ssz(34 + k) == 3)
                map(sectors, {2, 3, 1});
            else
                map(sectors, {3, 1});
            // Subset 38 + 3k is the Q of member k - 1 and the P of member k.
            map(38 + 3 * k, {1 + k % 3});
            if (k < 12) map(41 + 3 * k, {1 + (k + 1) % 3});
            if (k < 12) map(42 + 3 * k, {1 + (k + 2) % 3});
        }
    }

};

template <class Base>
using Bench2123 = korvane::testing::EquationBench<Base, Drivers2123>;

class KorvaneEquations2123 : public Bench2123<services::testing::RunFixture> {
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
    int merging;
    std::vector<int> equations;
};

TEST_F(KorvaneEquations2123, TheTablesHoldTheModelsSubmatricesInOrder)
{
    const Shape shapes[] = {
        {&korvane::m00021Table, 801, 57, 15, {122, 123, 124, 125, 126, 127}},
        {&korvane::m00022Table, 858, 54, 24, {128, 129, 130, 131, 132, 133}},
        {&korvane::m00023Table, 912, 62, 20, {134, 135, 136, 137, 138, 139}},
    };
    const auto names = korvane::testing::simulationColumn("equations.tsv", "eqno", "name");
    const auto igs = korvane::testing::simulationColumn("equations.tsv", "eqno", "ig");
    for (const Shape& s : shapes) {
        const driver::EquationDriver& d = s.driver();
        SCOPED_TRACE(std::string(d.tag));
        int next = s.first;
        int merging = 0;
        std::vector<int> equations;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) {
                equations.push_back(r.number);
                EXPECT_EQ(std::string(r.name), names.at(r.number));
                EXPECT_EQ(std::to_string(r.ig), igs.at(r.number));
                continue;
            }
            EXPECT_EQ(r.number, next++);
            ASSERT_EQ(r.kind, EquationRowKind::routine) << r.number;   // no simple submatrix
            merging += r.merging ? 1 : 0;
            EXPECT_TRUE(r.routine != nullptr) << r.number;
            EXPECT_TRUE(kVariableSets.count(r.variable)) << r.number;
            EXPECT_TRUE(std::is_sorted(r.arrays.list().begin(), r.arrays.list().end())) << r.number;
        }
        EXPECT_EQ(next - s.first, s.count);
        EXPECT_EQ(merging, s.merging);
        EXPECT_EQ(equations, s.equations);
    }
}

// Each family's table follows its rule from member to member, with the
// exceptions the model makes; the members m00020 carries out are the
// share family's first two rows, routine for routine.
TEST_F(KorvaneEquations2123, TheFamilyTablesFollowTheirRules)
{
    using korvane::eqkit::kFirstFamily;
    using korvane::eqkit::kShareFamily;
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(kShareFamily[m].name);
        const auto& r = kShareFamily[m];
        EXPECT_EQ(r.eqno, 120 + m);
        EXPECT_EQ(r.stno, 660 + 6 * m);
        EXPECT_EQ(r.first, 783 + 9 * m);
        EXPECT_EQ(r.a, 271 + 3 * m);
        EXPECT_EQ(r.h, 115 + m);
        EXPECT_EQ(r.last, 149 + m);
    }
    // The inner sets and their subsets into the endowments are the model's
    // own: land, unskilled and skilled labour, capital.
    const std::pair<int, int> inner[] = {{24, 25}, {30, 31}, {29, 29}, {11, 11}};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(kShareFamily[m].inner, inner[m].first);
        EXPECT_EQ(kShareFamily[m].into, inner[m].second);
    }
    // m00020's members as the family makes them.
    const auto rowsOf = [](const driver::EquationDriver& d, int eqno) {
        std::vector<EquationRow> out;
        bool in = false;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) in = r.number == eqno;
            if (in) out.push_back(r);
        }
        return out;
    };
    const auto same = [](const std::vector<EquationRow>& a, const auto& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(a[k].number);
            EXPECT_EQ(a[k].kind, b[k].kind);
            EXPECT_EQ(a[k].number, b[k].number);
            EXPECT_EQ(a[k].ig, b[k].ig);
            EXPECT_EQ(a[k].name, b[k].name);
            EXPECT_EQ(a[k].variable, b[k].variable);
            EXPECT_EQ(a[k].routine, b[k].routine);
            EXPECT_EQ(a[k].merging, b[k].merging);
            EXPECT_TRUE(std::ranges::equal(a[k].arrays.list(), b[k].arrays.list()));
        }
    };
    same(rowsOf(korvane::m00020Table(), 120), korvane::eqkit::shareEquation<0>());
    same(rowsOf(korvane::m00020Table(), 121), korvane::eqkit::shareEquation<1>());

    // The first power family: member K over sector group 34 + K (subset
    // 40 + 3K), its stages the first elements of subsets 38 + 3K, 41 + 3K
    // and 42 + 3K, statements 9 apart; o_poweroftgct12 takes subsets 38 and
    // 40 for its last two and its statement is 6 after its predecessor's;
    // o_poweroftact, member 0, sums over the traded group 12 (subsets 12
    // and 4) with P 39.
    for (int k = 0; k <= 12; ++k) {
        const auto& r = kFirstFamily[k];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.k, k);
        EXPECT_EQ(std::string(r.name), k == 0 ? "o_poweroftact" : "o_poweroftgct" + std::to_string(k));
        EXPECT_EQ(r.eqno, 125 + k);
        EXPECT_EQ(r.first, 831 + 9 * k);
        EXPECT_EQ(r.h, 120 + k);
        EXPECT_EQ(r.c, 171 + 5 * k);
        EXPECT_EQ(r.stno, k == 12 ? 802 : 697 + 9 * k);
        EXPECT_EQ(r.inner, k == 0 ? 12 : 34 + k);
        EXPECT_EQ(r.sectors, k == 0 ? 0 : 40 + 3 * k);
        EXPECT_EQ(r.lo, k == 0 ? 39 : 38 + 3 * k);
        EXPECT_EQ(r.hi, k == 12 ? 38 : 41 + 3 * k);
        EXPECT_EQ(r.del, k == 12 ? 40 : 42 + 3 * k);
    }
}

// ---- Against the equations as written ----------------------------------------------------

// Every routine's nonzeros equal the rows of its submatrix as the reference
// evaluator expands them from the equation's statement, bit for bit and in
// order, under the zero rule, the "x" rule and with zeros, NaNs and
// infinities in the data.
TEST_F(KorvaneEquations2123, EveryRoutineHandsOverItsEquationsRowsAsWritten)
{
    expectRowsAsWritten(ours(), true);
}

// ---- Identities ----------------------------------------------------------------------

// Values of [1, 2) on a grid of 1/8: sums and differences of two of them
// and their products with a few more stay exact in single precision.
void fillDyadic(std::initializer_list<int> csnos)
{
    for (int csno : csnos) {
        auto& a = korvane::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = 1.0f + static_cast<float>((csno * 5 + k * 3) % 8) / 8.0f;
    }
}

// Within a member of the first family: in every row the qo block less the
// pm block is minus the ao block (qo carries the share's VOM terms of pm
// and the VFMX terms of ao), ava = ao, and pfe + afe = 0 off the row's own
// endowment (where the second terms merge).
TEST_F(KorvaneEquations2123, FirstFamilyMembersKeepTheirIdentities)
{
    unequalSizes();
    prepare();
    fillDyadic({33, 37, 43, 71, 86, 108, 171});
    for (const auto& m : korvane::eqkit::kFirstFamily) fillDyadic({m.h, m.c});
    const auto& ssz = tables::hsinc5().ssz;
    const auto rowSums = [](const Entries& e) {
        std::map<std::int32_t, double> sums;
        for (const Entry& x : e) sums[x.row] += x.value;
        return sums;
    };
    for (const auto& m : korvane::eqkit::kFirstFamily) {
        SCOPED_TRACE(m.name);
        const int f = m.first;
        const Entries qo = run(f), pm = run(f + 2), ao = run(f + 4), ava = run(f + 6);
        ASSERT_FALSE(ao.empty());
        EXPECT_EQ(ava, ao);
        const auto q = rowSums(qo), p = rowSums(pm), a = rowSums(ao);
        ASSERT_EQ(q.size(), a.size());
        for (const auto& [row, sum] : q) {
            ASSERT_EQ(a.count(row), 1u) << row;
            EXPECT_NEAR(sum - (p.count(row) != 0 ? p.at(row) : 0.0), -a.at(row), 1e-9 * std::fabs(sum)) << row;
        }
        // pfe and afe: the same columns; off s = map_28(j) each entry is the
        // other's negative.
        const Entries pfe = run(f + 1), afe = run(f + 5);
        ASSERT_EQ(pfe.size(), afe.size());
        int off = 0;
        for (std::size_t k = 0; k < pfe.size(); ++k) {
            ASSERT_EQ(pfe[k].row, afe[k].row);
            ASSERT_EQ(pfe[k].column, afe[k].column);
            // Row (j, i) and column (l, g, r): l is the column's first index.
            const std::int32_t j = (pfe[k].row - 1) % ssz(28) + 1;
            const std::int32_t l = (pfe[k].column - 1) % ssz(7) + 1;
            if (l == korvane::eqkit::mp(28, j)) continue;
            ++off;
            EXPECT_EQ(pfe[k].value + afe[k].value, 0.0f) << k;
        }
        EXPECT_GT(off, 0);
    }
}

// Every first-family member's share block is its share H times VOM over
// set 12, the denominator of SHR_ACT and of SHR_GCT1 to 12 alike, and its
// del_shrendw entry C00171 (100 x that VOM), whatever its own C holds: the
// shares' exact linearisation.  The model as written has H x 100 x VOM and
// the member's C, both over the member's own set.  VOM at pm's own column
// (over set 10, set 1), H = 0.375 everywhere.
TEST_F(KorvaneEquations2123, TheShareBlocksAreTheShareTimesVomOverSet12)
{
    unequalSizes();
    prepare();
    fillDyadic({43, 171});
    const float* vom = korvane::storage().real(43).data();
    const float* c171 = korvane::storage().real(171).data();
    const auto& ssz = tables::hsinc5().ssz;
    for (const auto& m : korvane::eqkit::kFirstFamily) {
        SCOPED_TRACE(m.name);
        auto& h = korvane::storage().real(m.h);
        std::fill(h.data(), h.data() + h.size(), 0.375f);
        if (m.c != 171) {
            auto& own = korvane::storage().real(m.c);
            std::fill(own.data(), own.data() + own.size(), 7.0f);
        }
        const Entries pm = run(m.first + 2);
        EXPECT_EQ(static_cast<std::int64_t>(pm.size()), std::int64_t{ssz(12)} * ssz(28) * ssz(2));
        for (const Entry& e : pm) EXPECT_EQ(e.value, 0.375f * vom[e.column - 1]) << e.row << " " << e.column;
        const Entries shift = run(m.first + 8);
        EXPECT_EQ(static_cast<std::int64_t>(shift.size()), std::int64_t{ssz(28)} * ssz(2));
        for (const Entry& e : shift) EXPECT_EQ(e.value, c171[(e.row - 1) / ssz(28)]) << e.row;
    }
}

// o_powerosct's row (j, i) of pm, pim, af, tfm, tfd, pmx and pimx holds the
// entries of c_po_tax_sct's row (map_12(j), i) of the same variables but
// pm, whose second term in c_po_tax_sct is formed from the flows.
TEST_F(KorvaneEquations2123, OPowerosctRowsAreThoseOfCPoTaxSct)
{
    unequalSizes();
    size(12, 2);
    map(12, {2, 1});
    prepare();
    fillDistinct({5, 6, 31, 37, 74, 87, 109, 110, 113});
    const auto& ssz = tables::hsinc5().ssz;
    // Submatrices of o_powerosct and of c_po_tax_sct.  c_po_tax_sct's pm
    // (S00761) adds its term 2, PO_TAX_SCT x VOM formed from the current
    // flows, into the column of the row's own commodity: the equations
    // tests of m00020 hold it.
    const std::pair<int, int> pairs[] = {{821, 762}, {824, 766}, {825, 768}, {826, 769}, {827, 770}, {828, 771}};
    for (const auto& [ours, theirs] : pairs) {
        SCOPED_TRACE(ours);
        const Entries a = run(ours);
        const Entries b = run(theirs);
        ASSERT_FALSE(a.empty());
        std::map<std::int32_t, Entries> rowsOfB;
        for (const Entry& e : b) rowsOfB[e.row].push_back(e);
        std::size_t seen = 0;
        for (std::int32_t i = 1; i <= ssz(2); ++i)
            for (std::int32_t j = 1; j <= ssz(12); ++j) {
                const std::int32_t row = j + ssz(12) * (i - 1);
                const std::int32_t theirRow = korvane::eqkit::mp(12, j) + ssz(3) * (i - 1);
                Entries mine = inRow(a, row);
                for (Entry& e : mine) e.row = theirRow;
                EXPECT_EQ(mine, rowsOfB[theirRow]) << "row " << row;
                seen += mine.size();
            }
        EXPECT_EQ(seen, a.size());
    }
}

// Members given equal parameters give equal entries: o_powerofsksct and
// o_powerofsct over inner sets of one size and mapping, o_poweroftgct1 and
// o_poweroftgct3 over sector groups of one size and mapping with the same
// stages (subsets 41, 44, 45 and 47, 50, 51 naming the same elements), each
// pair with equal arrays of its own.
TEST_F(KorvaneEquations2123, EqualParametersGiveEqualEntries)
{
    unequalSizes();
    map(11, {3, 1, 2});
    map(29, {3, 1, 2});
    size(37, 3);
    map(43, {2, 3, 1});
    map(49, {2, 3, 1});
    map(41, {2});
    map(47, {2});
    map(44, {1});
    map(50, {1});
    map(45, {3});
    map(51, {3});
    prepare();
    fillEveryDistinct();
    const auto copy = [](int from, int to) {
        auto& a = korvane::storage().real(from);
        std::copy(a.data(), a.data() + a.size(), korvane::storage().real(to).data());
    };
    for (const auto& [a, b] :
         std::vector<std::pair<int, int>>{{277, 280}, {278, 281}, {279, 282}, {117, 118}, {121, 123}, {176, 186}})
        copy(a, b);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(801 + k);
        const Entries e = run(801 + k);
        EXPECT_FALSE(e.empty());
        EXPECT_EQ(e, run(810 + k));
    }
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(840 + k);
        const Entries e = run(840 + k);
        EXPECT_FALSE(e.empty());
        EXPECT_EQ(e, run(858 + k));
    }
}

// ---- Unsafe elements and a row store too small --------------------------------------------

TEST_F(KorvaneEquations2123, UnsafeFixedElementsAreInternalErrors)
{
    const korvane::testing::RefusedCase cases[] = {
        {"p of o_poweroftact from an empty small set", 831, [] { size(49, 0); }, "subset 39"},
        {"q of o_poweroftgct12 past set 18", 946, [] { map(38, {3}); }, "subset 38 outside set 18"},
        {"u of o_poweroftgct12's del_shrendw past set 17", 947, [] { map(40, {0}); }, "subset 40 outside set 17"},
        {"t of o_powerosct past set 17", 827, [] { map(40, {5}); }, "subset 40 outside set 17"},
        {"the share family's stage from an empty small set", 807, [] { size(48, 0); }, "subset 38"},
        {"tH of o_poweroftgct1b from an empty small set", 973, [] { size(51, 0); }, "subset 45"},
        {"tL of o_poweroftgct1b past set 17", 969, [] { map(42, {7}); }, "subset 42 outside set 17"},
    };
    expectRefused(cases);
}

// MCO one short of NCP(pfe) for m00021's merging routine of pfe: the
// frame's internal error before any row, never a write past the store.
TEST_F(KorvaneEquations2123, ARowStoreOneShortStopsAMergingRoutine)
{
    prepare();
    fillDistinct({33, 37, 39, 71, 86, 108, 277, 278});
    tables::hsinc5b().mco = tables::hsinc1().ncp(38) - 1;
    ErrMsg err;
    const Entries e = run(802, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(std::string(err.trimmed()).substr(0, 18), "E-S00802 pfe: MCO ") << err.text();
    EXPECT_TRUE(e.empty());
}

// ---- On synthdb's base ----------------------------------------------------------------

class KorvaneEquations2123OnBase : public Bench2123<korvane::testing::StatementPasses>,
                                   public ::testing::WithParamInterface<const char*> {};

// On the coefficients a statement pass leaves, every routine of the three
// drivers hands over the evaluator's rows, bit for bit.
TEST_P(KorvaneEquations2123OnBase, EveryRoutineHandsOverTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(modelTables(), fault)) << fault;
    loadBase(GetParam());
    const standin::testing::RefModel m = model();
    int nonempty = 0;
    for (const driver::EquationDriver* d : ours())
        for (const EquationRow& r : d->rows) {
            if (r.kind != EquationRowKind::routine) continue;
            SCOPED_TRACE(r.tag().data());
            ErrMsg err;
            const Entries got = run(r.number, err);
            ASSERT_OK(err);
            nonempty += got.empty() ? 0 : 1;
            ASSERT_NO_FATAL_FAILURE(korvane::testing::expectEvaluatorsRows(ev, r.number, m, {}, got));
        }
    RecordProperty("routines_with_entries", nonempty);
    EXPECT_GT(nonempty, 100);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquations2123OnBase, ::testing::Values("micro", "micro-seed1"),
                         korvane::testing::baseName);

// ---- In the equation phase after the statement passes ------------------------------------

class KorvaneEquationPhase2123 : public korvane::testing::EquationPhaseTest,
                                 public ::testing::WithParamInterface<const char*> {};

// On every base the phase runs through m00023 clean; the entries of the
// three drivers stay in their blocks, no cell twice.  With the traded
// group of set 12 empty, the share members, o_powerosct and
// o_poweroftact hand over no entries but o_poweroftact's del_shrendw,
// which has no sum.
TEST_P(KorvaneEquationPhase2123, StayInTheirBlocks)
{
    driver::testing::EquationPhase phase(throughM00023(), korvane::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cells;
    std::map<std::int32_t, int> perSubmatrix;
    for (const driver::testing::RowEntry& e : phase.entries()) {
        if (e.equation < 122) continue;
        ASSERT_GE(e.subm, 801);
        ++perSubmatrix[e.subm];
        EXPECT_TRUE(cells.insert({e.subm, e.row, e.component}).second)
            << "submatrix " << e.subm << " row " << e.row << " component " << e.component;
    }
    EXPECT_FALSE(perSubmatrix.empty());
    if (std::string(GetParam()) == "empty-TRDG12") {
        for (std::int32_t subm = 801; subm <= 838; ++subm) EXPECT_EQ(perSubmatrix.count(subm), 0u) << subm;
        EXPECT_GT(perSubmatrix[839], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquationPhase2123,
                         ::testing::Values("micro", "micro-seed2", "level2"),
                         korvane::testing::baseName);

// ---- Lockstep over "BEQS" ---------------------------------------------------------------

// On the pair written from the model's tables, past the earlier drivers
// (which only read their records), m00021 to m00023 read exactly the
// records of their 173 submatrices, in order and nothing more, computing
// or with the equations switch off, and end where m00024's first begins.
TEST_F(KorvaneEquations2123, DriversReadExactlyTheirRecordsInBothModes)
{
    EXPECT_EQ(expectDriversReadTheirRecords(ours()), 173u);
}

}  // namespace
