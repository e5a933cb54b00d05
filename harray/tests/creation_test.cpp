// Creation records of every file kind: written, read back, reported, the
// older short record, and the reading done when an existing file is opened.
#include <gtest/gtest.h>

#include "harray/creation.hpp"
#include "harray/install.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

// Checks that what wrcref stamps on a file comes back through rcrepw, both as lines on the
// terminal and as a position in the file. The fixture pins the clock, and the tests then write a
// record through wrcref or lay out a file's bytes by hand to get older, incomplete or damaged
// ones. After a call of rcrepw two things count: the captured terminal text, and the record that
// nextRecord or readLine gets next, which shows whether the unit was rewound or left just past the
// creation record. The last test reaches the same reading through the opening of a file.
class Creation : public testing::HaReadFixture {
protected:
    void SetUp() override
    {
        HaReadFixture::SetUp();
        // The reports below depend on this moment: 14, 3, 9 must appear as 14:03:09, and 2011, 10,
        // 5 as 05-OCT-2011.
        setFixedClock({2011, 10, 5, 14, 3, 9, 0, true});
    }
    std::string nextRecord()
    {
        std::vector<std::byte> b;
        services::IoStatus st;
        (void)services::unitFile(unit_)->readRecord(b, st);
        // The string is built with the record's length, so zero bytes in binary records are kept.
        // A failed read gives a text that none of the expected records equals.
        return st.ok() ? std::string(reinterpret_cast<const char*>(b.data()), b.size()) : "<end>";
    }
    // A data record after the creation records.
    void dataRecord()
    {
        services::IoStatus st;
        // A named string gives a span of exactly four bytes; a span over the literal itself would
        // take in its terminating zero and write five.
        const std::string data = "DATA";
        (void)services::unitFile(unit_)->writeRecord(std::as_bytes(std::span(data)), st);
    }
};

TEST_F(Creation, HeaderArrayFileRoundTrip)
{
    ErrMsg err;
    wrcref(unit_, "Program korvane, test run", "HEADER", err);
    ASSERT_OK(err);
    reopen();
    std::string type(2, ' ');
    std::string longName(70, ' ');
    std::int32_t n = 0;
    std::int32_t w = 0;
    bool found = false;
    // XXCP holds the compiler: one string of width 6, with the descriptive text carried in the
    // long name of the header.
    fndarr(unit_, "XXCP", type, n, w, longName, found, err);
    ASSERT_TRUE(found);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(w, 6);
    // The long name fills a field of 70 characters, so the 57 of the constant are followed by 13
    // blanks that must be trimmed before comparing.
    EXPECT_EQ(services::trimmed(longName), kCompilerLongName);
    EXPECT_EQ(kCompilerLongName.size(), 57u);

    rcrepw(unit_, "header", 1, 0, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("  !  This file was created at 14:03:09 on 05-OCT-2011 by the program")) << terminalText();
    EXPECT_TRUE(terminalHas("  !    Program korvane, test run"));
    EXPECT_TRUE(terminalHas("  !    <VARNOCK  Release 11.0   October 2011>"));
    std::string compiler(8, ' ');
    services::zvccmp(compiler, err);
    // The compiler's name varies with the build, so the expected line is put together from what
    // zvccmp reports in this run.
    EXPECT_TRUE(terminalHas("  !  [The program which created this file was compiled with " + services::trimmed(compiler) +
                            ".]"))
        << terminalText();

    // Print switch 0: nothing read, nothing shown, the file rewound.
    clearOutput();
    rcrepw(unit_, "header", 0, 0, err);
    EXPECT_TRUE(terminal().empty());
    // The creation header XXCR is the first record of the file, so reading it here proves the unit
    // stands at the start.
    EXPECT_EQ(nextRecord().substr(0, 4), "XXCR");
}

