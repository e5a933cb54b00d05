/*
 * Exercises zvpbop, which turns one basic option on or off, together with the code check zvbop and
 * the option screen zvdbop. The fixture holds the menu's variables, and each select call reads and
 * changes them, so the calls in a test build on one another. Results are checked in the
 * description, in those variables and in what the services report about the log, recovery and file
 * units. Options that need a file take its name from lines queued with typeLines, in the order of
 * the prompts. A file's contents are read back after resetRunContext has closed it.
 */
#include "command/basicopts.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// A file that cannot be opened gives an empty list, just as an empty file does. Use exists to tell
// them apart.
Lines fileLines(const std::string& name)
{
    Lines lines;
    std::ifstream in(name);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool exists(const std::string& name) { return std::filesystem::exists(name); }

// One option row of the screen as the terminal shows it: markers and
// option texts in two columns.
std::string row(const std::string& leftMark, const std::string& left, const std::string& rightMark,
                const std::string& right)
{
    // The left text must come already padded to 25 characters, or the right marker will not stand
    // in its column.
    return "   " + leftMark + " " + left + " " + rightMark + " " + right;
}

// Holds the state that the start-up menu would keep between two options, and short forms for
// asking the services what is in force.
class BasicOptionsTest : public testing::PromptFixture {
protected:
    BasicOptionsTest() : PromptFixture(3) {}

    // The start-up menu's selection state.
    int batch = 0, brief = 0, storing = 0, log = 0, tempLog = 0, report = 0, keep = 0;
    // The tests use three values: "n" without a Stored-input file, "u" when one is being used and
    // "a" when one is being added to.
    std::string mode = "n";
    // Kept at a fixed length, so the tests compare it through described, which takes off the
    // padding.
    std::string description = services::blanks(kDescriptionLength);

    // Passes the members themselves, so variables and description change with the call. A blank
    // result does not mean that the option was accepted: a refusal outside batch is told by the
    // description alone.
    ErrMsg select(std::string_view sign, std::string_view code)
    {
        ErrMsg err;
        zvpbop(sign, code, batch, brief, mode, storing, log, description, "TESTPROG  Version 3", tempLog, report,
               keep, err);
        return err;
    }
    std::string described() const { return services::trimmed(description); }

    // The letter the services hold for the log: 'n' for none, 'b' for terminal and log, 'l' for
    // the log alone.
    char logLetter()
    {
        ErrMsg err;
        std::string letter = " ";
        int unit = 0;
        services::zvlog(letter, unit, err);
        return letter[0];
    }
    // 1 while a wrong answer may be corrected, 0 once it has to stop the run.
    int recovery()
    {
        ErrMsg err;
        int on = 0;
        services::zvrec(on, err);
        return on;
    }
    std::string path(const std::string& name) { return tempDir() + "/" + name; }
};

TEST_F(BasicOptionsTest, CodeTable)
{
    struct Case {
        std::string code;
        int basic;
    };
    // Trailing blanks are ignored, so "bat " counts as bat, but a code that is too short, too long
    // or in capitals does not.
    for (const Case& c : std::vector<Case>{{"bat", 1}, {"bat ", 1}, {"esh", 1}, {"dre", 1}, {"BAT", 0},
                                            {"ba", 0}, {"batx", 0}, {"cmf", 0}, {"   ", 0}, {"", 0}}) {
        ErrMsg err;
        int basic = -1;
        zvbop(c.code, basic, err);
        EXPECT_EQ(basic, c.basic) << '"' << c.code << '"';
        EXPECT_TRUE(err.blank());
    }
    // Every code of the table is basic, written as it is; in capitals it is not.
    for (std::string_view code : kBasicOptionCodes) {
        ErrMsg err;
        int basic = 0;
        zvbop(code, basic, err);
        EXPECT_EQ(basic, 1) << code;
        zvbop(services::upperAscii(code), basic, err);
        EXPECT_EQ(basic, 0) << code;
    }
}

TEST_F(BasicOptionsTest, OptionsWithoutFiles)
{
    struct Case {
        std::string sign, code, text;
    };
    // The options that ask for a file appear only with "-" here. Turning off something that is not
    // on is accepted and gets its usual description.
    const std::vector<Case> cases = {
        {"+", "bat", "Running in batch"},
        {"-", "bat", "Not running in batch"},
        {"+", "bpr", "Brief prompts"},
        {"-", "bpr", "Full prompts"},
        {"+", "klg", "Keeping temporary log file"},
        {"-", "klg", "Not keeping temporary log file"},
        {"-", "whs", "Not writing Header Arrays in sparse format"},
        {"+", "whs", "Writing Header Arrays in sparse format"},
        {"+", "esh", "Echoing sparse header reads and writes"},
        {"-", "esh", "Not echoing sparse header reads and writes"},
        {"-", "sti", "Not taking inputs from a Stored-input file"},
        {"-", "asi", "Not adding to an incomplete Stored-input file"},
        {"-", "sif", "Not storing inputs on a file"},
        {"-", "log", "Not sending output to a log file"},
        {"-", "rpt", "Not writing a Report file"},
    };
    // The variables carry over from row to row. The "-" row after each "+" row puts the option
    // back, so batch is off again before the later rows run.
    for (const Case& c : cases) {
        EXPECT_TRUE(select(c.sign, c.code).blank()) << c.sign << c.code;
        EXPECT_EQ(described(), c.text) << c.sign << c.code;
        const int on = c.sign == "+" ? 1 : 0;
        if (c.code == "bat") {
            EXPECT_EQ(batch, on);
        }
        if (c.code == "bpr") {
            EXPECT_EQ(brief, on);
        }
        if (c.code == "klg") {
            EXPECT_EQ(keep, on);
        }
        if (c.code == "whs") {
            EXPECT_EQ(services::zvbas1().writesparseha, on == 1);
        }
        if (c.code == "esh") {
            EXPECT_EQ(services::zvbas1().echosparseheaderreadswrites, on == 1);
        }
    }
    // None of these options says anything on the terminal; the description is all the user gets.
    EXPECT_TRUE(terminal().empty());
}

TEST_F(BasicOptionsTest, InvalidOptions)
{
    // Starts with other text to show that a refusal replaces it.
    description = services::padded("unchanged", kDescriptionLength);
    EXPECT_TRUE(select("+", "xyz").blank());
    EXPECT_EQ(described(), "Invalid option");
    EXPECT_EQ(batch, 0);

    // Options that cannot be turned off are invalid, interactively ...
    for (const std::string code : {"rh2", "sh2", "dro", "dre"}) {
        description = services::blanks(kDescriptionLength);
        EXPECT_TRUE(select("-", code).blank()) << code;
        EXPECT_EQ(described(), "Invalid option") << code;
    }
    // ... and stop the run in batch.
    batch = 1;
    for (const std::string code : {"xyz", "rh2", "dre"}) {
        clearOutput();
        // The unknown code is tried with "+" and the known ones with "-", since those are refused
        // only when they are turned off.
        EXPECT_EQ(select(code == "xyz" ? "+" : "-", code), "E-Unexpected input in non-recovery mode") << code;
        EXPECT_TRUE(terminalHas(" Invalid option"));
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVPBOP)"));
    }
    // With a Stored-input file in use as well, even when batch was turned off.
    batch = 0;
    mode = "u";
    EXPECT_EQ(select("+", "abc"), "E-Unexpected input in non-recovery mode");

    // A sign other than "+" or "-" is a mistake of the caller and raises the internal error flag,
    // unlike a code the user mistyped.
    ErrMsg err = select("*", "bat");
    EXPECT_EQ(err, "E-Unexpcted ONOFF");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(BasicOptionsTest, BatchTurnedOffWithStoredInput)
{
    // Batch can be turned off while a Stored-input file is in use, but that does not make the run
    // forgiving again: with batch at 0, the refusals below still end in an error because of the
    // mode.
    mode = "u";
    batch = 1;
    EXPECT_TRUE(select("-", "bat").blank());
    EXPECT_EQ(batch, 0);
    EXPECT_EQ(described(), "Not running in batch");

    EXPECT_EQ(select("-", "sti"), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas(" Cannot turn off Stored-input file input."));
    mode = "a";
    EXPECT_EQ(select("-", "asi"), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas(" Cannot turn off adding to Stored-input file."));
}

TEST_F(BasicOptionsTest, VersionTwoHeaderPolicy)
{
    // rh2 only puts the current policy into words, while sh2 asks for a new one. Before any choice
    // the policy is 'n'.
    EXPECT_TRUE(select("+", "rh2").blank());
    EXPECT_EQ(described(), "Never writing V2 header arrays");
    EXPECT_EQ(services::zvbas1().writehav2char, 'n');

    // An empty answer selects 'y', which rh2 then describes as writing only if needed.
    typeLines({""});
    EXPECT_TRUE(select("+", "sh2").blank());
    EXPECT_EQ(described(), "Set WriteHAV2Char=y");
    EXPECT_EQ(services::zvbas1().writehav2char, 'y');
    EXPECT_TRUE(terminalHas(" Enter N if never write V2 arrays,"));
    EXPECT_TRUE(select("+", "rh2").blank());
    EXPECT_EQ(described(), "Only writing V2 header arrays if needed");

    // A capital is accepted and stored as the small letter.
    typeLines({"A"});
    EXPECT_TRUE(select("+", "sh2").blank());
    EXPECT_EQ(services::zvbas1().writehav2char, 'a');
    EXPECT_TRUE(select("+", "rh2").blank());
    EXPECT_EQ(described(), "Always writing V2 header arrays");

    // An unknown letter leaves the description as it was.
    services::zvbas1().writehav2char = 'q';
    description = services::padded("before", kDescriptionLength);
    EXPECT_TRUE(select("+", "rh2").blank());
    EXPECT_EQ(described(), "before");

    // A refused answer in batch stops the run through the trace.
    services::zvsrec(0);
    // The batch variable is 0 in this test. The error comes from recovery having been turned off
    // in the services.
    typeLines({"x"});
    EXPECT_EQ(select("+", "sh2"), "E-Unexpected choice in batch");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVPBOP)"));
}

