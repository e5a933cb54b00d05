// Header lists, the duplicate-header report and the closing of new Header
// Array files under each duplicate-header policy.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/headerlist.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"

namespace harray {
namespace {

using services::IoStatus;

// Tests run against the unit_ and path_ of the base fixture. Several of them close unit_ and store
// a newly opened unit in it, so the helpers below act on whichever unit is current.
class HeaderList : public testing::HaReadFixture {
protected:
    // Each header gets the same one-value integer array, so headers differ in name only. One err
    // serves the whole loop and is checked once after it.
    void write(std::initializer_list<const char*> headers)
    {
        const std::vector<std::int32_t> one{1};
        ErrMsg err;
        for (const char* h : headers) putiv(unit_, h, one, 1, 1, 1, "one", err);
        ASSERT_OK(err);
    }
    // clnwhf takes no policy argument, so the choice has to be made here, before the close it
    // should govern.
    void policy(const char* letter)
    {
        std::string p = letter;
        std::string occurred = "n";
        ErrMsg err;
        services::zvdphs("s", p, occurred, 0, err);
        ASSERT_OK(err);
    }
    // This is a running count, so a test has to compare readings from before and after the step it
    // checks.
    std::int32_t warnings()
    {
        std::int32_t n = 0;
        services::zvwrn("hm", n);
        return n;
    }
    // Asks the file system, not the unit, so it still answers after the close has released the
    // unit.
    bool exists() { return std::filesystem::exists(path_); }
};

TEST_F(HeaderList, ListsHeadersInFileOrder)
{
    write({"ONE", "TWO"});
    std::vector<std::string> list(2, std::string(40, ' '));
    std::int32_t n = 0;
    ErrMsg err;
    // With 1 and an empty list the call only counts. The next call, with 0 and room for 2, fills
    // in the names.
    lsthd2(unit_, 1, 0, "MMHEAD", {}, n, err);
    EXPECT_EQ(n, 2);
    lsthd2(unit_, 0, 2, "MMHEAD", list, n, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(list[0]), "ONE");
    EXPECT_EQ(services::trimmed(list[1]), "TWO");
    // The list still has two entries. It is the 1 passed as its size, too small for the two
    // headers, that is refused.
    lsthd2(unit_, 0, 1, "MMHEAD", list, n, err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
    err.clear();
    // "ONE" and "TWO" would fit in 12 characters, yet entries of that width are refused before any
    // question of the names themselves.
    std::vector<std::string> shortEntries(2, std::string(12, ' '));
    lsthd2(unit_, 0, 2, "MMHEAD", shortEntries, n, err);
    EXPECT_EQ(err.trimmed(), "E-Strings in HEAD() array may be too short");
}

TEST_F(HeaderList, DuplicatesUnderEachPolicy)
{
    // The line is the extra sentence expected on the terminal, or null where none is looked for.
    // kept says whether the file must survive the close.
    struct Case {
        const char* policy;
        const char* message;
        const char* line;
        bool kept;
    };
    // d and k both end in an error and differ in the fate of the file. w and i give the same text
    // as a warning and keep it.
    const std::vector<Case> cases{
        {"d", "E-Duplicate headers", "This new Header Array file deleted because of the above errors.", false},
        {"k", "E-Duplicate headers", "This new Header Array file kept despite the above errors.", true},
        {"w", "W-Duplicate headers", nullptr, true},
        {"i", "W-Duplicate headers", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        testing::closeUnit(unit_);
        // The close at the end of the previous pass released the unit, so each policy starts again
        // on a new file.
        unit_ = testing::openUnit(path_, true);
        policy(c.policy);
        clearOutput();
        // Case does not count, so all three names form one group. That is why the warning count
        // below rises by 1 and not by 2 or 3.
        write({"ABCD", "abcd", "ABCD"});
        // Read after the writes, so that the difference belongs to the close alone.
        const std::int32_t before = warnings();
        ErrMsg err;
        clnwhf(unit_, "keep", err);
        EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        EXPECT_EQ(warnings(), before + 1);
        EXPECT_EQ(exists(), c.kept);
        EXPECT_TRUE(terminalHas("  %%WARNING.   This Header Array file contains two or more")) << terminalText();
        EXPECT_TRUE(terminalHas("        1                  ABCD")) << terminalText();
        EXPECT_TRUE(terminalHas("        2                  abcd"));
        EXPECT_TRUE(terminalHas("        3                  ABCD"));
        EXPECT_TRUE(terminalHas(" **** END OF WARNING about duplicate headers.  ********"));
        if (c.line != nullptr) {
            EXPECT_TRUE(terminalHas(std::string(" ") + c.line)) << terminalText();
        }
        EXPECT_EQ(services::unitFile(unit_), nullptr);
    }
}

// A new file is not read back at its close: the headers come from what
// was written.  Bytes changed behind the unit's back (a second header made
// equal to the first) are therefore not seen; the run's state is left as
// the walk over the file leaves it.
TEST_F(HeaderList, TheCloseOfANewFileTakesTheHeadersWritten)
{
    write({"ONE", "TWO"});
    IoStatus st;
    // The header bytes must have reached the file before a second stream opens it, or the search
    // for "TWO " could miss them.
    ASSERT_TRUE(services::unitFile(unit_)->flush(st));
    {
        // The block ends the stream's life, which writes out its buffer before clnwhf runs.
        std::fstream raw(path_, std::ios::in | std::ios::out | std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        // The trailing blank is part of the four-character header. Four bytes replace four, so the
        // record lengths around them stay right.
        const auto at = bytes.find("TWO ");
        ASSERT_NE(at, std::string::npos);
        raw.seekp(static_cast<std::streamoff>(at));
        raw.write("ONE ", 4);
    }
    // A marker that the close must replace: the blanks expected below then show that the close set
    // the field, not that it was blank all along.
    services::zvbas1().tfilpb = "XXXX";
    ErrMsg err;
    clnwhf(unit_, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(terminal().empty()) << terminalText();
    EXPECT_EQ(services::zvbas1().tfilpb, "    ");
    EXPECT_EQ(services::trimmed(services::zvbas1().iomsgstring), services::ioStatusOf(services::kEndOfFile).message);
}

// The close finds the duplicates a walk over the file finds: the file is
// walked where it holds bytes not written through the writers since it
// was empty, or headers written are gone again; version-2 headers count
// whole.
TEST_F(HeaderList, TheCloseFindsWhatTheWalkFinds)
{
    // make runs on a new, empty unit and may put another one in unit_, as the first case does. The
    // close under test comes after it.
    struct Case {
        const char* name;
        std::function<void()> make;
        bool duplicates;
    };
    const std::vector<Case> cases{
        // Written on at the end of a file with a header already.
        {"appended",
         [this] {
             write({"ONE"});
             ErrMsg err;
             clnwhf(unit_, "keep", err);
             unit_ = testing::openUnit(path_, false);
             IoStatus st;
             // A reopened file stands at its start, so without the seek this write would replace
             // "ONE" instead of following it.
             ASSERT_TRUE(services::unitFile(unit_)->seek(services::unitFile(unit_)->size(), st));
             write({"one"});
         },
         true},
        // Rewound and written again: the first headers are cut off.
        {"rewritten",
         [this] {
             write({"ONE", "TWO"});
             IoStatus st;
             // Only the last "TWO" is left on the file. A plain list of everything written would
             // hold ONE, TWO, TWO and report a duplicate that is not there.
             ASSERT_TRUE(services::unitFile(unit_)->rewind(st));
             write({"TWO"});
         },
         false},
        // Version-2 headers are compared whole: equal in their first four
        // characters only, they are no duplicates.
        {"long headers",
         [this] {
             // The loop does not set this back, so a case placed after this one would also write
             // version-2 headers.
             services::zvbas1().writehav2char = 'y';
             const std::vector<std::int32_t> one{1};
             ErrMsg err;
             for (const char* h : {"ABCDEFGH", "ABCDxyz", "abcdefgh"}) putiv(unit_, h, one, 1, 1, 1, "one", err);
             ASSERT_OK(err);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::closeUnit(unit_);
        std::filesystem::remove(path_);
        unit_ = testing::openUnit(path_, true);
        policy("w");
        c.make();
        // The appended case has already closed a unit once inside make; only the output of the
        // last close is to be checked.
        clearOutput();
        ErrMsg err;
        clnwhf(unit_, "keep", err);
        EXPECT_EQ(err.trimmed(), c.duplicates ? "W-Duplicate headers" : "") << terminalText();
        if (std::string(c.name) == "long headers") {
            EXPECT_TRUE(terminalHas("        1                  ABCDEFGH")) << terminalText();
            EXPECT_TRUE(terminalHas("        3                  abcdefgh"));
            EXPECT_FALSE(terminalHas("ABCDxyz"));
        }
    }
}

TEST_F(HeaderList, TwoGroupsInOneWarning)
{
    std::vector<std::string> list{"AB", "CD", "ab", "CD"};
    // Starts at 1 so that the 0 expected afterwards must come from duphd.
    std::int32_t none = 1;
    ErrMsg err;
    duphd(4, list, none, err);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(err.trimmed(), "W-Duplicate headers");
    const std::string t = terminalText();
    const auto first = t.find("Below are details");
    // Starting one character past the first match finds the second group's section; the third
    // search shows there are just two.
    const auto second = t.find("Below are details", first + 1);
    ASSERT_NE(second, std::string::npos) << t;
    EXPECT_EQ(t.find("Below are details", second + 1), std::string::npos);
    EXPECT_EQ(t.find("%%WARNING"), t.rfind("%%WARNING"));
    // Positions 1 and 3, then 2 and 4.
    EXPECT_LT(t.find("       1      "), t.find("       3      "));
    EXPECT_LT(t.find("       3      "), second);
    EXPECT_GT(t.find("       4      "), second);
}

TEST_F(HeaderList, NoHeadersAndDeleteInCapitals)
{
    ErrMsg err;
    clnwhf(unit_, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(terminal().empty()) << terminalText();
    EXPECT_TRUE(exists());

    // The first close released the unit. The file it kept is still empty, so the two headers below
    // are its whole content.
    unit_ = testing::openUnit(path_, false);
    write({"SAME", "SAME"});
    // The two equal headers would be reported if the file were kept. As it is deleted, neither err
    // nor the terminal mentions them.
    clnwhf(unit_, "DELETE", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(exists());
    EXPECT_TRUE(terminal().empty()) << terminalText();
}

}  // namespace
}  // namespace harray
