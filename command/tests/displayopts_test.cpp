/*
 * Drives the display options sub-menu pqcxo1 with typed lines and checks the switches, page
 * settings and screen text it leaves behind. A code turns an option on, a leading "-" turns it off
 * or restores a default, "/" shows the screen again, "?" asks for help and an empty line returns.
 * Switches and page settings live in the fixture, so a second run within one test starts from what
 * the first one left.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/displayopts.hpp"
#include "command/install.hpp"
#include "command/opthelp.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/filenames.hpp"
#include "services/runcontrol.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class DisplayOptions : public testing::OptionScreenFixture {
protected:
    ErrMsg run(const Lines& typed, int batch = 0)
    {
        typeLines(typed);
        ErrMsg err;
        // 58, 132 and 6 are the defaults for length, width and figures, each following its current
        // value; "-dpl", for instance, brings a length of 30 back to 58.
        pqcxo1(batch, "n", sw, length, 58, width, 132, figures, 6, err);
        return err;
    }

    std::vector<std::string> markedCodes() const
    {
        std::vector<std::string> out;
        // The arrow must follow four or five leading blanks, which leaves out the "( -->
        // indicates" legend. The code is the three letters that start four characters on from the
        // arrow.
        for (const auto& l : terminal())
            if (l.find("    --> ") == 0 || l.find("     --> ") == 0) out.push_back(l.substr(l.find("-->") + 4, 3));
        return out;
    }

    DisplaySwitches sw;
    std::int32_t length = 58;
    std::int32_t width = 132;
    std::int32_t figures = 6;
};

TEST_F(DisplayOptions, FirstVisitMarksOnlyDpn)
{
    ASSERT_OK(run({""}));
    EXPECT_EQ(markedCodes(), std::vector<std::string>{"DPN"});
    EXPECT_TRUE(terminalHas("DISPLAY/TERMINAL/TEXT FILE OPTIONS"));
    EXPECT_TRUE(terminalHas("( --> indicates those in effect )"));
    EXPECT_TRUE(terminalHas(R"(DOI In display files, omit "identical" row messages)"));
    EXPECT_TRUE(terminalHas("Return to other Options : Carriage return"));
}

TEST_F(DisplayOptions, PageSettingsAskAndReset)
{
    // 19 and 11 are refused and asked for again, so 30 and 10 are read as values, not codes. The
    // screen appears three times, at the start and at each "/": it marks DPN, then DPW, DPL, DDC
    // and DPN, then the same without DPL once "-dpl" has reset it.
    ASSERT_OK(run({"DPW", "150", "dpl", "19", "30", "ddc", "11", "10", "/", "-dpl", "/", ""}));
    EXPECT_EQ(width, 150);
    EXPECT_EQ(length, 58);
    EXPECT_EQ(figures, 10);
    EXPECT_TRUE(terminalHas("Please enter new page width (between 70 and 200)."));
    EXPECT_TRUE(terminalHas("(Current value is 132.)"));
    EXPECT_TRUE(terminalHas("Display page width changed to 150"));
    EXPECT_TRUE(terminalHas("Display page length changed to 30"));
    EXPECT_TRUE(terminalHas("Resetting number of figures after decimal point indisplays to 10"));
    EXPECT_TRUE(terminalHas("Resetting display page length to its default value of 58"));
    EXPECT_EQ(sw.dpw, 1);
    EXPECT_EQ(sw.dpl, 0);
    EXPECT_EQ(sw.ddc, 1);
    // The marks change only when the screen is shown again.
    EXPECT_EQ(markedCodes(), (std::vector<std::string>{"DPN", "DPW", "DPL", "DDC", "DPN", "DPW", "DDC", "DPN"}));
}

TEST_F(DisplayOptions, SwitchesAndStatusLines)
{
    // "nelx" counts as NEL because its first three letters decide; "-dpw" reports the reset even
    // though the width is 132 already.
    ASSERT_OK(run({"dws", "-twc", "-dpn", "d1c", "doi", "nelx", "-dpw", ""}));
    EXPECT_EQ(sw.dws, 1);
    EXPECT_EQ(sw.twc, 0);
    EXPECT_EQ(sw.dpn, 0);
    EXPECT_EQ(sw.d1c, 1);
    EXPECT_EQ(sw.doi, 1);
    EXPECT_EQ(sw.nel, 1);
    EXPECT_EQ(width, 132);
    for (const char* s : {"Doing displays and terminal writes at all steps", "Terminal writes will be in row order",
                          "Each coefficient displayed will start on a new page",
                          "Any one dimensional array will be displayed as a column",
                          R"("Identical" messages will be not be given in displays)",
                          "Resetting display page width to its default value of 132"})
        EXPECT_TRUE(terminalHas(s)) << s;
    // The NEL status line is cut at 70 characters.
    EXPECT_TRUE(terminalHas(" Element labels will be not written onROW_ORDER or COL_ORDER text files\n"));
}

TEST_F(DisplayOptions, InvalidCodes)
{
    // Outside batch each bad code costs one message and the menu goes on; in batch the bad code
    // ends it with an error.
    ASSERT_OK(run({"dp", "xyz", ""}));
    EXPECT_EQ(linesWith("Invalid option code").size(), 2u);
    EXPECT_EQ(run({"xyz"}, 1).trimmed(), "E-Unexpected input in non-recovery mode");
}

TEST_F(DisplayOptions, OutOfRangeInBatchEndsTheSubMenu)
{
    services::zvsrec(0);
    EXPECT_TRUE(run({"dpw", "201"}, 1).isError());
}

TEST_F(DisplayOptions, HelpWithoutReprintingTheScreen)
{
    // A bare "?" takes the next line as the help code, so "nel" here brings up a help page.
    ASSERT_OK(run({"?dpw", "?DWSX", "?xyz", "?", "nel", ""}));
    EXPECT_EQ(linesWith("DISPLAY/TERMINAL/TEXT FILE OPTIONS").size(), 1u);
    EXPECT_TRUE(terminalHas(" DPW  Change page width of display file "));
    EXPECT_TRUE(terminalHas("Page width can vary from 70 to 200 characters."));
    EXPECT_TRUE(terminalHas(" DWS  Do displays and terminal writes at all steps "));
    EXPECT_TRUE(terminalHas("Either 'xyz' is not an option or help is not available yet."));
    EXPECT_TRUE(terminalHas("Please enter help option"));
    EXPECT_TRUE(terminalHas(" NEL  No element labels on ROW_ORDER or COL_ORDER text files "));
}

TEST_F(DisplayOptions, AllPagesInOrderUntilStopped)
{
    // Nine of the ten empty lines answer the prompts between pages, and the tenth leaves the menu.
    ASSERT_OK(run({"??", "", "", "", "", "", "", "", "", "", ""}));
    std::vector<std::size_t> at;
    const std::string text = terminalText();
    for (const auto& page : kDisplayHelpPages)
        at.push_back(text.find(" " + std::string(page.heading) + "  " + std::string(page.title)));
    for (std::size_t i = 0; i < at.size(); ++i) {
        // A missing page has to stop the test here: npos is the largest size_t, so it would pass
        // the order check against the page before it.
        ASSERT_NE(at[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]);
        }
    }
    EXPECT_EQ(linesWith("Enter <Carriage Return> to continue HELP information, or").size(), 9u);

    clearOutput();
    ASSERT_OK(run({"??", "q", ""}));
    EXPECT_TRUE(terminalHas(" DPW  Change page width"));
    EXPECT_FALSE(terminalHas(" DPL  Change page length"));
}

}  // namespace
}  // namespace command