TEST_F(BasicOptionsTest, Screen)
{
    ErrMsg err;
    // The two parts are printed one after the other and compared as one screen.
    zvdbop("VARNOCK", "top", 0, 0, "n", 0, 0, err);
    zvdbop("VARNOCK", "bot", 0, 0, "n", 0, 0, err);
    EXPECT_OK(err);
    // The option rows have the indexes 8, 9 and 10, which the checks further down rely on.
    const Lines expected = {
        "  ",
        "  ",
        "  " + std::string(60, '+'),
        "  ",
        "  ",
        " " + std::string(19, ' ') + "VARNOCK OPTIONS",
        " " + std::string(13, ' ') + " ( --> indicates those in effect )",
        "  ",
        row("   ", "BAT Run in batch         ", "   ", "STI Take inputs from a Stored-input file"),
        row("   ", "BPR Brief prompts        ", "   ", "SIF Store inputs on a file"),
        row("   ", "LOG Output to log file   ", "   ", "ASI Add to incomplete Stored-input file"),
        "  ",
        "  Select an option   :  <opt>      Deselect an option      : -<opt>",
        "  Help for an option : ?<opt>      Help on all options     : ??",
        "  Redisplay options  : /           Finish option selection : Carriage return",
        "  ",
    };
    EXPECT_EQ(terminal(), expected);

    clearOutput();
    zvdbop("VARNOCK", "top", 1, 1, "a", 1, 1, err);
    // The numbers are batch, brief, storing and log, with the mode between brief and storing. Mode
    // "a" marks ASI and leaves STI unmarked.
    EXPECT_EQ(terminal()[8], row("-->", "BAT Run in batch         ", "   ", "STI Take inputs from a Stored-input file"));
    EXPECT_EQ(terminal()[9], row("-->", "BPR Brief prompts        ", "-->", "SIF Store inputs on a file"));
    EXPECT_EQ(terminal()[10], row("-->", "LOG Output to log file   ", "-->", "ASI Add to incomplete Stored-input file"));
    clearOutput();
    zvdbop("VARNOCK", "top", 0, 0, "u", 0, 0, err);
    // Mode "u" does the reverse: STI is marked and ASI is not.
    EXPECT_EQ(terminal()[8], row("   ", "BAT Run in batch         ", "-->", "STI Take inputs from a Stored-input file"));
    EXPECT_EQ(terminal()[10], row("   ", "LOG Output to log file   ", "   ", "ASI Add to incomplete Stored-input file"));

    // A part other than "top" or "bot" is refused with an error.
    zvdbop("VARNOCK", "mid", 0, 0, "n", 0, 0, err);
    EXPECT_EQ(err, "E-Unexpected PART");
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVDBOP)"));
}

