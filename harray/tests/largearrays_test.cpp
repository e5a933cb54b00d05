// Arrays large enough that their value records go straight between the
// caller's array and the file: written and read back through every reader,
// in both storage forms and in windows of larger arrays; the bytes on the
// file as the layout fixes them; damaged large value records reported as
// the record-by-record reader reports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "harray/checkedread.hpp"
#include "harray/headersearch.hpp"
#include "harray/realread.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/core/context.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::Bytes;
using testing::FileBytes;

std::int64_t count(const Sizes7& s)
{
    std::int64_t n = 1;
    for (std::int32_t v : s) n *= v;
    return n;
}

// Distinct values; with sparse, nine in ten of them zero.
std::vector<float> valuesOf(const Sizes7& s, bool sparse)
{
    std::vector<float> v(static_cast<std::size_t>(count(s)));
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = (!sparse || k % 10 == 3) ? static_cast<float>(k) * 0.25f + 1.0f : 0.0f;
    return v;
}

class LargeArrays : public testing::HaFixture {
protected:
    void write(std::string_view header, const Sizes7& sizes, const std::vector<float>& v)
    {
        RealBlock b;
        b.array = v;
        b.dims = sizes;
        b.size = sizes;
        ErrMsg err;
        put7r(unit_, header, b, "large", false, err);
        ASSERT_OK(err);
    }
    // The window of sizes s at start in an array of declared sizes dims,
    // the rest of the array left at -1.
    static std::vector<float> windowed(const std::vector<float>& v, const Sizes7& s, const Sizes7& dims,
                                       const Sizes7& start)
    {
        std::vector<float> out(static_cast<std::size_t>(count(dims)), -1.0f);
        std::array<std::int64_t, 7> stride{1, 1, 1, 1, 1, 1, 1};
        for (std::size_t k = 1; k < 7; ++k) stride[k] = stride[k - 1] * dims[k - 1];
        std::array<std::int64_t, 7> idx{};
        for (std::size_t n = 0; n < v.size(); ++n) {
            std::int64_t off = 0;
            for (std::size_t k = 0; k < 7; ++k) off += (start[k] - 1 + idx[k]) * stride[k];
            out[static_cast<std::size_t>(off)] = v[n];
            for (std::size_t k = 0; k < 7; ++k) {
                if (++idx[k] < s[k]) break;
                idx[k] = 0;
            }
        }
        return out;
    }
};

