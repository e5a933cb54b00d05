// The Display file: whole displays and parts of coefficients of ranks 0 to
// 7, printed matrices with labels and totals, page breaks on shared and own
// pages; checked line by line and against golden files.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/display.hpp"
#include "harray/displaymatrix.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Sets 1 REG (north, south, east), 2 COM (food, cars, wood, oil), 3 IND
// (5 elements, names unknown), 4 SUB (food, oil), 5 ONE (only).
class Display : public testing::HaFixture {
protected:
    void SetUp() override
    {
        HaFixture::SetUp();
        ErrMsg err;
        tables::allst("p", 5, err);
        tables::allel("p", 10, err);
        ASSERT_OK(err);
        auto& t = tables::hsinc5();
        t.numst = 5;
        const char* names[] = {"REG", "COM", "IND", "SUB", "ONE"};
        const std::int32_t sizes[] = {3, 4, 5, 2, 1};
        const std::int32_t elad[] = {1, 4, 0, 8, 10};
        for (int s = 1; s <= 5; ++s) {
            t.stnm(s) = services::padded(names[s - 1], 12);
            t.ssz(s) = sizes[s - 1];
            t.elad(s) = elad[s - 1];
            t.stelst(s) = s == 3 ? 'u' : 'k';
        }
        const char* els[] = {"north", "south", "east", "food", "cars", "wood", "oil", "food", "oil", "only"};
        for (int i = 1; i <= 10; ++i) tables::hsinc3().stel(i) = services::padded(els[i - 1], 12);
        names_ = std::make_unique<SetNameTables>(
            SetNameTables{t.stnm, t.stelst, t.elad, tables::hsinc3().stel});
        blocks::pqdspi() = blocks::Pqdspi{};
        blocks::pqdspi()(4) = 1;
        blocks::pqdspi()(5) = 15;
        blocks::pqdspl() = blocks::Pqdspl{};
        work_.assign(100000, 0.0f);
        iwork_.assign(100000, 0);
    }

    // A request for the whole of a real coefficient over the given sets.
    DisplayRequest whole(std::string_view name, const std::vector<std::int32_t>& sets,
                         const std::vector<float>& values)
    {
        DisplayRequest r;
        r.array.kind = 'r';
        r.array.reals = values;
        r.array.ndim = static_cast<std::int32_t>(sets.size());
        r.array.name = name;
        r.array.tables = names_.get();
        for (std::size_t d = 0; d < sets.size(); ++d) {
            const std::int32_t n = tables::hsinc5().ssz(sets[d]);
            r.array.realSizes[d] = n;
            r.array.counts[d] = n;
            r.fullSizes[d] = n;
            r.array.shownSets[d] = sets[d];
            r.declaredSets[d] = sets[d];
        }
        r.labels = label_;
        r.work = WorkArrays{work_, "DWA", iwork_, "DIWA"};
        return r;
    }

    // Compares with the golden file kept under the test data; ZV_WRITE_GOLDEN
    // writes it anew.
    void expectGolden(const std::string& name, const Lines& got)
    {
        const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/" + name;
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, got);
        EXPECT_EQ(got, readTextFile(golden)) << name;
    }

    // One display on the unit, which must succeed.
    void displayOn(int unit, DisplayRequest r)
    {
        r.unit = unit;
        ErrMsg err;
        pqdsp(r, blocks::pqdspi(), blocks::pqdspl(), err);
        ASSERT_OK(err);
    }

    Lines show(DisplayRequest r, ErrMsg& err)
    {
        const int unit = openTextUnit("d" + std::to_string(++files_) + ".dis", 250);
        r.unit = unit;
        pqdsp(r, blocks::pqdspi(), blocks::pqdspl(), err);
        return unitLines(unit);
    }

    std::unique_ptr<SetNameTables> names_;
    std::vector<std::string> label_ = {services::padded("Sales by region and commodity", 80)};
    std::vector<float> work_;
    std::vector<std::int32_t> iwork_;
    int files_ = 0;
};

std::vector<float> counting(std::size_t n)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i + 1) * 1.5f;
    return v;
}

// ---- The matrix printer ----

