/*
 * Fills the variable and data accuracy tables by hand, has zvwiacs write or copy them as the
 * headers ACSV and ACSD, and reads the result back with getcvn. The tables live outside the
 * fixture, behind tables::zvaccsum(), and some tests count on a table being empty when they have
 * not filled it. A test that reads what it wrote must call reopen() or open the copy anew in
 * between.
 */
#include "auxfiles/accuracysummary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/runcontrol.hpp"
#include "tables/worktables.hpp"

namespace {

using services::ErrMsg;
using namespace auxfiles;

class AccuracySummaryTest : public harray::testing::HaFixture {
protected:
    // Type "v" selects the variable table and any other text the data table. The kind letter
    // decides the long name on the file: '1' gives "Variable Accuracy Summary", 'o' the same with
    // "Overall" in front. Pass at most 5 lines, the number asked of pqacsall.
    void fill(std::string_view type, const std::vector<std::string>& lines, char kind)
    {
        ErrMsg err;
        tables::pqacsall(type, 5, err);
        tables::Zvaccsum& s = tables::zvaccsum();
        auto& target = type == "v" ? s.varAccSumStrings : s.dataAccSumStrings;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string l = lines[i];
            // Blank-padded to the 132 characters that strings() also reads with; a longer line
            // would be cut.
            l.resize(132, ' ');
            // The table counts from 1, so lines[0] goes to element 1.
            target(static_cast<std::int64_t>(i + 1)) = l;
        }
        if (type == "v") {
            s.numVarSumStrings = static_cast<std::int32_t>(lines.size());
            s.varAccSumType = kind;
        } else {
            s.numDataSumStrings = static_cast<std::int32_t>(lines.size());
            s.dataAccSumType = kind;
        }
    }
    // Gives back the lines without trailing blanks, cut to the n that getcvn reports. Width is the
    // element length on the file, not 132: "abc" and "abcdef" give 6.
    std::vector<std::string> strings(int unit, std::string_view header, std::int32_t& width, std::string& longName)
    {
        std::vector<std::string> out(5, std::string(132, ' '));
        std::int32_t n = 0;
        ErrMsg err;
        longName = services::blanks(70);
        harray::getcvn(unit, header, out, 132, 1, n, width, longName, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        out.resize(static_cast<std::size_t>(n));
        for (std::string& s : out) s = std::string(services::trimmedView(s));
        return out;
    }
};

TEST_F(AccuracySummaryTest, WritesBothSummariesAtTheWidthOfTheLongestLine)
{
    services::ErrMsg err;
    // A known setting is needed before the write, or the echo check after it would prove nothing.
    services::zvseha("on", err);
    fill("v", {"abc", "abcdef"}, '1');
    fill("d", {"x"}, 'o');
    zvwiacs("w", unit_, 0, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    std::string echo = services::blanks(5);
    services::zveha(echo, err);
    EXPECT_EQ(echo, "on   ");   // the setting comes back
    reopen();
    std::int32_t width = 0;
    std::string longName;
    EXPECT_EQ(strings(unit_, "ACSV", width, longName), (std::vector<std::string>{"abc", "abcdef"}));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(services::trimmedView(longName), "Variable Accuracy Summary");
    EXPECT_EQ(strings(unit_, "ACSD", width, longName), (std::vector<std::string>{"x"}));
    EXPECT_EQ(services::trimmedView(longName), "Overall Updated Data Accuracy Summary");
}

TEST_F(AccuracySummaryTest, NothingToWriteLeavesTheFileAsItWas)
{
    ErrMsg err;
    zvwiacs("w", unit_, 0, err);
    fill("v", {"abc"}, '1');
    zvwiacs("i", 0, 0, err);   // emptied: nothing written even though lines were filled
    zvwiacs("w", unit_, 0, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    // Covers both "w" calls: a header written by either one would show up here.
    EXPECT_TRUE(finish().empty());
}

TEST_F(AccuracySummaryTest, CopyTakesWhatIsThere)
{
    ErrMsg err;
    fill("v", {"line one", "two"}, 'o');
    zvwiacs("w", unit_, 0, err);
    reopen();
    const int target = harray::testing::openUnit(tempPath("copy.har"), true);
    // With "rw" the target unit comes first and the source unit second.
    zvwiacs("rw", target, unit_, err);   // ACSV copied, ACSD passed over
    ASSERT_TRUE(err.blank()) << err.trimmed();
    harray::testing::closeUnit(target);
    const int check = harray::testing::openUnit(tempPath("copy.har"), false);
    std::int32_t width = 0;
    std::string longName;
    EXPECT_EQ(strings(check, "ACSV", width, longName), (std::vector<std::string>{"line one", "two"}));
    EXPECT_EQ(services::trimmedView(longName), "Overall Variable Accuracy Summary");
    harray::testing::closeUnit(check);

    // Neither header on the source: nothing copied, success.
    const int empty = harray::testing::openUnit(tempPath("empty.har"), true);
    const int other = harray::testing::openUnit(tempPath("other.har"), true);
    zvwiacs("rw", other, empty, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
}

TEST_F(AccuracySummaryTest, UnexpectedLettersAreInternal)
{
    fill("v", {"abc"}, 'q');
    ErrMsg err;
    zvwiacs("w", unit_, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected VarAccSumType:q");
    // Cleared so that the next check cannot be met by the message left from this one.
    err.clear();
    // The variable kind goes back to a good letter, otherwise zvwiacs would stop there again and
    // not reach the data kind.
    fill("v", {"abc"}, '1');
    fill("d", {"abc"}, ' ');
    zvwiacs("w", unit_, 0, err);
    // The offending letter is a blank, which trimmed() drops, so the text ends at the colon.
    EXPECT_EQ(err.trimmed(), "E-Unexpected DataAccSumType:");
    err.clear();
    // The data kind is still the bad blank here, yet the message must be about the action.
    zvwiacs("copy", unit_, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION:copy");
}

}  // namespace