TEST_F(LargeArrays, EveryReaderGetsBackWhatWasWrittenInBothStorageForms)
{
    struct Shape {
        Sizes7 sizes;
        Sizes7 dims;    // of the window read
        Sizes7 start;
    };
    const std::vector<Shape> shapes = {
        {{30000, 1, 1, 1, 1, 1, 1}, {30005, 1, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}},
        {{100, 300, 1, 1, 1, 1, 1}, {101, 301, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}},
        {{2, 2, 2, 2, 2, 2, 2000}, {2, 2, 2, 2, 2, 2, 2001}, {1, 1, 1, 1, 1, 1, 2}},
        {{8000, 3, 1, 1, 1, 1, 1}, {8000, 4, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}},
    };
    for (const bool sparse : {false, true}) {
        for (const Shape& sh : shapes) {
            const std::string what = std::string(sparse ? "sparse " : "full ") + std::to_string(sh.sizes[0]) + "x" +
                                     std::to_string(sh.sizes[1]);
            testing::closeUnit(unit_);
            unit_ = testing::openUnit(path_, true);
            const auto v = valuesOf(sh.sizes, sparse);
            write("SMAL", {3, 1, 1, 1, 1, 1, 1}, {1, 2, 3});
            write("BIGA", sh.sizes, v);
            write("LAST", {3, 1, 1, 1, 1, 1, 1}, {4, 5, 6});
            reopen();
            std::string longName(70, ' ');
            std::vector<float> work(v.size() + 1);
            ErrMsg err;
            // Exact sizes: the window readers straight into the array.
            std::vector<float> back(v.size(), -1.0f);
            fgtr7c(unit_, "BIGA", back, sh.sizes, kOnes7, sh.sizes, 0, longName, work, 1, err);
            ASSERT_OK(err) << what;
            EXPECT_EQ(back, v) << what;
            // A window of a larger array: the values go column by column.
            std::vector<float> big(static_cast<std::size_t>(count(sh.dims)), -1.0f);
            fgtr7c(unit_, "BIGA", big, sh.dims, sh.start, sh.sizes, 0, longName, work, 1, err);
            ASSERT_OK(err) << what;
            EXPECT_EQ(big, windowed(v, sh.sizes, sh.dims, sh.start)) << what;
            // Sizes that agree only without the 1s: through the work vector.
            if (sh.sizes[6] == 1) {
                const Sizes7 shifted{1, sh.sizes[0], sh.sizes[1], sh.sizes[2], sh.sizes[3], sh.sizes[4], sh.sizes[5]};
                std::vector<float> viaWork(v.size(), -1.0f);
                fgtr7c(unit_, "BIGA", viaWork, shifted, kOnes7, shifted, 0, longName, work, 2, err);
                ASSERT_OK(err) << what;
                EXPECT_EQ(viaWork, v) << what;
            }
            // The read-statement path, exact and into the window.
            SetLabels lab = SetLabels::make(7, 1);
            std::vector<float> stmt(v.size(), -1.0f);
            fgr7cess(unit_, "BIGA", stmt, sh.sizes, kOnes7, sh.sizes, SubsetMaps{}, 0, longName, false, lab, err);
            ASSERT_OK(err) << what;
            EXPECT_EQ(stmt, v) << what;
            std::vector<float> stmtBig(static_cast<std::size_t>(count(sh.dims)), -1.0f);
            fgr7cess(unit_, "BIGA", stmtBig, sh.dims, sh.start, sh.sizes, SubsetMaps{}, 0, longName, false, lab, err);
            ASSERT_OK(err) << what;
            EXPECT_EQ(stmtBig, windowed(v, sh.sizes, sh.dims, sh.start)) << what;
            // The arrays around it are intact.
            std::vector<float> small(3);
            const Sizes7 three{3, 1, 1, 1, 1, 1, 1};
            fgtr7c(unit_, "LAST", small, three, kOnes7, three, 0, longName, work, 1, err);
            ASSERT_OK(err) << what;
            EXPECT_EQ(small, (std::vector<float>{4, 5, 6})) << what;
        }
    }
}

// 10000 values: two chunks of dimension 1, 7996 and 2004 values, after a
// small array still in the write buffer.
TEST_F(LargeArrays, FullStorageRecordsAreTheLayoutsBytes)
{
    const Sizes7 sizes{10000, 1, 1, 1, 1, 1, 1};
    const auto v = valuesOf(sizes, false);
    write("SMAL", {3, 1, 1, 1, 1, 1, 1}, {1, 2, 3});
    write("BIGA", sizes, v);
    FileBytes f;
    testing::addV1Header(f, "SMAL", "RL", "FULL", "large", {3, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {3, 1, 1, 1, 1, 1, 1}, {1, 2, 3});
    testing::addV1Header(f, "BIGA", "RL", "FULL", "large", {10000, 1, 1, 1, 1, 1, 1});
    f.add(Body().blanks4().i32(5).i32(7).i32(10000).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1));
    Body first = Body().blanks4().i32(4).i32(1).i32(7996);
    for (int k = 0; k < 6; ++k) first.i32(1).i32(1);
    f.add(first);
    Body firstValues = Body().blanks4().i32(3);
    for (std::size_t k = 0; k < 7996; ++k) firstValues.f32(v[k]);
    f.add(firstValues);
    Body second = Body().blanks4().i32(2).i32(7997).i32(10000);
    for (int k = 0; k < 6; ++k) second.i32(1).i32(1);
    f.add(second);
    Body secondValues = Body().blanks4().i32(1);
    for (std::size_t k = 7996; k < 10000; ++k) secondValues.f32(v[k]);
    f.add(secondValues);
    EXPECT_EQ(finish(), f.bytes());
}

