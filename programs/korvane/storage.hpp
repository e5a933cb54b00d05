// korvane's model storage: 381 real coefficients of one to four dimensions
// in two modules (1 to 300, 301 to 381), the update arrays of the 66
// coefficients the model updates, and the value arrays of 151 of its 155
// variables.  Every extent is a set's size; nothing has a fixed extent.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/genstorage.hpp"

namespace korvane {

inline constexpr std::int32_t kNumCoefficients = 381;
inline constexpr std::int32_t kNumVariables = 155;
// The coefficient storage is split here: a module holds at most 300 arrays.
inline constexpr std::int32_t kFirstModuleLast = 300;

// The shape tables: one row per coefficient (CSNO 1 to 381 in order), per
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

}  // namespace korvane
