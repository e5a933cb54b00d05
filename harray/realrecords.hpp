// Data records of real arrays of up to 7 dimensions (data types "RE" and
// "RL"), full and sparse, and the traversal engine behind them, which also
// counts nonzero values and copies a block into another array instead of
// writing it.  wr7rm puts the same full-storage records on sequential or
// direct-access work files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

using Sizes7 = std::array<std::int32_t, 7>;
inline constexpr Sizes7 kOnes7{1, 1, 1, 1, 1, 1, 1};

// Values in a single record of full storage, and pairs in one sparse record.
inline constexpr std::int32_t kMaxValuesPerRecord = 7996;
inline constexpr std::int32_t kMaxPairsPerRecord = 3996;

// A block of a real array: the array has declared sizes `dims` (column-major,
// first index fastest); the block starts at `start` and has `size` indices in
// each dimension.  On the file the block's indices run from 1.
struct RealBlock {
    std::span<const float> array;
    Sizes7 dims = kOnes7;
    Sizes7 start = kOnes7;
    Sizes7 size = kOnes7;
};

// Subset maps: per dimension, 0 (none), S > 0 (pass the index through S
// subset mappings) or -S (shift it by the sizes of S sets).  The subset and
// set numbers come from `list`, used dimension by dimension.
struct SubsetMaps {
    Sizes7 stx{};
    std::span<const std::int32_t> list;
    std::span<const std::int32_t> ssmp;
    std::span<const std::int32_t> ssmpst;
    std::span<const std::int32_t> ssz;
};

// Copy requests: the block goes into `out` instead of the file ("gaps": as a
// 7-dimensional array of leading sizes outAD; "nogaps": one value after the
// other), or each element into the same place of `out7`.
struct CopyRequest {
    bool copy = false;
    std::int32_t dimOutArray = 1;
    std::span<float> out;
    std::int32_t outArrayStartPos = 1;
    std::string_view copyStyle = " ";
    Sizes7 outAD = kOnes7;
    bool copyTo7DimArray = false;
    std::span<float> out7;
    Sizes7 out7Dims = kOnes7;
};

// Writes the data records of a block of a real array, or counts or copies
// its values.  Plain: full-storage records; countFlag: counts the nonzero
// values into count; sparseFlag: sparse records of `count` nonzero values;
// or one of the copies of `copy`.  A countLimit of 0 or more ends the
// counting as soon as the count exceeds it (count is then that partial
// count), for a caller that only needs to know whether it does.
void wr7rbss(int unit, std::string_view access, const RealBlock& block, const CopyRequest& copy,
             const SubsetMaps& maps, bool countFlag, bool sparseFlag, std::int32_t& count, ErrMsg& err,
             std::int64_t countLimit = -1);

// Pair records of sparse storage: entries first .. first+nnz-1.
void wr1irb(int unit, std::span<const std::int32_t> positions, std::span<const float> values,
            std::int32_t first, std::int32_t nnz, ErrMsg& err);

// The data records of a whole array of sizes n (the block as the file
// holds it) from its nonzero values alone, given in strictly ascending
// position order: the records wr7rbss writes for the array held whole, full
// storage or (sparse) the `count` values in sparse storage, while holding
// no more than one record's values.  feed(sink, err) hands the pairs to
// sink, a few at a time; either returns false (with err set) to stop.
using PairSink =
    std::function<bool(std::span<const std::int32_t> positions, std::span<const float> values, ErrMsg& err)>;
using PairFeed = std::function<bool(const PairSink& sink, ErrMsg& err)>;
void wr7rpairs(int unit, const Sizes7& n, bool sparse, std::int32_t count, const PairFeed& feed, ErrMsg& err);

// Full-storage records on a work file: access "seq" (each record begins with
// `label`) or "dir" (records from firstRecord on, no label).  mmrecl is the
// record length limit in 4-byte words.
void wr7rm(int unit, std::string_view access, std::string_view label, std::int32_t firstRecord,
           const RealBlock& block, std::int32_t mmrecl, ErrMsg& err);
// The records wr7rm's "dir" access uses for an array of these sizes (its
// dimension record included), so that a caller can place arrays one after
// the other on a direct-access file; 0 when wr7rm would refuse the sizes or
// the record length.
[[nodiscard]] std::int64_t wr7rmDirectRecords(const Sizes7& n, std::int32_t mmrecl);

// How a block of these sizes is cut into value records with this capacity:
// kdim whole leading dimensions, chunks of `width` indices of dimension
// kdim+1, `records` data records in all (dimension record included) for
// sequential files.  Exposed for the readers and the tests.
struct ChunkPlan {
    int kdim = 7;
    std::int64_t width = 1;
    std::int64_t chunks = 1;
    std::int64_t records = 3;
};
ChunkPlan planChunks(const Sizes7& size, std::int64_t capacity, int lowerKdimTo = 7);

}  // namespace harray