// A value line of a row without names: its number in positions 6 to 10, and
// values of width 8 whose last one is given.
std::string row(int shown, const std::string& lastValues)
{
    std::string label = std::to_string(shown);
    label = std::string(10 - label.size(), ' ') + label + std::string(7, ' ');
    return label + std::string(lastValues.find(' ') == std::string::npos ? 8 - lastValues.size() : 4, ' ') + lastValues;
}

// One call of the printer on a column-major real (or integer) matrix of
// rows x cols (the whole matrix is the block), the page texts given.
struct PrintCase {
    std::vector<float> values;
    std::vector<std::int32_t> ints;   // printed instead when not empty
    std::int32_t rows = 1;
    std::int32_t cols = 1;
    PageBlock page{40, 80, 1, 0, 0, 2};
    LayoutBlock layout{1, 1, 1, 1};
    NumberBlock number{8, 2, 1, 0, 1};
    PageTexts texts;
    PrintRun run;
    MatrixNames names;
};

class Printer : public Display {
protected:
    // Prints c on the unit (a new text file when unit is -1) and returns the lines written.
    Lines print(PrintCase& c, ErrMsg& err, int unit = -1)
    {
        if (unit < 0) unit = openTextUnit("m" + std::to_string(++files_) + ".dis", 250);
        c.run.unit = unit;
        MatrixValues v;
        v.kind = c.ints.empty() ? 'r' : 'i';
        v.reals = c.values;
        v.realRows = c.rows;
        v.realCols = c.cols;
        v.ints = c.ints;
        v.intRows = c.rows;
        v.intCols = c.cols;
        wr2dmt(v, MatrixBlock{c.rows, c.cols, 1, 1}, c.page, c.layout, c.number, c.texts, c.run, c.names, err);
        return unit == 0 ? terminal() : unitLines(unit);
    }
    // Writes a line of the test's own between cases of a golden file.
    void note(int unit, const std::string& text)
    {
        ErrMsg err;
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
        ASSERT_OK(err);
    }
};

TEST_F(Printer, EntryChecksRefuseBeforeAnythingIsPrinted)
{
    struct Case {
        const char* what;
        char kind;
        std::int32_t matrixRows, blockRows, firstRow;
        std::int32_t pageLength, pageWidth, valueWidth;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"kind", 'x', 3, 3, 1, 40, 80, 8, "E-Unexpected DTYPE"},
        {"matrix rows", 'r', 0, 0, 1, 40, 80, 8, "E - Array dimensions non positive"},
        {"block rows", 'r', 3, -1, 1, 40, 80, 8, "E - Sub array dimensions non positive"},
        {"first row", 'r', 3, 3, 0, 40, 80, 8, "E - Start positions non positive"},
        {"past the end", 'r', 3, 3, 2, 40, 80, 8, "E - End positions outside real array bounds"},
        {"page length", 'r', 3, 3, 1, 15, 80, 8, "E-Page length too small"},
        // 40 columns leave 23 for values: a value of width 23 needs 24.
        {"page width", 'r', 3, 3, 1, 40, 40, 23, "E-Page width too small"},
        {"value width", 'r', 3, 3, 1, 40, 200, 40, "E-VALWID problem"},
    };
    for (const Case& c : cases) {
        const int unit = openTextUnit(std::string("e") + std::to_string(++files_) + ".dis", 250);
        std::vector<float> values(12, 1.0f);
        MatrixValues v;
        v.kind = c.kind;
        v.reals = values;
        v.realRows = c.matrixRows;
        v.realCols = 4;
        PageBlock page{c.pageLength, c.pageWidth, 1, 0, 5, 9};
        LayoutBlock layout{1, 1, 1, 1};
        NumberBlock number{c.valueWidth, 2, 1, 1, 1};
        PageTexts texts;
        texts.title.assign(5, std::string(80, ' '));
        texts.titleCount = 5;
        PrintRun run;
        run.unit = unit;
        ErrMsg err;
        wr2dmt(v, MatrixBlock{c.blockRows, 4, c.firstRow, 1}, page, layout, number, texts, run, MatrixNames{}, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        EXPECT_TRUE(unitLines(unit).empty()) << c.what;
        EXPECT_EQ(page[2], 1) << c.what;
        EXPECT_EQ(page[4], 5) << c.what;
        if (c.message == std::string("E-Page length too small") || c.message == std::string("E-Page width too small")) {
            EXPECT_EQ(run.second.trimmed(), c.message) << c.what;
        }
    }
    // The narrowest page that holds one column of width 22 prints.
    PrintCase c;
    c.values = {1.0f, 2.0f};
    c.rows = 2;
    c.page = PageBlock{40, 40, 1, 0, 0, 2};
    c.number = NumberBlock{22, 2, 1, 0, 1};
    ErrMsg err;
    const Lines got = print(c, err);
    EXPECT_OK(err);
    EXPECT_EQ(got.back(), "   TOTALS" + std::string(26, ' ') + "3.00");
}

