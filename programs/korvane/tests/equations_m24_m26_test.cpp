// korvane's equation drivers m00024 to m00026, the members o_poweroftgct2b
// to o_poweroftgct12b of the second share family, on small hand-made
// storage and on the tables a statement pass leaves on synthdb's bases:
// the family's table against its rule, every routine against the reference
// evaluator bit for bit, the worked numbers of the equations, the identity
// of tfm and tfd with af, the members' independence of their parameters,
// the merges, the records the drivers read, and the checks that turn an
// unsafe fixed element, row store or column number into an internal error;
// and the departures of the family's first two members (o_poweroftactb,
// o_poweroftgct1b, carried out by the driver before these) on a table of
// their own.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include "programs/korvane/equations.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "driver/gensubmatrix.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/equationkit_second.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/equations_bench.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using driver::EquationRow;
using driver::EquationRowKind;
using korvane::eqkit::second::kSecondFamily;
using services::ErrMsg;

using korvane::testing::Entries;
using korvane::testing::Entry;

const std::vector<const driver::EquationDriver*>& built()
{
    static const std::vector<const driver::EquationDriver*> all = {&korvane::m00024Table(), &korvane::m00025Table(),
                                                                    &korvane::m00026Table()};
    return all;
}

// The family's first two members, whose routines m00023 carries out after
// other equations, in a table of their own for the family's table test.
const driver::EquationDriver& firstMembers()
{
    using korvane::eqkit::second::secondFamilyEquation;
    static constexpr auto kRows = korvane::eqkit::joinRows(secondFamilyEquation<0>(), secondFamilyEquation<1>());
    static constexpr auto kSubsets = korvane::eqkit::joinRows(
        korvane::eqkit::second::secondFamilySubsets<0>(), korvane::eqkit::second::secondFamilySubsets<1>());
    static const driver::EquationDriver d{"M00023", kRows, kSubsets};
    return d;
}

// The routine of position p (1 to 13) of member N.
constexpr int routineOf(int n, int p) { return 13 * n + 947 + p; }

// The bench's view: every driver of the group, the first two members
// being m00023's.
struct Drivers2426 : korvane::testing::BenchDrivers {
    static std::vector<const driver::EquationDriver*> drivers() { return korvane::testing::builtEquationDrivers(); }

    // Sizes and mappings that tell the arguments apart: sets 1, 3, 8, 10
    // and 17 of different sizes, the mappings not the identity, the two
    // stages of every member apart.
    static void unequalSizes()
    {
        size(1, 3);
        size(3, 3);
        size(8, 3);
        size(10, 4);
        size(17, 3);
        map(1, {3, 1});
        map(4, {2, 3, 1});
        map(10, {4, 1, 3});
        map(21, {3, 1});
        for (int n = 2; n <= 12; ++n) {
            const int sum = 40 + 3 * n;
            if (n % 2 == 0)
                map(sum, {2, 3});
            else
                map(sum, {3, 1});
        }
        // The first element of subset u: 1 + (u / 3) mod 3, so that the
        // stages 39 + 3N and 42 + 3N of a member differ; subset 40 (tH of
        // N = 12) apart from subset 75 (its tL).
        for (int u = 42; u <= 75; u += 3) map(u, {1 + (u / 3) % 3, 1 + (u / 3 + 1) % 3});
        map(40, {3, 1});
    }
};

template <class Base>
class Bench2426 : public korvane::testing::EquationBench<Base, Drivers2426> {
protected:
    // Small multiples of 1/4 in every array: every sum and product of a few
    // of them is exact.
    static void fillDyadic()
    {
        for (int csno = 1; csno <= korvane::kNumCoefficients; ++csno) {
            auto& a = korvane::storage().real(csno);
            for (std::int64_t k = 0; k < a.size(); ++k)
                a.data()[k] = static_cast<float>(static_cast<int>((csno * 7 + k * 3) % 9) - 4) * 0.25f;
        }
    }
};

class KorvaneEquations2426 : public Bench2426<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        install();
    }
};

// ---- The tables -------------------------------------------------------------------

