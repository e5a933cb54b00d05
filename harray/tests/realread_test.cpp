// Reading real arrays: round trips with the writers (several blocks, full,
// sparse, empty), blocks in another order, the mapped reader's stored-order
// rules, direct-access work files, and a table of damaged files.
#include <cmath>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

#include "harray/checkedread.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realread.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_arrays.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/units.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;
using testing::block;
using testing::kGuard;

// Multiplies the seven extents, so one zero extent gives 0: {3, 0, 1, 1, 1, 1, 1} leads to an
// empty vector, while {2, 2, 2, 2, 2, 2, 200} gives 64 * 200 = 12800.
std::int64_t count(const Sizes7& n)
{
    std::int64_t p = 1;
    for (auto s : n) p *= s;
    return p;
}

// The values run from 0.25 to 976.25 and then start again. 977 is prime, so data shifted by a
// round number such as 100 or 1000 elements does not match itself. The quarter is exact in a
// float, which lets the tests compare with ==, and it keeps element 0 different from zero.
std::vector<float> ramp(std::int64_t n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 977) + 0.25f;
    return v;
}

class RealRead : public testing::HaReadFixture {
protected:
    // Writes one array and opens the file for reading.
    void writeOne(const std::vector<float>& v, const Sizes7& n, bool sparse)
    {
        // This switch is shared state that outlives the call, so it is set before the write
        // whichever way the previous test left it.
        services::zvbas1().writesparseha = sparse;
        ErrMsg err;
        put7r(unit_, "ARR", block(v, n), "an array", false, err);
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on
        // unless it checks for the failure itself.
        ASSERT_OK(err);
        reopen();
    }
    // Replaces the fixture's file by a direct-access work file of 40 reals
    // a record on a unit of its own.
    void openDirectWorkFile()
    {
        testing::closeUnit(unit_);
        // The old unit is closed before its number is dropped, since zvunit then puts a new number
        // in the same member.
        unit_ = 0;
        ErrMsg err;
        services::zvunit("new", unit_, err);
        ASSERT_OK(err);
        services::OpenRequest request;
        request.path = tempPath("work.dir");
        request.access = services::FileAccess::Direct;
        request.status = services::FileStatus::Replace;
        // The record length is in bytes: 40 reals of 4 bytes, 160 in all. The 40 that the tests
        // hand to wr7rm must agree with it.
        request.recl = 4 * 40;
        services::IoStatus st;
        ASSERT_TRUE(services::openUnit(unit_, request, st)) << st.message;
    }
};

