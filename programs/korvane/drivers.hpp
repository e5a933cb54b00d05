// korvane's statement drivers m00001 to m00012, each a table of
// its statements in model order run by the statement engine: the sets and
// subsets, the declarations, the base data read, the national accounts, the
// shares and the demand system, the margin totals, and the starting values
// of the shares the model updates (SH_OTP to SHR_INTGCT12), closed by the
// range checks of VST and VTMFSD; then, from m00008 on, the formulas of
// the coefficients introduced while condensing the model (C00146 to
// C00381), one unguarded formula per statement.
#pragma once

#include <array>

#include "driver/genframe.hpp"
#include "driver/program.hpp"

namespace korvane {

// The drivers' tables, for the tests that compare them with the model.
const std::array<driver::DriverTable, 12>& driverTables();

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
void m00012(driver::PassArguments& args, services::ErrMsg& err);

// The driver list of the program descriptor.
const std::array<driver::DriverEntry, 12>& drivers();

// The equation group of the program descriptor, m00013 to m00026 in call
// order.  m00021 to m00026 come with the program's last equation drivers;
// until then their places stop the run with an internal error naming the
// driver, so that a pass never skips equations silently.
const std::array<driver::GroupDriver<driver::EquationArguments>, 14>& equationDrivers();

// The backsolve group (m00027) and the update group (m00028 to m00030) of
// the program descriptor, in call order.
const std::array<driver::GroupDriver<driver::BacksolveArguments>, 1>& backsolveDrivers();
const std::array<driver::GroupDriver<driver::UpdateArguments>, 3>& updateDrivers();

}  // namespace korvane
