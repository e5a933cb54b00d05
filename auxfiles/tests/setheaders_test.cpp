// Set, element and subset headers in both write types, with and without the
// post-simulation filter, read back.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/setheaders.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "blocks/pqtpsi.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;

using auxfiles::testing::msg;

// Five sets of sizes 2, 3, 1, 2, 2 (set 2 without known elements, set 3
// post-simulation) and two subsets: set 5 of set 4, and set 3 of set 1.
class SetHeadersTest : public auxfiles::testing::AuxRunTest {
protected:
    // Fills the set tables by hand, all counted from 1. elad gives the place of a set's first name
    // in stel: set 1 has places 1 and 2, set 3 place 3, set 4 starts at 4 and set 5 at 6. Set 2
    // has no known elements, so it takes no place and has 0. The known sizes 2+1+2+2 give the 7
    // names allocated below.
    void SetUp() override
    {
        AuxRunTest::SetUp();
        ErrMsg err;
        tables::allst("p", 5, err);
        tables::allss("p", 2, err);
        ASSERT_FALSE(err.isError()) << err.text();
        auto& t = tables::hsinc5();
        t.numst = 5;
        t.numss = 2;
        const std::int32_t sizes[] = {2, 3, 1, 2, 2};
        const char known[] = {'k', 'u', 'k', 'k', 'k'};
        const std::int32_t elad[] = {1, 0, 3, 4, 6};
        for (int i = 1; i <= 5; ++i) {
            t.stnm(i) = services::padded("S" + std::to_string(i), 12);
            t.stlb(i) = services::padded("set " + std::to_string(i), 80);
            t.ssz(i) = sizes[i - 1];
            t.stelst(i) = known[i - 1];
            t.elad(i) = elad[i - 1];
            t.sttp(i) = 'n';
            t.stpostsim(i) = i == 3 ? 'y' : 'n';
        }
        auto& store = tables::hsinc3();
        ASSERT_TRUE(store.stel.allocate({7}, std::string(12, ' ')));
        store.mmel = 7;
        const char* names[] = {"a1", "a2", "c1", "d1", "d2", "d1", "d2"};
        for (int k = 1; k <= 7; ++k) store.stel(k) = services::padded(names[k - 1], 12);
        auto& maps = tables::hsinc6();
        // One entry for each element of each subset: 2 for set 5 and 1 for set 3, hence 3. ssmpst
        // gives where a subset's entries begin, so 1 for the first and 1+2 = 3 for the second. An
        // entry is a position within the larger set.
        ASSERT_TRUE(maps.ssmp.allocate({3}, 0));
        maps.dssmp = 3;
        maps.ssmp(1) = 1;   // subset 1 (set 5 in set 4)
        maps.ssmp(2) = 2;
        maps.ssmp(3) = 2;   // subset 2 (set 3 in set 1)
        blocks::pqtpsi().nssmp = 3;
        t.ssltsn(1) = 5;
        t.ssbgsn(1) = 4;
        t.ssmpst(1) = 1;
        t.ssltsn(2) = 3;
        t.ssbgsn(2) = 1;
        t.ssmpst(2) = 3;
        t.sspostsim(1) = 'n';
        t.sspostsim(2) = 'y';
    }
    // Reads an integer header whole. The buffer holds 20 values, more than the headers read here
    // need, and is then cut to the row count found, so that a comparison checks the length too.
    std::vector<std::int32_t> ints(int unit, const std::string& header)
    {
        std::vector<std::int32_t> v(20);
        std::int32_t rows = 0, cols = 0;
        std::string longName(70, ' ');
        ErrMsg err;
        harray::getivn(unit, header, v, 1, rows, cols, longName, err);
        EXPECT_FALSE(err.isError()) << header << err.text();
        v.resize(static_cast<std::size_t>(rows));
        return v;
    }
    // Writes the three groups of headers behind the file's write type, all with the same filter
    // setting. Sets, elements and subsets must agree on it, since dropping a set renumbers those
    // behind it.
    void writeAll(const std::string& path, const std::string& type, bool filter)
    {
        const int u = hat::openUnit(path, true, type == "ha");
        ErrMsg err;
        // zvflwt takes the type as a string it can also fill, so it gets a copy and not the
        // constant argument.
        std::string t = type;
        harray::zvflwt("wr", u, t, err);
        wrsts(u, type, true, filter, err);
        wrstel(u, type, true, filter, true, err);
        wrssmp(u, type, true, filter, err);
        // A fatal failure here leaves this helper only; the calling test runs on.
        ASSERT_FALSE(err.isError()) << err.text();
        hat::closeUnit(u);
    }
};