// Full storage in one, several and many blocks, and the empty array: the
// three full-storage readers agree with what was written.
TEST_F(RealRead, FullStorageRoundTripsThroughEveryReader)
{
    const std::vector<Sizes7> shapes{{3, 4, 1, 1, 1, 1, 1},      {100, 100, 1, 1, 1, 1, 1},
                                     {10000, 1, 1, 1, 1, 1, 1},  {2, 2, 2, 2, 2, 2, 200},
                                     {3, 0, 1, 1, 1, 1, 1}};
    for (const Sizes7& n : shapes) {
        SCOPED_TRACE(::testing::PrintToString(n));
        const std::vector<float> v = ramp(count(n));
        writeOne(v, n, false);

        // Window of a larger array, from start 2 in dimension 1.
        Sizes7 dims = n;
        // Making dimension 1 longer by 3 and starting at 2 leaves one spare element before each
        // column and two behind it, so a reader that took the file's column length as its stride
        // would put the second column in the wrong place.
        dims[0] += 3;
        Sizes7 start = kOnes7;
        start[0] = 2;
        std::vector<float> window(static_cast<std::size_t>(count(dims)), kGuard);
        Sizes7 got{};
        ErrMsg err;
        // A read moves the file on, so the position is set back to the data of the array before
        // the next reader is called.
        atData("ARR");
        rd7rm(unit_, "seq", "    ", 0, dims, window, start, got, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(got, n);
        for (std::int64_t k = 0; k < count(n); ++k) {
            // Splits the stored index into a place in dimension 1 and the number of whole columns
            // before it; dimensions 2 to 7 can stay together because they are as large in the
            // window as on file. With n = {3, 4, ...} and k = 4, i1 and rest are both 1, dims[0]
            // is 6, and the target is 1 * 6 + 1 + 1 = 8. The last 1 comes from start 2.
            const std::int64_t i1 = k % n[0];
            const std::int64_t rest = k / n[0];
            ASSERT_EQ(window[static_cast<std::size_t>(rest * dims[0] + i1 + 1)], v[static_cast<std::size_t>(k)]);
        }
        // For the empty shape the window has 6 * 0 = 0 elements, so there is no element 0 to look
        // at.
        if (count(n) > 0) {
            EXPECT_EQ(window[0], kGuard);
        }

        // Flat vector from position 4.
        std::vector<float> flat(static_cast<std::size_t>(count(n) + 5), kGuard);
        atData("ARR");
        rd7rb1(unit_, "    ", flat, 4, got, err);
        ASSERT_OK(err);
        EXPECT_TRUE(std::equal(v.begin(), v.end(), flat.begin() + 3));
        EXPECT_EQ(flat[2], kGuard);

        // Mapped reader with no maps: stored order.
        std::vector<float> mapped(static_cast<std::size_t>(count(n)), kGuard);
        atData("ARR");
        rd7rbss(unit_, "seq", n, mapped, kOnes7, n, n, false, false, SubsetMaps{}, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(mapped, v);
        // writeOne leaves unit_ open for reading, so the file is closed and opened again to give
        // the next shape a unit it can write to.
        testing::closeUnit(unit_);
        unit_ = testing::openUnit(path_, true);
    }
}

// The mapped reader into a window of a larger array, no maps on the way:
// whole columns (one run), a window in the middle of every dimension (a
// run per column), and windows that merge some dimensions into one run.
TEST_F(RealRead, MappedReaderFillsWindowsWithoutMaps)
{
    const Sizes7 n{3, 4, 2, 1, 1, 1, 1};
    const std::vector<float> v = ramp(count(n));
    writeOne(v, n, false);
    struct Case {
        Sizes7 dims;
        Sizes7 start;
    };
    // The last two windows shift the data as a single piece. Start 4 in dimension 3 skips 3 * 4 *
    // 3 = 36 elements, and the 24 values fill the end of the 60; start 2 in dimension 5 skips 3 *
    // 4 * 2 = 24 of 48.
    const std::vector<Case> cases{{n, kOnes7},
                                  {{5, 6, 3, 1, 1, 1, 1}, {2, 3, 2, 1, 1, 1, 1}},
                                  {{3, 6, 2, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}},
                                  {{3, 4, 5, 1, 1, 1, 1}, {1, 1, 4, 1, 1, 1, 1}},
                                  {{3, 4, 2, 1, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.dims) + " from " + ::testing::PrintToString(c.start));
        std::vector<float> out(static_cast<std::size_t>(count(c.dims)), kGuard);
        std::vector<float> expected = out;
        // Works out the expected array one element at a time, without runs, so it does not share
        // the reader's way of merging dimensions. Each turn of the inner loop takes one subscript
        // off k and adds its shifted place. In the second case k = 13 gives the subscripts 1, 0, 1
        // from zero, and the target is (1 + 1) + (0 + 2) * 5 + (1 + 1) * 30 = 72.
        for (std::int64_t k = 0; k < count(n); ++k) {
            std::int64_t rest = k;
            std::int64_t at = 0;
            std::int64_t stride = 1;
            for (std::size_t d = 0; d < 7; ++d) {
                at += (rest % n[d] + c.start[d] - 1) * stride;
                rest /= n[d];
                stride *= c.dims[d];
            }
            expected[static_cast<std::size_t>(at)] = v[static_cast<std::size_t>(k)];
        }
        ErrMsg err;
        atData("ARR");
        rd7rbss(unit_, "seq", c.dims, out, c.start, n, n, false, false, SubsetMaps{}, err);
        ASSERT_OK(err) << terminalText();
        // Comparing the whole array also checks the guards around the window, so a value written
        // outside it fails the test.
        EXPECT_EQ(out, expected);
    }
}

TEST_F(RealRead, SparseStorageRoundTripsThroughEveryReader)
{
    // 3997 nonzeros need two pair records.
    const Sizes7 n{100, 100, 1, 1, 1, 1, 1};
    std::vector<float> v(10000, 0.0f);
    // The nonzeros stand at every second element, from index 1 to 7993. The added 0.5 keeps the
    // first of them from being zero, which would change the count. The elements after 7993 are
    // zeros that follow the last pair, so a reader has to fill the tail as well.
    for (std::size_t k = 0; k < 3997; ++k) v[k * 2 + 1] = static_cast<float>(k) + 0.5f;
    writeOne(v, n, true);
    // Shows that the file really holds sparse storage; with full storage the reads below would
    // test something else. The same call places the file at the data for rd7rs1, which is why no
    // other atData comes before it.
    ASSERT_EQ(atData("ARR").storage, "SPSE");

    // Two elements more than the array: reading from position 2 leaves one guard in front and one
    // behind.
    std::vector<float> flat(10002, kGuard);
    Sizes7 got{};
    ErrMsg err;
    rd7rs1(unit_, flat, n, 2, got, err);
    ASSERT_OK(err);
    EXPECT_TRUE(std::equal(v.begin(), v.end(), flat.begin() + 1));
    EXPECT_EQ(flat[0], kGuard);
    EXPECT_EQ(flat[10001], kGuard);

    std::vector<float> window(101 * 100, kGuard);
    atData("ARR");
    rd7rsp(unit_, {101, 100, 1, 1, 1, 1, 1}, window, {2, 1, 1, 1, 1, 1, 1}, n, err);
    ASSERT_OK(err);
    // Columns are 101 long in the window and 100 on file, so column j starts at j * 101 + 1 and
    // the element before it must still be a guard.
    for (std::size_t j = 0; j < 100; ++j) {
        EXPECT_EQ(window[j * 101], kGuard);
        ASSERT_TRUE(std::equal(v.begin() + static_cast<long>(j * 100), v.begin() + static_cast<long>(j * 100 + 100),
                               window.begin() + static_cast<long>(j * 101 + 1)));
    }

    std::vector<float> mapped(10000, kGuard);
    atData("ARR");
    // The first flag tells the mapped reader that the array is stored sparse; the second one, true
    // for the "2R" matrix further down, is for matrix records.
    rd7rbss(unit_, "seq", n, mapped, kOnes7, n, n, true, false, SubsetMaps{}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(mapped, v);
}

TEST_F(RealRead, AllZeroSparseArrayReadsItsSinglePairRecord)
{
    FileBytes f;
    testing::addV1Header(f, "ZERO", "RL", "SPSE", " ", {4, 1, 1, 1, 1, 1, 1});
    testing::addSparse(f, {}, {});
    // A second array right behind the first makes it visible where a reader stops: the next record
    // must be this header.
    testing::addV1Header(f, "NEXT", "RL", "FULL", " ", {1, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {1, 1, 1, 1, 1, 1, 1}, {9});
    useBytes(f);
    for (int reader = 0; reader < 3; ++reader) {
        atData("ZERO");
        std::vector<float> out(4, kGuard);
        Sizes7 got{};
        ErrMsg err;
        if (reader == 0) rd7rs1(unit_, out, {4, 1, 1, 1, 1, 1, 1}, 1, got, err);
        if (reader == 1) rd7rsp(unit_, {4, 1, 1, 1, 1, 1, 1}, out, kOnes7, {4, 1, 1, 1, 1, 1, 1}, err);
        if (reader == 2)
            rd7rbss(unit_, "seq", {4, 1, 1, 1, 1, 1, 1}, out, kOnes7, {4, 1, 1, 1, 1, 1, 1}, {4, 1, 1, 1, 1, 1, 1},
                    true, false, SubsetMaps{}, err);
        ASSERT_OK(err) << reader;
        // The file holds no values for this array, so the zeros must come from the reader itself;
        // an element it skipped would still show the guard.
        EXPECT_EQ(out, std::vector<float>(4, 0.0f));
        // The reader stopped at the end of the array.
        std::int32_t found = 0;
        // Reads one raw record from where the reader left the file. A reader that left the pair
        // record unread, or went one record too far, would not find the label NEXT here.
        std::vector<std::byte> b;
        services::IoStatus st;
        (void)services::unitFile(unit_)->readRecord(b, st);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 4), "NEXT");
        (void)found;
    }
}

// Two blocks stored second-first: the positional readers place each block
// where its indices say; the mapped reader needs stored order.
TEST_F(RealRead, BlocksInAnotherOrder)
{
    FileBytes f;
    testing::addV1Header(f, "SWAP", "RL", "FULL", " ", {2, 2, 1, 1, 1, 1, 1});
    // The number after the blanks is the count of records still to come. It runs 5, 4, 3, 2, 1
    // through this array, so swapping the blocks leaves the count in step and their order is all
    // that is unusual.
    f.add(Body().blanks4().i32(5).i32(7).i32(2).i32(2).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1));
    // The fourteen numbers after the count are the first and last index in each of seven
    // dimensions. This block covers rows 1 to 2 of column 2, so its values 3 and 4 belong at the
    // end of the array although they are stored first.
    f.add(Body().blanks4().i32(4).i32(1).i32(2).i32(2).i32(2).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1)
              .i32(1).i32(1));
    f.add(Body().blanks4().i32(3).f32(3).f32(4));
    f.add(Body().blanks4().i32(2).i32(1).i32(2).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1)
              .i32(1).i32(1));
    f.add(Body().blanks4().i32(1).f32(1).f32(2));
    useBytes(f);
    const Sizes7 n{2, 2, 1, 1, 1, 1, 1};
    std::vector<float> out(4, kGuard);
    Sizes7 got{};
    ErrMsg err;
    atData("SWAP");
    rd7rm(unit_, "seq", "    ", 0, n, out, kOnes7, got, err);
    ASSERT_OK(err);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    atData("SWAP");
    // The guards are put back so that values left by the first reader cannot make the second one
    // pass.
    std::fill(out.begin(), out.end(), kGuard);
    rd7rb1(unit_, "    ", out, 1, got, err);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    atData("SWAP");
    rd7rbss(unit_, "seq", n, out, kOnes7, n, n, false, false, SubsetMaps{}, err);
    EXPECT_EQ(err.trimmed(), "E-Start pos problem");
}

