// Printed matrices: one two-dimensional block of a real or integer matrix
// written as a paged table, with shown row and column numbers, element
// names where the sets have them, values in columns of equal width,
// optional row totals (a column at the right), column totals (a line at the
// foot) and a grand total, page headers and footers with page numbers, and
// one short line in place of a run of rows that repeat the row above.  When
// the columns do not fit the page width the table is printed in column
// sections, each with all rows, its own headings and its own totals line.
//
// The only caller is the Display file writer (harray/display.hpp); the
// destination is a file's unit, or the terminal for unit 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harray/arraytext.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Page block: 1 page length (at least 15), 2 page width (at least 40),
// 3 page number (in/out), 4 page mode (0 to 3), 5 lines used on the current
// page (in/out), 6 minimum rows kept together at a page foot (at least 2).
// Page modes: 0 continue on the current page and leave it open; 1 start a
// new page first; 2 finish the page (fill it, print the footer) at the end;
// 3 both.
using PageBlock = std::array<std::int32_t, 6>;
// Layout block: 1 totals code (below), 2 number shown for the block's first
// row, 3 number shown for its first column, 4 reserved (1).
// Totals codes: 1 row totals, column sums and the grand total; 2 no totals;
// 3 the row totals alone and the grand total; 4 column sums; 5 row totals.
using LayoutBlock = std::array<std::int32_t, 4>;
// Number block: 1 value width (at least 3), 2 decimals, 3 reserved (1 or
// 2), 4 identical-row threshold (0 prints every row), 5 reserved (0 or 1).
using NumberBlock = std::array<std::int32_t, 5>;

// The whole matrix of the kind printed (column-major, declared extents).
struct MatrixValues {
    char kind = 'r';   // 'r' real, 'i' integer
    std::span<const float> reals;
    std::int32_t realRows = 1;
    std::int32_t realCols = 1;
    std::span<const std::int32_t> ints;
    std::int32_t intRows = 1;
    std::int32_t intCols = 1;
};

// The block of the matrix that is printed.
struct MatrixBlock {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t firstRow = 1;
    std::int32_t firstCol = 1;
};

// Page header, page footer and title: lines of one width each (the vector's
// size is the capacity) with the count of lines in use.  The pause answer
// "n" sets the footer count to 0.
struct PageTexts {
    std::vector<std::string> header;
    std::vector<std::string> footer;
    std::vector<std::string> title;
    std::int32_t headerCount = 0;
    std::int32_t footerCount = 0;
    std::int32_t titleCount = 0;
};

// Element names of the rows and columns: shown when names != 0, the side's
// set number is at least 1, its flag is 0 and the set's names are known.
struct MatrixNames {
    std::int32_t names = 0;
    std::int32_t rowSet = 0;
    std::int32_t colSet = 0;
    std::int32_t rowFlag = 0;
    std::int32_t colFlag = 0;
    const SetNameTables* tables = nullptr;
};

// The run of one call: the unit, the second message (receives "E-Page
// length too small" and "E-Page width too small"), the pause switch and the
// answer at a terminal page break ('c' go on, 'f' stop printing, 'n' no
// more pauses), whether the first title shows all title lines, and how many
// title lines later titles skip.
struct PrintRun {
    int unit = 0;
    ErrMsg second;
    std::int32_t pause = 0;
    char answer = 'c';
    std::int32_t wholeTitle = 1;
    std::int32_t titleOnce = 0;
};

// Prints the block of a matrix on the Display file's pages.  The blocks are normalised in place; the page number and
// lines used are written back and the totals code restored on return.
void wr2dmt(const MatrixValues& values, const MatrixBlock& block, PageBlock& page, LayoutBlock& layout,
            NumberBlock& number, PageTexts& texts, PrintRun& run, const MatrixNames& names, ErrMsg& err);

// The 17-character label of a row shown as number shown: its number and
// element name, or its number alone in positions 6 to 10.
void wr2drs(std::string& label, std::int32_t shown, std::int32_t rowSet, std::int32_t rowFlag, std::int32_t names,
            const SetNameTables* tables, ErrMsg& err);

// One line: the 17-character label, then each value in w characters and a
// blank.  Integers (in 64 bits, so that a total cannot wrap) right-justified;
// reals in fixed form with the decimals when they fit, else the general
// form; an exact real zero marked with "*".
void wr2d1r(char kind, int unit, std::int32_t decimals, std::int32_t w, std::string_view label,
            std::span<const float> reals, std::span<const std::int64_t> ints, std::int32_t count, ErrMsg& err);

// Reads one answer line at a terminal page break; answer is its first
// character.
void zvpaus(char& answer, ErrMsg& err);

}  // namespace harray
