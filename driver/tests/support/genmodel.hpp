// Test kit of the generated-code kit: the model tables made to match a
// shape table, so that the size check of ssal1c (pqcvsiz) knows every
// coefficient.  Sets 1 to setSizes.size() take the given sizes; each fixed
// extent gets a set of its own after them, of that size.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/genstorage.hpp"

namespace driver::testing {

void installShapeModel(const std::vector<CoefficientShape>& shapes, const std::vector<std::int32_t>& setSizes);

// The variable table of `numvc` variables, those of `rows` (numbers in
// increasing order) over the sets their shapes name, the others without
// arguments; every variable of status "c".  After installShapeModel.
void installVariables(const std::vector<CoefficientShape>& rows, std::int32_t numvc);

// Sets SSZ(set) for the sets of installShapeModel.
void setSize(std::int32_t set, std::int32_t size);

}  // namespace driver::testing
