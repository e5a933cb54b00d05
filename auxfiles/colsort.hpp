// Sorting the entries of a sparse matrix by column, in place and in time
// proportional to the number of entries.  The order it leaves within a
// column decides the bytes of the Equations file's nonzero and row-position
// vectors, so every caller that groups entries by column or by row uses
// this one routine.
#pragma once

#include <cstdint>
#include <span>

namespace auxfiles {

// Sorts a(1..maxa) with its companion inum (row numbers) into column order
// by the key jnum(k) + jdisp, which must lie in 1..nc.  jptr(j) (nc
// entries) returns the position of the first entry of column j; jnum is
// destroyed (every element ends as -jdisp).  No work array: displaced
// entries are carried along chains, each entry moved once.  Within a
// column entries land in the order the chains reach them.
template <class Real>
void mc20a(std::int32_t nc, std::int32_t maxa, std::span<Real> a, std::span<std::int32_t> inum,
           std::span<std::int32_t> jptr, std::span<std::int32_t> jnum, std::int32_t jdisp)
{
    auto A = [&](std::int64_t k) -> Real& { return a[static_cast<std::size_t>(k - 1)]; };
    auto I = [&](std::int64_t k) -> std::int32_t& { return inum[static_cast<std::size_t>(k - 1)]; };
    auto J = [&](std::int64_t k) -> std::int32_t& { return jnum[static_cast<std::size_t>(k - 1)]; };
    auto P = [&](std::int64_t j) -> std::int32_t& { return jptr[static_cast<std::size_t>(j - 1)]; };
    if (nc < 1) return;
    for (std::int32_t j = 1; j <= nc; ++j) P(j) = 0;
    for (std::int32_t k = 1; k <= maxa; ++k) ++P(J(k) + jdisp);
    // Counts become the first position of each column.
    std::int32_t start = 1;
    for (std::int32_t j = 1; j <= nc; ++j) {
        const std::int32_t count = P(j);
        P(j) = start;
        start += count;
    }
    for (std::int32_t i = 1; i <= maxa; ++i) {
        if (J(i) + jdisp == 0) continue;
        Real value = A(i);
        std::int32_t row = I(i);
        std::int32_t col = J(i) + jdisp;
        J(i) = -jdisp;
        for (std::int32_t step = 1; step <= maxa; ++step) {
            const std::int32_t loc = P(col);
            ++P(col);
            const Real savedValue = A(loc);
            const std::int32_t savedRow = I(loc);
            const std::int32_t savedCol = J(loc) + jdisp;
            A(loc) = value;
            I(loc) = row;
            J(loc) = -jdisp;
            if (savedCol == 0) break;
            value = savedValue;
            row = savedRow;
            col = savedCol;
        }
    }
    // Each pointer now stands at the start of the next column.
    for (std::int32_t j = nc; j >= 2; --j) P(j) = P(j - 1);
    P(1) = 1;
}

}  // namespace auxfiles
