// Numbers on files are 4 bytes, little-endian: 32-bit integers and IEEE
// binary32 reals, written and read field by field (never by dumping structs).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace services {

inline void putInt32(std::vector<std::byte>& out, std::int32_t v)
{
    // Unsigned, so the shifts bring in zeros and a negative value goes out as its two's complement
    // pattern.
    const auto u = static_cast<std::uint32_t>(v);
    // Least significant byte first whatever the host's own order: 258 (0x00000102) is appended as
    // 02 01 00 00.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
}

inline void putFloat32(std::vector<std::byte>& out, float v) { putInt32(out, std::bit_cast<std::int32_t>(v)); }

inline void putChars(std::vector<std::byte>& out, std::string_view s)
{
    for (char c : s) out.push_back(static_cast<std::byte>(c));
}

// The caller must ensure pos + 4 <= in.size(); the index is not checked here.
inline std::int32_t getInt32(std::span<const std::byte> in, std::size_t pos)
{
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(in[pos + static_cast<std::size_t>(k)]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

inline float getFloat32(std::span<const std::byte> in, std::size_t pos)
{
    return std::bit_cast<float>(getInt32(in, pos));
}

// Needs pos + n <= in.size(). The bytes are copied unchanged, so trailing blanks and NULs stay in
// the result.
inline std::string getChars(std::span<const std::byte> in, std::size_t pos, std::size_t n)
{
    std::string s(n, ' ');
    std::memcpy(s.data(), in.data() + pos, n);
    return s;
}

}  // namespace services
