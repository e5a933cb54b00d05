// What one analysis and factorisation leave in the nonzero arrays for the
// solve, gathered so that two runs can be compared byte for byte.
#pragma once

#include <cstdint>
#include <vector>

namespace linear::testing {

// KEEP, the permuted matrix (rows and values), the map, and per
// non-triangular block its factors (row indices and values of L and U, and
// the full part; the rest of a block's room is work space).
struct FactorImage {
    std::vector<std::int32_t> keep, irn, map;
    std::vector<float> values;
};

// The image of the factorisation of an order-n matrix with ne entries that
// KEEP describes, read from the module's nonzero arrays.
FactorImage factorImage(std::int32_t n, std::int32_t ne, const std::vector<std::int32_t>& keep);

// Same KEEP, map, rows and values, the values compared as bytes.
bool sameBytes(const FactorImage& a, const FactorImage& b);

}  // namespace linear::testing
