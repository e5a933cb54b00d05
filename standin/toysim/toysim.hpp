// The simulation toys toysim and toysimu: the stand-in's three-equation
// model (standin/manifests/toy-sim and toy-simu) written by hand as the
// model compiler would write it, on the generated-code kit.  They are test
// scaffolding for the simulating main program, not programs of the suite.
//
// One reads-and-formulas driver SIMDRV (the declaration of VOM, sets COM
// and REG, the reads of VOM and PRICE, the formulas SHR and STK, the
// read-back of STK), one equation driver EQDRV (E_x: p_x and its factor
// times p_y through pqcsm2; E_y: the routine E_Y_PX through pqanz2 and two
// constants through pqcsm2), one backsolve driver BSDRV (BS_F_Z: f_z = p_x)
// and one update driver UPDRV (UP_VOM from p_x with its range check, UP_STK
// from p_y, each followed by its update-mode write).
//
// The two toys differ in E_x's factor only: PRICE in toysim, STK in
// toysimu, so that toysimu's left-hand side moves with the updated data.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "blocks/identities.hpp"
#include "driver/genframe.hpp"
#include "driver/genstorage.hpp"
#include "driver/program.hpp"

// Coefficients, variables and equations by number.
namespace toysim::csno {
inline constexpr std::int32_t kVom = 1, kPrice = 2, kShr = 3, kStk = 4;
}  // namespace toysim::csno
namespace toysim::vcno {
inline constexpr std::int32_t kPx = 1, kPy = 2, kFz = 3, kAy = 4;
}  // namespace toysim::vcno
namespace toysim::eqno {
inline constexpr std::int32_t kEx = 1, kEy = 2, kEz = 3;
}  // namespace toysim::eqno

namespace toysim {

enum class Toy { sim, simu };

// E_x's factor: PRICE in toysim, STK in toysimu.
constexpr std::int32_t factorOf(Toy toy) { return toy == Toy::sim ? csno::kPrice : csno::kStk; }

// The program's name ("toysim", "toysimu") and its identity texts.
const blocks::ProgramIdentity& identity(Toy toy);

// Shape tables: the four coefficients, the two update arrays (VOM, STK)
// and the four variables' value arrays.
const std::vector<driver::CoefficientShape>& shapeTable();
const std::vector<driver::CoefficientShape>& updateTable();
const std::vector<driver::CoefficientShape>& variableTable();

// Each toy's storage, one per process, released at each run.
driver::CoefficientStorage& storage(Toy toy);
driver::UpdateStorage& updates(Toy toy);
driver::VariableStorage& variables(Toy toy);

// The reads-and-formulas driver's table, for the tests that compare it
// with the manifest.
const std::array<driver::DriverTable, 1>& driverTables(Toy toy);

// The drivers by group, and the program descriptor of the simulating kind.
const driver::DriverGroups& driverGroups(Toy toy);
driver::ProgramDescriptor descriptor(Toy toy);

}  // namespace toysim
