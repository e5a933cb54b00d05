/*
 * Prints a block of a matrix as a paged table, one column section after another. wr2dmt checks and
 * normalises the blocks, then a MatrixPrinter settles the layout in setUp and writes the lines in
 * print. For each row, print asks chknpg whether a page must begin, then either holds the row back
 * as a repeat of the one above or releases the held rows through flush and prints it with wr2drs
 * and wr2d1r. The line count used_, pageState_ and run_.answer link these steps. A stop request
 * ('f') is returned as success, so it has to be tested apart from err.
 */
#include "harray/displaymatrix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "harray/pagetext.hpp"
#include "services/arrayutil.hpp"
#include "services/core/fpflags.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// Every value column starts at this offset, and the headings pad themselves to it, so the label,
// heading and value code must change together.
constexpr std::size_t kLabelWidth = 17;
// Room of one printed line, and of the values of one line.
constexpr std::int64_t kLineRoom = 200;
constexpr std::int32_t kMaxLineValues = 100;

// One line to the unit (the terminal for unit 0), trailing blanks dropped;
// false when the output engine failed (the caller adds its trace line).
[[nodiscard]] bool putLine(int unit, std::string_view text, ErrMsg& err)
{
    services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", text.empty() ? std::string_view(" ") : text, " ", " ", 0, 0,
                    0.0f, 0.0f, err);
    return !err.isError();
}

// A count of zero or less writes nothing and succeeds; the first line that fails ends the loop.
[[nodiscard]] bool blankLines(int unit, std::int64_t n, ErrMsg& err)
{
    for (std::int64_t j = 0; j < n; ++j)
        if (!putLine(unit, " ", err)) return false;
    return true;
}

// Whether a side shows element names: the switch on, a set with known
// names and no flag on that side.
[[nodiscard]] bool showsNames(std::int32_t names, std::int32_t set, std::int32_t flag, const SetNameTables* tables)
{
    // The order of the tests matters: the pointer and the range of set are checked before
    // flat(set) is read.
    return names != 0 && flag == 0 && set >= 1 && tables != nullptr && set <= tables->stelst.size() &&
           tables->stelst.flat(set) == 'k';
}

// Element n of set s; blank when it lies outside the element store, so that
// a shown number past the set can never read another set's memory.
std::string_view elementName(const SetNameTables& t, std::int32_t set, std::int64_t n)
{
    if (set < 1 || set > t.elad.size()) return " ";
    // elad holds the place of the set's first element, so with 21 there element 3 is at 21 + 3 - 1
    // = 23. The sum is taken in 64 bits so that a large n cannot wrap before the range test.
    const std::int64_t at = static_cast<std::int64_t>(t.elad.flat(set)) + n - 1;
    if (n < 1 || at < 1 || at > t.stel.size()) return " ";
    return t.stel.flat(at);
}

// 10 to the power n in single precision.
float powerOfTen(std::int32_t n)
{
    // For n of zero or less the loop does not run and the result is 1.
    float p = 1.0f;
    for (std::int32_t j = 0; j < n; ++j) p *= 10.0f;
    return p;
}

}  // namespace

// Builds the label from a full 17 blanks and overwrites parts of it, so positions that get no text
// stay blank. Row numbers start at 1; a smaller one is an internal error and leaves the label
// blank.
void wr2drs(std::string& label, std::int32_t shown, std::int32_t rowSet, std::int32_t rowFlag, std::int32_t names,
            const SetNameTables* tables, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR2DRS"};
    label.assign(kLabelWidth, ' ');
    if (shown < 1) return kTrace.internal("E-ROWINT problem", err);
    if (!showsNames(names, rowSet, rowFlag, tables)) {
        (void)services::editIntTo(shown, services::IntEdit{5, -1}, label.data() + 5);
        return;
    }
    const std::string digits = std::to_string(shown);
    std::size_t nameAt = 5;
    // Numbers up to 999 end at index 3 and the name starts at index 5: 42 goes to indexes 2 and 3.
    // This keeps the names of ordinary rows in one column.
    if (shown < 1000) {
        label.replace(4 - digits.size(), digits.size(), digits);
    } else {
        // From 1000 on the number starts at index 1 and pushes the name right: 12345 fills indexes
        // 1 to 5, the name starts at 5 + 2 = 7, and 10 characters are left for it. Even a
        // ten-digit number leaves 5.
        label.replace(1, digits.size(), digits);
        nameAt = digits.size() + 2;
    }
    // The field is cut to the room behind the number, so that putting it into the label does not
    // make the label longer.
    std::string field(kLabelWidth - nameAt, ' ');
    zvptcs('l', elementName(*tables, rowSet, shown), field, err);
    if (kTrace.failed(err)) return;
    label.replace(nameAt, field.size(), field);
}

