// The complementarity toy toycp: the stand-in's model of one
// complementarity (standin/manifests/toy-cp) written by hand as the model
// compiler would write it, on the generated-code kit.  Test scaffolding
// for the complementarity runs of the simulating main program, not a
// program of the suite.
//
// One reads-and-formulas driver CPDRV (set COM, the declarations of XLEV
// and ELEV, the read of XLEV, the formula ELEV = XLEV / 4 and its
// read-back), one equation driver CPEQ (E_cp1_e: the expression, the
// routine E_CP1_X on x and the switch; E_cp1_lb: the lower-bound
// difference; E_cp1_x: x from its shifter a_x and the dummy), no backsolves and
// one update driver CPUPD (UP_XLEV from x, UP_ELEV from the expression, as
// ordinary changes, each followed by its update-mode write).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "blocks/identities.hpp"
#include "driver/genframe.hpp"
#include "driver/genstorage.hpp"
#include "driver/program.hpp"

namespace toycp::csno {
inline constexpr std::int32_t kXlev = 1, kElev = 2;
}  // namespace toycp::csno
namespace toycp::vcno {
inline constexpr std::int32_t kX = 1, kE = 2, kDummy = 3, kLowerDifference = 4, kSwitch = 5, kShift = 6;
}  // namespace toycp::vcno
namespace toycp::eqno {
inline constexpr std::int32_t kExpression = 1, kLowerBound = 2, kX = 3;
}  // namespace toycp::eqno

namespace toycp {

const blocks::ProgramIdentity& programIdentity();

const std::vector<driver::CoefficientShape>& shapeTable();
const std::vector<driver::CoefficientShape>& updateTable();
const std::vector<driver::CoefficientShape>& variableTable();

driver::CoefficientStorage& coefficientStorage();
driver::UpdateStorage& updateStorage();
driver::VariableStorage& variableStorage();

// The reads-and-formulas driver's table, for the test that compares it
// with the manifest.
const std::array<driver::DriverTable, 1>& driverTables();

driver::ProgramDescriptor programDescriptor();

}  // namespace toycp
