// The rows form of the reference evaluator: a routine submatrix expanded
// from its "entries" text, a simple one from its "sf" record, on small
// hand-set models where the order, the merges, the collection rules and
// the first zero divisor can be seen.
#include "standin/tests/support/refeval.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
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
    EXPECT_EQ(routines, 211);
    EXPECT_EQ(stated, 211);
}

// Every submatrix of korvane expands on a model of the manifest's set
// sizes (subsets mapping onto their big sets) without an index outside its
// set, and every entry lies within its equation's rows and its variable's
// components: the entries name places of the right sets.
TEST(RefRows, KorvaneEveryEntryWithinItsRowsAndColumns)
{
    const std::string dir = korvaneSimulating();
    RefRowsEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(dir, fault)) << fault;
    standin::Manifest shape;
    services::ErrMsg err;
    standin::loadManifest(dir, shape, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    RefModel m;
    m.ssz.assign(shape.sets.size() + 1, 0);
    // Sizes 2 to 6, unlike for neighbouring sets, so that a place of the wrong
    // set mostly runs outside its extent.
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

// A manifest of two sets, a subset and the tables the rows form reads.
class RowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("refrows-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