TEST_F(Printer, ZeroDimensionPrintsOnlyTheNoDataLine)
{
    const int unit = openTextUnit("zero.dis", 250);
    const std::vector<float> values = {1.0f};
    MatrixValues v;
    v.reals = values;
    PageBlock page{40, 80, 3, 0, 7, 2};
    LayoutBlock layout{1, 1, 1, 1};
    NumberBlock number{8, 2, 1, 1, 1};
    PageTexts texts;
    PrintRun run;
    run.unit = unit;
    ErrMsg err;
    wr2dmt(v, MatrixBlock{1, 0, 1, 1}, page, layout, number, texts, run, MatrixNames{}, err);
    EXPECT_OK(err);
    EXPECT_EQ(unitLines(unit), (Lines{" ", " ", " This array has a zero dimension and hence contains no data.", " "}));
    EXPECT_EQ(page, (PageBlock{40, 80, 3, 0, 7, 2}));
}

TEST_F(Printer, NumberFormsAndZeroMarks)
{
    struct Case {
        float value;
        std::int32_t decimals;
        std::int32_t width;
        const char* field;   // the value's field and its separating blank
    };
    const std::vector<Case> cases = {
        {0.0f, 2, 6, "  0.0* "},   // an exact zero: its last digit marked
        {0.001f, 2, 6, "  0.00 "}, // rounds to zero: no mark
        {-0.0f, 2, 6, "  0.0* "},
        {0.0f, 0, 6, "    0.*"},   // no decimals: the mark in the blank after "0."
        {2.75f, 0, 6, "    3. "},
        {12345.0f, 2, 8, "12345.00 "},
        {123456.0f, 2, 8, "0.12E+06 "},   // too large for the fixed form
        {-1234.5f, 2, 8, "-1234.50 "},
        {-12345.0f, 2, 8, "-.12E+05 "},   // the optional zero gives way
        {0.5f, 6, 12, "    0.500000 "},
        {1.0e9f, 6, 12, "0.100000E+10 "},
    };
    for (const Case& c : cases) {
        const int unit = openTextUnit("n" + std::to_string(++files_) + ".dis", 250);
        const std::vector<float> v = {c.value, 7.0f};
        ErrMsg err;
        wr2d1r('r', unit, c.decimals, c.width, services::padded("   L", 17), v, {}, 2, err);
        ASSERT_OK(err);
        const Lines got = unitLines(unit);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].substr(17, std::string(c.field).size()), c.field) << c.value << " d=" << c.decimals;
    }
    // Integers, and totals that pass 32 bits, right-justified in 11.
    const int unit = openTextUnit("ints.dis", 250);
    const std::vector<std::int64_t> ints = {0, -7, 4294967296LL};
    ErrMsg err;
    wr2d1r('i', unit, 6, 11, services::padded("   TOTALS", 17), {}, ints, 3, err);
    ASSERT_OK(err);
    EXPECT_EQ(unitLines(unit), (Lines{"   TOTALS                  0          -7  4294967296"}));
    wr2d1r('i', unit, 6, 40, " ", {}, ints, 1, err);
    EXPECT_EQ(err.trimmed(), "E-VALWID problem");
}

