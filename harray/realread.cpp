#include "harray/realread.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "harray/core/records.hpp"
#include "harray/splitrecords.hpp"
#include "services/core/bytes.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"

namespace harray {

using detail::ReadReport;
using detail::ReadStatus;
using detail::readFailed;
using detail::readRecord;
using detail::shortRecord;
using detail::RecIn;
using I64 = std::int64_t;
using Idx7 = std::array<I64, 7>;

namespace {

constexpr services::RoutineTrace kRd7rm{"RD7RM"};
constexpr services::RoutineTrace kRd7rb1{"RD7RB1"};
constexpr services::RoutineTrace kRd7rs1{"RD7RS1"};
constexpr services::RoutineTrace kRd7rslc{"RD7RSLC"};
constexpr services::RoutineTrace kRd7rsp{"RD7RSP"};
constexpr services::RoutineTrace kRd1irb{"RD1IRB"};
constexpr services::RoutineTrace kRd7rbss{"RD7RBSS"};
constexpr std::size_t kMaxLabel = 200;
// Products of sizes are kept below this bound; anything larger cannot be an
// array of this format and is treated as "does not fit".
constexpr I64 kHuge = I64{1} << 62;

// Product of sizes, saturating at kHuge; sizes must not be negative.
I64 product(const Sizes7& s)
{
    if (std::find(s.begin(), s.end(), 0) != s.end()) return 0;
    I64 p = 0;
    return detail::sizeProduct(s, p, kHuge) ? p : kHuge;
}

[[nodiscard]] bool anyNegative(const Sizes7& s)
{
    return std::any_of(s.begin(), s.end(), [](std::int32_t v) { return v < 0; });
}

// Column-major strides of an array of these sizes (sizes not negative),
// each saturating at kHuge like the product.
Idx7 strides(const Sizes7& s)
{
    Idx7 st{};
    st[0] = 1;
    for (std::size_t k = 1; k < 7; ++k)
        if (!services::checkedProduct({st[k - 1], std::max<I64>(s[k - 1], 1)}, st[k], kHuge)) st[k] = kHuge;
    return st;
}

// Seven numbers, each right-justified in 7 characters.
std::string list7(const Sizes7& v)
{
    std::string out;
    for (std::int32_t x : v) {
        std::string n = std::to_string(x);
        if (n.size() < 7) out.append(7 - n.size(), ' ');
        out += n;
    }
    return out;
}

// The caller's array must hold its declared sizes: anything else is a
// caller's mistake that would send values outside its storage.
[[nodiscard]] bool backed(const services::RoutineTrace& trace, const Sizes7& dims, std::size_t have, ErrMsg& err)
{
    if (!anyNegative(dims) && product(dims) <= static_cast<I64>(have)) return true;
    trace.internal("E-Array smaller than its declared sizes", err);
    return false;
}

[[nodiscard]] bool windowFits(const Sizes7& start, const Sizes7& sizes, const Sizes7& dims)
{
    for (std::size_t k = 0; k < 7; ++k) {
        if (start[k] < 1) return false;
        if (static_cast<I64>(start[k]) + sizes[k] - 1 > dims[k]) return false;
    }
    return true;
}

void windowRoom(const services::RoutineTrace& trace, const Sizes7& start, const Sizes7& sizes, const Sizes7& dims, ErrMsg& err)
{
    detail::say(R"(\n Not enough room in array to read data.)");
    detail::say(R"( Start at positions: %t.)", {}, list7(start));
    detail::say(R"( Data size is: %t.)", {}, list7(sizes));
    detail::say(R"( Array size is: %t.)", {}, list7(dims));
    trace.fail("E-Not enough room in array", err);
}

[[nodiscard]] bool flatFits(std::int32_t start, const Sizes7& sizes, std::size_t vectorSize)
{
    if (start < 1) return false;
    return static_cast<I64>(start) + product(sizes) - 1 <= static_cast<I64>(vectorSize);
}

void flatRoom(const services::RoutineTrace& trace, std::int32_t start, const Sizes7& sizes, std::size_t vectorSize, ErrMsg& err)
{
    detail::say(R"(\n Not enough room in array to read data.)");
    detail::say(R"( Start at position %i.)", {}, {}, {}, start);
    detail::say(R"( Data size is: %t)", {}, list7(sizes));
    detail::say(R"( Array size is %i.)", {}, {}, {},
                static_cast<std::int32_t>(std::min<I64>(static_cast<I64>(vectorSize), detail::kMaxInt32)));
    trace.fail("E-Not enough room in array", err);
}

void negativeSizes(const services::RoutineTrace& trace, ErrMsg& err) { detail::negativeSizes(trace, 0, {}, err); }

// How a reader reports a failed read: through the standard reports, or the
// "**STOP" lines of the flat full-storage reader.
// The box of an index record: seven (first, last) pairs.
struct Box {
    Idx7 lo{};
    Idx7 hi{};
    I64 count = 0;
};

void readBox(RecIn& rec, Box& b)
{
    for (std::size_t k = 0; k < 7; ++k) {
        b.lo[k] = rec.i32();
        b.hi[k] = rec.i32();
    }
}

// Every range must lie in 1..size; an empty range (last = first - 1) is
// how an array without values is stored.
[[nodiscard]] bool boxInside(const services::RoutineTrace& trace, Box& b, const Sizes7& sizes, ErrMsg& err)
{
    b.count = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        if (b.lo[k] < 1 || b.hi[k] > sizes[k] || b.lo[k] > b.hi[k] + 1) {
            detail::say(R"(\n Index range %i to %i on the file lies outside the stored array)",
                        R"(\n    (dimension %t).)", std::to_string(k + 1), {}, static_cast<std::int32_t>(b.lo[k]),
                        static_cast<std::int32_t>(b.hi[k]));
            trace.fail("E-Bad index range on file", err);
            return false;
        }
        b.count *= b.hi[k] - b.lo[k] + 1;
    }
    return true;
}

// Places the values of a box, dimension 1 fastest, at
// out[base + sum (i_k - 1) * stride_k]; every such place has been checked.
void placeBox(RecIn& rec, const Box& b, I64 base, const Idx7& stride, std::span<float> out)
{
    if (b.count == 0) return;
    Idx7 idx = b.lo;
    const I64 n1 = b.hi[0] - b.lo[0] + 1;
    for (;;) {
        I64 off = base + (b.lo[0] - 1);
        for (std::size_t k = 1; k < 7; ++k) off += (idx[k] - 1) * stride[k];
        rec.f32s(out.data() + off, static_cast<std::size_t>(n1));
        std::size_t k = 1;
        while (k < 7) {
            if (++idx[k] <= b.hi[k]) break;
            idx[k] = b.lo[k];
            ++k;
        }
        if (k == 7) return;
    }
}

void nrecProblem(const services::RoutineTrace& trace, ErrMsg& err)
{
    trace.internal("E-NREC not as expected", err);
}

// The dimension record of full storage on a sequential file.
[[nodiscard]] bool readDimensionRecord(const services::RoutineTrace& trace, int unit, std::string_view label, I64& left, Sizes7& sizes,
                         ReadReport style, ErrMsg& err)
{
    if (label.size() > kMaxLabel) {
        trace.internal("E-Blanks too long", err);
        return false;
    }
    RecIn rec;
    if (!readRecord(trace, unit, rec, style, err)) return false;
    const std::string got = rec.text(label.size());
    left = rec.i32();
    const std::int32_t ndim = rec.i32();
    Sizes7 read = kOnes7;
    for (std::int32_t k = 0; k < std::min(std::max(ndim, 0), 7); ++k) read[static_cast<std::size_t>(k)] = rec.i32();
    if (shortRecord(trace, unit, rec, style, err)) return false;
    if (got != label) {
        trace.fail("E-Expected blanks not found", err);
        return false;
    }
    if (ndim < 1 || ndim > 7) {
        trace.internal("E-DIM out of range", err);
        return false;
    }
    if (ndim != 7) {
        trace.internal("E-Unexpected value of DIM", err);
        return false;
    }
    sizes = read;
    if (anyNegative(sizes)) {
        negativeSizes(trace, err);
        return false;
    }
    return true;
}

// The index of the first of the n values whose bytes (in memory order)
// lie at p that is not a finite number, or n; the bytes need not be
// aligned as values are (those in a file's buffer).  One pass that the
// compiler turns into vector code (on x86-64 also in a version for the
// wider vectors of AVX2, chosen when the processor has them).  A value
// whose exponent bits are all set (an infinity or a NaN) carries into the
// sign bit when one is added to its exponent.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
I64 firstNonFiniteIn(const std::byte* p, I64 n)
{
    constexpr I64 kChunk = 64;
    I64 i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        std::uint32_t any = 0;
        for (I64 q = 0; q < kChunk; ++q) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, p + 4 * (i + q), sizeof bits);
            any |= (bits & 0x7f800000u) + 0x00800000u;
        }
        if ((any & 0x80000000u) != 0) break;
    }
    for (; i < n; ++i) {
        float v = 0.0f;
        std::memcpy(&v, p + 4 * i, sizeof v);
        if (!std::isfinite(v)) return i;
    }
    return n;
}

