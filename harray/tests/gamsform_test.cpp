/*
 * Checks how arrays and sets are written in GAMS form and as header arrays. The fixture fills the
 * shared set tables with three small sets, and the writers under test look up names, labels and
 * elements there, so the tables must be sized and filled before a writer runs. Text output goes
 * through a helper that opens a new file, lets the test write to it, closes it and returns its
 * lines for comparison with a golden file. Output under headers is read back from the fixture's
 * own unit instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/arraycomments.hpp"
#include "harray/gamsform.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class GamsForm : public testing::HaFixture {
protected:
    void SetUp() override
    {
        HaFixture::SetUp();
        ErrMsg err;
        // These calls take the numbers of sets and elements filled in below, 3 and 5, and must
        // come before the tables are indexed.
        tables::allst("p", 3, err);
        tables::allel("p", 5, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        auto& t = tables::hsinc5();
        t.numst = 3;
        const char* names[] = {"COM", "REG", "OLD"};
        // COM and REG share the element header "REG", and OLD has a blank one, so headers alone
        // cannot keep the sets apart.
        const char* heads[] = {"REG", "REG", "    "};
        const std::int32_t sizes[] = {2, 3, 0};
        // One-based position of each set's first element: COM has 2 from position 1 (food, cars),
        // REG has 3 from position 3 (north to east), and OLD, with none, points one past the end
        // at 6.
        const std::int32_t elad[] = {1, 3, 6};
        for (int s = 1; s <= 3; ++s) {
            t.stnm(s) = services::padded(names[s - 1], 12);
            t.stlb(s) = services::padded(std::string("label of ") + names[s - 1], 80);
            t.stelhd(s) = heads[s - 1];
            t.ssz(s) = sizes[s - 1];
            t.elad(s) = elad[s - 1];
            // The 'u' on the third set is what pqwse later refuses.
            t.stelst(s) = s == 3 ? 'u' : 'k';
            t.stpostsim(s) = 'n';
        }
        const char* els[] = {"food", "cars", "north", "south", "east"};
        for (int i = 1; i <= 5; ++i) tables::hsinc3().stel(i) = services::padded(els[i - 1], 12);
    }
    Lines gams(const std::function<void(int)>& fn)
    {
        // The counter gives each call a path of its own, g1.gms first, since the file is opened as
        // new.
        const std::string path = tempPath("g" + std::to_string(++files_) + ".gms");
        const int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write);
        ErrMsg err;
        txtbgf("top", unit, err);
        fn(unit);
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        return readTextFile(path);
    }
    int files_ = 0;
};

TEST_F(GamsForm, CoefficientsAndSetsDefinedOnce)
{
    const std::vector<float> values = {1.5f, 0.0f, -2.0f, 0.0f, 3.0f, 0.0f};   // 2 x 3
    const std::vector<float> zeros(6, 0.0f);
    const std::vector<std::int32_t> scalar = {3};
    const Lines got = gams([&](int unit) {
        // One flag per set, shared by the three calls. Both matrices use sets 1 and 2, whose flags
        // turn to 'w', so the second matrix need not define them again; set 3 is not used and
        // stays 'n'.
        std::vector<char> written(3, 'n');
        ErrMsg err;
        pqwrig(unit, 'r', 2, values, {2, 3, 1, 1, 1, 1, 1}, {}, kOnes7, "SALESVOLUME1", {1, 2, 0, 0, 0, 0, 0}, 0, 1,
               written, 1, "Sales by region", err);
        pqwrig(unit, 'r', 2, zeros, {2, 3, 1, 1, 1, 1, 1}, {}, kOnes7, "Z", {1, 2, 0, 0, 0, 0, 0}, 0, 1, written, 0,
               "all zero", err);
        pqwrig(unit, 'i', 0, {}, kOnes7, scalar, kOnes7, "N", {}, 0, 1, written, 1, "count", err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(std::string(written.begin(), written.end()), "wwn");
    });
    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/gams.golden";
    // With the variable set, the golden file is replaced by the output just produced and the
    // comparison holds by construction, so only a run without it tests the lines.
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, got);
    EXPECT_EQ(got, readTextFile(golden));
}

TEST_F(GamsForm, RefusalsOfSetsWithoutNames)
{
    ErrMsg err;
    pqwse('t', unit_, 3, "SET3", " ", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STELST u");
    err.clear();
    pqwse('x', unit_, 1, "SET1", " ", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected FLFORM");
    err.clear();
    pqwase('h', unit_, false, false, err);
    EXPECT_EQ(err.trimmed(), "E-Expect FSTPAS or PostsimPass3 to be true here");
}

TEST_F(GamsForm, AllSetsUnderHeadersThatNeverEqualAnElementHeader)
{
    ErrMsg err;
    // The 'u' status of OLD, refused by pqwse, does not make this call fail.
    pqwase('h', unit_, true, false, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    reopen();
    std::vector<std::string> names(5, std::string(12, ' '));
    std::string longName(70, ' ');
    std::int32_t n = 0;
    std::int32_t w = 0;
    getcvn(unit_, "0001", names, 12, 1, n, w, longName, err);   // COM's "REG" is taken by REG
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(services::trimmedView(longName), "Set COM          label of COM");
    getcvn(unit_, "0002", names, 12, 1, n, w, longName, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(n, 3);
    // The third element of REG is table position 3 + 2 = 5, "east".
    EXPECT_EQ(names[2], services::padded("east", 12));
}

}  // namespace
}  // namespace harray
