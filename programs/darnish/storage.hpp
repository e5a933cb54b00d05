// darnish's model storage: 50 coefficients of one to four dimensions, all
// over sets; c00001 is the one integer coefficient.  The program has no
// variables, update arrays or equations.
#pragma once

#include <vector>

#include "driver/genstorage.hpp"

namespace darnish {

inline constexpr std::int32_t kNumCoefficients = 50;

// The shape table, one row per coefficient, CSNO 1 to 50 in order.
const std::vector<driver::CoefficientShape>& shapeTable();

// The program's storage (one per process) and its lookups.
driver::CoefficientStorage& storage();
void installStorage();

}  // namespace darnish
