// The submatrix routines of tessaly's equation drivers m00023 and m00024
// on small hand-made storage: the drivers' tables against the model's
// counts and the manifest's submatrix table; every routine against the
// independent evaluation of its equation's rows (the manifest's entries),
// bit for bit and in order, on sizes that differ from set to set and
// mappings that are never the identity, with KZC off and on, with the
// "x" rule, with zeros, -0, NaNs and ones, and with each set empty; the
// divisions and logarithms as one table of cases; the merges the
// equations name; and the checks that turn a mapping off its big set or a
// row store too small into an internal error.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"

namespace {

using namespace tessaly::testing::bench;
using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;

// The argument sets of the variables and equations the routines touch.
const std::map<int, std::vector<int>> kVariableSets = {
    {1, {1}},        {4, {2, 1}},     {5, {9, 1}},     {8, {2, 1}},    {10, {2, 1}},    {13, {9, 1}},
    {14, {9, 1}},    {15, {6, 7, 1}}, {18, {2, 7, 1}}, {22, {1}},      {23, {1}},       {25, {2, 1, 1}},
    {30, {1}},       {35, {1}},       {38, {1}},       {56, {2, 1}},   {62, {2, 1}},    {71, {2, 1, 1}},
    {72, {7}},       {74, {7, 1}},    {75, {7}},       {79, {7}},      {81, {2, 7, 1}}, {82, {2, 7, 1}},
    {83, {2, 7, 1}}, {85, {6}},       {86, {7}},       {88, {6, 7, 1}}, {100, {2, 1}},  {101, {2, 1, 1}},
    {107, {2}},      {114, {3}},      {116, {1}},      {117, {1}},     {118, {1}},      {172, {1}},
    {178, {1}},      {179, {1}},      {214, {8, 1}},
};
const std::map<int, std::vector<int>> kEquationSets = {
    {136, {1}}, {138, {2, 1}}, {140, {1}}, {147, {1}}, {148, {1}},    {150, {1}},
    {152, {1}}, {153, {1}},    {178, {6, 1}}, {179, {2, 1}}, {181, {1}}, {182, {1}},
};

// The drivers m00023 and m00024, the subsets the routines map through.
Scope scope2324()
{
    return {.drivers = {&tessaly::m00023Table(), &tessaly::m00024Table()},
            .variableSets = kVariableSets,
            .equationSets = kEquationSets,
            .mapped = {1, 3, 5, 6, 7, 9}};
}

// ---- The bench --------------------------------------------------------------------------------

// Sets 1, 2, 3, 6, 7, 8 and 9 of pairwise different sizes (3, 5, 2, 4, 7,
// 11, 13), the subsets mapping onto scattered positions of their big
// sets, never the identity.
class TessalyEquations2324 : public RoutineBench<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        install(scope2324());   // the arithmetic-error report the main program's
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        // The report's values of the coefficients named in the expression.
        statements::statementServices().pqwcvv = [this](std::string_view kind, std::int32_t number, int,
                                                         std::string_view, std::string_view, ErrMsg&) {
            reported_.push_back(std::string(kind) + std::to_string(number));
        };
        standardSizes();
    }

    void standardSizes()
    {
        const std::pair<int, int> given[] = {{1, 3}, {2, 5}, {3, 2}, {6, 4}, {7, 7}, {8, 11}, {9, 13}};
        for (const auto& [set, n] : given) size(set, n);
        map(1, 3, 2, {4, 2});
        map(3, 2, 7, {6, 1, 7, 3, 4});
        map(5, 6, 8, {7, 2, 10, 4});
        map(6, 2, 8, {9, 2, 11, 5, 7});
        map(7, 8, 9, {5, 12, 1, 9, 3, 13, 7, 2, 11, 6, 8});
        map(9, 7, 9, {12, 3, 1, 8, 13, 5, 10});
        reset();
        tables::hsinc1().zdzval = 0.0f;
        tables::hsinc1().ndzval = 0.0f;
    }

    // Routine `subm` against the evaluator on the present tables (its
    // switches KZC, FMRHSC and the excluded columns).
    void expectEvaluatorsRows(standin::testing::RefRowsEvaluator& ev, int subm)
    {
        SCOPED_TRACE(subm);
        ASSERT_TRUE(ev.stated(subm - kBefore));
        const Entries got = run(subm);
        EXPECT_EQ(got, expected(ev, subm));
    }

    std::vector<std::string> reported_;   // coefficients whose values an error report wrote
};

