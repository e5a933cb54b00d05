// FArray<T>: the one array type for run data.  1-based, column-major (the
// first index varies fastest), 1 to 7 dimensions, extents and offsets in
// 64-bit arithmetic.  Indices are checked in bounds-checked builds
// (ZV_BOUNDS_CHECK: Debug and sanitizer builds); a bad index there aborts
// with the index and the extents.
//
//     FArray<float> a;
//     if (!a.allocate({3, 4})) { zvaerr(kNoMemoryStatus, err); ... }
//     a(3, 4) = 1.0f;            // last element; a.data()[11]
//
// allocate never throws: it returns false when memory cannot be had or the
// element count overflows 64 bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <vector>

#include "services/core/memory.hpp"

namespace services {

// In bounds-checked builds, aborts naming the array kind, the index and its
// range when i lies outside lo..hi; nothing otherwise.
inline void checkIndex([[maybe_unused]] const char* what, [[maybe_unused]] std::int64_t i,
                       [[maybe_unused]] std::int64_t lo, [[maybe_unused]] std::int64_t hi)
{
#ifdef ZV_BOUNDS_CHECK
    if (i < lo || i > hi) {
        std::fprintf(stderr, "%s index %lld outside %lld..%lld\n", what, static_cast<long long>(i),
                     static_cast<long long>(lo), static_cast<long long>(hi));
        std::abort();
    }
#endif
}

template <class T>
class FArray {
public:
    static constexpr int kMaxRank = 7;

    FArray() = default;

    [[nodiscard]] bool allocated() const { return allocated_; }
    int rank() const { return rank_; }
    std::int64_t size() const { return static_cast<std::int64_t>(data_.size()); }
    // Extent of dimension d (1-based); 1 beyond the rank.
    std::int64_t extent(int d) const { return d >= 1 && d <= rank_ ? ext_[d - 1] : 1; }

    // Allocates with the given extents (each >= 0), every element `fill`.
    // Replaces any earlier contents.
    [[nodiscard]] bool allocate(std::initializer_list<std::int64_t> extents, const T& fill = T())
    {
        return allocateN(extents.begin(), static_cast<int>(extents.size()), fill);
    }
    [[nodiscard]] bool allocateN(const std::int64_t* extents, int rank, const T& fill = T())
    {
        if (rank < 1 || rank > kMaxRank) return false;
        std::int64_t n = 0;
        if (!checkedProduct(std::span<const std::int64_t>(extents, static_cast<std::size_t>(rank)), n)) return false;
        std::array<std::int64_t, kMaxRank> e{};
        std::copy_n(extents, rank, e.begin());
        std::vector<T> fresh;
        if (!tryAllocate(fresh, n, fill)) return false;
        data_.swap(fresh);
        ext_ = e;
        rank_ = rank;
        allocated_ = true;
        return true;
    }

    void deallocate()
    {
        std::vector<T>().swap(data_);
        rank_ = 0;
        allocated_ = false;
    }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    // Element by flat 1-based position.
    T& flat(std::int64_t i) { check(i, 1, size()); return data_[static_cast<std::size_t>(i - 1)]; }
    const T& flat(std::int64_t i) const { check(i, 1, size()); return data_[static_cast<std::size_t>(i - 1)]; }

    template <class... I>
    T& operator()(I... idx) { return data_[static_cast<std::size_t>(offset(idx...))]; }
    template <class... I>
    const T& operator()(I... idx) const { return data_[static_cast<std::size_t>(offset(idx...))]; }

    // 0-based flat offset of a 1-based index tuple.
    template <class... I>
    std::int64_t offset(I... idx) const
    {
        static_assert(sizeof...(I) >= 1 && sizeof...(I) <= kMaxRank);
        const std::int64_t ix[] = {static_cast<std::int64_t>(idx)...};
        std::int64_t off = 0;
        std::int64_t stride = 1;
        for (std::size_t d = 0; d < sizeof...(I); ++d) {
            const std::int64_t ext = extent(static_cast<int>(d) + 1);
            check(ix[d], 1, ext);
            off += (ix[d] - 1) * stride;
            stride *= ext;
        }
        check(off + 1, 1, size());
        return off;
    }

    void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }

private:
    static void check(std::int64_t i, std::int64_t lo, std::int64_t hi) { checkIndex("FArray", i, lo, hi); }

    std::vector<T> data_;
    std::array<std::int64_t, kMaxRank> ext_{};
    int rank_ = 0;
    bool allocated_ = false;
};

// The whole of an array as a span, for the routines that take spans.
template <class T>
std::span<T> whole(FArray<T>& a)
{
    return {a.data(), static_cast<std::size_t>(a.size())};
}
template <class T>
std::span<const T> whole(const FArray<T>& a)
{
    return {a.data(), static_cast<std::size_t>(a.size())};
}

}  // namespace services
