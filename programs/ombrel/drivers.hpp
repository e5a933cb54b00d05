// ombrel's eight statement drivers, m00001 to m00008, each a table of its
// statements in model order run by the statement engine.
#pragma once

#include <array>

#include "driver/genframe.hpp"
#include "driver/program.hpp"

namespace ombrel {

// The drivers' tables, for the tests that compare them with the model.
const std::array<driver::DriverTable, 8>& driverTables();

void m00001(driver::PassArguments& args, services::ErrMsg& err);
void m00002(driver::PassArguments& args, services::ErrMsg& err);
void m00003(driver::PassArguments& args, services::ErrMsg& err);
void m00004(driver::PassArguments& args, services::ErrMsg& err);
void m00005(driver::PassArguments& args, services::ErrMsg& err);
void m00006(driver::PassArguments& args, services::ErrMsg& err);
void m00007(driver::PassArguments& args, services::ErrMsg& err);
void m00008(driver::PassArguments& args, services::ErrMsg& err);

// The driver list of the program descriptor.
const std::array<driver::DriverEntry, 8>& drivers();

}  // namespace ombrel
