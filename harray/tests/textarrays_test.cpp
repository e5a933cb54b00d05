/*
 * Moves arrays to text files and back through rwr7tx and rwi2tx, and checks the comment and list
 * writers txsmhd, txwiss and txwcar line by line. A round trip writes through one unit, closes it,
 * opens the same path for reading and compares the values; the golden tests compare the lines
 * themselves with a stored file. The fixture first turns recovery mode on and puts simple number
 * readers into the command file services, which the transfers under test can then call. In that
 * mode a fault in the data shows as done 0 with a terminal message, while a wrong call sets err,
 * so the tests look at both.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/textarrays.hpp"
#include "harray/textheader.hpp"
#include "harray/textvalues.hpp"
#include "harray/textwrite.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/numtext.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// The line readers' double: count values from whole lines, "!" comments and
// blank lines skipped, blanks or commas between values.
template <class T, class Convert>
void lineReader(int unit, std::span<T> values, std::int32_t first, std::int32_t count, std::int32_t stride, int& done,
                Convert convert)
{
    services::RecordFile* f = services::unitFile(unit);
    std::string line;
    std::int32_t got = 0;
    // Set before anything is read, so that each early return below reports failure; only leaving
    // the loop with all values stored sets it to 1.
    done = 0;
    // A count of 0 reads no line at all and succeeds.
    while (got < count) {
        services::IoStatus st;
        if (f == nullptr || !f->readLine(line, st)) return;
        // Cut before the words are split, so "1 2 ! 3" gives two values, and a line that is only a
        // comment gives none and the loop goes on to the next.
        const std::size_t bang = line.find('!');
        if (bang != std::string::npos) line.resize(bang);
        for (char& c : line)
            if (c == ',') c = ' ';
        // Commas have become blanks by now, so ",," is just a wider gap here: this reader cannot
        // notice a left-out value.
        std::istringstream in(line);
        std::string word;
        while (in >> word) {
            // Values may be spread over lines in any way, but the last line must end with the last
            // value. With count 3 the line "1 2 3 4" stores three values and then fails on the
            // fourth.
            if (got == count) return;   // more values than asked
            T v{};
            if (!convert(word, v)) return;
            // first counts from 1 and stride is the distance between stored values: first 2 and
            // stride 5 fill the vector's indices 1, 6, 11. The caller's span must reach that far,
            // as nothing here checks it.
            values[static_cast<std::size_t>(first - 1 + got * stride)] = v;
            ++got;
        }
    }
    done = 1;
}

// Starts each test with run control set up, recovery mode on, both number readers in place and
// empty terminal output.
class TextArrays : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the settings below are made on the run it prepares.
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("TXTEST", 1, err);
        services::zvseha("off", err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        // Recovery mode: a fault in a file's data is reported on the terminal and the call
        // returns. Without it the same fault would come back as an error in err, and the tests
        // that expect done 0 with a clean err would fail.
        services::zvsrec(1);
        // Starts from the services now in force, so that only the two readers change and the
        // others stay as they were.
        services::CommandFileServices svc = services::commandFileServices();
        // The text, the number after it and the outer ErrMsg are left unused. What zvchtr says
        // about a bad word goes to a local ErrMsg and is dropped, so the caller learns of it from
        // done alone.
        svc.zvinra = [](int unit, std::string_view, std::int32_t, std::span<float> v, std::int32_t first,
                        std::int32_t count, std::int32_t stride, int& done, ErrMsg&) {
            lineReader<float>(unit, v, first, count, stride, done, [](const std::string& w, float& x) {
                int ok = 0;
                ErrMsg e;
                services::zvchtr(w, ok, x, e);
                return ok != 0;
            });
        };
        // The same for integers, with zvctai as the converter: a word it does not accept ends the
        // reading with done 0.
        svc.zvini2 = [](int unit, std::string_view, std::int32_t, std::span<std::int32_t> v, std::int32_t first,
                        std::int32_t count, std::int32_t stride, int& done, ErrMsg&) {
            lineReader<std::int32_t>(unit, v, first, count, stride, done, [](const std::string& w, std::int32_t& x) {
                int ok = 0;
                ErrMsg e;
                services::zvctai(w, ok, x, e);
                return ok != 0;
            });
        };
        services::setCommandFileServices(svc);
        // Drops what the set-up printed, so that terminalHas and terminalText see only the output
        // of the test itself.
        clearOutput();
    }
    // Replace lets a test write the same path again and again, as the round trips do with one name
    // for all their layouts. Old needs the file to exist, so a read-only test must create it
    // first.
    int openFile(const std::string& path, bool write)
    {
        const int unit = attachFile(path, write ? services::FileStatus::Replace : services::FileStatus::Old,
                                    write ? services::FileAction::Write : services::FileAction::Read);
        ErrMsg err;
        // A copy is handed over, so the number returned is the one attachFile gave, whatever the
        // call does to its argument.
        int u = unit;
        services::zvuni2("w132", u, " ", err);   // as text data files are opened
        return unit;
    }
    // Comes between writing and reading: the tests close the unit before they open the path again
    // or fetch its lines.
    void close(int unit)
    {
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }
};

// Values that differ from each other for n up to 101, because 37 and 101 have no common factor, so
// an element put in the wrong place shows. They start -3, 2.2857, 7.5714, -1.5714 and stay between
// -3 and about 11.3. The largest array here has 96 elements.
std::vector<float> testValues(std::int64_t n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 101) / 7.0f - 3.0f;
    return v;
}

// A value as 1PG15.8E2 writes it: rounded to 8 significant digits.
float rounded8(float x)
{
    // Eight digits do not bring every float back exactly; that can take nine. Passing the expected
    // value through the same rounding lets the tests ask for equality instead of a tolerance.
    std::string f;
    (void)services::editReal(x, services::RealEdit{services::RealForm::E, 20, 8, 0, 0}, f);
    return std::stof(f);
}

// Writes each shape in each layout and reads it back with nothing but the rank told to the reader.
TEST_F(TextArrays, RoundTripEveryLayoutAndRank)
{
    // The last size other than 1 stands at places 1 to 7 in turn, then at 3 again. Some shapes
    // have a 1 in the middle, such as 5 x 1 x 4, so that dropping sizes of 1 is tried as well.
    const std::vector<Sizes7> shapes = {
        {6, 1, 1, 1, 1, 1, 1}, {3, 4, 1, 1, 1, 1, 1}, {2, 3, 4, 1, 1, 1, 1}, {2, 2, 3, 2, 1, 1, 1},
        {2, 1, 2, 3, 2, 1, 1}, {2, 2, 1, 2, 2, 3, 1}, {2, 3, 2, 1, 2, 2, 2}, {5, 1, 4, 1, 1, 1, 1},
    };
    // "sse" is not among them: it writes no size statement, so there would be nothing to tell a
    // reader the shape.
    for (const char* layout : {"row", "col", "sso"}) {
        for (const Sizes7& sizes : shapes) {
            std::int32_t ndims = 1;
            // The rank is the place of the last size other than 1: {2, 1, 2, 3, 2, 1, 1} gives 5,
            // although its second size is 1.
            for (std::int32_t k = 1; k <= 7; ++k)
                if (sizes[static_cast<std::size_t>(k - 1)] != 1) ndims = k;
            std::int64_t n = 1;
            for (std::int32_t s : sizes) n *= s;
            SCOPED_TRACE(std::string(layout) + " ndims " + std::to_string(ndims));
            std::vector<float> values = testValues(n);
            const std::string path = tempPath("rt.txt");
            int unit = openFile(path, true);
            RealTextTransfer w;
            w.vector = values;
            w.ndims = ndims;
            w.sizes = sizes;
            w.layout = layout;
            w.lineWidth = 70;
            std::int32_t done = 0;
            ErrMsg err;
            rwr7tx("w", unit, w, done, err);
            ASSERT_FALSE(err.isError()) << err.trimmed();
            ASSERT_EQ(done, 1);
            close(unit);

            unit = openFile(path, false);
            // -99 lies outside the range of testValues, so an element the reading leaves out
            // cannot pass for a right one.
            std::vector<float> back(static_cast<std::size_t>(n), -99.0f);
            RealTextTransfer r;
            r.vector = back;
            r.ndims = ndims;
            // With 0 the sizes are taken from the statement in the file; the layout is not given
            // either and has to come from there too.
            r.knownSizes = 0;
            rwr7tx("r", unit, r, done, err);
            ASSERT_FALSE(err.isError()) << err.trimmed();
            ASSERT_EQ(done, 1) << terminalText();
            close(unit);
            for (std::int64_t i = 0; i < n; ++i)
                ASSERT_EQ(back[static_cast<std::size_t>(i)], rounded8(values[static_cast<std::size_t>(i)])) << i;
        }
    }
}

// Writes a part of a larger array and reads it back into the same place of an empty one.
TEST_F(TextArrays, ArrayStorageWindowRoundTrips)
{
    // A 3 x 2 part at (2, 3) of a 5 x 6 array, through a vector.
    std::vector<float> array(30, 0.0f);
    // Each element holds its own position counted from 1, so a wrong offset shows as a wrong
    // number, and no element of the part equals the 0 that marks an untouched place.
    for (std::size_t i = 0; i < array.size(); ++i) array[i] = static_cast<float>(i + 1);
    std::vector<float> vec(6);
    const std::string path = tempPath("a.txt");
    int unit = openFile(path, true);
    RealTextTransfer t;
    t.storage = 'a';
    t.array = array;
    t.dims = {5, 6, 1, 1, 1, 1, 1};
    // The start counts from 1 in each dimension: with sizes 3 x 2 the part covers rows 2 to 4 and
    // columns 3 to 4. The vector needs room for its 6 values, not for all 30.
    t.start = {2, 3, 1, 1, 1, 1, 1};
    t.vector = vec;
    t.ndims = 2;
    t.sizes = {3, 2, 1, 1, 1, 1, 1};
    std::int32_t done = 0;
    ErrMsg err;
    rwr7tx("w", unit, t, done, err);
    ASSERT_EQ(done, 1);
    close(unit);
    std::vector<float> back(30, 0.0f);
    unit = openFile(path, false);
    // Only the array changes, so the reading uses the same start and sizes as the writing.
    t.array = back;
    rwr7tx("r", unit, t, done, err);
    ASSERT_EQ(done, 1) << terminalText();
    for (std::int32_t c = 1; c <= 6; ++c)
        for (std::int32_t r = 1; r <= 5; ++r) {
            // Columns are stored one after another, five rows each: (2, 3) is index 1 + 2 * 5 =
            // 11, which holds 12.
            const std::size_t i = static_cast<std::size_t>(r - 1 + (c - 1) * 5);
            const bool in = r >= 2 && r <= 4 && c >= 3 && c <= 4;
            // Elements outside the part must still be 0: the reading may touch nothing else.
            EXPECT_EQ(back[i], in ? array[i] : 0.0f) << r << "," << c;
        }
}

// Fixes the exact text of all four layouts for one 3 x 4 matrix with a header, a long name and
// element names.
TEST_F(TextArrays, GoldenLayouts)
{
    // Element names of two sets: REG (3 known) and COM (4 known).
    services::FArray<std::string> stnm;
    services::FArray<char> stelst;
    services::FArray<std::int32_t> elad;
    services::FArray<std::string> stel;
    ASSERT_TRUE(stnm.allocate({2}) && stelst.allocate({2}) && elad.allocate({2}) && stel.allocate({7}));
    stnm(1) = services::padded("REG", 12);
    stnm(2) = services::padded("COM", 12);
    stelst(1) = 'k';
    stelst(2) = 'k';
    // elad gives the place in stel where a set's names begin: REG has places 1 to 3, so COM starts
    // at 4 and runs to 7.
    elad(1) = 1;
    elad(2) = 4;
    const char* names[] = {"north", "south", "east", "food", "manufactures", "services", "mining"};
    for (int i = 0; i < 7; ++i) stel(i + 1) = services::padded(names[i], 12);
    const SetNameTables tables{stnm, stelst, elad, stel};

    // Negative, zero, fractional and very large values together, so that the golden text covers
    // differing number forms and widths.
    std::vector<float> values = {1.5f, -2.25f, 3.0f, 0.1f, 1e10f, -7.0f, 0.0f, 12345.678f, 1.0f, 2.0f, 3.0f, 4.0f};
    Lines produced;
    for (const char* layout : {"row", "col", "sse", "sso"}) {
        const std::string path = tempPath(std::string(layout) + ".txt");
        const int unit = openFile(path, true);
        RealTextTransfer t;
        t.vector = values;
        t.ndims = 2;
        t.sizes = {3, 4, 1, 1, 1, 1, 1};
        t.layout = layout;
        t.info.haveInfo = 1;
        t.info.name = services::padded("SALES", 12);
        // Numbers of the sets in the tables, one for each dimension: rows run over REG with 3
        // elements and columns over COM with 4, matching the sizes. The unused dimensions hold 0.
        t.info.sets = {1, 2, 0, 0, 0, 0, 0};
        t.info.tables = &tables;
        t.haveHeader = 1;
        t.header = "SALE";
        t.longName = services::padded("Sales by region", 70);
        std::int32_t done = 0;
        ErrMsg err;
        rwr7tx("w", unit, t, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        ASSERT_EQ(done, 1);
        close(unit);
        // A heading line keeps the four layouts apart in the one golden file.
        produced.push_back("==== " + std::string(layout));
        for (const std::string& l : readTextFile(path)) produced.push_back(l);
    }
    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/text_layouts.golden";
    // When ZV_WRITE_GOLDEN is set, even to nothing, the output becomes the new golden file before
    // the comparison, which then compares it with itself. After such a run only a look at the
    // file's changes tells whether the text is right.
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, produced);
    EXPECT_EQ(produced, readTextFile(golden));
}

// Two limits of the vector: an array with no elements is still written, and one that does not fit
// is refused on reading.
TEST_F(TextArrays, EmptyArraysAndTooSmallVectors)
{
    std::vector<float> values(4);
    const std::string path = tempPath("e.txt");
    int unit = openFile(path, true);
    RealTextTransfer t;
    t.vector = values;
    t.ndims = 2;
    // 3 x 0 makes no values at all; the write succeeds and ends with a comment line in place of
    // data.
    t.sizes = {3, 0, 1, 1, 1, 1, 1};
    std::int32_t done = 0;
    ErrMsg err;
    rwr7tx("w", unit, t, done, err);
    EXPECT_EQ(done, 1);
    close(unit);
    const Lines lines = readTextFile(path);
    EXPECT_EQ(lines.back(), " ! (Is no data to show.)");

    // The statement asks for 2 * 3 = 6 values, while the span given below has 4. This is found by
    // comparing the sizes, and err stays clean because of recovery mode.
    writeTextFile(path, {"2 3 real;", "1 2 3", "4 5 6"});
    unit = openFile(path, false);
    RealTextTransfer r;
    r.vector = std::span<float>(values).first(4);   // one short of... two short of 6
    r.knownSizes = 0;
    rwr7tx("r", unit, r, done, err);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(r.sizes, (Sizes7{2, 3, 1, 1, 1, 1, 1}));   // returned although the check failed
    EXPECT_TRUE(terminalHas("  be increased from its present value of 4 to at least 6."));
    close(unit);
}

// Wrong calls, unlike wrong data, set err even in recovery mode.
TEST_F(TextArrays, EntryChecks)
{
    std::vector<float> values(4);
    RealTextTransfer t;
    t.vector = values;
    t.layout = "sso";
    t.sizes = {4, 1, 1, 1, 1, 1, 1};
    std::int32_t done = 0;
    ErrMsg err;
    rwr7tx("w", 0, t, done, err);
    EXPECT_EQ(err.trimmed(), "E - bad call to RWR7TX");
    EXPECT_TRUE(terminalHas("Terminal writes (unit 0) are not allowed for DFTOPT = 'sso'"));
    err.clear();
    // The unit is still 0 and the layout still "sso", yet the storage letter is what gets
    // reported, so it is checked before the two of them.
    t.storage = 'x';
    rwr7tx("w", 0, t, done, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected AVCH");
}

// Reads rows typed by hand, with uneven blanks, a tab, an exponent and a separator after the last
// value.
TEST_F(TextArrays, SpreadsheetRowsReadInFreeForm)
{
    const std::string path = tempPath("s.txt");
    writeTextFile(path, {"2,3, real spreadsheet;", "1.5,2.5,3.5", " 4 , 5e0,\t6,"});
    std::vector<float> v(6);
    int unit = openFile(path, false);
    RealTextTransfer r;
    r.vector = v;
    r.knownSizes = 0;
    std::int32_t done = 0;
    ErrMsg err;
    rwr7tx("r", unit, r, done, err);
    ASSERT_EQ(done, 1) << terminalText();
    // The file has the rows 1.5 2.5 3.5 and 4 5 6; the vector holds them column by column, hence
    // 1.5, 4, 2.5 and so on.
    EXPECT_EQ(v, (std::vector<float>{1.5f, 4.0f, 2.5f, 5.0f, 3.5f, 6.0f}));
    close(unit);

    // Two commas side by side leave a value out. That is an error in the data and not a 0.
    writeTextFile(path, {"3 real spreadsheet;", "1.5,,3.5"});
    unit = openFile(path, false);
    rwr7tx("r", unit, r, done, err);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(err.isError());
    EXPECT_TRUE(terminalHas("  There was an error reading data from a text file."));
    close(unit);
}

// Every separator the FILE statement takes (any one character that is no
// part of a number, and the tab): a spreadsheet written with it, real
// vectors and matrices and an integer matrix, reads back to the values
// written, without a warning.  ";" used to end the statement after the
// first size, so that a matrix came back as a vector.
TEST_F(TextArrays, EverySeparatorRoundTrips)
{
    // The tab, then each printable character that cannot belong to a number: 95 less 17 leaves 78,
    // so 79 separators in all. E and D are out because they start exponents.
    std::string separators = "\t";
    for (char c = ' '; c <= '~'; ++c)
        if (std::string_view("0123456789.+-EeDd").find(c) == std::string_view::npos) separators += c;
    const std::vector<Sizes7> shapes = {{5, 1, 1, 1, 1, 1, 1}, {3, 4, 1, 1, 1, 1, 1}, {2, 3, 2, 1, 1, 1, 1}};
    const std::vector<std::int32_t> integers = {1, -22, 333, 4444, 55555, -666666};   // 2 x 3
    for (const char sep : separators) {
        SCOPED_TRACE(std::string("separator '") + sep + "' (" + std::to_string(int(sep)) + ")");
        const std::string path = tempPath("sep.txt");
        int unit = openFile(path, true);
        std::vector<std::vector<float>> written;
        std::int32_t done = 0;
        ErrMsg err;
        // Three real arrays and an integer matrix follow each other in one file, so a reading that
        // takes a line too many or too few also spoils the array after it.
        for (const Sizes7& sizes : shapes) {
            std::int64_t n = 1;
            for (std::int32_t z : sizes) n *= z;
            written.push_back(testValues(n));
            RealTextTransfer w;
            w.vector = written.back();
            // Enough for these shapes, which have at most three dimensions.
            w.ndims = sizes[2] != 1 ? 3 : sizes[1] != 1 ? 2 : 1;
            w.sizes = sizes;
            w.layout = "sso";
            w.separator = sep;
            rwr7tx("w", unit, w, done, err);
            ASSERT_FALSE(err.isError()) << err.trimmed();
            ASSERT_EQ(done, 1);
        }
        IntTextTransfer iw;
        iw.layout = "sso";
        iw.separator = sep;
        iw.ndims = 2;
        // The field takes a span that can be written to, since the same record also receives
        // values in reading, as ir does below. The cast is there only to pass a constant vector to
        // a "w" call.
        iw.array = std::span<std::int32_t>(const_cast<std::int32_t*>(integers.data()), integers.size());
        iw.dim1 = iw.size1 = 2;
        iw.dim2 = iw.size2 = 3;
        rwi2tx("w", unit, iw, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        ASSERT_EQ(done, 1);
        close(unit);

        // Forgets what the writing printed, so the check for the warning at the end concerns the
        // reading alone.
        clearOutput();
        unit = openFile(path, false);
        for (std::size_t a = 0; a < shapes.size(); ++a) {
            std::vector<float> back(written[a].size(), -99.0f);
            RealTextTransfer r;
            r.vector = back;
            r.knownSizes = 0;
            rwr7tx("r", unit, r, done, err);
            ASSERT_FALSE(err.isError()) << err.trimmed() << "\n" << services::testing::fileBytes(path);
            ASSERT_EQ(done, 1) << terminalText() << "\n" << services::testing::fileBytes(path);
            EXPECT_EQ(r.sizes, shapes[a]);
            for (std::size_t i = 0; i < back.size(); ++i)
                ASSERT_EQ(back[i], rounded8(written[a][i])) << "array " << a << " value " << i;
        }
        std::vector<std::int32_t> ints(6, 0);
        // Layout, sizes and separator are carried over from the writing; only the place for the
        // values is new.
        IntTextTransfer ir = iw;
        ir.array = ints;
        rwi2tx("r", unit, ir, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        ASSERT_EQ(done, 1) << terminalText();
        EXPECT_EQ(ints, integers);
        close(unit);
        // A tab in a typed statement can bring this warning, as "3\treal;" does in the textheader
        // tests. A statement written by the program must not, even when its separator is the tab.
        EXPECT_FALSE(terminalHas("Is this really a text file")) << terminalText();
    }
}

// The separator a spreadsheet's statement names after its sizes is the
// one its values are read with; ";" and "," separate values in any
// spreadsheet, while another character the statement does not name is no
// separator.
TEST_F(TextArrays, SpreadsheetStatementNamesTheSeparatorOfItsValues)
{
    // In the third case the statement doubles the "!" because a single one would begin a comment,
    // while in the rows one is enough. In the fifth "||" leaves a value out, which fails although
    // "|" is the named separator.
    const struct {
        Lines file;
        bool read;
    } cases[] = {
        {{" 2|3| real spreadsheet;", "1.5|2.5|3.5|", "4|5e0|6|"}, true},
        {{" 2 3  real spreadsheet;", "1.5;2.5;3.5;", "4;5e0;6;"}, true},
        {{" 2!!3!! real spreadsheet;", "1.5!2.5!3.5!", "4!5e0!6!"}, true},
        {{" 2 3  real spreadsheet;", "1.5|2.5|3.5|", "4|5e0|6|"}, false},
        {{" 2|3| real spreadsheet;", "1.5||2.5|3.5|", "4|5e0|6|"}, false},
        {{" 2|3| real spreadsheet;", "1.5:2.5:3.5:", "4:5e0:6:"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file[0] + " / " + c.file[1]);
        const std::string path = tempPath("named.txt");
        writeTextFile(path, c.file);
        std::vector<float> v(6, 0.0f);
        const int unit = openFile(path, false);
        RealTextTransfer r;
        r.vector = v;
        r.knownSizes = 0;
        std::int32_t done = 0;
        ErrMsg err;
        rwr7tx("r", unit, r, done, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(done, c.read ? 1 : 0) << terminalText();
        // Holds for the refused files too: the statement is read first and is right, and the
        // values fail only after it.
        EXPECT_EQ(r.sizes, (Sizes7{2, 3, 1, 1, 1, 1, 1}));
        if (c.read) {
            EXPECT_EQ(v, (std::vector<float>{1.5f, 4.0f, 2.5f, 5.0f, 3.5f, 6.0f}));
        }
        close(unit);
    }
}

// Round trip and golden text for integers in one test; lengths from one to six digits and both
// signs show how the columns are set.
TEST_F(TextArrays, IntegerLayoutsRoundTrip)
{
    std::vector<std::int32_t> a = {1, -22, 333, 4444, 55555, -666666};   // 2 x 3
    Lines produced;
    for (const char* layout : {"row", "col", "sso"}) {
        const std::string path = tempPath(std::string("i") + layout + ".txt");
        int unit = openFile(path, true);
        IntTextTransfer t;
        t.layout = layout;
        t.ndims = 2;
        t.array = a;
        t.dim1 = 2;
        t.dim2 = 3;
        t.size1 = 2;
        t.size2 = 3;
        std::int32_t done = 0;
        ErrMsg err;
        rwi2tx("w", unit, t, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        ASSERT_EQ(done, 1);
        close(unit);
        produced.push_back("==== " + std::string(layout));
        for (const std::string& l : readTextFile(path)) produced.push_back(l);

        std::vector<std::int32_t> back(6, 0);
        unit = openFile(path, false);
        // The record keeps its layout and sizes from the writing, so unlike the real round trips
        // this reading knows the shape beforehand.
        t.array = back;
        rwi2tx("r", unit, t, done, err);
        ASSERT_EQ(done, 1) << terminalText();
        EXPECT_EQ(back, a);
        close(unit);
    }
    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/int_layouts.golden";
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, produced);
    EXPECT_EQ(produced, readTextFile(golden));
}

// Provokes a write error in the first row of three and checks that the remaining rows are not
// tried.
TEST_F(TextArrays, AFailedSpreadsheetRowStopsTheIntegerWrite)
{
    const std::string path = tempPath("ro.txt");
    // The file has to be there, as opening for reading asks for an existing one.
    writeTextFile(path, {});
    const int unit = openFile(path, false);   // open for reading: every write fails
    std::vector<std::int32_t> a = {1, 2, 3, 4, 5, 6};
    IntTextTransfer t;
    t.layout = "sse";
    t.ndims = 2;
    t.array = a;
    t.dim1 = 3;
    t.dim2 = 2;
    t.size1 = 3;
    t.size2 = 2;
    // Starts as 1, so a 0 afterwards must have been set by the call.
    std::int32_t done = 1;
    ErrMsg err;
    rwi2tx("w", unit, t, done, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(done, 0);   // a later row must not hide the failure
    const std::string text = terminalText();
    const std::string report = "Error writing integer data to text file in spreadsheet form.";
    ASSERT_NE(text.find(report), std::string::npos);
    // The first and the last place of the text are the same only if it occurs once.
    EXPECT_EQ(text.find(report), text.rfind(report));   // reported once: the write stopped
    close(unit);
}

// Checks the comment lines that introduce one matrix of a larger array, first with set and element
// names and then with bare numbers.
TEST_F(TextArrays, MatrixCommentsWithAndWithoutNames)
{
    services::FArray<std::string> stnm;
    services::FArray<char> stelst;
    services::FArray<std::int32_t> elad;
    services::FArray<std::string> stel;
    ASSERT_TRUE(stnm.allocate({3}) && stelst.allocate({3}) && elad.allocate({3}) && stel.allocate({2}));
    stnm(1) = services::padded("COMMODITIES", 12);
    stnm(2) = services::padded("REGIONSOFTHE", 12);
    stnm(3) = services::padded("TIME", 12);
    // The first two sets are marked 'u' and get no element names, so stel has room only for TIME's
    // two and elad is filled only for TIME.
    stelst(1) = stelst(2) = 'u';
    stelst(3) = 'k';
    elad(3) = 1;
    stel(1) = services::padded("y2030", 12);
    stel(2) = services::padded("y2040", 12);
    const SetNameTables tables{stnm, stelst, elad, stel};
    const std::string path = tempPath("m.txt");
    const int unit = openFile(path, true);
    const std::vector<std::int32_t> sets = {1, 2, 3};
    // 0 stands at the dimensions that run over the matrix, and 2 picks the second element of TIME,
    // which appears as "y2040".
    std::vector<std::int32_t> elts = {0, 0, 2};
    std::string csexp(128, ' ');
    std::int32_t length = 0;
    ErrMsg err;
    // {1, 2} names the dimensions shown as rows and columns, {5, 4} their sizes: these become
    // %1=1-5 and %2=1-4 when there are no names.
    txsmhd(1, unit, 3, 1, "LONGCOEFNAME", ',', sets, elts, {1, 2}, {5, 4}, tables, csexp, length, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(csexp.substr(0, static_cast<std::size_t>(length)), "LONGCOEFNAME(COMMODITIES,REGIONSOFTHE,\"y2040\")");
    EXPECT_EQ(elts, (std::vector<std::int32_t>{0, 0, 2}));
    // Without names the running dimensions hold -1 and the fixed one is shown by its number, 3.
    std::vector<std::int32_t> plain = {-1, -1, 3};
    txsmhd(1, unit, 3, 0, " ", ',', sets, plain, {1, 2}, {5, 4}, tables, csexp, length, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    close(unit);
    const Lines lines = readTextFile(path);
    ASSERT_EQ(lines.size(), 3u);
    // Comment lines are filled up to 78 characters with "+". The text passed in must not be
    // longer, as 78 - size would wrap round to a huge count.
    auto filled = [](std::string line) { return line + std::string(78 - line.size(), '+'); };
    EXPECT_EQ(lines[0], filled(" ! The matrix LONGCOEFNAME(%1,%2,\"y2040\") "));
    EXPECT_EQ(lines[1], filled(" !  with %1 in COMMODITIES and %2 in REGIONSOFTHE. "));
    EXPECT_EQ(lines[2], filled(" ! The (%1, %2, 3) submatrix with %1=1-5, %2=1-4. "));
    const std::vector<std::int32_t> sets7 = {1, 2, 3, 3, 3, 3, 3};
    // In the form of lines[2] this text would take 80 characters, with five fixed numbers and two
    // ranges up to 1234567890, and so does not fit a line of 78.
    std::vector<std::int32_t> wide = {-1, -1, 3, 4, 5, 6, 7};
    txsmhd(1, 0, 7, 0, " ", ',', sets7, wide, {1, 2}, {1234567890, 1234567890}, tables, csexp, length, err);
    EXPECT_EQ(err.trimmed(), "E-Line too long");
    err.clear();
    // The full expression takes 46 characters, so 20 cannot hold it and the call sets an error
    // instead of cutting the text.
    std::string shortText(20, ' ');
    txsmhd(0, 0, 3, 1, "LONGCOEFNAME", ',', sets, elts, {1, 2}, {5, 4}, tables, shortText, length, err);
    EXPECT_EQ(err.trimmed(), "E-CSEXP too short");
}

// Tries the list writers with a number too wide for its field, with no values, and with strings
// shorter than the length asked.
TEST_F(TextArrays, WritersAtTheirEdges)
{
    const std::string path = tempPath("w.txt");
    int unit = openFile(path, true);
    ErrMsg err;
    std::vector<std::int32_t> ints(13);
    // Only index 3 gets the large subtrahend: 3 - 1234567890 = -1234567887 needs 11 characters,
    // one more than the field of 10, and is shown as stars. The others equal their index.
    for (std::size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<std::int32_t>(i) - 1234567890 * (i == 3);
    std::int32_t done = 0;
    txwiss(unit, ints, 1, 13, 1, 80, ";", done, err);   // six a line
    EXPECT_EQ(done, 1);
    // No values is a success that writes nothing: the strings' statement follows right after the
    // line with 12.
    txwiss(unit, ints, 1, 0, 1, 80, ";", done, err);
    EXPECT_EQ(done, 1);
    std::vector<std::string> strings = {"ALPHA ", "BE    ", "GAMMA!"};
    txwcar(unit, strings, 3, 1, 3, 6, 0, "", "", err);
    EXPECT_FALSE(err.isError());
    // Asks for 7 characters from strings that have 6, which is an error.
    txwcar(unit, strings, 3, 1, 3, 7, 0, "", "", err);
    EXPECT_EQ(err.trimmed().substr(0, 2), "E-");
    close(unit);
    const Lines lines = readTextFile(path);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "          0;         1;         2;**********;         4;         5;");
    // 13 values at six a line leave one for the third line.
    EXPECT_EQ(lines[2], "         12;");
    EXPECT_EQ(lines[3], " 3 strings length 6 ;");
    EXPECT_EQ(lines[6], "GAMMA!");
}

}  // namespace
}  // namespace harray
