#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqchel.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "blocks/pqpf1.hpp"
#include "command/cmfroot.hpp"
#include "command/install.hpp"
#include "command/optscreen.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/filenames.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;

class OptionsScreen : public testing::OptionScreenFixture {
protected:
    ErrMsg run(const Lines& typed, std::string_view caller = "pq")
    {
        typeLines(typed);
        ErrMsg err;
        pqcop(caller, sw, "PROGRAM TEST", 400, debg, err);
        return err;
    }

    // The screen row of a code as last printed.
    std::string rowOf(const std::string& codeText) const
    {
        std::string found;
        for (const auto& l : terminal())
            if (l.find(codeText) != std::string::npos) found = l;
        return found;
    }

    OptionsScreenSwitches sw;
    std::vector<std::int32_t> debg = std::vector<std::int32_t>(400, 0);
};

TEST_F(OptionsScreen, BlankLineFinishesWithTheEntryValues)
{
    sw.echoAll = "y";
    sw.useMa48 = 0;
    pqpf1()(14) = 0;
    ASSERT_OK(run({""}));
    EXPECT_EQ(sw.keepZerosStep1, 0);
    EXPECT_EQ(pqpf1()(14), 1);
    EXPECT_EQ(pqpf1()(15), 1);
    EXPECT_EQ(pqpf1()(2), 1);
    EXPECT_EQ(pqpf1()(16), 1);
    EXPECT_EQ(sw.reqf, 0);
    EXPECT_EQ(pqchel().chars, "wynn");
    EXPECT_EQ(sw.useMa48, 1);
    EXPECT_EQ(sw.terminalWriteOrder, "row");
    EXPECT_EQ(pqdspl().word, (std::array<std::int32_t, 3>{0, 0, 1}));
    EXPECT_EQ(pqdspi().word, (std::array<std::int32_t, 5>{132, 58, 6, 0, 0}));
    EXPECT_EQ(sw.noElementLabels, 0);
    EXPECT_EQ(sw.displayAllStepsA, 0);
    EXPECT_EQ(sw.echoAll, " ");
    EXPECT_EQ(sw.temporaryLogInUse, 1);
    int recovery = 0;
    ErrMsg err;
    services::zvrec(recovery, err);
    EXPECT_EQ(recovery, 1);
}

TEST_F(OptionsScreen, ScreenLayout)
{
    ASSERT_OK(run({""}));
    EXPECT_TRUE(terminalHas("QUENDIL-GENERATED PROGRAM OPTIONS"));
    // Terminal lines begin with the engine's one blank.
    EXPECT_EQ(rowOf(" CMF Take"), std::string(37, ' ') + "CMF Take inputs from a Command file");
    EXPECT_EQ(rowOf(" EAA Echo"), "       EAA Echo all activity           SVX Select variables on XAC file (later)");
    EXPECT_EQ(rowOf(" IZ1 Ignore"), std::string(33, ' ') + "--> IZ1 Ignore zero coefficients in step 1");
    EXPECT_EQ(rowOf("Extra Options Screen"), "       NUD Do no final updates               Extra Options Screen");
    EXPECT_EQ(rowOf("DTO Display"), "       NWT Use Newton's method       DTO Display, Terminal/Text write Options");
    EXPECT_EQ(rowOf(" CR  Check"), "       CR  Check-on-read options");
    EXPECT_TRUE(terminalHas("Your selection >"));
}

TEST_F(OptionsScreen, SelectionsAndStatusLines)
{
    const ErrMsg err = run({"eaa", "-EAA", "Eaax", "-eaa", "-iz1", "cpu", "nrp", "NIR", "kz2", "svx", "neq", "nds",
                            "nwr", "nas", "nud", "nsm", "nwe", "m28", "nwt", "sui", "-cmf", "/", ""});
    ASSERT_OK(err);
    EXPECT_EQ(sw.echoAll, "n");
    EXPECT_EQ(sw.keepZerosStep1, 1);
    EXPECT_EQ(pqpf1()(11), 1);
    EXPECT_EQ(pqpf1()(12), 1);
    EXPECT_EQ(pqpf1()(14), 0);
    EXPECT_EQ(pqpf1()(15), 0);
    EXPECT_EQ(pqpf1()(16), 0);
    EXPECT_EQ(sw.keepZerosLaterSteps, 1);
    EXPECT_EQ(sw.noEquations + sw.noDisplays + sw.noWrites + sw.noAssertions + sw.noFinalUpdates + sw.noSimulation, 6);
    EXPECT_EQ(sw.useMa48, 0);
    EXPECT_EQ(sw.newton, 1);
    EXPECT_EQ(sw.saveUpdatedFormulaInitial, 1);
    for (const char* s : {"Echoing all activity", "Not echoing all activity", "Not ignoring zero coefficients in step 1",
                          "Reporting CPU times", "Not reusing pivots", "Not doing iterative refinement",
                          "Warnings will not be given re how well equations are solved",
                          "Saving updated values of data initialised via formula(initial)s",
                          "Not taking inputs from a Command file"})
        EXPECT_TRUE(terminalHas(s)) << s;
    // After "/" the marks show the changes: EAA unmarked, IZ1 unmarked.
    EXPECT_EQ(rowOf(" EAA Echo").substr(0, 10), "       EAA");
    EXPECT_EQ(rowOf(" IZ1 Ignore").substr(32, 8), "     IZ1");
    EXPECT_EQ(rowOf(" NWE Don't").substr(32, 8), " --> NWE");
}

