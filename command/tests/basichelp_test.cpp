/*
 * Checks the help for the start-up menu's basic options from the bottom up: the table of pages,
 * the heading line built by zvbhm, the printing of one page or of all by zvbhop, and the reading
 * of a help request by zvibop. The last test enters through services::zvhop and expects the same
 * pages. Answers to prompts are queued with typeLines before the call that reads them, and the
 * results are read from the captured terminal text.
 */
#include "command/basichelp.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/basicopts.hpp"
#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class BasicHelpTest : public testing::PromptFixture {
protected:
    // Counts how often a piece occurs in the terminal text. The search goes on one character after
    // the start of a match, so overlapping matches count too: "==" occurs twice in "===".
    int count(const std::string& piece) const
    {
        int n = 0;
        const std::string text = terminalText();
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }
};

const std::string kClosing = "  End of help - Returned to main menu";

TEST(BasicHelpPages, TableIsComplete)
{
    // Stops the test on a wrong size, because order is indexed by the page number below.
    ASSERT_EQ(kBasicHelpPages.size(), 9u);
    const std::vector<std::string> order = {"bat", "bpr", "log", "sti", "sif", "asi", "whs", "sh2", "rh2"};
    for (std::size_t i = 0; i < kBasicHelpPages.size(); ++i) {
        const HelpPage& p = kBasicHelpPages[i];
        EXPECT_EQ(p.code, order[i]);
        ErrMsg err;
        int basic = 0;
        zvbop(p.code, basic, err);
        EXPECT_EQ(basic, 1) << p.code;
        // The first six pages end with two lines of manual reference.
        const int referenceLines = i < 6 ? 2 : 0;
        // The topic goes with the manual reference: the first six pages have both, the last three
        // neither.
        EXPECT_EQ(!p.topic.empty(), i < 6) << p.code;
        // The lines field counts the whole printed page. For bat that is 15, made of 3 heading
        // lines, 10 lines of text and 2 of reference.
        EXPECT_EQ(static_cast<int>(p.text.size()), p.lines - 3 - referenceLines) << p.code;
        EXPECT_LE(p.lines, static_cast<int>(kHelpPageLines));
        for (std::string_view line : p.text) {
            EXPECT_LE(line.size(), kHelpLineWidth) << p.code << ": " << line;
            if (!line.empty()) {
                // Text begins in column 11 exactly: ten blanks, then a character that is not
                // blank.
                EXPECT_EQ(line.substr(0, 10), std::string(10, ' ')) << p.code << ": " << line;
                EXPECT_NE(line[10], ' ') << p.code << ": " << line;
            }
        }
    }
}

