// Allocation without exceptions.  Every allocation of run data goes through
// tryAllocate, which turns std::bad_alloc (and a size that does not fit) into
// a false result; the caller then reports status 5014 through zvaerr.
//
// Tests make an allocation fail with FailAllocations: while one is alive, the
// next `skip` allocations succeed and the following `count` fail.
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace services {

// Status that callers pass to zvaerr when the system itself could not get
// memory.
inline constexpr int kNoMemoryStatus = 5014;

namespace detail {
struct AllocationSeam {
    std::int64_t skip = 0;
    std::int64_t fail = 0;
};
AllocationSeam& allocationSeam();
// True when the seam says this allocation must fail.
[[nodiscard]] bool allocationMustFail();
}  // namespace detail

class FailAllocations {
public:
    explicit FailAllocations(std::int64_t count = 1, std::int64_t skip = 0);
    ~FailAllocations();
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;

private:
    detail::AllocationSeam saved_;
};

// Resizes v to n elements, all set to `fill`.  Returns false (v unchanged)
// when n is negative, too large, or memory cannot be had.
template <class T>
[[nodiscard]] bool tryAllocate(std::vector<T>& v, std::int64_t n, const T& fill = T())
{
    if (n < 0 || static_cast<std::uint64_t>(n) > v.max_size()) return false;
    if (detail::allocationMustFail()) return false;
    try {
        std::vector<T> fresh(static_cast<std::size_t>(n), fill);
        v.swap(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The one size product: every product of sizes, counts or extents (from a
// caller or read from a file) goes through it.  Refuses a negative size and
// checks against the bound before each multiplication, so nothing ever
// wraps; false (product unchanged) when a size is negative or the product
// would exceed the bound.  A file format that limits its own sizes passes
// its limit as the bound.
[[nodiscard]] bool checkedProduct(std::span<const std::int64_t> sizes, std::int64_t& product,
                    std::int64_t bound = std::numeric_limits<std::int64_t>::max());
[[nodiscard]] inline bool checkedProduct(std::initializer_list<std::int64_t> sizes, std::int64_t& product,
                           std::int64_t bound = std::numeric_limits<std::int64_t>::max())
{
    return checkedProduct(std::span<const std::int64_t>(sizes.begin(), sizes.size()), product, bound);
}

}  // namespace services
