// Manual references: the printable date, the one-or-two-line layout in each
// of its branches, the entry points, and the local manual file in its good,
// differing and unusable forms.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manref/zvmanref.hpp"
#include "manref/zvref1.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace manref {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::RunFixture;

// The results of one zvfmtmrtts call. Each line is cut to the length reported for it, so a wrong
// length shows up as a wrong text as well.
struct Layout {
    std::string line1;
    std::string line2;
    std::int32_t len1 = 0;
    std::int32_t len2 = 0;
    bool twoLines = false;
    ErrMsg err;
};

// Lays out one reference. The section and the title go in blank-padded to 12 and 70 characters,
// the widths of the table's cells, while the topic goes in unpadded. The default indents of 2 and
// 3 are the leading blanks in the expected lines of the layout tests.
Layout layout(std::string_view topic, std::string_view section, std::string_view title, bool tag,
              std::int32_t maxLL, std::int32_t indent1 = 2, std::int32_t indent2 = 3)
{
    Layout out;
    // 99 characters leave room for the longest line length accepted, 79. LineLengthLimits passes a
    // 60-character text instead to get the length error.
    std::string m1(99, ' '), m2(99, ' ');
    zvfmtmrtts(topic, padded(section, 12), padded(title, 70), tag, maxLL, indent1, m1, out.len1, indent2, m2,
               out.len2, out.twoLines, out.err);
    out.line1 = m1.substr(0, static_cast<std::size_t>(out.len1));
    out.line2 = m2.substr(0, static_cast<std::size_t>(out.len2));
    return out;
}

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    // The search resumes one character after the last hit, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class ManRefTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // A fresh run as program start-up leaves it: output to the terminal
    // only, the manual looked for in this test's directory.
    void startRun()
    {
        // The qualified name reaches the base fixture's version; a bare startRun() here would call
        // this function again without end.
        RunFixture::startRun();
        useDirectory(tempDir());
    }

    // The installation directory that the run services report.
    void useDirectory(const std::string& dir)
    {
        services::zvbas1().envvaluezvdirknown = true;
        services::assign(services::zvbas1().envvaluezvdirasstring, dir);
    }

    // Writes zvmanual.htm holding the table's rows (changed by `edit`) in a
    // topic block of the given date.
    template <class Edit>
    void writeManual(int date, Edit edit, int rows = 1349, bool end = true)
    {
        // The rows are gathered before anything is written, because the header states how many
        // there are and the edit may drop some.
        std::vector<std::string> lines;
        for (int k = 0; k < rows; ++k) {
            // The strings made from this row are copies, so an edit leaves the compiled-in table
            // as it is. The table is indexed directly, so rows must not exceed its 1349 entries.
            const ManRefRow& r = kManRefTable[static_cast<std::size_t>(k)];
            std::string id(r.id), section(r.sectionNo), title(r.title);
            edit(id, section, title);
            // An edit that clears the id removes the row. LocalManualOfAnotherDate drops zkd9.7.4
            // this way, and the header then says 1348.
            if (id.empty()) continue;
            // Columns are fixed: the id in 1 to 20, the section in 21 to 32, the title from 33 on.
            // The title is not padded, so rows differ in length.
            lines.push_back(padded(id, 20) + padded(section, 12) + title);
        }
        char head[64];
        // Row count, date, then the widths of the three columns. A date of seven digits is
        // right-aligned in its field of eight, so the "bad digits" case keeps the header's columns
        // in place.
        std::snprintf(head, sizeof head, "%4d  %8d  20  12  70", static_cast<int>(lines.size()), date);
        std::ofstream f(tempDir() + "/zvmanual.htm");
        f << "<html><body>\n<!-- BeginHelpIDs\n" << head << "\n";
        // Rows end in CR LF where the other lines end in LF alone. The same-date test expects the
        // closing quote directly after the title, so a CR left in the title would make it fail.
        for (const std::string& l : lines) f << l << "\r\n";
        if (end) f << "EndHelpIDs -->\n";
        f << "</body></html>\n";
    }
    void writeManual(int date) { writeManual(date, [](std::string&, std::string&, std::string&) {}); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test goes on to read it.
    void writeRaw(const std::string& text) { std::ofstream(tempDir() + "/zvmanual.htm") << text; }

    static constexpr const char* kNotFoundNote = "A local copy of ZVMANUAL.HTM was not found.";
    static constexpr const char* kDiffersNote = "and may be significantly different at the";
};