// ---- The tables --------------------------------------------------------------------------------

TEST_F(TessalyEquations2324, TheTablesHoldTheModelsSubmatricesInOrder)
{
    const TableShape shapes[] = {
        {&tessaly::m00023Table(), 943, 1034, 15, 31, 61, 32, 5},
        {&tessaly::m00024Table(), 1035, 1087, 7, 40, 13, 6, 9},
    };
    for (const TableShape& s : shapes)
        expectTableShape(s, [](const EquationRow& r) {
            EXPECT_TRUE(r.routine != nullptr) << r.number;
            EXPECT_FALSE(r.name.empty()) << r.number;
        });
    // m00023 takes up the 13 routines of its first equations as they are.
    for (const EquationRow& given : tessaly::m00023Routines().rows) {
        if (given.kind != EquationRowKind::routine) continue;
        bool found = false;
        for (const EquationRow& r : tessaly::m00023Table().rows)
            if (r.kind == EquationRowKind::routine && r.number == given.number) {
                found = true;
                EXPECT_EQ(r.routine, given.routine);
                EXPECT_EQ(r.name, given.name);
                EXPECT_EQ(r.merging, given.merging);
            }
        EXPECT_TRUE(found) << given.number;
    }
}

// The two tables equal the manifest's submatrix table (beqs.tsv, a
// separate transcription of the drivers): number, equation, variable,
// routine or simple, tag and arrays, in order; and the equations' names
// and statement numbers those of equations.tsv.
TEST_F(TessalyEquations2324, TheTablesEqualTheManifestsSubmatrixTable)
{
    auto manifest = manifestSubmatrices(ZV_TESSALY_MANIFEST, [](const std::string& driver, int) {
        return driver == "M00023" || driver == "M00024";
    });
    for (const driver::EquationDriver* d : scope_.drivers) expectTableAsManifest(*d, kBefore, manifest);
    const auto equations = expectEquationsAsManifest(scope_.drivers, ZV_TESSALY_MANIFEST).size();
    EXPECT_EQ(equations, 15u + 7);
}

// ---- Every routine against the evaluator -----------------------------------------------------

// Bit for bit, in order: two seeds, KZC off and on, the "x" rule under
// FMRHSC, and data with zeros, -0, NaNs and ones (no divisor or logarithm
// argument among them: their cases are below).
TEST_F(TessalyEquations2324, EveryRoutineEqualsTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    const std::vector<int> all = routines();
    ASSERT_EQ(all.size(), 71u);
    struct Case {
        const char* what;
        std::uint32_t seed;
        int kzc;
        bool fmrhsc;
        bool special;
    };
    const Case cases[] = {
        {"seed 31", 31, 0, false, false},
        {"seed 32, KZC", 32, 1, false, false},
        {"seed 33, FMRHSC with every third column x", 33, 0, true, false},
        {"zeros, -0, NaNs and ones", 34, 0, false, true},
        {"zeros, -0, NaNs and ones, KZC", 35, 1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        tables::hsinc1().fmrhsc = k.fmrhsc ? 1 : 0;
        excludedEvery_ = k.fmrhsc ? 3 : 0;
        prepare();
        fillDistinct(k.seed);
        // The divisors and logarithm arguments (c00035, c00156, c00111 to
        // c00113, c00141 to c00143) keep their values.
        if (k.special)
            sprinkle(5, [](int csno) {
                return csno == 35 || csno == 156 || (csno >= 111 && csno <= 113) || (csno >= 141 && csno <= 143);
            });
        for (int subm : all) ASSERT_NO_FATAL_FAILURE(expectEvaluatorsRows(ev, subm));
        if (!k.special && !k.fmrhsc) {
            for (int subm : all) EXPECT_FALSE(run(subm).empty()) << subm;
        }
    }
}

// Each set of the routines empty in turn: rows handed over with nothing,
// or no row at all, as the evaluator gives them.
TEST_F(TessalyEquations2324, EmptySetsGiveEmptyRowsOrNone)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    // Set 2 lies in set 7 through subset 3 and set 3 in set 2 through
    // subset 1: with set 7 empty and set 2 not, the routines that map a
    // good through subset 3 refuse the mapping (an internal error naming
    // subset 3), the others hand their rows over.
    struct Case {
        std::vector<int> empty;
        std::vector<int> refused;
    };
    const Case cases[] = {
        {{1}, {}}, {{3}, {}}, {{6}, {}}, {{2, 3}, {}}, {{7}, {993, 1058, 1062}}, {{7, 2, 3}, {}},
    };
    std::uint32_t seed = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE("set " + std::to_string(k.empty.front()) + " empty");
        standardSizes();
        for (int set : k.empty) size(set, 0);
        prepare();
        fillDistinct(++seed);
        for (int subm : routines()) {
            if (std::find(k.refused.begin(), k.refused.end(), subm) == k.refused.end()) {
                ASSERT_NO_FATAL_FAILURE(expectEvaluatorsRows(ev, subm));
                continue;
            }
            ErrMsg err;
            EXPECT_TRUE(run(subm, err).empty());
            EXPECT_NE(err.text().find("subset 3"), std::string::npos) << subm << ": " << err.text();
        }
    }
    // cont_ev_endwr's pop with set 6 empty: -(VDEP(r) x A(r)).
    standardSizes();
    size(6, 0);
    prepare();
    fillDistinct(47);
    const Entries got = run(1086);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], (Entry{-((0.0f + C(24, 2)) * (C(157, 2) * 0.01f)), 2, 2}));
}