// Writes one finished line. Only the span that matches kind is read and checked for size, so the
// other may hold stale values or be empty.
void wr2d1r(char kind, int unit, std::int32_t decimals, std::int32_t w, std::string_view label,
            std::span<const float> reals, std::span<const std::int64_t> ints, std::int32_t count, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR2D1R"};
    if (kind != 'r' && kind != 'i') return kTrace.internal("E-Unexpected DTYPE", err);
    if (w >= 40 || w < 1) return kTrace.internal("E-VALWID problem", err);
    // Each value takes w characters and a separator, the last one included. That final blank is
    // needed below, where the zero mark may be written just behind a value. The product is taken
    // in 64 bits so that a huge count cannot wrap past the test.
    const std::int64_t length = static_cast<std::int64_t>(kLabelWidth) + std::int64_t{count} * (w + 1);
    if (count < 0 || length > kLineRoom) return kTrace.internal("E-TMPLIN too short", err);
    const std::size_t need = static_cast<std::size_t>(count);
    if ((kind == 'r' ? reals.size() : ints.size()) < need) return kTrace.internal("E-TMPLIN too short", err);

    std::string line(static_cast<std::size_t>(length), ' ');
    // A label longer than 17 characters is cut, a shorter one leaves blanks, and the first value
    // starts at the same place in both cases.
    line.replace(0, std::min(label.size(), kLabelWidth), label.substr(0, kLabelWidth));
    const std::size_t width = static_cast<std::size_t>(w);
    if (kind == 'i') {
        for (std::size_t j = 0; j < need; ++j)
            (void)services::editIntTo(ints[j], services::IntEdit{w, -1}, line.data() + kLabelWidth + j * (width + 1));
        if (!putLine(unit, line, err)) kTrace.trace();
        return;
    }
    // Fixed form with the decimals for values of moderate size; the general
    // form of d significant digits beyond.
    const float hi = powerOfTen(w - decimals - 1) - 1.0f;
    // The limits keep fixed-form values inside the field. For w 8 and 2 decimals hi is 10^5 - 1 =
    // 99999 and lo is -9999.9: 99998.99 fills all 8 characters, and the lower limit is ten times
    // smaller to leave room for the minus sign. A value that is not a number fails both
    // comparisons and takes the general form.
    const float lo = -0.1f * hi;
    const services::RealEdit fixed{services::RealForm::F, w, decimals, 0, 0};
    const services::RealEdit general{services::RealForm::G, w, decimals, 0, 0};
    std::string field;
    for (std::size_t j = 0; j < need; ++j) {
        const float v = reals[j];
        (void)services::editReal(v, std::isless(lo, v) && std::isless(v, hi) ? fixed : general, field);
        char* at = line.data() + kLabelWidth + j * (width + 1);
        // At most width characters are copied, so an edited text cannot run over the next value.
        field.copy(at, width);
        if (v != 0.0f) continue;
        // An exact zero is told apart from a value that rounds to zero.
        if (decimals >= 1) {
            // With decimals the mark replaces the last digit, so 0.00 is shown as 0.0*. The test
            // makes sure that no digit other than a zero is lost.
            if (at[width - 1] != '0') return kTrace.internal("E-Expect 0", err);
            at[width - 1] = '*';
        } else {
            // Without decimals there is no spare zero to replace, so the mark goes into the
            // separator blank behind the field.
            if (at[width] != ' ') return kTrace.internal("E-Expect blank", err);
            at[width] = '*';
        }
    }
    if (!putLine(unit, line, err)) kTrace.trace();
}

// Needs the command-file services to be installed. An empty line gives a blank, which pageCheck
// treats like any answer other than f or n: printing goes on.
void zvpaus(char& answer, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPAUS"};
    const auto& svc = services::commandFileServices();
    if (!svc.zvincs) return kTrace.internal("E-Command-file services not installed", err);
    std::string line = services::blanks(80);
    svc.zvincs(line, err);
    if (kTrace.failed(err)) return;
    answer = line.empty() ? ' ' : line[0];
}

namespace {

// One column section: block columns first..last (none when it holds only
// totals), and whether the row totals stand at its right.
struct Section {
    // In a section of totals alone sectionAt still sets first and last to the whole block. Loops
    // over values must therefore test onlyTotals, while the page texts can show the full column
    // range.
    std::int32_t first = 1;
    std::int32_t last = 0;
    bool carriesTotals = false;
    bool onlyTotals = false;
    std::int32_t columns() const { return onlyTotals ? 0 : last - first + 1; }
};

// Serves one call: setUp must succeed before print, and print runs once, because the grand totals
// start at zero and grow from section to section.
class MatrixPrinter {
public:
    MatrixPrinter(const MatrixValues& v, const MatrixBlock& b, PageTexts& texts, PrintRun& run,
                  const MatrixNames& names)
        : v_(v), b_(b), texts_(texts), run_(run), names_(names)
    {
    }

