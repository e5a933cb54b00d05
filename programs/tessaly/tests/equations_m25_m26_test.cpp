// The submatrix routines of tessaly's equation drivers m00025 and m00026
// and of m00027's first equations (spfactprice3b to the first submatrix of
// taxbuget2) on small hand-made storage: the tables against the model's
// counts and the manifest's submatrix table; every routine against the
// independent evaluation of its rows (the manifest's "entries"), bit for
// bit and in order, on sizes that differ from set to set and mappings that
// are never the identity, with KZC off and on, with zeros, -0, NaNs and
// empty sets, and under FMRHSC; the exact cases of the constant entries
// and the merges; and the fixed elements of empty subsets, which end in
// internal errors.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"

namespace {

using namespace tessaly::testing::bench;
using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;

// ---- The bench --------------------------------------------------------------------------------

// Sets of pairwise different sizes, the subsets mapping onto scattered
// positions of their big sets, never the identity (subset 15 meets its
// own position once, at t = 3, where spfactprice2's terms cancel).
class TessalyEquations2526 : public RoutineBench<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        install(scope2527());
        standardSizes();
    }
    void standardSizes()
    {
        const std::pair<int, int> given[] = {{1, 3},  {2, 5},  {3, 2},  {4, 3},  {6, 5},  {7, 4},
                                             {8, 8},  {9, 6},  {10, 2}, {11, 3}, {13, 2}, {14, 3},
                                             {27, 3}, {28, 4}, {30, 2}, {31, 1}};
        for (const auto& [set, n] : given) size(set, n);
        map(1, 3, 2, {4, 2});
        map(2, 4, 2, {5, 1, 3});
        map(3, 2, 7, {4, 1, 3, 2, 1});
        map(5, 6, 8, {7, 2, 5, 1, 8});
        map(7, 8, 9, {3, 6, 1, 5, 2, 4, 6, 1});
        map(9, 7, 9, {5, 2, 6, 1});
        map(10, 10, 6, {4, 2});
        map(11, 11, 6, {5, 1, 3});
        map(13, 13, 7, {3, 1});
        map(14, 14, 7, {4, 2, 1});
        map(15, 27, 28, {2, 4, 3});
        map(17, 30, 28, {3, 1});
        map(18, 31, 28, {2});
        reset();
    }

};

// ---- The tables --------------------------------------------------------------------------------