// The member table is its rule with the two exceptions; the drivers hold
// the members in order, thirteen routines each, and every routine row is
// the submatrix table's (equation, variable, arrays as passed).
TEST(KorvaneEquationTables2426, TheFamilyFollowsItsRuleAndTheDriversItsMembers)
{
    for (const auto& m : kSecondFamily) {
        SCOPED_TRACE(m.name);
        const int n = m.n;
        EXPECT_EQ(m.name, n == 0 ? std::string("o_poweroftactb") : "o_poweroftgct" + std::to_string(n) + "b");
        EXPECT_EQ(m.eqno, 138 + n);
        EXPECT_EQ(m.stno, 808 + 5 * n);
        EXPECT_EQ(m.first, routineOf(n, 1));
        EXPECT_EQ(m.sumSet, n == 0 ? 12 : 34 + n);
        EXPECT_EQ(m.sumSubset, n == 0 ? 12 : 40 + 3 * n);
        EXPECT_EQ(m.low, n == 0 ? 0 : 39 + 3 * n);
        EXPECT_EQ(m.high, n == 12 ? 40 : 42 + 3 * n);
        EXPECT_EQ(m.cQo, 298 + 5 * n);
        EXPECT_EQ(m.cPm, 299 + 5 * n);
        EXPECT_EQ(m.cShare, 133 + n);
        EXPECT_EQ(m.cPim, 300 + 5 * n);
        EXPECT_EQ(m.cPinp, 301 + 5 * n);
        EXPECT_EQ(m.cAo, 302 + 5 * n);
        EXPECT_EQ(m.cTfmsub, 169 + 5 * n);
        EXPECT_EQ(m.cTfdsub, 170 + 5 * n);
        EXPECT_EQ(m.cDel, 171 + 5 * n);
    }

    std::map<std::int32_t, std::vector<std::string>> table;
    ASSERT_TRUE(korvane::testing::submatrixTable(table));
    const auto names = korvane::testing::simulationColumn("equations.tsv", "eqno", "name");
    const auto igs = korvane::testing::simulationColumn("equations.tsv", "eqno", "ig");
    struct Shape {
        const driver::EquationDriver& (*driver)();
        int firstMember;
        int members;
        int first;
        int count;
        int merging;
    };
    const Shape shapes[] = {
        {&korvane::m00024Table, 2, 4, 974, 52, 12},
        {&korvane::m00025Table, 6, 4, 1026, 52, 12},
        {&korvane::m00026Table, 10, 3, 1078, 39, 9},
        {&firstMembers, 0, 2, 948, 26, 4},
    };
    for (const Shape& s : shapes) {
        const driver::EquationDriver& d = s.driver();
        SCOPED_TRACE(std::string(d.tag));
        int next = s.first;
        int member = s.firstMember - 1;
        int routines = 0;
        int merging = 0;
        int equations = 0;
        for (const EquationRow& r : d.rows) {
            if (r.kind == EquationRowKind::equation) {
                ++equations;
                ++member;
                EXPECT_EQ(r.number, 138 + member);
                EXPECT_EQ(std::string(r.name), names.at(r.number));
                EXPECT_EQ(std::to_string(r.ig), igs.at(r.number));
                continue;
            }
            ASSERT_EQ(r.kind, EquationRowKind::routine);
            SCOPED_TRACE(r.tag().data());
            EXPECT_EQ(r.number, next);
            const int p = next - routineOf(member, 0);
            ++next;
            ++routines;
            merging += r.merging ? 1 : 0;
            EXPECT_EQ(r.merging, p == 2 || (member != 0 && (p == 9 || p == 10)));
            EXPECT_EQ(r.variable, korvane::eqkit::second::kPositions[static_cast<std::size_t>(p - 1)].variable);
            ASSERT_TRUE(table.count(r.number));
            const std::vector<std::string>& f = table.at(r.number);
            EXPECT_EQ(f[0], std::string(d.tag));
            EXPECT_EQ(f[2], std::to_string(138 + member));
            EXPECT_EQ(f[3], std::to_string(r.variable));
            EXPECT_EQ(f[4], "routine");
            EXPECT_EQ(f[5], std::string(r.tag().data()));
            std::string arrays;
            for (std::int32_t csno : r.arrays.list()) arrays += (arrays.empty() ? "" : ",") + std::to_string(csno);
            EXPECT_EQ(f[6], arrays);
        }
        EXPECT_EQ(equations, s.members);
        EXPECT_EQ(routines, s.count);
        EXPECT_EQ(merging, s.merging);
        EXPECT_EQ(next, s.first + s.count);
    }
}

// ---- Against the equations as written ---------------------------------------------------

