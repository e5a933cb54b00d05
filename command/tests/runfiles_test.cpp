#include "command/runfiles.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/rdti.hpp"
#include "command/cmfroot.hpp"
#include "command/install.hpp"
#include "command/startchecks.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace blocks;

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using services::testing::Lines;

class RunFilesTest : public testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        install();
        services::zvsefo(0);
        RunFileServices sv;
        sv.linesToBlock = [](std::string_view, std::span<const std::string>, int, std::string_view, ErrMsg&) {};
        setRunFileServices(sv);
        // The Auxiliary Table file, opened by the auxiliary-file unit in a
        // run: here a Header Array file without the headers a run copies.
        pqun1()(un1::kAuxTable) = harray::testing::openUnit(tempPath("aux.axt"), true);
        ASSERT_NE(pqun1()(un1::kAuxTable), 0);
        // The compiler's time stamp, which the Solution file copies.
        ErrMsg stampErr;
        harray::wrtmdt(pqun1()(un1::kAuxTable), "unformatted", services::padded("at 10:00:00 on 17-DEC-2026", 40),
                       "DTXT", "when the model was compiled", stampErr);
        services::zvrew(pqun1()(un1::kAuxTable), stampErr);
        ASSERT_FALSE(stampErr.isError()) << stampErr.text();
        tables::hsinc1().pgdsim = true;
        services::assign(tables::hsinc1().method, "euler");
        tables::hsinc5().mstsl = {2, 0, 0};
    }

    ErrMsg start(const Lines& cmf, const std::string& cmfName, RunFileArgs& a)
    {
        ErrMsg err = load(cmf);
        if (err.isError()) return err;
        services::assign(services::zvbas1().cmdfil, cmfName);
        services::zvscmf(1);
        a.commandFile = 1;
        a.canSimulate = 1;
        pqonru(a, err);
        if (!err.isError()) pqonrf(a, err);
        return err;
    }

    // The Solution file as written, once closed: its headers and the number
    // of strings of each character array.
    static harray::testing::HeaderArrayContents solutionFile(const std::string& name)
    {
        ErrMsg err;
        services::clseq(pqun1()(12), "keep", err);
        EXPECT_OK(err);
        return harray::testing::readHeaderArrayContents(name);
    }
};

TEST_F(RunFilesTest, SimulationNamesFilesFromTheCommandFileRoot)
{
    RunFileArgs a;
    a.simulating = 1;
    a.displaySwitch = 1;
    ErrMsg err = start({"slc file = no ;"}, "sim.cmf", a);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(services::trimmed(a.solutionName), "sim.sl4");
    EXPECT_EQ(services::trimmed(a.slcName), "sim.slc");
    EXPECT_EQ(services::trimmed(a.displayName), "sim.dis");
    // The SLC file is made whatever the "slc file" answer.
    for (const char* f : {"sim.sl4", "sim.slc", "sim.dis", "sim.swk", "sim.pwk", "sim.rdt",
                          "sim-assert-arith-fail.har"})
        EXPECT_TRUE(fs::exists(services::stagedDiskName(f))) << f;
    EXPECT_EQ(pqlg1()(lg1::kSolutionOpen), 1);
    EXPECT_EQ(pqslc1().open, 1);
    const auto sl4 = solutionFile(services::stagedDiskName("sim.sl4"));
    ASSERT_TRUE(sl4.readable);
    EXPECT_EQ(sl4.size1.at("PGNM"), 1);
}

TEST_F(RunFilesTest, LongCommandLineIsKeptInSixteenPieces)
{
    services::zvbas1().zvcommandline = std::string(2048, 'x');
    RunFileArgs a;
    a.simulating = 1;
    ErrMsg err = start({"slc file = yes ;"}, "sim.cmf", a);
    ASSERT_OK(err);
    const auto sl4 = solutionFile(services::stagedDiskName("sim.sl4"));
    ASSERT_TRUE(sl4.readable);
    EXPECT_EQ(sl4.size1.at("CMDL"), 16);
}

TEST_F(RunFilesTest, MissingNamesAreRefused)
{
    RunFileArgs a;
    a.simulating = 1;
    EXPECT_EQ(start({"slc file = yes ;"}, "sim.txt", a).trimmed(), "E-Solution file name not specified");
}

TEST_F(RunFilesTest, DisplayFileWithoutRootIsRefused)
{
    RunFileArgs a;
    a.displaySwitch = 1;
    EXPECT_EQ(start({"slc file = yes ;"}, "data.txt", a).trimmed(), "E-Display file name not specified");
}