// An array of many chunks, 10 MB of values: its records reach the file in
// gathered writes straight from the array, several of them, each of more
// pieces than one system call takes; the bytes stay the layout's.
TEST_F(LargeArrays, ManyChunksGatheredAreTheLayoutsBytes)
{
    const Sizes7 sizes{100, 25000, 1, 1, 1, 1, 1};
    const auto v = valuesOf(sizes, false);
    write("SMAL", {3, 1, 1, 1, 1, 1, 1}, {1, 2, 3});
    write("BIGA", sizes, v);
    write("LAST", {2, 1, 1, 1, 1, 1, 1}, {4, 5});
    FileBytes f;
    testing::addV1Header(f, "SMAL", "RL", "FULL", "large", {3, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {3, 1, 1, 1, 1, 1, 1}, {1, 2, 3});
    testing::addV1Header(f, "BIGA", "RL", "FULL", "large", {100, 25000, 1, 1, 1, 1, 1});
    // 7996 values a record: chunks of 79 columns of 100.
    const std::int32_t width = 79;
    const std::int32_t chunks = (25000 + width - 1) / width;
    std::int32_t left = 1 + 2 * chunks;
    f.add(Body().blanks4().i32(left).i32(7).i32(100).i32(25000).i32(1).i32(1).i32(1).i32(1).i32(1));
    for (std::int32_t c = 0; c < chunks; ++c) {
        const std::int32_t lo = c * width + 1;
        const std::int32_t hi = std::min(lo + width - 1, 25000);
        Body index = Body().blanks4().i32(--left).i32(1).i32(100).i32(lo).i32(hi);
        for (int k = 0; k < 5; ++k) index.i32(1).i32(1);
        f.add(index);
        Body values = Body().blanks4().i32(--left);
        for (std::size_t k = static_cast<std::size_t>(lo - 1) * 100; k < static_cast<std::size_t>(hi) * 100; ++k)
            values.f32(v[k]);
        f.add(values);
    }
    testing::addV1Header(f, "LAST", "RL", "FULL", "large", {2, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {2, 1, 1, 1, 1, 1, 1}, {4, 5});
    EXPECT_EQ(finish(), f.bytes());
}

// Every allocation of a large full write, whose value records go to the
// file gathered, failed in turn on a fresh file each time: the lack of
// memory is reported, never a crash.
TEST_F(LargeArrays, AGatheredWriteReportsEveryAllocationFailure)
{
    const Sizes7 sizes{100, 2000, 1, 1, 1, 1, 1};
    const auto v = valuesOf(sizes, false);
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            testing::closeUnit(unit_);
            unit_ = testing::openUnit(path_, true);
        },
        [&] {
            RealBlock b;
            b.array = v;
            b.dims = sizes;
            b.size = sizes;
            ErrMsg err;
            put7r(unit_, "BIGA", b, "large", false, err);
            return err;
        });
    EXPECT_GT(made, 0);
}