// On unequal sizes, under the zero rule, the "x" rule, and with zeros,
// NaNs and infinities in the data.
TEST_F(KorvaneEquations2426, EveryRoutineHandsOverItsEquationsRowsAsWritten)
{
    EXPECT_GT(expectRowsAsWritten(built(), true), 400u);
}

// ---- Worked numbers ---------------------------------------------------------------------

// One candidate per routine (sets 2, 21 and the sum set of one element)
// at the positions the equations' examples name; af, tfm and tfd of
// o_poweroftgct1b (m00023's) and o_poweroftgct6b alike.
TEST_F(KorvaneEquations2426, TheEquationsWorkedNumbers)
{
    for (const int n : {1, 6}) {
        SCOPED_TRACE(n);
        reset();
        for (int s : {2, 21, 39, 34 + n}) size(s, 1);
        size(1, 4);
        size(3, 4);
        size(8, 3);
        size(10, 5);
        size(17, 3);
        // m1(i) = 2, the sector m(40 + 3N)(k) = 3, m21(e) = 2, tL = 1, tH = 3.
        map(1, {2});
        map(40 + 3 * n, {3});
        map(21, {2});
        map(39 + 3 * n, {1});
        map(42 + 3 * n, {3});
        prepare();
        // tfm and tfd: a = 2, s = 0.25, t = 4, w = 0.5, B1 = 3, B2 = 1, C1 = 5, C2 = 4.
        c(31, 2) = 2.0f;
        c(74, 2, 3, 2) = 0.25f;
        c(87, 2, 3, 2) = 4.0f;
        c(37, 3) = 0.5f;
        c(110, 2, 3, 2, 1) = 3.0f;
        c(110, 2, 3, 2, 3) = 1.0f;
        c(109, 2, 3, 2, 1) = 5.0f;
        c(109, 2, 3, 2, 3) = 4.0f;
        // Component 2 + ((2 - 1) x 3 + 3 - 1) x 4 = 22 of af, tfm and tfd:
        // tfm + tfd = 6.0 = D_VFA x ESUBT x (dA + dB), af (dA + dB) x D_VFA.
        EXPECT_EQ(run(routineOf(n, 6)), (Entries{{12.0f, 1, 22}}));
        EXPECT_EQ(run(routineOf(n, 7)), (Entries{{4.0f, 1, 22}}));
        EXPECT_EQ(run(routineOf(n, 8)), (Entries{{2.0f, 1, 22}}));
    }
    // On o_poweroftgct6b (N = 6, sum set 40, subset 58; stages 57 and 60):
    // pinp and ao with SSZ(8) = 5, m1(i) = 3, m58(k) = 4: component 14.
    size(8, 5);
    map(1, {3});
    map(58, {4});
    prepare();
    c(331, 1, 1) = 1.5f;
    c(332, 1, 1) = -2.5f;
    EXPECT_EQ(run(routineOf(6, 4)), (Entries{{1.5f, 1, 14}}));
    EXPECT_EQ(run(routineOf(6, 5)), (Entries{{-2.5f, 1, 14}}));
    // pim with SSZ(3) = 3, m1(i) = 2, m21(k) = 1: component 4.
    size(3, 3);
    map(1, {2});
    map(21, {1});
    prepare();
    c(330, 1, 1) = 0.75f;
    EXPECT_EQ(run(routineOf(6, 3)), (Entries{{0.75f, 1, 4}}));
    // pmx with SSZ(3) = 3, SSZ(8) = 2, SSZ(1) = 4, m1(i) = 2, m58(j) = 2,
    // m21(k) = 1, f1 = 1, f2 = 3: components 10 and 58.
    size(8, 2);
    map(58, {2});
    prepare();
    c(109, 1, 2, 2, 1) = 6.0f;
    c(109, 1, 2, 2, 3) = 7.0f;
    EXPECT_EQ(run(routineOf(6, 9)), (Entries{{-6.0f, 1, 10}, {7.0f, 1, 58}}));
    // pm with SSZ(10) = 5, m1(i) = 2, m21(k) = 1, m4(1) = 2, m10(2) = 4 and
    // m58(e) = 2: one entry on component 4 + (2 - 1) x 5 = 9, A + S V (the
    // share times VOM, not 100 times it).
    map(4, {2, 1, 3});
    map(10, {1, 4});
    prepare();
    c(329, 1, 1) = 0.5f;
    c(139, 1) = 0.25f;
    c(43, 4, 2) = 0.125f;
    EXPECT_EQ(run(routineOf(6, 2)), (Entries{{0.5f + 0.25f * 0.125f, 1, 9}}));
    // The same with A = 0 and KZC 0: the second term's value alone.
    c(329, 1, 1) = 0.0f;
    EXPECT_EQ(run(routineOf(6, 2)), (Entries{{0.25f * 0.125f, 1, 9}}));
    // tfmsub of o_poweroftgct5b with SSZ(1) = 2, SSZ(3) = 3, m57(1) = 2,
    // m1(i) = 1, m21(k) = 3: component 3 + (1 - 1) x 3 + (2 - 1) x 6 = 9.
    size(1, 2);
    map(57, {2});
    map(1, {1});
    map(21, {3});
    prepare();
    c(194, 1, 1) = -1.25f;
    // The block is 0 whatever C00194 holds (the stage prices carry the
    // stage subsidy): dropped, and kept as a 0 with KZC.
    EXPECT_EQ(run(routineOf(5, 11)), Entries{});
    tables::hsinc1().kzc = 1;
    EXPECT_EQ(run(routineOf(5, 11)), (Entries{{0.0f, 1, 9}}));
}