TEST_F(ManRefTest, PrintableDates)
{
    // 17 characters is the length of the longest date, one in September with its two-digit day.
    std::string p(17, ' ');
    std::int32_t len = 0;
    ErrMsg err;
    zvmrcdps(20111010, p, len, err);
    EXPECT_EQ(p, padded("10 October 2011", 17));
    EXPECT_EQ(len, 15);
    zvmrcdps(20110501, p, len, err);
    EXPECT_EQ(services::trimmed(p), "01 May 2011");
    zvmrcdps(20110930, p, len, err);
    EXPECT_EQ(len, 17);   // "30 September 2011" fills the text
    EXPECT_TRUE(err.blank());

    // A width of 16 is refused although "10 October 2011" needs only 15: the length is checked
    // against the longest possible date, not against the one given.
    const struct {
        std::int32_t date;
        std::size_t width;
        const char* message;
    } bad[] = {
        {2011101, 17, "E-DateInt must be exactly 8 digits"},
        {20111310, 17, "E-Month identifier must be one of 01,...,12"},
        {20111010, 16, "E-Length PString must be at least MMLenPString"},
    };
    for (const auto& b : bad) {
        std::string s(b.width, 'x');
        ErrMsg e;
        zvmrcdps(b.date, s, len, e);
        EXPECT_EQ(e.trimmed(), b.message);
        EXPECT_TRUE(terminalHas("ZVMRCDPS"));
    }
    EXPECT_TRUE(terminalHas("Date string not long enough"));
}

TEST_F(ManRefTest, LayoutWithoutTheTag)
{
    const std::string head = "  [See Section 7.4 of the VARNOCK Manual, \"";
    Layout one = layout("zkd9.7.4", "7.4", "Short title", false, 79);
    EXPECT_EQ(one.line1, head + "Short title\".]");
    EXPECT_FALSE(one.twoLines);
    // With everything on one line the second length is 1, a single blank, and not 0. The
    // old-reference path of manrefr2l gives 0 instead.
    EXPECT_EQ(one.len2, 1);

    // No blank in the part of the title that fits: the whole title moves on.
    Layout whole = layout("x", "6", "Supercalifragilistic words", false, 48);
    EXPECT_EQ(whole.line1, "  [See Chapter 6 of the VARNOCK Manual");
    EXPECT_EQ(whole.line2, "   \"Supercalifragilistic words\".]");
    EXPECT_TRUE(whole.twoLines);

    // Split at the last blank; a continuation longer than L is cut.
    const std::string title = "Ab cdefghij klmnopqrstuvwxyz abcdefghij klmnopqrstu vwxyz";
    // The 7 characters that fit are "Ab cdef", so the split falls after "Ab". The remaining 54
    // characters with the indent and the closing marks would need 60, more than 48, hence the cut.
    // The dots and closing marks bring the cut line to 47, one below the limit.
    Layout cut = layout("x", "6", title, false, 48);
    EXPECT_EQ(cut.line1, "  [See Chapter 6 of the VARNOCK Manual, \"Ab");
    EXPECT_EQ(cut.line2, "   cdefghij klmnopqrstuvwxyz abcdefghij k...\".]");
    EXPECT_EQ(cut.len2, 47);
}

