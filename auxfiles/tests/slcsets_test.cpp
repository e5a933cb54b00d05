// Set tables taken from an existing SLC file, and the element reader.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/setheaders.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;

using auxfiles::testing::msg;

// Sets up tables with a little more room than the SLC file needs, and writes such files on demand.
// The tests then run the reading steps in order: pqntb1 counts, pqrtb1 reads the set tables,
// pqszub settles the sizes, and pqrtb2 reads the elements.
class SlcSetsTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        ErrMsg err;
        // One slot above the file's 3 sets, and one above its single subset. The second subset
        // slot is needed: the file's SSMS holds 1 and 3, the start of the subset and the place
        // just past its 2 entries.
        tables::allst("p", 4, err);
        tables::allss("p", 2, err);
        ASSERT_FALSE(err.isError()) << err.text();
        ASSERT_TRUE(tables::hsinc6().ssmp.allocate({4}, 0));
        tables::hsinc6().dssmp = 4;
        ASSERT_TRUE(tables::hsinc3().stel.allocate({6}, std::string(12, ' ')));
        tables::hsinc3().mmel = 6;
    }
    // An SLC file of three sets (sizes 2, 1, 3; the second without known
    // elements) and one subset (set 3's first two elements as set 1).
    int slcFile(bool withVersion, std::int32_t version, std::array<std::int32_t, 3> bounds)
    {
        // The variable parts are the version header, which can be left out or given another
        // number, and the upper bounds in SZUB. The sizes stay at 2, 1, 3, so the bounds decide
        // whether a file is consistent.
        const std::string path = tempPath("old.slc");
        int u = hat::openUnit(path, true);
        ErrMsg err;
        auto ints = [&](const char* h, std::vector<std::int32_t> v) {
            // An empty list still needs a value to point at, so one 0 is put in the vector while
            // the row count is given as 0.
            if (v.empty()) v.push_back(0), harray::putiv(u, h, v, 1, 0, 1, "x", err);
            else harray::putiv(u, h, v, 1, static_cast<std::int32_t>(v.size()), 1, "x", err);
        };
        auto strings = [&](const char* h, std::vector<std::string> v, std::int32_t len) {
            harray::putcv(u, h, v, len, 1, static_cast<std::int32_t>(v.size()), len, "x", err);
        };
        if (withVersion) ints("VRNO", {version});
        ints("SSZ ", {2, 1, 3});
        ints("SZUB", {bounds[0], bounds[1], bounds[2]});
        ints("SIST", {0, 0, 0});
        strings("STNM", {services::padded("REG", 12), services::padded("TIME", 12), services::padded("COM", 12)}, 12);
        strings("STTP", {"n", "i", "n"}, 1);
        ints("SSMP", {1, 2});
        ints("SSIO", {0});
        ints("SSMS", {1, 3});
        ints("SSLS", {1});
        ints("SSBS", {3});
        strings("ELST", {"k", "u", "k"}, 1);
        strings("STEL", {services::padded("north", 12), services::padded("south", 12), services::padded("food", 12),
                         services::padded("mfg", 12), services::padded("svc", 12)},
                12);
        // Set 1 has the names from 1, set 3 those from 1+2 = 3; set 2 has no known elements and so
        // 0.
        ints("ELAD", {1, 0, 3});
        hat::closeUnit(u);
        EXPECT_FALSE(err.isError()) << err.text();
        // Opened again for reading. The unit is noted for TearDown, so a test can pass the result
        // straight to a reader without keeping it.
        u = hat::openUnit(path, false);
        units_.push_back(u);
        return u;
    }
    void TearDown() override
    {
        for (int u : units_)
            if (services::zvbas1().units[static_cast<std::size_t>(u - 51)].file) hat::closeUnit(u);
        RunFixture::TearDown();
    }
    std::vector<int> units_;
};

