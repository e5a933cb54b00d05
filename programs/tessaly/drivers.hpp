// tessaly's first six statement drivers, m00001 to m00006 (the statements
// written in the model file itself: sets, subsets, reads and writes, the
// size formulas, the two assertions, the set formula, the 146 model
// formulas and the range checks), each a table of its statements in model
// order run by the statement engine.
#pragma once

#include <array>

#include "driver/genframe.hpp"
#include "driver/program.hpp"

namespace tessaly {

inline constexpr std::size_t kStatementDrivers = 6;

// The drivers' tables, for the tests that compare them with the model.
const std::array<driver::DriverTable, kStatementDrivers>& driverTables();

void m00001(driver::PassArguments& args, services::ErrMsg& err);
void m00002(driver::PassArguments& args, services::ErrMsg& err);
void m00003(driver::PassArguments& args, services::ErrMsg& err);
void m00004(driver::PassArguments& args, services::ErrMsg& err);
void m00005(driver::PassArguments& args, services::ErrMsg& err);
void m00006(driver::PassArguments& args, services::ErrMsg& err);

// The driver list, in the order the main program calls them.
const std::array<driver::DriverEntry, kStatementDrivers>& drivers();

}  // namespace tessaly