// A walk through subset maps: dimension 1 through a map, dimension 2
// shifted by the size of one set, and a "2R" matrix in stored order.
TEST_F(RealRead, MappedReaderPlacesThroughMaps)
{
    FileBytes f;
    testing::addV1Header(f, "MAP ", "RL", "FULL", " ", {2, 2, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {2, 2, 1, 1, 1, 1, 1}, {1, 2, 3, 4});
    testing::addV1Header(f, "MAT ", "2R", "FULL", " ", {2, 2});
    const std::vector<float> mat{5, 6, 7, 8};
    testing::addMatrixOneRecord(f, 2, 2, &mat, nullptr);
    useBytes(f);

    const std::vector<std::int32_t> list{1, 2};      // dim 1: subset 1; dim 2: shift by set 2
    const std::vector<std::int32_t> ssmp{3, 1};      // subset 1 maps 1 -> 3, 2 -> 1
    const std::vector<std::int32_t> ssmpst{1};
    // The shift for dimension 2 is the size 1 of set 2, which takes columns 1 and 2 to 2 and 3. A
    // shift by the 5 of set 1 would leave the array, which has three columns.
    const std::vector<std::int32_t> ssz{5, 1};
    SubsetMaps maps;
    // The entries for dimensions 3 to 7 are zero, which leaves those dimensions without a map.
    maps.stx = {1, -1, 0, 0, 0, 0, 0};
    maps.list = list;
    maps.ssmp = ssmp;
    maps.ssmpst = ssmpst;
    maps.ssz = ssz;
    const Sizes7 dims{3, 3, 1, 1, 1, 1, 1};
    std::vector<float> out(9, kGuard);
    ErrMsg err;
    atData("MAP");
    rd7rbss(unit_, "seq", dims, out, kOnes7, {2, 2, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, false, false, maps, err);
    ASSERT_OK(err);
    // (1,1)->(3,2)  (2,1)->(1,2)  (1,2)->(3,3)  (2,2)->(1,3)
    EXPECT_EQ(out, (std::vector<float>{kGuard, kGuard, kGuard, 2, kGuard, 1, 4, kGuard, 3}));

    // A target outside the array is refused before anything is read.
    const std::vector<std::int32_t> far{1, 9};
    maps.stx = {0, 1, 0, 0, 0, 0, 0};
    // The list is a view of the vector's first element, not a copy, so the vector has to outlive
    // the read.
    maps.list = std::span<const std::int32_t>(list.data(), 1);
    maps.ssmp = far;
    std::fill(out.begin(), out.end(), kGuard);
    atData("MAP");
    rd7rbss(unit_, "seq", dims, out, kOnes7, {2, 2, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, false, false, maps, err);
    EXPECT_EQ(err.trimmed(), "E-Mapped index outside the array");
    EXPECT_EQ(out, std::vector<float>(9, kGuard));

    // err still holds the message of the refused read, which would make the check on the next read
    // fail.
    err.clear();
    std::vector<float> m(4, kGuard);
    atData("MAT");
    rd7rbss(unit_, "seq", {2, 2, 1, 1, 1, 1, 1}, m, kOnes7, {2, 2, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, false, true,
            SubsetMaps{}, err);
    ASSERT_OK(err);
    EXPECT_EQ(m, mat);
}

TEST_F(RealRead, DirectAccessWorkFile)
{
    // Stops the test when the helper failed, as an ASSERT inside the helper does not do so by
    // itself.
    ASSERT_NO_FATAL_FAILURE(openDirectWorkFile());
    services::ErrMsg err;
    // Sixty values do not fit one record of 40 reals, so the array has to be spread over several
    // records.
    const std::vector<float> v = ramp(60);
    wr7rm(unit_, "dir", " ", 3, block(v, {6, 10, 1, 1, 1, 1, 1}), 40, err);
    ASSERT_OK(err);

    std::vector<float> out(60, kGuard);
    std::int32_t record = 3;
    r7rdc(unit_, record, {6, 10, 1, 1, 1, 1, 1}, out, kOnes7, {6, 10, 1, 1, 1, 1, 1}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(out, v);
    // The reader leaves the caller's record number at the start of the array, so the next call can
    // use it as it is.
    EXPECT_EQ(record, 3);
    // {6, 1, 10} has the same 60 elements as {6, 10}, so this passes only if the sizes are
    // compared dimension by dimension and not by their product.
    r7rdc(unit_, record, {6, 10, 1, 1, 1, 1, 1}, out, kOnes7, {6, 1, 10, 1, 1, 1, 1}, err);
    EXPECT_EQ(err.trimmed(), "E-Sizes not as expected");
}

// Arrays placed one after the other by wr7rmDirectRecords: the second,
// written after the first's last record, leaves the first intact, whether
// the first fits one record or is cut into chunks.
TEST_F(RealRead, DirectAccessArraysPlacedBackToBack)
{
    ASSERT_NO_FATAL_FAILURE(openDirectWorkFile());
    services::ErrMsg err;
    const Sizes7 small{3, 2, 1, 1, 1, 1, 1}, large{6, 10, 1, 1, 1, 1, 1};
    EXPECT_EQ(wr7rmDirectRecords(small, 40), 2);
    EXPECT_GT(wr7rmDirectRecords(large, 40), 2);
    EXPECT_EQ(wr7rmDirectRecords(small, 20), 0);   // no room for a value
    const std::vector<float> a = ramp(60), b = ramp(6);
    // The first array starts at record 1, so the first free record is 1 plus the number of records
    // it takes.
    const std::int32_t second = 1 + static_cast<std::int32_t>(wr7rmDirectRecords(large, 40));
    wr7rm(unit_, "dir", " ", 1, block(a, large), 40, err);
    wr7rm(unit_, "dir", " ", second, block(b, small), 40, err);
    ASSERT_OK(err);
    std::vector<float> out(60, kGuard), outSmall(6, kGuard);
    std::int32_t record = 1;
    // The first array is read back after the second was written, so a record count that is too
    // small would show as damaged values here.
    r7rdc(unit_, record, large, out, kOnes7, large, err);
    record = second;
    r7rdc(unit_, record, small, outSmall, kOnes7, small, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(out, a);
    EXPECT_EQ(outSmall, b);
}

// Damaged files: each gives its message and exit code, and no value lands
// outside the caller's array.
TEST_F(RealRead, DamagedFilesTable)
{
    using Build = std::function<void(FileBytes&)>;
    using Read = std::function<void(int, std::vector<float>&, ErrMsg&)>;
    const Sizes7 n{2, 2, 1, 1, 1, 1, 1};
    auto head = [](FileBytes& f, std::string_view storage) {
        testing::addV1Header(f, "BAD ", "RL", storage, " ", {2, 2, 1, 1, 1, 1, 1});
    };
    // Writes as many sizes as ndim says, so a record with 6 or 9 dimensions has a length that
    // agrees with its count, and the count itself is what the reader has to refuse.
    auto dimRec = [](FileBytes& f, std::int32_t left, std::int32_t ndim) {
        Body d;
        d.blanks4().i32(left).i32(ndim);
        for (int k = 0; k < ndim; ++k) d.i32(k < 2 ? 2 : 1);
        f.add(d);
    };
    // r holds the first and last index of dimension 1, then of dimension 2, and so on. Label and
    // count are parameters so that a case can damage one of them and leave the rest in order.
    auto index = [](FileBytes& f, std::string_view label, std::int32_t left, std::array<std::int32_t, 14> r) {
        Body b;
        b.text(label, 4).i32(left);
        for (auto x : r) b.i32(x);
        f.add(b);
    };
    auto values = [](FileBytes& f, std::int32_t left, std::initializer_list<float> v) {
        Body b;
        b.blanks4().i32(left);
        for (float x : v) b.f32(x);
        f.add(b);
    };
    const std::array<std::int32_t, 14> whole{1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // nnz goes into both records as the announced count, while the pairs written are those in pos.
    // The two may differ: with nnz 4 and no positions the file promises more than it holds. kind
    // is the integer width that the file claims.
    auto sparse = [](FileBytes& f, std::int32_t nnz, std::int32_t kind, std::vector<std::int32_t> pos) {
        f.add(Body().blanks4().i32(nnz).i32(kind).i32(4).text("", 80));
        Body p;
        p.blanks4().i32(1).i32(nnz).i32(static_cast<std::int32_t>(pos.size()));
        for (auto x : pos) p.i32(x);
        for (std::size_t k = 0; k < pos.size(); ++k) p.f32(1.0f);
        f.add(p);
    };
    Read rm = [&](int u, std::vector<float>& a, ErrMsg& e) {
        Sizes7 g{};
        rd7rm(u, "seq", "    ", 0, n, a, kOnes7, g, e);
    };
    Read rb1 = [&](int u, std::vector<float>& a, ErrMsg& e) {
        Sizes7 g{};
        rd7rb1(u, "    ", a, 1, g, e);
    };
    Read rs1 = [&](int u, std::vector<float>& a, ErrMsg& e) {
        Sizes7 g{};
        rd7rs1(u, a, n, 1, g, e);
    };
    Read rsp = [&](int u, std::vector<float>& a, ErrMsg& e) { rd7rsp(u, n, a, kOnes7, n, e); };
    Read bssFull = [&](int u, std::vector<float>& a, ErrMsg& e) {
        rd7rbss(u, "seq", n, a, kOnes7, n, n, false, false, SubsetMaps{}, e);
    };
    Read bssSparse = [&](int u, std::vector<float>& a, ErrMsg& e) {
        rd7rbss(u, "seq", n, a, kOnes7, n, n, true, false, SubsetMaps{}, e);
    };
    struct Case {
        const char* what;
        Build build;
        Read read;
        const char* message;
        int exit;
    };
    const std::vector<Case> cases{
        {"index range past the size", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             // Rows 1 to 3 by columns 1 to 2 make six values, and six are written, so the row past
             // the size 2 is the one thing wrong with this file.
             index(f, "    ", 2, {1, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); values(f, 1, {1, 2, 3, 4, 5, 6}); },
         rm, "E-Bad index range on file", 1},
        {"index range from 0", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             index(f, "    ", 2, {0, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); values(f, 1, {1, 2, 3, 4, 5, 6}); },
         rb1, "E-Bad index range on file", 1},
        {"mapped reader, bad range", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             // Columns 2 to 3 hold four values, as many as the array has, so a check on the number
             // of values alone would let this block through.
             index(f, "    ", 2, {1, 2, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); values(f, 1, {1, 2, 3, 4}); },
         bssFull, "E-Bad index range on file", 1},
        {"value record cut short", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             // The index record announces a full 2 by 2 block of four values, but the record holds
             // three.
             index(f, "    ", 2, whole); values(f, 1, {1, 2, 3}); },
         rm, "E-Read error", 1},
        {"value record cut short, flat", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             index(f, "    ", 2, whole); values(f, 1, {1, 2}); },
         rb1, "E--READ ERROR", 1},
        {"file ends after the dimension record", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7); },
         rm, "E--END OF FILE DURING READ", 1},
        {"dimension count 6", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 6); },
         rm, "E-Unexpected value of DIM", 4},
        {"dimension count 6, flat", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 6); },
         rb1, "E-Unexpected value of DIM", 4},
        {"dimension count 6, mapped", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 6); },
         bssFull, "E-Unexpected value of DIM", 4},
        {"dimension count 9", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 9); },
         rm, "E-DIM out of range", 4},
        {"records-left out of step", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             // The dimension record says 3 records are left, so the index record should say 2;
             // here it repeats the 3.
             index(f, "    ", 3, whole); values(f, 1, {1, 2, 3, 4}); },
         rm, "E-NREC not as expected", 4},
        {"wrong label", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             index(f, "xx  ", 2, whole); values(f, 1, {1, 2, 3, 4}); },
         rm, "E-Expected blanks not found", 1},
        {"wrong label, mapped", [&](FileBytes& f) { head(f, "FULL"); dimRec(f, 3, 7);
             // The same damage as in the case before, but the mapped reader names the label it
             // found and ends with exit code 4 instead of 1.
             index(f, "xx  ", 2, whole); values(f, 1, {1, 2, 3, 4}); },
         bssFull, "E-Expected blanks not found: xx", 4},
        {"sparse position past the array", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 2, 4, {2, 5}); },
         rs1, "E-Sparse position out of range", 1},
        {"sparse position 0, window", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 1, 4, {0}); },
         rsp, "E-Sparse position out of range", 1},
        {"sparse position past the array, mapped", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 1, 4, {9}); },
         bssSparse, "E-Sparse position out of range", 1},
        {"more nonzeros than elements", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 2000000000, 4, {}); },
         rs1, "E-Bad count of nonzero values on file", 1},
        {"more nonzeros than the file holds", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 4, 4, {}); },
         rs1, "E-Bad count of nonzero values on file", 1},
        {"positions not ascending", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 2, 4, {3, 1}); },
         rsp, "E-Have not used all NumNZThisHA values", 4},
        {"integer width 8", [&](FileBytes& f) { head(f, "SPSE"); sparse(f, 1, 8, {1}); },
         rs1, "E - Wrong KIND_INT on file", 4},
        {"more pairs than the mapped reader holds", [&](FileBytes& f) { head(f, "SPSE");
             // The 5001 positions ascend from 1 and the announced count is correct, so the number
             // of pairs in one record is what the reader refuses.
             std::vector<std::int32_t> p(5001);
             std::iota(p.begin(), p.end(), 1);
             f.add(Body().blanks4().i32(5001).i32(4).i32(4).text("", 80));
             Body b; b.blanks4().i32(1).i32(5001).i32(5001);
             for (auto x : p) b.i32(x);
             for (std::size_t k = 0; k < p.size(); ++k) b.f32(1);
             f.add(b); },
         [&](int u, std::vector<float>& a, ErrMsg& e) {
             // The array is given 6000 elements so that 5001 nonzeros are neither too many for it
             // nor outside it.
             const Sizes7 big{6000, 1, 1, 1, 1, 1, 1};
             // Replaces the four elements set up by the loop, so the guard check after the read
             // covers all 6000.
             a.assign(6000, kGuard);
             rd7rbss(u, "seq", big, a, kOnes7, big, big, true, false, SubsetMaps{}, e);
         },
         "E-DimIntTempArray is too small", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileBytes f;
        c.build(f);
        useBytes(f);
        // A shared flag that would otherwise carry over from one damaged file to the next.
        services::zvbas1().zvinternalerroroccurred = false;
        atData("BAD");
        std::vector<float> out(4, kGuard);
        ErrMsg err;
        c.read(unit_, out, err);
        EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        EXPECT_EQ(exitCode(err), c.exit);
        // In the excepted case the fault shows as pairs left over, when values may already be in
        // the array. In the others no element may change, not even a valid one: for the positions
        // 2 and 5, element 2 must stay a guard too. The std::string makes this a comparison of
        // text and not of pointers.
        if (std::string(c.message) != "E-Have not used all NumNZThisHA values") {
            for (float x : out) {
                EXPECT_EQ(x, kGuard);
            }
        }
        clearOutput();
    }
}