TEST_F(Creation, HeaderArrayFileWithoutDateAndCompiler)
{
    FileBytes f;
    // Two strings of 70 characters, program and release, with no time stamp among them and no XXCP
    // header after them.
    testing::addV1Header(f, "XXCR", "1C", "FULL", "CREATION INFORMATION", {2, 70});
    testing::addStrings(f, {"made by hand", "release x"}, 70, 10);
    useBytes(f);
    ErrMsg err;
    rcrepw(unit_, "header", 1, 0, err);
    ASSERT_OK(err);
    // Without a stamp the sentence keeps its frame: three blanks stand between "created" and "by"
    // where the time and date would be.
    EXPECT_TRUE(terminalHas("  !  This file was created   by the program")) << terminalText();
    EXPECT_TRUE(terminalHas("  !    made by hand"));
    EXPECT_FALSE(terminalHas("compiled with"));
}

TEST_F(Creation, UnformattedFilesCurrentAndOlderRecord)
{
    ErrMsg err;
    wrcref(unit_, "writer", "unformatted", err);
    dataRecord();
    ASSERT_OK(err);
    // The argument false opens the file as plain binary, not as a Header Array file.
    reopen(false);
    rcrepw(unit_, "unformatted", 0, 0, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminal().empty());
    // With print switch 0 the creation record is still read past, unlike the Header Array case,
    // which rewinds. A caller can therefore go straight on to its data.
    EXPECT_EQ(nextRecord(), "DATA");

    // The older record holds no time stamp.
    FileBytes f;
    f.add(Body().text("CREI"));
    f.add(Body().blanks4().text("old writer", 70).text("old release", 70));
    f.add(Body().text("DATA"));
    useBytes(f, false);
    rcrepw(unit_, "unformatted", 1, 0, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("  !  This file was created   by the program")) << terminalText();
    EXPECT_TRUE(terminalHas("  !    old writer"));
    EXPECT_EQ(nextRecord(), "DATA");

    // A record cut inside the texts is reported as an error.
    FileBytes cut;
    cut.add(Body().text("CREI"));
    // Only 60 characters follow the four blanks, where the complete older record above has two
    // texts of 70, 140 in all.
    cut.add(Body().blanks4().text("cut", 60));
    useBytes(cut, false);
    clearOutput();
    rcrepw(unit_, "unformatted", 1, 0, err);
    EXPECT_EQ(err.trimmed(), "E--ERROR READING CREATION INFORMATION");
    EXPECT_TRUE(terminalHas("     (FILE TYPE IS 'unformatted'.)")) << terminalText();

    // A Header Array file opened as a plain binary file.
    FileBytes ha;
    testing::addV1Header(ha, "XXCR", "1C", "FULL", "CREATION INFORMATION", {2, 70});
    testing::addStrings(ha, {"header writer", "release y"}, 70, 10);
    useBytes(ha, false);
    err.clear();
    clearOutput();
    // The caller asks for "unformatted", yet the XXCR header at the start is recognised and its
    // strings are shown without an error.
    rcrepw(unit_, "unformatted", 1, 0, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("  !    header writer")) << terminalText();

    // No creation record: rewound.
    FileBytes plain;
    plain.add(Body().text("DATA"));
    useBytes(plain, false);
    clearOutput();
    rcrepw(unit_, "unformatted", 1, 0, err);
    EXPECT_TRUE(terminalHas("  !  (There is no CREATION information on this file.)")) << terminalText();
    // The search has already consumed this only record, so without the rewind the result would be
    // "<end>".
    EXPECT_EQ(nextRecord(), "DATA");
}

