/*
 * Checks how sets are numbered, listed and given their elements, using the set table hsinc5() and
 * the element-name store hsinc3(). A set owns a run of the store that starts at elad, and its
 * one-letter state in stelst decides how the routines treat it. The last test writes names to a
 * direct-access file, lets pqtem move them into the store and expects the file to be gone
 * afterwards. The fixture makes room for four sets and works in a temporary directory.
 */
#include "tables/setfiles.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;

class SetFiles : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        ErrMsg err;
        tables::allst("p", 4, err);
        ASSERT_TRUE(err.blank());
        // allst only makes room; the number of sets in use is a separate field and has to be set
        // as well.
        tables::hsinc5().numst = 4;
    }
};

TEST_F(SetFiles, NumberingWithoutPostSimulationSetsAndStates)
{
    auto& t = tables::hsinc5();
    const char flags[] = {'n', 'y', 'n', 'n'};
    const char states[] = {'f', 'u', 'x', 'k'};
    for (int i = 1; i <= 4; ++i) {
        // The Fortran-style tables count from 1 and the C++ arrays from 0, hence i - 1.
        t.stpostsim(i) = flags[i - 1];
        t.stelst(i) = states[i - 1];
    }
    std::vector<std::int32_t> ord(4);
    ErrMsg err;
    tables::pqords(ord, err);
    // Set 2 is flagged 'y', so it gets 0 and takes no number; the sets after it close the gap as 2
    // and 3.
    EXPECT_EQ(ord, (std::vector<std::int32_t>{1, 0, 2, 3}));
    tables::pqmels(err);
    // States 'f' and 'x' become 'k', while the 'u' of set 2 stays.
    EXPECT_EQ(std::string({t.stelst(1), t.stelst(2), t.stelst(3), t.stelst(4)}), "kukk");
    t.stpostsim(3) = 'q';
    tables::pqords(ord, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STPOSTSIM: q");
}

TEST_F(SetFiles, ListingOfASet)
{
    auto& t = tables::hsinc5();
    ErrMsg err;
    tables::allel("p", 2, err);
    tables::hsinc3().stel(1) = "usa         ";
    tables::hsinc3().stel(2) = "eu          ";
    t.stnm(1) = "REG         ";
    t.stelst(1) = 'k';
    t.elad(1) = 1;
    t.ssz(1) = 2;
    t.stnm(2) = "NONE        ";
    t.stelst(2) = 'k';
    // An empty set: its run would start at 3, just past the two names of set 1, and its size 0
    // means no name is read.
    t.elad(2) = 3;
    t.ssz(2) = 0;
    const int unit = attachFile(tempPath("list.txt"), services::FileStatus::New, services::FileAction::Write);
    tables::pqwseg(unit, 1, err);
    tables::pqwseg(unit, 2, err);
    ASSERT_TRUE(err.blank()) << err.text();
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
    // The unit is closed first, so that all lines are on the file when it is read back.
    const auto lines = readTextFile(tempPath("list.txt"));
    std::string all;
    for (const auto& l : lines) all += l + "|";
    EXPECT_NE(all.find("SET REG/"), std::string::npos) << all;
    EXPECT_NE(all.find("usa"), std::string::npos) << all;
    EXPECT_NE(all.find("SET NONE/|"), std::string::npos) << all;
    EXPECT_NE(all.find("/;"), std::string::npos) << all;
    t.stelst(1) = 'u';
    // Unit 0 is never opened here, so the state has to be refused before anything is written.
    tables::pqwseg(0, 1, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STELST u");
}

TEST_F(SetFiles, StoreFilledFromTheElementsFileWhichIsDeleted)
{
    struct Case {
        int wholeFile;
        std::vector<std::string> expected;
    };
    // With makeRoom 0 just the run of the 'f' set, positions 2 and 3, is filled, and position 1 of
    // the 'u' set stays blank. With makeRoom 1 all three names arrive.
    for (const Case& c : {Case{1, {"a", "b", "c"}}, Case{0, {" ", "b", "c"}}}) {
        ErrMsg err;
        auto& t = tables::hsinc5();
        // Empties the store, so names from the previous case cannot satisfy the checks of this
        // one.
        tables::hsinc3() = tables::Hsinc3{};
        t.stelst(1) = 'u';
        t.elad(1) = 1;
        t.szub(1) = 1;
        t.stelst(2) = 'f';
        t.elad(2) = 2;
        t.szub(2) = 2;
        t.stelst(3) = 'k';
        t.elad(3) = 0;
        t.szub(3) = 0;
        t.stelst(4) = 'u';
        t.elad(4) = 0;
        t.szub(4) = 0;
        const std::string path = tempPath("names.el2");
        int unit = 0;
        services::zvuni2("new", unit, "EL2UN ", err);
        int opened = 0;
        services::opdpfn(unit, path, "new", "unformatted", 12, 0, 0, opened, err);
        ASSERT_EQ(opened, 1) << err.text();
        // Record r holds one letter and 11 blanks, which makes up the record length of 12 given at
        // the open: r = 2 writes "b".
        for (int r = 1; r <= 3; ++r) tables::qbptrc(unit, r, std::string(1, char('a' + r - 1)) + "           ", err);
        blocks::pqtpei().namesInUse = 3;
        blocks::pqtpei().makeRoom = c.wholeFile;
        blocks::pqprei().hasPreliminaryPass = 1;
        tables::pqtem(unit, err);
        ASSERT_TRUE(err.blank()) << err.text();
        // pqtem takes the unit by reference and sets it to 0 once the file is closed and deleted.
        EXPECT_EQ(unit, 0);
        EXPECT_EQ(tables::hsinc3().mmel, 3);
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(services::trimmed(tables::hsinc3().stel(p)), services::trimmed(c.expected[std::size_t(p - 1)]));
        EXPECT_FALSE(services::fileExists(path));
    }
}

}  // namespace
