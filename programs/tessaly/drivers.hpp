// tessaly's eleven statement drivers, each a table of its statements in
// model order run by the statement engine: m00001 to m00006 carry out the
// statements written in the model file itself (sets, subsets, reads and
// writes, the size formulas, the two assertions, the set formula, the 146
// model formulas and the range checks), m00007 to m00011 the 217 formulas
// of the coefficients introduced while condensing the model (50, 50, 50,
// 50 and 17 statements).
#pragma once

#include <array>

#include "driver/genframe.hpp"
#include "driver/program.hpp"

namespace tessaly {

inline constexpr std::size_t kStatementDrivers = 11;

// The drivers' tables, for the tests that compare them with the model.
const std::array<driver::DriverTable, kStatementDrivers>& driverTables();

void m00001(driver::PassArguments& args, services::ErrMsg& err);
void m00002(driver::PassArguments& args, services::ErrMsg& err);
void m00003(driver::PassArguments& args, services::ErrMsg& err);
void m00004(driver::PassArguments& args, services::ErrMsg& err);
void m00005(driver::PassArguments& args, services::ErrMsg& err);
void m00006(driver::PassArguments& args, services::ErrMsg& err);
void m00007(driver::PassArguments& args, services::ErrMsg& err);
void m00008(driver::PassArguments& args, services::ErrMsg& err);
void m00009(driver::PassArguments& args, services::ErrMsg& err);
void m00010(driver::PassArguments& args, services::ErrMsg& err);
void m00011(driver::PassArguments& args, services::ErrMsg& err);

// The driver list, in the order the main program calls them.
const std::array<driver::DriverEntry, kStatementDrivers>& drivers();

// The equation group of the program descriptor, m00012 to m00029 in call
// order, each running its submatrix table (driver::builtEquationDriver).
inline constexpr std::size_t kEquationDrivers = 18;
const std::array<driver::GroupDriver<driver::EquationArguments>, kEquationDrivers>& equationDrivers();

// The backsolve group (m00030 to m00032, called per solution column) and
// the update group (m00033, then m00034 while the subinterval goes on) of
// the program descriptor.
inline constexpr std::size_t kBacksolveDrivers = 3;
inline constexpr std::size_t kUpdateDrivers = 2;
const std::array<driver::GroupDriver<driver::BacksolveArguments>, kBacksolveDrivers>& backsolveDrivers();
const std::array<driver::GroupDriver<driver::UpdateArguments>, kUpdateDrivers>& updateDrivers();

}  // namespace tessaly