    // The settings of the call and the checks that need them; false (with
    // the trace) when the page cannot hold the table.
    [[nodiscard]] bool setUp(const PageBlock& page, const LayoutBlock& layout, const NumberBlock& number, std::int32_t code,
               ErrMsg& err);
    // Prints every section; false when a callee failed.
    [[nodiscard]] bool print(PageBlock& page, ErrMsg& err);

private:
    std::int64_t sectionCount() const;
    Section sectionAt(std::int64_t n) const;
    [[nodiscard]] bool buildHeadings(ErrMsg& err);
    [[nodiscard]] bool chknpg(std::int32_t i, bool& began, ErrMsg& err);
    [[nodiscard]] bool pageCheck(std::int32_t i, bool& began, ErrMsg& err);
    [[nodiscard]] bool printRow(std::int32_t i, ErrMsg& err);
    [[nodiscard]] bool flush(std::int32_t endRow, bool atEnd, ErrMsg& err);
    [[nodiscard]] bool totalsLine(ErrMsg& err);
    [[nodiscard]] bool sameAsAbove(std::int32_t i) const;

    float real(std::int32_t i, std::int32_t j) const
    {
        // Block indexes i and j start at 1 and are shifted to places in the whole matrix, stored
        // column by column. With 10 declared rows and a block starting at row 3, column 2, element
        // (1,1) is at (2 - 1) * 10 + 3 - 1 = 12. There is no range check here; wr2dmt has made
        // sure the block lies inside the span.
        const std::int64_t row = std::int64_t{b_.firstRow} + i - 1;
        const std::int64_t col = std::int64_t{b_.firstCol} + j - 1;
        return v_.reals[static_cast<std::size_t>((col - 1) * v_.realRows + row - 1)];
    }
    std::int64_t integer(std::int32_t i, std::int32_t j) const
    {
        const std::int64_t row = std::int64_t{b_.firstRow} + i - 1;
        const std::int64_t col = std::int64_t{b_.firstCol} + j - 1;
        return v_.ints[static_cast<std::size_t>((col - 1) * v_.intRows + row - 1)];
    }
    // Row totals over every column of the block (not only the section's),
    // in column order: single precision for reals, 64 bits for integers.
    float realRowTotal(std::int32_t i) const
    {
        float s = 0.0f;
        for (std::int32_t j = 1; j <= b_.cols; ++j) s += real(i, j);
        return s;
    }
    std::int64_t intRowTotal(std::int32_t i) const
    {
        std::int64_t s = 0;
        for (std::int32_t j = 1; j <= b_.cols; ++j) s += integer(i, j);
        return s;
    }
    std::int32_t shownRow(std::int32_t i) const { return i - 1 + layoutRow_; }
    std::int32_t shownCol(std::int32_t j) const { return j - 1 + layoutCol_; }
    [[nodiscard]] bool showsTotals() const { return sec().carriesTotals || sec().onlyTotals; }
    const Section& sec() const { return section_; }
    [[nodiscard]] bool valueLine(std::string_view label, std::size_t count, ErrMsg& err);

    // These are references, so the caller's objects must outlive the printer. Changes to texts_
    // and run_, such as the pause answer, are seen by the caller.
    const MatrixValues& v_;
    const MatrixBlock& b_;
    PageTexts& texts_;
    PrintRun& run_;
    const MatrixNames& names_;

    // Settings of the call.
    std::int32_t code_ = 1;
    std::int32_t length_ = 0;
    std::int32_t width_ = 0;
    std::int32_t minRows_ = 2;
    std::int32_t usable_ = 0;   // U
    std::int32_t w_ = 6;
    std::int32_t decimals_ = 0;
    std::int32_t threshold_ = 1;
    std::int32_t perSection_ = 1;   // k
    std::int32_t remainder_ = 0;    // r
    std::int32_t offset_ = 0;       // a
    std::int32_t layoutRow_ = 1;
    std::int32_t layoutCol_ = 1;
    Section section_;   // the section being printed

    // Page state of the call.
    std::int32_t pageState_ = 0;
    // True while the current page still owes its footer; false when the call begins with a fresh
    // page, so that no footer is written for a page that was never opened here.
    bool footerPending_ = true;
    // True until the first title has been printed; later titles then leave out the first
    // run_.titleOnce lines.
    bool wholeTitle_ = true;
    // Lines taken on the current page. Whatever prints a line has to add to it, since the page
    // breaks depend on this count alone.
    std::int32_t used_ = 0;
    std::int32_t pageNo_ = 0;
    // Block index of the last row printed in this section; the rows between it and the current one
    // are held back.
    std::int32_t lastPrinted_ = 0;

    // Texts of the current section.
    std::string heading1_;
    std::string heading2_;
    std::string labelLine_;