TEST_F(RunFilesTest, SolutionFileNamingAnInputDataFileIsRefusedBeforeItIsCreated)
{
    RunFilesTest::writeTextFile("base.sl4", {"precious"});
    RunFileArgs a;
    a.simulating = 1;
    ErrMsg err = start({"file base = base.sl4 ;", "solution file = base ;"}, "sim.cmf", a);
    EXPECT_EQ(err.trimmed(), "E-Solution file is same as for another file");
    EXPECT_EQ(readTextFile("base.sl4"), Lines{"precious"});
}

TEST_F(RunFilesTest, DisplayFileNamingTheCommandFileIsRefused)
{
    RunFileArgs a;
    a.displaySwitch = 1;
    ErrMsg err = start({"display file = <cmf>.cmf ;"}, "sim.cmf", a);
    EXPECT_EQ(err.trimmed(), "E-Display file is same as for another file");
    EXPECT_TRUE(fs::exists("sim.cmf") || fs::exists(tempPath("run.cmf")));
}

TEST_F(RunFilesTest, OldAndNewSlcNamesCompareByCase)
{
    // An existing Equations file with its SLC file "Sim.slc"; the new SLC
    // file "sim.slc" is another file where names are case-sensitive.
    RunFileArgs a;
    a.simulating = 1;
    a.equations = 1;
    {
        std::ofstream("Sim.eq4") << "x";
        std::ofstream("Sim.slc") << "x";
    }
    RunFileServices& sv = runFileServices();
    sv.rmodel = [](int, std::string&, std::int32_t&, std::string&, ErrMsg&) {};
    ErrMsg err = start({"use equations file Sim ;", "solution file = sim ;"}, "sim.cmf", a);
    EXPECT_OK(err) << terminalText();
    EXPECT_EQ(a.usingExistingSlc, 1);

    // The Equations and SLC files in use are inputs of the run: an output
    // named after either is refused and the file stays as it was.
    for (const char* input : {"Sim.eq4", "Sim.slc"}) {
        SCOPED_TRACE(input);
        ErrMsg refused;
        pqoutck("Environment file", fs::absolute(input).string(), refused);
        EXPECT_TRUE(refused.isError()) << terminalText();
        std::ifstream in(input);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "x");
    }
}

}  // namespace
}  // namespace command

namespace command {
namespace {

// The Solution file's name as the run knows it once the Command file is
// read, before any file is opened: the same name the opening of the
// Solution file then takes, or none where that opening reports a problem.
TEST_F(RunFilesTest, TheSolutionFileNameIsKnownBeforeAnyFileIsOpened)
{
    struct Case {
        Lines cmf;
        const char* cmfName;
        const char* expected;
    };
    const Case cases[] = {
        {{"solution file = out ;"}, "sim.cmf", "out.sl4"},
        {{"solution file = out2.sl4 ;"}, "sim.cmf", "out2.sl4"},
        {{"solution file = <cmf>-b ;"}, "sim.cmf", "sim-b.sl4"},
        {{"solution file = \"two words\" ;"}, "sim.cmf", "two words.sl4"},
        {{"Solution File =", "  over.SL4", ";"}, "sim.cmf", "over.sl4"},
        {{}, "sim.cmf", "sim.sl4"},
        // Left to the opening, which reports each.
        {{}, "sim.txt", ""},
        {{"solution file = <cmf>-b ;"}, "sim.txt", ""},
        {{"solution file = a ;", "solution file = b ;"}, "sim.cmf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ErrMsg err = load(c.cmf);
        ASSERT_OK(err);
        services::assign(services::zvbas1().cmdfil, c.cmfName);
        clearOutput();
        EXPECT_EQ(commandFileSolutionName(), c.expected);
        EXPECT_EQ(terminalText(), "") << "nothing is reported here";
        if (*c.expected == '\0') continue;
        // The statement is still there for the opening.
        RunFileArgs a;
        a.simulating = 1;
        a.commandFile = 1;
        a.canSimulate = 1;
        services::zvscmf(1);
        pqonru(a, err);
        if (!err.isError()) pqonrf(a, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(services::trimmed(a.solutionName), c.expected);
        ErrMsg closing;
        services::clseq(pqun1()(12), "keep", closing);
    }
}

}  // namespace
}  // namespace command