TEST_F(ManRefTest, LayoutWithTheTag)
{
    const std::string head = "  [See Section 34.2 of the VARNOCK Manual, \"";
    const std::string tag = "[TopicID:zkd3.15.2]";

    // 43 characters of opening, 11 of title, 3 of closing marks and 18 of tag make 75, within the
    // limit of 79.
    Layout fits = layout("zkd9.7.4", "7.4", "Short title", true, 79);
    EXPECT_EQ(fits.line1, "  [See Section 7.4 of the VARNOCK Manual, \"Short title\".][TopicID:zkd9.7.4]");
    EXPECT_FALSE(fits.twoLines);

    // p = 44, s = 67, g = 19: the tag goes alone on line 2 under line 1's indent.
    Layout tagLine = layout("zkd3.15.2", "34.2", "Reporting arithmetic", true, 79);
    EXPECT_EQ(tagLine.line1, head + "Reporting arithmetic\".]");
    EXPECT_EQ(tagLine.line2, "  " + tag);
    EXPECT_TRUE(tagLine.twoLines);

    // No blank in the first L - p characters of the title.
    const std::string lineOneBare = "  [See Section 34.2 of the VARNOCK Manual,";
    Layout bareTag = layout("zkd3.15.2", "34.2", "ThisIsAVeryLongTitleWithoutAnyBlanksAtAll", true, 79);
    EXPECT_EQ(bareTag.line1, lineOneBare);
    EXPECT_EQ(bareTag.line2, "   \"ThisIsAVeryLongTitleWithoutAnyBlanksAtAll\".]" + tag);

    const std::string sixty = "Abcdefghijklmnopqrstuvwxyzabcdefghijklmn opqrstuvwxyzabcdefg";
    Layout bareNoTag = layout("zkd3.15.2", "34.2", sixty, true, 79);
    EXPECT_EQ(bareNoTag.line1, lineOneBare);
    EXPECT_EQ(bareNoTag.line2, "   \"" + sixty + "\".]");

    const std::string sixtyB = "Abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyzabcdefg";
    Layout bareCut = layout("zkd3.15.2", "34.2", sixtyB, true, 60);
    EXPECT_EQ(bareCut.line1, lineOneBare);
    EXPECT_EQ(bareCut.line2, "   \"Abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv...\".]");
    EXPECT_EQ(bareCut.len2, 59);

    // Split at a blank, the rest and the tag on line 2.
    Layout split = layout("zkd3.15.2", "34.2", "Structurally singular matrices and more words", true, 79);
    EXPECT_EQ(split.line1, head + "Structurally singular matrices and");
    EXPECT_EQ(split.line2, "   more words\".]" + tag);

    // Only a line 1 filled to exactly L leaves room for the tag.
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string longTitle = "Ab cdefghijklmnopqrstuvwxyz" + upper + "abcdefghijklmnopq";
    ASSERT_EQ(longTitle.size(), 70u);
    Layout filled = layout("zkd3.15.2", "34.2", longTitle, true, 79);
    EXPECT_EQ(filled.line1, head + longTitle.substr(0, 35));
    EXPECT_EQ(filled.len1, 79);
    EXPECT_EQ(filled.line2, "   " + longTitle.substr(35) + "\".]" + tag);

    // Neither: split at the blank, no tag, the continuation cut.
    Layout none = layout("zkd3.15.2", "6", "Ab cdefghij klmnopqrstuvwxyz abcdefghij klmnopqrstu vwxyz", true, 48);
    EXPECT_EQ(none.line1, "  [See Chapter 6 of the VARNOCK Manual, \"Ab");
    EXPECT_EQ(none.line2, "   cdefghij klmnopqrstuvwxyz abcdefghij k...\".]");
}

TEST_F(ManRefTest, LineLengthLimits)
{
    // Zero is accepted although it lies below the minimum; manrefr2l is called with it too, in
    // TwoLinesForHelpScreens. Otherwise the range is 48 to 79, both ends included, which the pair
    // 47 and 80 brackets.
    EXPECT_TRUE(layout("a", "1.1", "T", true, 0).err.blank());
    EXPECT_TRUE(layout("a", "1.1", "T", true, 48).err.blank());
    EXPECT_TRUE(layout("a", "1.1", "T", true, 79).err.blank());
    for (std::int32_t bad : {47, 80}) {
        Layout l = layout("a", "1.1", "T", true, bad);
        EXPECT_EQ(l.err.trimmed(), "E-ReqMaxLL out of allowed range");
        EXPECT_TRUE(terminalHas("ZVFMTMRTTS: ReqMaxLL=" + std::to_string(bad)));
    }
    std::string m1(60, ' '), m2(99, ' ');
    std::int32_t l1 = 0, l2 = 0;
    bool two = false;
    ErrMsg err;
    zvfmtmrtts("a", "1.1", "T", true, 79, 2, m1, l1, 3, m2, l2, two, err);
    EXPECT_EQ(err.trimmed(), "E-length of ManRefMess1/2 too small");
}