    // Row totals of the current and the previous row; value buffers.
    float realTotal_ = 0.0f;
    float prevRealTotal_ = 0.0f;
    std::int64_t intTotal_ = 0;
    std::int64_t prevIntTotal_ = 0;
    // Sum of the column sums of the sections printed so far, complete once the last section has
    // added its own. Code 3 has no column sums and computes it afresh in totalsLine.
    float realGrand_ = 0.0f;
    std::int64_t intGrand_ = 0;
    // Both buffers have room for perSection_ values, a row total included.
    std::vector<float> realLine_;
    std::vector<std::int64_t> intLine_;
    std::string rowLabel_;
};

bool MatrixPrinter::setUp(const PageBlock& page, const LayoutBlock& layout, const NumberBlock& number,
                          std::int32_t code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR2DMT"};
    code_ = code;
    length_ = page[0];
    width_ = page[1];
    pageNo_ = page[2];
    used_ = page[4];
    minRows_ = page[5];
    layoutRow_ = layout[1];
    layoutCol_ = layout[2];
    decimals_ = number[1];
    threshold_ = number[3];
    // The width leaves at least six places beyond the decimals: 3 decimals give 9 unless a larger
    // width is asked for. Integers take 11, enough for any 32-bit value with its sign.
    w_ = v_.kind == 'r' ? std::max({6, number[0], decimals_ + 6}) : 11;
    if (w_ >= 40) {
        kTrace.internal("E-VALWID problem", err);
        return false;
    }
    usable_ = length_ - 2 - texts_.headerCount - texts_.footerCount;
    // A page must hold the title lines and the minimum rows, or page breaks could never leave room
    // for the table.
    if (usable_ < texts_.titleCount + minRows_) {
        run_.second.set("E-Page length too small");
        kTrace.fail("E-Page length too small", err);
        return false;
    }
    // A page too narrow for one column leaves no section to form; it is
    // refused before anything is printed.
    const std::int32_t fit = (width_ - 17) / (w_ + 1);
    if (fit < 1) {
        run_.second.set("E-Page width too small");
        kTrace.fail("E-Page width too small", err);
        return false;
    }
    const bool withTotals = code_ == 1 || code_ == 3 || code_ == 5;
    // Row totals count as one more column. At page width 80 and value width 6, fit is 63 / 7 = 9;
    // 8 columns with totals then share one section, while 12 columns split into 9 and 3.
    perSection_ = std::min(fit, withTotals ? b_.cols + 1 : b_.cols);
    services::incpar(perSection_, kMaxLineValues, "MMNC", err);
    if (kTrace.failed(err)) return false;
    // The same limit wr2d1r applies, tested before anything is printed. With width 6, 26 values
    // need 17 + 182 = 199 characters and pass; 27 need 206 and are refused.
    if (static_cast<std::int64_t>(kLabelWidth) + std::int64_t{perSection_} * (w_ + 1) > kLineRoom) {
        kTrace.internal("E-TMPLIN too short", err);
        return false;
    }
    // Columns in the last, partly filled section. Being above zero, it also means that section has
    // a free place for the row totals.
    remainder_ = code_ == 1 || code_ == 5 ? b_.cols % perSection_ : 0;
    // Blanks before a heading in its column, which roughly centre a four-character number: 1 for
    // width 6, 4 for width 11.
    offset_ = (w_ - 3) / 2;
    realLine_.resize(static_cast<std::size_t>(perSection_));
    intLine_.resize(static_cast<std::size_t>(perSection_));
    return true;
}

// Sections are worked out one at a time, so that a matrix of very many
// columns needs no list of them.  Codes 1 and 5 start sections up to the
// column one past the last, so that a column count that is a multiple of k
// ends with a section of the row totals alone.
std::int64_t MatrixPrinter::sectionCount() const
{
    const std::int64_t k = perSection_;
    if (code_ == 3) return 1;
    // Without row totals this is a plain division rounded up: 10 columns at 4 per section give 3
    // sections.
    if (code_ == 2 || code_ == 4) return (std::int64_t{b_.cols} + k - 1) / k;
    return std::int64_t{b_.cols} / k + 1;
}

Section MatrixPrinter::sectionAt(std::int64_t n) const
{
    if (code_ == 3) return Section{1, b_.cols, false, true};
    const std::int64_t first = 1 + n * perSection_;
    // Reached under codes 1 and 5 when the columns fill their sections exactly. With 9 columns and
    // k 9, section 1 would start at column 10, so it holds the row totals alone.
    if (first > b_.cols) return Section{1, b_.cols, false, true};
    const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(first + perSection_ - 1, b_.cols));
    const bool totals = (code_ == 1 || code_ == 5) && last == b_.cols && remainder_ > 0;
    return Section{static_cast<std::int32_t>(first), last, totals, false};
}