// The simple submatrices' reviewed records expand over the equation's rows
// and the variable's components without a fault; ev_decomposition's ats
// takes every source region's term in each row, weighted by C00363(s, r).
TEST_F(TessalyEquations2324, TheSimpleSubmatricesExpandFromTheirRecords)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    prepare();
    fillDistinct(70);
    const standin::testing::RefModel m = refModel();
    standin::testing::RefRowSwitches sw;
    sw.kzc = true;
    int simple = 0;
    for (const driver::EquationDriver* d : scope_.drivers)
        for (const EquationRow& r : d->rows) {
            if (r.kind != EquationRowKind::simple) continue;
            ++simple;
            const standin::testing::RefRowsOutcome out = ev.submatrix(r.number - kBefore, m, sw);
            EXPECT_EQ(out.fault, "") << r.number;
            EXPECT_FALSE(out.entries.empty()) << r.number;
            for (const standin::testing::RefRowEntry& e : out.entries) EXPECT_EQ(e.variable, r.variable) << r.number;
        }
    EXPECT_EQ(simple, 61 + 13);
    const standin::testing::RefRowsOutcome ats = ev.submatrix(1028 - kBefore, m, sw);
    ASSERT_EQ(ats.entries.size(), static_cast<std::size_t>(N(1) * N(1)));
    std::size_t at = 0;
    for (std::int32_t r = 1; r <= N(1); ++r)
        for (std::int32_t t = 1; t <= N(1); ++t, ++at) {
            EXPECT_EQ(ats.entries[at].row, r);
            EXPECT_EQ(ats.entries[at].component, t);
            EXPECT_EQ(ats.entries[at].value, C(363, t, r));
        }
}

// ---- Divisions and logarithms ----------------------------------------------------------------

