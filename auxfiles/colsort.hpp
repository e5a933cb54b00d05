// Sorting the entries of a sparse matrix by column, in time proportional to
// the number of entries.  The order it leaves within a column decides the
// bytes of the Equations file's nonzero and row-position vectors and the
// pivots the LU routines choose, so every caller that groups entries by
// column or by row uses this one routine and its order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace auxfiles {

// The arrangement of the in-place chain sort below, found from the keys
// alone: origin[q] is the 0-based position whose entry the chains carry to
// the 0-based position q, and jptr(j) (nc entries) the 1-based first
// position of column j.  Every keys(k) + jdisp must lie in 1..nc, and every
// key ends as -jdisp; nc < 1 leaves everything untouched.
//
// The chains: for each position i in turn still holding its own entry, the
// entry is taken out and stored at the next free place of its column; what
// stood there is carried on the same way, until the chain comes back to i.
// Within a column entries land in the order the chains reach them, not in
// their earlier order.  Following the chains is a walk from one place to
// the next that the processor cannot run ahead of; on the keys alone it
// touches a third of the memory the entries would, and the entries are
// then moved once, by steps independent of each other.
void columnOrigins(std::int32_t nc, std::span<std::int32_t> keys, std::int32_t jdisp,
                   std::span<std::int32_t> jptr, std::vector<std::int32_t>& origin);

// Moves a and its companion inum (maxa = origin.size() entries) into the
// arrangement origin gives: entry q takes what stood at origin[q].
template <class Real>
void moveToOrigins(std::span<const std::int32_t> origin, std::span<Real> a, std::span<std::int32_t> inum)
{
    const std::size_t n = origin.size();
    const std::vector<Real> values(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<std::int32_t> indices(inum.begin(), inum.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t q = 0; q < n; ++q) {
        const auto p = static_cast<std::size_t>(origin[q]);
        a[q] = values[p];
        inum[q] = indices[p];
    }
}

// The same arrangement with the chains carried along with the whole entries,
// one place at a time and in place: the form for entries the caches hold,
// where walking them costs less than the keys-first form's extra passes.
template <class Real>
void mc20aInPlace(std::int32_t nc, std::int32_t maxa, std::span<Real> a, std::span<std::int32_t> inum,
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

// The keys-first form: the chains on the keys (columnOrigins), then the
// entries moved once (moveToOrigins).
template <class Real>
void mc20aKeysFirst(std::int32_t nc, std::int32_t maxa, std::span<Real> a, std::span<std::int32_t> inum,
                    std::span<std::int32_t> jptr, std::span<std::int32_t> jnum, std::int32_t jdisp)
{
    if (nc < 1) return;
    const auto n = static_cast<std::size_t>(std::max(maxa, 0));
    std::vector<std::int32_t> origin;
    columnOrigins(nc, jnum.first(n), jdisp, jptr, origin);
    moveToOrigins<Real>(origin, a.first(n), inum.first(n));
}

// From this many entries on (about 3 MB of them) the keys-first form is the
// faster: measured by auxfiles/bench/colsort_bench.cpp, about 0.4 of the
// in-place chains at 290,000 and at 2,000,000 entries (its read-ahead of
// each column's next key), 1.6 times slower at 20,000 before that.
inline constexpr std::int32_t kKeysFirstFrom = 250000;

// Sorts a(1..maxa) with its companion inum (row numbers) into column order
// by the key jnum(k) + jdisp, which must lie in 1..nc.  jptr(j) (nc
// entries) returns the position of the first entry of column j; jnum is
// destroyed (every element ends as -jdisp).  The order within each column
// is that of the chains; both forms give it.
template <class Real>
void mc20a(std::int32_t nc, std::int32_t maxa, std::span<Real> a, std::span<std::int32_t> inum,
           std::span<std::int32_t> jptr, std::span<std::int32_t> jnum, std::int32_t jdisp)
{
    if (maxa >= kKeysFirstFrom)
        mc20aKeysFirst<Real>(nc, maxa, a, inum, jptr, jnum, jdisp);
    else
        mc20aInPlace<Real>(nc, maxa, a, inum, jptr, jnum, jdisp);
}

}  // namespace auxfiles
