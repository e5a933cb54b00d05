// korvane as a simulating program: its identity and driver-group shape
// (7 + 5 / 14 / 1 / 3) from the instances' table, its drivers laid out by
// that shape, and its storages, in the descriptor the shared simulating
// main program runs.
#pragma once

#include "driver/program.hpp"
#include "driver/shapes.hpp"

namespace korvane {

// The generated drivers numbered from 1 in call order through the groups
// (a test replaces one by number and lays them out again).
driver::NumberedDrivers numberedDrivers();

// The drivers by number: m00001 to m00012 the reads and formulas, m00013
// to m00026 the equations, m00027 the backsolves, m00028 to m00030 the
// updates, laid out by korvane's shape.
const driver::ShapedGroups& shapedGroups();

// The program descriptor of the simulating kind.
driver::ProgramDescriptor descriptor();

}  // namespace korvane
