/*
 * Writes blocks of real arrays of up to seven dimensions as records, in full storage (every value,
 * cut into chunks that fit a record) or sparse storage (position and value pairs), and can also
 * count nonzeros or copy a block in memory. Walker turns block indices into array offsets, through
 * subset maps where given, and hands columns to callbacks that collect, count or copy. planChunks
 * decides the cut and ChunkCursor steps through it in file order. Full and pair records carry a
 * falling records-left number, 1 on the last. A sparse write needs the exact nonzero count
 * beforehand.
 */
#include "harray/realrecords.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "harray/core/records.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"

namespace harray {

using namespace services::switches;

using detail::RecOut;
using I64 = std::int64_t;
using Box = std::array<I64, 7>;

namespace {

// The limit applies to the map entries of all seven dimensions together; prepare() refuses a
// larger total before it reads the map list.
constexpr int kDimSSMPSK = 60;
constexpr services::RoutineTrace kWr7rbss{"WR7RBSS"};

// Visits a box of a block in column-major order, one column (the run of
// dimension 1) at a time, with the subset maps applied and every mapped
// index checked against the array's declared sizes.
class Walker {
public:
    Walker(const RealBlock& b, const SubsetMaps& maps) : b_(b), maps_(maps)
    {
        // Declared sizes may come from a file (a copy of an empty array
        // keeps its stored sizes): the strides saturate rather than wrap.
        // Only a block that prepare() finds inside the array is walked, and
        // its strides are exact.
        stride_[0] = 1;
        // Each stride is the product of the declared sizes before it: sizes 4 x 5 x 6 give strides
        // 1, 4, 20, and then 120. They follow the declared sizes of the array, not the sizes of
        // the block.
        for (int k = 1; k < 7; ++k)
            if (!services::checkedProduct({stride_[k - 1], std::max<I64>(b.dims[k - 1], 0)}, stride_[k]))
                stride_[k] = std::numeric_limits<I64>::max();
    }

    // Checks the maps and the block against the array; fills the tables.
    [[nodiscard]] bool prepare(const services::RoutineTrace& trace, ErrMsg& err)
    {
        int listed = 0;
        for (int k = 0; k < 7; ++k) {
            // map() adds start - 1 to every relative index before the lookup. With start 1 that is
            // nothing, so the maps see the plain position in the subset.
            if (maps_.stx[k] != 0 && b_.start[k] != 1) {
                trace.internal("E-Unexpected STx value", err);
                return false;
            }
            // The sign of stx tells the kind of map (positive: lookup tables, negative: shifts)
            // and its magnitude how many there are, so the total needs the absolute value.
            listed += std::abs(maps_.stx[k]);
        }
        if (listed > kDimSSMPSK) {
            detail::say("DimSSMPSK=%i, Number of subset maps is %i", {}, {}, {}, kDimSSMPSK, listed);
            trace.internal("E-DimSSMPSK in WR7RBSS is too small", err);
            return false;
        }
        // The index into the list runs on across the dimensions: with stx = {2, 0, -1, ...}
        // entries 0 and 1 belong to dimension 1 and entry 2 to dimension 3.
        std::size_t next = 0;
        for (int k = 0; k < 7; ++k) {
            const int s = std::abs(maps_.stx[k]);
            for (int j = 0; j < s; ++j, ++next) {
                // A list shorter than stx announces yields 0 here, which the range tests below
                // refuse as a bad map.
                const I64 sub = next < maps_.list.size() ? maps_.list[next] : 0;
                if (maps_.stx[k] > 0) {
                    if (sub < 1 || sub > static_cast<I64>(maps_.ssmpst.size())) return badMap(trace, err);
                    // The table's start is kept less one, so that offset plus index is a 1-based
                    // place in ssmp: a start of 5 is kept as 4, and index 2 then reads entry 6.
                    offsets_[k].push_back(static_cast<I64>(maps_.ssmpst[static_cast<std::size_t>(sub - 1)]) - 1);
                } else {
                    if (sub < 1 || sub > static_cast<I64>(maps_.ssz.size())) return badMap(trace, err);
                    // Shifts can be added up once, because their order does not matter; map() then
                    // needs a single addition per index.
                    shift_[k] += maps_.ssz[static_cast<std::size_t>(sub - 1)];
                }
            }
        }
        // An empty block writes nothing.  Otherwise the declared sizes must
        // fit the array; they may come from a file (a copy passes the
        // stored sizes), so they are multiplied only through the checked
        // product, bounded by the array.
        if (std::any_of(b_.size.begin(), b_.size.end(), [](std::int32_t v) { return v <= 0; })) return true;
        // A negative declared size counts as 0. A block with values then fails the range test
        // below or, in a mapped dimension, the one in map().
        const auto d = [&](int k) { return std::max<I64>(b_.dims[static_cast<std::size_t>(k)], 0); };
        I64 declared = 0;
        bool inside = services::checkedProduct({d(0), d(1), d(2), d(3), d(4), d(5), d(6)}, declared,
                                               static_cast<I64>(b_.array.size()));
        // An unmapped dimension is checked once as a range: start 3 and size 4 need a declared
        // size of at least 6. Where a mapped dimension leads is known only after the lookup, so
        // map() tests each index.
        for (int k = 0; k < 7 && inside; ++k)
            if (maps_.stx[k] == 0)
                inside = b_.start[k] >= 1 && static_cast<I64>(b_.start[k]) + b_.size[k] - 1 <= b_.dims[k];
        if (!inside) {
            trace.internal("E-Block outside the array", err);
            return false;
        }
        return true;
    }

    // The mapped index of dimension k (0-based) for relative index r.
    [[nodiscard]] bool map(int k, I64 r, I64& m, const services::RoutineTrace& trace, ErrMsg& err) const
    {
        // Both start and r are 1-based: start 3 and r 1 give index 3.
        m = b_.start[k] + r - 1;
        // No range test here: prepare() has already checked the whole range of an unmapped
        // dimension, so it must have succeeded before anything is walked.
        if (maps_.stx[k] == 0) return true;
        if (maps_.stx[k] > 0) {
            // Several tables form a chain in which the result of one is the index into the next,
            // so their order in the list matters. Each step is held inside ssmp, since a table
            // entry may be any number.
            for (I64 off : offsets_[k]) {
                const I64 at = off + m;
                if (at < 1 || at > static_cast<I64>(maps_.ssmp.size())) return badMap(trace, err);
                m = maps_.ssmp[static_cast<std::size_t>(at - 1)];
            }
        } else {
            m += shift_[k];
        }
        // Only the final index is compared with the declared size; the values between two tables
        // need only be valid places in ssmp.
        if (m < 1 || m > b_.dims[k]) {
            trace.internal("E-Block outside the array", err);
            return false;
        }
        return true;
    }

