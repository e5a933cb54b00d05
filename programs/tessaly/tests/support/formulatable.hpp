// tessaly's table over every exogenous variable of its example's closure
// (standin/tests/support/formulatable.hpp), shared by the table on the
// example's size and the one on 10 regions: the slacks and the known
// misses with their reasons, the ordinary changes checked against their
// flows and those that cannot be, with theirs.
#pragma once

#include "standin/tests/support/formulatable.hpp"

namespace tessaly::testing {

const standin::testing::FormulaTableModel& tessalyFormulaTable();

}  // namespace tessaly::testing
