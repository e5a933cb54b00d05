// The compiled-in table of manual topics: every rule the lookup relies on,
// checked over all rows, the rows that the programs name checked cell by
// cell, and the column fills.
#include <algorithm>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manref/zvref1.hpp"
#include "services/core/text.hpp"

namespace manref {
namespace {

std::vector<int> numbers(std::string_view section)
{
    std::vector<int> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = section.find('.', start);
        // For the last part dot is npos, and substr stops at the end of the text however large the
        // count is.
        out.push_back(std::stoi(std::string(section.substr(start, dot - start))));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

// One expected table row. The row number counts from 1, so row 626 is element 625 of the table and
// of the filled columns.
struct NamedRow {
    int row;
    const char* id;
    const char* section;
    const char* title;
};

// The rows that messages of the programs refer to.
const NamedRow kNamed[] = {
    {78, "zkd1.2.8.1", "3.8.1", "Specifying a simulation via a VARNOCK command file"},
    {88, "zkd1.2.13.2", "3.12.2", "Johansen solutions"},
    {202, "zkd2.3.1", "10.1", "SET"},
    {253, "zkd2.4.2.1", "11.2.1", "Names"},
    {257, "zkd2.4.2.4", "11.2.5", "Index expressions with elements from run-time sets"},
    {299, "zkd2.4.6.9", "11.7.10", "Reading set elements from a file"},
    {343, "zkd2.4.14", "11.14", "Complementarity semantics"},
    {410, "zkd2.7.4", "16.4", "Enhancements to semantics for intertemporal models"},
    {434, "zkd3.2", "20", "Command (CMF) files"},
    {469, "zkd3.4.4", "22.4", "Checking set and element information when reading data"},
    {481, "zkd3.5.2.4", "23.2.3", "Order of command file statements can be important"},
    {485, "zkd3.5.2.6", "23.2.6", "List of exogenous/endogenous variables when closure is invalid"},
    {491, "zkd3.5.5.3", "24.4", "Shock components must usually be in increasing order"},
    {495, "zkd3.5.5.4b", "24.6.2", "Shock statements using component numbers and/or lists of values"},
    {513, "zkd3.6.1", "25.1", "Possible actions in HESKET and QUENDIL-generated programs"},
    {556, "zkd3.7.2.3", "26.2.3", "Extrapolation accuracy files"},
    {560, "zkd3.7.2.4", "26.2.6", "Command file statements affecting extrapolation accuracy reports"},
    {561, "zkd3.7.3", "26.3", "Splitting a simulation into several subintervals"},
    {570, "zkd3.7.5", "26.5", "Newton's method for levels models"},
    {579, "zkd3.7.6", "26.6", "Homotopy methods and levels equations"},
    {587, "zkd3.7.7.1", "26.7.1", "Saving solutions or updated data after each multi-step calculation"},
    {623, "zkd3.12.1", "30.1", "How VARNOCK programs solve linear equations"},
    {626, "zkd9.7.6", "30.1.3", "Accuracy warnings from iterative refinement"},
    {627, "zkd3.12.2", "30.2", "Gragg's method and the midpoint method"},
    {628, "zkd3.12.3", "30.3", "Reusing pivots"},
    {629, "zkd3.12.5", "30.4", "Ignoring/keeping zero coefficients"},
    {635, "zkd3.12.6.1", "30.6.1", "Warnings about equations not being satisfied very accurately"},
    {636, "zkd3.12.6.2", "30.6.2", "Warnings about variation between passes in endogenous results"},
    {660, "zkd3.13.3", "32.3", "MMNZ: Allocating memory for the LU decomposition"},
    {664, "zkd3.14", "33", "Options for HESKET and QUENDIL-generated programs"},
    {666, "zkd3.14.2", "33.2", "Options affecting extrapolation accuracy summaries and files"},
    {668, "zkd3.14.4", "33.4", "Options affecting the actions carried out"},
    {674, "zkd3.15.1", "34.1", "Simulation fails because of a singular LHS matrix"},
    {676, "zkd3.15.2", "34.2", "Structurally singular matrices"},
    {678, "zkd9.7.4", "34.3", "Reporting arithmetic errors"},
    {682, "zkd3.18", "35", "Summary of command file statements"},
    {752, "zkd4.6", "38", "Syntax of VARNOCK text data files"},
    {986, "zkd1.5.3", "48.3", "Interactive and batch operation, stored-input and log files"},
    {989, "zkd1.5.3.3", "48.3.3", "Terminal output and log files"},
    {993, "zkd1.5.4", "48.4", "Other program options"},
    {1011, "zkd9.4.1.1", "49.3.4", "Other size limits"},
    {1012, "zkd9.4.1.2", "49.3.5", "Limits for HESKET"},
    {1044, "zkd3.16.5.6", "51.5.6", "Omitting the accurate run"},
    {1186, "zkd9.5.2", "61.1.3", "New command file statements for pivot re-use"},
    {1188, "zkd9.5.4", "61.1.5", "Never modify pivots if a triangular block would become non-triangular"},
    {1194, "zkd5.5.2.1", "61.2.3.1", "Compressions if using new MA48A routine"},
    {1195, "zkd5.5.2.2", "61.2.3.2", "Reallocations if using the new MA48 routines"},
    {1235, "zkd3.5.8", "66.2", "Shock files -- fine print"},
};

TEST(ManRefTable, SizeDateAndWidths)
{
    std::int32_t n = 0, date = 0;
    getnhelpid(n);
    gethelpdate(date);
    EXPECT_EQ(n, 1349);
    EXPECT_EQ(date, 20111010);
    // 1349 is also the number of rows that the manual tests write and the fills below ask for, so
    // all of them change together with the table.
    ASSERT_EQ(kManRefTable.size(), 1349u);

    // Rows whose text fills its cell exactly, 20 or 70 characters, and so has no blank after it.
    // These are the cells that an error of one in a width would damage first.
    int fullIds = 0, fullTitles = 0;
    for (const ManRefRow& r : kManRefTable) {
        EXPECT_TRUE(!r.id.empty() && r.id.size() <= 20) << r.id;
        EXPECT_TRUE(!r.sectionNo.empty() && r.sectionNo.size() <= 9) << r.sectionNo;
        EXPECT_TRUE(!r.title.empty() && r.title.size() <= 70) << r.title;
        EXPECT_NE(r.title.front(), ' ');
        EXPECT_NE(r.title.back(), ' ');
        fullIds += r.id.size() == 20;
        fullTitles += r.title.size() == 70;
    }
    EXPECT_EQ(fullIds, 1);
    EXPECT_EQ(fullTitles, 8);
}

TEST(ManRefTable, TopicIdsAreUniqueAndOfThreeForms)
{
    const std::regex allowed("[a-z0-9._-]+");
    const std::regex plain(R"(zkd[12345689]\.\d+(\.\d+){0,3})");
    const std::regex extended(R"(zkd[12345689]\.\d.*)");
    std::set<std::string> seen;
    int plainCount = 0, extendedCount = 0, wordCount = 0;
    for (const ManRefRow& r : kManRefTable) {
        const std::string id(r.id);
        EXPECT_TRUE(std::regex_match(id, allowed)) << id;
        EXPECT_TRUE(seen.insert(services::lowerAscii(id)).second) << "duplicate " << id;
        // The order matters: each plain id also matches the extended pattern, so the plain one has
        // to be tried first. The three counts, 1224 + 46 + 79, add up to the 1349 rows.
        if (std::regex_match(id, plain)) ++plainCount;
        else if (std::regex_match(id, extended)) ++extendedCount;
        else ++wordCount;
    }
    EXPECT_EQ(plainCount, 1224);
    EXPECT_EQ(extendedCount, 46);
    EXPECT_EQ(wordCount, 79);
    EXPECT_EQ(kManRefTable[1330].id, "xchformat");
}

TEST(ManRefTable, SectionNumbersAreContiguousAndIncreasing)
{
    std::map<std::size_t, int> levels;
    std::set<std::vector<int>> seen;
    bool longestSeen = false;
    for (std::size_t k = 0; k < kManRefTable.size(); ++k) {
        const std::string_view s = kManRefTable[k].sectionNo;
        // This has to be an ASSERT ahead of numbers(), which would throw on other characters.
        ASSERT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
            << s;
        const std::vector<int> n = numbers(s);
        ASSERT_LE(n.size(), 4u);
        ++levels[n.size()];
        longestSeen |= s == "10.11.1.1";
        if (k > 0) {
            const std::vector<int> before = numbers(kManRefTable[k - 1].sectionNo);
            // Strictly less, so duplicates fail too. A parent sorts before its children, because a
            // vector that is a prefix of another is the smaller: {24, 6} < {24, 6, 2}.
            EXPECT_TRUE(before < n) << "row " << k + 1 << ": " << s;
        }
        // Every section's parent is in the table, and so is its previous
        // sibling: the numbering has no holes.
        std::vector<int> parent(n.begin(), n.end() - 1);
        if (!parent.empty()) {
            // The set holds the earlier rows only, so the parent must also come first: 24.6.2
            // needs 24.6 before it.
            EXPECT_TRUE(seen.count(parent)) << s;
        }
        std::vector<int> previous = n;
        // For 24.6.2 this gives {24, 6, 1}, which must have been seen. A first section such as
        // 24.1 goes down to 0 and has no sibling to look for.
        if (--previous.back() > 0) {
            EXPECT_TRUE(seen.count(previous)) << s;
        }
        seen.insert(n);
    }
    EXPECT_EQ(kManRefTable.front().sectionNo, "1");
    EXPECT_EQ(kManRefTable.back().sectionNo, "84");
    // The four counts add up to 1349. With no holes in the numbering, 84 chapters also agree with
    // the last row being section 84.
    EXPECT_EQ(levels[1], 84);
    EXPECT_EQ(levels[2], 399);
    EXPECT_EQ(levels[3], 805);
    EXPECT_EQ(levels[4], 61);
    EXPECT_TRUE(longestSeen);
}

TEST(ManRefTable, TitlesArePrintableWithOneEnDash)
{
    for (std::size_t k = 0; k < kManRefTable.size(); ++k) {
        for (char c : kManRefTable[k].title) {
            // Where char is signed, the byte 0x96 is negative and would never equal 0x96, so the
            // comparison is made on the unsigned value.
            const auto u = static_cast<unsigned char>(c);
            if (u == 0x96) {
                EXPECT_EQ(k + 1, 1294u);
            } else {
                EXPECT_TRUE(u >= 32 && u < 127) << "row " << k + 1;
            }
        }
    }
    // The loop would also pass if no title held the byte at all; this makes sure that row 1294
    // does.
    EXPECT_NE(kManRefTable[1293].title.find('\x96'), std::string_view::npos);
}

TEST(ManRefTable, NamedRowsAreExact)
{
    // Guards the list itself: a row dropped from kNamed would otherwise just go unchecked.
    EXPECT_EQ(std::size(kNamed), 48u);
    for (const NamedRow& n : kNamed) {
        SCOPED_TRACE(n.id);
        const ManRefRow& r = kManRefTable[static_cast<std::size_t>(n.row - 1)];
        EXPECT_EQ(r.id, n.id);
        EXPECT_EQ(r.sectionNo, n.section);
        EXPECT_EQ(r.title, n.title);
    }
}

TEST(ManRefTable, FillsWriteWholeCellsOfTheCountedRowsOnly)
{
    // The cells start as zero bytes, so one that a fill has not touched can be told from one it
    // has filled with blanks.
    std::vector<std::string> ids(2000, std::string(20, '\0'));
    std::vector<std::string> sections(2000, std::string(12, '\0'));
    std::vector<std::string> titles(2000, std::string(70, '\0'));
    setmanref_id(ids, 1349);
    setmanref_sectionno(sections, 1349);
    setmanref_text(titles, 1349);

    EXPECT_EQ(ids[0], "zkd1.1" + std::string(14, ' '));
    EXPECT_EQ(ids[1348], "docend" + std::string(14, ' '));
    // Element 1349 is the first past the count and must keep its zero bytes, although the vectors
    // have room for 2000.
    EXPECT_EQ(ids[1349], std::string(20, '\0'));
    EXPECT_EQ(sections[1349], std::string(12, '\0'));
    EXPECT_EQ(titles[1349], std::string(70, '\0'));
    EXPECT_EQ(ids[433], "zkd3.2" + std::string(14, ' '));
    EXPECT_EQ(sections[433], "20" + std::string(10, ' '));
    EXPECT_EQ(ids[625], "zkd9.7.6" + std::string(12, ' '));
    EXPECT_EQ(sections[625], services::padded("30.1.3", 12));
    EXPECT_EQ(titles[625], services::padded("Accuracy warnings from iterative refinement", 70));
    EXPECT_EQ(services::trimmed(ids[663]), "zkd3.14");
    EXPECT_EQ(services::trimmed(sections[663]), "33");
    EXPECT_EQ(services::trimmed(ids[665]), "zkd3.14.2");
    EXPECT_EQ(services::trimmed(ids[667]), "zkd3.14.4");
    EXPECT_EQ(services::trimmed(ids[494]), "zkd3.5.5.4b");
    EXPECT_EQ(services::trimmed(sections[494]), "24.6.2");
    EXPECT_EQ(services::trimmed(sections[490]), "24.4");
    // Fills write within the cells and must not resize them: a shorter text is padded with blanks
    // to the full width.
    for (std::size_t k = 0; k < 1349; ++k) {
        ASSERT_EQ(ids[k].size(), 20u);
        ASSERT_EQ(sections[k].size(), 12u);
        ASSERT_EQ(titles[k].size(), 70u);
    }

    // A short count writes only its rows; a second fill writes the same cells.
    std::vector<std::string> few(5, std::string(20, '\0'));
    // The count decides how much is written, not the size of the column: of five cells the first
    // three are filled and the fourth stays as it was.
    setmanref_id(few, 3);
    EXPECT_EQ(services::trimmed(few[2]), "usingmanual");
    EXPECT_EQ(few[3], std::string(20, '\0'));
    setmanref_id(ids, 1349);
    EXPECT_EQ(ids[0], "zkd1.1" + std::string(14, ' '));
}

}  // namespace
}  // namespace manref
