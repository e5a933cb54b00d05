/*
 * Drives wrlsl4 in its two write types, "4b" labelled records and "ha" header arrays, and checks
 * the values, the file bytes and the error texts. SetUp fills the shared tables hsinc1 and hsinc5
 * with a three-variable model and puts a list of retained components on a condensation work file,
 * whose name wrlsl4 finds through pqmemwf. The tests then change one piece of that shared state,
 * call wrlsl4 on the fixture's unit and look at the result. Levels arrays hold places only for
 * variables flagged 'y', so a variable's position there differs from its position among all
 * components.
 */
#include "auxfiles/levelsresults.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "auxfiles/pointerlists.hpp"
#include "blocks/pqmemwf.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/bytes.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace {

using services::ErrMsg;
using namespace auxfiles;
using namespace tables;
using Ints = std::vector<std::int32_t>;

class LevelsResultsTest : public harray::testing::HaFixture {
protected:
    void SetUp() override
    {
        HaFixture::SetUp();
        // Three variables with results: levels, no levels, levels; 2, 2 and
        // 3 components.
        ErrMsg err;
        allbvc(3, err);
        Hsinc1& m = hsinc1();
        m.numbvc = 3;
        const Ints ncp{2, 2, 3};
        const char lev[] = {'y', 'n', 'y'};
        // The tables count from 1 and the local arrays from 0. The components add up to 2 + 2 + 3
        // = 7, which is tbcol, and those of the 'y' variables to 2 + 3 = 5, which is tlval; a
        // change here must keep both totals in step.
        for (int v = 1; v <= 3; ++v) {
            m.bvcncp(v) = ncp[static_cast<std::size_t>(v - 1)];
            m.vclvc1(v) = lev[v - 1];
        }
        Hsinc5& h = hsinc5();
        h.tbcol = 7;
        allbnc(8, err);
        h.tlval = 5;
        alllva(5, true, err);
        for (int i = 1; i <= 7; ++i) h.endsol(i) = 0.5f * static_cast<float>(i);
        // Distinct values let a result name its source: 40 is the post level at place 4, the
        // second component of variable 3, because variable 2 takes no place.
        for (int i = 1; i <= 5; ++i) {
            h.prelev(i) = static_cast<float>(i);
            h.pstlev(i) = static_cast<float>(10 * i);
        }
        ASSERT_TRUE(err.blank()) << err.trimmed();
        // The list names components only for variables retained in part. Variable 3 keeps 3 of 3
        // and adds nothing to it, so counts adding up to 5 go with a list of 2 entries.
        retained({1, 1, 3}, {2, 1});
    }

