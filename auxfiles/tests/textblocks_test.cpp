// Text blocks copied into and out of binary files of both write types.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/textblocks.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
using services::testing::Lines;
namespace hat = harray::testing;
using Bytes = hat::Bytes;

using auxfiles::testing::msg;

// Adds to the started run a full trip through zvdt4b and a view of the raw records, so the tests
// can check both the text that returns and the bytes in between.
class TextBlocksTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        services::zvsefo(0);
    }
    // The lines copied into a new binary file of the write type and back out
    // to a text file.
    Lines roundTrip(const Lines& lines, const std::string& type, std::int32_t& nlines, std::vector<Bytes>& records)
    {
        // The action names both direction and write type: "ttoha" and "hatot" for one type,
        // "tto4b" and "4btot" for the other.
        const std::string text = tempPath("in.cmf"), bin = tempPath("out.bin"), back = tempPath("back.txt");
        writeTextFile(text, lines);
        const int t = attachFile(text, services::FileStatus::Old, services::FileAction::Read);
        int b = hat::openUnit(bin, true, type == "ha");
        ErrMsg err;
        bool found = false;
        zvdt4b(type == "ha" ? "ttoha" : "tto4b", t, b, 0, "CMDF", found, nlines, err);
        EXPECT_FALSE(err.isError()) << err.text();
        // Closed before the bytes are read below, so that the records are complete on disk.
        hat::closeUnit(b);
        services::clfile(t, "keep", err);
        records = recordsOf(hat::readFile(bin));
        b = hat::openUnit(bin, false, type == "ha");
        const int o = attachFile(back, services::FileStatus::Replace, services::FileAction::Write);
        std::int32_t out = 0;
        zvdt4b(type == "ha" ? "hatot" : "4btot", o, b, 0, "CMDF", found, out, err);
        EXPECT_FALSE(err.isError()) << err.text();
        EXPECT_TRUE(found);
        // Reading back must report as many lines as writing did.
        EXPECT_EQ(out, nlines);
        hat::closeUnit(b);
        services::clfile(o, "keep", err);
        return readTextFile(back);
    }
    // Splits the file at its record marks: a 4-byte length, the data, and 4 more bytes after it. A
    // record of 12 bytes thus takes 20, which is the step to the next one.
    static std::vector<Bytes> recordsOf(const Bytes& b)
    {
        std::vector<Bytes> out;
        for (std::size_t i = 0; i + 4 <= b.size();) {
            // The length is stored lowest byte first. The top byte is widened before the shift, so
            // that its high bit cannot turn into a sign.
            const std::size_t n = b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<std::size_t>(b[i + 3]) << 24);
            out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(i + 4), b.begin() + static_cast<std::ptrdiff_t>(i + 4 + n));
            i += n + 8;
        }
        return out;
    }
};

TEST_F(TextBlocksTest, CommandFileInBothWriteTypes)
{
    // The last line is the longest, 36 + 4 = 40 characters, and sets the line length expected
    // below.
    const Lines cmf{"method = euler ;", "", std::string(36, 'x') + " ; !"};
    for (const std::string type : {"4b", "ha"}) {
        std::int32_t n = 0;
        std::vector<Bytes> records;
        const Lines back = roundTrip(cmf, type, n, records);
        EXPECT_EQ(n, 3);
        // The empty line returns as a single blank.
        EXPECT_EQ(back, (Lines{"method = euler ;", " ", std::string(36, 'x') + " ; !"})) << type;
        if (type == "4b") {
            // The tag, the sizes and one record for each of the three lines.
            ASSERT_EQ(records.size(), 5u);
            EXPECT_EQ(std::string(records[0].begin(), records[0].end()), "CMDF");
            // Four blanks, then 3 lines and length 40, as integers with the lowest byte first.
            EXPECT_EQ(records[1], (Bytes{' ', ' ', ' ', ' ', 3, 0, 0, 0, 40, 0, 0, 0}));
            // Four leading characters and the 40 of the line.
            EXPECT_EQ(records[2].size(), 44u);
        } else {
            // One 1C header of 3 strings of length 40 under the Command file's name.
            const std::string dataType(records[1].begin() + 4, records[1].begin() + 6);
            EXPECT_EQ(dataType, "1C");
            // The 25 characters of the description start at byte 10, after the four leading
            // characters, the type and four more.
            EXPECT_EQ(std::string(records[1].begin() + 10, records[1].begin() + 35), "Lines of the Command file");
        }
    }
}

TEST_F(TextBlocksTest, LongLinesBlankFilesAndRefusals)
{
    std::int32_t n = 0;
    std::vector<Bytes> records;
    const Lines back = roundTrip({std::string(300, 'y')}, "4b", n, records);
    // Of 300 characters 256 come back; the rest is cut without an error.
    EXPECT_EQ(back, (Lines{std::string(256, 'y')}));
    roundTrip({"", "   "}, "4b", n, records);
    // Two lines without text still get a line length of 1, not 0.
    EXPECT_EQ(records[1], (Bytes{' ', ' ', ' ', ' ', 2, 0, 0, 0, 1, 0, 0, 0}));

    struct Case {
        std::string action, header;
        std::int32_t recl;
        std::string message;
    };
    // The units are 0 because each call must be refused for its arguments: an unknown action, a
    // line length of 300, and a header name of five characters.
    for (const Case& c : {Case{"ttoxx", "CMDF", 0, "E-Unexpected ACTION: ttoxx"},
                          Case{"dto4b", "CMDF", 300, "E-MMLINE is too small"},
                          Case{"tto4b", "CMDF5", 0, "E-HEADER problem"}}) {
        ErrMsg err;
        bool found = false;
        std::int32_t lines = 0;
        zvdt4b(c.action, 0, 0, c.recl, c.header, found, lines, err);
        EXPECT_EQ(msg(err), c.message) << c.action;
    }
    // A block that is not there is no error.
    const std::string bin = tempPath("empty.bin");
    int b = hat::openUnit(bin, true);
    ErrMsg err;
    std::string type = "ha";
    // Only the write type is written, so the file is valid but holds no block.
    harray::zvflwt("wr", b, type, err);
    hat::closeUnit(b);
    b = hat::openUnit(bin, false);
    // Starts as true, so that the check below proves the call sets it to false.
    bool found = true;
    std::int32_t lines = 0;
    zvdt4b("hatot", 0, b, 0, "QBFL", found, lines, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_FALSE(found);
    // Set again, or the second check would pass on the result of the first call.
    found = true;
    zvdt4b("4btot", 0, b, 0, "QBFL", found, lines, err);
    EXPECT_FALSE(found);
    hat::closeUnit(b);
}

}  // namespace
