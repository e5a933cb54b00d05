// korvane's table over every exogenous variable of its example's closure
// (standin/tests/support/formulatable.hpp), shared by the table on the
// example's size and the one on 10 regions: the slacks, sizes and known
// misses with their reasons, and the relations the model keeps.
#pragma once

#include "standin/tests/support/formulatable.hpp"

namespace korvane::testing {

const standin::testing::FormulaTableModel& korvaneFormulaTable();

}  // namespace korvane::testing