// The first two members' departures: N = 0 sums over set 12 through
// subsets 12 and 4, takes A1 and B1 from VIFM and VDFM and has one stage
// price term, not merged; N = 1 compares the stages of subsets 42 and 45.
TEST_F(KorvaneEquations2426, TheFirstMembersTwoStepSumAndStages)
{
    for (int s : {2, 12, 21, 35}) size(s, 1);
    size(1, 2);
    size(3, 2);
    size(8, 3);
    size(10, 5);
    size(17, 3);
    map(1, {2});       // r = 2
    map(21, {1});      // q = 1
    map(12, {2});
    map(4, {1, 3});    // s = map4(map12(1)) = 3
    map(43, {3});      // N = 1: s = map43(1) = 3
    map(10, {1, 2, 4});
    map(42, {1});      // tL of N = 1, tH of N = 0
    map(45, {3});      // tH of N = 1
    prepare();
    c(17, 1, 3, 2) = 3.0f;       // VIFM
    c(18, 1, 3, 2) = 5.0f;       // VDFM
    c(110, 1, 3, 2, 1) = 3.0f;   // VIFMX at stage 1
    c(109, 1, 3, 2, 1) = 5.0f;
    c(110, 1, 3, 2, 3) = 1.0f;   // and at stage 3
    c(109, 1, 3, 2, 3) = 4.0f;
    c(31, 1) = 2.0f;
    c(74, 1, 3, 2) = 0.25f;
    c(87, 1, 3, 2) = 4.0f;
    c(37, 3) = 0.5f;
    c(298, 1, 1) = 1.5f;
    c(303, 1, 1) = -1.5f;
    // N = 0 has its stage tH at 1, where VIFMX and VDFMX equal VIFM and
    // VDFM: nothing to compare, every value zero.
    for (int p : {6, 7, 8}) EXPECT_TRUE(run(routineOf(0, p)).empty()) << p;
    map(42, {3});
    // Now tH = 3 for N = 0; component (1, 3, 2) over (set 3, set 8, set 1) is 11.
    EXPECT_EQ(run(routineOf(0, 6)), (Entries{{12.0f, 1, 11}}));
    EXPECT_EQ(run(routineOf(0, 7)), (Entries{{4.0f, 1, 11}}));
    EXPECT_EQ(run(routineOf(0, 8)), (Entries{{2.0f, 1, 11}}));
    // One stage price term, on (1, 3, 2, 3): 1 + 2 x 2 + 1 x 6 + 2 x 12 = 35.
    EXPECT_EQ(run(routineOf(0, 9)), (Entries{{4.0f, 1, 35}}));
    EXPECT_EQ(run(routineOf(0, 10)), (Entries{{1.0f, 1, 35}}));
    // qo on (map10(3), 2) = (4, 2): component 9.
    EXPECT_EQ(run(routineOf(0, 1)), (Entries{{1.5f, 1, 9}}));
    // N = 1 with tL = 3 (subset 42) and tH = 3 (subset 45) against tL = 1.
    EXPECT_EQ(run(routineOf(1, 1)), (Entries{{-1.5f, 1, 9}}));
    map(42, {1});
    EXPECT_EQ(run(routineOf(1, 6)), (Entries{{12.0f, 1, 11}}));
    EXPECT_EQ(run(routineOf(1, 7)), (Entries{{4.0f, 1, 11}}));
    EXPECT_EQ(run(routineOf(1, 8)), (Entries{{2.0f, 1, 11}}));
    // Two terms: -VDFMX at tL on (1, 3, 2, 1) = 11, VDFMX at tH on 35.
    EXPECT_EQ(run(routineOf(1, 9)), (Entries{{-5.0f, 1, 11}, {4.0f, 1, 35}}));
    // One stage for both: the terms meet on one component and cancel.
    map(45, {1});
    tables::hsinc1().kzc = 1;
    EXPECT_EQ(run(routineOf(1, 10)), (Entries{{0.0f, 1, 11}}));
    // N = 0 keeps its one term whatever the stages.
    map(42, {1});
    EXPECT_EQ(run(routineOf(0, 10)), (Entries{{3.0f, 1, 11}}));
}