bool MatrixPrinter::buildHeadings(ErrMsg& err)
{
    const Section& s = sec();
    const std::size_t a = static_cast<std::size_t>(offset_);
    const std::size_t field = static_cast<std::size_t>(w_ + 1);
    heading1_.clear();
    heading2_ = "  ROW";
    labelLine_.clear();
    if (s.onlyTotals) {
        // "ROW" and "TOTALS" start at the same place, 17 + a: the second line already holds the 5
        // characters of "  ROW", hence 12 more blanks. The early return leaves labelLine_ empty,
        // so no name line is printed or counted.
        heading1_.assign(kLabelWidth + a, ' ');
        heading1_ += "ROW";
        heading2_ += std::string(12 + a, ' ') + "TOTALS";
        return true;
    }
    heading1_ = "  COLUMN" + std::string(9, ' ');
    for (std::int32_t j = s.first; j <= s.last; ++j) {
        std::string number(4, ' ');
        // The heading has four places for the number, so a larger one is shown as stars instead of
        // shifting the columns after it.
        if (shownCol(j) > 9999) number = "****";
        else (void)services::editIntTo(shownCol(j), services::IntEdit{4, -1}, number.data());
        // The three parts add up to one value field. For width 6 they are 1 blank, 4 digits and 2
        // blanks, 7 in all.
        heading1_ += std::string(a, ' ') + number + std::string(field - 4 - a, ' ');
    }
    if (s.carriesTotals) {
        heading1_ += std::string(a, ' ') + "ROW";
        heading2_ += std::string(12 + field * static_cast<std::size_t>(s.columns()) + a, ' ') + "TOTALS";
    }
    if (!showsNames(names_.names, names_.colSet, names_.colFlag, names_.tables)) return true;
    labelLine_ = services::padded(
        showsNames(names_.names, names_.rowSet, names_.rowFlag, names_.tables) ? " No. Name" : " No.", kLabelWidth);
    std::string name(field, ' ');
    for (std::int32_t j = s.first; j <= s.last; ++j) {
        zvptcs('c', elementName(*names_.tables, names_.colSet, shownCol(j)), name, err);
        if (err.isError()) return false;
        labelLine_ += name;
    }
    return true;
}

// Adds its trace line when pageCheck fails. A true result covers the stop answer too, so callers
// look at run_.answer before printing on.
bool MatrixPrinter::chknpg(std::int32_t i, bool& began, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHKNPG"};
    if (!pageCheck(i, began, err)) {
        kTrace.trace();
        return false;
    }
    return true;
}

