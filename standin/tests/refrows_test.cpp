// The rows form of the reference evaluator: a routine submatrix expanded
// from its "entries" text, a simple one from its "sf" record, on small
// hand-set models where the order, the merges, the collection rules and
// the first zero divisor can be seen.
#include "standin/tests/support/refeval.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/manifest.hpp"

namespace {

using standin::testing::RefModel;
using standin::testing::RefRowEntry;
using standin::testing::RefRowsEvaluator;
using standin::testing::RefRowSwitches;

const std::string kManifests = ZV_MANIFEST_DIR;

// korvane's manifest, with its simulation tables.
std::string korvaneSimulating() { return kManifests + "/korvane"; }

TEST(RefRows, KorvaneEntriesAllRead)
{
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(korvaneSimulating(), fault)) << fault;
    // Every routine of m00013 to m00020 states its entries (the 316 of
    // m00021 to m00026 are in the table without them).
    int stated = 0, routines = 0;
    for (const auto& b : ev.submatrices()) {
        if (b.simple || b.tag > "S00800") continue;
        ++routines;
        stated += ev.stated(b.subm) ? 1 : 0;
    }
    EXPECT_EQ(ev.submatrices().size(), 753U);
    EXPECT_EQ(routines, 212);
    EXPECT_EQ(stated, 212);
}

// A model of a simulating manifest's own sets, subsets and coefficients:
// sizes 2 to 6, unlike for neighbouring sets (so that a place of the wrong
// set mostly runs outside its extent), subsets mapping onto their big sets,
// every array holding one value of its own.
RefModel modelOf(const std::string& dir)
{
    standin::Manifest shape;
    services::ErrMsg err;
    standin::loadManifest(dir, shape, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    RefModel m;
    m.ssz.assign(shape.sets.size() + 1, 0);
    for (const auto& set : shape.sets) m.ssz[static_cast<std::size_t>(set.setno)] = 2 + set.setno % 5;
    m.maps.assign(shape.subsets.size() + 1, {});
    for (const auto& x : shape.subsets) {
        auto& map = m.maps[static_cast<std::size_t>(x.ssno)];
        const std::int32_t big = m.ssz[static_cast<std::size_t>(x.big)];
        for (std::int32_t p = 1; p <= m.ssz[static_cast<std::size_t>(x.small)]; ++p) map.push_back((p - 1) % big + 1);
    }
    m.arrays.assign(shape.coefficients.size() + 1, {});
    for (const auto& c : shape.coefficients) {
        std::size_t n = 1;
        for (auto a : c.args) n *= a > 0 ? static_cast<std::size_t>(m.ssz[static_cast<std::size_t>(a)]) : 1U;
        m.arrays[static_cast<std::size_t>(c.csno)].assign(n, 0.5f + static_cast<float>(c.csno % 7));
    }
    m.integers.assign(shape.coefficients.size() + 1, {});
    for (const auto& c : shape.coefficients)
        if (c.type == "i") m.integers[static_cast<std::size_t>(c.csno)].assign(1, 1 + c.csno % 3);
    return m;
}

// Every submatrix of a simulating manifest whose rows are stated expands
// without an index outside its set, and every entry lies within its
// equation's rows and its variable's components: the entries name places
// of the right sets.
void expectEntriesWithinBlocks(const std::string& dir)
{
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    const RefModel m = modelOf(dir);
    RefRowSwitches kzc;
    kzc.kzc = true;
    std::size_t entries = 0;
    for (const auto& b : ev.submatrices()) {
        if (!b.simple && !ev.stated(b.subm)) continue;
        const auto o = ev.submatrix(b.subm, m, kzc);
        ASSERT_TRUE(o.fault.empty()) << b.subm << " " << o.fault;
        const std::int64_t rows = ev.rowCount(m, b.equation), cols = ev.componentCount(m, b.variable);
        for (const RefRowEntry& e : o.entries) {
            ASSERT_GE(e.row, 1) << b.tag;
            ASSERT_LE(e.row, rows) << b.subm << " " << b.tag;
            ASSERT_GE(e.component, 1) << b.tag;
            ASSERT_LE(e.component, cols) << b.subm << " " << b.tag;
        }
        entries += o.entries.size();
    }
    EXPECT_GT(entries, 0U);
}

TEST(RefRows, KorvaneEveryEntryWithinItsRowsAndColumns) { expectEntriesWithinBlocks(korvaneSimulating()); }

// tessaly's simulating manifest.
std::string tessalySimulating() { return kManifests + "/tessaly"; }

// The 952 submatrices of tessaly's 18 equation drivers; the drivers whose
// routines state their entries so far state them all.
TEST(RefRows, TessalyEntriesAllRead)
{
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(tessalySimulating(), fault)) << fault;
    EXPECT_EQ(ev.submatrices().size(), 952U);
    const std::vector<std::pair<std::string, std::string>> stated = {{"S00372", "S00941"}, {"S00945", "S00995"}};
    int routines = 0, inStated = 0;
    for (const auto& b : ev.submatrices()) {
        if (b.simple) continue;
        ++routines;
        for (const auto& [first, last] : stated)
            if (b.tag >= first && b.tag <= last) {
                ++inStated;
                EXPECT_TRUE(ev.stated(b.subm)) << b.tag;
            }
    }
    EXPECT_EQ(routines, 497);   // 263 in m00012 to m00022, 234 in m00023 to m00029
    EXPECT_EQ(inStated, 263 + 13);   // every routine of m00012 to m00022, and the first 13 of m00023
}