// One block of 2000 values, its value record damaged in one way each.
TEST_F(LargeArrays, DamagedLargeValueRecordsAreReportedAsBefore)
{
    struct Damage {
        const char* what;
        std::int32_t left;
        const char* label;
        int values;
        const char* message;   // of the flat reader (rd7rb1) and the window reader (rd7rm)
        const char* mapped;    // of the read-statement reader (rd7rbss)
    };
    const std::vector<Damage> cases = {
        {"records-left count", 2, "    ", 2000, "E-NREC not as expected", "E-NREC not as expected"},
        {"label", 1, "XXXX", 2000, "E-Expected blanks not found", "E-Expected blanks not found: XXXX"},
        {"one value short", 1, "    ", 1999, nullptr, nullptr},
        {"one value more", 1, "    ", 2001, "", ""},
    };
    const Sizes7 sizes{2000, 1, 1, 1, 1, 1, 1};
    for (const Damage& d : cases) {
        FileBytes f;
        testing::addV1Header(f, "BIGA", "RL", "FULL", "damaged", {2000, 1, 1, 1, 1, 1, 1});
        f.add(Body().blanks4().i32(3).i32(7).i32(2000).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1));
        Body index = Body().blanks4().i32(2).i32(1).i32(2000);
        for (int k = 0; k < 6; ++k) index.i32(1).i32(1);
        f.add(index);
        Body values = Body().text(d.label, 4).i32(d.left);
        for (int k = 0; k < d.values; ++k) values.f32(static_cast<float>(k));
        f.add(values);
        testing::closeUnit(unit_);
        testing::writeFile(path_, f.bytes());
        unit_ = testing::openUnit(path_, false, true);
        std::string longName(70, ' ');
        std::vector<float> back(2000, -1.0f);
        std::vector<float> work(1);
        for (const bool mapped : {false, true}) {
            ErrMsg err;
            SetLabels lab = SetLabels::make(7, 1);
            if (mapped)
                fgr7cess(unit_, "BIGA", back, sizes, kOnes7, sizes, SubsetMaps{}, 0, longName, false, lab, err);
            else
                fgtr7c(unit_, "BIGA", back, sizes, kOnes7, sizes, 0, longName, work, 1, err);
            const char* expected = mapped ? d.mapped : d.message;
            if (expected == nullptr) {
                // A record holding fewer values than its box: a read error.
                EXPECT_TRUE(err.isError()) << d.what;
                EXPECT_TRUE(services::zvbas1().iomsgstring.find("Attempted to read more data") != std::string::npos ||
                            err.text().find("Read error") != std::string::npos)
                    << d.what << ": " << err.text();
            } else if (*expected == '\0') {
                EXPECT_OK(err) << d.what;
                EXPECT_EQ(back[1999], 1999.0f) << d.what;
            } else {
                EXPECT_EQ(std::string(err.text().substr(0, std::string_view(expected).size())), expected)
                    << d.what << (mapped ? " (mapped)" : "");
            }
        }
    }
}


// Files of columns of 5000 values, one column a block: every value record
// after the first of a walk comes through the file's read buffer, in pieces
// that grow as the walk goes on.  Each block: its column (1-based) and the
// records-left counts its two records carry.
struct Column {
    std::int32_t column;
    std::int32_t indexLeft;
    std::int32_t valueLeft;
    std::int32_t through = 0;   // the block's last column, when not its first
};
constexpr std::int32_t kRows = 5000;

float columnValue(std::int32_t column, std::int32_t row) { return static_cast<float>(column * 100000 + row); }