// The same over p[0, n).
I64 firstNonFiniteAt(const float* p, I64 n) { return firstNonFiniteIn(reinterpret_cast<const std::byte*>(p), n); }

// The n values whose bytes lie at from (in memory order, not necessarily
// aligned) copied to to, and with kFind the index of the first that is
// not a finite number (n when none is, and always without kFind), in one
// pass.  The copy goes around the cache (streaming stores): it serves
// large arrays read from the system's page cache, whose places would only
// push out what the cache holds, and whose old contents a plain store
// would first read.
template <bool kFind>
I64 copyStreaming(float* to, const std::byte* from, I64 n)
{
#if defined(__SSE2__)
    I64 i = 0;
    // Up to the first place aligned for the vector stores, one by one.
    while (i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15u) != 0) {
        std::memcpy(to + i, from + 4 * i, sizeof(float));
        ++i;
    }
    const I64 head = i;
    // firstNonFiniteIn's test, four values a vector.
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    const __m128i carry = _mm_set1_epi32(0x00800000);
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const std::byte* f = from + 4 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 48));
        if constexpr (kFind) {
            any = _mm_or_si128(any, _mm_add_epi32(_mm_and_si128(a, exponent), carry));
            any = _mm_or_si128(any, _mm_add_epi32(_mm_and_si128(b, exponent), carry));
            any = _mm_or_si128(any, _mm_add_epi32(_mm_and_si128(c, exponent), carry));
            any = _mm_or_si128(any, _mm_add_epi32(_mm_and_si128(d, exponent), carry));
        }
        auto* t = reinterpret_cast<__m128i*>(to + i);
        _mm_stream_si128(t, a);
        _mm_stream_si128(t + 1, b);
        _mm_stream_si128(t + 2, c);
        _mm_stream_si128(t + 3, d);
    }
    _mm_sfence();
    const I64 tail = i;
    std::memcpy(to + tail, from + 4 * tail, static_cast<std::size_t>(n - tail) * sizeof(float));
    if constexpr (!kFind) return n;
    // A value that is not finite among the vectors' (the rare case) is
    // found again over the copy; the head and the tail the vectors did not
    // see are looked at here.
    if (_mm_movemask_ps(_mm_castsi128_ps(any)) != 0) return firstNonFiniteAt(to, n);
    const I64 inHead = firstNonFiniteAt(to, head);
    if (inHead < head) return inHead;
    return tail + firstNonFiniteAt(to + tail, n - tail);
#else
    std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(float));
    return kFind ? firstNonFiniteAt(to, n) : n;
#endif
}

// Value records of at least this many values are read straight into their
// place; smaller ones come through the record buffer with their neighbours.
constexpr I64 kReadApart = 1024;

// Where the values of a box lie in out when they are one unbroken run
// there; -1 when they are not (or are too few to be worth reading apart).
I64 runInOut(const Box& b, I64 base, const Idx7& stride)
{
    if (b.count < kReadApart) return -1;
    I64 run = 1;
    I64 off = base;
    for (std::size_t k = 0; k < 7; ++k) {
        const I64 len = b.hi[k] - b.lo[k] + 1;
        if (len > 1 && stride[k] != run) return -1;
        run *= len;
        off += (b.lo[k] - 1) * stride[k];
    }
    return off;
}

// A value record (label, records-left count, count values) read straight
// into dest once the fields before the values are seen to pass the checks
// the general reader makes (placed true).  Anything else leaves the record
// to the general reader, which then gives its reports in its own order.
// firstBad, when given, receives the index in dest of the first value
// placed that is not a finite number (dest.size() when none is).
[[nodiscard]] bool readValuesInPlace(const services::RoutineTrace& trace, int unit, std::string_view label, I64 expectedLeft,
                       std::span<float> dest, bool& placed, ReadReport style, ErrMsg& err, I64* firstBad = nullptr)
{
    placed = false;
    if (label.size() > 16) return true;
    std::array<std::byte, 20> front{};
    const std::size_t frontSize = label.size() + 4;
    std::int64_t length = 0;
    int code = 0;
    // A failure to look is left to the general reader to report.
    if (detail::peekRec(unit, std::span(front.data(), frontSize), length, code) != ReadStatus::Ok) return true;
    if (length != static_cast<std::int64_t>(frontSize + 4 * dest.size())) return true;
    if (std::string_view(reinterpret_cast<const char*>(front.data()), label.size()) != label) return true;
    if (services::getInt32(std::span<const std::byte>(front.data(), frontSize), label.size()) != expectedLeft)
        return true;
    bool matched = false;
    // Values that come through the file's buffer (a walk over large
    // records) are copied out around the cache, and checked on the way
    // when asked.
    I64 scanned = -1;
    const services::RecordFile::CopyOut check = [](std::byte* to, const std::byte* from, std::size_t n, void* context) {
        *static_cast<I64*>(context) =
            detail::copyFindingNonFinite(reinterpret_cast<float*>(to), from, static_cast<I64>(n / 4));
    };
    const services::RecordFile::CopyOut copy = [](std::byte* to, const std::byte* from, std::size_t n, void*) {
        detail::copyAroundCache(reinterpret_cast<float*>(to), from, static_cast<I64>(n / 4));
    };
    const ReadStatus st = detail::readRecValues(unit, std::span(front.data(), frontSize), dest, matched, code,
                                                firstBad != nullptr ? check : copy, &scanned);
    if (st != ReadStatus::Ok) {
        readFailed(trace, unit, st, code, style, err);
        return false;
    }
    placed = matched;
    if (placed && firstBad != nullptr)
        *firstBad = scanned >= 0 ? scanned : firstNonFiniteAt(dest.data(), static_cast<I64>(dest.size()));
    return true;
}

