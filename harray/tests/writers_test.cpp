// Writers checked against bytes assembled by hand from the record layouts
// (and kept as golden files), not against the library's own readers.
#include <cstdlib>
#include <numeric>

#include <ostream>

#include <gtest/gtest.h>

#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_arrays.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::Bytes;
using testing::FileBytes;
using testing::block;

// The records of a file: bodies only.
std::vector<Bytes> recordsOf(const Bytes& b)
{
    // A record is a 4-byte little-endian length, the body, and the length again. With a 12-byte
    // body at p = 0, the body is bytes 4 to 15, the closing length 16 to 19, and the next record
    // starts at 8 + 12 = 20. An empty file gives an empty list.
    std::vector<Bytes> out;
    std::size_t p = 0;
    auto len = [&](std::size_t at) {
        return static_cast<std::size_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24));
    };
    while (p + 8 <= b.size()) {
        const std::size_t n = len(p);
        out.emplace_back(b.begin() + static_cast<long>(p + 4), b.begin() + static_cast<long>(p + 4 + n));
        p += 8 + n;
    }
    return out;
}

// Reads a little-endian integer at a byte offset within a body. The top byte is shifted as
// unsigned, so a set high bit does not overflow a signed shift and negative values come back
// intact. In data records, offset 4 holds the number of records left, counting the record itself.
std::int32_t intAt(const Bytes& body, std::size_t at)
{
    return static_cast<std::int32_t>(body[at] | (body[at + 1] << 8) | (body[at + 2] << 16) |
                                     (static_cast<unsigned>(body[at + 3]) << 24));
}

class Writers : public testing::HaFixture {
protected:
    // Compares with the hand-built bytes and with the golden file kept in
    // version control (written from the hand-built bytes when asked to).
    void expectBytes(const Bytes& got, const FileBytes& want, const std::string& golden)
    {
        // The hand-built bytes are the authority. Even when ZV_WRITE_GOLDEN is set, the golden
        // file is written from them and not from the writer's output, so a wrong writer still
        // fails here and cannot turn its own mistake into the reference.
        EXPECT_EQ(got, want.bytes());
        const std::string gp = testing::goldenPath(golden);
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) testing::writeFile(gp, want.bytes());
        EXPECT_EQ(got, testing::readFile(gp)) << golden;
    }
};

// Six nonzero values in a 2 by 3 array: stored in full, and small enough for a single chunk.
TEST_F(Writers, FullRealArrayVersion1)
{
    std::vector<float> v{1, 2, 3, 4, 5, 6};
    ErrMsg err;
    put7r(unit_, "ABCD", block(v, {2, 3, 1, 1, 1, 1, 1}), "Six values", false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "ABCD", "RL", "FULL", "Six values", {2, 3, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(want, {2, 3, 1, 1, 1, 1, 1}, v);
    expectBytes(finish(), want, "rl_full_v1.bin");
}

// Four nonzeros in ten are still stored sparse. The record lists positions counted from 1 with
// their values: v[1], v[4], v[8] and v[9] become 2, 5, 9, 10 with 2, 5, 9, 1.
TEST_F(Writers, SparseDecisionAtFourOfTen)
{
    std::vector<float> v{0, 2, 0, 0, 5, 0, 0, 0, 9, 1};
    ErrMsg err;
    put7r(unit_, "SPAR", block(v, {10, 1, 1, 1, 1, 1, 1}), "sparse", false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "SPAR", "RL", "SPSE", "sparse", {10, 1, 1, 1, 1, 1, 1});
    testing::addSparse(want, {2, 5, 9, 10}, {2, 5, 9, 1});
    expectBytes(finish(), want, "rl_sparse_v1.bin");
}

// Every allocation of the sparse writer failed in turn, on a fresh file
// each time: the lack of memory is reported, never a crash.
TEST_F(Writers, SparseWriterReportsEveryAllocationFailure)
{
    // Every third value is nonzero, 1667 of 5000, which keeps the array on the sparse path. The
    // added 0.5 matters for k = 0, which would otherwise be a zero.
    std::vector<float> v(5000, 0.0f);
    for (std::size_t k = 0; k < v.size(); k += 3) v[k] = static_cast<float>(k) + 0.5f;
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            // The first function gives each attempt a newly opened file, so records left by a
            // failed attempt cannot affect the next; the second runs the writer and hands back its
            // error.
            testing::closeUnit(unit_);
            unit_ = testing::openUnit(path_, true);
        },
        [&] {
            ErrMsg err;
            put7r(unit_, "SPAR", block(v, {100, 50, 1, 1, 1, 1, 1}), "sparse", false, err);
            return err;
        });
    // A sweep that met no allocation at all would prove nothing.
    EXPECT_GT(made, 0);
}

