// Reading the data records of real arrays of up to 7 dimensions (full and
// sparse storage, and the matrix records of "2R" arrays in the mapped
// reader).  Each reader starts at the first data record, after the header
// records and the labelling have been read, and leaves the file after the
// last record it read.
//
// Every reader checks what the file says before it places a value: index
// ranges must lie inside the stored sizes, sparse positions inside the
// stored box, and the caller's array must hold its declared sizes.  A
// damaged file therefore gives an error, never a write outside the caller's
// array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Fixed work limits of the mapped reader: values of one record, pairs of one
// sparse record, subset-map entries over all dimensions.
inline constexpr std::int32_t kDimRealTempArray = 10000;
inline constexpr std::int32_t kDimIntTempArray = 5000;
inline constexpr std::int32_t kDimSSMPSK = 60;

// Full storage into a window of a 7-dimensional array of declared sizes D
// (column-major, at least D1 x ... x D7 values), the stored element
// (i1..i7) landing at (S1+i1-1, ..., S7+i7-1).  Access "seq" reads the
// labelled records of a sequential file (label: the text every record
// starts with); "dir" reads the unlabelled records of a direct-access work
// file from record number recordNo on.  E receives the stored sizes.
void rd7rm(int unit, std::string_view access, std::string_view label, std::int32_t recordNo, const Sizes7& dims,
           std::span<float> array, const Sizes7& start, Sizes7& sizes, ErrMsg& err);

// Full storage, the whole array into vector positions P .. P+E1..E7-1.
void rd7rb1(int unit, std::string_view label, std::span<float> vector, std::int32_t start, Sizes7& sizes,
            ErrMsg& err);

// Sparse storage, the whole array (sizes from the header records) into the
// vector from P; the rest of that range becomes 0.
void rd7rs1(int unit, std::span<float> vector, const Sizes7& sizesIn, std::int32_t start, Sizes7& sizesOut,
            ErrMsg& err);

// Sparse storage read one pair record at a time, for a reader that must not
// hold the whole array (its declared size may be far beyond its pairs): the
// records get every check of rd7rs1, with the same messages, and the pairs
// of each record go to `each` in file order.  A position outside the array
// is reported, once every record has passed, as rd7rs1 reports it; no pair
// is given to `each` from the record that holds it on.  `each` returns false
// (with its error set) to take no more pairs; the records are still read
// to the end of the array, and the result is false.  nonzeros receives the
// total on file.
[[nodiscard]] bool rd7rseach(int unit, const Sizes7& sizes, const PairSink& each, std::int64_t& nonzeros, ErrMsg& err);

// Sparse storage, only the box lo..hi (in each dimension) of the stored
// array of the given sizes, into out in column-major order; box elements
// without a stored value become 0, a position stored twice keeps its last
// value.  An empty out reads the pairs and keeps none.
void rd7rslc(int unit, const Sizes7& sizes, const std::array<std::int32_t, 7>& lo,
             const std::array<std::int32_t, 7>& hi, std::span<float> out, ErrMsg& err);

// Sparse storage into a window; window elements without a stored value
// become 0.
void rd7rsp(int unit, const Sizes7& dims, std::span<float> array, const Sizes7& start, const Sizes7& sizes,
            ErrMsg& err);

// The pair records of one sparse array into positions(F..) and values(F..);
// the capacity is the smaller of the two spans.  nonzeros: in, the count
// expected (0: positions and values are not read); out, the total on file.
void rd1irb(int unit, std::span<std::int32_t> positions, std::span<float> values, std::int32_t first,
            std::int32_t& nonzeros, ErrMsg& err);

// The mapped reader of the generated read statements: walks the window
// S..S+W-1 (dimension 1 fastest), taking the stored values strictly in
// stored order, and sends each to its target through the per-dimension
// subset maps (maps.stx: the map count of each dimension).  stored: the
// sizes of the array on file.  sparse: sparse storage; is2R: matrix records.
void rd7rbss(int unit, std::string_view access, const Sizes7& dims, std::span<float> array, const Sizes7& start,
             const Sizes7& walk, const Sizes7& stored, bool sparse, bool is2R, const SubsetMaps& maps,
             ErrMsg& err);

// The first value of a read that is not a finite number (NaN, +Inf, -Inf):
// its 1-based position in the walk (dimension 1 fastest), 0 when every
// value placed was finite.
struct FirstNonFinite {
    std::int64_t walkPosition = 0;
    float value = 0.0f;
};

// rd7rbss that also notes the first value placed that is not a finite
// number; the read goes on to its end.
void rd7rbss(int unit, std::string_view access, const Sizes7& dims, std::span<float> array, const Sizes7& start,
             const Sizes7& walk, const Sizes7& stored, bool sparse, bool is2R, const SubsetMaps& maps,
             FirstNonFinite& nonFinite, ErrMsg& err);

namespace detail {

// The n values whose bytes lie at from (in memory order, not necessarily
// aligned) copied to to around the cache (the copy of a large array out of
// the file's buffer); the first form also gives the index of the first
// value that is not a finite number (n when none is).
std::int64_t copyFindingNonFinite(float* to, const std::byte* from, std::int64_t n);
void copyAroundCache(float* to, const std::byte* from, std::int64_t n);

}  // namespace detail

}  // namespace harray