// Index and value records of full storage on a sequential file, each
// value of the box going to out[base + sum (i_k - 1) * stride_k].
void readSequentialBlocks(const services::RoutineTrace& trace, int unit, std::string_view label, I64 left, const Sizes7& sizes,
                          std::span<float> out, I64 base, const Idx7& stride, ReadReport style, ErrMsg& err)
{
    RecIn rec;
    for (;;) {
        if (!readRecord(trace, unit, rec, style, err)) return;
        const std::string got = rec.text(label.size());
        const I64 indexLeft = rec.i32();
        Box box;
        readBox(rec, box);
        if (shortRecord(trace, unit, rec, style, err)) return;
        // A block is two records, so an index record leaves at least one
        // more record to come.
        if (indexLeft != left - 1 || indexLeft < 2) {
            nrecProblem(trace, err);
            return;
        }
        if (got != label) {
            trace.fail("E-Expected blanks not found", err);
            return;
        }
        if (!boxInside(trace, box, sizes, err)) return;

        bool placed = false;
        const I64 at = runInOut(box, base, stride);
        if (at >= 0) {
            const auto dest = out.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(box.count));
            if (!readValuesInPlace(trace, unit, label, indexLeft - 1, dest, placed, style, err)) return;
        }
        if (placed) {
            if (indexLeft - 1 == 1) return;
            left = indexLeft - 1;
            continue;
        }
        if (!readRecord(trace, unit, rec, style, err)) return;
        const std::string gotValues = rec.text(label.size());
        const I64 valueLeft = rec.i32();
        if (shortRecord(trace, unit, rec, style, err)) return;
        if (valueLeft != indexLeft - 1) {
            nrecProblem(trace, err);
            return;
        }
        if (gotValues != label) {
            trace.fail("E-Expected blanks not found", err);
            return;
        }
        if (static_cast<I64>(rec.left() / 4) < box.count) {
            readFailed(trace, unit, ReadStatus::Error, services::kShortRecord, style, err);
            return;
        }
        placeBox(rec, box, base, stride, out);
        if (valueLeft == 1) return;
        left = valueLeft;
    }
}

// One record of a direct-access file, whole.
[[nodiscard]] bool readDirectRecord(const services::RoutineTrace& trace, int unit, I64 recordNo, RecIn& rec, ErrMsg& err)
{
    rec.restart();
    services::RecordFile* f = detail::fileOn(unit);
    services::IoStatus st;
    int code = detail::kNoFileStatus;
    if (f != nullptr) {
        std::vector<std::byte>& buf = rec.buffer();
        const I64 recl = f->recl();
        if (recl > 0 && services::tryAllocate(buf, recl) && f->readDirect(recordNo, buf, st)) return true;
        code = recl > 0 ? (st.code != 0 ? st.code : services::kNoMemoryStatus) : services::kWrongForm;
    }
    rec.buffer().clear();
    detail::say(R"(\n \%\% Error reading record number %i.)", {}, {}, {},
                static_cast<std::int32_t>(std::min<I64>(recordNo, detail::kMaxInt32)));
    services::zvrerr(unit, code, err);
    trace.report(err);
    return false;
}

void rd7rmDirect(int unit, std::int32_t recordNo, const Sizes7& dims, std::span<float> array, const Sizes7& start,
                 Sizes7& sizes, ErrMsg& err)
{
    RecIn rec;
    I64 record = recordNo;
    if (!readDirectRecord(kRd7rm, unit, record, rec, err)) return;
    I64 left = rec.i32();
    const std::int32_t ndim = rec.i32();
    Sizes7 read = kOnes7;
    for (std::int32_t k = 0; k < std::min(std::max(ndim, 0), 7); ++k) read[static_cast<std::size_t>(k)] = rec.i32();
    if (shortRecord(kRd7rm, unit, rec, ReadReport::Standard, err)) return;
    if (ndim < 1 || ndim > 7) {
        kRd7rm.internal("E-DIM out of range", err);
        return;
    }
    if (ndim != 7) {
        kRd7rm.internal("E-Unexpected value of DIM", err);
        return;
    }
    sizes = read;
    if (anyNegative(sizes)) {
        negativeSizes(kRd7rm, err);
        return;
    }
    if (!windowFits(start, sizes, dims)) {
        windowRoom(kRd7rm, start, sizes, dims, err);
        return;
    }
    const Idx7 stride = strides(dims);
    I64 base = 0;
    for (std::size_t k = 0; k < 7; ++k) base += (static_cast<I64>(start[k]) - 1) * stride[k];
    for (;;) {
        ++record;
        if (!readDirectRecord(kRd7rm, unit, record, rec, err)) return;
        const I64 blockLeft = rec.i32();
        Box box;
        readBox(rec, box);
        if (shortRecord(kRd7rm, unit, rec, ReadReport::Standard, err)) return;
        if (blockLeft != left - 1 || blockLeft < 1) {
            nrecProblem(kRd7rm, err);
            return;
        }
        if (!boxInside(kRd7rm, box, sizes, err)) return;
        if (static_cast<I64>(rec.left() / 4) < box.count) {
            services::zvrerr(unit, services::kShortRecord, err);
            kRd7rm.report(err);
            return;
        }
        placeBox(rec, box, base, stride, array);
        if (blockLeft == 1) return;
        left = blockLeft;
    }
}

// Sparse count record: the number of nonzeros and the two widths.
[[nodiscard]] bool readSparseCount(const services::RoutineTrace& trace, int unit, I64& nonzeros, ErrMsg& err)
{
    RecIn rec;
    if (!readRecord(trace, unit, rec, ReadReport::Standard, err)) return false;
    rec.skip(4);
    nonzeros = rec.i32();
    const std::int32_t kindInt = rec.i32();
    const std::int32_t kindReal = rec.i32();
    rec.skip(80);
    if (shortRecord(trace, unit, rec, ReadReport::Standard, err)) return false;
    if (kindInt != 4) {
        detail::say(R"( Wrong KIND_INT = %i read from file.\n)", R"( Integer KIND must equal %i.)", {}, {}, kindInt, 4);
        trace.internal("E - Wrong KIND_INT on file", err);
        return false;
    }
    if (kindReal != 4) {
        detail::say(R"( Wrong KIND_REAL = %i read from file.\n)", R"( Real KIND should equal %i.)", {}, {}, kindReal,
                    4);
        trace.internal("E - Wrong KIND_REAL on file", err);
        return false;
    }
    return true;
}

// A sparse array cannot hold more nonzeros than elements; the count also
// sizes the work arrays, so it is checked before anything is taken.
[[nodiscard]] bool countFits(const services::RoutineTrace& trace, I64 nonzeros, const Sizes7& sizes, ErrMsg& err)
{
    if (nonzeros >= 0 && nonzeros <= product(sizes)) return true;
    detail::say(R"(\n The file says the array holds %i nonzero values,)", R"(\n    more than its %t elements.)",
                std::to_string(product(sizes)), {}, static_cast<std::int32_t>(nonzeros));
    trace.fail("E-Bad count of nonzero values on file", err);
    return false;
}

void positionOutside(const services::RoutineTrace& trace, std::int32_t p, I64 limit, ErrMsg& err)
{
    detail::say(R"(\n Position %i of a sparse value lies outside the array)", R"(\n    of %t elements.)",
                std::to_string(limit), {}, p);
    trace.fail("E-Sparse position out of range", err);
}

[[nodiscard]] bool positionsInside(const services::RoutineTrace& trace, std::span<const std::int32_t> positions, I64 limit, ErrMsg& err)
{
    for (std::int32_t p : positions) {
        if (p >= 1 && p <= limit) continue;
        positionOutside(trace, p, limit, err);
        return false;
    }
    return true;
}

// Sparse count record of one sparse array, with the checks made before
// anything is sized from its count.
[[nodiscard]] bool readSparseHead(const services::RoutineTrace& trace, int unit, const Sizes7& sizes, I64& nonzeros, ErrMsg& err)
{
    if (!readSparseCount(trace, unit, nonzeros, err)) return false;
    if (!countFits(trace, nonzeros, sizes, err)) return false;
    // Each pair takes at least 8 bytes of the pair records that follow, so a
    // count the rest of the file cannot hold is damage, refused before the
    // work arrays are sized from it.
    if (nonzeros > detail::bytesLeft(unit) / 8) {
        detail::say(R"(\n The file says the array holds %i nonzero values,)",
                    R"(\n    more than the rest of the file can hold.)", {}, {}, static_cast<std::int32_t>(nonzeros));
        trace.fail("E-Bad count of nonzero values on file", err);
        return false;
    }
    return true;
}