TEST(BasicHelpPages, HeadingOfFullWidth)
{
    // Filled with x so that a column the function does not write shows up in the comparison.
    std::vector<std::string> heading(3, std::string(79, 'x'));
    ErrMsg err;
    zvbhm("BAT", "Run in batch", 79, heading, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(heading[0], std::string(79, ' '));
    EXPECT_EQ(heading[2], std::string(79, ' '));
    // The parts add up to the width: 1 blank, 14 signs, the label of 19 characters, 44 signs and 1
    // blank make 79.
    EXPECT_EQ(heading[1], " " + std::string(14, '=') + " BAT  Run in batch " + std::string(44, '=') + " ");
}

TEST(BasicHelpPages, HeadingTooNarrowForTheRule)
{
    // Width 20 <= 3 + 12 + 19: the label goes to column 6 and the line is
    // blank after it up to column max(20, 24).
    std::vector<std::string> heading(3, std::string(30, 'x'));
    ErrMsg err;
    zvbhm("BAT", "Run in batch", 20, heading, err);
    // The parts are 5, 19 and 6 characters, which covers all 30 of the line and leaves no x.
    EXPECT_EQ(heading[1], " ====" + std::string(" BAT  Run in batch ") + std::string(6, ' '));

    // Nothing is written beyond the line's length.
    std::vector<std::string> shortLines(3, std::string(10, 'x'));
    zvbhm("BAT", "Run in batch", 79, shortLines, err);
    // The strings are shorter than the width asked for, so only the first ten columns of the
    // heading appear.
    EXPECT_EQ(shortLines[1], " =========");
    zvbhm("BAT", "Run in batch", 2, shortLines, err);
    // With width 2 there is no rule at all. The label still begins in column 6, and its first five
    // characters fill the line to column 10. The signs left by the call before are blanked.
    EXPECT_EQ(shortLines[1], "      BAT ");
}

TEST_F(BasicHelpTest, OnePage)
{
    ErrMsg err;
    zvbhop("bat", 0, err);
    EXPECT_OK(err);
    const Lines& t = terminal();
    // 15 page lines, then the closing line between blank lines.
    ASSERT_EQ(t.size(), 15u + 3u);
    // The heading as zvbhm builds it, moved one column to the right and without its trailing
    // blank.
    EXPECT_EQ(t[1], "  " + std::string(14, '=') + " BAT  Run in batch " + std::string(44, '='));
    // The manual reference fills the last two lines, set in by 11 blanks.
    EXPECT_TRUE(t[13].starts_with(" " + std::string(11, ' ') + "[See Section 48.3 of the VARNOCK Manual")) << t[13];
    EXPECT_TRUE(t[14].starts_with(" " + std::string(12, ' ') + "and batch operation")) << t[14];
    EXPECT_EQ(t[16], kClosing);
}

TEST_F(BasicHelpTest, PagesWithoutReferenceAndOptionsWithoutPage)
{
    ErrMsg err;
    zvbhop("rh2", 0, err);
    EXPECT_EQ(terminal().size(), 12u + 3u);
    EXPECT_TRUE(terminalHas("RH2  Report when this program writes Version 2 header arrays"));

    // These codes are basic options that have no page in the table. They get the closing line
    // alone, and no error.
    for (const std::string code : {"rpt", "klg", "esh", "dro", "dre"}) {
        clearOutput();
        zvbhop(code, 0, err);
        EXPECT_EQ(terminal(), (Lines{"  ", kClosing, "  "})) << code;
    }
}

TEST_F(BasicHelpTest, ListingAllPagesPausesAfterEachButAsi)
{
    // Nine pages need just eight answers, as there is no pause after asi.
    typeLines(Lines(8, ""));
    ErrMsg err;
    zvbhop(" ", 1, err);
    EXPECT_OK(err);
    for (const HelpPage& p : kBasicHelpPages)
        EXPECT_EQ(count(" " + services::upperAscii(p.code) + "  " + std::string(p.title) + " "), 1) << p.code;
    EXPECT_EQ(count("Enter <Carriage Return> to continue HELP information, or"), 8);
    // Begins with a blank so that a rule can match only once, although count also finds
    // overlapping matches.
    EXPECT_EQ(count(" " + std::string(77, '=')), 8);
    EXPECT_EQ(count(kClosing), 1);
    EXPECT_EQ(terminal()[terminal().size() - 2], kClosing);
}

TEST_F(BasicHelpTest, ListingStoppedAtAPause)
{
    // The first pause is answered with an empty line and the second with q, so two pages are
    // shown, and the closing line still follows.
    typeLines({"", "q"});
    ErrMsg err;
    zvbhop(" ", 1, err);
    EXPECT_OK(err);
    EXPECT_EQ(count("BPR  Brief Prompts"), 1);
    EXPECT_EQ(count("LOG  Output to a log file"), 0);
    EXPECT_EQ(count(kClosing), 1);
}

TEST_F(BasicHelpTest, Requests)
{
    // The typed lines are the answers waiting at the prompt; the last three fields are the results
    // expected from zvibop.
    struct Case {
        Lines typed;
        std::string request;
        std::string code;
        int basic;
        int all;
    };
    // A request is cut to three characters after leading blanks are dropped, so "batch" becomes
    // "bat". An unknown code is handed back with basic = 0 and is no error. A blank request leads
    // to the prompt, and an empty answer there brings the prompt again.
    const std::vector<Case> cases = {
        {{}, "bat", "bat", 1, 0},
        {{}, " bat", "bat", 1, 0},
        {{}, "batch", "bat", 1, 0},
        {{}, "?", "   ", 0, 1},
        {{}, "rpt", "rpt", 1, 0},
        {{}, "xyz", "xyz", 0, 0},
        {{"", "sif"}, " ", "sif", 1, 0},
    };
    for (const Case& c : cases) {
        clearOutput();
        typeLines(c.typed);
        std::string request = services::padded(c.request, 70);
        // The starting values of code and basic are ones no case expects, so a result that is
        // never set makes the check fail.
        std::string code = "???";
        int basic = -1;
        int all = 0;
        ErrMsg err;
        zvibop(request, 3, code, basic, all, err);
        EXPECT_OK(err) << c.request;
        EXPECT_EQ(code, c.code) << c.request;
        EXPECT_EQ(basic, c.basic) << c.request;
        EXPECT_EQ(all, c.all) << c.request;
        // One prompt for each typed line: none when the request was usable, two for the blank one.
        EXPECT_EQ(count("Please enter help option"), static_cast<int>(c.typed.size())) << c.request;
    }

    // A request that never comes ends with the end of the input, not a loop.
    typeLines({});
    std::string request = " ";
    std::string code = "   ";
    int basic = 0;
    int all = 0;
    ErrMsg err;
    zvibop(request, 3, code, basic, all, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVIBOP)"));
}

TEST_F(BasicHelpTest, StartUpMenuHelpThroughTheInstalledServices)
{
    ErrMsg err;
    std::string option = "   ";
    services::zvhop("bat", 3, option, err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("BAT  Run in batch"));

    clearOutput();
    services::zvhop("xyz", 3, option, err);
    // An unknown option gets a message of its own and no closing line, unlike a known option
    // without a page, as rpt shows below.
    EXPECT_TRUE(terminalHas(" Either 'xyz' is not an option or no help is available yet."));
    EXPECT_FALSE(terminalHas("End of help"));

    clearOutput();
    services::zvhop("rpt", 3, option, err);
    EXPECT_EQ(terminal(), (Lines{"  ", kClosing, "  "}));
}

}  // namespace
}  // namespace command
