/*
 * Checks how the debug switch table is filled, first from "debug options = ... ;" statements
 * through cmdbop, then from typed answers through zvdbsl. A statement adds to the switches already
 * on, while the typed route clears the table first. Refused input shows up both in ErrMsg and in
 * the terminal text. The tests that type answers call zvsrec beforehand, because it decides
 * whether a bad number is skipped or ends the run.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/debugopts.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/runcontrol.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class DebugOptions : public testing::CmfFixture {
protected:
    // Option n lives at index n - 1, so 400 entries cover options 1 to 400 and debg[129] is option
    // 130.
    std::vector<std::int32_t> debg = std::vector<std::int32_t>(400, 0);

    ErrMsg fromCommandFile(const Lines& lines)
    {
        ErrMsg err = load(lines);
        EXPECT_OK(err);
        cmdbop(400, debg, err);
        return err;
    }
};

TEST_F(DebugOptions, StatementTurnsSwitchesOn)
{
    debg[9] = 1;
    const ErrMsg err = fromCommandFile({"debug options = 5 130 5 ;"});
    EXPECT_OK(err);
    EXPECT_EQ(debg[4], 1);
    EXPECT_EQ(debg[129], 1);
    EXPECT_EQ(debg[9], 1);   // already on: stays on
    EXPECT_EQ(std::count(debg.begin(), debg.end(), 1), 3);
    EXPECT_TRUE(terminalHas("(3 debug options set.)"));
}

TEST_F(DebugOptions, NoStatementChangesNothing)
{
    EXPECT_OK(fromCommandFile({"steps = 2 ;"}));
    EXPECT_EQ(std::count(debg.begin(), debg.end(), 1), 0);
}

TEST_F(DebugOptions, BadStatements)
{
    struct Case {
        std::string statement;
        std::string error;
        std::string line;
    };
    const Case cases[] = {
        {"debug options = ;", "E-No debug options listed", "%% No debug options listed."},
        {"debug options = 7 401 ;", "E-debug option too large", "%% Debug options cannot exceed 400."},
        {"debug options = 0 ;", "E-integer debug options expected",
         "%% Positive integer debug options expected but not found."},
        {"debug options = x ;", "E-integer debug options expected",
         "%% Positive integer debug options expected but not found."},
    };
    // The table is not reset between cases, which lets the check after the loop still see option 7
    // from the second one. The output is cleared because the last two cases expect the same
    // message, and a leftover would satisfy it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        const ErrMsg err = fromCommandFile({c.statement});
        EXPECT_EQ(err.trimmed(), c.error);
        EXPECT_TRUE(terminalHas(c.line));
        // The window's marker stands under the statement's second character.
        EXPECT_TRUE(terminalHas("  " + c.statement + "\n   ?\n"));
    }
    EXPECT_EQ(debg[6], 1);   // set before the error: stays set
}

TEST_F(DebugOptions, SecondStatementRefusedAfterTheFirstIsApplied)
{
    const ErrMsg err = fromCommandFile({"debug options = 3 ;", "debug options = 4 ;"});
    EXPECT_EQ(err.trimmed(), "E-Two 'DEBUG OPTIONS =' statements");
    EXPECT_EQ(debg[2], 1);
    EXPECT_EQ(debg[3], 0);
    EXPECT_TRUE(terminalHas(R"(%% Only one "debug options = ... ;" statement is allowed in a Command file.)"));
}

TEST_F(DebugOptions, TerminalChoiceStartsFromAllOff)
{
    services::zvsrec(1);
    debg[99] = 1;
    // The total comes first, then the list: 7 is set, and 0 lies below the first option, so it is
    // skipped with a message.
    typeLines({"2", "7 0"});
    ErrMsg err;
    zvdbsl(400, debg, err);
    EXPECT_OK(err);
    EXPECT_EQ(debg[6], 1);
    EXPECT_EQ(debg[99], 0);
    EXPECT_TRUE(terminalHas("Setting DEBUG options"));
    EXPECT_TRUE(terminalHas("Enter the total number of DEBUG options:"));
    EXPECT_TRUE(terminalHas("Enter the list of DEBUG numbers:"));
    EXPECT_TRUE(terminalHas("DEBUG option number 0 is invalid and has been ignored."));
}

TEST_F(DebugOptions, TerminalChoiceOfZeroStillAsksForTheList)
{
    services::zvsrec(1);
    // No list line follows the zero, yet the call must end without an error, so a total of zero
    // may not go on to require one.
    typeLines({"0"});
    ErrMsg err;
    zvdbsl(400, debg, err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("Enter the list of DEBUG numbers:"));
}

TEST_F(DebugOptions, InvalidNumberEndsABatchRun)
{
    services::zvsrec(0);
    // 7 is stored before 401 is rejected, so the caller gets an error together with a partly
    // filled table.
    typeLines({"2", "7 401"});
    ErrMsg err;
    zvdbsl(400, debg, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_EQ(debg[6], 1);
}

TEST_F(DebugOptions, EndOfInputEndsTheQuestion)
{
    services::zvsrec(1);
    typeLines({});
    ErrMsg err;
    zvdbsl(400, debg, err);
    EXPECT_TRUE(err.isError());
}

TEST_F(DebugOptions, TableLargerThanTheChoiceListIsAnInternalError)
{
    std::vector<std::int32_t> big(600, 0);
    ErrMsg err;
    zvdbsl(600, big, err);
    EXPECT_EQ(err.trimmed(), "E-Must increase DDNO");
}

}  // namespace
}  // namespace command