// One table: a zero divisor (+0 or -0) gives the quotient 1 and the first
// is reported after all rows with code 2; a quotient not above zero stops
// the call at its row with code 32, its record over the index fields of a
// division recorded in an earlier row; a NaN divisor divides.
TEST_F(TessalyEquations2324, DivisionsAndLogarithmsAsTheEquationsRecordThem)
{
    enum class Make : char { zeroDivisor, badQuotient, both, nanDivisor };
    struct Case {
        int subm;
        int ordinal;
        Make make;
        float bad;            // the numerator at row 3 for a bad quotient
    };
    const Case cases[] = {
        {1031, 1, Make::zeroDivisor, 0.0f}, {1032, 2, Make::zeroDivisor, 0.0f}, {1033, 3, Make::zeroDivisor, 0.0f},
        {1037, 1, Make::zeroDivisor, 0.0f}, {1038, 2, Make::zeroDivisor, 0.0f}, {1039, 3, Make::zeroDivisor, 0.0f},
        {1031, 1, Make::badQuotient, 0.0f}, {1032, 2, Make::badQuotient, -0.0f}, {1033, 3, Make::badQuotient, -2.0f},
        {1037, 1, Make::badQuotient, -2.0f}, {1038, 2, Make::badQuotient, 0.0f}, {1039, 3, Make::badQuotient, -0.0f},
        {1031, 1, Make::both, -2.0f},       {1039, 3, Make::both, 0.0f},
        {1031, 1, Make::nanDivisor, 0.0f},  {1038, 2, Make::nanDivisor, 0.0f},
        {1058, 1, Make::zeroDivisor, 0.0f}, {1059, 2, Make::zeroDivisor, 0.0f},
        {1058, 1, Make::nanDivisor, 0.0f},  {1059, 2, Make::nanDivisor, 0.0f},
    };
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.subm) + " case " + std::to_string(static_cast<int>(k.make)));
        standardSizes();
        prepare();
        fillDistinct(50);
        const bool government = k.subm >= 1058;
        const int divisor = government ? 35 : 110 + k.ordinal;
        const int numerator = 140 + k.ordinal;
        if (k.make == Make::zeroDivisor) {
            // Rows 2 and 3: -0.0 first, so that a negative zero is refused too.
            C(divisor, 2) = -0.0f;
            C(divisor, 3) = 0.0f;
        } else if (k.make == Make::badQuotient) {
            C(numerator, 3) = k.bad;
        } else if (k.make == Make::both) {
            C(divisor, 1) = 0.0f;
            C(numerator, 3) = k.bad;
        } else {
            C(divisor, 2) = std::numeric_limits<float>::quiet_NaN();
            services::zvbas1().arithmeticproblemfatal = false;
            services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        }
        using statements::testing::I;
        statements::testing::TokenListBuilder tokens;
        if (government)
            tokens.op("-").cs(34, {I(1), I(3)}).op("/").cs(divisor, {I(1)});
        else
            tokens.fn("LOGE").cs(numerator, {I(1)}).op("/").cs(divisor, {I(1)}).op(")");
        openStatementsWith(tokens);
        auto& a = statements::aritherror();
        a = {};
        ErrMsg err;
        const Entries got = run(k.subm, err);
        const standin::testing::RefRowsOutcome ref = ev.submatrix(k.subm - kBefore, refModel(), {});
        ASSERT_EQ(ref.fault, "");
        Entries expected;
        for (const standin::testing::RefRowEntry& e : ref.entries)
            if (e.value != 0.0f) expected.push_back({e.value, e.row, e.component});
        EXPECT_EQ(got, expected);
        if (k.make == Make::nanDivisor) {
            EXPECT_FALSE(err.isError()) << err.text();
            EXPECT_EQ(ref.division.errorCode, 0);
            continue;
        }
        ASSERT_TRUE(err.isError());
        EXPECT_TRUE(terminalText().find("S0" + std::to_string(k.subm)) != std::string::npos);
        if (k.make == Make::zeroDivisor) {
            EXPECT_NE(err.text().find("E-Division by zero"), std::string::npos) << err.text();
            EXPECT_EQ(a.errorDivNo, k.ordinal);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(-0.0f));
            EXPECT_EQ(ref.division.errorCode, 2);
            EXPECT_EQ(ref.division.division, k.ordinal);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(ref.division.numerator), std::bit_cast<std::uint32_t>(a.errorRVal1));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(ref.division.divisor), std::bit_cast<std::uint32_t>(a.errorRVal2));
            if (government) {
                // The first zero at row (i, r) = (1, 2), k = 1; the dividend
                // the negated product.
                ASSERT_EQ(a.numActiveInd, 3);
                const char* names[] = {"r", "i", "XX01"};
                const std::int32_t sets[] = {1, 2, 2}, values[] = {2, 1, 1};
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(services::trimmed(a.errorIndName[j]), names[j]);
                    EXPECT_EQ(a.errorIndSetNo[j], sets[j]);
                    EXPECT_EQ(a.errorIndVal[j], values[j]);
                }
                EXPECT_EQ(a.errorRVal1, -(((0.01f * C(157, 2)) * C(40, 1, 2)) * C(34, 1, 2)));
                // Every row handed over: rows (i, r) for r = 1 .. 3.
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got.back().row, N(2) * N(1));
            } else {
                ASSERT_EQ(a.numActiveInd, 1);
                EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
                EXPECT_EQ(a.errorIndVal[0], 2);
                EXPECT_EQ(a.errorRVal1, C(numerator, 2));
                // Rows 2 and 3 have the quotient 1, ln 1 = 0: dropped.
                EXPECT_EQ(got.size(), 1u);
            }
            continue;
        }
        EXPECT_NE(err.text().find("E-loge of zero or of a negative number"), std::string::npos) << err.text();
        EXPECT_EQ(a.errorLogeNo, k.ordinal);
        EXPECT_EQ(ref.division.errorCode, 32);
        EXPECT_EQ(ref.division.logarithm, k.ordinal);
        const float quotient = C(numerator, 3) / C(divisor, 3);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(quotient));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ref.division.numerator), std::bit_cast<std::uint32_t>(quotient));
        ASSERT_EQ(a.numActiveInd, 1);
        EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
        EXPECT_EQ(a.errorIndVal[0], 3);
        if (k.make == Make::both) {
            // The division's own fields of row 1 stand; its index is overwritten.
            EXPECT_EQ(a.errorDivNo, k.ordinal);
            EXPECT_EQ(a.errorRVal2, 0.0f);
            EXPECT_EQ(got.size(), 1u);   // row 1's entry 0 dropped, row 2 handed, row 3 not
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0].row, 2);
        } else {
            ASSERT_EQ(got.size(), 2u);   // rows 1 and 2 handed over, row 3 not
            EXPECT_EQ(got[1].row, 2);
        }
    }
}

