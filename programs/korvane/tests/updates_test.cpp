// korvane's updates (m00028 to m00030): the changes as written (the
// percentage-change sums, the products, the copies and the slices), the
// variables read at other indices than the coefficient's, the empty cases,
// and the tables against the manifest's "bupd.tsv".
#include "programs/korvane/updates.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/simphases.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/aritherror.hpp"
#include "tables/worktables.hpp"

namespace {

using services::ErrMsg;

using korvane::testing::fillVariable;
using korvane::testing::u;
using korvane::testing::v;

const driver::UpdateDriver& (*const kTables[])() = {&korvane::m00028Table, &korvane::m00029Table,
                                                     &korvane::m00030Table};

// The row of statement `tag` in the update tables.
const driver::UpdateRow& rowOf(std::string_view tag)
{
    for (auto table : kTables)
        for (const driver::UpdateRow& r : table().rows)
            if (r.statement.tag == tag) return r;
    throw std::runtime_error("no update " + std::string(tag));
}

class KorvaneUpdates : public korvane::testing::SimulationPhases {
protected:
    void SetUp() override
    {
        SimulationPhases::SetUp();
        args.passCount = 1;
        args.passes = 1;
        args.steps = 1;
    }
    // One update routine on a statement file of its one group; Euler's
    // rule leaves C + change in the update array.
    void update(std::string_view tag, ErrMsg& err)
    {
        openStatements(1);
        rowOf(tag).routine(args, err);
    }

    driver::UpdateArguments args;
};

// With C = 200 and the variables 3 and 1, a two-variable change is
// 200 * (3/100 + 1/100) = 8 and a product 200 * 3 / 100 = 6.
TEST_F(KorvaneUpdates, TheChangesAsWritten)
{
    struct Case {
        const char* tag;
        int csno;
        std::vector<std::pair<int, float>> variables;
        float updated;   // C + change at element 1
    };
    const Case cases[] = {
        {"S01142", 14, {{4, 3.0f}, {50, 1.0f}}, 208.0f},    // VST: qst(s2(j)), pm(s10(s4(s2(j))))
        {"S01143", 27, {{108, 3.0f}}, 206.0f},              // URATIO: C u / 100
        {"S01153", 4, {{19, 3.0f}, {69, 1.0f}}, 208.0f},    // SAVE: the one value of v00069
        {"S01169", 92, {{121, 3.0f}, {130, 1.0f}}, 208.0f}, // VTMFSD: v00130 at the first index
        {"S01173", 108, {{6, 3.0f}, {133, 1.0f}}, 208.0f},  // VFMX: qfe at the leading indices
        {"S01178", 113, {{146, 3.0f}}, 206.0f},             // PO_TAX_SCT: the product first
        {"S01177", 112, {{147, 3.0f}}, 203.0f},             // VOTAX_SCT: the change copied
        {"S01141", 1, {}, 200.0f},                          // VERNUM: 0 times C
    };
    for (const Case& k : cases) {
        allocate();
        korvane::storage().real(k.csno).fill(200.0f);
        for (const auto& [vcno, x] : k.variables) fillVariable(vcno, x);
        ErrMsg err;
        update(k.tag, err);
        ASSERT_OK(err) << k.tag;
        for (float x : korvane::updates().array(k.csno)) EXPECT_EQ(x, k.updated) << k.tag;
        EXPECT_FALSE(tables::zvrwk().rwork.allocated()) << k.tag;
        EXPECT_EQ(statements::aritherror().currentIGTP, "ud");
    }
}

// Variables read at other indices: pm in VXMD at the exporting region r
// (the second index), not at s; pim in VIFM at (i, r), whatever the
// sector; qo in EVOA at the endowment's producer s8(s6(j)).
TEST_F(KorvaneUpdates, VariablesReadThroughTheirOwnIndices)
{
    allocate();
    korvane::storage().real(13).fill(100.0f);
    for (int i = 1; i <= 2; ++i) v(50, i, 1) = 1.0f, v(50, i, 2) = 5.0f;
    ErrMsg err;
    update("S01156", err);
    ASSERT_OK(err);
    for (int i = 1; i <= 2; ++i)
        for (int s = 1; s <= 2; ++s) {
            EXPECT_EQ(u(13, i, 1, s), 101.0f);
            EXPECT_EQ(u(13, i, 2, s), 105.0f);
        }

    korvane::storage().real(17).fill(100.0f);
    v(51, 1, 1) = 1.0f, v(51, 2, 1) = 2.0f, v(51, 1, 2) = 3.0f, v(51, 2, 2) = 4.0f;
    update("S01158", err);
    ASSERT_OK(err);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(u(17, 1, k, 1), 101.0f);
        EXPECT_EQ(u(17, 2, k, 2), 104.0f);
    }

    map(6, 7, {2, 1});
    korvane::storage().real(2).fill(100.0f);
    v(1, 1, 1) = 1.0f, v(1, 2, 1) = 3.0f;
    update("S01145", err);
    ASSERT_OK(err);
    EXPECT_EQ(u(2, 1, 1), 103.0f);   // j = 1 reads producer s8(s6(1)) = 2
    EXPECT_EQ(u(2, 2, 1), 101.0f);
}

