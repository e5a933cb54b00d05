// darnish's five statement drivers, m00001 to m00005, each a table of its
// statements in model order run by the statement engine.
#pragma once

#include <array>

#include "driver/genframe.hpp"
#include "driver/program.hpp"

namespace darnish {

// The drivers' tables, for the tests that compare them with the model.
const std::array<driver::DriverTable, 5>& driverTables();

void m00001(driver::PassArguments& args, services::ErrMsg& err);
void m00002(driver::PassArguments& args, services::ErrMsg& err);
void m00003(driver::PassArguments& args, services::ErrMsg& err);
void m00004(driver::PassArguments& args, services::ErrMsg& err);
void m00005(driver::PassArguments& args, services::ErrMsg& err);

// The driver list of the program descriptor.
const std::array<driver::DriverEntry, 5>& drivers();

}  // namespace darnish