TEST(RefRows, TessalyEveryEntryWithinItsRowsAndColumns) { expectEntriesWithinBlocks(tessalySimulating()); }

// govu's pm routine with a zero government spending in region 2: that row
// takes the quotient 1 (its entries 1 - GMSHR(i, 2)), the first case is
// recorded as division 1 of the equation with r = 2, i = 1, and every row
// is still handed on.
TEST(RefRows, TessalyZeroDivisorTakesOneAndRecordsTheFirst)
{
    const std::string dir = tessalySimulating();
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    RefModel m = modelOf(dir);
    const std::int32_t n2 = m.ssz[2];
    auto& gmshr = m.arrays[63];
    for (std::size_t k = 0; k < gmshr.size(); ++k) gmshr[k] = 0.0625f * static_cast<float>(k + 1);   // below 1: no entry is 0
    m.arrays[35][1] = 0.0f;   // GOVEXP(2)
    const auto o = ev.submatrix(1, m, RefRowSwitches{});
    ASSERT_TRUE(o.fault.empty()) << o.fault;
    ASSERT_EQ(o.entries.size(), static_cast<std::size_t>(m.ssz[1] * n2));
    EXPECT_EQ(o.division.errorCode, 2);
    EXPECT_EQ(o.division.division, 1);
    ASSERT_EQ(o.division.indices.size(), 2U);
    EXPECT_EQ(o.division.indices[0].name, "r");
    EXPECT_EQ(o.division.indices[0].value, 2);
    EXPECT_EQ(o.division.indices[1].name, "i");
    EXPECT_EQ(o.division.indices[1].value, 1);
    for (std::int32_t i = 1; i <= n2; ++i) {
        const RefRowEntry& e = o.entries[static_cast<std::size_t>(n2 + i - 1)];
        EXPECT_EQ(e.row, 2);
        EXPECT_EQ(e.value, 1.0f - gmshr[static_cast<std::size_t>(n2 + i - 1)]) << i;
    }
}