// The tables against the model's counts (submatrix numbers in order,
// routines, simple submatrices, constant ones, merging routines), each
// equation's row as equations.tsv names and numbers it, and each row as the
// manifest's submatrix table (beqs.tsv, a separate transcription) gives it.
TEST_F(TessalyEquations2526, TheTablesAreTheManifests)
{
    auto manifest = manifestSubmatrices(ZV_TESSALY_MANIFEST, [](const std::string& driver, int subm) {
        return driver == "M00025" || driver == "M00026" || (subm >= 820 && subm <= 847 && subm != 829);
    });
    struct Shape {
        const driver::EquationDriver* table;
        int first, last, equations, routines, simple, constants, merging;
    };
    const Shape shapes[] = {
        {&tessaly::m00025Table(), 1088, 1140, 10, 22, 31, 9, 0},
        {&tessaly::m00026Table(), 1141, 1190, 17, 26, 24, 17, 1},
        {&tessaly::m00027Routines(), 1191, 1218, 7, 27, 0, 0, 4},
    };
    for (const Shape& k : shapes) {
        SCOPED_TRACE(std::string(k.table->tag));
        int next = k.first, equations = 0, routines = 0, simple = 0, constants = 0, merging = 0;
        for (const EquationRow& r : k.table->rows) {
            if (r.kind == EquationRowKind::equation) {
                ++equations;
                continue;
            }
            if (next == 1200) ++next;   // mpfactprice3a's simple submatrix, m00027's own
            EXPECT_EQ(r.number, next++);
            const bool routine = r.kind == EquationRowKind::routine;
            if (routine) {
                ++routines;
                merging += r.merging ? 1 : 0;
            } else {
                ++simple;
                constants += r.arrays.count == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(next - 1, k.last);
        EXPECT_EQ(equations, k.equations);
        EXPECT_EQ(routines, k.routines);
        EXPECT_EQ(simple, k.simple);
        EXPECT_EQ(constants, k.constants);
        EXPECT_EQ(merging, k.merging);
        expectTableAsManifest(*k.table, kBefore, manifest, k.table == &tessaly::m00027Routines() ? "M00027" : "");
        expectEquationsAsManifest({k.table}, ZV_TESSALY_MANIFEST);
    }
}

// ---- Every routine against the evaluator ---------------------------------------------------------

// Bit for bit and in order, with KZC off and on, on two seeds and on data
// with zeros, -0, NaNs and ones.
TEST_F(TessalyEquations2526, EveryRoutineEqualsTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    const auto all = routines();
    ASSERT_EQ(all.size(), 22u + 26u + 27u);
    struct Case {
        std::uint32_t seed;
        int kzc;
        int sprinkled;   // every n-th element special, 0 for none
    };
    const Case cases[] = {{31, 0, 0}, {32, 1, 0}, {33, 0, 5}, {34, 1, 5}, {35, 0, 3}, {36, 1, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed) + (k.kzc ? ", KZC" : ""));
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        prepare();
        fillDistinct(k.seed);
        if (k.sprinkled != 0) sprinkle(k.sprinkled);
        for (int subm : all) {
            SCOPED_TRACE(subm);
            ASSERT_TRUE(ev.stated(subm - kBefore));
            const Entries got = run(subm);
            EXPECT_EQ(got, expected(ev, subm));
            if (k.sprinkled == 0) {
                EXPECT_FALSE(got.empty());
            }
        }
    }
}

// Under FMRHSC the columns marked "x" are left out, both terms of a merged
// column among them; the others are stored.
TEST_F(TessalyEquations2526, ExcludedColumnsAreLeftOut)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    for (int kzc : {0, 1}) {
        standardSizes();
        tables::hsinc1().kzc = kzc;
        tables::hsinc1().fmrhsc = 1;
        for (std::int64_t c = 1; c <= 240; c += 3) excluded_.push_back(c);   // pmesx's 240 the most
        prepare();
        fillDistinct(40);
        for (int subm : routines()) {
            SCOPED_TRACE(subm);
            const Entries got = run(subm);
            EXPECT_EQ(got, expected(ev, subm));
            for (const Entry& e : got) EXPECT_NE((e.column - 1) % 3, 0) << e.column;
        }
    }
}