// A slice copies the change variable at the element of set 17 that its
// subset's first element names.
TEST_F(KorvaneUpdates, SlicesTakeTheSubsetsFirstElement)
{
    allocate();
    map(42, 1, {2, 1});
    map(40, 1, {1, 2});
    for (int n = 1; n <= 2; ++n)
        for (int t = 1; t <= 2; ++t)
            for (int e = 1; e <= 2; ++e) v(154, n, t, e) = 100.0f * e + 10.0f * t + n;
    for (int t = 1; t <= 2; ++t)
        for (int e = 1; e <= 2; ++e) v(155, t, e) = 10.0f * e + t;
    ErrMsg err;
    update("S01185", err);   // SHR_ACT, subset 42
    ASSERT_OK(err);
    EXPECT_EQ(u(120, 1, 1), 211.0f);
    EXPECT_EQ(u(120, 2, 2), 222.0f);
    update("S01210", err);   // SHR_INTGCT12, subset 40
    ASSERT_OK(err);
    EXPECT_EQ(u(145, 1), 11.0f);
    EXPECT_EQ(u(145, 2), 12.0f);
}

// An emptied small set of a slice's subset would read another subset's
// slots: an internal error naming the subset, under the routine's tag.
TEST_F(KorvaneUpdates, AnEmptiedSliceSubsetIsAnInternalError)
{
    allocate();
    map(42, 60, {1});
    size(60, 0);
    ErrMsg err;
    update("S01185", err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Fixed element of empty subset 42");
    EXPECT_TRUE(terminalHas("S01185")) << terminalText();
    EXPECT_FALSE(tables::zvrwk().rwork.allocated());
}

// A set of size 0: nothing is computed and the update ends cleanly, RWORK
// of no elements released without a deallocation error.
TEST_F(KorvaneUpdates, AnEmptySetsUpdateEndsCleanly)
{
    size(2, 0);
    allocate();
    for (const char* tag : {"S01176", "S01185", "S01198"}) {
        ErrMsg err;
        update(tag, err);
        ASSERT_OK(err) << tag;
    }
    EXPECT_FALSE(terminalHas("Deallocation")) << terminalText();
}

// A variable allocated smaller than the present sets give it: an internal
// error naming it.
TEST_F(KorvaneUpdates, AVariableSmallerThanItsSetsIsAnInternalError)
{
    allocate();
    ASSERT_TRUE(korvane::variables().array(6).allocate({2}));   // qfe at (2, 2, 2) wants 8
    ErrMsg err;
    update("S01146", err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Variable 6 smaller than its sets");
    EXPECT_TRUE(terminalHas("S01146")) << terminalText();
}

// The tables: 25, 23 and 18 updates, 32 "p" and 34 "c", 68 update-mode
// writes, the two range checks, and each row as "bupd.tsv" gives it.
TEST(KorvaneUpdateTables, AgreeWithTheManifest)
{
    std::ifstream in(std::string(ZV_KORVANE_MANIFEST) + "/bupd.tsv");
    ASSERT_TRUE(in) << "bupd.tsv";
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("driver\t", 0) == 0) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string x;
        while (std::getline(ss, x, '\t')) f.push_back(x);
        rows.push_back(f);
    }
    ASSERT_EQ(rows.size(), 66u);
    std::size_t k = 0, p = 0, writes = 0;
    std::vector<std::int32_t> checked;
    const std::size_t counts[] = {25, 23, 18};
    for (std::size_t t = 0; t < 3; ++t) {
        const driver::UpdateDriver& d = kTables[t]();
        ASSERT_EQ(d.rows.size(), counts[t]) << d.tag;
        for (const driver::UpdateRow& r : d.rows) {
            const auto& f = rows[k++];
            const driver::UpdateStatement& s = r.statement;
            EXPECT_EQ(f[0], d.tag);
            EXPECT_EQ(f[1], s.tag);
            EXPECT_EQ(f[2], std::to_string(s.csno)) << s.tag;
            EXPECT_EQ(f[3], std::to_string(s.ig)) << s.tag;
            EXPECT_EQ(f[4], std::to_string(s.line)) << s.tag;
            EXPECT_EQ(f[5], std::string(1, s.kind)) << s.tag;
            EXPECT_EQ(f[7], r.rangeChecked != 0 ? "y" : "n") << s.tag;
            const std::size_t listed = f[8].empty() ? 0 : 1 + std::count(f[8].begin(), f[8].end(), ',');
            EXPECT_EQ(listed, static_cast<std::size_t>(r.further)) << s.tag;
            p += s.kind == 'p' ? 1 : 0;
            writes += 1 + static_cast<std::size_t>(r.further);
            if (r.rangeChecked != 0) checked.push_back(r.rangeChecked);
            for (const char* unused : {"S01167", "S01168", "S01170", "S01171"}) EXPECT_NE(s.tag, unused);
        }
    }
    EXPECT_EQ(p, 32u);
    EXPECT_EQ(writes, 68u);
    EXPECT_EQ(checked, (std::vector<std::int32_t>{14, 92}));
    EXPECT_EQ(rowOf("S01166").further, 2);
}

}  // namespace