// The array's header records and dimension record (records given), then
// the blocks; a last array after them, so that a walk beyond the blocks
// finds records of another array rather than the end of the file.
FileBytes columnsFile(std::int32_t columns, std::int32_t records, const std::vector<Column>& blocks)
{
    FileBytes f;
    testing::addV1Header(f, "COLS", "RL", "FULL", "columns", {kRows, columns, 1, 1, 1, 1, 1});
    f.add(Body().blanks4().i32(records).i32(7).i32(kRows).i32(columns).i32(1).i32(1).i32(1).i32(1).i32(1));
    for (const Column& c : blocks) {
        const std::int32_t last = std::max(c.column, c.through);
        Body index = Body().blanks4().i32(c.indexLeft).i32(1).i32(kRows).i32(c.column).i32(last);
        for (int k = 0; k < 5; ++k) index.i32(1).i32(1);
        f.add(index);
        Body values = Body().blanks4().i32(c.valueLeft);
        for (std::int32_t col = c.column; col <= last; ++col)
            for (std::int32_t r = 1; r <= kRows; ++r) values.f32(columnValue(col, r));
        f.add(values);
    }
    testing::addV1Header(f, "LAST", "RL", "FULL", "last", {3, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {3, 1, 1, 1, 1, 1, 1}, {4, 5, 6});
    return f;
}

// Blocks 1..n of columns 1..n in order, counts as the writer gives them.
std::vector<Column> inOrder(std::int32_t n)
{
    std::vector<Column> b;
    for (std::int32_t c = 1; c <= n; ++c) b.push_back({c, 2 * (n - c) + 2, 2 * (n - c) + 1});
    return b;
}

// What the window reader leaves: each block's column placed where its
// index record says, in file order, over an array of -1.
std::vector<float> placedByBoxes(std::int32_t columns, const std::vector<Column>& blocks)
{
    std::vector<float> v(static_cast<std::size_t>(kRows) * static_cast<std::size_t>(columns), -1.0f);
    for (const Column& c : blocks)
        for (std::int32_t col = c.column; col <= std::max(c.column, c.through); ++col)
            for (std::int32_t r = 1; r <= kRows; ++r)
                v[static_cast<std::size_t>(col - 1) * kRows + static_cast<std::size_t>(r - 1)] = columnValue(col, r);
    return v;
}

// Blocks in another order, of other counts, fewer or more than the array
// needs: the window reader places each where it says, the read-statement
// reader takes them only in stored order; both as they always did, the
// values read through the buffer as those read straight to their place.
TEST_F(LargeArrays, IrregularBlocksReadThroughTheBufferAsRecordByRecord)
{
    struct Layout {
        const char* what;
        std::int32_t columns;
        std::int32_t records;
        std::vector<Column> blocks;
        const char* mapped;   // the read-statement reader's message, nullptr: reads it
    };
    const std::vector<Layout> cases = {
        {"in order", 6, 13, inOrder(6), nullptr},
        // Two columns in one block after the first: not the writer's cut,
        // which the reading foresees, but a cut both readers accept.
        {"a wider block after the first", 4, 7, {{1, 6, 5}, {2, 4, 3, 3}, {4, 2, 1}}, nullptr},
        {"in another order", 4, 9, {{3, 8, 7}, {1, 6, 5}, {4, 4, 3}, {2, 2, 1}}, "E-Start pos problem"},
        {"one column twice, one never", 4, 9, {{1, 8, 7}, {2, 6, 5}, {2, 4, 3}, {4, 2, 1}}, "E-Start/end pos problem"},
        // The walk reads on into the header record of the next array.
        {"fewer blocks than columns", 5, 7, {{1, 6, 5}, {2, 4, 3}, {3, 2, 1}}, "E-Read error"},
        {"records-left count off in the third block", 5, 11,
         {{1, 10, 9}, {2, 8, 7}, {3, 5, 4}, {4, 4, 3}, {5, 2, 1}}, "E-NREC not as expected"},
    };
    for (const Layout& c : cases) {
        testing::closeUnit(unit_);
        testing::writeFile(path_, columnsFile(c.columns, c.records, c.blocks).bytes());
        unit_ = testing::openUnit(path_, false, true);
        const Sizes7 sizes{kRows, c.columns, 1, 1, 1, 1, 1};
        const auto n = static_cast<std::size_t>(kRows) * static_cast<std::size_t>(c.columns);
        std::string longName(70, ' ');
        std::vector<float> work(1);
        ErrMsg err;
        std::vector<float> back(n, -1.0f);
        fgtr7c(unit_, "COLS", back, sizes, kOnes7, sizes, 0, longName, work, 1, err);
        const bool countsRight = std::string_view(c.what).find("records-left") == std::string_view::npos;
        if (countsRight) {
            ASSERT_OK(err) << c.what;
            EXPECT_EQ(back, placedByBoxes(c.columns, c.blocks)) << c.what;
        } else {
            EXPECT_EQ(err.trimmed(), "E-NREC not as expected") << c.what;
            // The blocks before the damaged one are placed, nothing after.
            EXPECT_EQ(back, placedByBoxes(c.columns, {c.blocks[0], c.blocks[1]})) << c.what;
        }
        // The window of a larger array takes the same values, column by
        // column, leaving the rest alone.
        const Sizes7 dims{kRows + 3, c.columns + 1, 1, 1, 1, 1, 1};
        const Sizes7 start{2, 2, 1, 1, 1, 1, 1};
        std::vector<float> big(static_cast<std::size_t>(count(dims)), -2.0f);
        ErrMsg errBig;
        fgtr7c(unit_, "COLS", big, dims, start, sizes, 0, longName, work, 1, errBig);
        EXPECT_EQ(errBig.trimmed(), err.trimmed()) << c.what;
        for (std::int32_t col = 1; col <= c.columns; ++col)
            for (std::int32_t r = 1; r <= kRows; ++r)
                ASSERT_EQ(big[static_cast<std::size_t>(col) * (kRows + 3) + static_cast<std::size_t>(r)],
                          back[static_cast<std::size_t>(col - 1) * kRows + static_cast<std::size_t>(r - 1)] == -1.0f
                              ? -2.0f
                              : back[static_cast<std::size_t>(col - 1) * kRows + static_cast<std::size_t>(r - 1)])
                    << c.what << " column " << col << " row " << r;
        SetLabels lab = SetLabels::make(7, 1);
        std::vector<float> stmt(n, -1.0f);
        ErrMsg errStmt;
        fgr7cess(unit_, "COLS", stmt, sizes, kOnes7, sizes, SubsetMaps{}, 0, longName, false, lab, errStmt);
        if (c.mapped == nullptr) {
            ASSERT_OK(errStmt) << c.what;
            EXPECT_EQ(stmt, back) << c.what;
        } else {
            EXPECT_EQ(errStmt.trimmed().substr(0, std::string_view(c.mapped).size()), c.mapped) << c.what;
        }
        // The array after them is found and read whatever came before.
        std::vector<float> small(3);
        const Sizes7 three{3, 1, 1, 1, 1, 1, 1};
        ErrMsg errLast;
        fgtr7c(unit_, "LAST", small, three, kOnes7, three, 0, longName, work, 1, errLast);
        ASSERT_OK(errLast) << c.what;
        EXPECT_EQ(small, (std::vector<float>{4, 5, 6})) << c.what;
    }
}

// A damaged record among large blocks is reported as it is when it is the
// first large record of the walk (read straight to its place), whichever
// way the file is damaged.
TEST_F(LargeArrays, DamageInALaterLargeBlockIsReportedAsInTheFirst)
{
    // Byte offsets from the start of a block's value record frame.
    constexpr std::size_t kBodyAt = 4;
    constexpr std::size_t kValueFrame = 8 + 8 + 4 * kRows;
    constexpr std::size_t kIndexFrame = 8 + 64;
    struct Damage {
        const char* what;
        // Changes the bytes of the file, given where the damaged value
        // record's frame starts.
        void (*apply)(Bytes& b, std::size_t at);
    };
    const std::vector<Damage> cases = {
        {"label", [](Bytes& b, std::size_t at) { b[at + kBodyAt] = 'X'; }},
        {"records-left count", [](Bytes& b, std::size_t at) { b[at + kBodyAt + 4] ^= 0x10; }},
        {"length after the body", [](Bytes& b, std::size_t at) { b[at + kValueFrame - 4] ^= 0x01; }},
        {"length before the body", [](Bytes& b, std::size_t at) { b[at] ^= 0x04; }},
        {"file cut inside the record", [](Bytes& b, std::size_t at) { b.resize(at + kValueFrame / 2); }},
    };
    const std::int32_t columns = 5;
    const Sizes7 sizes{kRows, columns, 1, 1, 1, 1, 1};
    const auto n = static_cast<std::size_t>(kRows) * columns;
    for (const Damage& d : cases) {
        std::string reports[2][2];   // [read statement][damage in the fourth block]
        std::vector<float> placed[2];
        for (const std::int32_t damaged : {1, 4}) {
            const Bytes clean = columnsFile(columns, 11, inOrder(columns)).bytes();
            // The blocks start after the header records and the dimension
            // record (a body of 40 bytes).
            FileBytes head;
            testing::addV1Header(head, "COLS", "RL", "FULL", "columns", {kRows, columns, 1, 1, 1, 1, 1});
            const std::size_t blocksAt = head.bytes().size() + 8 + 40;
            Bytes b = clean;
            d.apply(b, blocksAt + static_cast<std::size_t>(damaged - 1) * (kIndexFrame + kValueFrame) + kIndexFrame);
            testing::closeUnit(unit_);
            testing::writeFile(path_, b);
            unit_ = testing::openUnit(path_, false, true);
            std::string longName(70, ' ');
            std::vector<float> work(1);
            const std::size_t slot = damaged == 1 ? 0 : 1;
            for (const bool mapped : {false, true}) {
                ErrMsg err;
                SetLabels lab = SetLabels::make(7, 1);
                std::vector<float> back(n, -1.0f);
                if (mapped)
                    fgr7cess(unit_, "COLS", back, sizes, kOnes7, sizes, SubsetMaps{}, 0, longName, false, lab, err);
                else
                    fgtr7c(unit_, "COLS", back, sizes, kOnes7, sizes, 0, longName, work, 1, err);
                EXPECT_TRUE(err.isError()) << d.what << " in block " << damaged;
                reports[mapped ? 1 : 0][slot] = std::string(err.trimmed());
                if (!mapped) placed[slot] = back;
            }
        }
        for (std::size_t r = 0; r < 2; ++r)
            EXPECT_EQ(reports[r][1], reports[r][0]) << d.what << (r == 1 ? " (read statement)" : "");
        // The blocks before the damaged one are in place.
        const std::vector<float> firstThree = placedByBoxes(columns, {{1, 10, 9}, {2, 8, 7}, {3, 6, 5}});
        EXPECT_TRUE(std::equal(firstThree.begin(), firstThree.begin() + 3 * kRows, placed[1].begin())) << d.what;
    }
}

// The read statement names the first value that is not a finite number by
// its walk position, wherever it lies: in the first block (read straight to
// its place), in a later one (checked in the file's buffer), at the end of
// a block, after another such value, or in a window whose columns are
// copied one by one.
TEST_F(LargeArrays, TheReadStatementFindsTheFirstValueThatIsNotFinite)
{
    const Sizes7 columns{1000, 40, 1, 1, 1, 1, 1};   // blocks of 7000 values
    const Sizes7 tail{10000, 1, 1, 1, 1, 1, 1};      // 7996, then 2004 values: a record the buffer holds
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Sizes7 sizes;
        std::vector<std::pair<std::int64_t, float>> put;   // walk positions (1-based) and values
        std::int64_t first;                                // 0: none
    };
    const std::vector<Case> cases = {
        {"none", columns, {}, 0},
        {"in the first block", columns, {{5, nan}}, 5},
        {"in a later block", columns, {{3 * 7000 + 17, inf}}, 3 * 7000 + 17},
        {"last of a block", columns, {{2 * 7000, -inf}}, 2 * 7000},
        {"last of the array", columns, {{40000, nan}}, 40000},
        {"two, the later written first", columns, {{30000, nan}, {25000, inf}}, 25000},
        {"in a small last block", tail, {{7996 + 100, nan}, {10000, inf}}, 7996 + 100},
    };
    for (const Case& c : cases) {
        const Sizes7& sizes = c.sizes;
        testing::closeUnit(unit_);
        unit_ = testing::openUnit(path_, true);
        std::vector<float> v = valuesOf(sizes, false);
        for (const auto& [at, value] : c.put) v[static_cast<std::size_t>(at - 1)] = value;
        write("BIGA", sizes, v);
        reopen();
        for (const bool window : {false, true}) {
            Sizes7 dims = sizes;
            if (window) ++dims[0];
            std::vector<float> back(static_cast<std::size_t>(count(dims)), -1.0f);
            std::string longName(70, ' ');
            SetLabels lab = SetLabels::make(7, 1);
            FirstNonFinite found;
            ErrMsg err;
            fgr7cess(unit_, "BIGA", back, dims, kOnes7, sizes, SubsetMaps{}, 0, longName, false, lab, found, err);
            ASSERT_OK(err) << c.what;
            EXPECT_EQ(found.walkPosition, c.first) << c.what << (window ? " (window)" : "");
            if (c.first != 0) {
                const float expected = v[static_cast<std::size_t>(c.first - 1)];
                EXPECT_EQ(std::isnan(found.value), std::isnan(expected)) << c.what;
                if (!std::isnan(expected)) {
                    EXPECT_EQ(found.value, expected) << c.what;
                }
            }
        }
    }
}