// Sizes that give no rows: the routine hands nothing over and ends well.
TEST_F(TessalyEquations2526, EmptySetsGiveNoRows)
{
    struct Case {
        int set;
        std::vector<int> none;   // routines without rows
    };
    const Case cases[] = {
        {11, {1193, 1194, 1195, 1196, 1197, 1198, 1199, 1201, 1202, 1218}},
        {14, {1191, 1192, 1201, 1202}},
        {10, {1191, 1192, 1203, 1210, 1215, 1217}},
        {27, {1196, 1197}},
        {1, {1191, 1196, 1205, 1212, 1218}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        standardSizes();
        size(k.set, 0);
        prepare();
        fillDistinct(41);
        for (int subm : routines()) {
            SCOPED_TRACE(subm);
            const bool none = std::find(k.none.begin(), k.none.end(), subm) != k.none.end();
            if (!none) continue;
            ErrMsg err;
            EXPECT_TRUE(run(subm, err).empty());
            EXPECT_OK(err);
        }
    }
}

// ---- Exact cases ---------------------------------------------------------------------------------

// The constant entries and the merges, written out for one row each.
TEST_F(TessalyEquations2526, ConstantsAndMergesAreTheEquations)
{
    standardSizes();
    prepare();
    fillDistinct(42);
    // mpfactprice1, row (e, c, r) = (2, 3, 2): M11(2) = 1; pmesx at F17 = 3.
    const std::int32_t row = 2 + 3 * ((3 - 1) + 4 * (2 - 1));
    const std::int64_t cell = 1 + 5 * ((3 - 1) + 4 * (2 - 1));
    const auto at = [](const Entries& all, std::int32_t r) {
        Entries out;
        for (const Entry& e : all)
            if (e.row == r) out.push_back(e);
        return out;
    };
    EXPECT_EQ(at(run(1193), row), (Entries{{1.0f, row, cell}}));
    EXPECT_EQ(at(run(1194), row), (Entries{{-1.0f, row, cell + 5 * 4 * 3 * 2}}));
    EXPECT_EQ(at(run(1195), row), (Entries{{-1.0f, row, cell}}));
    // spfactprice3b, row (2, 1, 1): M10(2) = 2, M14(1) = 4; F18 = 2.
    const std::int64_t p = 2 + 5 * (4 - 1);
    EXPECT_EQ(at(run(1191), 2), (Entries{{-1.0f, 2, p}}));
    EXPECT_EQ(at(run(1192), 2), (Entries{{1.0f, 2, p + 5 * 4 * 3}}));
    // del_tax lists 100 whatever the coefficients: every row of taxbuget.
    const Entries del = run(1217);
    ASSERT_EQ(del.size(), 2u * 4u * 3u);
    for (const Entry& e : del) EXPECT_EQ(e.value, 100.0f);

    // mpfactprice2, rows (e, c, r, t): t = 3 meets its own position
    // (M15(3) = 3): +1 and -1 cancel into 0, stored only under KZC.
    for (int kzc : {0, 1}) {
        SCOPED_TRACE(kzc);
        standardSizes();
        tables::hsinc1().kzc = kzc;
        prepare();
        const std::int32_t stride = 3 * 4 * 3;
        const auto rowOf = [&](std::int32_t t) { return 1 + stride * (t - 1); };   // e = c = r = 1
        const std::int64_t base = 5;   // M11(1) = 5, c = r = 1
        const auto col = [&](std::int32_t l) { return base + 5 * 4 * 3 * static_cast<std::int64_t>(l - 1); };
        const Entries got = run(1196);
        // t = 1: +1 at M15(1) = 2 first, then -1 at l = 1 (and zeros under KZC).
        Entries t1 = {{1.0f, rowOf(1), col(2)}, {-1.0f, rowOf(1), col(1)}};
        if (kzc) t1 = {{1.0f, rowOf(1), col(2)}, {-1.0f, rowOf(1), col(1)}, {0.0f, rowOf(1), col(3)},
                       {0.0f, rowOf(1), col(4)}};
        EXPECT_EQ(at(got, rowOf(1)), t1);
        Entries t3 = {};
        if (kzc) t3 = {{0.0f, rowOf(3), col(3)}, {0.0f, rowOf(3), col(1)}, {0.0f, rowOf(3), col(2)},
                       {0.0f, rowOf(3), col(4)}};
        EXPECT_EQ(at(got, rowOf(3)), t3);
        // tfsub: -1 while t lies within set 28.
        const Entries sub = run(1197);
        EXPECT_EQ(at(sub, rowOf(2)), (Entries{{-1.0f, rowOf(2), 5 + 5 * 3 * 1}}));
    }
    // Set 27 longer than set 28: a t beyond |28| gives tfsub -0, stored
    // only under KZC, and pmesx only its +1 without KZC.
    for (int kzc : {0, 1}) {
        SCOPED_TRACE(kzc);
        standardSizes();
        size(28, 2);
        map(15, 27, 28, {2, 1, 2});
        map(17, 30, 28, {1, 2});
        tables::hsinc1().kzc = kzc;
        prepare();
        const std::int32_t row3 = 1 + 3 * 4 * 3 * 2;   // (1, 1, 1, 3)
        const Entries sub = at(run(1197), row3);
        if (kzc) {
            ASSERT_EQ(sub.size(), 1u);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(sub[0].value), std::bit_cast<std::uint32_t>(-0.0f));
        } else {
            EXPECT_TRUE(sub.empty());
        }
        const Entries px = at(run(1196), row3);
        ASSERT_EQ(px.size(), kzc ? 2u : 1u);
        EXPECT_EQ(px[0].value, 1.0f);
    }
}

