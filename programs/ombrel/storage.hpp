// ombrel's model storage: 99 real coefficients of one to five dimensions,
// a few with fixed extents (2, 3 or 5) that do not follow the set sizes.
// The program has no integer coefficient, no variables, update arrays or
// equations.
#pragma once

#include <vector>

#include "driver/genstorage.hpp"

namespace ombrel {

inline constexpr std::int32_t kNumCoefficients = 99;

// The shape table, one row per coefficient, CSNO 1 to 99 in order.
const std::vector<driver::CoefficientShape>& shapeTable();

// The program's storage (one per process) and its lookups.
driver::CoefficientStorage& storage();
void installStorage();

}  // namespace ombrel