TEST_F(ManRefTest, ReferenceWithoutLocalManual)
{
    // The old reference string is passed along but must not appear while the table is in use,
    // which the search for "ZKD-3" checks. The phrases are looked for one output line at a time,
    // as the note is broken over several lines.
    ErrMsg err;
    manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const std::string text = terminalText();
    EXPECT_NE(text.find("[See Section 34.2 of the VARNOCK Manual, \"Structurally singular matrices\".]"),
              std::string::npos);
    EXPECT_NE(text.find("[TopicID:zkd3.15.2]"), std::string::npos);
    EXPECT_NE(text.find("The reference given above is for the version of ZVMANUAL.HTM dated"), std::string::npos);
    EXPECT_NE(text.find("10 October 2011. A local copy of ZVMANUAL.HTM was not found. Download"),
              std::string::npos);
    EXPECT_NE(text.find("the appropriate version at:"), std::string::npos);
    EXPECT_EQ(text.find("ZKD-3"), std::string::npos);
    EXPECT_TRUE(zvmanref().zvrefinitialised);

    // The en dash of one title is shown as a hyphen.
    clearOutput();
    // The title holds the byte 0x96, which must not reach the terminal. It also breaks after
    // "examples", so its two halves are searched for separately.
    manreftt("zkd6.7.7", "", err);
    EXPECT_TRUE(terminalHas("\"Arithmetic problems - examples")) << terminalText();
    EXPECT_TRUE(terminalHas("and remedies\".][TopicID:zkd6.7.7]"));
    EXPECT_EQ(terminalText().find('\x96'), std::string::npos);
}