TEST_F(BasicOptionsTest, StoringInputs)
{
    const std::string sif = path("answers.sti");
    typeLines({sif});
    EXPECT_TRUE(select("+", "sif").blank());
    EXPECT_EQ(described(), "Storing inputs on a file");
    EXPECT_EQ(storing, 1);
    // Storing inputs also turns batch on and recovery off, so a wrong answer ends the run from
    // here on.
    EXPECT_EQ(batch, 1);
    EXPECT_EQ(recovery(), 0);
    EXPECT_TRUE(terminalHas(" FILE TO STORE INPUTS ON"));
    ErrMsg err;
    int on = 0, unit = 0;
    services::zvsif(on, unit, err);
    EXPECT_EQ(on, 1);
    // The services must hold the same unit number that the options set aside for storing, or
    // inputs would go to another file.
    EXPECT_EQ(unit, basicOptionUnits().storing);

    // Turning it off removes the file the option created.
    EXPECT_TRUE(select("-", "sif").blank());
    EXPECT_EQ(storing, 0);
    EXPECT_EQ(described(), "Not storing inputs on a file");
    // The file is deleted and not just closed, so a menu choice taken back leaves nothing behind.
    EXPECT_FALSE(exists(sif));
    services::zvsif(on, unit, err);
    EXPECT_EQ(on, 0);

    // A new file of stored inputs starts with the batch line.
    const std::string second = path("second.sti");
    typeLines({second});
    EXPECT_TRUE(select("+", "sif").blank());
    services::resetRunContext();   // closes and flushes every unit's file
    EXPECT_EQ(fileLines(second), (Lines{"bat  !  This runs the program in \"batch\" mode"}));
}