// How the pair records of one sparse array are walked: elements of a
// position and a value, into slots first .. of a capacity.
detail::SplitRecords pairRecords(std::int32_t first, I64 capacity)
{
    detail::SplitRecords how;
    how.label = "    ";
    how.elementBytes = 8;   // a position and a value
    how.start = first;
    how.capacity = capacity;
    how.room = [first, capacity](I64 total, ErrMsg& e) {
        services::tstlei(static_cast<I64>(first) + total - 1, capacity, "E 3 240", e);
        return !kRd1irb.checkFailed(e);
    };
    return how;
}

// Sparse count record, work arrays and pair records of one sparse array.
[[nodiscard]] bool readSparse(const services::RoutineTrace& trace, int unit, const Sizes7& sizes, std::vector<std::int32_t>& positions,
                std::vector<float>& values, I64& nonzeros, ErrMsg& err)
{
    if (!readSparseHead(trace, unit, sizes, nonzeros, err)) return false;
    const I64 work = std::max<I64>(nonzeros, 1);
    if (!services::tryAllocate(positions, work) || !services::tryAllocate(values, work)) {
        trace.noMemory(err);
        return false;
    }
    std::int32_t n = static_cast<std::int32_t>(nonzeros);
    rd1irb(unit, positions, values, 1, n, err);
    if (trace.failed(err)) return false;
    nonzeros = n;
    return positionsInside(trace, std::span<const std::int32_t>(positions.data(), static_cast<std::size_t>(n)),
                           product(sizes), err);
}

}  // namespace

namespace detail {

std::int64_t copyFindingNonFinite(float* to, const std::byte* from, std::int64_t n) { return copyStreaming<true>(to, from, n); }
void copyAroundCache(float* to, const std::byte* from, std::int64_t n) { (void)copyStreaming<false>(to, from, n); }

}  // namespace detail

void rd7rm(int unit, std::string_view access, std::string_view label, std::int32_t recordNo, const Sizes7& dims,
           std::span<float> array, const Sizes7& start, Sizes7& sizes, ErrMsg& err)
{
    const bool seq = services::equalTrimmed(access, "seq");
    const bool dir = services::equalTrimmed(access, "dir");
    if (!seq && !dir) {
        kRd7rm.fail("E-Unexpected access type", err);
        return;
    }
    if (!backed(kRd7rm, dims, array.size(), err)) return;
    if (dir) {
        rd7rmDirect(unit, recordNo, dims, array, start, sizes, err);
        return;
    }
    I64 left = 0;
    if (!readDimensionRecord(kRd7rm, unit, label, left, sizes, ReadReport::Standard, err)) return;
    if (!windowFits(start, sizes, dims)) {
        windowRoom(kRd7rm, start, sizes, dims, err);
        return;
    }
    const Idx7 stride = strides(dims);
    I64 base = 0;
    for (std::size_t k = 0; k < 7; ++k) base += (static_cast<I64>(start[k]) - 1) * stride[k];
    readSequentialBlocks(kRd7rm, unit, label, left, sizes, array, base, stride, ReadReport::Standard, err);
}

void rd7rb1(int unit, std::string_view label, std::span<float> vector, std::int32_t start, Sizes7& sizes,
            ErrMsg& err)
{
    I64 left = 0;
    if (!readDimensionRecord(kRd7rb1, unit, label, left, sizes, ReadReport::Stop, err)) return;
    if (!flatFits(start, sizes, vector.size())) {
        flatRoom(kRd7rb1, start, sizes, vector.size(), err);
        return;
    }
    readSequentialBlocks(kRd7rb1, unit, label, left, sizes, vector, static_cast<I64>(start) - 1, strides(sizes),
                         ReadReport::Stop, err);
}

void rd1irb(int unit, std::span<std::int32_t> positions, std::span<float> values, std::int32_t first,
            std::int32_t& nonzeros, ErrMsg& err)
{
    const I64 capacity = static_cast<I64>(std::min(positions.size(), values.size()));
    services::tstlei(1, first, "E 1 110", err);
    if (kRd1irb.checkFailed(err)) return;
    services::tstlei(first, capacity, "E 1 120", err);
    if (kRd1irb.checkFailed(err)) return;

    detail::SplitRecords how = pairRecords(first, capacity);
    if (nonzeros != 0) {
        how.take = [&](RecIn& rec, I64 slot, I64 fit, I64 here) {
            // The positions, then the values, of the pairs.
            const std::size_t at = rec.position();
            rec.i32s(positions.data() + (slot - 1), static_cast<std::size_t>(fit));
            rec.restart();
            rec.skip(at + static_cast<std::size_t>(4 * here));
            rec.f32s(values.data() + (slot - 1), static_cast<std::size_t>(fit));
        };
    }
    // The total on file once the first record's counts passed; a failure
    // reports itself.
    I64 total = nonzeros;
    detail::readSplitRecords(kRd1irb, unit, how, total, err);
    nonzeros = static_cast<std::int32_t>(total);
}

void rd7rs1(int unit, std::span<float> vector, const Sizes7& sizesIn, std::int32_t start, Sizes7& sizesOut,
            ErrMsg& err)
{
    if (anyNegative(sizesIn)) {
        negativeSizes(kRd7rs1, err);
        return;
    }
    // The room is known from the header records; checking it before the
    // work arrays are taken keeps their size within the caller's vector.
    if (!flatFits(start, sizesIn, vector.size())) {
        sizesOut = sizesIn;
        flatRoom(kRd7rs1, start, sizesIn, vector.size(), err);
        return;
    }
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    I64 nonzeros = 0;
    if (!readSparse(kRd7rs1, unit, sizesIn, positions, values, nonzeros, err)) return;
    sizesOut = sizesIn;
    const I64 count = product(sizesIn);
    float* out = vector.data() + (start - 1);
    std::fill(out, out + count, 0.0f);
    for (I64 k = 0; k < nonzeros; ++k)
        out[positions[static_cast<std::size_t>(k)] - 1] = values[static_cast<std::size_t>(k)];
}

bool rd7rseach(int unit, const Sizes7& sizes, const PairSink& each, std::int64_t& nonzeros, ErrMsg& err)
{
    if (anyNegative(sizes)) {
        negativeSizes(kRd7rs1, err);
        return false;
    }
    I64 count = 0;
    if (!readSparseHead(kRd7rs1, unit, sizes, count, err)) return false;
    const I64 limit = product(sizes);
    // The first position outside the array is reported once every record
    // has passed its checks, as the whole-array reader reports it.
    bool outside = false;
    std::int32_t firstOutside = 0;
    bool going = true;
    // The pairs go to `each` a slice at a time: the buffers are one
    // record's worth whatever the records on file hold.
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    if (!services::tryAllocate(positions, kMaxPairsPerRecord) || !services::tryAllocate(values, kMaxPairsPerRecord)) {
        kRd7rs1.noMemory(err);
        return false;
    }
    detail::SplitRecords how = pairRecords(1, std::max<I64>(count, 1));
    // A count of 0 reads no pairs: a record that holds some anyway leaves
    // its slot unset, which the whole-array reader finds as position 0.
    if (count != 0) {
        how.take = [&](RecIn& rec, I64, I64, I64 here) {
            const std::size_t at = rec.position();
            for (I64 from = 0; from < here; from += kMaxPairsPerRecord) {
                const auto n = static_cast<std::size_t>(std::min<I64>(kMaxPairsPerRecord, here - from));
                rec.restart();
                rec.skip(at + static_cast<std::size_t>(4 * from));
                rec.i32s(positions.data(), n);
                rec.restart();
                rec.skip(at + static_cast<std::size_t>(4 * (here + from)));
                rec.f32s(values.data(), n);
                const auto p = std::span<const std::int32_t>(positions).first(n);
                for (std::int32_t q : p)
                    if (!outside && (q < 1 || q > limit)) {
                        outside = true;
                        firstOutside = q;
                    }
                if (going && !outside) going = each(p, std::span<const float>(values).first(n), err);
            }
        };
    }
    I64 total = count;
    detail::readSplitRecords(kRd1irb, unit, how, total, err);
    if (err.isError()) {
        kRd7rs1.trace();
        return false;
    }
    if (count == 0 && total > 0) {
        outside = true;
        firstOutside = 0;
    }
    if (outside) {
        positionOutside(kRd7rs1, firstOutside, limit, err);
        return false;
    }
    nonzeros = total;
    return going;
}

