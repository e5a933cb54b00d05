// The normal end of a simulating program from prepared block states: the
// advice on the nonzero arrays, the Report-file lines, the structurally
// singular and shock/solution check endings, and a servant told to stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/orsng.hpp"
#include "blocks/shsolcheck1.hpp"
#include "blocks/shsolcheck2.hpp"
#include "blocks/xqnz2.hpp"
#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "linear/pqmnz.hpp"
#include "multistep/servants.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/worktables.hpp"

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

// The Solution file's accuracy summary and accumulated linear solution at
// the end of a run through its subinterval loop: ACSV and ACSD only with
// three calculations, "LINA" only with three, levels results and debug
// switch 116, and the overall summary only after several subintervals;
// the levels after the simulation always; the final shock check only with
// three calculations.
TEST_F(SimulatingNormalEnd, SolutionFileSummariesFollowTheCalculations)
{
    struct Case {
        const char* name;
        std::int32_t subintervals, calculations;
        bool debug116, summaries, linear;
    };
    const Case cases[] = {
        {"one subinterval", 1, 3, false, true, false},
        {"one calculation", 2, 1, true, false, false},
        {"three with debug 116", 1, 3, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        enterTempDir();
        tables::hsinc1().pgdsim = true;
        blocks::pqpf1()(2) = c.subintervals;
        blocks::pqpf1()(7) = c.calculations;
        if (c.debug116) services::pqdebg()(116) = 1;
        ErrMsg err;
        tables::allbnc(4, err);
        tables::allmv(4, err);
        tables::hsinc5().tbcol = 3;
        for (std::int64_t i = 1; i <= 4; ++i) tables::hsinc5().endsol(i) = 0.5f * static_cast<float>(i);
        // One condensed change variable of three components with levels.
        auto& m = tables::hsinc1();
        m.numvc = 1;
        m.numbvc = 1;
        ASSERT_TRUE(m.ncp.allocate({1}, 3) && m.vcstat.allocate({1}, 'c') && m.vclev.allocate({1}, 1) &&
                    m.vclevc.allocate({1}, services::blanks(16)) && m.bvcncp.allocate({1}, 3) &&
                    m.bvctp.allocate({1}, 'c') && m.vclvc1.allocate({1}, 'y'));
        tables::alllva(3, true, err);
        tables::hsinc5().tlval = 3;
        for (std::int64_t i = 1; i <= 3; ++i) tables::hsinc5().prelev(i) = 10.0f * static_cast<float>(i);
        for (const char* type : {"v", "d"}) {
            tables::pqacsall(type, 1, err);
            auto& z = tables::zvaccsum();
            (type[0] == 'v' ? z.varAccSumStrings : z.dataAccSumStrings)(1) = services::padded("summary", 132);
            (type[0] == 'v' ? z.numVarSumStrings : z.numDataSumStrings) = 1;
            (type[0] == 'v' ? z.varAccSumType : z.dataAccSumType) = 'o';
        }
        ASSERT_FALSE(err.isError()) << err.text();
        // Three calculations check the shocks once more at the end: from
        // the shock work file, here of a run without shocks.  One
        // calculation makes no such check (its channel stays 0).
        blocks::pqun1()(11) = 0;
        if (c.calculations == 3) {
            noShocks("sim" + std::to_string(&c - cases) + ".swk");
            if (HasFatalFailure()) return;
        }
        const std::string sl4 = tempPath("sim.sl4");
        blocks::pqun1()(12) = harray::testing::openUnit(sl4, true);
        blocks::pqlg1()(blocks::lg1::kSolutionOpen) = 1;
        blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
        const std::size_t from = terminalText().size();

        EXPECT_EQ(end(NormalEntry::whole), 0) << terminalText().substr(from);
        EXPECT_EQ(terminalText().find("ACCURACY SUMMARY FOR OVERALL RESULTS", from), std::string::npos);
        const harray::testing::Bytes bytes = harray::testing::readFile(sl4);
        const auto has = [&](std::string_view header) {
            return std::search(bytes.begin(), bytes.end(), header.begin(), header.end()) != bytes.end();
        };
        EXPECT_EQ(has("ACSV"), c.summaries);
        EXPECT_EQ(has("ACSD"), c.summaries);
        ASSERT_EQ(has("LINA"), c.linear);
        // The levels after the simulation are the levels before plus the
        // changes, on the file in every case.
        EXPECT_EQ(tables::hsinc5().pstlev(3), 31.5f);
        EXPECT_TRUE(has("LEVA"));
        if (!c.linear) continue;
        const int unit = harray::testing::openUnit(sl4, false);
        std::vector<float> values(4, 0.0f);
        std::int32_t rows = 0;
        std::int32_t cols = 0;
        std::string longName = services::blanks(70);
        harray::getrvn(unit, "LINA", values, 1, rows, cols, longName, err);
        harray::testing::closeUnit(unit);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(cols, 1);
        EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f, 1.5f, 0.0f}));
        EXPECT_EQ(services::trimmedView(longName), "Linear solution accumulated (including shocked components)");
    }
}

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
        // The check's own first line, percent signs and all: the lines are
        // texts, never formats.
        blocks::shsolcheck2().lines[0] = services::padded(" %%  There was a problem accumulating the results for", 80);
        blocks::shsolcheck2().lines[1] = services::padded("Shock to x(1) not given", 80);
        const std::size_t from = terminalText().size();
        EXPECT_EQ(end(), suppressed ? 0 : 4);
        const std::string t = terminalText().substr(from);
        EXPECT_NE(t.find(" %%  There was a problem accumulating the results for"), std::string::npos) << t;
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
    // A finished servant ends once its master has taken its versions of
    // the data over (its Taken file): here the word is there before.
    std::ofstream("sim-ms1/servant-taken") << "Taken\n";
    blocks::xqnz2() = {{120, 130, 140}};
    EXPECT_EQ(end(NormalEntry::servantStop), 0);
    EXPECT_TRUE(std::filesystem::exists(services::trimmed(blocks::mslave().thisslavefinishedfile)));
    EXPECT_EQ(terminalText().find("Minimum values"), std::string::npos) << terminalText();
}

}  // namespace
}  // namespace driver