    [[nodiscard]] bool dim1Mapped() const { return maps_.stx[0] != 0; }

    // Elements r1lo.. of the column at offset off, when dimension 1 has no
    // maps.
    const float* column(I64 off, I64 r1lo) const { return b_.array.data() + off + (b_.start[0] - 1) + (r1lo - 1); }

    // Where the elements of a box (relative indices) lie in the array when
    // they form one unbroken run of it in column-major order, no maps on
    // the way; -1 otherwise.
    I64 runOf(const Box& lo, const Box& hi) const
    {
        // Follows the length of the run built so far. With declared sizes 4 x 5, the box 1..4 by
        // 2..3 gives runs of 4 and then 8 from offset 4; the box 1..3 by 2..3 has a run of 3 where
        // the stride is 4, so it is broken and gives -1.
        I64 run = 1;
        I64 off = 0;
        for (int k = 0; k < 7; ++k) {
            if (maps_.stx[k] != 0 || hi[k] < lo[k]) return -1;
            const I64 len = hi[k] - lo[k] + 1;
            // A dimension of length 1 takes no step, so its stride cannot break the run.
            if (len > 1 && stride_[k] != run) return -1;
            run *= len;
            // The start and the low bound are both 1-based, hence the 2 taken off to reach a
            // 0-based offset.
            off += (b_.start[k] + lo[k] - 2) * stride_[k];
        }
        return off;
    }
    I64 stride(int k) const { return stride_[k]; }

    // column(offset of (1, m2..m7), m, r1lo, r1hi) for every column of the box.
    template <class F>
    [[nodiscard]] bool walk(const Box& lo, const Box& hi, F&& column, const services::RoutineTrace& trace, ErrMsg& err) const
    {
        // An empty box is a success in which the callback is never called.
        for (int k = 0; k < 7; ++k)
            if (hi[k] < lo[k]) return true;
        Box r = lo;
        Box m{};
        // Dimensions 2 to 7 count like an odometer, dimension 2 fastest; dimension 1 is left to
        // the callback as a range. This gives column-major order, on which the sparse positions
        // and the chunk layout depend.
        for (;;) {
            I64 off = 0;
            for (int k = 1; k < 7; ++k) {
                // The offset is rebuilt from all mapped indices for each column, because maps may
                // jump anywhere and no fixed step leads from one column to the next.
                if (!map(k, r[k], m[k], trace, err)) return false;
                off += (m[k] - 1) * stride_[k];
            }
            // A callback that returns false ends the walk, and walk() sets no error of its own for
            // it. A false result can therefore mean a chosen early stop as well as a failure, and
            // only err tells them apart.
            if (!column(off, m, lo[0], hi[0])) return false;
            int k = 1;
            while (k < 7) {
                if (r[k] < hi[k]) {
                    ++r[k];
                    break;
                }
                // This dimension has run out: it goes back to its low bound and the next one
                // advances. Carrying past dimension 7 means the box is finished.
                r[k] = lo[k];
                ++k;
            }
            if (k == 7) return true;
        }
    }

    // Calls fn(value, m1) for elements r1lo..r1hi of the column at offset off.
    template <class F>
    [[nodiscard]] bool elements(I64 off, I64 r1lo, I64 r1hi, F&& fn, const services::RoutineTrace& trace, ErrMsg& err) const
    {
        const float* a = b_.array.data();
        // Whether dimension 1 is mapped is decided once per column, so the common case reads
        // consecutive elements with no lookup per value.
        if (!dim1Mapped()) {
            const float* p = a + off + (b_.start[0] - 1);
            for (I64 r1 = r1lo; r1 <= r1hi; ++r1) fn(p[r1 - 1], b_.start[0] + r1 - 1);
            return true;
        }
        for (I64 r1 = r1lo; r1 <= r1hi; ++r1) {
            I64 m1 = 0;
            if (!map(0, r1, m1, trace, err)) return false;
            // The callback also gets the index in the array, which the copying modes need to place
            // the value; counting and packing ignore it.
            fn(a[off + m1 - 1], m1);
        }
        return true;
    }

    // Appends elements r1lo..r1hi of a column to a buffer (the fast path of
    // full storage: an unmapped column is one copy).
    [[nodiscard]] bool append(I64 off, I64 r1lo, I64 r1hi, std::vector<float>& buf, const services::RoutineTrace& trace, ErrMsg& err) const
    {
        if (!dim1Mapped()) {
            const float* p = b_.array.data() + off + (b_.start[0] - 1) + (r1lo - 1);
            buf.insert(buf.end(), p, p + (r1hi - r1lo + 1));
            return true;
        }
        return elements(off, r1lo, r1hi, [&](float v, I64) { buf.push_back(v); }, trace, err);
    }

private:
    [[nodiscard]] bool badMap(const services::RoutineTrace& trace, ErrMsg& err) const
    {
        trace.internal("E-Subset map outside its table", err);
        return false;
    }