TEST_F(Printer, RowLabels)
{
    struct Case {
        std::int32_t shown;
        std::int32_t set;
        std::int32_t flag;
        const char* label;
    };
    const std::vector<Case> cases = {
        {2, 1, 0, "   2 south       "},
        {2, 3, 0, "         2       "},   // names not known
        {2, 1, 5, "         2       "},   // fixed side: no names
        {2, 0, 0, "         2       "},
        {1002, 2, 0, " 1002            "},   // past the set: no name read
        {4, 2, 0, "   4 oil         "},
        {123456, 0, 0, "     *****       "},
    };
    for (const Case& c : cases) {
        std::string label;
        ErrMsg err;
        wr2drs(label, c.shown, c.set, c.flag, 1, names_.get(), err);
        ASSERT_OK(err);
        EXPECT_EQ(label, c.label) << c.shown << " " << c.set;
    }
    std::string label;
    ErrMsg err;
    wr2drs(label, 0, 1, 0, 1, names_.get(), err);
    EXPECT_EQ(err.trimmed(), "E-ROWINT problem");
}

TEST_F(Printer, IdenticalRows)
{
    // Rows 2 to 4 equal row 1; row 5 differs; row 6 equals row 5.
    const std::vector<float> col1 = {1, 1, 1, 1, 5, 5};
    const std::vector<float> col2 = {2, 2, 2, 2, 6, 6};
    std::vector<float> values = col1;
    values.insert(values.end(), col2.begin(), col2.end());
    const std::string next3 = "                      NEXT 3 ROWS ARE IDENTICAL WITH ROW 1.";
    const std::string next1 = "                      NEXT 1 ROWS ARE IDENTICAL WITH ROW 5.";
    struct Case {
        std::int32_t threshold;
        Lines rows;
    };
    const std::vector<Case> cases = {
        {2, {row(1, "1.00     2.00"), next3, row(5, "5.00     6.00"), row(6, "5.00     6.00")}},
        {1, {row(1, "1.00     2.00"), next3, row(5, "5.00     6.00"), next1}},
        {0, {row(1, "1.00     2.00"), row(2, "1.00     2.00"), row(3, "1.00     2.00"), row(4, "1.00     2.00"),
             row(5, "5.00     6.00"), row(6, "5.00     6.00")}},
    };
    for (const Case& k : cases) {
        PrintCase c;
        c.values = values;
        c.rows = 6;
        c.cols = 2;
        c.layout = LayoutBlock{2, 1, 1, 1};
        c.number = NumberBlock{8, 2, 1, k.threshold, 1};
        ErrMsg err;
        Lines got = print(c, err);
        ASSERT_OK(err);
        got.erase(got.begin(), got.begin() + 3);   // blank line and headings
        EXPECT_EQ(got, k.rows) << "threshold " << k.threshold;
    }
    // A value that is not a number never equals the row above.
    PrintCase c;
    c.values = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    c.rows = 2;
    c.layout = LayoutBlock{2, 1, 1, 1};
    c.number = NumberBlock{8, 2, 1, 1, 1};
    ErrMsg err;
    const Lines got = print(c, err);
    ASSERT_OK(err);
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(Printer, HeldRowsAcrossAPageBreakAreCountedOnTheNewPage)
{
    // Rows 1 to 9 fill a page of 14 usable lines to one line from its foot;
    // rows 10 and 11 equal row 9.  Row 10 is held, and row 11, with two
    // rows after it, opens the next page, where the held row is named
    // before it.
    PrintCase c;
    c.rows = 13;
    c.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 20, 21};
    c.page = PageBlock{18, 80, 0, 1, 0, 2};
    c.layout = LayoutBlock{2, 1, 1, 1};
    c.number = NumberBlock{8, 2, 1, 1, 1};
    c.texts.header = {"Page %1 head"};
    c.texts.headerCount = 1;
    c.texts.footer = {"foot of %1"};
    c.texts.footerCount = 1;
    ErrMsg err;
    const Lines got = print(c, err);
    ASSERT_OK(err);
    const Lines headings = {" ", "  COLUMN              1", "  ROW"};
    Lines want = {"\f", "Page 1 head"};
    want.insert(want.end(), headings.begin(), headings.end());
    for (int i = 1; i <= 9; ++i) want.push_back(row(i, std::to_string(i) + ".00"));
    want.insert(want.end(), {" ", " ", " ", "foot of 1", "\f", "Page 2 head"});
    want.insert(want.end(), headings.begin(), headings.end());
    want.insert(want.end(), {"                      NEXT 1 ROWS ARE IDENTICAL WITH ROW 9.", row(11, "9.00"),
                             row(12, "20.00"), row(13, "21.00")});
    EXPECT_EQ(got, want);
    EXPECT_EQ(c.page[2], 2);
    EXPECT_EQ(c.page[4], 8);
}