TEST_F(BasicOptionsTest, StoringFileThatDoesNotOpen)
{
    // The directory does not exist, so the file cannot be created. The second typed line answers
    // the question that follows the failure.
    const std::string bad = path("no-such-dir/x.sti");
    typeLines({bad, "n"});
    EXPECT_TRUE(select("+", "sif").blank());
    // The brackets tell a failed attempt from a deselected option, whose text is the same without
    // them.
    EXPECT_EQ(described(), "(Not storing inputs on a file)");
    EXPECT_EQ(storing, 0);

    // The same answers with batch on: giving up on the file is now an error.
    batch = 1;
    typeLines({bad, "n"});
    EXPECT_EQ(select("+", "sif"), "E-Unexpected input in non-recovery mode");
}

TEST_F(BasicOptionsTest, LogFileTurnedOnOffAndOnAgain)
{
    const std::string first = path("first.log");
    typeLines({first});
    EXPECT_TRUE(select("+", "log").blank());
    EXPECT_EQ(described(), "Sending output to a log file (and the terminal)");
    EXPECT_EQ(log, 1);
    EXPECT_EQ(logLetter(), 'b');
    EXPECT_TRUE(terminalHas(" FILE TO WRITE OUTPUT TO"));

    // A second log is refused without changing anything interactively.
    description = services::padded("kept", kDescriptionLength);
    // No file name is queued for this call, as the refusal comes before any prompt.
    EXPECT_TRUE(select("+", "log").blank());
    EXPECT_EQ(described(), "kept");
    EXPECT_TRUE(terminalHas(" There is already a log file in use."));

    EXPECT_TRUE(select("-", "log").blank());
    EXPECT_EQ(described(), "Not sending output to a log file");
    EXPECT_EQ(log, 0);
    EXPECT_EQ(logLetter(), 'n');
    // As with stored inputs, deselecting the log deletes its file.
    EXPECT_FALSE(exists(first));

    const std::string second = path("second.log");
    typeLines({second});
    EXPECT_TRUE(select("+", "log").blank());

    // In batch a second log stops the run.
    batch = 1;
    EXPECT_EQ(select("+", "log"), "E-Unexpected input in non-recovery mode");

    services::resetRunContext();
    const Lines lines = fileLines(second);
    // Guards the indexes used below: a log that is too short stops the test here.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], " ");
    EXPECT_TRUE(lines[1].starts_with(" This VARNOCK log file was created at ")) << lines[1];
    // The program line is the text that select passes in, written with two blanks in front.
    EXPECT_EQ(lines[2], "  TESTPROG  Version 3");
    EXPECT_EQ(lines[3], " which accesses some of the routines in the VARNOCK software release");
}

