// Damaged Header Array files: sizes that wrap, overflow, are negative or
// ask for more than the file holds must be refused with the damaged-file
// messages before anything is allocated for them; and the writers must not
// write what the readers refuse.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/checkedread.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

const std::string kTooLarge = "E-Sizes on file exceed what the file holds";
const std::string kNegative = "E-Negative size on file";

// The labelling record (version 1) of an array whose two arguments range
// over sets with known elements, with no names after it.
Body twoKnownSets()
{
    Body b;
    b.blanks4().i32(2).i32(1).i32(2).text("VALUE", 12).i32(1).text("REG", 12).text("COM", 12).text("k").text("k");
    b.i32(0).i32(0).i32(0);
    return b;
}

// Header and data-type records of version 1 with sizes from a table.
void addHeader(FileBytes& f, std::string_view header, std::string_view type, const std::vector<std::int32_t>& sizes)
{
    f.add(Body().text(header, 4));
    Body t;
    t.blanks4().text(type, 2).text("FULL", 4).text("damaged", 70).i32(static_cast<std::int32_t>(sizes.size()));
    for (std::int32_t s : sizes) t.i32(s);
    f.add(t);
}

class DamagedFiles : public testing::HaReadFixture {
protected:
    std::string longName = services::blanks(70);
};

