// The master fills a servant's directory; the servant reads back the sets,
// the closure and shocks, the pivot threshold and its job from it.
#include "multistep/masterfill.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "closure/shockfile.hpp"
#include "command/cmfreader.hpp"
#include "harray/typedio.hpp"
#include "multistep/servantinput.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_fixture.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace multistep {
namespace {

using Names = std::vector<std::string>;

// Takes a new unit number and opens the file on it. The check is an EXPECT because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns one; a failed open
// therefore marks the test as failed and still hands back the unit.
int openOn(const std::string& name, std::string_view status, std::string_view form)
{
    int unit = 0;
    ErrMsg err;
    services::zvuni2("new", unit, std::string_view("TEST"), err);
    int opened = 0;
    services::opflpn(unit, name, status, form, opened, err);
    EXPECT_TRUE(err.blank() && opened == 1) << name << " " << err.trimmed();
    return unit;
}

// The first line ends in \r\n, the second in \n and the last has no end, so a copy that evened out
// the line ends or added a final one would differ from this text.
constexpr std::string_view kCommandFile = "auxiliary files = toy ;\r\n! the master's\nsteps = 2 ;";

// Master and servant run in one process and share its tables. SetUp makes the process the master
// of slot 2 and fills `files` with what pqwfsl hands over; a test may change `files` before that
// call, and becomeServant then turns the same process into the servant. Because the tables are
// shared, a test that wants to show that a value came from a file must spoil it before the servant
// reads.
class MasterFill : public testing::ServantFixture {
protected:
    void SetUp() override
    {
        ServantFixture::SetUp();
        becomeMaster({2});
        ErrMsg err;
        masterPrepareServantDirectories(err);
        ASSERT_OK(err);
        setTables();
        // The Command file as the master's reader read it: lines ended
        // either way, the last without an end.
        files.commandFile = "sim.cmf";
        // Binary mode keeps the bytes as they are; text mode would change the line ends on some
        // platforms.
        std::ofstream("sim.cmf", std::ios::binary) << kCommandFile;
        const int cmf = openOn("sim.cmf", "old", "formatted");
        // Read here, before a test can replace sim.cmf, so that the text the servant's copy must
        // match is settled as kCommandFile.
        command::readCommandFile(cmf, err);
        ASSERT_OK(err) << terminalText();
        writeTextFile("toy.axs", {"statements"});
        writeTextFile("toy.axt", {"tables"});
        files.auxStem = "toy";
        files.axsUnit = openOn("toy.axs", "old", "unformatted");
        files.axtUnit = openOn("toy.axt", "old", "unformatted");
        files.slc = {true, openOn("sim.slc", "new", "header"), "sim.slc"};
        const std::array<float, 2> slcValues{1.0f, 2.0f};
        harray::putrm(files.slc.unit, "0001", slcValues, 2, 1, 2, 1, "coefficient", err);
        ASSERT_OK(err);
        files.pwk = {true, openOn("sim.pwk", "new", "unformatted"), "sim.pwk"};
        files.swk = {true, openOn("sim.swk", "new", "unformatted"), "sim.swk"};
        closure::ShockFileContent c;
        c.variables = 2;
        c.shock = shocks;
        c.total = 2;
        // A list is given as counts per variable, its length and the component numbers, variable
        // after variable. Here {1, 1} with {2, 1} means component 2 of variable 1 and component 1
        // of variable 2. The endogenous {2, 1} with {1, 3, 2} takes the rest: 1 and 3 of variable
        // 1, and 2 of variable 2. That makes 3 and 2 components, the numbers setTables puts in
        // cvcncp.
        c.exogenous = {exoCounts, 2, exoList};
        c.endogenous = {endoCounts, 3, endoList};
        c.shocked = {exoCounts, 2, exoList};
        closure::writeShockFile(files.swk.unit, c, err);
        ASSERT_OK(err);
        // The closure now stands both in the Shock Work file and in `files`. The two agree here; a
        // test that changes one must decide whether the other is to follow.
        files.variables = c.variables;
        files.exogenous = c.exogenous;
        files.endogenous = c.endogenous;
        files.shocked = c.shocked;
        files.shocks = c.total;
        // Larger than the 2 shocks set here, since other tests hand over 3; the servant's side
        // allocates `shock` with the same 4 places.
        files.shockRoom = 4;
        files.ksint = 2;
        files.ksinta = 3;
        files.fractions = {0.5, 0.25, 0.75};
        files.pivotThreshold = 0.25f;
        files.usesMa48 = true;
        files.reusePivots = true;
        files.lhsNonzeros1 = 77;
        files.nonzeroSizes = {100, 200, 300};
    }
    void setTables()
    {
        auto& h = tables::hsinc5();
        auto& h1 = tables::hsinc1();
        h.numst = h.mmnst = 2;
        h.numss = h.mmnss = 1;
        ASSERT_TRUE(h.ssz.allocate({2}) && h.elad.allocate({2}) && h.ssios.allocate({1}) && h.ssmpst.allocate({2}));
        // Sizes 2 and 1 with starts 1 and 3 cover names 1 to 3 of `stel`, which is the 3 in
        // namesInUse; the fourth place of `stel` is spare room.
        h.ssz(1) = 2;
        h.ssz(2) = 1;
        h.elad(1) = 1;
        h.elad(2) = 3;
        h.ssios(1) = 0;
        h.ssmpst(1) = 1;
        h.ssmpst(2) = 2;
        ASSERT_TRUE(tables::hsinc3().stel.allocate({4}, std::string(12, ' ')));
        // Names are padded with blanks to the 12 characters of an element, and the servant's check
        // compares the blanks too.
        tables::hsinc3().stel(1) = "food        ";
        tables::hsinc3().stel(2) = "manuf       ";
        tables::hsinc3().stel(3) = "food        ";
        blocks::pqtpei().namesInUse = 3;
        ASSERT_TRUE(tables::hsinc6().ssmp.allocate({2}));
        tables::hsinc6().ssmp(1) = 1;
        blocks::pqtpsi().nssmp = 1;
        h1.numrd = 1;
        ASSERT_TRUE(h1.rdtxor.allocate({1}, 'c') && h1.rdlnm.allocate({1}, std::string(70, ' ')));
        h1.numcvc = 2;
        ASSERT_TRUE(h1.cvcncp.allocate({2}));
        h1.cvcncp(1) = 3;
        h1.cvcncp(2) = 2;
        h1.totrow = 3;
        h.mmsbt = 0;
        h.nsubto = 0;
        h.dim1Mstsol = 3;
        h.dmstsl = 3;
        ASSERT_TRUE(h.mstsol.allocate({3, 1, 3}) && h.cumcol.allocate({3, 1}));
        // The last index is the slot: only layer 2 is filled, and 11, 12, 13 are what the servant
        // of slot 2 must find in its job.
        for (int i = 1; i <= 3; ++i) h.mstsol(i, 1, 2) = 10.0f + static_cast<float>(i);
    }
    // As the servant of slot 2: its closure tables made, the closure and
    // shocks read from its Shock Work file, which stays open on `swk`.
    void servantReadsItsShockWork(int& swk, ServantClosure& closure)
    {
        ErrMsg err;
        becomeServant(2, "sim-ms2", err);
        ASSERT_OK(err);
        auto& h = tables::hsinc5();
        auto& h1 = tables::hsinc1();
        ASSERT_TRUE(h1.excmp.allocate({2}) && h1.endcmp.allocate({2}) && h1.shcomp.allocate({2}));
        // The variables have 3 + 2 = 5 components together, so 5 places hold a list even if it
        // names every component.
        ASSERT_TRUE(h.exlst.allocate({5}) && h.endlst.allocate({5}) && h.shlst.allocate({5}) && h.shock.allocate({4}));
        swk = openOn("sim-ms2/servant-output.swk", "old", "unformatted");
        float u = 0.0f;
        pqresl(swk, u, closure, err);
        // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_OK(err) << terminalText();
    }
    MasterFiles files;
    std::vector<float> shocks{0.5f, -1.0f};
    std::vector<std::int32_t> exoCounts{1, 1}, exoList{2, 1};
    std::vector<std::int32_t> endoCounts{2, 1}, endoList{1, 3, 2};
};

TEST_F(MasterFill, TheServantFindsWhatTheMasterLeft)
{
    // The Command file saved over since the master read it: the servant's
    // copy is the text the master's statements came from, byte for byte.
    std::ofstream("sim.cmf.new", std::ios::binary) << "auxiliary files = toy ;\nsteps = 9 ;\n";
    // The rename puts a new file under the name. On POSIX the unit opened in SetUp still refers to
    // the old file, whereas writing into sim.cmf directly would have changed that one too.
    std::filesystem::rename("sim.cmf.new", "sim.cmf");
    ErrMsg err;
    pqwfsl(files, err);
    ASSERT_OK(err) << terminalText();
    // The whole listing is compared, so a file too many fails the test as surely as a missing one.
    EXPECT_EQ(entries("sim-ms2"), (Names{"servant-cmf.cmf", "servant-job.ms0", "servant-output.pwk",
                                          "servant-output.swk", "servant-set.ms0", "servant-slc.ms0",
                                          "servant-xs.axs", "servant-xt.axt"}));
    EXPECT_EQ(readFileBytes("sim-ms2/servant-cmf.cmf"), kCommandFile);
    EXPECT_EQ(readFileBytes("sim-ms2/servant-slc.ms0"), readFileBytes("sim.slc"));
    EXPECT_FALSE(std::filesystem::exists("sim-ms1"));
    // The master's files are open again.
    std::array<float, 1> more{3.0f};
    // Must come after the byte comparison above: it adds a second array to sim.slc, which the
    // servant's copy does not have.
    harray::putrm(files.slc.unit, "0002", more, 1, 1, 1, 1, "another", err);
    EXPECT_OK(err);

    // The servant's side: the tables as the master had them.
    becomeServant(2, "sim-ms2", err);
    ASSERT_OK(err);
    auto& h = tables::hsinc5();
    // These values were set by the master in this same process, so they are spoiled first; the
    // checks on them hold only if pqrssl brings them back from the servant's set file.
    h.ssz(1) = h.ssz(2) = h.elad(1) = h.elad(2) = -9;
    tables::hsinc3().stel(2) = "?";
    blocks::pqtpei().namesInUse = 0;
    pqrssl(err);
    ASSERT_OK(err);
    EXPECT_EQ(h.ssz(1), 2);
    EXPECT_EQ(h.elad(2), 3);
    EXPECT_EQ(blocks::pqtpei().namesInUse, 3);
    EXPECT_EQ(tables::hsinc3().stel(2), "manuf       ");
    EXPECT_EQ(blocks::pqtpsi().nssmp, 1);
    EXPECT_EQ(tables::hsinc6().ssmp(1), 1);
    EXPECT_EQ(tables::hsinc1().rdtxor(1), 'c');

    auto& h1 = tables::hsinc1();
    ASSERT_TRUE(h1.excmp.allocate({2}) && h1.endcmp.allocate({2}) && h1.shcomp.allocate({2}));
    ASSERT_TRUE(h.exlst.allocate({5}) && h.endlst.allocate({5}) && h.shlst.allocate({5}) && h.shock.allocate({4}));
    const int swk = openOn("sim-ms2/servant-output.swk", "old", "unformatted");
    float u = 0.0f;
    ServantClosure closure;
    pqresl(swk, u, closure, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(closure.exogenous, 2);
    EXPECT_EQ(closure.endogenous, 3);
    EXPECT_EQ(closure.shocks, 2);
    // The third entry of endoList {1, 3, 2}, that is component 2 of variable 2.
    EXPECT_EQ(h.endlst(3), 2);
    EXPECT_EQ(h.shock(1), 0.5f);
    EXPECT_EQ(h.shock(2), -1.0f);
    EXPECT_EQ(blocks::closureListLengths().tndlst, 3);

    ServantJob job;
    // The shape of the solution block, 3 rows by 1 column as in setTables, is given by the caller
    // before the job is read.
    job.mstsRows = 3;
    job.mstsCols = 1;
    pqrjsl("rest", job, err);
    ASSERT_OK(err);
    EXPECT_EQ(job.lnz1, 77);
    EXPECT_EQ(job.nzbg, (std::array<std::int32_t, 3>{100, 200, 300}));
    EXPECT_EQ(job.ksint, 2);
    EXPECT_EQ(job.fractions[2], 0.75);
    EXPECT_EQ(job.msts, (std::vector<float>{11.0f, 12.0f, 13.0f}));
}

// A variable whose components are all shocked takes no entries in the
// stored list: the servant counts its shocks by component, not by entry.
TEST_F(MasterFill, TheServantCountsTheShocksOfAWholeVariable)
{
    ErrMsg err;
    // The file from SetUp is deleted on closing to free its name for a new one with a different
    // closure.
    services::clseq(files.swk.unit, "delete", err);
    ASSERT_OK(err);
    files.swk.unit = openOn("sim.swk", "new", "unformatted");
    const std::vector<float> three{0.5f, -1.0f, 2.0f};
    // All 3 components of variable 1 are exogenous and shocked, so its count is 3 while the list
    // is empty and its length 0. Variable 2 has both its components endogenous and is likewise
    // left out of the list.
    const std::vector<std::int32_t> whole{3, 0}, none{};
    const std::vector<std::int32_t> rest{0, 2};
    closure::ShockFileContent c;
    c.variables = 2;
    c.shock = three;
    c.total = 3;
    c.exogenous = {whole, 0, none};
    c.endogenous = {rest, 0, none};
    c.shocked = {whole, 0, none};
    closure::writeShockFile(files.swk.unit, c, err);
    ASSERT_OK(err);
    files.exogenous = c.exogenous;
    files.endogenous = c.endogenous;
    files.shocked = c.shocked;
    files.shocks = c.total;
    pqwfsl(files, err);
    ASSERT_OK(err) << terminalText();

    int swk = 0;
    ServantClosure closure;
    ASSERT_NO_FATAL_FAILURE(servantReadsItsShockWork(swk, closure));
    EXPECT_EQ(closure.shocked, 0);
    EXPECT_EQ(closure.shocks, 3);
    // The last of the three values: a count taken from the list length, 0 here, would not have
    // reached it.
    EXPECT_EQ(tables::hsinc5().shock(3), 2.0f);
}

// In the accurate run of a complementarity model the master's closure and
// shocks are those its states called for ("SHCI"), not those its first
// pass wrote on its Shock Work file: the servant gets the ones in force,
// under "SHOC", where it reads them.
TEST_F(MasterFill, TheServantTakesTheClosureAndShocksInForce)
{
    ErrMsg err;
    const std::vector<float> accurate{7.0f, 8.0f, 9.0f};
    // Only the copied shocks in the file change; its first-pass closure and its "SHOC" values 0.5
    // and -1 stay, so whichever source is used shows in the numbers read back.
    closure::rewriteCopiedShocks(files.swk.unit, accurate, 3, err);
    ASSERT_OK(err);
    // The closure of SetUp turned round: 3 exogenous and 2 endogenous components instead of 2 and
    // 3.
    const std::vector<std::int32_t> exo{2, 1}, exoAt{1, 3, 2}, endo{1, 1}, endoAt{2, 1};
    files.exogenous = {exo, 3, exoAt};
    files.endogenous = {endo, 2, endoAt};
    files.shocked = {exo, 3, exoAt};
    files.shocks = 3;
    blocks::cplog1().word1 = 1;
    pqwfsl(files, err);
    // Reset before the assertion, because a failing ASSERT_OK returns at once and would skip it.
    blocks::cplog1().word1 = 0;
    ASSERT_OK(err) << terminalText();

    int swk = 0;
    ServantClosure closure;
    ASSERT_NO_FATAL_FAILURE(servantReadsItsShockWork(swk, closure));
    auto& h = tables::hsinc5();
    auto& h1 = tables::hsinc1();
    EXPECT_EQ(closure.exogenous, 3);
    EXPECT_EQ(closure.endogenous, 2);
    EXPECT_EQ(closure.shocks, 3);
    // Variable 1 has 2 exogenous components in the closure in force; the closure written in SetUp
    // would give 1.
    EXPECT_EQ(h1.excmp(1), 2);
    EXPECT_EQ(h.exlst(3), 2);
    EXPECT_EQ((std::vector<float>{h.shock(1), h.shock(2), h.shock(3)}), accurate);
    // Its passes read the same values under "SHCI".
    std::vector<float> copied(4, 0.0f);
    closure::readShockValues(swk, closure::kCopiedShocksHeader, copied, 3, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(std::vector<float>(copied.begin(), copied.begin() + 3), accurate);
}

TEST_F(MasterFill, WithoutAnOpenSlcFileNothingIsWritten)
{
    // The missing file is noticed before anything is written, so the prepared directory stays
    // empty and no servant finds half of its input.
    files.slc.inUse = false;
    ErrMsg err;
    pqwfsl(files, err);
    EXPECT_EQ(err.trimmed(), "E-Expect SLCOP to be true");
    EXPECT_EQ(entries("sim-ms2"), Names{});
}

}  // namespace
}  // namespace multistep