TEST_F(BasicOptionsTest, LogFileTakesOverTheTemporaryLog)
{
    // The temporary log is created in the current directory. Moving to the test's own directory
    // lets the count at the end notice a leftover file. The old directory is put back afterwards,
    // because it belongs to the whole process.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(tempDir());
    ErrMsg err;
    services::zvssil(0);
    services::zvtlog("TESTPROG", err);
    ASSERT_OK(err);
    // This line goes to the temporary log and must turn up in the log chosen later.
    services::zvto(" Written before the log was chosen.", err);
    // Tells zvpbop that a temporary log is running. The call sets it back to 0 once the new log
    // has taken over.
    tempLog = 1;
    const std::string name = path("run.log");
    typeLines({name});
    err = select("+", "log");
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(tempLog, 0);
    EXPECT_EQ(logLetter(), 'b');
    // Emptied so that the next call starts without an old error.
    err.clear();
    services::zvto(" Written after.", err);
    services::resetRunContext();
    std::filesystem::current_path(here);
    const Lines lines = fileLines(name);
    // Joined into one string because the checks ask whether a line is present, not where it
    // stands.
    const std::string all = [&] {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }();
    EXPECT_NE(all.find("This VARNOCK log file was created"), std::string::npos);
    EXPECT_NE(all.find(" Written before the log was chosen."), std::string::npos);
    EXPECT_NE(all.find(" Written after."), std::string::npos);
    // Only the new log remains in the directory.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tempDir())) ++files;
    // A count of 2 would mean that the temporary log was copied but not removed.
    EXPECT_EQ(files, 1);
}

TEST_F(BasicOptionsTest, CommandLineStoredInputWithLogOnly)
{
    // These fields stand in for the command line. With the names already there, nothing is queued
    // with typeLines, and the checks below make sure that no question was asked.
    auto& z = services::zvbas1();
    const std::string sti = path("run.sti");
    // The stream is a temporary, so the file is closed and complete at the end of the statement,
    // before the option opens it.
    std::ofstream(sti) << "bat\n";
    z.sticml = true;
    z.loncml = true;
    services::assign(z.stifil, sti);
    services::assign(z.logfil, path("run.log"));
    batch = 1;   // -sti on the command line selects batch at once

    // The log is chosen before the Stored-input file, in the same order as the next test expects
    // of the messages.
    EXPECT_TRUE(select("+", "log").blank());
    EXPECT_EQ(described(), "Sending output just to a log file");
    EXPECT_TRUE(select("+", "sti").blank());
    EXPECT_EQ(described(), "Taking inputs from a Stored-input file");
    EXPECT_EQ(mode, "u");
    EXPECT_EQ(logLetter(), 'l');
    EXPECT_EQ(recovery(), 0);
    EXPECT_FALSE(terminalHas("Do you want output"));
    EXPECT_FALSE(terminalHas("STORED-INPUT FILE TO USE"));

    // The log cannot be turned off.
    EXPECT_TRUE(select("-", "log").blank());
    EXPECT_EQ(described(), "Cannot turn off since -LOG or -LON was on command line");
    EXPECT_EQ(logLetter(), 'l');
    // A second Stored-input file is refused (said in the log only).
    EXPECT_EQ(select("+", "asi"), "E-Unexpected input in non-recovery mode");
    // With output going to the log alone, the message has to be looked for in the file, which must
    // be closed first.
    services::resetRunContext();
    std::string logText;
    for (const auto& l : fileLines(path("run.log"))) logText += l + "\n";
    EXPECT_NE(logText.find(" Input is already being taken from a Stored-input file."), std::string::npos) << logText;
}