TEST_F(Creation, FormattedAndPrintFiles)
{
    const std::string text = tempPath("data.txt");
    // ReadWrite is needed because the same unit is written, rewound and read back without being
    // reopened.
    int u = attachFile(text, services::FileStatus::Replace, services::FileAction::ReadWrite);
    ASSERT_NE(u, 0);
    ErrMsg err;
    wrcref(u, "text writer", "formatted", err);
    services::IoStatus st;
    (void)services::unitFile(u)->writeLine("first data line", st);
    ASSERT_OK(err);
    (void)services::unitFile(u)->rewind(st);
    rcrepw(u, "formatted", 0, 0, err);
    ASSERT_OK(err);
    std::string line;
    (void)services::unitFile(u)->readLine(line, st);
    // As for unformatted files, switch 0 shows nothing but leaves the unit at the first line after
    // the creation record.
    EXPECT_EQ(line, "first data line");

    // Without "CREI" first: nothing found, rewound.
    (void)services::unitFile(u)->rewind(st);
    (void)services::unitFile(u)->writeLine("no record here", st);
    // No rewind comes between the write above and this call, so the line read next is found only
    // because rcrepw leaves the unit at the start.
    rcrepw(u, "formatted", 1, 0, err);
    EXPECT_TRUE(terminalHas("  !  (There is no CREATION information on this file.)")) << terminalText();
    (void)services::unitFile(u)->readLine(line, st);
    EXPECT_EQ(line, "no record here");

    const std::string printed = tempPath("report.txt");
    const int p = attachFile(printed, services::FileStatus::Replace, services::FileAction::Write);
    wrcref(p, "report writer", "print", err);
    ASSERT_OK(err);
    (void)services::unitFile(p)->close(true, st);
    const auto lines = readTextFile(printed);
    // Stops the test before the indexing below could run past the end of a short file.
    ASSERT_GE(lines.size(), 5u);
    // In a print file the lines begin with one blank before the mark, where the terminal report
    // has two.
    EXPECT_EQ(lines[1], " ! This file was created at 14:03:09 on 05-OCT-2011 by the program");
    EXPECT_EQ(lines[2], " !  report writer");
    EXPECT_EQ(lines[3], " ! which accesses some of the routines in the VARNOCK software release");

    rcrepw(u, "print", 1, 0, err);
    // Print files are write-only for creation records: wrcref accepts the type, while rcrepw
    // refuses it with a message of its own.
    EXPECT_EQ(err.trimmed(), "E-Print file creation read error");
    err.clear();
    // The type must match as a whole word: "header" with one more letter is refused, though
    // capitals were accepted in the first test.
    rcrepw(u, "headers", 1, 0, err);
    EXPECT_EQ(err.trimmed(), "E-UNEXPECTED FILE TYPE");
    wrcref(u, "x", "text", err);
    EXPECT_EQ(err.trimmed(), "E-UNEXPECTED FILE TYPE");
}

// Opening an existing Header Array file reads and shows its creation
// records; a damaged one turns into the opening's warning.
TEST_F(Creation, OpeningExistingFilesReadsTheRecords)
{
    install();
    ErrMsg err;
    wrcref(unit_, "opened later", "header", err);
    testing::closeUnit(unit_);
    // The unit is closed already; from here the file is opened through u, as a program would do
    // it.
    unit_ = 0;
    services::zvsefo(1);
    services::zvseci(1);
    int u = 0;
    services::zvunit("new", u, err);
    int opened = 0;
    services::opflpn(u, path_, "old", "header", opened, err);
    ASSERT_EQ(opened, 1);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("  !    opened later")) << terminalText();
    services::clseq(u, "keep", err);

    FileBytes f;
    // Three strings, where the readable files above hold two, are enough to make the record count
    // as damaged.
    testing::addV1Header(f, "XXCR", "1C", "FULL", "CREATION INFORMATION", {3, 70});
    testing::addStrings(f, {"a", "b", "c"}, 70, 10);
    testing::writeFile(path_, f.bytes());
    clearOutput();
    services::opflpn(u, path_, "old", "header", opened, err);
    EXPECT_EQ(opened, 1);
    // The message starts with W and not E: an unreadable creation record does not count as a
    // failed opening.
    EXPECT_EQ(err.trimmed(), "W-Problem reading Creation Information") << terminalText();
    services::clseq(u, "keep", err);
}

}  // namespace
}  // namespace harray