// A manifest of two sets, a subset and the tables the rows form reads.
class RowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = services::testing::buildTempPath(
            "refrows-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        write("coefficients.tsv", "csno\tname\targs\n1\tA\t2,1\n2\tG\t1\n3\tF\t2,1\n");
        write("subsets.tsv", "ssno\tsmall\tbig\n1\t3\t2\n");
        // variables: 1 over (2, 1), 2 over (1), 3 over (1, 2)
        write("variables.tsv", "vcno\targs\n1\t2,1\n2\t1\n3\t1,2\n");
        write("equations.tsv", "eqno\targs\n1\t2,1\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    void tables(const std::string& entries, const std::string& sf = "")
    {
        write("beqs.tsv", "subm\tequation\tvariable\tform\ttag\tarrays\tentries\n"
                          "1\t1\t1\troutine\tS00001\t1,2\t" + entries + "\n"
                          "2\t1\t3\tsimple\t\t3\t\n"
                          "3\t1\t2\tsimple\t\t\t\n");
        write("sf.tsv", "subm\tsign\tkind\tconstant\trowsets\tinnersets\tvpos\tcpos\n" +
                            (sf.empty() ? std::string("2\t-\tcf\t\t1,2\t\t1,2\t2,1\n3\t+\tct\t2.0\t1,2\t\t1\t\n") : sf));
    }
    bool load(std::string& fault) { return ev_.load(dir_.string(), fault); }

    // Sets 1 (2 regions), 2 (3 goods), 3 (2 goods within 2: goods 3 and 1).
    RefModel model() const
    {
        RefModel m;
        m.ssz = {0, 2, 3, 2};
        m.maps = {{}, {3, 1}};
        m.arrays.resize(4);
        m.arrays[1] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};   // A(i, r)
        m.arrays[2] = {2.0f, 4.0f};                           // G(r)
        m.arrays[3] = {0.5f, 0.25f, 0.0f, 1.0f, 2.0f, -1.0f};  // F(i, r)
        return m;
    }

    std::filesystem::path dir_;
    RefRowsEvaluator ev_;
};

TEST_F(RowsFixture, MergeOrderAndFirstZeroDivisor)
{
    // Row (i, r): the diagonal A(i, r), then A(k, r) / G(r) for k in the
    // subset, merged where map1(k) = i.
    tables("rows r in set 1, i in set 2; term : (i, r) = A(i, r); "
           "term k in set 3 merge: (map1(k), r) = A(map1(k), r) / G(r) div 3 r i k");
    std::string fault;
    ASSERT_TRUE(load(fault)) << fault;
    RefModel m = model();
    const auto o = ev_.submatrix(1, m, RefRowSwitches{});
    ASSERT_TRUE(o.fault.empty()) << o.fault;
    // Row 1 (i 1, r 1): A(1,1) = 1 merged with k 2 (map 1): 1 + 1/2; then k 1 (good 3): 3/2 appended first.
    std::vector<std::pair<std::int64_t, float>> row1;
    for (const RefRowEntry& e : o.entries)
        if (e.row == 1) row1.emplace_back(e.component, e.value);
    ASSERT_EQ(row1.size(), 2U);
    EXPECT_EQ(row1[0], std::make_pair(std::int64_t{1}, 1.5f));
    EXPECT_EQ(row1[1], std::make_pair(std::int64_t{3}, 1.5f));
    EXPECT_EQ(o.division.errorCode, 0);

    // G(2) = 0: every quotient of region 2 is 1, the first (r 2, i 1, k 1) recorded.
    m.arrays[2][1] = 0.0f;
    const auto z = ev_.submatrix(1, m, RefRowSwitches{});
    EXPECT_EQ(z.division.errorCode, 2);
    EXPECT_EQ(z.division.division, 3);
    EXPECT_EQ(z.division.numerator, 6.0f);
    ASSERT_EQ(z.division.indices.size(), 3U);
    EXPECT_EQ(z.division.indices[0].name, "r");
    EXPECT_EQ(z.division.indices[0].value, 2);
    EXPECT_EQ(z.division.indices[1].value, 1);
    EXPECT_EQ(z.division.indices[2].name, "k");
    EXPECT_EQ(z.division.indices[2].value, 1);
    EXPECT_EQ(z.failedSubm, 1);
    // An equation's expansion stops after the submatrix that records it.
    const auto eq = ev_.equation(1, m, RefRowSwitches{});
    EXPECT_EQ(eq.failedSubm, 1);
    EXPECT_EQ(eq.entries.size(), z.entries.size());
}

