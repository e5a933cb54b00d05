#include "services/core/text.hpp"

#include <algorithm>

namespace services {

std::string padded(std::string_view s, std::size_t n)
{
    std::string out(n, ' ');
    std::copy_n(s.begin(), std::min(s.size(), n), out.begin());
    return out;
}

void assign(std::string& dst, std::string_view src)
{
    const std::size_t n = dst.size();
    const std::size_t k = std::min(src.size(), n);
    std::copy_n(src.begin(), k, dst.begin());
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(k), dst.end(), ' ');
}

std::size_t sigLen(std::string_view s)
{
    if (s.empty()) return 0;
    const std::size_t n = stripTrailing(s).size();
    return n == 0 ? 1 : n;
}

std::string_view trimmedView(std::string_view s)
{
    return s.substr(0, sigLen(s));
}

bool isBlank(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string_view stripTrailing(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool equalTrimmed(std::string_view a, std::string_view b)
{
    return stripTrailing(a) == stripTrailing(b);
}

bool equalTrimmedNoCase(std::string_view a, std::string_view b)
{
    a = stripTrailing(a);
    b = stripTrailing(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace services