TEST_F(DamagedFiles, SizeQueryRefusesWhatWouldWrap)
{
    struct Case {
        const char* header;
        std::vector<std::int32_t> sizes;
        std::string error;   // "" when the query succeeds
        std::int32_t total;
    };
    const std::vector<Case> cases = {
        {"WRAP", {65536, 65536, 65536, 65536, 1, 1, 1}, "E-Array size exceeds the largest integer", 0},
        {"NEG2", {-1, -1, 1, 1, 1, 1, 1}, kNegative, 0},
        {"NEG1", {-1, 4, 1, 1, 1, 1, 1}, kNegative, 0},
        {"MAXI", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         "E-Array size exceeds the largest integer", 0},
        {"BIG ", {46341, 46341, 1, 1, 1, 1, 1}, "E-Array size exceeds the largest integer", 0},
        {"FITS", {46340, 46340, 1, 1, 1, 1, 1}, "", 46340 * 46340},
        {"ZERO", {0, INT_MAX, 1, 1, 1, 1, 1}, "", 0},
    };
    FileBytes f;
    for (const Case& c : cases) addHeader(f, c.header, "RL", c.sizes);
    useBytes(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string kind = " ";
        std::int32_t ndim = 0;
        std::int32_t total = -7;
        std::array<std::int32_t, 7> sizes{};
        ErrMsg err;
        hahmd7(unit_, c.header, 1, 1, 0, " ", kind, ndim, sizes, total, err);
        EXPECT_EQ(err.trimmed(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(total, c.total);
        } else {
            EXPECT_EQ(exitCode(err), 1);
        }
    }
    EXPECT_TRUE(terminalHas(" The sizes at header 'NEG2' on the file are negative.")) << terminalText();
}

// A matrix block whose row and column ranges span all integers: their
// product is checked before it is multiplied, and the record is short.
TEST_F(DamagedFiles, MatrixBlockSpanningAllIntegers)
{
    FileBytes f;
    f.add(Body().blanks4().i32(1).i32(2).i32(2).i32(INT_MIN).i32(INT_MAX).i32(INT_MIN).i32(INT_MAX).f32(1.0f));
    useBytes(f);
    std::vector<float> v(8, 0.0f);
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::string buffer(4, ' ');
    ErrMsg err;
    xr2r1b(unit_, v, 1, rows, cols, "    ", buffer, err);
    EXPECT_EQ(err.trimmed(), "E--READ ERROR");
    EXPECT_EQ(v, std::vector<float>(8, 0.0f));
}

// The check of a block against its record leaves an empty block alone: a
// matrix of five rows and no columns is read back.
TEST_F(DamagedFiles, MatrixBlockWithNoColumnsIsRead)
{
    FileBytes f;
    f.add(Body().blanks4().i32(1).i32(5).i32(0).i32(1).i32(5).i32(1).i32(0));
    useBytes(f);
    std::vector<float> v(8, 0.0f);
    std::int32_t rows = 0;
    std::int32_t cols = -1;
    std::string buffer(4, ' ');
    ErrMsg err;
    xr2r1b(unit_, v, 1, rows, cols, "    ", buffer, err);
    EXPECT_FALSE(err.isError()) << err.text() << terminalText();
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(cols, 0);
}

// Sizes whose product passes every 64-bit bound: a vector read refuses the
// room (the product saturates), it does not wrap to a small or negative
// count and read on.
TEST_F(DamagedFiles, VectorReadOfHugeSizes)
{
    FileBytes f;
    addV1Header(f, "HUGE", "RL", "FULL", "huge", {INT_MAX, INT_MAX, INT_MAX, 1, 1, 1, 1});
    useBytes(f);
    std::vector<float> v(16, 0.0f);
    Sizes7 sizes{};
    ErrMsg err;
    gtrvad(unit_, "HUGE", v, "V", 1, sizes, 7, longName, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient room allocated in memory");
    EXPECT_EQ(v, std::vector<float>(16, 0.0f));
}

// The copy sizes its work arrays from the header: every size that full
// storage must hold on file is checked against the file before anything
// is allocated, for each data type.
TEST_F(DamagedFiles, CopyRefusesSizesTheFileCannotHold)
{
    struct Case {
        const char* header;
        const char* type;
        std::vector<std::int32_t> sizes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"INTS", "2I", {16384, 16384}, kTooLarge},
        {"REAL", "2R", {100000, 3}, kTooLarge},
        {"STRS", "1C", {1000000, 12}, kTooLarge},
        {"FULL", "RL", {16384, 16384, 1, 1, 1, 1, 1}, kTooLarge},
        {"NEGF", "RL", {4, -5, 1, 1, 1, 1, 1}, kNegative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        FileBytes f;
        addHeader(f, c.header, c.type, c.sizes);
        f.add(Body().blanks4().i32(1).i32(2).i32(2));
        useBytes(f);
        const int to = testing::openUnit(tempPath("copy.har"), true);
        ErrMsg err;
        zvtrhd(c.header, unit_, to, err);
        EXPECT_EQ(err.trimmed(), c.error);
        EXPECT_EQ(exitCode(err), 1);
        testing::closeUnit(to);
        EXPECT_TRUE(testing::readFile(tempPath("copy.har")).empty());
    }
    EXPECT_TRUE(terminalHas(" The sizes at header 'FULL' on the file call for more values")) << terminalText();
    EXPECT_TRUE(terminalHas("    than the rest of the file can hold.")) << terminalText();
}

// The count of element names comes from the labelling: a labelling that
// announces 2^31 - 1 names in a file of a few hundred bytes is refused
// before the names are allocated, by the copy and by the slice reader (a
// 210-byte file of this kind made the slice reader's allocation throw).
TEST_F(DamagedFiles, NamesTheFileCannotHold)
{
    FileBytes f;
    addV1Header(f, "SLIC", "RE", "FULL", "slice", {0, INT_MAX, 1, 1, 1, 1, 1});
    f.add(twoKnownSets());
    useBytes(f);
    EXPECT_LT(testing::readFile(path_).size(), 300u);

    std::vector<float> v(8, 0.0f);
    Sizes7 sizes{};
    std::string message(80, ' ');
    std::int32_t found = 0;
    std::int32_t shortOfRoom = 0;
    std::int32_t arg = 0;
    ErrMsg err;
    gtrslc(unit_, "SLIC", "usa", arg, 0, v, "V", 1, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_EQ(err.trimmed(), kTooLarge);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(terminalHas(" The sizes at header 'SLIC' on the file call for more names")) << terminalText();

    const int to = testing::openUnit(tempPath("copy.har"), true);
    err.clear();
    zvtrhd("SLIC", unit_, to, err);
    EXPECT_EQ(err.trimmed(), kTooLarge);
    testing::closeUnit(to);
}

// An empty array keeps its stored sizes in a copy, however large the
// sizes after its zero: the writer's products of them saturate or are
// checked, never wrap.
TEST_F(DamagedFiles, CopyOfAnEmptyArrayWithLargeSizes)
{
    FileBytes f;
    addV1Header(f, "EMPT", "RL", "SPSE", "empty", {65542, 0, 1, INT_MAX, 65537, 1048577, 134217729});
    testing::addSparse(f, {}, {});
    useBytes(f);
    const std::string target = tempPath("copy.har");
    const int to = testing::openUnit(target, true);
    ErrMsg err;
    zvtrhd("EMPT", unit_, to, err);
    ASSERT_FALSE(err.isError()) << err.text() << terminalText();
    testing::closeUnit(to);
    const int in = testing::openUnit(target, false);
    std::string kind = " ";
    std::int32_t ndim = 0;
    std::int32_t total = -1;
    std::array<std::int32_t, 7> sizes{};
    hahmd7(in, "EMPT", 1, 1, 0, " ", kind, ndim, sizes, total, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(sizes, (std::array<std::int32_t, 7>{65542, 0, 1, INT_MAX, 65537, 1048577, 134217729}));
    EXPECT_EQ(total, 0);
    testing::closeUnit(in);
}

// Full storage in the slice reader: the whole array is held twice, so its
// sizes must fit in the file first.
TEST_F(DamagedFiles, SliceOfFullArrayLargerThanTheFile)
{
    FileBytes f;
    addV1Header(f, "SLIC", "RE", "FULL", "slice", {8192, 8192, 1, 1, 1, 1, 1});
    Body lab;
    lab.blanks4().i32(0).i32(1).i32(2).text("VALUE", 12).i32(0).text("", 12).text("", 12).text("u").text("u");
    lab.i32(0).i32(0).i32(0);
    f.add(lab);
    useBytes(f);
    std::vector<float> v(8, 0.0f);
    Sizes7 sizes{};
    std::string message(80, ' ');
    std::int32_t found = 0;
    std::int32_t shortOfRoom = 0;
    std::int32_t arg = 0;
    ErrMsg err;
    gtrslc(unit_, "SLIC", "usa", arg, 0, v, "V", 1, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_EQ(err.trimmed(), kTooLarge);
}

// What the readers take is written; what they refuse is refused before a
// record is written.
TEST_F(DamagedFiles, WriterRefusesNamesOver40Characters)
{
    const std::string name40(40, 'n');
    const std::string name41(41, 'n');
    struct Case {
        std::string coef;
        std::string set;
        std::string error;
    };
    const std::vector<Case> cases = {
        {name41, "COM", "E-Coefficient name too long"},
        {"PRICE", name41, "E-Set name too long"},
        {name40, name40, ""},
    };
    services::zvbas1().writehav2char = 'y';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        testing::closeUnit(unit_);
        unit_ = testing::openUnit(path_, true);
        const std::vector<std::string> sets{c.set};
        const std::vector<std::string> st{"k"};
        const std::vector<std::int32_t> nums{0};
        const std::vector<std::int32_t> elad{1};
        const std::vector<std::string> stel{"food", "mfg"};
        const Labelling lab = testing::labelled(c.coef, sets, st, nums, elad, stel);
        const std::vector<float> prices{1.5f, 2.5f};
        RealBlock b;
        b.array = prices;
        b.dims = b.size = {2, 1, 1, 1, 1, 1, 1};
        ErrMsg err;
        put7re(unit_, "PRIC", b, lab, "prices", false, err);
        EXPECT_EQ(err.trimmed(), c.error);
        if (!c.error.empty()) {
            EXPECT_EQ(exitCode(err), 1);
            EXPECT_TRUE(finish().empty());
            unit_ = testing::openUnit(path_, true);
            continue;
        }
        reopen();
        SetLabels read = SetLabels::make(7, 4, 40);
        std::vector<float> v(2, 0.0f);
        Sizes7 sizes{};
        std::string ln = services::blanks(70);
        grvade(unit_, "PRIC", v, "V", 1, sizes, 7, ln, true, read, 0, err);
        ASSERT_FALSE(err.isError()) << err.text() << terminalText();
        EXPECT_EQ(v, prices);
        EXPECT_EQ(services::trimmed(read.setNames[0]), name40);
    }
}

// Strings that a data record cannot take: nothing is written, not even the
// header.
TEST_F(DamagedFiles, StringsTooLongForARecordWriteNothing)
{
    const std::vector<std::string> strs{std::string(30000, 'a')};
    ErrMsg err;
    putcv(unit_, "LONG", strs, 30000, 1, 1, 10, "long strings", err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(exitCode(err), 4);
    const std::vector<std::string> two{"alpha", "beta"};
    err.clear();
    putcv(unit_, "OVER", two, 8, 1, 3, 8, "past the end", err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(finish().empty());
}

}  // namespace
}  // namespace harray