TEST_F(RowsFixture, CollectionRules)
{
    tables("rows r in set 1, i in set 2; term : (i, r) = A(i, r) - A(i, r); "
           "term k in set 3 merge: (map1(k), r) = 0.0 * A(map1(k), r) div 0; term : (i, r) = 0.0 - A(i, r)");
    std::string fault;
    ASSERT_FALSE(load(fault));   // an annotation for a product: refused
    tables("rows r in set 1, i in set 2; term : (i, r) = A(i, r) - A(i, r); "
           "term k in set 3 merge: (map1(k), r) = 0.0 * A(map1(k), r); term merge: (i, r) = A(i, r)");
    ASSERT_TRUE(load(fault)) << fault;
    RefModel m = model();
    m.arrays[1][0] = std::numeric_limits<float>::quiet_NaN();
    // KZC off: the zero first term is dropped, so the last term is appended
    // (a dropped first term sets no marker); NaN is a candidate.
    auto o = ev_.submatrix(1, m, RefRowSwitches{});
    std::vector<RefRowEntry> row1, row2;
    for (const auto& e : o.entries) {
        if (e.row == 1) row1.push_back(e);
        if (e.row == 2) row2.push_back(e);
    }
    // Row 1: NaN - NaN, then 0 * NaN and NaN merged onto it (0 * A(3,1) dropped).
    ASSERT_EQ(row1.size(), 1U);
    EXPECT_TRUE(std::isnan(row1[0].value));
    // Row 2: its zero first term dropped, 0 * A(1,1) = NaN appended on
    // component 1, and the last term appended (no marker from the dropped one).
    ASSERT_EQ(row2.size(), 2U);
    EXPECT_EQ(row2[0].component, 1);
    EXPECT_EQ(row2[1].component, 2);
    EXPECT_EQ(row2[1].value, 2.0f);
    // KZC on: zeros stay, and a merged sum of zero stays an entry.
    RefRowSwitches kzc;
    kzc.kzc = true;
    o = ev_.submatrix(1, m, kzc);
    int inRow2 = 0;
    for (const auto& e : o.entries) inRow2 += e.row == 2 ? 1 : 0;
    EXPECT_EQ(inRow2, 3);   // its own zero, good 3's zero (k 1), good 1's NaN (k 2)
    // FMRHSC with the column of component 2 marked "x": no entry there.
    RefRowSwitches x;
    x.kzc = true;
    x.fmrhsc = true;
    x.excluded = [](std::int32_t v, std::int64_t c) { return v == 1 && c == 2; };
    o = ev_.submatrix(1, m, x);
    for (const auto& e : o.entries) EXPECT_NE(e.component, 2);
}

TEST_F(RowsFixture, SimpleRecordsInRecordOrder)
{
    tables("rows r in set 1, i in set 2; term : (i, r) = A(i, r)");
    std::string fault;
    ASSERT_TRUE(load(fault)) << fault;
    RefModel m = model();
    // Submatrix 2: rows (1, 2) = (r, i) with r outermost, variable 3 over
    // (1, 2) at (r, i), factor F(i, r) negated; F's zero dropped.
    auto o = ev_.submatrix(2, m, RefRowSwitches{});
    ASSERT_EQ(o.entries.size(), 5U);
    EXPECT_EQ(o.entries[0].row, 1);
    EXPECT_EQ(o.entries[0].component, 1);
    EXPECT_EQ(o.entries[0].value, -0.5f);
    EXPECT_EQ(o.entries[1].row, 2);
    EXPECT_EQ(o.entries[1].component, 3);   // (r 1, i 2): 1 + (2 - 1) * 2
    EXPECT_EQ(o.entries[2].row, 4);         // (r 2, i 1), row 3 dropped (F(3,1) = 0)
    EXPECT_EQ(o.entries[2].component, 2);
    // Submatrix 3: the constant 2 on variable 2 at r, every row.
    o = ev_.submatrix(3, m, RefRowSwitches{});
    ASSERT_EQ(o.entries.size(), 6U);
    EXPECT_EQ(o.entries[5].row, 6);
    EXPECT_EQ(o.entries[5].component, 2);
    EXPECT_EQ(o.entries[5].value, 2.0f);
    // The whole equation, in file order.
    o = ev_.equation(1, m, RefRowSwitches{});
    EXPECT_EQ(o.entries.size(), 6U + 5U + 6U);
    EXPECT_EQ(o.entries.front().subm, 1);
    EXPECT_EQ(o.entries.back().subm, 3);
}

