// The normal end of a simulating program from prepared block states: the
// advice on the nonzero arrays, the Report-file lines, the structurally
// singular and shock/solution check endings, and a servant told to stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/orsng.hpp"
#include "blocks/shsolcheck1.hpp"
#include "blocks/shsolcheck2.hpp"
#include "blocks/xqnz2.hpp"
#include "driver/mainprogram.hpp"
#include "linear/pqmnz.hpp"
#include "multistep/servants.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

using services::ErrMsg;

class SimulatingNormalEnd : public testing::SimulatingRunFixture {
protected:
    void SetUp() override
    {
        SimulatingRunFixture::SetUp();
        run.exit.logNameReported = true;
        run.general.useMa48 = 1;
    }
    int end(NormalEntry entry = NormalEntry::fromTotals)
    {
        return expectExit([&] { normalEnd(run, ErrMsg(), entry); });
    }
};

// The minimum sizes are always advised; the paragraph on reallocations
// only when the arrays grew.
TEST_F(SimulatingNormalEnd, AdviceParagraphOnlyWhenTheNonzeroArraysGrew)
{
    blocks::xqnz2() = {{120, 130, 140}};
    EXPECT_EQ(end(), 0);
    EXPECT_NE(terminalText().find("MMNZ=120, MMNZ1=130, MMNZ2=140."), std::string::npos) << terminalText();
    EXPECT_EQ(terminalText().find("ADVICE"), std::string::npos);

    startRun();
    enterTempDir();
    tables::hsinc1().pgdsim = true;
    linear::pqmnz().numnwalnz = 3;
    const std::size_t from = terminalText().size();
    EXPECT_EQ(end(), 0);
    const std::string t = terminalText().substr(from);
    EXPECT_NE(t.find("ADVICE. During this run MMNZ,MMNZ1 were"), std::string::npos) << t;
    EXPECT_NE(t.find("reallocated 3 times"), std::string::npos);
    EXPECT_NE(t.find("\"start with mmnz = <value> ;\""), std::string::npos);
}

// A run with the MA28 routines advises MMNZ2 as MMNZ1.
TEST_F(SimulatingNormalEnd, Ma28AdvisesTheSecondSizeForTheThird)
{
    blocks::xqnz2() = {{120, 130, 140}};
    run.general.useMa48 = 0;
    EXPECT_EQ(end(), 0);
    EXPECT_NE(terminalText().find("MMNZ=120, MMNZ1=130, MMNZ2=130."), std::string::npos) << terminalText();
}

// The sizes in use go to the Report file, and only with a Report file.
TEST_F(SimulatingNormalEnd, ReportFileLinesOnlyWithAReportFile)
{
    blocks::xqnz2() = {{120, 130, 140}};
    linear::pqmnz().numnwalnz = 2;
    const std::string report = tempPath("run.rpt");
    const int unit = attachFile(report, services::FileStatus::New, services::FileAction::Write);
    services::zvsrpt(1, unit);
    EXPECT_EQ(end(), 0);
    const auto lines = readTextFile(report);
    std::vector<std::string> sizes;
    for (const std::string& l : lines)
        if (l.find(" = ") != std::string::npos && (l.starts_with("MINNZ") || l.starts_with("NUMNWALNZ") || l.starts_with("MMNZ")))
            sizes.push_back(services::trimmed(l));
    EXPECT_EQ(sizes, (std::vector<std::string>{"MINNZ = 120", "MINNZ1 = 130", "MINNZ2 = 140", "NUMNWALNZ = 2",
                                               "MMNZUSE = 0", "MMNZ1USE = 0", "MMNZ2USE = 0"}));

    // Without a Report file the advice is printed all the same.
    startRun();
    enterTempDir();
    tables::hsinc1().pgdsim = true;
    blocks::xqnz2() = {{120, 130, 140}};
    const std::size_t from = terminalText().size();
    EXPECT_EQ(end(), 0);
    EXPECT_NE(terminalText().substr(from).find("MMNZ=120, MMNZ1=130, MMNZ2=140."), std::string::npos);
    EXPECT_EQ(terminalText().substr(from).find("MINNZ = "), std::string::npos);
}

TEST_F(SimulatingNormalEnd, StructurallySingularEndsWithItsError)
{
    blocks::orsng()(1) = 1;
    EXPECT_EQ(end(), 1);
    EXPECT_NE(terminalText().find("LHS Matrix was structurally singular"), std::string::npos) << terminalText();
    EXPECT_NE(terminalText().find("E-LHS Structurally Singular"), std::string::npos);
}

// A failed shock/solution check is internal (exit 4) unless debug switch
// 30 suppresses it.
TEST_F(SimulatingNormalEnd, ShockSolutionCheckFailureIsInternalUnlessSuppressed)
{
    for (const bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed);
        startRun();
        enterTempDir();
        tables::hsinc1().pgdsim = true;
        if (suppressed) services::pqdebg()(30) = 1;
        auto& c = blocks::shsolcheck1();
        c.recorded = 1;
        c.size = 0.5f;
        c.failures = 2;
        blocks::shsolcheck2().lines[0] = services::padded("Shock to x(1) not given", 80);
        const std::size_t from = terminalText().size();
        EXPECT_EQ(end(), suppressed ? 0 : 4);
        const std::string t = terminalText().substr(from);
        EXPECT_NE(t.find("Shock to x(1) not given"), std::string::npos) << t;
        EXPECT_NE(t.find("There were a total of 2 such errors during the run."), std::string::npos);
        EXPECT_NE(t.find("Sorry, the above probably indicates a bug in this program."), std::string::npos);
        EXPECT_EQ(t.find("Suppress the associated fatal error.") != std::string::npos, suppressed);
    }
}

// A data program's end has none of the simulating steps.
TEST_F(SimulatingNormalEnd, DataProgramEndHasNoneOfThem)
{
    program.kind = ProgramKind::data;
    tables::hsinc1().pgdsim = false;
    blocks::orsng()(1) = 1;
    blocks::shsolcheck1().recorded = 1;
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(terminalText().find("Minimum values"), std::string::npos) << terminalText();
    EXPECT_EQ(terminalText().find("structurally singular"), std::string::npos);
}

// A servant told to stop joins at the structurally singular check: it
// closes no data files, marks its files complete and writes its Finished
// file.
TEST_F(SimulatingNormalEnd, ServantToldToStopWritesItsFinishedFile)
{
    ASSERT_EQ(::mkdir("sim-ms1", 0700), 0);
    ErrMsg err;
    multistep::becomeServant(1, "sim-ms1", err);
    ASSERT_FALSE(err.isError()) << err.text();
    blocks::xqnz2() = {{120, 130, 140}};
    EXPECT_EQ(end(NormalEntry::servantStop), 0);
    EXPECT_TRUE(std::filesystem::exists(services::trimmed(blocks::mslave().thisslavefinishedfile)));
    EXPECT_EQ(terminalText().find("Minimum values"), std::string::npos) << terminalText();
}

}  // namespace
}  // namespace driver
