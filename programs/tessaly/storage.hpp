// tessaly's model storage: 390 coefficients of one to four dimensions in
// two modules (1 to 300, 301 to 390), two of them integer (c00007 over set
// 6 and the single value c00082); the update arrays of the 42 coefficients
// the model updates, all in the first module; and the value arrays of 254
// of its 260 variables, variable 96 with a first extent fixed at 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/genstorage.hpp"

namespace tessaly {

inline constexpr std::int32_t kNumCoefficients = 390;
inline constexpr std::int32_t kNumVariables = 260;
// The coefficient storage is split here: a module holds at most 300 arrays.
inline constexpr std::int32_t kFirstModuleLast = 300;

// The shape tables: one row per coefficient (CSNO 1 to 390 in order), per
// updated coefficient and per variable with values (in increasing number).
const std::vector<driver::CoefficientShape>& shapeTable();
const std::vector<driver::CoefficientShape>& updateTable();
const std::vector<driver::CoefficientShape>& variableTable();
// The updated coefficients' numbers, in increasing order.
std::span<const std::int32_t> updatedCoefficients();

// The trace names and the module split.
driver::StorageProfile profile();

// The program's storages (one each per process) and their lookups.
driver::CoefficientStorage& storage();
driver::UpdateStorage& updates();
driver::VariableStorage& variables();
void installStorage();

}  // namespace tessaly