// A place standing for another set than the one it fills is named, also
// when every position happens to lie within its extent.
TEST_F(RowsFixture, PlacesOfTheWrongSetAreNamed)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"rows r in set 1, i in set 2; term : (i, r) = A(i, r)", ""},
        {"rows i in set 2, r in set 1; term : (i, r) = A(i, r)", "S00001: rows not over the equation's arguments"},
        {"rows r in set 1, i in set 2; term : (i, r) = A(map1(i), r)", "S00001: map1 applied to a position of set 2"},
        {"rows r in set 1, i in set 2; term : (r, r) = A(i, r)", "S00001: argument 1 of the column over set 1"},
        {"rows r in set 1, i in set 2; term k in set 3: (map1(k), r) = G(k)", "S00001: argument 1 of G over set 3"},
    };
    for (const auto& [entries, first] : cases) {
        tables(entries);
        std::string fault;
        ASSERT_TRUE(load(fault)) << fault;
        const auto& m = ev_.mismatches();
        if (first.empty())
            EXPECT_TRUE(m.empty()) << entries << ": " << (m.empty() ? "" : m[0]);
        else
            EXPECT_TRUE(!m.empty() && m[0].starts_with(first)) << entries << ": " << (m.empty() ? "none" : m[0]);
    }
}

TEST_F(RowsFixture, FaultsNameTheRoutine)
{
    // A place outside its set: the model is wrong, not the entries.
    tables("rows r in set 1, i in set 2; term : (i, r) = A(map1(i), r)");
    std::string fault;
    ASSERT_TRUE(load(fault)) << fault;
    const auto o = ev_.submatrix(1, model(), RefRowSwitches{});
    EXPECT_NE(o.fault.find("S00001"), std::string::npos) << o.fault;
    // Unknown coefficients and text after the entries do not load.
    tables("rows r in set 1; term : (r) = NOPE(r)");
    EXPECT_FALSE(load(fault));
    EXPECT_NE(fault.find("NOPE"), std::string::npos) << fault;
    tables("rows r in set 1; term : (r) = G(r) G");
    EXPECT_FALSE(load(fault));
}

}  // namespace

namespace {

// The submatrix of tessaly's beqs.tsv whose routine has `tag`.
std::int32_t submOf(const RefRowsEvaluator& ev, const std::string& tag)
{
    for (const auto& b : ev.submatrices())
        if (b.tag == tag) return b.subm;
    return 0;
}

}  // namespace