// The summing routines of taxbuget: pfe's own column first holding both
// terms, then the other endowments; afecom's endowments first, its own
// term appended at the end when the first term left its column out.
TEST_F(TessalyEquations2526, TaxbugetsSumsMeetInTheEndowmentsColumn)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    standardSizes();
    prepare();
    fillDistinct(43);
    // Row (1, 1, 1): m = M10(1) = 4.
    const Entries pfe = run(1205);
    ASSERT_GE(pfe.size(), 5u);
    EXPECT_EQ(pfe[0].column, 4);
    EXPECT_EQ(pfe[0].row, 1);
    EXPECT_EQ(pfe, expected(ev, 1205));
    // SVA(4, 1, 1) = 0: afecom's first term leaves column 4 out, its own
    // term comes last in the row.
    C(75, 4, 1, 1) = 0.0f;
    const Entries afecom = run(1212);
    Entries row1;
    for (const Entry& e : afecom)
        if (e.row == 1) row1.push_back(e);
    ASSERT_EQ(row1.size(), 5u);
    EXPECT_EQ(row1.back().column, 4);
    EXPECT_EQ((std::vector<std::int64_t>{row1[0].column, row1[1].column, row1[2].column, row1[3].column}),
              (std::vector<std::int64_t>{1, 2, 3, 5}));
    EXPECT_EQ(afecom, expected(ev, 1212));
    // c00071(j) = 1 zeroes the output shifters of sector j.
    C(71, 2) = 1.0f;
    for (int subm : {1207, 1208, 1209, 1210, 1211}) {
        SCOPED_TRACE(subm);
        const Entries got = run(subm);
        EXPECT_EQ(got, expected(ev, subm));
        for (const Entry& e : got) EXPECT_NE((e.row - 1) / 2 % 4, 1) << e.row;
    }
}

// The signed zeros and the NaNs of the copied and negated values, for one
// row each: listed only under KZC with the sign the operations give (a
// NaN always), and the constant 1 of the own prices whatever KZC says.
TEST_F(TessalyEquations2526, SignedZerosAndNaNsAreListedAsComputed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int subm;
        int csno;
        std::vector<std::int64_t> element;   // the coefficient's element set
        float value;
        int kzc;
        std::vector<float> want;             // row 1's entries
    };
    const Case cases[] = {
        // c1_ireq: SX_IR(1, 1) = SM_IR(1, 1) gives -0 on px_i, +0 on px_.
        {"gap -0", 1158, 163, {1, 1}, 0.0f, 1, {-0.0f}},
        {"gap +0", 1159, 163, {1, 1}, 0.0f, 1, {0.0f}},
        {"gap dropped", 1158, 163, {1, 1}, 0.0f, 0, {}},
        {"gap NaN", 1159, 159, {1, 1}, nan, 0, {nan}},
        // EVSCALFACT(1) = 0: qo's entry of a positive VOA is -0, pop's +0.
        {"endowment -0", 1088, 157, {1}, 0.0f, 1, {-0.0f}},
        {"endowment +0", 1089, 157, {1}, 0.0f, 1, {0.0f}},
        {"endowment dropped", 1089, 157, {1}, 0.0f, 0, {}},
        // SM_IRS(m, s, r) = +0 for all s: import pm -0, tx and txs +0.
        {"import pm -0", 1145, 166, {}, 0.0f, 1, {-0.0f, -0.0f, -0.0f}},
        {"import tx +0", 1146, 166, {}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"import txs dropped", 1147, 166, {}, 0.0f, 0, {}},
        // The own prices: 1 whatever the data.
        {"own price", 1149, 166, {}, 0.0f, 0, {1.0f}},
        {"own price, KZC", 1144, 164, {}, nan, 1, {1.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        prepare();
        fillDistinct(44);
        if (k.csno == 163) {
            C(163, 1, 1) = C(159, 1, 1);
        } else if (k.element.empty()) {
            auto& a = tessaly::storage().real(k.csno);
            for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = k.value;
        } else if (k.element.size() == 1) {
            C(k.csno, k.element[0]) = k.value;
        } else {
            C(k.csno, k.element[0], k.element[1]) = k.value;
        }
        services::zvbas1().arithmeticproblemfatal = false;
        services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        Entries row1;
        for (const Entry& e : run(k.subm))
            if (e.row == 1) row1.push_back(e);
        ASSERT_EQ(row1.size(), k.want.size());
        for (std::size_t j = 0; j < row1.size(); ++j) {
            if (std::isnan(k.want[j])) {
                EXPECT_TRUE(std::isnan(row1[j].value));
            } else {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(row1[j].value), std::bit_cast<std::uint32_t>(k.want[j])) << j;
            }
        }
    }
}