TEST_F(OptionsScreen, InvalidCodesAskAgainInteractively)
{
    ASSERT_OK(run({" eaa", "-cr", "-deb", "xyz", ""}));
    EXPECT_EQ(linesWith("Invalid option code").size(), 4u);
    EXPECT_EQ(sw.echoAll, " ");
}

TEST_F(OptionsScreen, InvalidCodeAfterBatchStopsTheRun)
{
    EXPECT_EQ(run({"xyz", "bat", "xyz", ""}).trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_EQ(linesWith("Invalid option code").size(), 2u);
    EXPECT_TRUE(terminalHas("Running in batch"));
}

TEST_F(OptionsScreen, FiguresAndSubintervals)
{
    ASSERT_OK(run({"rqf", "-5", "ssi", "1", "0", "4", "/", ""}));
    EXPECT_EQ(sw.reqf, 0);
    EXPECT_EQ(pqpf1()(2), 4);
    EXPECT_EQ(rowOf(" RQF Required").substr(32, 10), "       RQF");
    EXPECT_EQ(linesWith("Your response must be greater than or equal to 2.").size(), 2u);
    EXPECT_TRUE(terminalHas("More than one subinterval"));

    clearOutput();
    ASSERT_OK(run({"ssi", "3", "-ssi", "rqf", "3", ""}));
    EXPECT_EQ(pqpf1()(2), 1);
    EXPECT_EQ(sw.reqf, 3);
    EXPECT_TRUE(terminalHas("Only one subinterval"));
    EXPECT_TRUE(terminalHas("Default figures of accuracy changed"));
}

TEST_F(OptionsScreen, CheckOnReadPatterns)
{
    ASSERT_OK(run({"crn", "-crf", ""}));
    EXPECT_EQ(pqchel().chars, "wynn");
    EXPECT_TRUE(terminalHas("Check-on-read turned off"));
    EXPECT_TRUE(terminalHas("Check-on-read reverts to the default checks"));
    ASSERT_OK(run({"crw", ""}));
    EXPECT_EQ(pqchel().chars, "wwwn");
    ASSERT_OK(run({"CRF", "/", ""}));
    EXPECT_EQ(pqchel().chars, "yyyn");
    EXPECT_EQ(rowOf(" CR  Check"), "   --> CR  Check-on-read options");
}

TEST_F(OptionsScreen, CheckOnReadExplanationInsteadOfHelp)
{
    ASSERT_OK(run({"cr", "CR", "?cr", "?crn", "?CRW", ""}));
    EXPECT_EQ(linesWith("There are several options related to how check-on-read").size(), 5u);
    EXPECT_TRUE(terminalHas("CRF       Check-on-read discrepancies are fatal"));
}

TEST_F(OptionsScreen, DisplaySubMenuBothWaysAndReprint)
{
    ASSERT_OK(run({"-dto", "dwS", "twc", "-dpn", "d1c", "doi", "nel", "", ""}));
    EXPECT_EQ(linesWith("DISPLAY/TERMINAL/TEXT FILE OPTIONS").size(), 1u);
    EXPECT_EQ(linesWith("QUENDIL-GENERATED PROGRAM OPTIONS").size(), 2u);
    EXPECT_EQ(sw.displayAllStepsA, 1);
    EXPECT_EQ(sw.displayAllStepsB, 1);
    EXPECT_EQ(sw.terminalWriteOrder, "col");
    EXPECT_EQ(pqdspl().word, (std::array<std::int32_t, 3>{1, 1, 0}));
    EXPECT_EQ(sw.noElementLabels, 1);
}

TEST_F(OptionsScreen, WithdrawnOptionsStopTheRun)
{
    EXPECT_EQ(run({"nax"}).trimmed(), "E-Option NAX no longer supported");
    EXPECT_EQ(run({"-nse"}).trimmed(), "E-Options NSC/NSE no longer available");
    EXPECT_TRUE(terminalHas("%% The options NSC and NSE are no longer available."));
    EXPECT_TRUE(terminalHas("See section 14.4 of the Release 8 version of ZKD-3."));
    EXPECT_EQ(run({"?nsc"}).trimmed(), "E-Options NSC/NSE no longer available");
    EXPECT_EQ(run({"ok"}, "xx").trimmed(), "E-Unexpected CALLER");
}

TEST_F(OptionsScreen, StoppingInsideTheScreenLeavesTheFinishingValues)
{
    pqdspl().word = {5, 5, 5};
    pqpf1()(16) = 5;
    sw.useMa48 = 5;
    sw.terminalWriteOrder = "xxx";
    EXPECT_EQ(run({"dto", "-dpn", "twc", "", "m28", "nwe", "nax"}).trimmed(), "E-Option NAX no longer supported");
    EXPECT_EQ(pqdspl().word, (std::array<std::int32_t, 3>{5, 5, 5}));
    EXPECT_EQ(pqpf1()(16), 5);
    EXPECT_EQ(sw.useMa48, 5);
    EXPECT_EQ(sw.terminalWriteOrder, "xxx");
}

TEST_F(OptionsScreen, DebugChoice)
{
    debg[4] = 1;
    ASSERT_OK(run({"deb", "2", "7 9", ""}));
    EXPECT_EQ(debg[4], 0);
    EXPECT_EQ(debg[6], 1);
    EXPECT_EQ(debg[8], 1);
    EXPECT_TRUE(terminalHas("Debug options selected"));
}

TEST_F(OptionsScreen, HelpDoesNotReprintTheScreen)
{
    ASSERT_OK(run({"?eaa", "?bat", "?xyz", ""}));
    EXPECT_EQ(linesWith("QUENDIL-GENERATED PROGRAM OPTIONS").size(), 1u);
    EXPECT_TRUE(terminalHas(" EAA  Echo all activity "));
    EXPECT_TRUE(terminalHas(" BAT  Run in batch "));
    EXPECT_TRUE(terminalHas("Either 'xyz' is not an option or help is not available yet."));
}

TEST_F(OptionsScreen, CommandFileNamedOnTheCommandLine)
{
    const std::string path = tempPath("run.cmf");
    writeTextFile(path, {"steps = 1 ;"});
    services::Zvbas1& b = services::zvbas1();
    b.cmfcml = true;
    services::assign(b.cmdfil, path);
    const ErrMsg err = run({});
    ASSERT_OK(err);
    EXPECT_EQ(linesWith("QUENDIL-GENERATED PROGRAM OPTIONS").size(), 1u);
    EXPECT_FALSE(terminalHas("Your selection >"));
    EXPECT_FALSE(terminalHas("Command file to use"));
    EXPECT_TRUE(terminalHas(" (Taking inputs from a command file.)"));
    EXPECT_EQ(sw.commandFile, 1);
    EXPECT_NE(services::unitFile(sw.commandFileUnit), nullptr);
    int recovery = 1, cmf = 0;
    ErrMsg e;
    services::zvrec(recovery, e);
    services::zvcmdf(cmf, e);
    EXPECT_EQ(recovery, 0);
    EXPECT_EQ(cmf, 1);
    EXPECT_EQ(pqpf1()(14), 1);
    EXPECT_EQ(pqchel().chars, "wynn");
}

TEST_F(OptionsScreen, CommandFileOnTheCommandLineThatCannotBeOpened)
{
    services::Zvbas1& b = services::zvbas1();
    b.cmfcml = true;
    services::assign(b.cmdfil, tempPath("missing.cmf"));
    EXPECT_EQ(run({}).trimmed(), "E-Unable to open Command file");
    // The unit taken for the attempt is free again.
    int unit = 0;
    ErrMsg err;
    services::zvunit("new", unit, err);
    EXPECT_EQ(unit, sw.commandFileUnit);
}

TEST_F(OptionsScreen, TypedCommandFileThatCannotBeOpenedIsAskedAgain)
{
    const std::string path = tempPath("good.cmf");
    writeTextFile(path, {"steps = 1 ;"});
    const ErrMsg err = run({"cmf", tempPath("missing.cmf"), "n", "cmf", path});
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("Unable to open command file"));
    EXPECT_EQ(linesWith("Command file to use").size(), 2u);
    EXPECT_EQ(sw.commandFile, 1);
    EXPECT_EQ(services::trimmed(services::zvbas1().cmdfil), path);
    // Only the unit of the successful attempt is in use.
    EXPECT_EQ(sw.commandFileUnit, services::kFirstUnit);
}

