/*
 * Checks how unit numbers are handed out, described, marked and given back, and what happens to a
 * file still connected to a unit. Requests are action words passed to zvunit, or to zvuni2 when a
 * text goes in or comes out, and the same int argument carries the unit in and the result back.
 * The state sits in the shared table zvbas1().units, which the tests also read directly. The
 * fixture runs "begin" before each test, so the first unit is 51. The later tests open real files,
 * to see when they are kept, deleted or reported on "end".
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

class Units : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        zvrun().flag(19) = 'n';   // terminal lines to standard output only
        zvrun().flag(21) = 'n';   // not stopping
        ErrMsg err;
        int u = 0;
        zvunit("begin", u, err);
        EXPECT_TRUE(err.blank());
    }

    // A failed request is a non-fatal failure here, so the caller goes on with whatever is in u.
    // That is the 0 it started with if "new" left it alone, as it does when the units run out.
    int newUnit(std::string_view desc = "")
    {
        ErrMsg err;
        int u = 0;
        zvuni2("new", u, desc, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        return u;
    }

    void endUnit(int u)
    {
        ErrMsg err;
        zvunit("end", u, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
    }

    // The argument goes in as the unit number and comes back as the width, so a copy is passed and
    // the caller keeps its unit.
    int width(int u)
    {
        ErrMsg err;
        int w = u;
        zvunit("width", w, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        return w;
    }

    // Terminal lines with trailing blanks removed.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const auto& l : terminal()) {
            std::string s = l;
            while (!s.empty() && s.back() == ' ') s.pop_back();
            out.push_back(s);
        }
        return out;
    }

    // The whole line must match, leading blanks included; only trailing blanks are dropped first.
    bool shownLine(const std::string& line) const
    {
        for (const auto& l : shown())
            if (l == line) return true;
        return false;
    }

    // A snapshot of which units are in use, so that a test can show that a failed call changed
    // none of them.
    std::vector<int> allocMarks() const
    {
        std::vector<int> marks;
        for (const auto& e : zvbas1().units) marks.push_back(e.alloc);
        return marks;
    }
};

TEST_F(Units, TheLowestFreeUnitIsHandedOut)
{
    EXPECT_EQ(newUnit(), 51);
    EXPECT_EQ(newUnit(), 52);
    EXPECT_EQ(newUnit(), 53);
    endUnit(52);
    // 52 was given back and is lower than 54, so it goes out again first; after that the numbering
    // goes on at 54.
    EXPECT_EQ(newUnit(), 52);
    EXPECT_EQ(newUnit(), 54);
    // A unit sits at its number minus 51, so 52 has index 1. It was used before, and these are the
    // values a unit has when it is handed out.
    const UnitEntry& e = zvbas1().units[1];   // unit 52
    EXPECT_EQ(e.number, 52);
    EXPECT_EQ(e.alloc, 1);
    EXPECT_EQ(e.width, 80);
    EXPECT_EQ(e.tempCopy, 'n');
    EXPECT_EQ(e.haFile, 0);
}

TEST_F(Units, RunningOutOfUnitsIsAnOrdinaryErrorThatChangesNothing)
{
    // The loop takes the whole table, in rising order from the first unit.
    for (int k = 0; k < kUnitCount; ++k) EXPECT_EQ(newUnit(), kFirstUnit + k);
    const auto before = allocMarks();
    ErrMsg err;
    int u = -7;
    zvunit("new", u, err);
    EXPECT_EQ(err.trimmed(), "E - No unit numbers left");
    // The argument keeps its -7, so a caller must look at the message and not at the number.
    EXPECT_EQ(u, -7);
    EXPECT_EQ(allocMarks(), before);
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(Units, EndOfAnUnknownUnitFailsButEndOfAFreeUnitDoesNot)
{
    ErrMsg err;
    int u = 300;
    zvunit("end", u, err);
    EXPECT_EQ(err.trimmed(), "E - LUNIT does not exist");
    ErrMsg err2;
    // 50 is just below the first unit, and 300 above is past the last one; both are unknown to the
    // table.
    u = 50;
    zvunit("width", u, err2);
    EXPECT_EQ(err2.trimmed(), "E - LUNIT does not exist");
    endUnit(120);   // free, in range
    // 120 - 51 = 69. The unit was never handed out, and giving it back leaves it free without a
    // message.
    EXPECT_EQ(zvbas1().units[69].alloc, 0);
}

TEST_F(Units, WidthActions)
{
    const int u = newUnit();
    struct Case {
        const char* action;
        int width;
    };
    // Widths above 999 are cut to 999 without an error, and 0 is accepted. The action may be in
    // capitals and end in blanks.
    for (const Case& c : {Case{"w132", 132}, Case{"w1500", 999}, Case{"w1000", 999}, Case{"w999", 999},
                          Case{"w0", 0}, Case{"W90  ", 90}}) {
        SCOPED_TRACE(c.action);
        ErrMsg err;
        int v = u;
        zvunit(c.action, v, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(v, u);   // a "w" action leaves the unit argument alone
        EXPECT_EQ(width(u), c.width);
    }
    ErrMsg err;
    int v = u;
    zvunit("w1x", v, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.trimmed(), "E-Character is not a digit");
    // The bad action changed nothing: 90 is the width set by the last good case.
    EXPECT_EQ(width(u), 90);
    // A unit handed out again starts at 80.
    endUnit(u);
    EXPECT_EQ(newUnit(), u);
    EXPECT_EQ(width(u), 80);
}

TEST_F(Units, DescriptionsAreSixCharacters)
{
    const int a = newUnit("ABCD");
    // Six characters are kept: "ABCD" is filled up with blanks and "LONGNAME" is cut to "LONGNA".
    const int b = newUnit("LONGNAME");
    EXPECT_EQ(zvbas1().units[static_cast<std::size_t>(a - 51)].desc, "ABCD  ");
    ErrMsg err;
    // The length of the caller's text decides what comes back: ten places get the description and
    // more blanks, three get its first three letters.
    std::string ten = blanks(10);
    int u = a;
    zvuni2("desc", u, ten, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(ten, "ABCD      ");
    std::string three = blanks(3);
    u = b;
    zvuni2("desc", u, three, err);
    EXPECT_EQ(three, "LON");
    u = b;
    std::string six = blanks(6);
    zvuni2("desc", u, six, err);
    EXPECT_EQ(six, "LONGNA");
}

TEST_F(Units, TheFrontEndRefusesTheDescriptionActions)
{
    const int u0 = newUnit();
    // These actions read or change what zvuni2 keeps for a unit, and zvuni2 accepts them; zvunit
    // has no text argument to go with them.
    for (const char* action : {"desc", "tempcopy", "nottempc", "tempc?"}) {
        SCOPED_TRACE(action);
        // The internal error mark stays up once raised. Without the reset, the second action would
        // pass its last check on the mark of the first. The output flag is set again afterwards.
        resetRunContext();
        zvrun().flag(19) = 'n';
        ErrMsg err;
        int u = u0;
        zvunit(action, u, err);
        EXPECT_EQ(err.trimmed(), std::string("E-Unexpected ACTION:ZVUNIT") + action);
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(Units, InvalidAndUnknownActions)
{
    const int u0 = newUnit();
    ErrMsg err;
    int u = u0;
    // "w?" is refused as a bad action and raises the internal error mark, while the unknown word
    // "frob" further down gives a message and leaves the mark down.
    zvuni2("w?", u, std::string_view{}, err);
    EXPECT_EQ(err.trimmed(), "E - bad ZVUNIT action (w?)");
    EXPECT_TRUE(shownLine("  ZVUNI2 called with invalid action = (w?)"));
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    resetRunContext();
    zvrun().flag(19) = 'n';
    ErrMsg err2;
    u = 0;
    // The reset came after SetUp had run "begin", so it is run again before a unit is asked for.
    zvunit("begin", u, err2);
    u = newUnit();
    zvunit("frob", u, err2);
    EXPECT_EQ(err2.trimmed(), "E - Unexpected Action - frob");
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(Units, TemporaryCopyMark)
{
    const int u0 = newUnit("CONV");
    ErrMsg err;
    // The answer is a single character: "y" or "n", and "z" for a unit that is not handed out.
    std::string answer = blanks(1);
    int u = u0;
    zvuni2("tempc?", u, answer, err);
    EXPECT_EQ(answer, "n");
    zvuni2("tempcopy", u, answer, err);
    zvuni2("tempc?", u, answer, err);
    EXPECT_EQ(answer, "y");
    zvuni2("nottempc", u, answer, err);
    zvuni2("tempc?", u, answer, err);
    EXPECT_EQ(answer, "n");
    EXPECT_TRUE(err.blank());

    // A unit not handed out has no mark to read.
    endUnit(u0);
    clearOutput();
    u = u0;
    zvuni2("tempc?", u, answer, err);
    EXPECT_EQ(answer, "z");
    EXPECT_EQ(err.trimmed(), "E-Unexpected value \"?\" in IsTempCopyOpen array");
    // The description is still there after "end", so the line can name the unit's last user.
    EXPECT_TRUE(shownLine(" ZVUNI2. ACTION=tempc?. UNIT=    51. UNDESC=CONV"));
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
}

TEST_F(Units, HeaderArrayMark)
{
    const int u = newUnit();
    ErrMsg err;
    int mark = -1;
    getzvishafile(u, mark, err);
    EXPECT_EQ(mark, 0);
    setzvishafile(u, 1, err);
    getzvishafile(u, mark, err);
    EXPECT_EQ(mark, 1);
    EXPECT_TRUE(err.blank());
    endUnit(u);
    // "end" takes the mark away, so the next user of unit 51, at index 0, does not inherit it.
    EXPECT_EQ(zvbas1().units[0].haFile, 0);

    // The start value 5 shows that the mark is set to 0 even when the call fails because the unit
    // is free.
    mark = 5;
    getzvishafile(u, mark, err);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(err.trimmed(), "E-Unit not allocated");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    ErrMsg err2;
    setzvishafile(400, 1, err2);
    EXPECT_EQ(err2.trimmed(), "E-Unit not allocated");
}

TEST_F(Units, FlatunTellsWhetherAFileIsConnected)
{
    const int u = newUnit("DATA");
    ErrMsg err;
    int connected = -1;
    // With 0 as the second argument the call only asks: no file gives connected 0, with no message
    // and no terminal line. With 1 the same state is an error.
    zvflatun(u, 0, "internal", connected, err);
    EXPECT_EQ(connected, 0);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    zvflatun(u, 1, "internal", connected, err);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(err.trimmed(), "E-No file connected to unit");
    EXPECT_TRUE(shownLine("  [ %% There is no file connected to unit     51]"));
    EXPECT_TRUE(shownLine("   [Unit is DATA  ]"));
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    // With an error already held: the other line, the message untouched.
    clearOutput();
    ErrMsg held("E-Earlier problem");
    zvflatun(u, 1, "internal", connected, held);
    EXPECT_EQ(held.trimmed(), "E-Earlier problem");
    EXPECT_TRUE(shownLine("  [ZVFLATUN. %% There is no file connected to unit     51]"));

    // While the run is stopping, likewise.
    clearOutput();
    // Flag 21 set to "y" means that the run is stopping; then the line is shown but no new error
    // is made.
    zvrun().flag(21) = 'y';
    ErrMsg quiet;
    zvflatun(u, 1, "internal", connected, quiet);
    EXPECT_TRUE(quiet.blank());
    EXPECT_TRUE(shownLine("  [ZVFLATUN. %% There is no file connected to unit     51]"));
    zvrun().flag(21) = 'n';

    // Connected.
    OpenRequest request;
    request.path = tempDir() + "/data.txt";
    request.form = FileForm::Formatted;
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(u, request, st)) << st.message;
    ErrMsg ok;
    zvflatun(u, 1, "internal", connected, ok);
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(ok.blank());
}

TEST_F(Units, TunShowsTheDescriptionAndTheFileName)
{
    const int u = newUnit("HAR");
    OpenRequest request;
    request.path = tempDir() + "/x.har";
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(u, request, st));
    clearOutput();
    zvtun(u);
    // The description is shown at its full six characters, then comes the path, and the last line
    // is blank.
    EXPECT_EQ(shown(), (std::vector<std::string>{"   [Unit is HAR   ]", "   File is: " + request.path, ""}));

    // No description and no file: nothing to tell.
    const int v = newUnit();
    clearOutput();
    zvtun(v);
    EXPECT_TRUE(terminal().empty());
}

TEST_F(Units, GivingBackAUnitWithItsFileStillOpenKeepsTheDataAndFreesTheUnit)
{
    const int u = newUnit();
    OpenRequest request;
    request.path = tempDir() + "/left.bin";
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(u, request, st));
    // Ten bytes are written so that the file has content when the unit is given back without
    // closing it first.
    ASSERT_TRUE(unitFile(u)->writeRecord(std::vector<std::byte>(10, std::byte{1}), st));
    endUnit(u);
    EXPECT_EQ(unitFile(u), nullptr);
    EXPECT_EQ(unitOfOpenFile(request.path), 0);
    EXPECT_TRUE(fileExists(request.path));

    // A temporary converted copy is deleted instead.
    const int w = newUnit();
    request.path = tempDir() + "/copy.tmg";
    ASSERT_TRUE(openUnit(w, request, st));
    ErrMsg err;
    int x = w;
    std::string none = blanks(1);
    // The mark is set while the file is open, and it decides what "end" does: the file above was
    // kept, this one is removed. The text argument is not used for an answer here.
    zvuni2("tempcopy", x, none, err);
    endUnit(w);
    EXPECT_FALSE(fileExists(request.path));
}

// Lines the disk refuses when a unit is given back with its file still
// open are reported, not lost in silence; the unit is free all the same.
TEST_F(Units, GivingBackAUnitWhoseFileCannotBeClosedReportsIt)
{
    if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const int u = newUnit();
    OpenRequest request;
    // On Linux this device can be opened, but writing to it fails as on a full disk. The hundred
    // short lines are still accepted, which means they are held back, so the failure comes out
    // when "end" closes the file.
    request.path = "/dev/full";
    request.status = FileStatus::Old;
    request.form = FileForm::Formatted;
    request.action = FileAction::Write;
    IoStatus st;
    ASSERT_TRUE(openUnit(u, request, st));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(unitFile(u)->writeLine("a line the disk will refuse", st));
    ErrMsg err;
    int x = u;
    zvunit("end", x, err);
    EXPECT_EQ(err.trimmed(), "E-WRITE ERROR");
    EXPECT_TRUE(terminalHas("  ** ERROR during write to unit number")) << terminalText();
    EXPECT_EQ(unitFile(u), nullptr);
    // The lowest free unit is handed out first, so getting the same number again proves that the
    // failed close did not keep it in use.
    EXPECT_EQ(newUnit(), u);
}

}  // namespace
}  // namespace services
