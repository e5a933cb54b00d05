/*
 * Copies blocks of column-major arrays, computes element positions, sorts, ranks and sums, working
 * directly on storage that the caller owns. The whole-array copies call the block copies, which
 * share one template that finishes all its checks before it writes an element. Ranking copies the
 * values and hands the copy to zvqsort, which partitions long segments and leaves short ones to an
 * exchange sort. Positions are 1-based throughout, so each access to a span subtracts 1. No state
 * is kept between calls.
 */
#include "services/arrayutil.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace services {

namespace {

// Location code of a block-copy check: kind 1 start, 2 count, 3 last index,
// 4 array room; dimension 1 .. 7 (or 1 source, 2 target for kind 4).
std::string checkCode(int kind, int dimension)
{
    std::string code = "E 1 000";
    code[4] = static_cast<char>('0' + kind);
    code[5] = static_cast<char>('0' + dimension);
    return code;
}

template <class T>
void blockCopy(const RoutineTrace& trace, const Dims7& sizes, std::span<const T> source,
               std::span<T> target, const Dims7& starts, const Dims7& counts, ErrMsg& err)
{
    // All starts are tested before any count, and all counts before the last indices, because the
    // end computation below relies on both.
    for (int k = 0; k < 7; ++k) {
        tstlei(1, starts[k], checkCode(1, k + 1), err);
        if (trace.failed(err)) return;
    }
    for (int k = 0; k < 7; ++k) {
        tstlei(0, counts[k], checkCode(2, k + 1), err);
        if (trace.failed(err)) return;
    }
    for (int k = 0; k < 7; ++k) {
        // s + c - 1 without overflow (s >= 1 and c >= 0 here).
        const std::int64_t s = starts[k];
        const std::int64_t c = counts[k];
        // A start of 5 with a count of 3 ends at 7; a sum past 64 bits is held at the largest
        // integer instead of wrapping.
        const std::int64_t last = (c > INT64_MAX - s) ? INT64_MAX : s + c - 1;
        tstlei(last, sizes[k], checkCode(3, k + 1), err);
        if (trace.failed(err)) return;
    }
    // Every size is at least 0 now (a last index of at least 0 fits in it).
    std::int64_t total = 0;
    // An overflowing product becomes the largest integer, so the room checks refuse it instead of
    // comparing a small, wrapped total.
    if (!checkedProduct({sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], sizes[6]}, total))
        total = INT64_MAX;
    tstlei(total, static_cast<std::int64_t>(source.size()), checkCode(4, 1), err);
    if (trace.failed(err)) return;
    tstlei(total, static_cast<std::int64_t>(target.size()), checkCode(4, 2), err);
    if (trace.failed(err)) return;

    // The loop below copies a run before it tests any counter, so a zero count has to leave here.
    // This comes after the checks, so an empty block with a bad start still fails.
    for (int k = 0; k < 7; ++k)
        if (counts[k] == 0) return;

    // Strides of the column-major layout.
    std::array<std::int64_t, 7> stride{};
    stride[0] = 1;
    // Sizes 3, 4, 2 give strides 1, 3, 12. Every size is at least 1 here, so no stride exceeds the
    // total already checked and none can overflow.
    for (int k = 1; k < 7; ++k) stride[k] = stride[k - 1] * sizes[k - 1];

    // The first dimension is contiguous: copy a run of counts[0] elements for
    // every combination of indices 2 .. 7, the seventh outermost.
    std::array<std::int64_t, 7> idx{};   // offsets within the block, dimensions 2..7
    for (;;) {
        std::int64_t off = starts[0] - 1;
        for (int k = 1; k < 7; ++k) off += (starts[k] - 1 + idx[k]) * stride[k];
        const auto from = source.begin() + off;
        std::copy(from, from + counts[0], target.begin() + off);
        // Advances the offsets like an odometer, dimension 2 fastest; a full wrap carries into the
        // next dimension, and k reaching 7 means that all six have wrapped.
        int k = 1;
        while (k < 7) {
            if (++idx[k] < counts[k]) break;
            idx[k] = 0;
            ++k;
        }
        if (k == 7) break;
    }
}

// Exchange sort of a short segment, positions lo .. hi (1-based).
void exchangeSort(std::span<float> v, std::span<std::int32_t> ix, std::int64_t lo, std::int64_t hi)
{
    for (std::int64_t i = lo; i < hi; ++i) {
        for (std::int64_t j = i + 1; j <= hi; ++j) {
            if (v[i - 1] > v[j - 1]) {
                std::swap(v[i - 1], v[j - 1]);
                std::swap(ix[i - 1], ix[j - 1]);
            }
        }
    }
}

// Sorts positions lo .. hi.  The two parts of a partition are disjoint, so
// the order in which they are sorted does not change the result: the
// smaller part is sorted by recursion and the larger one by the loop, which
// keeps the depth of recursion logarithmic whatever the data.
void quickSort(std::span<float> v, std::span<std::int32_t> ix, std::int64_t lo, std::int64_t hi)
{
    while (hi >= lo + 6) {
        const float pivot = v[(lo + hi) / 2 - 1];
        std::int64_t i = lo - 1;
        std::int64_t j = hi + 1;
        for (;;) {
            // Both scans stop at a value equal to the pivot, which keeps them inside the segment
            // without a bounds test.
            do ++i; while (v[i - 1] < pivot);
            do --j; while (v[j - 1] > pivot);
            if (i >= j) break;
            std::swap(v[i - 1], v[j - 1]);
            std::swap(ix[i - 1], ix[j - 1]);
        }
        // The scans met on one element equal to the pivot; moving i past it keeps the two parts
        // from sharing that position.
        if (i == j) ++i;
        // Left part lo .. j, right part i .. hi.
        if (j - lo < hi - i) {
            if (j > lo) quickSort(v, ix, lo, j);
            lo = i;
        } else {
            if (hi > i) quickSort(v, ix, i, hi);
            if (j <= lo) return;
            hi = j;
        }
    }
    exchangeSort(v, ix, lo, hi);
}

}  // namespace