TEST_F(Printer, TotalsCodesSectionsAndNamesGolden)
{
    const int unit = openTextUnit("totals.dis", 250);
    // 3 x 4: REG by COM.
    std::vector<float> m(12);
    for (int j = 0; j < 12; ++j) m[static_cast<std::size_t>(j)] = static_cast<float>(j % 3 + 1) * 10.0f + static_cast<float>(j / 3);
    m[4] = 0.0f;
    for (std::int32_t code = 1; code <= 5; ++code) {
        for (std::int32_t width : {40, 60, 132}) {
            note(unit, "totals code " + std::to_string(code) + ", page width " + std::to_string(width));
            PrintCase c;
            c.values = m;
            c.rows = 3;
            c.cols = 4;
            c.page = PageBlock{60, width, 1, 0, 0, 2};
            c.layout = LayoutBlock{code, 1, 1, 1};
            c.number = NumberBlock{9, 2, 1, 1, 1};
            c.names = MatrixNames{1, 1, 2, 0, 0, names_.get()};
            ErrMsg err;
            print(c, err, unit);
            ASSERT_OK(err);
            EXPECT_EQ(c.layout[0], code);
        }
    }
    // One row (code 1 gives row totals only), one row and one column
    // (neither), one column (column sums only); shown numbers from 3.
    for (const auto& [rows, cols] : std::vector<std::pair<int, int>>{{1, 4}, {1, 1}, {3, 1}}) {
        note(unit, "code 1 on " + std::to_string(rows) + " x " + std::to_string(cols));
        PrintCase c;
        c.values = m;
        c.rows = rows;
        c.cols = cols;
        c.layout = LayoutBlock{1, 3, 1, 1};
        c.number = NumberBlock{7, 1, 1, 1, 1};
        ErrMsg err;
        print(c, err, unit);
        ASSERT_OK(err);
    }
    // Integers with row and column names, and a column number past four digits.
    note(unit, "integers, code 1, columns shown from 9999");
    PrintCase c;
    c.ints = {1, -2, 300000, 4, 0, 6};
    c.rows = 2;
    c.cols = 3;
    c.page = PageBlock{60, 132, 1, 0, 0, 2};
    c.layout = LayoutBlock{1, 1, 9999, 1};
    c.number = NumberBlock{9, 2, 1, 1, 1};
    c.names = MatrixNames{1, 1, 0, 0, 0, names_.get()};
    ErrMsg err;
    print(c, err, unit);
    ASSERT_OK(err);
    expectGolden("display_matrix.golden", unitLines(unit));
}

TEST_F(Printer, IntegerTotalsDoNotWrap)
{
    PrintCase c;
    c.ints = {2000000000, 2000000000, -2000000000, -2000000000};
    c.rows = 2;
    c.cols = 2;
    c.page = PageBlock{60, 132, 1, 0, 0, 2};
    ErrMsg err;
    const Lines got = print(c, err);
    ASSERT_OK(err);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 1], "   TOTALS         4000000000 -4000000000           0");
    EXPECT_EQ(got[got.size() - 4], "         1        2000000000 -2000000000           0");
}

TEST_F(Printer, PausesAtTerminalPages)
{
    services::CommandFileServices svc = services::commandFileServices();
    services::CommandFileServices answers = svc;
    Lines typed;
    answers.zvincs = [&typed](std::string& answer, ErrMsg&) {
        services::assign(answer, typed.empty() ? "" : typed.front());
        if (!typed.empty()) typed.erase(typed.begin());
    };
    services::setCommandFileServices(answers);
    PrintCase base;
    base.rows = 30;
    base.values = counting(30);
    base.page = PageBlock{20, 80, 0, 1, 0, 2};
    base.layout = LayoutBlock{2, 1, 1, 1};
    base.texts.footer = {"footer"};
    base.texts.footerCount = 1;
    base.run.pause = 1;

    // "f" stops at once: nothing printed, the page block written back.
    typed = {"f"};
    PrintCase c = base;
    ErrMsg err;
    clearOutput();
    EXPECT_TRUE(print(c, err, 0).empty());
    ASSERT_OK(err);
    EXPECT_EQ(c.run.answer, 'f');
    EXPECT_EQ(c.page[2], 1);

    // "n" ends the pauses and the footers for the rest of the matrix.
    typed = {"n"};
    c = base;
    clearOutput();
    const Lines got = print(c, err, 0);
    ASSERT_OK(err);
    EXPECT_EQ(c.run.pause, 0);
    EXPECT_EQ(c.texts.footerCount, 0);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(std::count(got.begin(), got.end(), " footer"), 0);
    EXPECT_EQ(got.back(), " " + row(30, "45.00"));   // terminal lines begin with a blank
    services::setCommandFileServices(svc);
}

