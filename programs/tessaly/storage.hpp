// tessaly's model storage: 390 coefficients of one to four dimensions in
// two modules (1 to 300, 301 to 390), two of them integer (c00007 over set
// 6 and the single value c00082); the update arrays of the 42 coefficients
// the model updates, all in the first module; and the value arrays of 254
// of its 260 variables, variable 96 with a first extent fixed at 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/storagetables.hpp"

namespace tessaly {

inline constexpr std::int32_t kNumCoefficients = 390;
inline constexpr std::int32_t kNumVariables = 260;
// The coefficient storage is split here: a module holds at most 300 arrays.
inline constexpr std::int32_t kFirstModuleLast = 300;

// The model's storage: its shape tables (one row per coefficient, CSNO 1
// to kNumCoefficients in order, per updated coefficient and per variable
// with values, in increasing number), the updated coefficients' numbers in
// increasing order, the trace names with the module split, and the
// program's storages (one each per process) with their lookups.
driver::ModelStorage& modelStorage();

inline const std::vector<driver::CoefficientShape>& shapeTable() { return modelStorage().shapeTable(); }
inline const std::vector<driver::CoefficientShape>& updateTable() { return modelStorage().updateTable(); }
inline const std::vector<driver::CoefficientShape>& variableTable() { return modelStorage().variableTable(); }
inline std::span<const std::int32_t> updatedCoefficients() { return modelStorage().updatedCoefficients(); }
// The program's differences of the storage procedures (trace names and
// checks).
inline driver::StorageProfile profile() { return modelStorage().profile(); }
inline driver::CoefficientStorage& storage() { return modelStorage().storage(); }
inline driver::UpdateStorage& updates() { return modelStorage().updates(); }
inline driver::VariableStorage& variables() { return modelStorage().variables(); }
inline void installStorage() { modelStorage().install(); }

}  // namespace tessaly