// The copy of a large array out of the file's buffer goes around the
// cache in vectors, one by one up to the first aligned place and after the
// last whole vector: every alignment of source and destination and every
// length across those seams gives the bytes of a plain copy, and the
// checking form the first value that is not finite, wherever it lies.
TEST(CopyAroundCache, GivesThePlainCopyAndTheFirstValueThatIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const std::int64_t n : {0, 1, 3, 4, 15, 16, 17, 19, 20, 63, 64, 65, 67, 1000}) {
        for (std::size_t toShift = 0; toShift < 4; ++toShift) {
            for (std::size_t fromShift = 0; fromShift < 4; ++fromShift) {
                // No bad value, then one at each of a few places (the head
                // before the first aligned store, the vectors, the tail),
                // then two, the later place marked first: the lower index
                // is the one found.
                std::vector<std::vector<std::int64_t>> bads = {{}};
                for (const std::int64_t at : {std::int64_t{0}, std::int64_t{2}, n / 2, n - 3, n - 1})
                    if (at >= 0 && at < n) bads.push_back({at});
                if (n > 40) bads.push_back({n - 2, 21});
                for (const auto& bad : bads) {
                    // One more than copied, so that no pointer is null when none is.
                    std::vector<float> values(static_cast<std::size_t>(n) + 1);
                    for (std::int64_t k = 0; k < n; ++k) values[static_cast<std::size_t>(k)] = 0.25f * static_cast<float>(k) - 3.0f;
                    for (std::size_t b = 0; b < bad.size(); ++b)
                        values[static_cast<std::size_t>(bad[b])] = b % 2 == 0 ? nan : -inf;
                    std::vector<std::byte> source(4 * static_cast<std::size_t>(n) + 8);
                    std::memcpy(source.data() + fromShift, values.data(), 4 * static_cast<std::size_t>(n));
                    const std::int64_t expected = bad.empty() ? n : *std::min_element(bad.begin(), bad.end());
                    for (const bool find : {false, true}) {
                        std::vector<float> dest(static_cast<std::size_t>(n) + 8, 7.0f);
                        float* to = dest.data() + toShift;
                        if (find) {
                            EXPECT_EQ(detail::copyFindingNonFinite(to, source.data() + fromShift, n), expected)
                                << n << " " << toShift << " " << fromShift;
                        } else {
                            detail::copyAroundCache(to, source.data() + fromShift, n);
                        }
                        EXPECT_EQ(std::memcmp(to, values.data(), 4 * static_cast<std::size_t>(n)), 0)
                            << n << " " << toShift << " " << fromShift;
                        EXPECT_EQ(dest[toShift + static_cast<std::size_t>(n)], 7.0f) << "beyond the copy";
                        if (toShift > 0) {
                            EXPECT_EQ(dest[toShift - 1], 7.0f) << "before the copy";
                        }
                    }
                }
            }
        }
    }
}