TEST_F(Display, SettingsAreCheckedBeforeAnythingIsWritten)
{
    const std::vector<float> v = counting(12);
    struct Case {
        std::int32_t width, length, decimals;
        bool ok;
        std::int32_t storedDecimals;
    };
    const std::vector<Case> cases = {
        {69, 58, 6, false, 6}, {201, 58, 6, false, 6}, {132, 19, 6, false, 6},
        {70, 20, 6, true, 6},  {200, 58, 12, true, 10}, {132, 58, -1, true, 0},
    };
    for (const Case& c : cases) {
        blocks::pqdspi()(1) = c.width;
        blocks::pqdspi()(2) = c.length;
        blocks::pqdspi()(3) = c.decimals;
        ErrMsg err;
        const Lines got = show(whole("X", {1, 2}, v), err);
        if (c.ok) {
            EXPECT_OK(err) << c.width << " " << c.length;
            EXPECT_FALSE(got.empty());
        } else {
            EXPECT_EQ(err.trimmed(), "E-DSPWID or DSPLPG not as expected") << c.width << " " << c.length;
            EXPECT_TRUE(got.empty());
        }
        EXPECT_EQ(blocks::pqdspi()(3), c.storedDecimals);
    }
}

TEST_F(Display, RefusalsOfTheRequest)
{
    const std::vector<float> v = counting(60);
    ErrMsg err;
    DisplayRequest r = whole("XYZ", {1, 2, 3}, v);
    r.array.first[2] = 3;   // positions 3 to 7 of a set of 5
    show(r, err);
    EXPECT_EQ(err.trimmed(), "E-Check failure on inputs");

    err.clear();
    r = whole("XYZ", {1, 2, 3}, v);
    r.array.reals = std::span<const float>(v).first(59);   // fewer values than the sizes say
    show(r, err);
    EXPECT_EQ(err.trimmed(), "E-Check failure on inputs");

    err.clear();
    r = whole("XYZ", {1, 2, 3}, v);
    r.work.reals = std::span<float>(work_).first(11);
    const Lines got = show(r, err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
    EXPECT_TRUE(terminalHas("(Parameter problem with 'DWA'.)"));
    EXPECT_TRUE(got.empty());

    // A page that cannot hold the title and nine rows.
    err.clear();
    blocks::pqdspi()(2) = 20;
    const std::vector<std::string> labels = {services::padded("one", 80), services::padded("two", 80)};
    r = whole("XYZ", {1, 2, 3}, v);
    r.labels = labels;
    show(r, err);
    EXPECT_EQ(err.trimmed(), "E-Page length too small");

    err.clear();
    r = whole("XYZ", {1, 2, 3}, v);
    r.caller = "zz";
    show(r, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER");
}

// Displays of every kind one after another on shared pages.
TEST_F(Display, SharedPagesGolden)
{
    const int unit = openTextUnit("shared.dis", 250);
    const auto display = [&](const DisplayRequest& r) { displayOn(unit, r); };
    const std::vector<float> xyz = counting(60);
    display(whole("XYZ", {1, 2, 3}, xyz));   // five 3 x 4 submatrices
    const std::int32_t pageAfterFirst = blocks::pqdspi()(4);
    EXPECT_EQ(pageAfterFirst, 2);
    display(whole("THREEONEFIVE", {1, 5, 3}, counting(15)));   // one 3 x 5 matrix
    const std::vector<float> zero = {0.0f};
    display(whole("S", {}, zero));
    DisplayRequest r = whole("XYZ", {1, 2, 3}, xyz);
    r.array.counts[1] = 0;
    display(r);   // nothing to show
    const std::vector<float> vec = {1.25f, 0.0f, -3.5f, 1.0e7f};
    display(whole("VEC", {2}, vec));   // as a row
    blocks::pqdspl()(3) = 0;
    display(whole("VEC", {2}, vec));   // as a column
    blocks::pqdspl()(3) = 1;
    // Parts: the third argument fixed to its second element; the first
    // fixed to "south".
    r = whole("XYZ", {1, 2, 3}, xyz);
    r.array.first[2] = 2;
    r.array.counts[2] = 1;
    r.array.fixed[2] = 2;
    display(r);
    r = whole("XYZ", {1, 2, 3}, xyz);
    r.array.first[0] = 2;
    r.array.counts[0] = 1;
    r.array.fixed[0] = 2;
    display(r);
    // Every dimension fixed: a 1 x 1 matrix.
    r.array.first = Sizes7{3, 4, 5, 1, 1, 1, 1};
    r.array.counts = kOnes7;
    r.array.fixed = Sizes7{3, 4, 5, 0, 0, 0, 0};
    display(r);
    // Integers.
    const std::vector<std::int32_t> ints = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12};
    r = whole("NUM", {1, 2}, {});
    r.array.kind = 'i';
    r.array.reals = {};
    r.array.ints = ints;
    r.array.intSizes = r.array.realSizes;
    display(r);
    // Four arguments of size 2: the third looped fastest, then the fourth.
    display(whole("FOUR", {4, 4, 4, 4}, counting(16)));
    // Five and six arguments, sizes of 1 among them: leading fixed
    // dimensions are passed over in choosing the rows and columns.
    display(whole("FIVE", {4, 5, 4, 5, 4}, counting(8)));
    display(whole("SIX", {5, 5, 5, 5, 4, 4}, counting(4)));
    // Seven arguments of sizes 2, 1, 2, 1, 1, 1, 2: 2 x 2 submatrices over the last.
    display(whole("SEVEN", {4, 5, 4, 5, 5, 5, 4}, counting(16)));
    // Identical rows named, then printed.
    const std::vector<float> same = {1, 1, 1, 1, 2, 3, 3, 3, 3, 4};
    display(whole("SAME", {3, 4}, same));
    blocks::pqdspl()(2) = 1;
    display(whole("SAME", {3, 4}, same));
    blocks::pqdspl()(2) = 0;
    // A narrow page cuts the columns into sections; a wide one with ten decimals.
    blocks::pqdspi()(1) = 70;
    display(whole("XY", {1, 2}, std::vector<float>(xyz.begin(), xyz.begin() + 12)));
    blocks::pqdspi()(1) = 200;
    blocks::pqdspi()(3) = 10;
    display(whole("XY", {1, 2}, xyz));
    expectGolden("display_shared.golden", unitLines(unit));
}

// Each display on pages of its own: numbered from 1 after a form feed, the
// heading in the page header and footer, the stored page state untouched
// by a display with data.
TEST_F(Display, OwnPagesGolden)
{
    const int unit = openTextUnit("own.dis", 250);
    blocks::pqdspl()(1) = 1;
    blocks::pqdspi()(2) = 24;
    const auto display = [&](const DisplayRequest& r) { displayOn(unit, r); };
    const std::vector<float> xyz = counting(60);
    display(whole("XYZ", {1, 2, 4}, std::vector<float>(xyz.begin(), xyz.begin() + 24)));   // over REG, COM, SUB
    EXPECT_EQ(blocks::pqdspi()(4), 1);
    EXPECT_EQ(blocks::pqdspi()(5), 15);
    const std::vector<float> zero = {0.0f};
    display(whole("S", {}, zero));
    DisplayRequest r = whole("XY", {1, 2}, xyz);
    r.array.counts[0] = 0;
    display(r);
    EXPECT_EQ(blocks::pqdspi()(4), 1);
    EXPECT_EQ(blocks::pqdspi()(5), 4 + 5);
    expectGolden("display_own.golden", unitLines(unit));
}

}  // namespace
}  // namespace harray