void rd7rslc(int unit, const Sizes7& sizes, const std::array<std::int32_t, 7>& lo,
             const std::array<std::int32_t, 7>& hi, std::span<float> out, ErrMsg& err)
{
    if (anyNegative(sizes)) {
        negativeSizes(kRd7rslc, err);
        return;
    }
    I64 count = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        if (lo[k] < 1 || hi[k] > sizes[k] || hi[k] < lo[k] - 1) {
            kRd7rslc.internal("E-Slice outside the array", err);
            return;
        }
        count *= hi[k] - lo[k] + 1;
    }
    if (!out.empty() && static_cast<I64>(out.size()) != count) {
        kRd7rslc.internal("E-Room for the slice not its size", err);
        return;
    }
    // Only the pairs are taken into memory (their count is bounded by the
    // file); the declared size of the whole array may be far larger.
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    I64 nonzeros = 0;
    if (!readSparse(kRd7rslc, unit, sizes, positions, values, nonzeros, err)) return;
    if (out.empty()) return;
    std::fill(out.begin(), out.end(), 0.0f);
    for (I64 n = 0; n < nonzeros; ++n) {
        I64 rest = positions[static_cast<std::size_t>(n)] - 1;
        I64 at = 0;
        I64 stride = 1;
        bool inside = true;
        for (std::size_t k = 0; k < 7 && inside; ++k) {
            const I64 i = rest % sizes[k] + 1;
            rest /= sizes[k];
            inside = i >= lo[k] && i <= hi[k];
            at += (i - lo[k]) * stride;
            stride *= hi[k] - lo[k] + 1;
        }
        // A position stored twice keeps its last value, as the whole-array
        // reader does.
        if (inside) out[static_cast<std::size_t>(at)] = values[static_cast<std::size_t>(n)];
    }
}

void rd7rsp(int unit, const Sizes7& dims, std::span<float> array, const Sizes7& start, const Sizes7& sizes,
            ErrMsg& err)
{
    if (!backed(kRd7rsp, dims, array.size(), err)) return;
    if (anyNegative(sizes)) {
        negativeSizes(kRd7rsp, err);
        return;
    }
    if (!windowFits(start, sizes, dims)) {
        windowRoom(kRd7rsp, start, sizes, dims, err);
        return;
    }
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    I64 nonzeros = 0;
    if (!readSparse(kRd7rsp, unit, sizes, positions, values, nonzeros, err)) return;
    // The window is filled in stored order, so the positions must ascend;
    // that is decided before any element is written.
    for (I64 k = 1; k < nonzeros; ++k) {
        if (positions[static_cast<std::size_t>(k)] <= positions[static_cast<std::size_t>(k - 1)]) {
            kRd7rsp.internal("E-Have not used all NumNZThisHA values", err);
            return;
        }
    }
    const Idx7 dstride = strides(dims);
    I64 base = 0;
    for (std::size_t k = 0; k < 7; ++k) base += (static_cast<I64>(start[k]) - 1) * dstride[k];
    // Zero the window, then put each nonzero where its position says.
    Box whole;
    for (std::size_t k = 0; k < 7; ++k) {
        whole.lo[k] = 1;
        whole.hi[k] = sizes[k];
    }
    whole.count = product(sizes);
    if (whole.count > 0) {
        Idx7 idx = whole.lo;
        for (;;) {
            I64 off = base;
            for (std::size_t k = 1; k < 7; ++k) off += (idx[k] - 1) * dstride[k];
            std::fill(array.data() + off, array.data() + off + sizes[0], 0.0f);
            std::size_t k = 1;
            while (k < 7) {
                if (++idx[k] <= whole.hi[k]) break;
                idx[k] = 1;
                ++k;
            }
            if (k == 7) break;
        }
    }
    // Where the window's leading dimensions are whole columns of the array,
    // a position counted within them is already an offset: only the
    // dimensions after them need dividing out.
    std::size_t columns = 0;
    I64 lead = 1;
    while (columns < 7 && sizes[columns] == dims[columns]) lead *= sizes[columns++];
    for (I64 n = 0; n < nonzeros; ++n) {
        I64 rest = positions[static_cast<std::size_t>(n)] - 1;
        I64 off = base;
        if (columns > 0) {
            off += rest % lead;
            rest /= lead;
        }
        for (std::size_t k = columns; k < 7; ++k) {
            const I64 ek = sizes[k];
            off += (rest % ek) * dstride[k];
            rest /= ek;
        }
        array[static_cast<std::size_t>(off)] = values[static_cast<std::size_t>(n)];
    }
}

namespace {

// The records of the mapped reader, consumed strictly in stored order.
class StoredOrder {
public:
    StoredOrder(int unit, const Sizes7& stored, bool sparse, bool is2R, ErrMsg& err)
        : unit_(unit), stored_(stored), sparse_(sparse), is2R_(is2R), err_(err), estride_(strides(stored))
    {
    }

    [[nodiscard]] bool prepare()
    {
        if (!services::tryAllocate(values_, kDimRealTempArray) ||
            (sparse_ && !services::tryAllocate(positions_, kDimIntTempArray))) {
            kRd7rbss.noMemory(err_);
            return false;
        }
        if (sparse_) return readSparseCount(kRd7rbss, unit_, nonzeros_, err_) &&
                            countFits(kRd7rbss, nonzeros_, stored_, err_);
        if (is2R_) return true;
        return readDimension();
    }

    // The next stored value; walkPosition is the 1-based walk counter.
    [[nodiscard]] bool next(I64 walkPosition, float& value)
    {
        if (sparse_) {
            if (!anyRead_ || (pairPos_ == pairCount_ && used_ < nonzeros_)) {
                if (!readPairs(false)) return false;
                if (pairPos_ == pairCount_ && used_ < nonzeros_) {
                    return internal("E-Expect some to be unused - sparse case");
                }
            }
            if (pairPos_ < pairCount_ && walkPosition == positions_[static_cast<std::size_t>(pairPos_)]) {
                value = values_[static_cast<std::size_t>(pairPos_)];
                ++pairPos_;
                ++used_;
            } else {
                value = 0.0f;
            }
            return true;
        }
        if (bufPos_ == bufCount_) {
            if (!(is2R_ ? readMatrix(false) : readBlock(false))) return false;
            if (bufCount_ == 0) return internal("E-Expect some to be unused");
        }
        value = values_[static_cast<std::size_t>(bufPos_++)];
        return true;
    }

    // The values of the next walk positions into out[0 .. n), as many as can
    // be taken at once (at least one; 0 after a failure); counter is the
    // walk counter of the last position taken.  firstBad, when given,
    // receives the index of the first value taken that is not a finite
    // number (the count taken when none is).
    I64 take(I64& counter, float* out, I64 n, I64* firstBad)
    {
        scanned_ = -1;
        const I64 got = takeSome(counter, out, n, firstBad != nullptr);
        if (firstBad != nullptr && got > 0) *firstBad = scanned_ >= 0 ? scanned_ : firstNonFiniteAt(out, got);
        return got;
    }

