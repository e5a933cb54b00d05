// Model storage as the library sees it.
//
// A model program keeps each coefficient, update array and variable in an
// FArray of its own (its storage).  The library never names those arrays:
// it asks a lookup for an object by number and receives an ArrayRef, a
// non-owning view of the array: address and whether there is storage at
// all (null: none; an array allocated over an empty set has storage and no
// elements), element type,
// rank, and per dimension the lower bound, upper bound and stride in
// elements, the first index varying fastest.  A view stays valid until the
// array is released or allocated again.
//
//     CoefficientSlots slots;
//     ssctp(csno, slots, err);
//     if (kTrace.failed(err)) return;
//     const ArrayRef& a = slots.find(nargs, 'r');     // rank 0 and 1: one dimension
//     if (a.null()) ...                                // not allocated: an internal error
//     float v = a.real({i, j});                        // checked under ZV_BOUNDS_CHECK
//
// Lookups fill a fixed list of slots: CoefficientSlots (ssctp) holds 14,
// real arrays of 1 to 7 dimensions then integer arrays of 1 to 7; RealSlots
// (ssutp, ssvtp) holds the 7 real ones.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "services/core/farray.hpp"

namespace modelaccess {

using services::FArray;

enum class ElementType : char { real = 'r', integer = 'i' };

inline constexpr int kMaxRank = 7;

class ArrayRef {
public:
    ArrayRef() = default;

    // A view of an allocated FArray; an unallocated one gives a null view.
    static ArrayRef of(FArray<float>& a) { return make(a.data(), ElementType::real, a); }
    static ArrayRef of(FArray<std::int32_t>& a) { return make(a.data(), ElementType::integer, a); }

    // No storage: the array is not allocated.
    [[nodiscard]] bool null() const { return !storage_; }
    ElementType type() const { return type_; }
    int rank() const { return rank_; }
    std::int64_t lower(int d) const { return d >= 1 && d <= rank_ ? lb_[d - 1] : 1; }
    std::int64_t upper(int d) const { return d >= 1 && d <= rank_ ? ub_[d - 1] : 1; }
    std::int64_t stride(int d) const { return d >= 1 && d <= rank_ ? stride_[d - 1] : 0; }
    // Extent of dimension d (never below 0); 1 beyond the rank.
    std::int64_t extent(int d) const
    {
        if (d < 1 || d > rank_) return 1;
        const std::int64_t e = ub_[d - 1] - lb_[d - 1] + 1;
        return e < 0 ? 0 : e;
    }
    // Number of elements (product of the extents); 0 for a null view.
    std::int64_t count() const
    {
        if (null()) return 0;
        std::int64_t n = 1;
        for (int d = 1; d <= rank_; ++d) n *= extent(d);
        return n;
    }
    // True when the storage is contiguous in storage order.
    [[nodiscard]] bool contiguous() const
    {
        std::int64_t s = 1;
        for (int d = 1; d <= rank_; ++d) {
            if (extent(d) > 1 && stride_[d - 1] != s) return false;
            s *= extent(d);
        }
        return true;
    }

    // The first element; only for a view that is not null and of the type.
    float* reals() const { return type_ == ElementType::real ? static_cast<float*>(address_) : nullptr; }
    std::int32_t* ints() const
    {
        return type_ == ElementType::integer ? static_cast<std::int32_t*>(address_) : nullptr;
    }

    // 0-based element offset of an index tuple (one index per dimension,
    // missing ones at their lower bounds).
    std::int64_t offset(std::initializer_list<std::int64_t> idx) const
    {
        std::int64_t off = 0;
        int d = 0;
        for (const std::int64_t i : idx) {
            if (d >= rank_) {
                check(i, 1, 1);
                ++d;
                continue;
            }
            check(i, lb_[d], ub_[d]);
            off += (i - lb_[d]) * stride_[d];
            ++d;
        }
        return off;
    }
    float& real(std::initializer_list<std::int64_t> idx) const { return reals()[offset(idx)]; }
    std::int32_t& integer(std::initializer_list<std::int64_t> idx) const { return ints()[offset(idx)]; }
    // Element by 0-based position in storage order (a contiguous view).
    float& realAt(std::int64_t k) const
    {
        check(k, 0, count() - 1);
        return reals()[k];
    }
    std::int32_t& intAt(std::int64_t k) const
    {
        check(k, 0, count() - 1);
        return ints()[k];
    }

private:
    template <class T>
    static ArrayRef make(void* address, ElementType type, const FArray<T>& a)
    {
        ArrayRef r;
        r.type_ = type;
        if (!a.allocated()) return r;
        r.storage_ = true;
        r.address_ = address;
        r.rank_ = a.rank();
        std::int64_t s = 1;
        for (int d = 1; d <= r.rank_; ++d) {
            r.lb_[d - 1] = 1;
            r.ub_[d - 1] = a.extent(d);
            r.stride_[d - 1] = s;
            s *= a.extent(d);
        }
        return r;
    }

    static void check(std::int64_t i, std::int64_t lo, std::int64_t hi) { services::checkIndex("ArrayRef", i, lo, hi); }

    void* address_ = nullptr;
    bool storage_ = false;
    ElementType type_ = ElementType::real;
    int rank_ = 0;
    std::array<std::int64_t, kMaxRank> lb_{};
    std::array<std::int64_t, kMaxRank> ub_{};
    std::array<std::int64_t, kMaxRank> stride_{};
};

// The slot of an object of `nargs` arguments: arguments 0 and 1 both use
// the one-dimensional slot (an object without arguments is stored as one
// element of one dimension).
inline int slotRank(std::int32_t nargs) { return nargs < 1 ? 1 : nargs; }

// The fourteen results of a coefficient lookup.
struct CoefficientSlots {
    std::array<ArrayRef, 2 * kMaxRank> slot{};

    ArrayRef& real(int rank) { return slot[static_cast<std::size_t>(rank - 1)]; }
    ArrayRef& integer(int rank) { return slot[static_cast<std::size_t>(kMaxRank + rank - 1)]; }
    // The slot of an object of `nargs` arguments and type 'r' or 'i'; a
    // null view for a rank beyond 7.
    const ArrayRef& find(std::int32_t nargs, char type) const
    {
        static const ArrayRef none;
        const int r = slotRank(nargs);
        if (r > kMaxRank) return none;
        return slot[static_cast<std::size_t>((type == 'i' ? kMaxRank : 0) + r - 1)];
    }
    void clear() { slot.fill(ArrayRef()); }
};

// The seven results of an update-array or variable lookup.
struct RealSlots {
    std::array<ArrayRef, kMaxRank> slot{};

    ArrayRef& real(int rank) { return slot[static_cast<std::size_t>(rank - 1)]; }
    const ArrayRef& find(std::int32_t nargs) const
    {
        static const ArrayRef none;
        const int r = slotRank(nargs);
        return r > kMaxRank ? none : slot[static_cast<std::size_t>(r - 1)];
    }
    void clear() { slot.fill(ArrayRef()); }
};

}  // namespace modelaccess
