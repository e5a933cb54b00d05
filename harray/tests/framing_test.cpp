// Framing of model-description files: the write type and blank-count
// headers, the time/date stamps on binary and text files, and the history
// header, against hand-built bytes and a golden file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"

namespace {

using namespace harray;
namespace hat = harray::testing;
using harray::testing::Bytes;
using harray::testing::FileBytes;
using services::ErrMsg;

// Gives an empty string when there is no error, so an expectation on a message fails plainly if
// the call under test succeeded.
std::string msg(const ErrMsg& err) { return err.isError() ? std::string(services::trimmedView(err.text())) : ""; }

// Padded to 40 characters because wrtmdt checks the length: the five characters of "short" are
// refused in the Refusals test.
const std::string kStamp = services::padded("10:15:00 17 DEC 2026", 40);

class Framing : public harray::testing::HaFixture {};

TEST_F(Framing, HeadersOfANewSolutionFileMatchTheLayout)
{
    // One ErrMsg goes through the four writes and is asserted on once, after the last of them.
    ErrMsg err;
    wrtmdt(unit_, "unformatted", kStamp, "XXTD", "Time and date this file was created", err);
    std::string type = "ha";
    zvflwt("wr", unit_, type, err);
    std::int32_t blanks = 4;
    zvflnb("wr", unit_, blanks, err);
    // The third line is blank. wrhist is told that there are 3 lines and that 2 are in use, so the
    // expected XXHS array has dimensions {2, 60} and ends with "second".
    const std::vector<std::string> history{services::padded("first line", 60), services::padded("second", 60),
                                           std::string(60, ' ')};
    wrhist(unit_, 3, history, 2, err);
    ASSERT_FALSE(err.isError()) << err.text();

    FileBytes want;
    hat::addV1Header(want, "XXTD", "1C", "FULL", "Time and date this file was created", {1, 40});
    hat::addStrings(want, {kStamp}, 40, 4999);
    hat::addV1Header(want, "XXWT", "1C", "FULL", "How this file is written - ha or 4b", {1, 2});
    hat::addStrings(want, {"ha"}, 2, 4999);
    hat::addV1Header(want, "XXNB", "2I", "FULL", "How many blanks before each non-header record on this file",
                         {1, 1});
    const std::vector<std::int32_t> four{4};
    // The 1 by 1 matrix is of type "2I", so its single value 4 goes in through the integer pointer
    // and the other pointer stays null.
    hat::addMatrixOneRecord(want, 1, 1, nullptr, &four);
    hat::addV1Header(want, "XXHS", "1C", "FULL", "HISTORY OF THIS HEADER ARRAY FILE", {2, 60});
    hat::addStrings(want, {history[0], history[1]}, 60, 4999);
    const Bytes got = finish();
    EXPECT_EQ(got, want.bytes());
    const std::string gp = hat::goldenPath("framing_ha.bin");
    // The golden file is renewed from the hand-built bytes, not from what the writers produced, so
    // renewing it cannot turn a writer's mistake into the expected result.
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) hat::writeFile(gp, want.bytes());
    EXPECT_EQ(got, hat::readFile(gp));