// ---- The equations' own cases ------------------------------------------------------------------

TEST_F(TessalyEquations2324, TheMergesAndConstantsTheEquationsName)
{
    prepare();
    fillDistinct(60);
    // s01000: A(r) = 50 x 0.01f, then x 2 = 1; s01001 with NETINV 2: -1.
    C(157, 1) = 50.0f;
    C(24, 1) = 2.0f;
    C(58, 1) = 2.0f;
    EXPECT_EQ(run(1000).front(), (Entry{(50.0f * 0.01f) * 2.0f, 1, 1}));
    EXPECT_EQ(run(1001).front(), (Entry{-((50.0f * 0.01f) * 2.0f), 1, 1}));
    // s01025: both terms read c00027(p, r, r) with opposite signs: the
    // merged entry is exactly zero, in place, and the collector drops it
    // unless KZC.
    const std::int64_t cell = 2 + (1 - 1) * N(2) + (1 - 1) * N(2) * N(1);   // (p, r, r) = (2, 1, 1)
    for (const Entry& e : run(1025)) EXPECT_FALSE(e.row == 1 && e.column == cell);
    tables::hsinc1().kzc = 1;
    bool found = false;
    for (const Entry& e : run(1025))
        if (e.row == 1 && e.column == cell) {
            found = true;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(e.value), 0u);
        }
    EXPECT_TRUE(found);
    // s01002 with every value nonzero: n(2) x (2 n(1) - 1) entries a row.
    tables::hsinc1().kzc = 0;
    Entries qxs = run(1002);
    EXPECT_EQ(qxs.size(), static_cast<std::size_t>(N(1) * N(2) * (2 * N(1) - 1)));
    // cntalleffir's +1.0 in every row, zero test or not, masked only by "x".
    const Entries unit = run(1056);
    ASSERT_EQ(unit.size(), static_cast<std::size_t>(N(6) * N(1)));
    EXPECT_EQ(unit[1], (Entry{1.0f, 2, M(5, 2)}));
    tables::hsinc1().fmrhsc = 1;
    excludedEvery_ = 3;
    prepare();
    fillDistinct(60);
    for (const Entry& e : run(1079)) EXPECT_FALSE(excluded(e.column));
    tables::hsinc1().fmrhsc = 0;
    // S01052: afecom(e) holds c00324(e, e, r) + c00325(e, r), at e's place.
    const Entries afecom = run(1052);
    ASSERT_GE(afecom.size(), 2u);
    EXPECT_EQ(afecom[1], (Entry{C(324, 1, 2, 1), 1, 2}));
    EXPECT_EQ(afecom[0], (Entry{C(324, 1, 1, 1) + C(325, 1, 1), 1, 1}));
    // S01086 sums VOA over the endowments from 0 by differences.
    float s = 0.0f;
    for (int k = 1; k <= N(6); ++k) s = s - C(31, M(7, M(5, k)), 1);
    EXPECT_EQ(run(1086).front(), (Entry{-((s + C(24, 1)) * (C(157, 1) * 0.01f)), 1, 1}));
    // S01082: every row in pxwwld's one column.
    for (const Entry& e : run(1082)) EXPECT_EQ(e.column, 1);
}

// Routines of one form give the same entries: the world equivalent
// variation's dp terms are ev_decomposition's; the investment and
// endowment terms those of ev_decomposition's kb and pcgds.
TEST_F(TessalyEquations2324, RoutinesOfOneFormGiveTheSameEntries)
{
    prepare();
    fillDistinct(61);
    const std::pair<int, int> same[] = {{1031, 1037}, {1032, 1038}, {1033, 1039}, {1000, 1085}, {1001, 1081}};
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        const Entries x = run(a);
        EXPECT_FALSE(x.empty());
        EXPECT_EQ(x, run(b));
    }
}