// The integer scalar of rorglobal and globalinv: 1 - c00082 as the
// library's integer operation forms it (directly within +-1e9, else 1 on
// leaving 32 bits, raising the overflow flag), -c00082 negated in 64 bits.
TEST(RefRows, TessalyIntegerScalar)
{
    const std::string dir = tessalySimulating();
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    RefModel m = modelOf(dir);
    const std::int32_t s00538 = submOf(ev, "S00538"), s00532 = submOf(ev, "S00532"), s00528 = submOf(ev, "S00528");
    ASSERT_GT(s00538, 0);
    struct Case {
        std::int32_t c82;
        float oneMinus;      // s00538's single entry
        float negated;       // s00532's entry in each row
        bool overflow;
    };
    const Case cases[] = {
        {0, 1.0f, 0.0f, false},   // an integer 0 negated is +0 once converted
        {1, 0.0f, -1.0f, false},
        {1000000000, -999999999.0f, -1000000000.0f, false},
        {-1000000000, 1000000001.0f, 1000000000.0f, false},
        {1000000001, -1000000000.0f, -1000000001.0f, false},
        {std::numeric_limits<std::int32_t>::min(), 1.0f, 2147483648.0f, true},
    };
    RefRowSwitches kzc;
    kzc.kzc = true;
    for (const Case& c : cases) {
        m.integers[82] = {c.c82};
        const auto one = ev.submatrix(s00538, m, kzc);
        ASSERT_TRUE(one.fault.empty()) << one.fault;
        ASSERT_EQ(one.entries.size(), 1U);
        EXPECT_EQ(one.entries[0].value, c.oneMinus) << c.c82;
        EXPECT_EQ(one.integerOverflow, c.overflow) << c.c82;
        const auto neg = ev.submatrix(s00532, m, kzc);
        ASSERT_EQ(neg.entries.size(), static_cast<std::size_t>(m.ssz[1]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(neg.entries[0].value), std::bit_cast<std::uint32_t>(c.negated))
            << c.c82;
        EXPECT_FALSE(neg.integerOverflow);
    }
    // c00082 = 1 leaves kb's rows of rorglobal empty (without KZC), and an
    // overflow flag raised before takes 1 for a difference beyond 1e9 only.
    m.integers[82] = {1};
    EXPECT_TRUE(ev.submatrix(s00528, m, RefRowSwitches{}).entries.empty());
    RefRowSwitches raised;
    raised.integerOverflowRaised = true;
    m.integers[82] = {1000000001};
    EXPECT_EQ(ev.submatrix(s00538, m, raised).entries.at(0).value, 1.0f);
    m.integers[82] = {1000000000};
    EXPECT_EQ(ev.submatrix(s00538, m, raised).entries.at(0).value, -999999999.0f);
}

// utility's logarithms: an argument of zero stops the submatrix at its row
// (the rows before stand, that row is not handed on) with code 32, the
// logarithm's ordinal in the equation and the argument; a NaN goes on.
TEST(RefRows, TessalyLogarithmStopsAtItsRow)
{
    const std::string dir = tessalySimulating();
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    RefModel m = modelOf(dir);
    ASSERT_GE(m.ssz[1], 3);
    const std::int32_t s00674 = submOf(ev, "S00674");
    m.arrays[112][1] = 0.0f;
    auto o = ev.submatrix(s00674, m, RefRowSwitches{});
    ASSERT_TRUE(o.fault.empty()) << o.fault;
    ASSERT_EQ(o.entries.size(), 1U);
    EXPECT_EQ(o.entries[0].row, 1);
    EXPECT_EQ(o.entries[0].value, -(std::log(m.arrays[112][0]) * m.arrays[109][0]));
    EXPECT_EQ(o.division.errorCode, 32);
    EXPECT_EQ(o.division.logarithm, 2);
    EXPECT_EQ(o.division.numerator, 0.0f);
    ASSERT_EQ(o.division.indices.size(), 1U);
    EXPECT_EQ(o.division.indices[0].value, 2);
    EXPECT_EQ(o.failedSubm, s00674);
    m.arrays[112][1] = std::numeric_limits<float>::quiet_NaN();
    o = ev.submatrix(s00674, m, RefRowSwitches{});
    EXPECT_EQ(o.division.errorCode, 0);
    ASSERT_EQ(o.entries.size(), static_cast<std::size_t>(m.ssz[1]));
    EXPECT_TRUE(std::isnan(o.entries[1].value));
}

// tradebal_i's viwcif routine divides by 100 (a true division), which on
// some values rounds otherwise than a product with 0.01.
TEST(RefRows, TessalyTrueDivisionByHundred)
{
    const std::string dir = tessalySimulating();
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    RefModel m = modelOf(dir);
    float x = 1.0f;
    while (x / 100.0f == x * 0.01f) x += 1.0f;
    m.arrays[127][0] = x;
    const auto o = ev.submatrix(submOf(ev, "S00938"), m, RefRowSwitches{});
    ASSERT_FALSE(o.entries.empty());
    EXPECT_EQ(o.entries[0].value, x / 100.0f);
    EXPECT_NE(o.entries[0].value, x * 0.01f);
}

// Every place of tessaly's and korvane's routine entries stands for the
// set it fills: the rows over the equation's arguments (the last first),
// each column argument over the variable's set, each coefficient argument
// over the coefficient's, each subset chain applied to its small set.
TEST(RefRows, EntriesNameTheSetsTheyFill)
{
    for (const std::string& dir : {tessalySimulating(), korvaneSimulating()}) {
        RefRowsEvaluator ev;
        std::string fault;
        ASSERT_TRUE(ev.load(dir, fault)) << fault;
        std::string all;
        for (const std::string& m : ev.mismatches()) all += m + "\n";
        EXPECT_EQ(all, "") << dir;
    }
}