// Five nonzeros in ten tip the choice to full storage, one more than the sparse case above. The
// second array has a single nonzero and would go sparse, but the switch is turned off before it is
// written.
TEST_F(Writers, FiveOfTenAndSparseOffAreFull)
{
    std::vector<float> v{0, 2, 3, 0, 5, 0, 0, 0, 9, 1};
    ErrMsg err;
    put7r(unit_, "A", block(v, {10, 1, 1, 1, 1, 1, 1}), " ", false, err);
    std::vector<float> w{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    services::zvbas1().writesparseha = false;
    put7r(unit_, "B", block(w, {10, 1, 1, 1, 1, 1, 1}), " ", false, err);
    ASSERT_OK(err);
    const auto recs = recordsOf(finish());
    // Each array makes five records: two for the header, then sizes, ranges and values of one
    // chunk. The second array's descriptive record is therefore number 6. In it, four blanks and
    // the two-letter type precede the storage word, hence bytes 6 to 9.
    ASSERT_EQ(recs.size(), 10u);
    EXPECT_EQ(std::string(recs[1].begin() + 6, recs[1].begin() + 10), "FULL");
    EXPECT_EQ(std::string(recs[6].begin() + 6, recs[6].begin() + 10), "FULL");
}

// Two arrays without a nonzero value, stored differently. Six zeros go sparse with an empty list
// of entries; a 3 by 0 array, having no values at all, is written full.
TEST_F(Writers, AllZeroSparseAndEmptyFull)
{
    std::vector<float> zeros(6, 0.0f);
    std::vector<float> none;
    ErrMsg err;
    put7r(unit_, "ZERO", block(zeros, {6, 1, 1, 1, 1, 1, 1}), " ", false, err);
    put7r(unit_, "EMPT", block(none, {3, 0, 1, 1, 1, 1, 1}), " ", false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "ZERO", "RL", "SPSE", " ", {6, 1, 1, 1, 1, 1, 1});
    testing::addSparse(want, {}, {});
    testing::addV1Header(want, "EMPT", "RL", "FULL", " ", {3, 0, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(want, {3, 0, 1, 1, 1, 1, 1}, {});
    expectBytes(finish(), want, "rl_zero_empty_v1.bin");
}

TEST_F(Writers, Version2HeaderRecords)
{
    // A five-character header does not fit the version 1 layout, which takes four, so version 2
    // has to be allowed first. The data records after the header are the same in both versions.
    services::zvbas1().writehav2char = 'y';
    std::vector<float> v{1.5f, -2.0f};
    ErrMsg err;
    put7r(unit_, "ABCDE", block(v, {2, 1, 1, 1, 1, 1, 1}), std::string(71, 'L'), false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV2Header(want, "ABCDE", "RL", "FULL", std::string(71, 'L'), {2, 1, 1, 1, 1, 1, 1},
                         {1, 1, 1, 0, 0});
    testing::addFullOneChunk(want, {2, 1, 1, 1, 1, 1, 1}, v);
    expectBytes(finish(), want, "rl_full_v2.bin");
}

// Three headers that must be refused: five characters while version 2 is off, 41 characters even
// with version 2 on, and one whose first four characters are blank. The error is cleared between
// calls so that each message belongs to its own call.
TEST_F(Writers, VersionPolicy)
{
    std::vector<float> v{1};
    ErrMsg err;
    put7r(unit_, "ABCDE", block(v, kOnes7), " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot write version 2 header here");
    EXPECT_TRUE(terminalHas("Cannot write this header since header is too long."));
    services::zvbas1().writehav2char = 'y';
    err.clear();
    put7r(unit_, std::string(41, 'H'), block(v, kOnes7), " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Header too long");
    err.clear();
    put7r(unit_, "    X", block(v, kOnes7), " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-First 4 characters in header are blank");
    // Nothing of the refused arrays reached the file.
    EXPECT_TRUE(finish().empty());
}

// "COM" and "com" count as the same set, and both dimensions start at element 1, so the three
// element names are written once. The set names themselves keep their own spelling in the
// labelling record.
TEST_F(Writers, LabelledArrayOneListForRepeatedSet)
{
    const std::vector<std::string> stel{"food", "mnfcs", "svces"};
    const std::vector<std::string> names{"COM", "com"};
    const std::vector<std::string> status{"k", "k"};
    const std::vector<std::int32_t> numbers{0, 0};
    const std::vector<std::int32_t> elad{1, 1};
    const Labelling lab = testing::labelled("SHARE", names, status, numbers, elad, stel);
    std::vector<float> v(9);
    std::iota(v.begin(), v.end(), 1.0f);
    ErrMsg err;
    put7re(unit_, "SHR", block(v, {3, 3, 1, 1, 1, 1, 1}), lab, "shares", false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "SHR", "RE", "FULL", "shares", {3, 3, 1, 1, 1, 1, 1});
    want.add(Body().blanks4().i32(1).i32(1).i32(2).text("SHARE", 12).i32(1).text("COM", 12).text("com", 12)
                 .text("kk").i32(0).i32(0).i32(0));
    testing::addStrings(want, stel, 12, 2499);
    testing::addFullOneChunk(want, {3, 3, 1, 1, 1, 1, 1}, v);
    expectBytes(finish(), want, "re_full_v1.bin");
}

TEST_F(Writers, LabellingErrorsWriteNothing)
{
    // Both dimensions are over one set with three elements each. The lists start at positions 1
    // and 4 of the table, giving a, b, c and a, b, x, which differ in the third element.
    const std::vector<std::string> stel{"a", "b", "c", "a", "b", "x"};
    const std::vector<std::string> names{"COM", "com"};
    const std::vector<std::string> status{"k", "k"};
    const std::vector<std::int32_t> numbers{0, 0};
    const std::vector<std::int32_t> elad{1, 4};
    Labelling lab;
    lab.labelling = true;
    lab.acdim = 2;
    lab.setInfo = true;
    lab.stname = names;
    lab.stelst = status;
    lab.eltNumbers = numbers;
    lab.elad = elad;
    lab.mmel = 6;
    lab.stel = stel;
    std::vector<float> v(9, 1.0f);
    ErrMsg err;
    put7re(unit_, "BAD", block(v, {3, 3, 1, 1, 1, 1, 1}), lab, " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Set has different elements in 2 places");

    // The status letters are case-sensitive. The element lists still disagree at this point, yet
    // the status is what gets reported, so it is checked before the lists are compared.
    const std::vector<std::string> upper{"K", "k"};
    lab.stelst = upper;
    err.clear();
    put7re(unit_, "BAD", block(v, {3, 3, 1, 1, 1, 1, 1}), lab, " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STELST K");

    // The sizes are now 3 and 4 over one set. They must agree even though the second dimension has
    // status "u" and not "k". The larger shape needs 12 values, hence the new vector.
    const std::vector<std::string> ku{"k", "u"};
    lab.stelst = ku;
    std::vector<float> w(12, 1.0f);
    err.clear();
    put7re(unit_, "BAD", block(w, {3, 4, 1, 1, 1, 1, 1}), lab, " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Size mismatch for arguments over same set");

    // A "k" list reaching past the element table is refused, not read.
    const std::vector<std::int32_t> farElad{5, 5};
    // Three elements from position 5 would be 5, 6 and 7, but the table has only 6. The status
    // goes back to "k" for both dimensions so that the lists are needed again.
    lab.elad = farElad;
    lab.stelst = status;
    err.clear();
    put7re(unit_, "BAD", block(v, {3, 3, 1, 1, 1, 1, 1}), lab, " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ELAD");
    EXPECT_TRUE(finish().empty());
}

// What the file must look like for one shape. The data part has one sizes record followed by a
// ranges and a values record per chunk, so krecs counts down from 1 + 2 * chunks: 3 for one chunk,
// 5 for two.
struct ChunkCase {
    Sizes7 n;
    std::vector<std::int32_t> krecs;      // records-left of every data record
    std::vector<std::int32_t> splitPairs; // (first, last) of the split dimension per chunk
    int splitDim;                          // 1-based
};

// gtest finds this through the parameter's namespace and uses it in failure messages in place of a
// dump of bytes.
void PrintTo(const ChunkCase& c, std::ostream* os)
{
    *os << "sizes";
    for (std::int32_t n : c.n) *os << ' ' << n;
}

// WithParamInterface only adds the parameter. TestWithParam would bring in a second gtest Test
// base beside the one that comes through Writers.
class Chunking : public Writers, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(Chunking, RecordsAndRanges)
{
    const ChunkCase& c = GetParam();
    std::int64_t total = 1;
    for (auto s : c.n) total *= s;
    // The values are all nonzero and sparse writing is switched off below, so the layout depends
    // on the shape alone.
    std::vector<float> v(static_cast<std::size_t>(total), 1.0f);
    services::zvbas1().writesparseha = false;
    ErrMsg err;
    put7r(unit_, "CHNK", block(v, c.n), " ", false, err);
    ASSERT_OK(err);
    const auto recs = recordsOf(finish());
    ASSERT_EQ(recs.size(), 2 + c.krecs.size());
    std::vector<std::int32_t> krecs;
    std::vector<std::int32_t> pairs;
    std::int64_t values = 0;
    // Records 0 and 1 are the header and record 2 holds the sizes. After that, odd indexes are
    // ranges and even ones values: 3 and 4 for the first chunk, 5 and 6 for the second.
    for (std::size_t r = 2; r < recs.size(); ++r) {
        krecs.push_back(intAt(recs[r], 4));
        if (r >= 3 && (r - 3) % 2 == 0) {
            // Behind the blanks and the records-left count, 8 bytes in all, each dimension has a
            // first and last index of 4 bytes each. Dimension 2 is thus at offset 16 and dimension
            // 7 at 56.
            const std::size_t at = 8 + 8 * static_cast<std::size_t>(c.splitDim - 1);
            pairs.push_back(intAt(recs[r], at));
            pairs.push_back(intAt(recs[r], at + 4));
        }
        // Subtracts the same 8 leading bytes and divides by the 4 bytes of a float. The sum over
        // the chunks shows that no value is lost or written twice at a split.
        if (r >= 4 && (r - 4) % 2 == 0) values += static_cast<std::int64_t>((recs[r].size() - 8) / 4);
    }
    EXPECT_EQ(krecs, c.krecs);
    EXPECT_EQ(pairs, c.splitPairs);
    EXPECT_EQ(values, total);
}

// A chunk holds at most 7996 values, as the single vector of 10000 shows. At 100 rows, 79 columns
// make 7900 and 80 would make 8000, so the split falls after 79. In the last shape each step of
// dimension 7 carries 64 values: 124 steps make 7936, 125 would again make 8000. The first shape
// fits in one chunk, and its pair is simply the full range of dimension 1.
INSTANTIATE_TEST_SUITE_P(
    Writers, Chunking,
    ::testing::Values(ChunkCase{{100, 50, 1, 1, 1, 1, 1}, {3, 2, 1}, {1, 100}, 1},
                      ChunkCase{{100, 100, 1, 1, 1, 1, 1}, {5, 4, 3, 2, 1}, {1, 79, 80, 100}, 2},
                      ChunkCase{{10000, 1, 1, 1, 1, 1, 1}, {5, 4, 3, 2, 1}, {1, 7996, 7997, 10000}, 1},
                      ChunkCase{{2, 2, 2, 2, 2, 2, 200}, {5, 4, 3, 2, 1}, {1, 124, 125, 200}, 7}),
    // Named by the sizes, e.g. "100x50".
    [](const ::testing::TestParamInfo<ChunkCase>& info) {
        // gtest needs parameter names that are nonempty, unique and made of letters, digits or
        // underscores. Extents of 1 are left out, so a shape added here needs at least one larger
        // extent.
        std::string name;
        for (std::int32_t n : info.param.n) {
            if (n == 1) continue;
            name += (name.empty() ? "" : "x") + std::to_string(n);
        }
        return name;
    });

// With this switch at 1 a chunk holds a single value: ten values make ten chunks, so 1 + 2 * 10 =
// 21 data records follow the two header records. The count left runs from 21 down to 1.
TEST_F(Writers, DebugSwitchKeepsChunkWidth)
{
    services::pqdebg()(214) = 1;
    services::zvbas1().writesparseha = false;
    std::vector<float> v(10, 2.0f);
    ErrMsg err;
    put7r(unit_, "DBG", block(v, {10, 1, 1, 1, 1, 1, 1}), " ", false, err);
    ASSERT_OK(err);
    const auto recs = recordsOf(finish());
    ASSERT_EQ(recs.size(), 2u + 21u);
    EXPECT_EQ(intAt(recs[2], 4), 21);
    EXPECT_EQ(intAt(recs.back(), 4), 1);
}

// dims describes the array in memory, start and size the part to write. Four values from position
// 3 of seven are 30, 40, 50 and 60, and the header states the extent 4, not 7.
TEST_F(Writers, BlockStartsAndSubsetMaps)
{
    std::vector<float> src{10, 20, 30, 40, 50, 60, 70};
    RealBlock b = block(src, {7, 1, 1, 1, 1, 1, 1});
    b.start = {3, 1, 1, 1, 1, 1, 1};
    b.size = {4, 1, 1, 1, 1, 1, 1};
    services::zvbas1().writesparseha = false;
    ErrMsg err;
    put7r(unit_, "BLK", b, " ", false, err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "BLK", "RL", "FULL", " ", {4, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(want, {4, 1, 1, 1, 1, 1, 1}, {30, 40, 50, 60});
    EXPECT_EQ(finish(), want.bytes());
}

// Calls the writing engine directly. Its two switches exclude each other; with both off, as in the
// copies below, values go only to the caller's array and the file stays empty.
TEST_F(Writers, EngineModesAndChecks)
{
    std::vector<float> src{1, 0, 3, 0, 5, 6};
    RealBlock b = block(src, {6, 1, 1, 1, 1, 1, 1});
    std::int32_t count = 0;
    ErrMsg err;
    wr7rbss(unit_, "seq", b, {}, {}, true, true, count, err);
    EXPECT_EQ(err.trimmed(), "E-Conflicting options selected");

    SubsetMaps maps;
    // Dimension 1 asks for a subset map here, but no lists are supplied with it.
    maps.stx = {1, 0, 0, 0, 0, 0, 0};
    b.start = {2, 1, 1, 1, 1, 1, 1};
    b.size = {5, 1, 1, 1, 1, 1, 1};
    err.clear();
    wr7rbss(unit_, "seq", b, {}, maps, true, false, count, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STx value");

    // Copy "nogaps" of 6 values into 10 from position 6: no room; from 5: fits.
    b = block(src, {6, 1, 1, 1, 1, 1, 1});
    // Positions count from 1. Six values from position 6 would end at 11, past the 10 available;
    // from 5 they end exactly at 10. "nogaps" packs the values one after another, zeros included,
    // and the -1 entries show which places were left alone.
    std::vector<float> out(10, -1.0f);
    CopyRequest copy;
    copy.copy = true;
    copy.out = out;
    copy.dimOutArray = 10;
    copy.copyStyle = "nogaps";
    copy.outArrayStartPos = 6;
    err.clear();
    wr7rbss(unit_, "seq", b, copy, {}, false, false, count, err);
    EXPECT_EQ(err.trimmed(), "E-DimOutArray is too small");
    copy.outArrayStartPos = 5;
    err.clear();
    wr7rbss(unit_, "seq", b, copy, {}, false, false, count, err);
    ASSERT_OK(err);
    EXPECT_EQ(out, (std::vector<float>{-1, -1, -1, -1, 1, 0, 3, 0, 5, 6}));
    EXPECT_TRUE(finish().empty());
}

TEST_F(Writers, GapsCopyRefusesMappedIndexBeyondOutExtents)
{
    // Dimension 1 goes through a subset map onto positions 1, 3 and 5 of a
    // set of 5, but the out array was laid out for only 3 in that dimension.
    std::vector<float> src{1, 2, 3, 4, 5};
    RealBlock b = block(src, {5, 1, 1, 1, 1, 1, 1});
    b.size = {3, 1, 1, 1, 1, 1, 1};
    const std::vector<std::int32_t> list{1};
    const std::vector<std::int32_t> ssmp{1, 3, 5};
    const std::vector<std::int32_t> ssmpst{1};
    SubsetMaps maps;
    maps.stx = {1, 0, 0, 0, 0, 0, 0};
    maps.list = list;
    maps.ssmp = ssmp;
    maps.ssmpst = ssmpst;
    std::vector<float> out(3, -1.0f);
    // Only the first three floats are offered as the out array. The five behind them keep -7
    // unless the copy writes past its end, as mapped position 5 would.
    std::vector<float> guard(8, -7.0f);
    CopyRequest copy;
    copy.copy = true;
    copy.out = std::span<float>(guard.data(), 3);
    copy.dimOutArray = 3;
    copy.copyStyle = "gaps";
    copy.outAD = {3, 1, 1, 1, 1, 1, 1};
    std::int32_t count = 0;
    ErrMsg err;
    wr7rbss(unit_, "seq", b, copy, maps, false, false, count, err);
    EXPECT_EQ(err.trimmed(), "E-OutAD size problem");
    for (std::size_t k = 3; k < guard.size(); ++k) EXPECT_EQ(guard[k], -7.0f);

    // With room for the whole set the same copy places 1, 3, 5.
    std::vector<float> wide(5, 0.0f);
    copy.out = wide;
    copy.dimOutArray = 5;
    copy.outAD = {5, 1, 1, 1, 1, 1, 1};
    err.clear();
    wr7rbss(unit_, "seq", b, copy, maps, false, false, count, err);
    ASSERT_OK(err);
    EXPECT_EQ(wide, (std::vector<float>{1, 0, 3, 0, 5}));
}

// 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and pass for an empty array. The refusal
// comes before any value is needed, so an array of one float is enough.
TEST_F(Writers, BlockBeyond32BitsIsRefused)
{
    std::vector<float> one{1};
    RealBlock b;
    b.array = one;
    b.dims = {65536, 65536, 1, 1, 1, 1, 1};
    b.size = {65536, 65536, 1, 1, 1, 1, 1};
    ErrMsg err;
    put7r(unit_, "HUGE", b, " ", false, err);
    EXPECT_EQ(err.trimmed(), "E-MMRECL too small");
    EXPECT_TRUE(finish().empty());
}

TEST_F(Writers, TypedWritesMatchLayouts)
{
    const std::vector<std::string> s{"alpha ", "beta  ", "gamma "};
    const std::vector<std::int32_t> iv{1, 2, 3, 4, 5, 6};
    const std::vector<float> rm{1, 2, 3, 4, 5, 6, 7, 8, 9};
    ErrMsg err;
    // Strings held 6 wide are written 5 wide, which drops the last character of each.
    putcv(unit_, "NAMS", s, 6, 1, 3, 5, "names", err);
    putiv(unit_, "INTS", iv, 1, 3, 2, "ints", err);
    // The section starts at row 2, column 2 of a 3 by 3 matrix stored by columns. Column 2 is 4,
    // 5, 6 and column 3 is 7, 8, 9, so rows 2 and 3 give 5, 6, 8, 9.
    putrs(unit_, "SECT", rm, 3, 3, 2, 2, 2, 2, "section", err);
    ASSERT_OK(err);
    FileBytes want;
    testing::addV1Header(want, "NAMS", "1C", "FULL", "names", {3, 5});
    testing::addStrings(want, {"alpha", "beta ", "gamma"}, 5, 4999);
    testing::addV1Header(want, "INTS", "2I", "FULL", "ints", {3, 2});
    testing::addMatrixOneRecord(want, 3, 2, nullptr, &iv);
    testing::addV1Header(want, "SECT", "2R", "FULL", "section", {2, 2});
    const std::vector<float> sect{5, 6, 8, 9};
    testing::addMatrixOneRecord(want, 2, 2, &sect, nullptr);
    expectBytes(finish(), want, "typed_v1.bin");
}

// Rows are split at 7991, and each of the 3 columns takes two records, for rows 1 to 7991 and 7992
// to 10000: six in all. The second data record starts at row 7992, so a column is finished before
// the next begins. Offsets 16 and 20 hold the first and last row.
TEST_F(Writers, MatrixRowBlocksAndEcho)
{
    ErrMsg e;
    services::zvseha("on", e);
    std::vector<std::int32_t> big(10000 * 3, 7);
    ErrMsg err;
    putiv(unit_, "BIGM", big, 1, 10000, 3, "big", err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("(Integer matrix with 10000 rows and 3 columns written. Header 'BIGM')"));
    // A header starting with xx, here in lower case, is written without the echo line. It still
    // adds three records to the file.
    std::vector<float> one{1};
    putrv(unit_, "xxab", one, 1, 1, 1, "file info", err);
    EXPECT_FALSE(terminalHas("Header 'xxab'"));
    const auto recs = recordsOf(finish());
    ASSERT_EQ(recs.size(), 2u + 6u + 3u);
    EXPECT_EQ(intAt(recs[2], 4), 6);
    EXPECT_EQ(intAt(recs[2], 20), 7991);   // last row of the first block
    EXPECT_EQ(intAt(recs[3], 16), 7992);
}

// The text is cut into strings of 128 characters: 300 makes 128 + 128 + 44, so the third string
// has its last 'a' at index 43 and blanks from 44 on. A text of 1281 would need 11 strings and is
// refused before anything is written, leaving the three records of the first call.
TEST_F(Writers, PutcshaSlices)
{
    ErrMsg err;
    putcsha(std::string(300, 'a'), unit_, "PGNM", "Full path name of program which wrote this file", 128, err);
    ASSERT_OK(err);
    putcsha(std::string(1281, 'b'), unit_, "CMDL", "x", 128, err);
    EXPECT_EQ(err.trimmed(), "E-LocalMaxNumStrings is too small");
    const auto recs = recordsOf(finish());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(intAt(recs[2], 8), 3);
    EXPECT_EQ(recs[2].size(), 16u + 3u * 128u);
    EXPECT_EQ(recs[2][16 + 2 * 128 + 43], 'a');
    EXPECT_EQ(recs[2][16 + 2 * 128 + 44], ' ');
}

}  // namespace
}  // namespace harray