void zveqai(const Dims7& sizes, std::span<const std::int32_t> source,
            std::span<std::int32_t> target, const Dims7& starts, const Dims7& counts, ErrMsg& err)
{
    blockCopy<std::int32_t>(services::RoutineTrace{"ZVEQAI"}, sizes, source, target, starts, counts, err);
}

void zveqar(const Dims7& sizes, std::span<const float> source, std::span<float> target,
            const Dims7& starts, const Dims7& counts, ErrMsg& err)
{
    blockCopy<float>(services::RoutineTrace{"ZVEQAR"}, sizes, source, target, starts, counts, err);
}

void zveqi7(const Dims7& sizes, std::span<const std::int32_t> source,
            std::span<std::int32_t> target, ErrMsg& err)
{
    // The sizes double as counts, so a size of -2 in dimension 3 fails as a count, with "E 1 230".
    zveqai(sizes, source, target, Dims7{1, 1, 1, 1, 1, 1, 1}, sizes, err);
    if (err.isError()) RoutineTrace{"ZVEQI7"}.trace();
}

void zveqr7(const Dims7& sizes, std::span<const float> source, std::span<float> target, ErrMsg& err)
{
    zveqar(sizes, source, target, Dims7{1, 1, 1, 1, 1, 1, 1}, sizes, err);
    if (err.isError()) RoutineTrace{"ZVEQR7"}.trace();
}

std::int64_t qbdfor(int n, const std::array<std::int64_t, 10>& indices,
                    const std::array<std::int64_t, 10>& sizes, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBDFOR"};
    if (n == 0) return 1;
    if (n < 0 || n > 10) {
        zvto1(R"(\n Not implemented for N = %i.)", " ", n, err);
        if (err.isError()) { kTrace.trace(); return 0; }
        kTrace.fail("E-NOT YET IMPLEMENTED", err);
        return 0;
    }
    std::int64_t pos = 1;
    std::int64_t stride = 1;
    bool overflow = false;
    for (int k = 0; k < n; ++k) {
        std::int64_t term = 0;
        // Indices (2, 3) with a first size of 4 give 1 + 1*1 + 2*4 = 10. After an overflow the ||
        // skips further arithmetic, and pos may hold a wrapped value that must not be returned.
        overflow = overflow || __builtin_mul_overflow(indices[k] - 1, stride, &term)
                   || __builtin_add_overflow(pos, term, &pos);
        if (k + 1 < n) overflow = overflow || __builtin_mul_overflow(stride, sizes[k], &stride);
    }
    if (overflow) {
        kTrace.fail("E-Position too large", err);
        return 0;
    }
    return pos;
}

void zvqsort(std::int32_t n, int descending, std::span<float> values, std::span<std::int32_t> index)
{
    std::int64_t count = n;
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(values.size()));
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(index.size()));
    if (count < 1) return;
    // Values 3, 1, 2 start with index 1, 2, 3 and end as 1, 2, 3 with index 2, 3, 1.
    for (std::int64_t k = 1; k <= count; ++k) index[k - 1] = static_cast<std::int32_t>(k);
    quickSort(values, index, 1, count);
    // Descending order is the ascending result reversed, so equal values appear in the opposite
    // order too; for an odd count the middle element stays.
    if (descending != 0) {
        for (std::int64_t i = 1; i <= count / 2; ++i) {
            std::swap(values[i - 1], values[count - i]);
            std::swap(index[i - 1], index[count - i]);
        }
    }
}

void zvrank(std::int32_t n, int descending, std::span<const float> values, std::span<float> sorted,
            std::span<std::int32_t> index)
{
    std::int64_t count = std::min<std::int64_t>(n, static_cast<std::int64_t>(values.size()));
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(sorted.size()));
    if (count < 1) return;
    std::copy(values.begin(), values.begin() + count, sorted.begin());
    zvqsort(static_cast<std::int32_t>(count), descending, sorted, index);
}

void inttot(std::int32_t /*arrayLength*/, std::int32_t n, std::span<const std::int32_t> values,
            std::int64_t& total, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"INTTOT"};
    // total is written only after both checks pass, so a failure leaves the caller's value as it
    // was; n = 0 gives 0.
    tstlei(0, n, "E 1 110", err);
    if (kTrace.failed(err)) return;
    tstlei(n, static_cast<std::int64_t>(values.size()), "E 1 120", err);
    if (kTrace.failed(err)) return;
    total = 0;
    for (std::int32_t k = 0; k < n; ++k) total += values[k];
}

void incpar(std::int32_t required, std::int32_t current, std::string_view name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"INCPAR"};
    if (current >= required) return;
    // The current value is printed before the required one, for example 400 and then 500; if
    // printing fails, that error is the one returned.
    zvto2(R"(\n (Parameter problem with '%t'.))", R"(\n (Current value is %i but should be at least %i.)\n)",
          name, " ", current, required, err);
    if (kTrace.failed(err)) return;
    kTrace.internal("E-Parameter value problem", err);
}

}  // namespace services