// ---- Identities -------------------------------------------------------------------------

// On data whose sums and products are exact, tfm + tfd = ESUBT(s) x af
// entry by entry in every member (the two share the t x w term and their
// terms in ESUBD cancel); with KZC all three have an entry on each
// candidate, in the same order.
TEST_F(KorvaneEquations2426, TfmAndTfdAddUpToEsubtTimesAf)
{
    unequalSizes();
    tables::hsinc1().kzc = 1;
    prepare();
    fillDyadic();
    for (int n = 2; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const Entries af = run(routineOf(n, 6));
        const Entries tfm = run(routineOf(n, 7));
        const Entries tfd = run(routineOf(n, 8));
        ASSERT_FALSE(af.empty());
        ASSERT_EQ(tfm.size(), af.size());
        ASSERT_EQ(tfd.size(), af.size());
        const auto& h5 = tables::hsinc5();
        const std::int32_t goods = h5.ssz(3);
        for (std::size_t k = 0; k < af.size(); ++k) {
            EXPECT_EQ(tfm[k].column, af[k].column);
            EXPECT_EQ(tfd[k].column, af[k].column);
            // The column (q, s, r) of set 8's element s.
            const std::int32_t s = (af[k].column - 1) / goods % h5.ssz(8) + 1;
            EXPECT_EQ(tfm[k].value + tfd[k].value, c(37, s) * af[k].value) << k;
        }
    }
}

// A member's routines depend on nothing but its parameters: each member in
// turn given the same sum mapping, the same two stages and the same values
// in its own arrays hands over, position by position, the entries of the
// first; and the positions of one computation (pinp and ao, tfmsub and
// tfdsub, pmx and pimx) the same entries from equal arrays.
TEST_F(KorvaneEquations2426, EqualParametersGiveEqualEntries)
{
    unequalSizes();
    prepare();
    fillEveryDistinct();
    const auto copy = [](int to, int from) {
        auto& a = korvane::storage().real(to);
        const auto& b = korvane::storage().real(from);
        ASSERT_EQ(a.size(), b.size());
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = b.data()[k];
    };
    const auto& m2 = kSecondFamily[2];
    // Member n's stages and sum mapping as member 2's; the subsets shared
    // with its neighbours are set again for each.
    const auto likeTheFirst = [](const korvane::eqkit::second::Member& m) {
        map(m.sumSubset, {2, 3});
        map(m.low, {1, 2});
        map(m.high, {3, 1});
    };
    likeTheFirst(m2);
    std::vector<Entries> first;
    // Every position gives entries but tfmsub's and tfdsub's, whose blocks
    // are 0.
    for (int p = 1; p <= 13; ++p) {
        first.push_back(run(routineOf(2, p)));
        EXPECT_EQ(first.back().empty(), p == 11 || p == 12) << p;
    }
    for (int n = 3; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const auto& m = kSecondFamily[static_cast<std::size_t>(n)];
        for (const auto& [to, from] : std::vector<std::pair<int, int>>{
                 {m.cQo, m2.cQo}, {m.cPm, m2.cPm}, {m.cShare, m2.cShare}, {m.cPim, m2.cPim}, {m.cPinp, m2.cPinp},
                 {m.cAo, m2.cAo}, {m.cTfmsub, m2.cTfmsub}, {m.cTfdsub, m2.cTfdsub}, {m.cDel, m2.cDel}})
            ASSERT_NO_FATAL_FAILURE(copy(to, from));
        likeTheFirst(m);
        for (int p = 1; p <= 13; ++p) EXPECT_EQ(run(routineOf(n, p)), first[static_cast<std::size_t>(p - 1)]) << p;
    }
    likeTheFirst(m2);
    ASSERT_NO_FATAL_FAILURE(copy(m2.cAo, m2.cPinp));
    ASSERT_NO_FATAL_FAILURE(copy(m2.cTfdsub, m2.cTfmsub));
    ASSERT_NO_FATAL_FAILURE(copy(110, 109));
    EXPECT_EQ(run(routineOf(2, 5)), run(routineOf(2, 4)));
    EXPECT_EQ(run(routineOf(2, 12)), run(routineOf(2, 11)));
    EXPECT_EQ(run(routineOf(2, 10)), run(routineOf(2, 9)));
}

