// tessaly as a simulating program: its identity and driver-group shape
// (6 + 5 / 18 / 3 / 2) from the instances' table, its drivers laid out by
// that shape, and its storages, in the descriptor the shared simulating
// main program runs.
#pragma once

#include "driver/program.hpp"
#include "driver/shapes.hpp"

namespace tessaly {

// The drivers by number: m00001 to m00011 the reads and formulas, m00012
// to m00029 the equations, m00030 to m00032 the backsolves (all three for
// each solution column), m00033 and m00034 the updates, laid out by
// tessaly's shape.
const driver::ShapedGroups& shapedGroups();

// The program descriptor of the simulating kind.
driver::ProgramDescriptor descriptor();

}  // namespace tessaly