// Decides whether row i needs a new page, closes the old page and opens the next, and prints title
// and headings where they are due. On return, began tells the caller that the row stands first on
// a page and must be shown even if it repeats the row above.
bool MatrixPrinter::pageCheck(std::int32_t i, bool& began, ErrMsg& err)
{
    // Each check starts from "go on", so an 'f' seen after the call belongs to this very check.
    run_.answer = 'c';
    began = false;
    const Section& s = sec();
    // Replacement texts of the header, footer and title lines: the page
    // number, the row, nothing, the section's first and last column.
    std::array<std::string, 5> texts = {std::string(), std::to_string(shownRow(i)), std::string(),
                                        std::to_string(shownCol(s.first)), std::to_string(shownCol(s.last))};
    std::array<std::int32_t, 5> lengths{};
    // Text and length are refreshed together, because the page number can gain a digit, as from 9
    // to 10.
    const auto pageText = [&] {
        texts[0] = std::to_string(pageNo_);
        for (std::size_t n = 0; n < texts.size(); ++n) lengths[n] = static_cast<std::int32_t>(texts[n].size());
    };
    pageText();

    const std::int32_t titles = texts_.titleCount;
    const std::int32_t skipped = wholeTitle_ ? 0 : run_.titleOnce;
    const std::int32_t label = labelLine_.empty() ? 0 : 1;
    bool newPage = false;
    // State 1 asks for a new page and 2 for the end of the last one; 0 leaves the decision to the
    // line count.
    if (pageState_ == 1 || pageState_ == 2) {
        newPage = true;
    } else if (i == 1) {
        // A section's first row needs its title, three heading lines and any name line as well.
        // With usable_ 50, minRows_ 2 and neither title nor names, 46 used lines give 49 > 49 and
        // stay on the page; 47 start a new one.
        newPage = used_ + (titles - skipped) + 3 + label > usable_ + 1 - minRows_;
    } else {
        // Keep at least the minimum of rows together at the foot.
        const std::int32_t left = usable_ - used_;
        const std::int32_t after = b_.rows - i;
        // If the lines left exceed the rows after this one, the rest fits and no break is needed.
        // Otherwise a break comes when the page is full, or early when few rows would be carried
        // over: with 2 lines left and 2 rows after this one, all three rows move together. With 10
        // rows after it, the 2 lines are still used.
        if (left <= after) newPage = (left <= minRows_ && after - left < minRows_) || left <= 0;
    }

    if (newPage) {
        if (footerPending_ && texts_.footerCount > 0) {
            // On a file the footer lands at the foot of the page.
            const std::int64_t fill = run_.unit != 0 ? std::max(usable_ + 1 - used_, 0) + 1 : 1;
            // With usable_ 50 and used_ 48 a file gets 3 + 1 = 4 blank lines; a page already past
            // its limit still gets one.
            if (!blankLines(run_.unit, fill, err)) return false;
            wrparl(run_.unit, texts_.footer, 1, texts_.footerCount, texts, lengths, width_, err);
            if (err.isError()) return false;
        }
        // Ending the last page stops after the footer. The count is set to full, so that a later
        // call continuing from it sees no room left.
        if (pageState_ == 2) {
            used_ = usable_;
            return true;
        }
        // The number goes up after the footer and before the header, so the footer carries the old
        // page's number and the header the new one's.
        ++pageNo_;
        pageText();
        if (run_.unit == 0) {
            if (run_.pause != 0) {
                char answer = 'c';
                zvpaus(answer, err);
                if (err.isError()) return false;
                // Leaves before any header is written, with began still false; the loops in print
                // and flush end on run_.answer.
                if (answer == 'f' || answer == 'F') {
                    run_.answer = 'f';
                    return true;
                }
                // Printing goes on, but the pause switch and footer count are cleared in the
                // caller's objects, so later breaks neither ask nor print a footer.
                if (answer == 'n' || answer == 'N') {
                    run_.answer = 'n';
                    run_.pause = 0;
                    texts_.footerCount = 0;
                }
            } else if (!putLine(0, " ", err)) {
                return false;
            }
        } else {
            const std::string ff(1, static_cast<char>(services::zvbnf1("ff", err)));
            if (err.isError()) return false;
            services::zvtog("u", run_.unit, "%s", R"(\x)", R"(\x)", ff, " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (err.isError()) return false;
        }
        footerPending_ = true;
        if (texts_.headerCount > 0) {
            wrparl(run_.unit, texts_.header, 1, texts_.headerCount, texts, lengths, width_, err);
            if (err.isError()) return false;
        }
        used_ = texts_.headerCount;
        began = true;
        pageState_ = 1;
    }

    if (i == 1 || began) {
        if (skipped < titles) {
            if (!putLine(run_.unit, " ", err)) return false;
            wrparl(run_.unit, texts_.title, skipped + 1, titles, texts, lengths, width_, err);
            if (err.isError()) return false;
            used_ += titles - skipped + 1;
            wholeTitle_ = false;
        }
        if (!putLine(run_.unit, " ", err) || !putLine(run_.unit, heading1_, err) || !putLine(run_.unit, heading2_, err))
            return false;
        used_ += 3;
        if (!labelLine_.empty()) {
            if (!putLine(run_.unit, labelLine_, err)) return false;
            used_ += 1;
        }
    }
    return true;
}

bool MatrixPrinter::valueLine(std::string_view label, std::size_t count, ErrMsg& err)
{
    wr2d1r(v_.kind, run_.unit, decimals_, w_, label, realLine_, intLine_, static_cast<std::int32_t>(count), err);
    if (err.isError()) return false;
    ++used_;
    return true;
}

// Fills the buffers from index 0 with the section's columns, then the row total if it is shown.
// The totals-only test in the loop condition is needed because such a section still carries a full
// column range.
bool MatrixPrinter::printRow(std::int32_t i, ErrMsg& err)
{
    const Section& s = sec();
    wr2drs(rowLabel_, shownRow(i), names_.rowSet, names_.rowFlag, names_.names, names_.tables, err);
    if (err.isError()) return false;
    std::size_t n = 0;
    for (std::int32_t j = s.first; !s.onlyTotals && j <= s.last; ++j, ++n) {
        if (v_.kind == 'r') realLine_[n] = real(i, j);
        else intLine_[n] = integer(i, j);
    }
    if (showsTotals()) {
        if (v_.kind == 'r') realLine_[n] = realRowTotal(i);
        else intLine_[n] = intRowTotal(i);
        ++n;
    }
    return valueLine(rowLabel_, n, err);
}

// Compares with the row directly above, printed or not; since equality carries along a run, a held
// row also equals the last printed one. Only this section's columns and a shown total count, so a
// row may be held back in one section and printed in another. Needs i of at least 2 and both
// totals up to date.
bool MatrixPrinter::sameAsAbove(std::int32_t i) const
{
    const Section& s = sec();
    if (showsTotals()) {
        if (v_.kind == 'r' ? !(realTotal_ == prevRealTotal_) : intTotal_ != prevIntTotal_) return false;
    }
    for (std::int32_t j = s.first; !s.onlyTotals && j <= s.last; ++j) {
        // A value that is not a number is never equal to the one above.
        if (v_.kind == 'r' ? !(real(i, j) == real(i - 1, j)) : integer(i, j) != integer(i - 1, j)) return false;
    }
    return true;
}

// The rows held back since the last printed row: one line naming them when
// there are at least as many as the threshold, else each printed.  endRow is
// the row that ended the run (the last row at the end of a section).
bool MatrixPrinter::flush(std::int32_t endRow, bool atEnd, ErrMsg& err)
{
    const std::int32_t p = lastPrinted_;
    // With row 4 printed last and row 8 different, n is 8 - 1 - 4 = 3. A threshold of 2 gives one
    // line for the three rows; a threshold of 5 prints rows 5, 6 and 7.
    const std::int32_t n = (atEnd ? b_.rows : endRow - 1) - p;
    // Must come before the threshold test: with threshold 0 every row is printed, n is 0, and 0 >=
    // 0 would write a line about no rows.
    if (n <= 0) return true;
    if (n >= threshold_) {
        services::zvtog("u", run_.unit, "%s %i %s %i.", R"(\x)", R"(\x)", "                      NEXT",
                        "ROWS ARE IDENTICAL WITH ROW", " ", n, shownRow(p), 0.0f, 0.0f, err);
        if (err.isError()) return false;
        ++used_;
        return true;
    }
    for (std::int32_t j = p + 1; j <= p + n; ++j) {
        // The first held row uses the page check already made by print; the others need their own,
        // as each takes a line.
        if (j > p + 1) {
            bool began = false;
            if (!chknpg(endRow, began, err)) return false;
            if (run_.answer == 'f') return true;
            // A check that began a page leaves state 1, which would force another page at the next
            // row.
            pageState_ = 0;
        }
        if (!printRow(j, err)) return false;
    }
    return true;
}

// Sums run over all rows of the block, including those replaced by the short line. The sections
// must come in order, because the grand total shown last relies on the sums added by the earlier
// ones.
bool MatrixPrinter::totalsLine(ErrMsg& err)
{
    const Section& s = sec();
    std::size_t n = 0;
    if (s.onlyTotals) {
        if (code_ == 3) {
            // One running sum over all values, column by column.
            realGrand_ = 0.0f;
            intGrand_ = 0;
            for (std::int32_t j = 1; j <= b_.cols; ++j)
                for (std::int32_t i = 1; i <= b_.rows; ++i) {
                    if (v_.kind == 'r') realGrand_ += real(i, j);
                    else intGrand_ += integer(i, j);
                }
        }
        realLine_[0] = realGrand_;
        intLine_[0] = intGrand_;
        if (!putLine(run_.unit, "   MATRIX", err)) return false;
        if (!valueLine(services::padded("   TOTAL", kLabelWidth), 1, err)) return false;
        used_ += 2;   // the two lines count as three
        return true;
    }
    for (std::int32_t j = s.first; j <= s.last; ++j, ++n) {
        float rs = 0.0f;
        std::int64_t is = 0;
        for (std::int32_t i = 1; i <= b_.rows; ++i) {
            if (v_.kind == 'r') rs += real(i, j);
            else is += integer(i, j);
        }
        realLine_[n] = rs;
        intLine_[n] = is;
        realGrand_ += rs;
        intGrand_ += is;
    }
    // The grand total takes the free place behind the last column sum, below the row totals.
    if (s.carriesTotals) {
        realLine_[n] = realGrand_;
        intLine_[n] = intGrand_;
        ++n;
    }
    if (!putLine(run_.unit, "   COLUMN", err)) return false;
    if (!valueLine(services::padded("   TOTALS", kLabelWidth), n, err)) return false;
    used_ += 2;   // the two lines count as three
    return true;
}

bool MatrixPrinter::print(PageBlock& page, ErrMsg& err)
{
    const std::int32_t mode = page[3];
    wholeTitle_ = run_.wholeTitle != 0;
    // Starting with a new page: state 1 makes the first check open it whatever the count says.
    if (mode == 1 || mode == 3) {
        pageState_ = 1;
        used_ = 0;
        footerPending_ = false;
    } else {
        pageState_ = 0;
        footerPending_ = true;
    }
    bool stopped = false;
    const std::int64_t sections = sectionCount();
    for (std::int64_t n = 0; n < sections && !stopped; ++n) {
        section_ = sectionAt(n);
        if (!buildHeadings(err)) return false;
        for (std::int32_t i = 1; i <= b_.rows; ++i) {
            if (showsTotals()) {
                // The totals move on for every row, held back or not, because sameAsAbove compares
                // neighbouring rows. At row 1 the previous total comes from another section, but
                // that row is shown without a comparison.
                prevRealTotal_ = realTotal_;
                prevIntTotal_ = intTotal_;
                if (v_.kind == 'r') realTotal_ = realRowTotal(i);
                else intTotal_ = intRowTotal(i);
            }
            bool began = false;
            if (!chknpg(i, began, err)) return false;
            if (run_.answer == 'f') {
                stopped = true;
                break;
            }
            if (i == 1) lastPrinted_ = 0;
            // The first row of a section or page is shown even if it repeats, so that the reader
            // has values to refer to. The tests before sameAsAbove also keep it from reading a row
            // 0.
            const bool show = i == 1 || began || threshold_ == 0 || !sameAsAbove(i);
            // Cleared before flush, whose own page checks would otherwise start a page each time.
            pageState_ = 0;
            if (!show) continue;
            // Held rows come out before the row that ended the run, which keeps the table in row
            // order.
            if (!flush(i, false, err)) return false;
            if (run_.answer == 'f') {
                stopped = true;
                break;
            }
            if (!printRow(i, err)) return false;
            lastPrinted_ = i;
        }
        if (stopped) break;
        // Rows still held at the end of the section are released here, ahead of the totals line.
        if (!flush(b_.rows, true, err)) return false;
        if (run_.answer == 'f') break;
        if ((code_ == 1 || code_ == 3 || code_ == 4) && !totalsLine(err)) return false;
    }
    // Modes 2 and 3 finish the page; after a stop answer this is left out.
    if (run_.answer != 'f' && (mode == 2 || mode == 3)) {
        pageState_ = 2;
        bool began = false;
        if (!chknpg(b_.rows, began, err)) return false;
    }
    page[2] = pageNo_;
    page[4] = used_;
    return true;
}

}  // namespace

