/*
 * Fills and compares the fixed-length message buffer, whose unused tail is kept blank.
 */
#include "services/core/errmsg.hpp"

#include <algorithm>

namespace services {

void ErrMsg::set(std::string_view text)
{
    buf_.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), kLen), buf_.begin());
}

bool ErrMsg::blank() const
{
    return std::all_of(buf_.begin(), buf_.end(), [](char c) { return c == ' '; });
}

std::string ErrMsg::trimmed() const
{
    std::size_t n = kLen;
    while (n > 0 && buf_[n - 1] == ' ') --n;
    return std::string(buf_.data(), n);
}

bool ErrMsg::operator==(std::string_view other) const
{
    // Padding or cutting other first makes "" equal a blank message and ignores text beyond 70
    // characters.
    return *this == ErrMsg(other);
}

}  // namespace services
