#include "services/core/memory.hpp"

namespace services {
namespace detail {

AllocationSeam& allocationSeam()
{
    static AllocationSeam seam;
    return seam;
}

bool allocationMustFail()
{
    AllocationSeam& s = allocationSeam();
    if (s.skip > 0) {
        --s.skip;
        return false;
    }
    if (s.fail > 0) {
        --s.fail;
        return true;
    }
    return false;
}

}  // namespace detail

FailAllocations::FailAllocations(std::int64_t count, std::int64_t skip)
    : saved_(detail::allocationSeam())
{
    detail::allocationSeam() = {skip, count};
}

FailAllocations::~FailAllocations() { detail::allocationSeam() = saved_; }

bool checkedProduct(std::span<const std::int64_t> sizes, std::int64_t& product, std::int64_t bound)
{
    if (bound < 0) return false;
    std::int64_t p = 1;
    for (std::int64_t s : sizes) {
        if (s < 0) return false;
        if (s != 0 && p > bound / s) return false;
        p *= s;
    }
    if (p > bound) return false;
    product = p;
    return true;
}

}  // namespace services