TEST_F(OptionsScreen, LogQuestionBeforeAnInteractiveCommandFile)
{
    const int logUnit = attachFile(tempPath("run.log"), services::FileStatus::New, services::FileAction::Write);
    ErrMsg err;
    services::zvslog(1, logUnit, "b", err);
    services::zvbas1().logcml = true;
    const std::string path = tempPath("run.cmf");
    writeTextFile(path, {"steps = 1 ;"});
    err = run({"cmf", "l", path});
    ASSERT_OK(err);
    EXPECT_EQ(sw.temporaryLogInUse, 0);
    std::string letter = " ";
    int unit = 0;
    services::zvlog(letter, unit, err);
    EXPECT_EQ(letter, "l");
    EXPECT_EQ(unit, logUnit);
}

TEST_F(OptionsScreen, EndOfInputEndsTheScreen)
{
    EXPECT_TRUE(run({"eaa"}).isError());
}

TEST(OptionsScreenTables, EveryRowCodeHasAScreenText)
{
    for (const auto& row : kScreenRows) {
        for (const std::string_view code : {row.left, row.right}) {
            if (code.empty()) continue;
            bool found = false;
            for (const auto& c : kScreenCodes)
                if (c.code == code) found = !c.screenText.empty();
            EXPECT_TRUE(found) << code;
        }
    }
    for (const auto& c : kScreenCodes) EXPECT_EQ(c.code.size(), 3u);
}

}  // namespace
}  // namespace command
