/*
 * Fills in the default controls of the MA48 routines and works out where each part of the KEEP
 * array begins. The mark for an unusable KEEP is written and tested through the same layout, so
 * both sides must pass the same m and n.
 */
#include "linear/controls.hpp"

#include "linear/codes.hpp"
#include "linear/vec1.hpp"
#include "services/core/context.hpp"

namespace linear {

void ma48i(Ma48Cntl& cntl, Ma48Icntl& icntl)
{
    cntl(1) = services::pqdebg()(kDebugLateFullSwitch) != 0 ? 0.5f : 0.4f;
    cntl(2) = 0.1f;
    cntl(3) = 0.0f;
    cntl(4) = 0.0f;
    cntl(5) = 0.5f;
    icntl(1) = 0;
    icntl(2) = 0;
    icntl(3) = 0;
    icntl(4) = 3;
    icntl(5) = 32;
    icntl(6) = 1;
    icntl(7) = 1;
    icntl(8) = 0;
    icntl(9) = 10;
}

bool KeepLayout::make(std::int64_t m, std::int64_t n, std::int64_t nb, KeepLayout& layout)
{
    if (m < 0 || n < 0 || nb < 0) return false;
    // Computed in 64 bits so that the range test sees the true length. For m 3, n 4 and nb 2,
    // kblock is 25 and the length 31; no other offset exceeds the length, so one test covers them
    // all.
    const std::int64_t kblock = m + 5 * n + 2;
    const std::int64_t length = kblock + 3 * nb;
    if (length > kMaxInt32) return false;
    layout.iptrl = static_cast<std::int32_t>(m + n);
    layout.iptru = static_cast<std::int32_t>(m + 2 * n);
    layout.iptrd = static_cast<std::int32_t>(m + 3 * n);
    layout.iptro = static_cast<std::int32_t>(m + 4 * n + 1);
    layout.nblock = static_cast<std::int32_t>(m + 5 * n);
    layout.mblock = static_cast<std::int32_t>(m + 5 * n + 1);
    layout.kblock = static_cast<std::int32_t>(kblock);
    layout.lblock = static_cast<std::int32_t>(length);
    layout.length = length;
    return true;
}

void markKeepUnusable(std::int32_t m, std::int32_t n, std::int32_t* keep)
{
    KeepLayout L;
    // With nb 0 the position depends on m and n alone, so the number of blocks need not be known.
    if (KeepLayout::make(m, n, 0, L)) keep[L.kblock + 3 - 1] = kKeepUnusable;
}

bool keepUnusable(std::int32_t m, std::int32_t n, const std::int32_t* keep)
{
    KeepLayout L;
    // The order matters: keep is read only after make has filled L.
    return m >= 1 && n >= 1 && KeepLayout::make(m, n, 0, L) && keep[L.kblock + 3 - 1] == kKeepUnusable;
}

}  // namespace linear