TEST_F(RealRead, RoomIsCheckedBeforeAnyValueIsPlaced)
{
    const Sizes7 n{3, 2, 1, 1, 1, 1, 1};
    writeOne(ramp(6), n, false);
    for (int exact = 1; exact >= 0; --exact) {
        // Start 2 in dimension 2: the window ends exactly at the declared
        // size 3, or one past it at 2.
        const Sizes7 dims{3, exact == 1 ? 3 : 2, 1, 1, 1, 1, 1};
        std::vector<float> out(static_cast<std::size_t>(count(dims)), kGuard);
        Sizes7 got{};
        ErrMsg err;
        atData("ARR");
        rd7rm(unit_, "seq", "    ", 0, dims, out, {1, 2, 1, 1, 1, 1, 1}, got, err);
        if (exact == 1) {
            EXPECT_OK(err);
        } else {
            EXPECT_EQ(err.trimmed(), "E-Not enough room in array");
            EXPECT_TRUE(terminalHas("  Start at positions:       1      2      1      1      1      1      1.")) << terminalText();
            // In the window of two columns, file column 1 would still fit into column 2. It must
            // be untouched all the same, which shows that the check covers the whole array before
            // the first value is placed.
            EXPECT_EQ(out, std::vector<float>(out.size(), kGuard));
        }
    }
}