// The file has 3 sets where the model has 2, which is accepted: the file may have more, not fewer.
TEST_F(SlcSetsTest, FileWithMoreSetsThanTheModel)
{
    auto& t = tables::hsinc5();
    t.numst = 2;
    t.numss = 1;
    const int u = slcFile(true, 6, {4, 1, 3});
    ErrMsg err;
    std::int32_t sets = 0, subsets = 0, mappings = 0, known = 0;
    // The counts come first because pqrtb1 is told how many sets and mapping entries to read.
    pqntb1(u, t.numst, t.numss, sets, subsets, mappings, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(mappings, 2);
    pqrtb1(u, sets, mappings, known, err);
    ASSERT_FALSE(err.isError()) << err.text();
    // Sets 1 and 3 have known elements, 2+3 = 5; set 2 is left out of the sum.
    EXPECT_EQ(known, 5);
    EXPECT_EQ(services::trimmed(t.stnm(3)), "COM");
    EXPECT_EQ(t.ssmpst(2), 3);
    pqszub("e", sets, err);
    ASSERT_FALSE(err.isError()) << err.text();
    // The model now takes over the file's number of sets, and each upper bound comes down to the
    // actual size: set 1 had bound 4 and size 2.
    EXPECT_EQ(t.numst, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.szub(i), t.ssz(i));
    pqrtb2(u, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(t.elad(3), 3);
    // Set 3 starts at place 3 with "food", so place 4 is its second name.
    EXPECT_EQ(services::trimmed(tables::hsinc3().stel(4)), "mfg");
}

TEST_F(SlcSetsTest, Refusals)
{
    auto& t = tables::hsinc5();
    t.numst = 4;
    t.numss = 1;
    ErrMsg err;
    std::int32_t sets = 0, subsets = 0, mappings = 0, known = 0;
    // The model asks for 4 sets and the file offers 3, so the count step already refuses it.
    pqntb1(slcFile(true, 6, {4, 1, 3}), t.numst, t.numss, sets, subsets, mappings, err);
    EXPECT_EQ(msg(err), "E-Incompatible BCV file");
    EXPECT_TRUE(terminalHas(" The BCV file has 3 sets but the model has 4.")) << terminalText();
    t.numst = 2;
    // A file without the version header is treated like one with version 5. Version 6 is the one
    // that the other tests load; in the first pair the number is not written at all.
    for (const auto& [with, version] : {std::pair{false, 6}, std::pair{true, 5}}) {
        ErrMsg e;
        pqrtb1(slcFile(with, version, {4, 1, 3}), 3, 2, known, e);
        EXPECT_EQ(msg(e), "E-Not current BCV file") << with;
    }
    ErrMsg e;
    // Set 2 gets the bound 0 below its size 1. Reading the tables still succeeds, as the
    // comparison of bound and size is left to pqszub.
    const int u = slcFile(true, 6, {4, 0, 3});
    pqrtb1(u, 3, 2, known, e);
    ASSERT_FALSE(e.isError()) << e.text();
    pqszub("e", 3, e);
    EXPECT_EQ(msg(e), "E-SZUBF/SSZ problem");
    // pqszub must check before it changes anything: numst is still the model's 2 and not the
    // file's 3.
    EXPECT_EQ(t.numst, 2);   // nothing changed
}

TEST_F(SlcSetsTest, ElementStartsWorkedOutWithoutElad)
{
    auto& t = tables::hsinc5();
    t.numst = 3;
    const std::int32_t sizes[] = {2, 1, 3};
    const char known[] = {'k', 'u', 'k'};
    for (int i = 1; i <= 3; ++i) {
        t.stnm(i) = services::padded("S" + std::to_string(i), 12);
        t.ssz(i) = sizes[i - 1];
        t.stelst(i) = known[i - 1];
        t.elad(i) = i == 1 ? 1 : (i == 2 ? 0 : 3);
        t.sttp(i) = 'n';
        t.stpostsim(i) = 'n';
    }
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int k = 1; k <= 5; ++k) tables::hsinc3().stel(k) = services::padded(names[k - 1], 12);
    const std::string path = tempPath("noelad.sl4");
    int u = hat::openUnit(path, true, false);
    ErrMsg err;
    std::string type = "4b";
    harray::zvflwt("wr", u, type, err);
    // Writes the names without the starts, so the reader has to derive them from the sizes and the
    // known marks.
    wrstel(u, "4b", false, false, false, err);
    ASSERT_FALSE(err.isError()) << err.text();
    hat::closeUnit(u);
    u = hat::openUnit(path, false, false);
    units_.push_back(u);
    std::vector<std::string> status(4, " "), stel(6, std::string(12, ' '));
    std::vector<std::int32_t> elad(4, -1);
    std::int32_t numst = 3, elements = 0;
    // Both flags start at the opposite of what is expected, so the checks below show that rdste2
    // set them.
    bool starts = true, found = false;
    rdste2(u, false, "", numst, std::vector<std::int32_t>{2, 1, 3}, ElementTables{status, elad, stel}, starts, found,
           elements, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_FALSE(starts);
    EXPECT_TRUE(found);
    // Set 1 starts at 1. Set 2 has size 1 but no known elements, so it gets 0 and does not move
    // the count on. Set 3 follows at 1+2 = 3; counting set 2's size by mistake would give 4.
    EXPECT_EQ((std::vector<std::int32_t>(elad.begin(), elad.begin() + 3)), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(elements, 5);
    // This vector counts from 0, unlike the tables, so index 4 is the fifth and last name.
    EXPECT_EQ(services::trimmed(stel[4]), "e");
}

}  // namespace