    // Held by reference, as are the maps: block and maps must outlive the walker and stay
    // unchanged after prepare().
    const RealBlock& b_;
    const SubsetMaps& maps_;
    std::array<I64, 7> stride_{};
    // For each dimension, the starts of its lookup tables in ssmp less one, in the order in which
    // they are applied.
    std::array<std::vector<I64>, 7> offsets_{};
    std::array<I64, 7> shift_{};
};

// The number of elements: 0 when a size is 0 (whatever the others), -1
// when one is negative, and the saturated maximum past what 64 bits hold.
I64 blockSize(const Sizes7& n)
{
    // Zero is looked for first, so sizes such as {0, -3, 1, ...} give 0 and not -1. Callers that
    // must refuse negative sizes therefore ask anyNegative() as well.
    if (std::find(n.begin(), n.end(), 0) != n.end()) return 0;
    I64 s = 0;
    if (!services::checkedProduct({n[0], n[1], n[2], n[3], n[4], n[5], n[6]}, s))
        return std::any_of(n.begin(), n.end(), [](std::int32_t v) { return v < 0; }) ? -1
                                                                                      : std::numeric_limits<I64>::max();
    return s;
}

[[nodiscard]] bool anyNegative(const Sizes7& n)
{
    return std::any_of(n.begin(), n.end(), [](std::int32_t v) { return v < 0; });
}

I64 boxCount(const Box& lo, const Box& hi)
{
    // A bound pair such as 1..0 contributes 0, so an empty block counts as 0 values. The product
    // is unchecked: the boxes given here are chunks of blocks that have passed blockSizeFits().
    I64 c = 1;
    for (int k = 0; k < 7; ++k) c *= hi[k] - lo[k] + 1;
    return c;
}

// The chunks of a plan, one after the other in file order (which is also
// the order of their values in the block: each chunk is one unbroken run of
// it).  A plan of KDIM 7 has a single chunk, the whole block.
class ChunkCursor {
public:
    ChunkCursor(const Sizes7& n, const ChunkPlan& plan) : n_(n), plan_(plan)
    {
        // Dimensions before kdim (0-based) stay at their full range, dimension kdim shows a window
        // of at most width indices, and those after it are held at a single index.
        for (int k = 0; k < 7; ++k) {
            lo_[k] = 1;
            hi_[k] = n[k];
        }
        if (plan.kdim < 7) hi_[plan.kdim] = std::min<I64>(plan.width, n[plan.kdim]);
        for (int k = plan.kdim + 1; k < 7; ++k) hi_[k] = 1;
    }
    const Box& lo() const { return lo_; }
    const Box& hi() const { return hi_; }
    // Moves to the next chunk; false when this was the last.
    [[nodiscard]] bool next()
    {
        const int s = plan_.kdim;
        if (s == 7) return false;
        // The window slides on and is clipped at the end: size 5 and width 2 give 1..2, 3..4 and
        // 5..5.
        if (hi_[s] < n_[s]) {
            lo_[s] = hi_[s] + 1;
            hi_[s] = std::min<I64>(lo_[s] + plan_.width - 1, n_[s]);
            return true;
        }
        // The window has reached its end, so the first later dimension with room moves by one and
        // the window returns to its beginning. Those passed on the way go back to 1, which keeps
        // the chunks in column-major order.
        for (int k = s + 1; k < 7; ++k) {
            if (lo_[k] < n_[k]) {
                lo_[k] = hi_[k] = lo_[k] + 1;
                lo_[s] = 1;
                hi_[s] = std::min<I64>(plan_.width, n_[s]);
                return true;
            }
            lo_[k] = hi_[k] = 1;
        }
        return false;
    }

private:
    // Sizes and plan are held by reference and must outlive the cursor; the plan must be complete
    // before the cursor is made, since the constructor takes the first window from it.
    const Sizes7& n_;
    const ChunkPlan& plan_;
    Box lo_{};
    Box hi_{};
};

// The box of each chunk of a plan of KDIM below 7, in file order, is handed
// to fn(box lo, box hi).
template <class F>
[[nodiscard]] bool forEachChunk(const Sizes7& n, const ChunkPlan& plan, F&& fn)
{
    ChunkCursor chunk(n, plan);
    do {
        if (!fn(chunk.lo(), chunk.hi())) return false;
    } while (chunk.next());
    return true;
}

void putIndexPairs(RecOut& rec, const Box& lo, const Box& hi)
{
    // Fourteen integers, low before high for each dimension. The bounds come from 4-byte sizes, so
    // the narrowing loses nothing.
    for (int k = 0; k < 7; ++k) rec.i32(static_cast<std::int32_t>(lo[k])).i32(static_cast<std::int32_t>(hi[k]));
}

// Writes one chunk: its index record and its value record ("end" of a
// chunk); krec falls by one per record.  Through a batch, the index record
// travels as a record of fields alone, and the values must stay where they
// are until the batch is sent.
[[nodiscard]] bool wr7rbss1(int unit, detail::RecordBatch* batch, const Box& lo, const Box& hi, I64& krec,
                            std::span<const float> values, I64 capacity, RecOut& rec, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WR7RBSS1"};
    rec.clear();
    rec.text("    ").i32(static_cast<std::int32_t>(krec));
    putIndexPairs(rec, lo, hi);
    if (!(batch != nullptr ? batch->add(rec, {}, err) : detail::writeRec(unit, rec, err))) {
        kTrace.trace();
        return false;
    }
    --krec;
    // The caller cuts its chunks to the capacity, so this holds unless plan and chunk have come
    // apart.
    if (static_cast<I64>(values.size()) > capacity) {
        kTrace.internal("E-TempAPos too large", err);
        return false;
    }
    rec.clear();
    rec.text("    ").i32(static_cast<std::int32_t>(krec));
    if (!(batch != nullptr ? batch->add(rec, values, err) : detail::writeRecValues(unit, rec, values, err))) {
        kTrace.trace();
        return false;
    }
    --krec;
    return true;
}

[[nodiscard]] bool wr7rbss1(int unit, const Box& lo, const Box& hi, I64& krec, std::span<const float> values,
                            I64 capacity, RecOut& rec, ErrMsg& err)
{
    return wr7rbss1(unit, nullptr, lo, hi, krec, values, capacity, rec, err);
}

[[nodiscard]] bool wr7rbss1(detail::RecordBatch& batch, const Box& lo, const Box& hi, I64& krec,
                            std::span<const float> values, I64 capacity, RecOut& rec, ErrMsg& err)
{
    // The unit is not used when a batch is given; the batch was made with its own.
    return wr7rbss1(0, &batch, lo, hi, krec, values, capacity, rec, err);
}

std::int32_t recordLimit(std::string_view key, ErrMsg& err)
{
    return services::zvbnf1(key, err);
}

int debugKdimLimit()
{
    static constexpr std::array<int, 5> kLimitSwitches{kDebugValueRecordsKdim0, kDebugValueRecordsKdim1,
                                                       kDebugValueRecordsKdim2, kDebugValueRecordsKdim3,
                                                       kDebugValueRecordsKdim4};
    const auto& debg = services::pqdebg();
    // The lowest numbered switch that is set wins, and 7 means no limit. planChunks() takes the
    // result as the most leading dimensions a chunk may hold whole.
    for (std::size_t j = 0; j < kLimitSwitches.size(); ++j)
        if (debg(kLimitSwitches[j]) != 0) return static_cast<int>(j);
    return 7;
}

// The block size is a 4-byte integer on the file: a block it cannot hold
// is refused, never wrapped.
[[nodiscard]] bool blockSizeFits(const Sizes7& n, I64 sizeToWrite, const services::RoutineTrace& trace, ErrMsg& err)
{
    // The negative test cannot be left to the size alone, since blockSize() gives 0 for a negative
    // size beside a zero one.
    if (!anyNegative(n) && sizeToWrite <= detail::kMaxInt32) return true;
    detail::say("SizeToWrite=%t, MMRECL=%i", {}, anyNegative(n) ? "negative" : detail::itoa64(sizeToWrite), {}, 8000);
    trace.internal("E-MMRECL too small", err);
    return false;
}

// Full storage of a block: how it is cut (the debug switches may cut it
// finer) and its dimension record; krec is then the records-left count of
// the next record.
[[nodiscard]] bool startFull(int unit, const Sizes7& n, I64 sizeToWrite, I64 capacity, ChunkPlan& plan, I64& krec, RecOut& rec,
               const services::RoutineTrace& trace, ErrMsg& err)
{
    // The debug switches are passed over for an empty block, which has nothing to cut.
    plan = planChunks(n, capacity, sizeToWrite == 0 ? 7 : debugKdimLimit());
    if (plan.records > detail::kMaxInt32) {
        detail::say("Expect KREC=0 but KREC=%t.", {}, detail::itoa64(plan.records));
        trace.internal("E-Unexpected KREC", err);
        return false;
    }
    rec.clear();
    rec.text("    ").i32(static_cast<std::int32_t>(plan.records)).i32(7);
    for (std::int32_t v : n) rec.i32(v);
    if (!detail::writeRec(unit, rec, err)) {
        trace.trace();
        return false;
    }
    // The dimension record counts itself. With 3 chunks it carries 7, the two records of each
    // chunk carry 6 and 5, 4 and 3, 2 and 1, and krec is 0 after the last.
    krec = plan.records - 1;
    return true;
}

// Pairs a sparse record holds on Header Array files; 0 (reported, with
// the caller's trace) when the record limits leave room for none.
I64 pairsPerRecord(const services::RoutineTrace& trace, ErrMsg& err)
{
    const std::int32_t mmrlr = recordLimit("mmrlr", err);
    if (trace.checkFailed(err)) return 0;
    const std::int32_t mmrli = recordLimit("mmrli", err);
    if (trace.checkFailed(err)) return 0;
    // A pair takes two values' room, and a few places are kept back for the leading fields. Limits
    // of 8000 and 6000 give 6000 / 2 - 4 = 2996 pairs. The smaller limit counts because a record
    // holds both integers and reals.
    const I64 perRecord = std::min(mmrlr, mmrli) / 2 - 4;
    services::tstlei(1, perRecord, "E 1 150", err);
    if (trace.checkFailed(err)) return 0;
    return perRecord;
}

// One pair record: records left, the array's count, then the pairs given.
[[nodiscard]] bool writePairRecord(int unit, I64 left, std::int32_t nnz, std::span<const std::int32_t> positions,
                     std::span<const float> values, RecOut& rec, ErrMsg& err)
{
    const std::size_t m = positions.size();
    rec.clear();
    // Sixteen bytes for the four characters and three integers in front, then eight for each pair,
    // so that the record is built without growing.
    rec.reserve(16 + 8 * m);
    rec.text("    ").i32(static_cast<std::int32_t>(left)).i32(nnz).i32(static_cast<std::int32_t>(m));
    if (m > 0) {
        // All positions come first and then all values; they are not interleaved.
        rec.i32s(positions.data(), m);
        rec.f32s(values.data(), m);
    }
    return detail::writeRec(unit, rec, err);
}

}  // namespace

ChunkPlan planChunks(const Sizes7& size, I64 capacity, int lowerKdimTo)
{
    ChunkPlan plan;
    const I64 total = blockSize(size);
    if (total == 0 || anyNegative(size) || capacity < 1) return plan;
    I64 prod = 1;
    int kdim = 0;
    // Takes in leading dimensions while their product still fits one record. Sizes 10 x 20 x 5
    // with capacity 450 stop at kdim 2, because 200 values fit and 1000 do not.
    while (kdim < 7 && prod * size[static_cast<std::size_t>(kdim)] <= capacity) {
        prod *= size[static_cast<std::size_t>(kdim)];
        ++kdim;
    }
    // How many steps of the next dimension fit beside the whole leading ones: 450 / 200 = 2 in
    // that example. It is at least 1, since the product never exceeds the capacity.
    plan.width = capacity / prod;
    // Lowering kdim leaves the width as computed above. Chunks only get smaller, since fewer
    // leading dimensions are multiplied by the same width, so they still fit the capacity.
    plan.kdim = std::min(kdim, lowerKdimTo);
    if (plan.kdim == 7) return plan;
    const auto s = static_cast<std::size_t>(plan.kdim);
    // Rounds up so that a last, narrower window counts: size 5 and width 2 give (5 - 1) / 2 + 1 =
    // 3. The windows repeat for every index of the later dimensions.
    plan.chunks = (static_cast<I64>(size[s]) - 1) / plan.width + 1;
    for (std::size_t k = s + 1; k < 7; ++k) plan.chunks *= size[k];
    // One dimension record, then an index record and a value record per chunk: 3 chunks make 7
    // records.
    plan.records = 1 + 2 * plan.chunks;
    return plan;
}

void wr7rbss(int unit, std::string_view access, const RealBlock& block, const CopyRequest& copy,
             const SubsetMaps& maps, bool countFlag, bool sparseFlag, std::int32_t& count, ErrMsg& err,
             std::int64_t countLimit)
{
    const Sizes7& n = block.size;
    if (!services::equalTrimmed(access, "seq")) {
        kWr7rbss.internal("E-Unexpected access type. Expect sequential here", err);
        return;
    }
    // At most one mode may be asked for. With none, the block is written in full storage.
    const int modes = int(countFlag) + int(sparseFlag) + int(copy.copy) + int(copy.copyTo7DimArray);
    if (modes > 1) {
        kWr7rbss.internal("E-Conflicting options selected", err);
        return;
    }
    const bool plain = modes == 0;
    if (countFlag) count = 0;

    const I64 sizeToWrite = blockSize(n);
    // The two copy modes put nothing on the file, so the 4-byte limit is not applied to them.
    if ((plain || sparseFlag || countFlag) && !blockSizeFits(n, sizeToWrite, kWr7rbss, err)) return;
    const std::int32_t mmrecl = recordLimit("mmrlr", err);
    if (kWr7rbss.checkFailed(err)) return;
    // An empty block still gets a capacity of 1, which keeps the buffer and the plan away from a
    // capacity of zero.
    const I64 capacity = sizeToWrite == 0 ? 1 : std::min<I64>(sizeToWrite, static_cast<I64>(mmrecl) - 4);

    Walker walker(block, maps);
    if (!walker.prepare(kWr7rbss, err)) return;

    Box lo{};
    Box hi{};
    for (int k = 0; k < 7; ++k) {
        lo[k] = 1;
        hi[k] = n[k];
    }

    if (plain) {
        ChunkPlan plan;
        I64 krec = 0;
        RecOut rec;
        if (!startFull(unit, n, sizeToWrite, capacity, plan, krec, rec, kWr7rbss, err)) return;
        std::vector<float> buffer;
        if (!services::tryAllocate(buffer, capacity)) {
            kWr7rbss.noMemory(err);
            return;
        }
        buffer.clear();
        // The whole block fits one record, so it is gathered first and written as one index record
        // and one value record. An empty block takes this way too when its plan has kdim 7, with
        // no values in the last record.
        if (plan.kdim == 7) {
            const bool ok = walker.walk(
                lo, hi, [&](I64 off, const Box&, I64 a, I64 b) { return walker.append(off, a, b, buffer, kWr7rbss, err); },
                kWr7rbss, err);
            if (!ok) return;
            rec.clear();
            rec.text("    ").i32(2);
            for (std::int32_t v : n) rec.i32(1).i32(v);
            if (!detail::writeRec(unit, rec, err)) { kWr7rbss.trace(); return; }
            rec.clear();
            rec.text("    ").i32(1);
            if (!detail::writeRecValues(unit, rec, buffer, err)) { kWr7rbss.trace(); return; }
            return;
        }
        // Chunks that lie in the array as one run go to the file from
        // there, many in one write.
        detail::RecordBatch batch(unit);
        // The batch holds references to values in the array and not copies, so the array must stay
        // unchanged until send().
        const bool ok = forEachChunk(n, plan, [&](const Box& clo, const Box& chi) {
            const I64 run = walker.runOf(clo, chi);
            if (run >= 0) {
                const std::span<const float> values = block.array.subspan(
                    static_cast<std::size_t>(run), static_cast<std::size_t>(boxCount(clo, chi)));
                if (!wr7rbss1(batch, clo, chi, krec, values, capacity, rec, err)) {
                    kWr7rbss.trace();
                    return false;
                }
                return true;
            }
            // This chunk is written directly and not through the batch. What the batch still holds
            // belongs before it on the file and must go out first, or the records would be out of
            // order.
            if (!batch.send(err)) {
                kWr7rbss.trace();
                return false;
            }
            // The buffer is used again for each broken chunk, which is why its values cannot wait
            // in the batch: the next chunk would overwrite them.
            buffer.clear();
            if (!walker.walk(
                    clo, chi,
                    [&](I64 off, const Box&, I64 a, I64 b) { return walker.append(off, a, b, buffer, kWr7rbss, err); },
                    kWr7rbss, err))
                return false;
            if (!wr7rbss1(unit, clo, chi, krec, buffer, capacity, rec, err)) {
                kWr7rbss.trace();
                return false;
            }
            return true;
        });
        if (!ok) return;
        // Chunks added since the last send are still waiting here; without this call the end of
        // the array would be missing from the file.
        if (!batch.send(err)) {
            kWr7rbss.trace();
            return;
        }
        // krec started at the plan's records less one and fell by one per record, so anything but
        // 0 means that plan and cursor disagree on the number of chunks.
        if (krec != 0) {
            detail::say("Expect KREC=0 but KREC=%i.", {}, {}, {}, static_cast<std::int32_t>(krec));
            kWr7rbss.internal("E-Unexpected KREC", err);
        }
        return;
    }

    if (countFlag) {
        I64 found = 0;
        (void)walker.walk(
            lo, hi,
            [&](I64 off, const Box&, I64 a, I64 b) {
                // A value that is not a number compares unequal to zero and is counted, and minus
                // zero is not. The sparse scan below uses the same rule, so the two counts agree.
                if (!walker.elements(off, a, b, [&](float v, I64) { found += (v != 0.0f) ? 1 : 0; }, kWr7rbss,
                                     err))
                    return false;
                // Enough counted: ending the walk here is not an error.
                return countLimit < 0 || found <= countLimit;
            },
            kWr7rbss, err);
        // The walk's result is ignored, since false may just mean the limit was passed. The limit
        // is tested after whole columns: with limit 10 and columns of 4 nonzeros the walk ends at
        // 12, so a count above the limit is not the full count.
        if (err.isError()) return;
        count = static_cast<std::int32_t>(found);
        return;
    }

    if (sparseFlag) {
        RecOut rec;
        // Here count is an input, the number of nonzeros the block must turn out to have; it goes
        // on the file before the block is scanned.
        rec.text("    ").i32(count).i32(4).i32(4).text("", 80);
        if (!detail::writeRec(unit, rec, err)) { kWr7rbss.trace(); return; }
        // At least one entry, so that the spans handed to wr1irb() are not empty when the count is
        // 0.
        const I64 room = std::max<I64>(count, 1);
        std::vector<std::int32_t> positions;
        std::vector<float> values;
        // One more entry than the pairs it can hold: the fast scan below
        // stores every value and keeps only the nonzero ones, so the entry
        // after the last pair is scratch.
        if (!services::tryAllocate(positions, room + 1) || !services::tryAllocate(values, room + 1)) {
            kWr7rbss.noMemory(err);
            return;
        }
        I64 position = 0;
        I64 found = 0;
        const bool ok = walker.walk(
            lo, hi,
            [&](I64 off, const Box&, I64 a, I64 b) {
                if (!walker.dim1Mapped()) {
                    // A column in place: without a branch per value, which
                    // data of scattered zeros would mispredict.
                    const float* p = walker.column(off, a);
                    // The length of this column; within the callback it hides the block sizes of
                    // the same name.
                    const I64 n = b - a + 1;
                    std::int32_t* pos = positions.data();
                    float* val = values.data();
                    for (I64 i = 0; i < n; ++i) {
                        const float v = p[i];
                        // Once room pairs are held, further values all go to the scratch entry, so
                        // a count that was too small cannot write past the vectors while found
                        // keeps the true total.
                        const auto slot = static_cast<std::size_t>(std::min(found, room));
                        pos[slot] = static_cast<std::int32_t>(position + i + 1);
                        val[slot] = v;
                        // Not equal to zero, a value that is not a number included.
                        found += (std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu) != 0 ? 1 : 0;
                    }
                    // Positions number the elements of the block as walked, zeros included,
                    // starting at 1; they are not offsets in the array.
                    position += n;
                    return true;
                }
                return walker.elements(
                    off, a, b,
                    [&](float v, I64) {
                        ++position;
                        // A value that is not a number is not equal to zero: it is kept.
                        if (!(v == 0.0f)) {
                            ++found;
                            if (found <= room) {
                                positions[static_cast<std::size_t>(found - 1)] = static_cast<std::int32_t>(position);
                                values[static_cast<std::size_t>(found - 1)] = v;
                            }
                        }
                    },
                    kWr7rbss, err);
            },
            kWr7rbss, err);
        if (!ok) return;
        // Compared before any pair record is written, since each of those repeats the count. The
        // message caps found at the 4-byte maximum.
        if (found != count) {
            detail::say(" Bad count of non-zero values. Found %i but expected %i.", {}, {}, {},
                        static_cast<std::int32_t>(std::min(found, detail::kMaxInt32)), count);
            kWr7rbss.internal("E-Bad NUMNZThisHA count", err);
            return;
        }
        wr1irb(unit, std::span(positions).first(static_cast<std::size_t>(room)),
               std::span(values).first(static_cast<std::size_t>(room)), 1, count, err);
        if (err.isError()) kWr7rbss.trace();
        return;
    }

    if (copy.copy) {
        const bool gaps = services::equalTrimmed(copy.copyStyle, "gaps");
        const bool nogaps = services::equalTrimmed(copy.copyStyle, "nogaps");
        I64 extent = sizeToWrite;
        if (gaps) {
            // With gaps the block lands at its own array indices in an output area of sizes outAD,
            // so the room needed is the whole area and not just the number of values copied.
            extent = 1;
            for (int k = 0; k < 7; ++k) {
                if (n[k] > copy.outAD[k] || copy.outAD[k] > block.dims[k]) {
                    kWr7rbss.internal("E-OutAD size problem", err);
                    return;
                }
                extent *= copy.outAD[k];
            }
        } else if (!nogaps) {
            kWr7rbss.unexpected("CopyStyle: ", copy.copyStyle, err);
            return;
        }
        // The usable room is the smaller of the size the caller declares and what the span really
        // holds.
        const I64 dimOut = std::min<I64>(copy.dimOutArray, static_cast<I64>(copy.out.size()));
        // Start position 5 and extent 12 need 16 places. An empty block copies nothing and is let
        // through with any start position.
        if (sizeToWrite > 0 &&
            (copy.outArrayStartPos < 1 || static_cast<I64>(copy.outArrayStartPos) + extent - 1 > dimOut)) {
            detail::say("DimOutArray=%i and OutArrayStartPos=%i", {}, {}, {}, copy.dimOutArray, copy.outArrayStartPos);
            if (extent <= detail::kMaxInt32)
                detail::say(" So not enough room for array of size %i.", {}, {}, {}, static_cast<std::int32_t>(extent));
            else
                detail::say(" So not enough room for array of size %t.", {}, detail::itoa64(extent));
            kWr7rbss.internal("E-DimOutArray is too small", err);
            return;
        }
        float* out = copy.out.data();
        const I64 base = static_cast<I64>(copy.outArrayStartPos) - 1;
        if (nogaps) {
            // Without gaps the values are packed in walk order, whatever their place in the array.
            I64 copied = 0;
            (void)walker.walk(
                lo, hi,
                [&](I64 off, const Box&, I64 a, I64 b) {
                    return walker.elements(off, a, b, [&](float v, I64) { out[base + copied++] = v; }, kWr7rbss,
                                           err);
                },
                kWr7rbss, err);
            return;
        }
        // "gaps": every mapped index must lie within the out array's leading
        // sizes, or the value would land outside the place meant for it.
        Box outStride{};
        // The output area has its own strides, from outAD. With outAD 3 x 4, element (2,3) goes to
        // base + (3 - 1) * 3 + 2 - 1 = base + 7.
        outStride[0] = 1;
        for (int k = 1; k < 7; ++k) outStride[k] = outStride[k - 1] * copy.outAD[k - 1];
        (void)walker.walk(
            lo, hi,
            [&](I64, const Box& m, I64 a, I64 b) {
                I64 colPos = base;
                for (int k = 1; k < 7; ++k) {
                    // The earlier test compared only the block's sizes with outAD; a start above 1
                    // or a map can still lead to a larger index, so each one is tested here.
                    if (m[k] > copy.outAD[k]) {
                        detail::say(R"(\n Index %i of dimension %i lies beyond OutAD.)", {}, {}, {},
                                    static_cast<std::int32_t>(m[k]), k + 1);
                        kWr7rbss.internal("E-OutAD size problem", err);
                        return false;
                    }
                    colPos += (m[k] - 1) * outStride[k];
                }
                I64 offSrc = 0;
                for (int k = 1; k < 7; ++k) offSrc += (m[k] - 1) * walker.stride(k);
                // The callback of elements() cannot stop the loop, so it skips the bad values and
                // notes the fact; the error is raised once after the column, and only the first
                // bad index is printed.
                bool inside = true;
                const bool ok = walker.elements(
                    offSrc, a, b,
                    [&](float v, I64 m1) {
                        if (m1 > copy.outAD[0]) {
                            if (inside)
                                detail::say(R"(\n Index %i of dimension %i lies beyond OutAD.)", {}, {}, {},
                                            static_cast<std::int32_t>(m1), 1);
                            inside = false;
                            return;
                        }
                        out[colPos + m1 - 1] = v;
                    },
                    kWr7rbss, err);
                if (!ok) return false;
                if (!inside) {
                    kWr7rbss.internal("E-OutAD size problem", err);
                    return false;
                }
                return true;
            },
            kWr7rbss, err);
        return;
    }

    // Copy to a second array of the same declared sizes.
    if (copy.out7Dims != block.dims) {
        kWr7rbss.internal("E-Dims do not matck - CopyTo7DimArray case", err);
        return;
    }
    I64 declared = 1;
    for (std::int32_t d : block.dims) declared *= std::max<std::int32_t>(d, 0);
    // prepare() measured the declared sizes against the source array only; the target's span needs
    // its own test.
    if (sizeToWrite > 0 && declared > static_cast<I64>(copy.out7.size())) {
        kWr7rbss.internal("E-Block outside the array", err);
        return;
    }
    float* out7 = copy.out7.data();
    (void)walker.walk(
        lo, hi,
        [&](I64 off, const Box&, I64 a, I64 b) {
            return walker.elements(off, a, b, [&](float v, I64 m1) { out7[off + m1 - 1] = v; }, kWr7rbss, err);
        },
        kWr7rbss, err);
}

void wr1irb(int unit, std::span<const std::int32_t> positions, std::span<const float> values, std::int32_t first,
            std::int32_t nnz, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WR1IRB"};
    const I64 length = static_cast<I64>(std::min(positions.size(), values.size()));
    // An empty array may come with any first entry, so the tests on first apply only when there
    // are pairs. All tests come before the first record, and a refused call writes nothing.
    if (nnz > 0) {
        services::tstlei(1, first, "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
        services::tstlei(first, length, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
    }
    services::tstlei(0, nnz, "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    if (nnz > 0) {
        // The last entry used is first + nnz - 1: first 11 and 5 pairs need 15 entries. The sum is
        // made in 64 bits so that it cannot wrap.
        services::tstlei(static_cast<I64>(first) + nnz - 1, length, "E 1 140", err);
        if (kTrace.checkFailed(err)) return;
    }
    const I64 perRecord = pairsPerRecord(kTrace, err);
    if (perRecord == 0) return;

    // Rounds up: with 100 pairs per record, 250 pairs give 249 / 100 + 1 = 3 records of 100, 100
    // and 50. A count of 0 gives -1 / 100 + 1 = 1, the single empty record.
    I64 left = (static_cast<I64>(nnz) - 1) / perRecord + 1;
    I64 remaining = nnz;
    I64 at = first - 1;
    RecOut rec;
    // The body runs at least once, so an array without nonzeros still gets a record that states
    // its count of 0.
    do {
        const I64 m = std::min(perRecord, std::max<I64>(remaining, 0));
        // Entries `at` on exist only when some are written (an empty array
        // may give any first entry).
        const auto from = static_cast<std::size_t>(m > 0 ? at : 0);
        const auto len = static_cast<std::size_t>(m);
        if (!writePairRecord(unit, left, nnz, positions.subspan(from, len), values.subspan(from, len), rec, err)) {
            kTrace.trace();
            return;
        }
        --left;
        remaining -= m;
        at += m;
    } while (remaining > 0);
    services::tsteqi(left, 0, "E 4 210", err);
    if (err.isError()) kTrace.report(err);
}

void wr7rpairs(int unit, const Sizes7& n, bool sparse, std::int32_t count, const PairFeed& feed, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WR7RPAIRS"};
    const I64 sizeToWrite = blockSize(n);
    if (!blockSizeFits(n, sizeToWrite, kTrace, err)) return;
    RecOut rec;
    // The pairs must come as the block would give them: each position
    // inside it and after the one before.
    I64 last = 0;
    // Strictly ascending order lets the full form fill its chunks in one pass without going back,
    // and refuses duplicates. Starting from 0 also refuses positions below 1.
    auto inOrder = [&](I64 p) {
        if (p > last && p <= sizeToWrite) {
            last = p;
            return true;
        }
        kTrace.internal("E-Sparse pairs not in ascending order", err);
        return false;
    };

    if (sparse) {
        services::tstlei(0, count, "E 1 130", err);
        if (kTrace.checkFailed(err)) return;
        const I64 perRecord = pairsPerRecord(kTrace, err);
        if (perRecord == 0) return;
        rec.text("    ").i32(count).i32(4).i32(4).text("", 80);
        if (!detail::writeRec(unit, rec, err)) { kTrace.trace(); return; }
        std::vector<std::int32_t> positions;
        std::vector<float> values;
        if (!services::tryAllocate(positions, perRecord) || !services::tryAllocate(values, perRecord)) {
            kTrace.noMemory(err);
            return;
        }
        I64 left = (static_cast<I64>(count) - 1) / perRecord + 1;
        I64 held = 0;
        I64 found = 0;
        // Sends the pairs held so far as one record and empties the buffers. It runs whenever
        // perRecord pairs are held, so memory stays at one record however many pairs come.
        auto put = [&]() {
            if (!writePairRecord(unit, left, count, std::span(positions).first(static_cast<std::size_t>(held)),
                                 std::span(values).first(static_cast<std::size_t>(held)), rec, err)) {
                kTrace.trace();
                return false;
            }
            --left;
            held = 0;
            return true;
        };
        const bool fed = feed(
            [&](std::span<const std::int32_t> pos, std::span<const float> val, ErrMsg& e) {
                for (std::size_t k = 0; k < pos.size(); ++k) {
                    if (!inOrder(pos[k])) return false;
                    // Never more pairs than the count record announced.
                    if (++found > count) continue;
                    positions[static_cast<std::size_t>(held)] = pos[k];
                    values[static_cast<std::size_t>(held)] = val[k];
                    if (++held == perRecord && !put()) return false;
                }
                return !e.isError();
            },
            err);
        // A feed that gives false without setting an error ends the routine quietly; the trace
        // line is added only when there is an error.
        if (!fed || err.isError()) {
            if (err.isError()) kTrace.trace();
            return;
        }
        // The total is known only after the feed has ended, when full records may already have
        // been written.
        if (found != count) {
            detail::say(" Bad count of non-zero values. Found %i but expected %i.", {}, {}, {},
                        static_cast<std::int32_t>(std::min(found, detail::kMaxInt32)), count);
            kTrace.internal("E-Bad NUMNZThisHA count", err);
            return;
        }
        // Writes the last, partly filled record, or the one empty record of an array without
        // pairs. When the count is a multiple of perRecord the last full record has already gone,
        // so nothing is left to write.
        if ((held > 0 || count == 0) && !put()) return;
        services::tsteqi(left, 0, "E 4 210", err);
        if (err.isError()) kTrace.report(err);
        return;
    }

    const std::int32_t mmrecl = recordLimit("mmrlr", err);
    if (kTrace.checkFailed(err)) return;
    const I64 capacity = sizeToWrite == 0 ? 1 : std::min<I64>(sizeToWrite, static_cast<I64>(mmrecl) - 4);
    ChunkPlan plan;
    I64 krec = 0;
    if (!startFull(unit, n, sizeToWrite, capacity, plan, krec, rec, kTrace, err)) return;
    // One chunk's values at a time: zeros, and the pairs that fall in it.
    std::vector<float> buffer;
    if (!services::tryAllocate(buffer, capacity)) {
        kTrace.noMemory(err);
        return;
    }
    // Strides are needed (and stay within 32 bits) only for a block with
    // values; an empty one may have any other sizes.
    Box stride{};
    stride[0] = 1;
    // These strides use the block's sizes and not the declared sizes of an array, because a pair's
    // position numbers the elements of the block.
    for (int k = 1; k < 7; ++k) stride[k] = sizeToWrite > 0 ? stride[k - 1] * n[k - 1] : 0;
    ChunkCursor chunk(n, plan);
    I64 first = 1;
    // Each chunk is an unbroken run, so the one in hand covers the positions first to first +
    // length - 1. For sizes 10 x 20 x 5 and width 2, the second chunk begins at index 3 of
    // dimension 3 and covers 401 to 800.
    I64 length = boxCount(chunk.lo(), chunk.hi());
    bool done = false;
    // Writes the chunk in hand and moves to the next one.
    auto flush = [&]() {
        const auto len = static_cast<std::size_t>(length);
        if (!wr7rbss1(unit, chunk.lo(), chunk.hi(), krec, std::span(buffer).first(len), capacity, rec, err)) {
            kTrace.trace();
            return false;
        }
        // The written part goes back to zero, because places that get no pair must read as 0 in
        // the next chunk.
        std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(len), 0.0f);
        done = !chunk.next();
        if (!done) {
            first = 1;
            for (int k = 0; k < 7; ++k) first += (chunk.lo()[k] - 1) * stride[k];
            length = boxCount(chunk.lo(), chunk.hi());
        }
        return true;
    };
    const bool fed = feed(
        [&](std::span<const std::int32_t> pos, std::span<const float> val, ErrMsg& e) {
            for (std::size_t k = 0; k < pos.size(); ++k) {
                if (!inOrder(pos[k])) return false;
                // One pair may lie several chunks ahead; each chunk passed over is still written,
                // as zeros where no pair fell.
                while (pos[k] >= first + length) {
                    // The last chunk ends at the last position.
                    if (done) {
                        kTrace.internal("E-Sparse pairs not in ascending order", err);
                        return false;
                    }
                    if (!flush()) return false;
                }
                // The position is never below first: pairs ascend, and a chunk is left only when a
                // pair lies beyond it.
                buffer[static_cast<std::size_t>(pos[k] - first)] = val[k];
            }
            return !e.isError();
        },
        err);
    if (!fed || err.isError()) {
        if (err.isError()) kTrace.trace();
        return;
    }
    // The chunk in hand and those after the last pair are still unwritten; full storage needs them
    // all.
    while (!done)
        if (!flush()) return;
    if (krec != 0) {
        detail::say("Expect KREC=0 but KREC=%i.", {}, {}, {}, static_cast<std::int32_t>(krec));
        kTrace.internal("E-Unexpected KREC", err);
    }
}

namespace {

// A direct-access array: its dimension record, then one record a chunk (a
// single one when the whole array fits).
I64 directRecords(const ChunkPlan& plan) { return plan.kdim == 7 ? 2 : 1 + plan.chunks; }

}  // namespace

std::int64_t wr7rmDirectRecords(const Sizes7& n, std::int32_t mmrecl)
{
    // Limit, capacity and plan are worked out as in wr7rm() for direct access, and must stay the
    // same for the count to match the records written. Sizes 10 x 20 x 5 with mmrecl 470 give
    // limit 450, 3 chunks and so 4 records.
    const I64 limit = static_cast<I64>(mmrecl) - 20;
    const I64 sizeToWrite = blockSize(n);
    // The result 0 stands for a block or record length that wr7rm() would refuse; a real array
    // takes at least 2 records.
    if (limit < 1 || anyNegative(n) || sizeToWrite > detail::kMaxInt32) return 0;
    return directRecords(planChunks(n, sizeToWrite == 0 ? 1 : std::min(sizeToWrite, limit)));
}

void wr7rm(int unit, std::string_view access, std::string_view label, std::int32_t firstRecord,
           const RealBlock& block, std::int32_t mmrecl, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WR7RM  "};
    const Sizes7& n = block.size;
    const bool seq = services::equalTrimmed(access, "seq");
    const bool dir = services::equalTrimmed(access, "dir");
    if (!seq && !dir) {
        kTrace.fail("E-Unexpected access type", err);
        return;
    }
    // A direct-access record holds its count and fourteen index bounds together with the values,
    // 15 integers in all, so more room is kept back than in a sequential value record.
    const I64 limit = static_cast<I64>(mmrecl) - (seq ? 4 : 20);
    if (limit < 1) {
        kTrace.internal("E-MMRECL too small", err);
        return;
    }
    const I64 sizeToWrite = blockSize(n);
    if (anyNegative(n) || sizeToWrite > detail::kMaxInt32) {
        detail::say("SizeToWrite=%t, MMRECL=%i", {}, anyNegative(n) ? "negative" : detail::itoa64(sizeToWrite), {},
                    mmrecl);
        kTrace.internal("E-MMRECL too small", err);
        return;
    }
    const I64 capacity = sizeToWrite == 0 ? 1 : std::min(sizeToWrite, limit);
    // No subset maps here: an empty set makes the walker treat every dimension as unmapped. It
    // must outlive the walker, which refers to it.
    const SubsetMaps none;
    Walker walker(block, none);
    if (!walker.prepare(kTrace, err)) return;
    const ChunkPlan plan = planChunks(n, capacity);
    const I64 records = seq ? plan.records : directRecords(plan);
    if (records > detail::kMaxInt32) {
        kTrace.internal("E-Unexpected KREC", err);
        return;
    }

    services::RecordFile* file = detail::fileOn(unit);
    I64 recordNo = firstRecord;
    RecOut rec;
    auto put = [&]() {
        if (seq) return detail::writeRec(unit, rec, err);
        services::IoStatus st;
        if (file != nullptr && file->writeDirect(recordNo, rec.body(), st)) {
            // The record number moves on only after a successful write, so the message below names
            // the record that failed.
            ++recordNo;
            return true;
        }
        detail::say(" Writing to record number %i.", {}, {}, {}, static_cast<std::int32_t>(recordNo));
        services::zvwerr(unit, file == nullptr ? detail::kNoFileStatus : st.code, err);
        return false;
    };

    rec.clear();
    if (seq) rec.text(label);
    rec.i32(static_cast<std::int32_t>(records)).i32(7);
    for (std::int32_t v : n) rec.i32(v);
    if (!put()) { kTrace.trace(); return; }
    I64 krec = records - 1;
    // The records-left number of the latest record; it must be 1 when the last has been written,
    // which the end of the routine checks.
    I64 lastCarried = records;

    auto chunk = [&](const Box& lo, const Box& hi) {
        rec.clear();
        if (seq) rec.text(label);
        rec.i32(static_cast<std::int32_t>(krec));
        putIndexPairs(rec, lo, hi);
        lastCarried = krec;
        // Sequential files take two records per chunk, so the index record goes out here and a new
        // one is begun. In direct access the values are appended to the record that already holds
        // the index bounds.
        if (seq) {
            if (!put()) return false;
            --krec;
            rec.clear();
            rec.text(label).i32(static_cast<std::int32_t>(krec));
            lastCarried = krec;
        }
        std::vector<float> values;
        // Values are gathered for one chunk at a time, so memory is bounded by the capacity and
        // not by the size of the array.
        if (!walker.walk(
                lo, hi, [&](I64 off, const Box&, I64 a, I64 b) { return walker.append(off, a, b, values, kTrace, err); },
                kTrace, err))
            return false;
        rec.f32s(values.data(), values.size());
        if (!put()) return false;
        --krec;
        return true;
    };

    Box lo{};
    Box hi{};
    for (int k = 0; k < 7; ++k) {
        lo[k] = 1;
        hi[k] = n[k];
    }
    // With kdim 7 the whole block is one chunk and needs no cursor; otherwise the same lambda is
    // called for each box in file order.
    const bool ok = plan.kdim == 7 ? chunk(lo, hi) : forEachChunk(n, plan, chunk);
    if (!ok) {
        if (err.isError()) kTrace.trace();
        return;
    }
    // Holds when the number of chunks written matches the plan from which the first record's count
    // was taken.
    if (lastCarried != 1) {
        kTrace.internal("E-Unexpected KREC", err);
    }
}

}  // namespace harray