// The sparse writer keeps a value that is not a number and drops a
// negative zero, in its count and in its pairs; a count that does not
// match what it finds is refused, whichever way it is off.
TEST_F(LargeArrays, SparseWritesKeepNotANumberDropNegativeZeroAndCheckTheCount)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v(20, 0.0f);
    v[2] = nan;
    v[5] = -0.0f;
    v[7] = 3.5f;
    v[11] = nan;
    v[19] = -2.0f;
    const Sizes7 sizes{20, 1, 1, 1, 1, 1, 1};
    write("SPRS", sizes, v);
    FileBytes f;
    testing::addV1Header(f, "SPRS", "RL", "SPSE", "large", {20, 1, 1, 1, 1, 1, 1});
    testing::addSparse(f, {3, 8, 12, 20}, {nan, 3.5f, nan, -2.0f});
    EXPECT_EQ(finish(), f.bytes());

    unit_ = testing::openUnit(path_, true);
    RealBlock b;
    b.array = v;
    b.dims = sizes;
    b.size = sizes;
    for (const std::int32_t wrong : {3, 5}) {
        ErrMsg err;
        std::int32_t count = wrong;
        wr7rbss(unit_, "seq", b, CopyRequest{}, SubsetMaps{}, false, true, count, err);
        EXPECT_EQ(std::string(err.text().substr(0, 23)), "E-Bad NUMNZThisHA count") << wrong;
    }
}

}  // namespace
}  // namespace harray