TEST_F(BasicOptionsTest, CommandLineStoredInputWithLog)
{
    auto& z = services::zvbas1();
    const std::string sti = path("run.sti");
    std::ofstream(sti) << "bat\n";
    z.sticml = true;
    // With logcml in place of loncml, output goes to the terminal as well, so the log letter is
    // 'b' and the opening messages can be read there.
    z.logcml = true;
    services::assign(z.stifil, sti);
    services::assign(z.logfil, path("run.log"));
    batch = 1;
    EXPECT_TRUE(select("+", "log").blank());
    EXPECT_TRUE(select("+", "sti").blank());
    EXPECT_EQ(logLetter(), 'b');
    const std::string text = terminalText();
    const auto logAt = text.find(" (Opening log file '" + path("run.log") + "')");
    const auto stiAt = text.find(" (Opening Stored-input file '" + sti + "')");
    EXPECT_NE(logAt, std::string::npos);
    EXPECT_NE(stiAt, std::string::npos);
    // Compares positions in the terminal text: the log must be opened first.
    EXPECT_LT(logAt, stiAt);
}

TEST_F(BasicOptionsTest, StoredInputTypedAfterLogAsksTheLogQuestion)
{
    const std::string sti = path("answers.sti");
    std::ofstream(sti) << "1\n";
    // Three answers in the order they are asked for: the log file, L for the log alone, then the
    // Stored-input file. The question about the terminal comes only with the second option.
    typeLines({path("out.log"), "L", sti});
    EXPECT_TRUE(select("+", "log").blank());
    EXPECT_TRUE(select("+", "sti").blank());
    EXPECT_TRUE(terminalHas("Do you want output to go both to the terminal"));
    EXPECT_TRUE(terminalHas(" STORED-INPUT FILE TO USE"));
    // Right after the log was chosen the letter would be 'b'; the answer L has changed it.
    EXPECT_EQ(logLetter(), 'l');
    EXPECT_EQ(mode, "u");
    // Taking stored inputs turns batch on by itself.
    EXPECT_EQ(batch, 1);
}

TEST_F(BasicOptionsTest, StoredInputFileThatDoesNotExist)
{
    typeLines({path("missing.sti"), "n"});
    EXPECT_TRUE(select("+", "sti").blank());
    EXPECT_EQ(described(), "(Not taking inputs from a Stored-input file)");
    // The mode and recovery change only when the file has been opened, so after a failure the user
    // can go on at the terminal.
    EXPECT_EQ(mode, "n");
    EXPECT_EQ(recovery(), 1);

    batch = 1;
    typeLines({path("missing.sti"), "n"});
    // In batch nobody can choose another file, so the same failure stops the run.
    EXPECT_EQ(select("+", "sti"), "E-Unexpected input in non-recovery mode");
}

TEST_F(BasicOptionsTest, AddingToStoredInputStopsStoring)
{
    const std::string sif = path("store.sti");
    const std::string asi = path("partial.sti");
    std::ofstream(asi) << "1\n";
    // Both names are queued at once, and each option takes one.
    typeLines({sif, asi});
    EXPECT_TRUE(select("+", "sif").blank());
    EXPECT_TRUE(select("+", "asi").blank());
    EXPECT_EQ(described(), "Adding to incomplete Stored-input file");
    EXPECT_EQ(mode, "a");
    // Adding to an existing file and storing on a new one exclude each other. The later choice
    // wins, and the file begun by the first is deleted.
    EXPECT_EQ(storing, 0);
    EXPECT_FALSE(exists(sif));
    ErrMsg err;
    std::string letter = " ";
    int unit = 0;
    services::zvsti(letter, unit, err);
    EXPECT_EQ(letter, "a");
    // The services must name the unit set aside for Stored-input files, not the one for storing.
    EXPECT_EQ(unit, basicOptionUnits().storedInput);

    clearOutput();
    zvdbop("VARNOCK", "top", batch, brief, mode, storing, log, err);
    // The screen is drawn from the updated variables, so the mark has moved from SIF to ASI.
    EXPECT_EQ(terminal()[9], row("   ", "BPR Brief prompts        ", "   ", "SIF Store inputs on a file"));
    EXPECT_EQ(terminal()[10], row("   ", "LOG Output to log file   ", "-->", "ASI Add to incomplete Stored-input file"));
}