// ---- The unsafe forms end in internal errors ------------------------------------------------------

TEST_F(TessalyEquations2324, AMappingOffItsBigSetIsAnInternalError)
{
    struct Case {
        int subm;
        int subset;
        int slot;
        std::int32_t value;
    };
    // One past the big set, and 0.
    const Case cases[] = {{996, 9, 7, 14},  {997, 5, 2, 12},  {997, 7, 1, 0},   {1017, 6, 3, 12}, {1026, 1, 1, 6},
                          {1084, 7, 2, 14}, {1044, 5, 4, 0},  {1056, 5, 1, 12}, {1079, 6, 5, 0},  {1058, 3, 5, 8},
                          {1062, 9, 1, 14}, {1061, 9, 3, 0},  {1086, 5, 3, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subm);
        standardSizes();
        prepare();
        fillDistinct(62);
        tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k.subset) + k.slot - 1) = k.value;
        ErrMsg err;
        const Entries got = run(k.subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find("subset " + std::to_string(k.subset)), std::string::npos) << err.text();
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(TessalyEquations2324, ARowStoreOneShortIsAnInternalError)
{
    // qfd and afall's 105 components are the largest.  A merging routine
    // checks its markers against NCP (qxs: 45), every routine its batch
    // against MCO (S01045 holds n(6) x n(7) = 28 entries a row).
    short_ = 105 - 44;
    standardSizes();
    prepare();
    fillDistinct(63);
    ErrMsg err;
    (void)run(1002, err);
    ASSERT_TRUE(err.isError());
    EXPECT_NE(err.text().find("MCO 44 below NCP 45"), std::string::npos) << err.text();
    short_ = 105 - 27;
    standardSizes();
    prepare();
    fillDistinct(63);
    ErrMsg err2;
    (void)run(1043, err2);   // 7 entries a row: fits
    EXPECT_OK(err2);
    ErrMsg err3;
    (void)run(999, err3);    // n(2) x n(7) = 35 entries a row
    ASSERT_TRUE(err3.isError());
    EXPECT_NE(err3.text().find("past MCO 27"), std::string::npos) << err3.text();
}

// SMND "n" skips the routine, which still reads its group.
TEST_F(TessalyEquations2324, ActionNSkipsTheRoutine)
{
    prepare();
    fillDistinct(64);
    tables::hsinc1().smnd(116) = 'n';
    EXPECT_TRUE(run(1031).empty());
    EXPECT_TRUE(run(1037).empty());
    tables::hsinc1().smnd(116) = 'y';
    EXPECT_FALSE(run(1031).empty());
}

// ---- In the equation phase after the statement passes ------------------------------------

class TessalyEquationPhase2324 : public tessaly::testing::EquationPhaseTest,
                                 public ::testing::WithParamInterface<const char*> {};

// The drivers m00012 to m00024 in the group's order.
std::vector<const driver::EquationDriver*> throughM00024()
{
    return {&tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
            &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
            &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table(), &tessaly::m00023Table(),
            &tessaly::m00024Table()};
}

// On every base the phase runs through m00024 clean; the entries of
// m00023's and m00024's equations (136 to 182) stay in their cells, none
// twice, and are left in the rows file for the review of the simple
// submatrices.
TEST_P(TessalyEquationPhase2324, StayInTheirCells)
{
    driver::testing::EquationPhase phase(throughM00024(), tessaly::storage());
    ASSERT_EQ(runPhase(GetParam(), phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> cells;
    for (const driver::testing::RowEntry& e : phase.entries()) {
        if (e.equation < 136 || e.equation > 182) continue;
        EXPECT_TRUE(cells.insert({e.equation, e.row, e.variable, e.component}).second)
            << "equation " << e.equation << " row " << e.row << " variable " << e.variable << " component "
            << e.component;
    }
    // Every condensed equation has rows in the assembled system, though not
    // always from its routines: on a base the logarithms of current over
    // base values are zero (cnt_wev_dpar has only its simple submatrix
    // then), and on dyadic data more terms cancel.
    std::set<std::int32_t> assembled;
    for (const driver::testing::RowEntry& e : phase.assembled()) assembled.insert(e.equation);
    for (std::int32_t eq : {136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
                            178, 179, 181, 182})
        EXPECT_EQ(assembled.count(eq), 1u) << eq;
    ASSERT_TRUE(writeRows(GetParam(), phase));
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyEquationPhase2324,
                         ::testing::Values("micro", "micro-seed2", "micro-seed3", "dyadic", "level2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