TEST_F(SetHeadersTest, EquationsFileLeavesOutPostSimulationSets)
{
    const std::string path = tempPath("sets.eq4");
    writeAll(path, "ha", true);
    const int u = hat::openUnit(path, false);
    ErrMsg err;
    bool found = false;
    std::int32_t numst = 0;
    // Room for 6, one more than the table has sets, so a post-simulation set kept by mistake would
    // show in the count and not run past the end.
    std::vector<std::string> names(6, std::string(12, ' ')), labels(6, std::string(80, ' '));
    std::vector<std::int32_t> sizes(6);
    rdsts(u, false, "", "MMNST", found, numst, names, sizes, labels, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(found);
    EXPECT_EQ(numst, 4);
    // Set 3 is gone, so the third name is that of the old set 4.
    EXPECT_EQ(services::trimmed(names[2]), "S4");
    EXPECT_EQ((std::vector<std::int32_t>(sizes.begin(), sizes.begin() + 4)), (std::vector<std::int32_t>{2, 3, 2, 2}));
    // ELAD indexes the rebuilt STEL: set 4 (third kept) after set 1's two names.
    EXPECT_EQ(ints(u, "ELAD"), (std::vector<std::int32_t>{1, 3, 3, 5}));
    // The subset of set 4 now refers to sets 4 and 3; the other is gone.
    EXPECT_EQ(ints(u, "SSLS"), (std::vector<std::int32_t>{4}));
    // Old sets 5 and 4 have moved down by one, to 4 and 3, because set 3 before them was dropped.
    EXPECT_EQ(ints(u, "SSBS"), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(ints(u, "SSMS"), (std::vector<std::int32_t>{1}));
    // The third mapping entry belonged to the subset that was left out, and goes with it.
    EXPECT_EQ(ints(u, "SSMP"), (std::vector<std::int32_t>{1, 2}));
    bool any = false;
    std::vector<std::string> status(6, " ");
    std::int32_t elements = 0;
    zvhmel(u, numst, sizes, any, status, elements, err);
    EXPECT_TRUE(any);
    // Two names each for sets 1, 4 and 5. Set 2 has size 3 but no known elements, so it adds
    // nothing.
    EXPECT_EQ(elements, 6);
    hat::closeUnit(u);
}

// Without the filter all five sets stay, the post-simulation one included. The bytes are pinned
// for each write type as well as read back, so a change that writer and reader share is still
// noticed.
TEST_F(SetHeadersTest, SolutionFileKeepsEverySetInBothWriteTypes)
{
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("sets-" + type + ".sl4");
        writeAll(path, type, false);
        const auto got = hat::readFile(path);
        const std::string golden = hat::goldenPath("set_headers_" + type + ".bin");
        // Renews the pinned file from the current output when the variable is set; the comparison
        // after it then holds by construction.
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) hat::writeFile(golden, got);
        EXPECT_EQ(got, hat::readFile(golden)) << type;
        const int u = hat::openUnit(path, false, type == "ha");
        ErrMsg err;
        bool found = false;
        std::int32_t numst = 0;
        std::vector<std::string> names(6, std::string(12, ' ')), labels(6, std::string(80, ' '));
        std::vector<std::int32_t> sizes(6);
        rdsts(u, false, "", "MMNST", found, numst, names, sizes, labels, err);
        ASSERT_FALSE(err.isError()) << type << err.text();
        EXPECT_TRUE(found);
        EXPECT_EQ(numst, 5) << type;
        EXPECT_EQ(services::trimmed(labels[4]), "set 5");
        bool any = false;
        std::vector<std::string> status(6, " ");
        std::int32_t elements = 0;
        zvhmel(u, numst, sizes, any, status, elements, err);
        // The 6 names of the filtered file and the one of set 3.
        EXPECT_EQ(elements, 7) << type;   // STEL is a header in both write types
        hat::closeUnit(u);
    }
    // "4b": one "Eddd" item per set with known elements, post-simulation ones too.
    const auto bytes = hat::readFile(tempPath("sets-4b.sl4"));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* label : {"E001", "E003", "E004", "E005"}) EXPECT_NE(text.find(label), std::string::npos) << label;
    // Set 2 has no known elements, so its label must be absent. The labels keep the sets' own
    // numbers and are not closed up over the gap.
    EXPECT_EQ(text.find("E002"), std::string::npos);
}

TEST_F(SetHeadersTest, Refusals)
{
    // A value that is neither 'y' nor 'n' cannot be sorted into kept or dropped, so the filter
    // must refuse it.
    tables::hsinc5().stpostsim(2) = 'q';
    const int u = hat::openUnit(tempPath("bad.eq4"), true);
    ErrMsg err;
    wrsts(u, "ha", true, true, err);
    EXPECT_EQ(msg(err), "E-Unexpected STPostsim value:q");
    ErrMsg type;
    // A separate ErrMsg, so the first message cannot stand in for this one. The bad 'q' is still
    // in the table, yet with the filter off the write type is what gets reported.
    wrsts(u, "xx", false, false, type);
    EXPECT_EQ(msg(type), "E-Unexpected WriteType:xx");
    hat::closeUnit(u);
}

TEST_F(SetHeadersTest, EveryWorkArrayThatCannotBeHadIsReported)
{
    // The post-simulation filter copies into work arrays: each one failed in
    // turn, in both write types, ends in the lack of memory.
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("sweep-" + type + ".eq4");
        int u = 0;
        // Handed to the sweep as its preparation step: it opens the path for writing and leaves
        // the unit in u, which the step under test uses through the same reference.
        auto open = [&] { u = hat::openUnit(path, true, type == "ha"); };
        // Closes the unit whether or not the writer failed, then passes its error on. Without this
        // a failed round would leave its unit open.
        auto closed = [&](ErrMsg err) {
            hat::closeUnit(u);
            return err;
        };
        // A result of 0 or 1 fails the test, so the sweep cannot pass by finding next to nothing
        // to fail.
        EXPECT_GT(services::testing::sweepAllocationFailures(open,
                                                             [&] {
                                                                 ErrMsg err;
                                                                 wrsts(u, type, true, true, err);
                                                                 return closed(err);
                                                             }),
                  1)
            << type;
        // The writers are swept one at a time, so a failure names the one that went wrong and the
        // others' allocations do not blur the count.
        EXPECT_GT(services::testing::sweepAllocationFailures(open,
                                                             [&] {
                                                                 ErrMsg err;
                                                                 wrstel(u, type, true, true, true, err);
                                                                 return closed(err);
                                                             }),
                  1)
            << type;
        EXPECT_GT(services::testing::sweepAllocationFailures(open,
                                                             [&] {
                                                                 ErrMsg err;
                                                                 wrssmp(u, type, true, true, err);
                                                                 return closed(err);
                                                             }),
                  1)
            << type;
    }
}

}  // namespace