TEST_F(BasicOptionsTest, ReportFile)
{
    const std::string name = path("run.rpt");
    typeLines({name});
    EXPECT_TRUE(select("+", "rpt").blank());
    EXPECT_EQ(described(), "Writing a report file");
    EXPECT_EQ(report, 1);
    EXPECT_TRUE(select("+", "rpt").blank());
    // A second request keeps the open file, asks for no name and is no error.
    EXPECT_EQ(described(), "Is already a report file open");
    services::resetRunContext();
    const Lines lines = fileLines(name);
    // Exactly four lines are expected, which also makes the indexes below valid.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[Result]");
    EXPECT_EQ(lines[1], "ZVVer Large = 110000");
    EXPECT_EQ(lines[2], "PRVer Integer = 3");
    // Only the start is compared, because the rest depends on the compiler used.
    EXPECT_TRUE(lines[3].starts_with("Compiler = ")) << lines[3];
}

TEST_F(BasicOptionsTest, ReportFileTurnedOffIsRemoved)
{
    const std::string name = path("run.rpt");
    typeLines({name});
    EXPECT_TRUE(select("+", "rpt").blank());
    EXPECT_TRUE(select("-", "rpt").blank());
    EXPECT_EQ(described(), "Not writing a Report file");
    EXPECT_EQ(report, 0);
    EXPECT_FALSE(exists(name));
    ErrMsg err;
    // Starts at 1, so a query that left the variable alone would make the check fail.
    int on = 1, unit = 0;
    services::zvrpt(on, unit, err);
    EXPECT_EQ(on, 0);

    // One that does not open never stops the run, even in batch.
    batch = 1;
    // This differs from the log and Stored-input options, where the same failure in batch gives an
    // error.
    typeLines({path("no-dir/r.rpt"), "n"});
    EXPECT_TRUE(select("+", "rpt").blank());
    EXPECT_EQ(described(), "(Not writing a report file)");
}

TEST_F(BasicOptionsTest, FilesToDelete)
{
    // The file to delete must exist when it is chosen. An absent one leads to a question, and n
    // gives up without an error.
    typeLines({path("absent.txt"), "n"});
    EXPECT_TRUE(select("+", "dro").blank());
    EXPECT_EQ(described(), "(Could not open file to delete)");

    const std::string victim = path("victim.txt");
    std::ofstream(victim) << "x\n";
    typeLines({victim});
    EXPECT_TRUE(select("+", "dre").blank());
    EXPECT_EQ(described(), "Deleting specified file if run with error");
    EXPECT_TRUE(terminalHas(" FILE TO DELETE IF RUN ENDS WITH AN ERROR"));
    ErrMsg err;
    int chosen = 0, unit = 0;
    std::string name = services::blanks(512);
    // Asks which file was chosen for a run that ends with an error. The name comes back padded in
    // a string of 512 characters.
    services::zvdfro("?e", chosen, unit, name, err);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(services::trimmed(name), victim);
    // Nothing is queued here: a second choice is turned down before a name is asked for, and the
    // first file stays chosen.
    EXPECT_TRUE(select("+", "dre").blank());
    EXPECT_EQ(described(), "DRE already chosen");

    const std::string other = path("other.txt");
    std::ofstream(other) << "y\n";
    typeLines({other});
    // The two options are kept apart, so dre being chosen does not block dro. Nor does the failed
    // attempt at the start count as a choice.
    EXPECT_TRUE(select("+", "dro").blank());
    EXPECT_EQ(described(), "Deleting specified file if run ok");
    EXPECT_TRUE(select("+", "dro").blank());
    EXPECT_EQ(described(), "DRO already chosen");
}

}  // namespace
}  // namespace command