    // Read back, each reader from wherever the last one left the file.
    unit_ = hat::openUnit(path_, false);
    ASSERT_NE(unit_, 0);
    std::string readType(2, ' ');
    zvflwt("rd", unit_, readType, err);
    EXPECT_EQ(readType, "ha");
    std::int32_t nb = 0;
    zvflnb("rd", unit_, nb, err);
    EXPECT_EQ(nb, 4);
    bool found = false;
    std::string stamp(40, ' ');
    std::string longName(70, ' ');
    // The stamp is the first array in the file but is read last, which shows that the arrays need
    // not be read in the order they were written.
    rdtmdt(unit_, "unformatted", "XXTD", found, stamp, longName, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(found);
    EXPECT_EQ(stamp, kStamp);
    EXPECT_EQ(services::trimmed(longName), "Time and date this file was created");
}

// A "4b" file: labelled records whose data records begin with 4 blanks.
Bytes labelledFile(const std::vector<std::string>& labels, bool withWriteType)
{
    // Each label adds two records: the four-character label itself, then a data record of four
    // blanks and four integers, 20 bytes long.
    FileBytes f;
    for (const auto& label : labels) {
        f.add(hat::Body().text(label, 4));
        f.add(hat::Body().blanks4().i32(1).i32(1).i32(1).i32(7));
    }
    if (withWriteType) {
        hat::addV1Header(f, "XXWT", "1C", "FULL", "How this file is written - ha or 4b", {1, 2});
        hat::addStrings(f, {"ha"}, 2, 4999);
    }
    return f.bytes();
}

TEST_F(Framing, WriteTypeOnlyAmongTheFirstSixLabelledRecords)
{
    struct Case {
        std::vector<std::string> before;
        bool withWriteType;
        std::string type;
    };
    // Data records (first four characters blank) do not count; the header
    // record of "XXWT" is the sixth labelled record in the second case.
    const std::vector<Case> cases = {
        {{}, true, "ha"},
        {{"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"}, true, "ha"},
        {{"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF"}, true, "4b"},
        {{"AAAA"}, false, "4b"},
    };
    for (const auto& c : cases) {
        // The unit is closed before its path is overwritten with the next case, and the new
        // contents are then opened afresh.
        hat::closeUnit(unit_);
        hat::writeFile(path_, labelledFile(c.before, c.withWriteType));
        unit_ = hat::openUnit(path_, false, false);
        ASSERT_NE(unit_, 0);
        ErrMsg err;
        // Four characters for a two-character answer: the reader must blank the rest, so "ha"
        // comes back as "ha  " and a leftover '?' would show.
        std::string type(4, '?');
        zvflwt("rd", unit_, type, err);
        ASSERT_FALSE(err.isError()) << err.text();
        // The number of labels placed before XXWT is added to a failure message to tell which case
        // it was.
        EXPECT_EQ(type, c.type + "  ") << c.before.size();
        // Rewound, found or not: the first record is read again.
        std::vector<std::byte> body;
        services::IoStatus st;
        ASSERT_TRUE(services::unitFile(unit_)->readRecord(body, st));
        // Four bytes is the size of a label record. A data record here has 20, so the size tells
        // that reading restarted at the first record and not further on.
        EXPECT_EQ(body.size(), 4u);
        std::int32_t nb = 0;
        // None of these files holds an XXNB array, so 4 is what the reader supplies when the count
        // is absent. Starting from 0 makes that visible.
        zvflnb("rd", unit_, nb, err);
        EXPECT_EQ(nb, 4);
    }
}

TEST_F(Framing, Refusals)
{
    // Every refusal gets its own ErrMsg, so a message cannot be one left over from an earlier
    // call.
    ErrMsg err;
    std::string bad = "hx";
    zvflwt("wr", unit_, bad, err);
    EXPECT_EQ(msg(err), "E-Unexpected WriteType:hx");
    ErrMsg e2;
    // Both the action and the type are bad here. The message names the action, so that complaint
    // takes precedence over the one about the type.
    zvflwt("xx", unit_, bad, e2);
    EXPECT_EQ(msg(e2), "E-Unexpected ACTION:xx");
    ErrMsg e3;
    std::int32_t nb = 4;
    zvflnb("rw", unit_, nb, e3);
    EXPECT_EQ(msg(e3), "E-Unexpected ACTION:rw");
    ErrMsg e4;
    wrtmdt(unit_, "unformatted", "short", "XXTD", "x", e4);
    EXPECT_EQ(msg(e4), "E-Unexpected TMDATE length");
    ErrMsg e5;
    wrtmdt(unit_, "direct", kStamp, "XXTD", "x", e5);
    EXPECT_EQ(msg(e5), "E-Unexpected FILTYP");
    ErrMsg e6;
    // History lines are 60 characters wide in the file, so one of 80 is refused.
    const std::vector<std::string> wide(1, std::string(80, 'h'));
    wrhist(unit_, 1, wide, 1, e6);
    EXPECT_EQ(msg(e6), "E-UNEXPECTED LENGTH OF HISTORY RECORDS");
    // The bad write type was written before it was refused.
    reopen();
    ErrMsg e7;
    std::string type(2, ' ');
    // Reading applies the same check as writing: "hx" comes back from the file and is refused with
    // the same message.
    zvflwt("rd", unit_, type, e7);
    EXPECT_EQ(msg(e7), "E-Unexpected WriteType:hx");
}

TEST_F(Framing, StampsAbsentAndOnTextFiles)
{
    ErrMsg err;
    std::string type = "4b";
    zvflwt("wr", unit_, type, err);
    reopen();
    bool found = true;
    std::string stamp(40, ' ');
    std::string longName(70, ' ');
    rdtmdt(unit_, "unformatted", "XXTT", found, stamp, longName, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_FALSE(found);
    EXPECT_EQ(stamp, "??" + std::string(38, ' '));
    EXPECT_EQ(longName, "?" + std::string(69, ' '));

    const std::string text = tempPath("stamps.txt");
    // On a text file the header has a line to itself and the stamp is the next line. Trailing
    // blanks after the header do not prevent a match.
    writeTextFile(text, {"first", "XXTD   ", kStamp, "last"});
    const int tu = attachFile(text, services::FileStatus::Old, services::FileAction::Read);
    ASSERT_NE(tu, 0);
    rdtmdt(tu, "formatted", "XXTD", found, stamp, longName, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(found);
    EXPECT_EQ(stamp, kStamp);
    rdtmdt(tu, "formatted", "XXTT", found, stamp, longName, err);
    EXPECT_FALSE(found);
    ErrMsg e2;
    rdtmdt(tu, "formatted", std::string(80, 'H'), found, stamp, longName, e2);
    EXPECT_EQ(msg(e2), "E-TEMPLN too short");

    const std::string out = tempPath("written.txt");
    const int wu = attachFile(out, services::FileStatus::New, services::FileAction::Write);
    ASSERT_NE(wu, 0);
    // The long name has no place in the text form: two lines are expected, the header and the
    // stamp.
    wrtmdt(wu, "formatted", kStamp, "XXTT", "unused", err);
    ASSERT_FALSE(err.isError()) << err.text();
    services::ErrMsg closeErr;
    // The unit is closed before the file is read back, so that what was written is complete on
    // disk.
    services::clfile(wu, "keep", closeErr);
    EXPECT_EQ(readTextFile(out), (services::testing::Lines{"XXTT", kStamp}));
}

}  // namespace
