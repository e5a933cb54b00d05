#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "command/opthelp.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/runcontrol.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class OptionHelp : public testing::OptionScreenFixture {
protected:
    ErrMsg ask(const std::string& afterQuestionMark, const Lines& typed = {})
    {
        typeLines(typed);
        std::string request = services::padded(afterQuestionMark, 69);
        std::string code = services::blanks(3);
        ErrMsg err;
        pqhop("pq", request, 3, code, err);
        return err;
    }

    std::size_t headings(const std::string& heading) const { return linesWith(heading).size(); }
};

void checkPages(std::span<const OptionHelpPage> pages, bool lastBlankLine)
{
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string(page.title));
        const int used = 3 + bodyLines(page.body);
        EXPECT_EQ(used + (lastBlankLine && used < page.lines ? 1 : 0), page.lines);
        EXPECT_LE(page.lines, 24);
        std::array<std::string, 24> lines;
        ErrMsg err;
        buildHelpPage(page, lines, err);
        ASSERT_OK(err);
        EXPECT_TRUE(services::isBlank(lines[0]));
        EXPECT_EQ(lines[1].substr(0, 15), " " + std::string(14, '='));
        EXPECT_EQ(lines[1].substr(15, page.heading.size() + page.title.size() + 4),
                  " " + std::string(page.heading) + "  " + std::string(page.title) + " ");
        EXPECT_TRUE(services::isBlank(lines[2]));
        for (const auto& l : lines) EXPECT_EQ(l.size(), 79u);
        // A text line has 69 characters after its indent: a longer one would
        // be cut at the page's edge, which the padded width above cannot see.
        std::string page79;
        for (const auto& l : lines) page79 += l + "\n";
        for (const auto& b : page.body) {
            if (!b.topic.empty() || b.text.empty()) continue;
            EXPECT_LE(b.text.size(), 69u) << b.text;
            EXPECT_NE(page79.find(std::string(10, ' ') + std::string(b.text)), std::string::npos) << b.text;
        }
        for (std::size_t i = 3; i < static_cast<std::size_t>(page.lines); ++i)
            if (!services::isBlank(lines[i])) {
                EXPECT_EQ(lines[i].substr(0, 10), std::string(10, ' ')) << lines[i];
            }
        if (lastBlankLine) {
            EXPECT_TRUE(services::isBlank(lines[static_cast<std::size_t>(page.lines - 1)]));
        }
    }
}

TEST_F(OptionHelp, PagesKeepTheirLineCountsAndHeadings)
{
    checkPages(kOptionHelpPages, true);
    checkPages(kDisplayHelpPages, false);
}

TEST_F(OptionHelp, SeveralCodesShareAPage)
{
    for (const char* code : {"neq", "nds", "nwr", "nas", "nud", "nsm"}) {
        clearOutput();
        ASSERT_OK(ask(code));
        EXPECT_EQ(headings(" N**  Do no eq,displays,writes,assertions,updates,simulations "), 1u) << code;
    }
    for (const char* code : {"iz1", "kz2"}) {
        clearOutput();
        ASSERT_OK(ask(code));
        EXPECT_EQ(headings(" IZ1 and KZ2  Zero coefficients options "), 1u);
        // The reference follows the first paragraph.
        const std::string text = terminalText();
        EXPECT_LT(text.find("Ignoring/keeping zero coefficients"), text.find("The default is not to store"));
    }
}

TEST_F(OptionHelp, RequestsAndUnknownCodes)
{
    ASSERT_OK(ask("eaax"));
    ASSERT_OK(ask(" eaa"));
    EXPECT_EQ(headings(" EAA  Echo all activity "), 2u);
    ASSERT_OK(ask("", {"cpu"}));
    EXPECT_TRUE(terminalHas("Please enter help option"));
    EXPECT_EQ(headings(" CPU  Report CPU times "), 1u);
    for (const char* code : {"deb", "nax", "crn"}) {
        clearOutput();
        ASSERT_OK(ask(code));
        EXPECT_TRUE(terminalHas("Either '" + std::string(code) + "' is not an option or help is not available yet."));
    }
    clearOutput();
    ASSERT_OK(ask("rpt"));
    EXPECT_TRUE(terminalHas("End of help - Returned to main menu"));
}

TEST_F(OptionHelp, WithdrawnOptions)
{
    EXPECT_EQ(ask("nse").trimmed(), "E-Options NSC/NSE no longer available");
    EXPECT_TRUE(terminalHas("%% The options NSC and NSE are no longer available."));
}

TEST_F(OptionHelp, AllPagesInOrderThenTheBasicOnes)
{
    Lines answers(40, "");
    ASSERT_OK(ask("?", answers));
    const std::string text = terminalText();
    std::size_t previous = 0;
    for (const auto& page : kOptionHelpPages) {
        const std::size_t at = text.find(" " + std::string(page.heading) + "  " + std::string(page.title) + " ");
        ASSERT_NE(at, std::string::npos) << page.title;
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_GT(text.find(" BAT  Run in batch "), previous);
    EXPECT_FALSE(terminalHas("NSC and NSE"));

    clearOutput();
    ASSERT_OK(ask("?", {"x"}));
    EXPECT_EQ(headings(" EAA  Echo all activity "), 1u);
    EXPECT_EQ(headings(" CPU  Report CPU times "), 0u);
    EXPECT_EQ(headings(" BAT  Run in batch "), 0u);
}

}  // namespace
}  // namespace command