// ---- Merges -----------------------------------------------------------------------------

// Both stages the same element: every pmx and pimx entry of the second
// term meets its first-term twin and the two cancel; the sum is handed on
// and dropped by the assembly unless KZC, and af, tfm and tfd are zero.
TEST_F(KorvaneEquations2426, OneStageForBothGivesCancellingStagePrices)
{
    unequalSizes();
    map(57, {2});
    map(60, {2});
    prepare();
    fillEveryDistinct();
    for (int p : {6, 7, 8, 9, 10}) EXPECT_TRUE(run(routineOf(6, p)).empty()) << p;
    tables::hsinc1().kzc = 1;
    for (int p : {9, 10}) {
        const Entries e = run(routineOf(6, p));
        // One entry per (row, k, m): the first term's, holding the sum.
        ASSERT_EQ(e.size(), static_cast<std::size_t>(2 * 2 * 2));
        for (const Entry& x : e) EXPECT_EQ(x.value, 0.0f);
    }
}

// ---- The records ------------------------------------------------------------------------

// Positioned after the records of the drivers before them (m00013 to
// m00023 run), the three drivers read exactly their submatrices' records,
// computing and with the equations switch off, and end at the end of the
// file (or where the next group begins).
TEST_F(KorvaneEquations2426, DriversReadExactlyTheirRecordsInBothModes)
{
    EXPECT_EQ(expectDriversReadTheirRecords(built()), 52u + 52u + 39u);
}

// ---- Unsafe elements, row stores and columns --------------------------------------------

TEST_F(KorvaneEquations2426, UnsafeFixedElementsRowStoresAndColumnsAreInternalErrors)
{
    const korvane::testing::RefusedCase cases[] = {
        {"tL of an empty small set", routineOf(2, 6), [] { size(51, 0); }, "subset 45"},
        {"tH of an empty small set", routineOf(4, 13), [] { size(54, 0); }, "subset 54"},
        {"tH of o_poweroftgct12b from subset 40, emptied", routineOf(12, 11), [] { size(48, 0); }, "subset 40"},
        {"tH past set 17", routineOf(7, 9), [] { map(63, {4}); }, "subset 63 outside set 17"},
        {"tL past set 17", routineOf(9, 10), [] { map(66, {0}); }, "subset 66 outside set 17"},
        {"pimx's row store one short of its components", routineOf(10, 10),
         [] { tables::hsinc5b().mco = tables::hsinc1().ncp(132) - 1; }, "S01087"},
        {"pmx's columns past 32 bits", routineOf(11, 9),
         [] { tables::hsinc1().colbf(131) = std::numeric_limits<std::int32_t>::max() - 5; }, "beyond 32 bits"},
    };
    expectRefused(cases, korvane::testing::Changed::afterLayout);
}

// ---- On synthdb's bases -------------------------------------------------------------------

class KorvaneEquations2426OnBase : public Bench2426<korvane::testing::StatementPasses>,
                                   public ::testing::WithParamInterface<const char*> {};

// The values a simulation builds its equations from: every routine as the
// evaluator reads the equations, bit for bit.
TEST_P(KorvaneEquations2426OnBase, EveryRoutineAsTheModelStatesIt)
{
    ASSERT_NO_FATAL_FAILURE(loadBase(GetParam()));
    standin::testing::RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(modelTables(), fault)) << fault;
    EXPECT_GT(expectDriversRows(ev, built()), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEquations2426OnBase,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"),
                         korvane::testing::baseName);

}  // namespace