    I64 takeSome(I64& counter, float* out, I64 n, bool scan)
    {
        if (sparse_) {
            if (!anyRead_ || (pairPos_ == pairCount_ && used_ < nonzeros_)) {
                float v = 0.0f;
                if (!next(++counter, v)) return 0;
                out[0] = v;
                return 1;
            }
            const I64 walkPosition = counter + 1;
            I64 zeros = n;
            if (pairPos_ < pairCount_) {
                const I64 stored = positions_[static_cast<std::size_t>(pairPos_)];
                if (stored == walkPosition) {
                    out[0] = values_[static_cast<std::size_t>(pairPos_)];
                    ++pairPos_;
                    ++used_;
                    ++counter;
                    return 1;
                }
                // A stored position behind the walk is never reached again.
                if (stored > walkPosition) zeros = std::min(n, stored - walkPosition);
            }
            std::fill(out, out + zeros, 0.0f);
            counter += zeros;
            return zeros;
        }
        if (bufPos_ == bufCount_ && !is2R_ && n >= kReadApart) {
            // A block that fits in the run goes there from the file.
            placed_ = 0;
            if (!readBlock(false, out, n, scan)) return 0;
            if (placed_ > 0) {
                counter += placed_;
                const I64 more = foresee(counter, out + placed_, n - placed_);
                // A block foreseen is checked here, unless a value that is
                // not finite came before it.
                if (more > 0 && scan && scanned_ == placed_) scanned_ = placed_ + firstNonFiniteAt(out + placed_, more);
                return placed_ + more;
            }
            if (bufCount_ == 0) {
                kRd7rbss.internal("E-Expect some to be unused", err_);
                return 0;
            }
        }
        if (bufPos_ == bufCount_) {
            float v = 0.0f;
            if (!next(++counter, v)) return 0;
            out[0] = v;
            return 1;
        }
        const I64 m = std::min(n, bufCount_ - bufPos_);
        std::memcpy(out, values_.data() + bufPos_, static_cast<std::size_t>(m) * sizeof(float));
        bufPos_ += m;
        counter += m;
        return m;
    }

    // The single empty block of an array whose walk is empty.
    [[nodiscard]] bool readEmpty()
    {
        if (sparse_) return readPairs(true);
        return is2R_ ? readMatrix(true) : readBlock(true);
    }

    void finish()
    {
        if (lastLeft_ != 1) {
            detail::say("KREC=%i", {}, {}, {}, static_cast<std::int32_t>(lastLeft_));
            return kRd7rbss.internal("E-Expect KREC=1 at end of reading of array", err_);
        }
        if (sparse_ && used_ != nonzeros_) {
            detail::say("KREC=%i", {}, {}, {}, static_cast<std::int32_t>(lastLeft_));
            return kRd7rbss.internal("E-k_NZ/NumNZThisHA problem - sparse case", err_);
        }
    }

private:
    [[nodiscard]] bool internal(std::string_view message)
    {
        kRd7rbss.internal(message, err_);
        return false;
    }