// Every work array of the sparse readers failed in turn: each failure is the
// lack of memory, and with all of them granted the array reads whole.
TEST_F(RealRead, SparseReadersReportEveryAllocationFailure)
{
    const Sizes7 n{100, 100, 1, 1, 1, 1, 1};
    std::vector<float> v(10000, 0.0f);
    for (std::size_t k = 0; k < 3997; ++k) v[k * 2 + 1] = static_cast<float>(k) + 0.5f;
    writeOne(v, n, true);
    std::vector<float> out;
    // The readers share out and the file, so they differ only in the call under test.
    const auto readers = std::vector<std::pair<const char*, std::function<void(ErrMsg&)>>>{
        {"RD7RS1", [&](ErrMsg& e) { Sizes7 got{}; rd7rs1(unit_, out, n, 1, got, e); }},
        {"RD7RSP", [&](ErrMsg& e) { rd7rsp(unit_, n, out, kOnes7, n, e); }},
        {"RD7RBSS", [&](ErrMsg& e) { rd7rbss(unit_, "seq", n, out, kOnes7, n, n, true, false, SubsetMaps{}, e); }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        // The first lambda sets the file position and the guards again, because a read that failed
        // half-way may have changed both. The second does the read and hands back its error, which
        // must be one of the two messages listed.
        const auto made = services::testing::sweepAllocationFailures(
            [&] {
                atData("ARR");
                out.assign(10000, kGuard);
            },
            [&] {
                ErrMsg err;
                read(err);
                return err;
            },
            services::testing::AllocationSweep{.messages = {"E-Insufficient memory", "E-Read error"}});
        // Without at least one allocation made to fail, the sweep would pass and prove nothing.
        EXPECT_GT(made, 0);
        EXPECT_EQ(out, v);
    }
}

// A matrix record whose rows run past the matrix it announces is refused
// before any of its values is placed.
TEST_F(RealRead, MatrixRecordOutsideItsMatrixPlacesNothing)
{
    FileBytes f;
    // The record announces a 2 by 2 matrix but carries rows 1 to 3 of column 1, with three values
    // to match that range.
    f.add(Body().blanks4().i32(1).i32(2).i32(2).i32(1).i32(3).i32(1).i32(1).f32(1).f32(2).f32(3));
    useBytes(f, false);
    // The caller's array is 3 by 3, so row 3 would fit into it. The refusal must therefore come
    // from the size announced in the record, not from a lack of room.
    std::vector<float> m(9, kGuard);
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::string buffer(4, ' ');
    ErrMsg err;
    xr2r2b(unit_, 3, 3, m, 1, 1, rows, cols, "    ", buffer, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 2  POSITION: 260");
    EXPECT_EQ(m, std::vector<float>(9, kGuard));
}

}  // namespace
}  // namespace harray
