// The one allocation rule of every table group of run data: the model and
// run tables, the stores, the work arrays, the Command-file store and the
// statement stacks.
//
// A group is a set of FArrays allocated together by one allocator.  Each
// array of the group is described by a GroupArray: the FArray, its size
// word (where the allocator keeps its size, or none), the size wanted, the
// shape (the extents as a function of the size: n, n + 1, n by 7, 50 by n
// ...) and the fill value.  The allocator names itself and the action
// letters it accepts in a TableAllocator:
//
//     constexpr TableAllocator kAllst{"ALLST", "dp"};
//     allocateGroup(kAllst, action, err,
//                   groupArray(t.ssz, t.mmnst, n, std::int32_t{-1}),
//                   groupArray(t.stnm, t.mmnst, n, blanks(12)), ...);
//
// The actions:
//   no letter    (letters "") as "p".
//   "p"          every size is stored in its word, then every array is
//                allocated.  An array that is already allocated is a
//                failure like a lack of memory, and nothing is changed.
//   "d"          every array is freed; when some were not allocated, their
//                count goes to zvderr (1: "E-Trying to deallocate something
//                not allocated", an internal error; more: "E-Deallocation
//                error") and nothing is allocated.  Otherwise as "p".  The
//                old contents are lost, unless the allocator keeps contents
//                (keepsContents): then the entries that fit in the new
//                arrays are copied back, and when the wanted sizes cannot
//                be had the fallback sizes are tried.
//   "?"          a group whose arrays are all allocated and at least as
//                large as wanted is kept as it is (sizes not stored);
//                otherwise as "d" without the count.
//   other        "E-Unexpected ACTION", an internal error.
// A failure to get memory is status 5014 ("E-Insufficient memory") with
// the allocator's name in the trace; the arrays this call allocated are
// released again, so a group is either wholly allocated or not at all.
// Sizes below 0 give empty arrays.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace services {

struct TableAllocator {
    std::string_view name;            // in the error trace
    std::string_view letters;         // accepted among "p", "d", "?"; "" for none
    bool keepsContents = false;       // "d" keeps the entries that fit
};

// Extents of an array of group size n: [lead,] n * factor + add [, trail];
// a lead or trail of 0 is no such dimension.
struct GroupShape {
    std::int64_t lead = 0;
    std::int64_t factor = 1;
    std::int64_t add = 0;
    std::int64_t trail = 0;
};

// One array of a group, as the mechanism sees it.
class GroupArray {
public:
    GroupArray(std::int32_t* word, std::int64_t wanted, GroupShape shape)
        : word_(word), wanted_(wanted), shape_(shape)
    {
    }
    virtual ~GroupArray() = default;

    // The size read when the wanted size cannot be had ("d" of an allocator
    // that keeps contents); read only at that moment, so a caller may pass
    // the size word itself.
    void setFallback(const std::int32_t* fallback) { fallback_ = fallback; }

    [[nodiscard]] virtual bool allocated() const = 0;
    virtual void release() = 0;
    // Elements the array holds now, and would hold at size n.
    virtual std::int64_t elements() const = 0;
    std::int64_t elementsAt(std::int64_t n) const;
    // Allocates at size n (filled); false when it cannot be had.
    [[nodiscard]] virtual bool allocateAt(std::int64_t n) = 0;
    // Scratch copy of the contents ("d" keeping contents), back into the
    // array (the entries that fit), or dropped.
    [[nodiscard]] virtual bool saveContents() = 0;
    virtual void restoreContents() = 0;
    virtual void dropContents() = 0;

    std::int64_t wanted() const { return wanted_; }
    const std::int32_t* fallback() const { return fallback_; }
    void storeSize(std::int64_t n) const;

protected:
    int extents(std::int64_t n, std::array<std::int64_t, 3>& ext) const;
    std::int64_t middle(std::int64_t n) const;

private:
    std::int32_t* word_;
    std::int64_t wanted_;
    GroupShape shape_;
    const std::int32_t* fallback_ = nullptr;
};

template <class T>
class TypedGroupArray final : public GroupArray {
public:
    TypedGroupArray(FArray<T>& array, std::int32_t* word, std::int64_t wanted, T fill, GroupShape shape)
        : GroupArray(word, wanted, shape), array_(array), fill_(std::move(fill))
    {
    }

    [[nodiscard]] bool allocated() const override { return array_.allocated(); }
    void release() override { array_.deallocate(); }
    std::int64_t elements() const override { return array_.size(); }
    [[nodiscard]] bool allocateAt(std::int64_t n) override
    {
        std::array<std::int64_t, 3> ext{};
        const int rank = extents(n, ext);
        return array_.allocateN(ext.data(), rank, fill_);
    }
    [[nodiscard]] bool saveContents() override
    {
        const std::int64_t n = array_.size();
        if (n == 0) return true;
        if (!saved_.allocate({n})) return false;
        std::copy_n(array_.data(), n, saved_.data());
        return true;
    }
    void restoreContents() override
    {
        if (!saved_.allocated()) return;
        const std::int64_t n = std::min(saved_.size(), array_.size());
        std::copy_n(saved_.data(), n, array_.data());
        saved_.deallocate();
    }
    void dropContents() override { saved_.deallocate(); }

private:
    FArray<T>& array_;
    T fill_;
    FArray<T> saved_;
};

// An array of a group: its size word (nullptr: none kept), the size wanted,
// the fill value and the shape.
template <class T, class F>
TypedGroupArray<T> groupArray(FArray<T>& array, std::int32_t* word, std::int64_t wanted, F&& fill,
                              GroupShape shape = {})
{
    return TypedGroupArray<T>(array, word, wanted, T(std::forward<F>(fill)), shape);
}
template <class T, class F>
TypedGroupArray<T> groupArray(FArray<T>& array, std::int32_t& word, std::int64_t wanted, F&& fill,
                              GroupShape shape = {})
{
    return TypedGroupArray<T>(array, &word, wanted, T(std::forward<F>(fill)), shape);
}

namespace detail {
// The rule itself, over the group's arrays in order.
void runAllocation(const TableAllocator& allocator, std::string_view action, GroupArray* const* arrays,
                   std::size_t count, ErrMsg& err);
}  // namespace detail

// Carries out `action` on the group; a failure is reported through err.
template <class... A>
void allocateGroup(const TableAllocator& allocator, std::string_view action, ErrMsg& err, A&&... arrays)
{
    GroupArray* const list[] = {&arrays...};
    detail::runAllocation(allocator, action, list, sizeof...(A), err);
}

}  // namespace services