TEST_F(ManRefTest, TwoLinesForHelpScreens)
{
    // The x filling and the lengths of -1 show that the routine sets both texts and both lengths
    // itself: after the one-line reference m2 must be blank over all 79 characters.
    std::string m1(79, 'x'), m2(79, 'x');
    std::int32_t l1 = -1, l2 = -1;
    ErrMsg err;
    manrefr2l("zkd3.2", "", 67, 11, m1, l1, 12, m2, l2, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(m1.substr(0, static_cast<std::size_t>(l1)),
              std::string(11, ' ') + "[See Chapter 20 of the VARNOCK Manual, \"Command (CMF)");
    EXPECT_EQ(m2.substr(0, static_cast<std::size_t>(l2)), std::string(12, ' ') + "files\".][TopicID:zkd3.2]");
    // The note about the missing local manual is not returned or printed.
    EXPECT_FALSE(terminalHas(kNotFoundNote));

    manrefr2l("zkd2.3.1", "", 0, 2, m1, l1, 3, m2, l2, err);
    EXPECT_EQ(m1.substr(0, static_cast<std::size_t>(l1)),
              "  [See Section 10.1 of the VARNOCK Manual, \"SET\".][TopicID:zkd2.3.1]");
    EXPECT_EQ(l2, 1);
    EXPECT_EQ(m2, std::string(79, ' '));
}

TEST_F(ManRefTest, OldReferencesWhileTheTableIsOff)
{
    // With the flag off, the caller's own string is printed and the topic is not looked up. The
    // flag belongs to the shared state, so it stays off for the rest of this test.
    zvmanref().use_zvmanref = false;
    ErrMsg err;
    manreftt("zkd9.7.4", "[See section 7.4 of ZKD-9 about arithmetic problems.]", err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("  [See section 7.4 of ZKD-9 about arithmetic problems.]"));
    EXPECT_FALSE(terminalHas("TopicID"));

    manreftt("zkd9.7.4", std::string(80, 'a'), err);
    EXPECT_EQ(err.trimmed(), "E-Old manual reference string too long");

    std::string m1(79, ' '), m2(79, ' ');
    std::int32_t l1 = 0, l2 = 0;
    // A new ErrMsg, because err still holds the error asserted above and could not show that this
    // call succeeds.
    ErrMsg e2;
    manrefr2l("zkd9.7.4", "[See section 7.4 of ZKD-9.]", 67, 11, m1, l1, 12, m2, l2, e2);
    EXPECT_TRUE(e2.blank());
    EXPECT_EQ(m1.substr(0, static_cast<std::size_t>(l1)), std::string(11, ' ') + "[See section 7.4 of ZKD-9.]");
    EXPECT_EQ(l2, 0);
    manrefr2l("zkd9.7.4", std::string(69, 'a'), 67, 11, m1, l1, 12, m2, l2, e2);
    EXPECT_EQ(e2.trimmed(), "E-Old manual ref string longer than defaultMaxLL");

    std::string sec(12, ' '), title(70, ' ');
    bool note = false;
    std::vector<std::string> notes(10, std::string(80, ' '));
    ErrMsg e3;
    zvwhichmanref("zkd9.7.4", sec, title, note, 10, notes, e3);
    EXPECT_EQ(e3.trimmed(), "E-USE_ZVMANREF is FALSE");
}

TEST_F(ManRefTest, UnknownTopicsAreInternalErrors)
{
    // The lookup is exact in case: zkd3.2 is in the table, but ZKD3.2 is not found. The last
    // topic, zkd3.1, does exist and shows that the failures come from the names.
    for (const char* topic : {"zkd7.1", "ZKD3.2", "zkd3.1"}) {
        ErrMsg err;
        manreftt(topic, "", err);
        if (std::string(topic) == "zkd3.1") {
            EXPECT_TRUE(err.blank());
            continue;
        }
        EXPECT_EQ(err.trimmed(), std::string("E-ManRef identifier not found:") + topic);
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_TRUE(terminalHas("MANREFTT"));
    }
}

TEST_F(ManRefTest, LocalManualOfTheSameDate)
{
    // The manual is written after the run has started and is still picked up, so it is read at the
    // first reference and not at start-up.
    writeManual(20111010, [](std::string& id, std::string& section, std::string& title) {
        if (id == "zkd3.15.2") {
            section = "34.2";
            title = "Structurally singular matrices (local copy)";
        }
    });
    ErrMsg err;
    manreftt("zkd3.15.2", "", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(zvmanref().havehtmmanrefs);
    // A manual with the table's own date is taken at its word, changed title included. The new
    // title has 43 characters, of which 35 fit, so it breaks before "(local copy)" and is checked
    // in two parts.
    EXPECT_TRUE(terminalHas("[See Section 34.2 of the VARNOCK Manual, \"Structurally singular matrices"));
    EXPECT_TRUE(terminalHas("(local copy)\".][TopicID:zkd3.15.2]")) << terminalText();
    EXPECT_FALSE(terminalHas("ZVMANUAL.HTM dated"));
    EXPECT_FALSE(terminalHas("WARNING"));
}

TEST_F(ManRefTest, LocalManualOfAnotherDate)
{
    // With another date the local rows need not match the table's. The three edits give the three
    // outcomes: a title equal but for case, a different title, and a missing topic.
    writeManual(20110501, [](std::string& id, std::string& section, std::string& title) {
        if (id == "zkd3.15.2") {
            section = "35.9";
            title = "STRUCTURALLY singular matrices";
        } else if (id == "zkd3.2") {
            title = "Command files";
        } else if (id == "zkd9.7.4") {
            id.clear();   // a topic the local manual lacks
        }
    });
    ErrMsg err;
    // Titles that differ in case only: the local section number, the table's title.
    manreftt("zkd3.15.2", "", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(terminalHas("[See Section 35.9 of the VARNOCK Manual, \"Structurally singular matrices\".]"));
    EXPECT_FALSE(terminalHas(kDiffersNote));

    // A different title: the table's reference and the note naming both dates.
    clearOutput();
    manreftt("zkd3.2", "", err);
    ASSERT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("[See Chapter 20 of the VARNOCK Manual, \"Command (CMF) files\".]"));
    EXPECT_TRUE(terminalHas("10 October 2011. The local file"));
    EXPECT_TRUE(terminalHas(tempDir() + "/zvmanual.htm"));
    EXPECT_TRUE(terminalHas("is dated 01 May 2011 and may be significantly different at the"));
    EXPECT_TRUE(terminalHas("given reference. Download the appropriate version at:"));

    // A topic the local manual lacks: one warning and the note, no error.
    clearOutput();
    manreftt("zkd9.7.4", "", err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    // The missing topic is reported as a warning and the table's own reference is still printed,
    // so the caller gets a blank error and no internal error is recorded.
    EXPECT_EQ(count(terminalText(), "%%WARNING"), 1u);
    EXPECT_TRUE(terminalHas("zkd9.7.4"));
    EXPECT_TRUE(terminalHas("[See Section 34.3 of the VARNOCK Manual, \"Reporting arithmetic errors\".]"));
    EXPECT_TRUE(terminalHas(kDiffersNote));
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(ManRefTest, UnusableLocalManualsGiveOneWarningAndTheNote)
{
    const auto none = [](std::string&, std::string&, std::string&) {};
    // The last two cases carry the table's own date on purpose: such a manual must have the same
    // rows in the same order. Under another date a missing row is accepted, as
    // LocalManualOfAnotherDate shows. The "short row" line has 21 characters and so stops inside
    // the section column, before any title.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"no block", [&] { writeRaw("<html>\nno topics here\n</html>\n"); }},
        {"too many rows", [&] { writeRaw("<!-- BeginHelpIDs\n2001  20111010  20  12  70\n"); }},
        {"bad header", [&] { writeRaw("BeginHelpIDs\n  1x  20111010  20  12  70\n"); }},
        {"short row",
         [&] { writeRaw("BeginHelpIDs\n   1  20111010  20  12  70\nzkd1.1              1\nEndHelpIDs\n"); }},
        {"no end", [&] { writeManual(20110501, none, 1349, false); }},
        {"bad date", [&] { writeManual(20111310, none); }},
        {"bad digits", [&] { writeManual(2011101, none); }},
        {"fewer rows", [&] { writeManual(20111010, none, 1000); }},
        {"other order",
         [&] {
             writeManual(20111010, [](std::string& id, std::string&, std::string&) {
                 if (id == "zkd3.15.2") id = "zkd3.15.2x";
             });
         }},
    };
    for (const auto& [what, write] : cases) {
        SCOPED_TRACE(what);
        // Each case needs a new run, because the outcome of reading the manual is kept. The output
        // is cleared as well, since the counts below are taken over the whole terminal text.
        startRun();
        clearOutput();
        write();
        ErrMsg err;
        manreftt("zkd3.15.2", "", err);
        manreftt("zkd3.2", "", err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        EXPECT_FALSE(zvmanref().havehtmmanrefs);
        const std::string text = terminalText();
        // Two references are made: the warning comes with the first reading only, while the note
        // that no manual was found follows each reference.
        EXPECT_EQ(count(text, "Corrupt ZVMANUAL.HTM file"), 1u);
        EXPECT_EQ(count(text, kNotFoundNote), 2u);
        EXPECT_EQ(text.find("zvmanual.exe"), std::string::npos);
        EXPECT_NE(text.find("[See Section 34.2 of the VARNOCK Manual"), std::string::npos);
        EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(ManRefTest, OverLongManualPath)
{
    // The directory alone has 301 characters. A path too long to use counts as a missing manual,
    // with a warning, and does not fail the reference.
    useDirectory("/" + std::string(300, 'd'));
    ErrMsg err;
    manreftt("zkd3.15.2", "", err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(count(terminalText(), "%%WARNING"), 1u);
    EXPECT_TRUE(terminalHas(kNotFoundNote));
}

TEST_F(ManRefTest, BlankInstallationDirectoryMeansTheCurrentDirectory)
{
    useDirectory("");
    // The value of found is not checked, since it depends on whether the directory the tests run
    // in holds such a file. What matters is the name, which must have no leading slash.
    bool found = true;
    ErrMsg err;
    zvreadhtmmanrefs(found, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(services::trimmed(zvmanref().fullnamezvhtmmanfile), "zvmanual.htm");
}

}  // namespace
}  // namespace manref