    // The list of retained components on the condensation work file.
    void retained(const Ints& counts, const Ints& list)
    {
        const std::string path = tempPath("cnd.wk");
        const int u = harray::testing::openUnit(path, true);
        ErrMsg err;
        wrptr(u, "CMND", "ha", "Retained components", static_cast<std::int32_t>(counts.size()), counts,
              static_cast<std::int32_t>(list.size()), list, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        harray::testing::closeUnit(u);
        blocks::pqmemwf().cndwkfil = path + std::string(512 - path.size(), ' ');
        // Must equal the length of the list on file, or wrlsl4 stops with "E-TCNLST problem".
        hsinc5().tcnlst = static_cast<std::int32_t>(list.size());
    }

    // The values of the three STLV arrays, read back from the records.
    std::vector<float> stlvValues(const harray::testing::Bytes& bytes)
    {
        // Walk the records: after "STLV", [3], [N]; then per array
        // [0,k], [text], counts group, list group, values group.
        std::vector<std::vector<std::byte>> recs;
        std::size_t p = 0;
        const auto* b = reinterpret_cast<const std::byte*>(bytes.data());
        while (p + 4 <= bytes.size()) {
            const auto len = static_cast<std::size_t>(services::getInt32({b + p, 4}, 0));
            recs.emplace_back(b + p + 4, b + p + 4 + len);
            // A record carries its 4-byte length before and after the data, so 20 bytes of data
            // take up 28.
            p += len + 8;
        }
        std::size_t at = 0;
        while (at < recs.size() && !(recs[at].size() == 4 && std::string(reinterpret_cast<const char*>(recs[at].data()), 4) == "STLV")) ++at;
        // If the label is not found, the index is already at the end and the result stays empty,
        // which makes the caller's comparison fail instead of reading beyond the records.
        std::vector<float> values;
        at += 3;
        for (int k = 0; k < 3; ++k) {
            at += 4;   // [0,k], text, counts, list (one record each here)
            if (at >= recs.size()) break;
            const std::vector<std::byte>& r = recs[at++];
            const std::int32_t n = services::getInt32(r, 12);   // label, to come, total, count, values
            // Four 4-byte integers come first, so the count is at byte 12 and value i at byte 16 +
            // 4 * i.
            for (std::int32_t i = 0; i < n; ++i) values.push_back(std::bit_cast<float>(services::getInt32(r, 16 + 4 * i)));
        }
        return values;
    }

    // Being a fixture member, it exists before SetUp runs and until the test is over.
    tables::testing::UpperServicesDouble upper;
};

TEST_F(LevelsResultsTest, LabelledRecordsWithTheRetainedLevels)
{
    ErrMsg err;
    services::setzvishafile(unit_, 0, err);
    wrlsl4(unit_, "4b", "A", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    // The three runs of five are pre levels, post levels and their difference, for example 20 - 2
    // = 18. The component without levels gets 1e10 in all three.
    const harray::testing::Bytes bytes = finish();
    // v1: component 2 (levels 2); v2: component 1 without levels; v3: all.
    EXPECT_EQ(stlvValues(bytes), (std::vector<float>{2, 1e10f, 3, 4, 5, 20, 1e10f, 30, 40, 50, 18, 1e10f, 27, 36, 45}));
    const std::string path = harray::testing::goldenPath("levels_4b.bin");
    // With the variable set, the reference file is rewritten first and the comparison below then
    // matches by construction.
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) harray::testing::writeFile(path, bytes);
    EXPECT_EQ(bytes, harray::testing::readFile(path));
}

TEST_F(LevelsResultsTest, VariableWithLevelsButNothingListedStillMovesTheLevelsPosition)
{
    retained({0, 1, 3}, {1});
    ErrMsg err;
    services::setzvishafile(unit_, 0, err);
    wrlsl4(unit_, "4b", "A", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    // Variable 3 still starts at level 3: the two places of variable 1 are passed over although
    // none of its components is written.
    EXPECT_EQ(stlvValues(finish()), (std::vector<float>{1e10f, 3, 4, 5, 1e10f, 30, 40, 50, 1e10f, 27, 36, 45}));
}

TEST_F(LevelsResultsTest, HeaderArrayForm)
{
    ErrMsg err;
    wrlsl4(unit_, "ha", "A", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const harray::testing::Bytes bytes = finish();
    const std::string path = harray::testing::goldenPath("levels_ha.bin");
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) harray::testing::writeFile(path, bytes);
    EXPECT_EQ(bytes, harray::testing::readFile(path));
    const int u = harray::testing::openUnit(path_, false);
    std::vector<float> pre(5);
    std::int32_t rows = 0, cols = 0;
    std::string longName = services::blanks(70);
    harray::getrvn(u, "LEVA", pre, 1, rows, cols, longName, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(pre, (std::vector<float>{10, 20, 30, 40, 50}));
    // The text fills the 70 characters exactly, which is why it ends inside the parenthesis.
    EXPECT_EQ(longName, "Post-sim levels results for all levels variables (cond+backs, inc exog");
    std::vector<std::string> ok(3, " ");
    std::int32_t n = 0, w = 0;
    harray::getcvn(u, "LVOK", ok, 1, 1, n, w, longName, err);
    EXPECT_EQ(ok, (std::vector<std::string>{"y", "n", "y"}));
    harray::testing::closeUnit(u);
}

TEST_F(LevelsResultsTest, SinglePartsOpenNothing)
{
    blocks::pqmemwf().cndwkfil = services::blanks(512);   // would fail if opened
    ErrMsg err;
    wrlsl4(unit_, "ha", "L", err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    services::setzvishafile(unit_, 0, err);
    wrlsl4(unit_, "4b", "b", err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    // The exact size also shows that the earlier "ha" call with "L" added no bytes.
    const harray::testing::Bytes bytes = finish();
    // "LEVB", then one labelled record of 5 values.
    ASSERT_EQ(bytes.size(), (4u + 8u) + (4u + 12u + 20u + 8u));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 4, 4), "LEVB");
}

TEST_F(LevelsResultsTest, Failures)
{
    struct Case {
        std::string type, which;
        std::string message;
    };
    const Case cases[] = {{"ha", "x", "E-Unexpected WhichToWrite:x"}, {"hb", "A", "E-Unexpected WriteType:hb"}};
    for (const Case& c : cases) {
        ErrMsg err;
        wrlsl4(unit_, c.type, c.which, err);
        EXPECT_EQ(err.trimmed(), c.message);
    }
    ErrMsg err;
    services::setzvishafile(unit_, 0, err);
    hsinc5().tcnlst = 3;
    wrlsl4(unit_, "4b", "A", err);
    EXPECT_EQ(err.trimmed(), "E-TCNLST problem");
    // Levels components of the variables beyond TLVAL: refused without a
    // look past the levels arrays.
    err.clear();
    // The count agrees with the list again, so the run gets past that check. Four levels places
    // are then too few for the 2 + 3 components of variables 1 and 3.
    hsinc5().tcnlst = 2;
    hsinc5().tlval = 4;
    alllva(4, true, err);
    wrlsl4(unit_, "4b", "A", err);
    EXPECT_EQ(err.trimmed(), "E-LvalSkip problem");
    err.clear();
    // tlval is still 4 here, so the expected message also shows that the file is opened before the
    // levels places are checked.
    blocks::pqmemwf().cndwkfil = tempPath("missing.wk") + std::string(400, ' ');
    wrlsl4(unit_, "4b", "A", err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open CND Work file");
    EXPECT_TRUE(terminalHas("WRLSL4"));
}

}  // namespace

namespace {

TEST_F(LevelsResultsTest, WorkStorageThatCannotBeHad)
{
    // The counts and the list of the retained components.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Terminal text from the previous pass would otherwise satisfy the WRLSL4 check.
        clearOutput();
        ErrMsg err;
        services::setzvishafile(unit_, 0, err);
        {
            // The inner block ends this object's life before the checks, which build strings of
            // their own.
            services::FailAllocations fail(1, k);
            wrlsl4(unit_, "4b", "A", err);
        }
        EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
        EXPECT_TRUE(terminalHas("WRLSL4")) << terminalText();
    }
}

}  // namespace
