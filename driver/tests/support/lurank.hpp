// The numerical rank of an assembled left-hand side as the library's sparse
// LU finds it (K3 of the programs' closure tests).
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace driver::testing {

// Entries by (row, column), both from 1, of a square system of order `n`.
using LhsEntries = std::map<std::pair<std::int32_t, std::int32_t>, double>;

// The rank the library's LU reports at pivot tolerance `tolerance` after
// equilibrating `lhs` (each row, then each column, by its largest
// magnitude; the entries then in single precision, as the LU takes them).
// With `copyOf` above 0, row `copyOf` is written over row 1 (a system one
// short of full rank, to show the check sees it).  -1, with a test failure
// added, when the LU stops with an error.
std::int32_t equilibratedLuRank(const LhsEntries& lhs, std::int32_t n, float tolerance, std::int32_t copyOf = 0);

}  // namespace driver::testing