// spfactprice4b's pm: the rows of every sector with the same endowment and
// region meet in one column, M7(M5(M11(c))) of region a.
TEST_F(TessalyEquations2526, MobileEndowmentsMarketPriceIsOneColumnForAllSectors)
{
    standardSizes();
    prepare();
    const Entries got = run(1180);
    ASSERT_EQ(got.size(), 3u * 4u * 3u);
    for (const Entry& e : got) {
        const std::int32_t c = (e.row - 1) % 3 + 1;
        const std::int32_t a = (e.row - 1) / 12 + 1;
        EXPECT_EQ(e.column, M(7, M(5, M(11, c))) + 6 * (a - 1)) << e.row;
        EXPECT_EQ(e.value, -1.0f);
    }
}

// ---- The simple submatrices' signs ------------------------------------------------------------

// Where an equation is a price identity, the reviewed signs of its simple
// submatrices and its routines' entries cancel under a uniform price rise
// (prices 1, taxes and shifts 0, the defined value terms 0), on shares
// that sum to one as their formulas make them.
TEST_F(TessalyEquations2526, PriceIdentitiesAreHomogeneous)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    standardSizes();
    prepare();
    fillDistinct(45);
    const auto fill = [](int csno, float v) {
        auto& a = tessaly::storage().real(csno);
        for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = v;
    };
    fill(168, 1.0f / 3.0f);   // SW_IR over the 3 regions
    fill(169, 0.2f);          // SW_I over the 5 goods
    fill(166, 0.25f);         // SM_IRS over the 3 sources, with SMT_IR
    fill(167, 0.25f);
    // The prices of these equations, and nothing else, move.
    const std::vector<int> prices = {5, 21, 114, 233, 234, 235, 236, 244};
    for (int eqno : {200, 202, 203, 204, 205, 206, 211}) {
        SCOPED_TRACE(eqno);
        const standin::testing::RefRowsOutcome ref = ev.equation(eqno, refModel(), {});
        ASSERT_EQ(ref.fault, "");
        ASSERT_FALSE(ref.entries.empty());
        std::map<std::int32_t, double> sums;
        for (const standin::testing::RefRowEntry& e : ref.entries) {
            const bool price = std::find(prices.begin(), prices.end(), e.variable) != prices.end();
            sums[e.row] += price ? static_cast<double>(e.value) : 0.0;
        }
        for (const auto& [row, sum] : sums) EXPECT_NEAR(sum, 0.0, 1e-6) << "row " << row;
    }
}

// ---- The unsafe forms end in internal errors ---------------------------------------------------------

// pmesx's fixed fourth index is element 1 of subset 17 or 18: an empty
// small set, or a position off set 28, would file the entry under another
// element.  Each ends in the internal error naming the subset.
TEST_F(TessalyEquations2526, AFixedElementOfAnEmptySubsetIsAnInternalError)
{
    struct Case {
        int subm;
        int subset;
        int set;        // its small set, emptied; 0: the position made 5
    };
    const Case cases[] = {{1194, 17, 30}, {1192, 18, 31}, {1199, 18, 31}, {1202, 18, 31},
                          {1194, 17, 0},  {1202, 18, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subm);
        standardSizes();
        if (k.set != 0)
            size(k.set, 0);
        else
            tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k.subset)) = 5;
        prepare();
        ErrMsg err;
        const Entries got = run(k.subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find("subset " + std::to_string(k.subset)), std::string::npos) << err.text();
        EXPECT_TRUE(got.empty());
    }
}

// A mapping off its big set is refused before the rows.
TEST_F(TessalyEquations2526, AMappingOffItsBigSetIsAnInternalError)
{
    const std::pair<int, int> cases[] = {{1193, 11}, {1203, 10}, {1203, 9}, {1196, 15}, {1198, 13}, {1201, 14}};
    for (const auto& [subm, subset] : cases) {
        SCOPED_TRACE(subm);
        standardSizes();
        prepare();
        tables::hsinc6().ssmp(tables::hsinc5().ssmpst(subset) + 1) = 99;
        ErrMsg err;
        (void)run(subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find("subset " + std::to_string(subset)), std::string::npos) << err.text();
    }
}

}  // namespace
