// A 1-based window on an array the caller owns.  The sparse LU kernels work
// on arrays whose indices are 1-based data (they go to files), so the
// kernels index them as written; the window checks every index in Debug and
// sanitizer builds.  A window is made afresh on every call: the caller may
// move the arrays between two calls of a resumable kernel.
#pragma once

#include <cassert>
#include <cstdint>

namespace linear {

template <class T>
class Vec1 {
public:
    Vec1() = default;
    Vec1(T* data, std::int64_t size) : data_(data), size_(size) {}

    T& operator()(std::int64_t i) const
    {
#ifdef ZV_BOUNDS_CHECK
        assert(i >= 1 && i <= size_);
#endif
        return data_[i - 1];
    }
    // Address of element i (i may be size()+1: one past the end).
    T* at(std::int64_t i) const
    {
#ifdef ZV_BOUNDS_CHECK
        assert(i >= 1 && i <= size_ + 1);
#endif
        return data_ + (i - 1);
    }
    std::int64_t size() const { return size_; }

private:
    T* data_ = nullptr;
    std::int64_t size_ = 0;
};

// Largest value an index or size held in 32 bits may take.
inline constexpr std::int64_t kMaxInt32 = 2147483647;

}  // namespace linear