    [[nodiscard]] bool read()
    {
        return readRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_) &&
               !shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_);
    }

    [[nodiscard]] bool blanksLabel(const std::string& label)
    {
        if (label == "    ") return true;
        return internal("E-Expected blanks not found: " + label);
    }

    // Records-left of each record: one less than the record before, where
    // there is one.
    [[nodiscard]] bool countsDown(I64 left)
    {
        if (anyRead_ && left != lastLeft_ - 1) {
            detail::say("NREC=%i, KREC=%i", {}, {}, {}, static_cast<std::int32_t>(left),
                        static_cast<std::int32_t>(lastLeft_));
            return internal("E-NREC not as expected");
        }
        lastLeft_ = left;
        anyRead_ = true;
        return true;
    }

    [[nodiscard]] bool tooMany(I64 count)
    {
        if (count <= kDimRealTempArray) return false;
        detail::say("NumberThisRecord=%i, DimRealTempArray=%i", {}, {}, {},
                    static_cast<std::int32_t>(std::min<I64>(count, detail::kMaxInt32)), kDimRealTempArray);
        kRd7rbss.internal("E-DimRealTempArray is too small", err_);
        return true;
    }

    [[nodiscard]] bool takeValues(I64 count)
    {
        if (static_cast<I64>(rec_.left() / 4) < count) {
            readFailed(kRd7rbss, unit_, ReadStatus::Error, services::kShortRecord, ReadReport::Standard, err_);
            return false;
        }
        rec_.f32s(values_.data(), static_cast<std::size_t>(count));
        bufCount_ = count;
        bufPos_ = 0;
        return true;
    }

    [[nodiscard]] bool readDimension()
    {
        if (!readRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        const std::string label = rec_.text(4);
        const I64 left = rec_.i32();
        const std::int32_t ndim = rec_.i32();
        Sizes7 read = kOnes7;
        for (std::int32_t k = 0; k < std::min(std::max(ndim, 0), 7); ++k)
            read[static_cast<std::size_t>(k)] = rec_.i32();
        if (shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        if (!blanksLabel(label)) return false;
        if (ndim < 1 || ndim > 7) return internal("E-DIM out of range");
        if (ndim != 7) return internal("E-Unexpected value of DIM");
        if (read != stored_) return internal("E-Problem with size of array on file");
        lastLeft_ = left;
        anyRead_ = true;
        return true;
    }

    I64 linear(const Idx7& i) const
    {
        I64 p = 1;
        for (std::size_t k = 0; k < 7; ++k) p += (i[k] - 1) * estride_[k];
        return p;
    }

    // dest, when given, may take the values of a large block straight from
    // the file, up to room of them (placed_ tells how many went there;
    // scan asks for the place of the first that is not finite in scanned_).
    [[nodiscard]] bool readBlock(bool empty, float* dest = nullptr, I64 room = 0, bool scan = false)
    {
        if (!read()) return false;
        const std::string label = rec_.text(4);
        const I64 left = rec_.i32();
        Box box;
        readBox(rec_, box);
        if (shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        if (!boxInside(kRd7rbss, box, stored_, err_)) return false;
        if (tooMany(box.count)) return false;
        if (!countsDown(left) || !blanksLabel(label)) return false;
        if (empty) {
            if (box.count != 0) return internal("E-Expect NumberThisRecord=0 [Is7DimFull case]");
            if (left != 2) return internal("E-Expect NREC=2 here");
        } else if (box.count > 0) {
            // Stored order: each block follows the one before without a gap,
            // and covers one unbroken run of positions.
            const I64 first = linear(box.lo);
            const I64 last = linear(box.hi);
            if (!blockSeen_ && first != 1) return internal("E-Start pos problem");
            if (blockSeen_ && first != lastPosition_ + 1) return internal("E-Start/end pos problem");
            if (last - first + 1 != box.count) return internal("E-Start/end pos problem");
            blockSeen_ = true;
            lastPosition_ = last;
            lastBox_ = box;
        }
        if (box.count >= kReadApart && box.count <= kDimRealTempArray) {
            const bool there = dest != nullptr && box.count <= room;
            float* to = there ? dest : values_.data();
            bool placed = false;
            I64 firstBad = -1;
            if (!readValuesInPlace(kRd7rbss, unit_, "    ", lastLeft_ - 1,
                                   std::span<float>(to, static_cast<std::size_t>(box.count)), placed,
                                   ReadReport::Standard, err_, there && scan ? &firstBad : nullptr))
                return false;
            if (placed) {
                if (there && scan) scanned_ = firstBad;
                lastLeft_ = lastLeft_ - 1;
                bufCount_ = there ? 0 : box.count;
                bufPos_ = 0;
                placed_ = there ? box.count : 0;
                return true;
            }
        }
        if (!read()) return false;
        const std::string valueLabel = rec_.text(4);
        const I64 valueLeft = rec_.i32();
        if (shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        if (!countsDown(valueLeft) || !blanksLabel(valueLabel)) return false;
        return takeValues(box.count);
    }

    [[nodiscard]] bool readMatrix(bool empty)
    {
        if (!read()) return false;
        const std::string label = rec_.text(4);
        const I64 left = rec_.i32();
        const I64 rows = rec_.i32();
        const I64 cols = rec_.i32();
        const I64 r1 = rec_.i32();
        const I64 r2 = rec_.i32();
        const I64 c1 = rec_.i32();
        const I64 c2 = rec_.i32();
        if (shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        if (!anyRead_ && (rows != stored_[0] || cols != stored_[1]))
            return internal("E-TOTROW/TOTCOL problem. 2R case");
        Box box;
        box.lo = {r1, c1, 1, 1, 1, 1, 1};
        box.hi = {r2, c2, 1, 1, 1, 1, 1};
        if (!boxInside(kRd7rbss, box, stored_, err_)) return false;
        if (tooMany(box.count)) return false;
        if (!countsDown(left) || !blanksLabel(label)) return false;
        if (empty && box.count != 0) return internal("E-Expect NumberThisRecord=0 [Is2R case]");
        return takeValues(box.count);
    }

    [[nodiscard]] bool readPairs(bool empty)
    {
        if (!read()) return false;
        const std::string label = rec_.text(4);
        const I64 left = rec_.i32();
        const I64 total = rec_.i32();
        const I64 here = rec_.i32();
        if (shortRecord(kRd7rbss, unit_, rec_, ReadReport::Standard, err_)) return false;
        if (!anyRead_ && total != nonzeros_) return internal("E-NTOT/NumNZThisHA problem");
        if (here > kDimIntTempArray) {
            detail::say("NumberThisRecord=%i, DimIntTempArray=%i", {}, {}, {},
                        static_cast<std::int32_t>(std::min<I64>(here, detail::kMaxInt32)), kDimIntTempArray);
            return internal("E-DimIntTempArray is too small");
        }
        if (here < 0 || here > total) {
            kRd7rbss.fail("E-Bad count of nonzero values on file", err_);
            return false;
        }
        if (!countsDown(left) || !blanksLabel(label)) return false;
        if (empty && here != 0) return internal("E-Expect NHere=0 [IsSparse case]");
        if (static_cast<I64>(rec_.left() / 8) < here) {
            readFailed(kRd7rbss, unit_, ReadStatus::Error, services::kShortRecord, ReadReport::Standard, err_);
            return false;
        }
        rec_.i32s(positions_.data(), static_cast<std::size_t>(here));
        rec_.f32s(values_.data(), static_cast<std::size_t>(here));
        if (!positionsInside(kRd7rbss,
                             std::span<const std::int32_t>(positions_.data(), static_cast<std::size_t>(here)),
                             product(stored_), err_))
            return false;
        pairCount_ = here;
        pairPos_ = 0;
        return true;
    }

    // The box the writer puts after box b (false when b is not one of the
    // writer's or is its last): a leading run of whole dimensions, chunks
    // of the dimension after them, one index of each further dimension.
    [[nodiscard]] bool nextWriterBox(const Box& b, Box& next) const
    {
        const I64 total = product(stored_);
        if (total <= 0) return false;
        const I64 capacity = std::min<I64>(total, kMaxValuesPerRecord);
        std::size_t k = 0;
        I64 lead = 1;
        while (k < 7 && lead * stored_[k] <= capacity) lead *= stored_[k++];
        if (k == 7) return false;
        const I64 width = capacity / lead;
        const I64 split = stored_[k];
        for (std::size_t j = 0; j < 7; ++j) {
            const bool ok = j < k ? (b.lo[j] == 1 && b.hi[j] == stored_[j])
                          : j == k ? ((b.lo[j] - 1) % width == 0 && b.hi[j] == std::min(b.lo[j] + width - 1, split))
                                   : b.lo[j] == b.hi[j];
            if (!ok) return false;
        }
        next = b;
        if (b.hi[k] < split) {
            next.lo[k] = b.hi[k] + 1;
        } else {
            next.lo[k] = 1;
            std::size_t j = k + 1;
            for (; j < 7; ++j) {
                if (++next.lo[j] <= stored_[j]) {
                    next.hi[j] = next.lo[j];
                    break;
                }
                next.lo[j] = next.hi[j] = 1;
            }
            if (j == 7) return false;
        }
        next.hi[k] = std::min(next.lo[k] + width - 1, split);
        next.count = 1;
        for (std::size_t j = 0; j < 7; ++j) next.count *= next.hi[j] - next.lo[j] + 1;
        return true;
    }

    // After a block read into its place in the walk's run, the blocks the
    // writer puts after it, read in one go into the places that follow (at
    // most room values) and kept as far as their records are as foreseen,
    // byte for byte: those are the records the reader would accept one by
    // one, and their values go where it would put them, the next places
    // of the run.  The values of a block not kept may stand in the run
    // beyond those kept: the reading goes on from that block record by
    // record, and a read that ends well fills every place of the run
    // again.  The values taken; counter moves on by them.
    I64 foresee(I64& counter, float* out, I64 room)
    {
        if constexpr (!detail::kFileOrder) return 0;
        // Up to 2 MB of values a call.
        constexpr I64 kForeseenValues = I64{1} << 19;
        constexpr std::size_t kForeseenBlocks = 256;
        foreseen_.clear();
        I64 total = 0;
        I64 left = lastLeft_;
        I64 position = lastPosition_;
        Box b = lastBox_;
        try {
            // Each block leaves at least its value record's count of 1.
            while (left > 2 && foreseen_.size() < kForeseenBlocks) {
                Box next;
                if (!nextWriterBox(b, next) || next.count > kDimRealTempArray) break;
                if (total + next.count > room || total + next.count > kForeseenValues) break;
                if (linear(next.lo) != position + 1 || linear(next.hi) - position != next.count) break;
                foreseen_.push_back(next);
                total += next.count;
                position += next.count;
                left -= 2;
                b = next;
            }
            if (foreseen_.empty()) return 0;
            constexpr std::size_t kIndexBody = 64;
            constexpr std::size_t kValueFront = 8;
            fronts_.resize(foreseen_.size() * (kIndexBody + kValueFront));
            records_.clear();
            std::byte* f = fronts_.data();
            I64 at = 0;
            left = lastLeft_;
            for (const Box& box : foreseen_) {
                detail::RecOut index;
                index.text("    ").i32(static_cast<std::int32_t>(left - 1));
                for (std::size_t j = 0; j < 7; ++j)
                    index.i32(static_cast<std::int32_t>(box.lo[j])).i32(static_cast<std::int32_t>(box.hi[j]));
                detail::RecOut front;
                front.text("    ").i32(static_cast<std::int32_t>(left - 2));
                std::memcpy(f, index.body().data(), kIndexBody);
                std::memcpy(f + kIndexBody, front.body().data(), kValueFront);
                records_.push_back({std::span<const std::byte>(f, kIndexBody), {}});
                records_.push_back({std::span<const std::byte>(f + kIndexBody, kValueFront),
                                    std::as_writable_bytes(std::span<float>(out + at, static_cast<std::size_t>(box.count)))});
                f += kIndexBody + kValueFront;
                at += box.count;
                left -= 2;
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        const std::size_t blocks = detail::readForeseen(unit_, records_, 2) / 2;
        if (blocks == 0) return 0;
        I64 taken = 0;
        for (std::size_t k = 0; k < blocks; ++k) taken += foreseen_[k].count;
        lastLeft_ -= 2 * static_cast<I64>(blocks);
        lastBox_ = foreseen_[blocks - 1];
        lastPosition_ += taken;
        counter += taken;
        return taken;
    }

    int unit_;
    Sizes7 stored_;
    bool sparse_;
    bool is2R_;
    ErrMsg& err_;
    Idx7 estride_;
    RecIn rec_;
    std::vector<float> values_;
    std::vector<std::int32_t> positions_;
    I64 bufCount_ = 0;
    I64 bufPos_ = 0;
    I64 placed_ = 0;
    I64 scanned_ = -1;
    I64 lastLeft_ = 0;
    // The box of the last block read, and the blocks foreseen after it.
    Box lastBox_;
    std::vector<Box> foreseen_;
    std::vector<std::byte> fronts_;
    std::vector<services::RecordFile::Foreseen> records_;
    bool anyRead_ = false;
    bool blockSeen_ = false;
    I64 lastPosition_ = 0;
    I64 nonzeros_ = 0;
    I64 used_ = 0;
    I64 pairCount_ = 0;
    I64 pairPos_ = 0;
};

// Where each walk index of each dimension with maps sends its value: the
// offset of the target index in the caller's array.  Every target, and
// every entry of the maps on the way, is checked here, before anything is
// read.  A dimension without maps gets no table: its targets are the
// window's own positions, which the caller has checked, and a table of
// them would cost a pass over every index of a long dimension.
[[nodiscard]] bool mapTargets(const Sizes7& dims, const Sizes7& start, const Sizes7& walk, const SubsetMaps& maps,
                std::array<std::vector<I64>, 7>& offsets, ErrMsg& err)
{
    const Idx7 stride = strides(dims);
    std::size_t listPos = 0;
    for (std::size_t k = 0; k < 7; ++k) {
        const std::int32_t code = maps.stx[k];
        const std::size_t entries = static_cast<std::size_t>(code < 0 ? -static_cast<I64>(code) : code);
        if (listPos + entries > maps.list.size()) {
            kRd7rbss.internal("E-Subset map list too short", err);
            return false;
        }
        const auto mine = maps.list.subspan(listPos, entries);
        listPos += entries;
        if (code == 0) continue;
        I64 shift = 0;
        if (code < 0) {
            for (std::int32_t s : mine) {
                if (s < 1 || static_cast<std::size_t>(s) > maps.ssz.size()) {
                    kRd7rbss.internal("E-Subset map outside its table", err);
                    return false;
                }
                shift += maps.ssz[static_cast<std::size_t>(s - 1)];
            }
        }
        if (!services::tryAllocate(offsets[k], walk[k])) {
            kRd7rbss.noMemory(err);
            return false;
        }
        for (I64 j = 0; j < walk[k]; ++j) {
            I64 t = start[k] + j;
            if (code < 0) {
                t += shift;
            } else {
                for (std::int32_t m : mine) {
                    if (m < 1 || static_cast<std::size_t>(m) > maps.ssmpst.size()) {
                        kRd7rbss.internal("E-Subset map outside its table", err);
                        return false;
                    }
                    const I64 at = static_cast<I64>(maps.ssmpst[static_cast<std::size_t>(m - 1)]) - 1 + t;
                    if (at < 1 || at > static_cast<I64>(maps.ssmp.size())) {
                        kRd7rbss.internal("E-Subset map outside its table", err);
                        return false;
                    }
                    t = maps.ssmp[static_cast<std::size_t>(at - 1)];
                }
            }
            if (t < 1 || t > dims[k]) {
                detail::say(R"(\n Index %i of dimension %t is mapped outside the array.)", {}, std::to_string(k + 1),
                            {}, static_cast<std::int32_t>(start[k] + j));
                kRd7rbss.internal("E-Mapped index outside the array", err);
                return false;
            }
            offsets[k][static_cast<std::size_t>(j)] = (t - 1) * stride[k];
        }
    }
    return true;
}

}  // namespace

void rd7rbss(int unit, std::string_view access, const Sizes7& dims, std::span<float> array, const Sizes7& start,
             const Sizes7& walk, const Sizes7& stored, bool sparse, bool is2R, const SubsetMaps& maps, ErrMsg& err)
{
    FirstNonFinite ignored;
    rd7rbss(unit, access, dims, array, start, walk, stored, sparse, is2R, maps, ignored, err);
}

void rd7rbss(int unit, std::string_view access, const Sizes7& dims, std::span<float> array, const Sizes7& start,
             const Sizes7& walk, const Sizes7& stored, bool sparse, bool is2R, const SubsetMaps& maps,
             FirstNonFinite& nonFinite, ErrMsg& err)
{
    nonFinite = FirstNonFinite{};
    if (!services::equalTrimmed(access, "seq")) {
        kRd7rbss.internal("E-Unexpected access type", err);
        return;
    }
    // A walk over an empty set places nothing, so an array without elements
    // (a coefficient over an empty set) backs its declared extents of 1.
    const bool emptyWalk = !anyNegative(walk) && product(walk) == 0;
    if (!emptyWalk && !backed(kRd7rbss, dims, array.size(), err)) return;
    if (anyNegative(stored)) {
        negativeSizes(kRd7rbss, err);
        return;
    }
    StoredOrder source(unit, stored, sparse, is2R, err);
    if (!source.prepare()) return;
    if (anyNegative(walk) || !windowFits(start, walk, dims)) {
        windowRoom(kRd7rbss, start, walk, dims, err);
        return;
    }
    I64 mapEntries = 0;
    for (std::int32_t c : maps.stx) mapEntries += c < 0 ? -static_cast<I64>(c) : c;
    if (mapEntries > kDimSSMPSK) {
        detail::say("DimSSMPSK=%i, Number of subset maps is %i", R"(\x)", {}, {}, kDimSSMPSK,
                    static_cast<std::int32_t>(std::min<I64>(mapEntries, detail::kMaxInt32)));
        kRd7rbss.internal("E-DimSSMPSK in RD7RBSS is too small", err);
        return;
    }
    std::array<std::vector<I64>, 7> offsets;
    if (!mapTargets(dims, start, walk, maps, offsets, err)) return;
    // The offset in the array of walk index j of dimension k.
    const Idx7 stride = strides(dims);
    const auto offsetOf = [&](std::size_t k, std::size_t j) -> I64 {
        return maps.stx[k] == 0 ? (static_cast<I64>(start[k]) - 1 + static_cast<I64>(j)) * stride[k]
                                : offsets[k][j];
    };

    if (product(walk) == 0) {
        if (source.readEmpty()) source.finish();
        return;
    }
    std::array<std::size_t, 7> idx{};
    const std::size_t n1 = static_cast<std::size_t>(walk[0]);
    I64 counter = 0;
    float* out = array.data();
    // A first dimension without maps sends a column to consecutive places,
    // which take whole runs of values at once; so do the dimensions after it
    // as long as each continues the run (a window of whole columns).
    bool consecutive = true;
    for (std::size_t i = 1; i < n1 && consecutive && maps.stx[0] != 0; ++i)
        consecutive = offsets[0][i] == offsets[0][i - 1] + 1;
    std::size_t merged = 1;
    I64 run = static_cast<I64>(n1);
    while (consecutive && merged < 7) {
        bool follows = true;
        if (maps.stx[merged] == 0) {
            follows = walk[merged] <= 1 || stride[merged] == run;
        } else {
            const std::vector<I64>& o = offsets[merged];
            for (std::size_t j = 1; j < o.size() && follows; ++j) follows = o[j] == o[0] + static_cast<I64>(j) * run;
        }
        if (!follows) break;
        run *= walk[merged];
        idx[merged] = 0;
        ++merged;
    }
    const std::size_t outer = consecutive ? merged : 1;
    for (;;) {
        I64 base = 0;
        for (std::size_t k = 1; k < 7; ++k) base += offsetOf(k, idx[k]);
        if (consecutive) {
            float* column = out + base + offsetOf(0, 0);
            for (I64 i = 0; i < run;) {
                I64 q = 0;
                const I64 got = source.take(counter, column + i, run - i, nonFinite.walkPosition == 0 ? &q : nullptr);
                if (got == 0) return;
                if (nonFinite.walkPosition == 0 && q < got) nonFinite = {counter - got + 1 + q, column[i + q]};
                i += got;
            }
        } else {
            for (std::size_t i = 0; i < n1; ++i) {
                float v = 0.0f;
                if (!source.next(++counter, v)) return;
                out[base + offsetOf(0, i)] = v;
                if (nonFinite.walkPosition == 0 && !std::isfinite(v)) nonFinite = {counter, v};
            }
        }
        std::size_t k = outer;
        while (k < 7) {
            if (++idx[k] < static_cast<std::size_t>(walk[k])) break;
            idx[k] = 0;
            ++k;
        }
        if (k == 7) break;
    }
    source.finish();
}

}  // namespace harray