void wr2dmt(const MatrixValues& values, const MatrixBlock& block, PageBlock& page, LayoutBlock& layout,
            NumberBlock& number, PageTexts& texts, PrintRun& run, const MatrixNames& names, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR2DMT"};
    const char kind = values.kind;
    if (kind != 'r' && kind != 'i') return kTrace.internal("E-Unexpected DTYPE", err);
    // Both kinds' extents must be positive, even for the kind not printed; the default of 1
    // passes.
    if (values.realRows < 1 || values.realCols < 1 || values.intRows < 1 || values.intCols < 1)
        return kTrace.fail("E - Array dimensions non positive", err);
    if (block.rows < 0 || block.cols < 0) return kTrace.fail("E - Sub array dimensions non positive", err);
    if (block.firstRow < 1 || block.firstCol < 1) return kTrace.fail("E - Start positions non positive", err);
    // The end positions are formed in 64 bits, so that a large start plus a large size cannot wrap
    // and pass the bounds test.
    const std::int64_t lastRow = std::int64_t{block.firstRow} + block.rows - 1;
    const std::int64_t lastCol = std::int64_t{block.firstCol} + block.cols - 1;
    const bool real = kind == 'r';
    const std::int64_t rows = real ? values.realRows : values.intRows;
    const std::int64_t cols = real ? values.realCols : values.intCols;
    const std::size_t held = real ? values.reals.size() : values.ints.size();
    // The matrix must also lie inside the values handed over.
    if (lastRow > rows || lastCol > cols || static_cast<std::uint64_t>(rows * cols) > held)
        return kTrace.internal(real ? "E - End positions outside real array bounds"
                                    : "E - End positions outside integer array bounds",
                               err);
    // An empty block is no error: a notice is written and the page, layout and number blocks are
    // left untouched.
    if (block.rows == 0 || block.cols == 0) {
        services::zvtog("u", run.unit, R"(\n\n %s%s\n)", R"(\x)", R"(\x)", "This array has a zero dimension and hence",
                        " contains no data.", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return;
    }

    page[0] = std::max(page[0], 15);
    page[1] = std::max(page[1], 40);
    page[2] = std::max(page[2], 0);
    if (page[3] < 0 || page[3] > 3) page[3] = 0;
    page[4] = std::clamp(page[4], 0, page[0]);
    page[5] = std::max(page[5], 2);
    // Saved before the range correction, so a code of 9 is printed as code 1 but handed back as 9.
    const std::int32_t callerCode = layout[0];
    if (layout[0] < 1 || layout[0] > 5) layout[0] = 1;
    layout[1] = std::max(layout[1], 1);
    layout[2] = std::max(layout[2], 1);
    layout[3] = 1;
    number[0] = std::max(number[0], 3);
    number[1] = std::max(number[1], 0);
    if (number[2] != 1 && number[2] != 2) number[2] = 1;
    if (number[3] < 0) number[3] = 2;
    if (number[4] != 0 && number[4] != 1) number[4] = 1;
    // One row has no column sums worth a line, one column no row totals.
    std::int32_t code = layout[0];
    if (block.rows == 1) code = code == 1 ? 5 : code == 4 ? 2 : code;
    // Applied after the row rule, so that both can act: a single value with code 1 becomes 5, then
    // 2, and is printed without totals. Code 3 passes both rules unchanged.
    if (block.cols == 1) code = code == 1 ? 4 : code == 5 ? 2 : code;
    layout[0] = code;

    // Sums of large values may overflow; that is the display's business, not
    // a fault of the model's arithmetic.
    services::FpFlagsKept keep;
    MatrixPrinter printer(values, block, texts, run, names);
    // setUp has recorded its own error, under this routine's name, so no second trace line is
    // added here.
    if (!printer.setUp(page, layout, number, code, err)) return;
    if (!printer.print(page, err)) return kTrace.trace();
    layout[0] = callerCode;
}

}  // namespace harray
