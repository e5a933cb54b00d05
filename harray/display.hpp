// Display statements and the Display file: a coefficient, or a part of one,
// written as readable pages of tables.  pqdsp builds the headings of one
// display, chooses the page layout (a new page for every display, or
// displays following each other on shared pages), handles a part that is
// empty and hands the array to wr7dmt, which cuts an array of up to seven
// arguments into two-dimensional submatrices, each with two header lines,
// and prints each through wr2dmt (harray/displaymatrix.hpp).
//
// The page state (page number and lines used) is carried from display to
// display in the Display settings block pqdspi; the main program sets it to
// page 1 with 15 lines used before the first display.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "harray/arraytext.hpp"
#include "harray/displaymatrix.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

// The array displayed and the part of it shown.  Every list has seven
// entries, of which the first ndim matter (the rest are 1, or 0 for sets
// and fixed elements).  The values are the whole storage array of the kind
// (first index fastest, extents realSizes or intSizes).
struct DisplayArray {
    char kind = 'r';   // 'r' real, 'i' integer
    std::span<const float> reals;
    std::span<const std::int32_t> ints;
    Sizes7 realSizes = kOnes7;
    Sizes7 intSizes = kOnes7;
    std::int32_t ndim = 0;
    Sizes7 first = kOnes7;    // first position shown in each dimension
    Sizes7 counts = kOnes7;   // positions shown
    std::string_view name;    // the coefficient's name (15 characters)
    Sizes7 shownSets{};       // sets the display runs over
    Sizes7 fixed{};           // 0, or the single element a dimension is fixed to
    const SetNameTables* tables = nullptr;
};

// The work arrays lent to the display, which overwrites their first
// rows x columns entries; the names serve the too-small message.
struct WorkArrays {
    std::span<float> reals;
    std::string_view realName = "DWA";
    std::span<std::int32_t> ints;
    std::string_view intName = "DIWA";
};

// One display as the read, write and display dispatchers ask for it.
struct DisplayRequest {
    std::string_view caller = "pq";   // "pq" model programs, "bq" the header-array listing program
    int unit = 0;                     // the Display file's unit (0 the terminal)
    DisplayArray array;
    Sizes7 fullSizes = kOnes7;   // sizes of the declared sets
    Sizes7 declaredSets{};
    std::span<const std::string> labels;   // label lines (80 characters); blank ones are left out
    WorkArrays work;
};

// Writes one display.  The decimals are clamped to 0..10 and stored back;
// without the new-page switch the page number and lines used are carried in
// settings to the next display.
void pqdsp(const DisplayRequest& request, blocks::Pqdspi& settings, const blocks::Pqdspl& switches, ErrMsg& err);

// Prints every submatrix of the part: the first varying dimension gives the
// rows, the second the columns, and the further ones are looped over (the
// third fastest).  Two header lines per submatrix go after the title lines
// in use; the counts of texts are restored on return.  With oneDimAsRow
// set, a part with one varying dimension is printed as one row.  labels
// turns element names on.
void wr7dmt(const DisplayArray& array, const WorkArrays& work, PageBlock& page, LayoutBlock& layout,
            NumberBlock& number, PageTexts& texts, PrintRun& run, std::int32_t labels, std::int32_t oneDimAsRow,
            ErrMsg& err);

// Component text with "," between the arguments: set names for element 0,
// element names in double quotes (or numbers) for positive elements.
void zvsesz(std::int32_t ndim, std::span<const std::int32_t> sets, std::span<const std::int32_t> elements,
            const SetNameTables& tables, std::string& text, std::int32_t& length, ErrMsg& err);

}  // namespace harray
