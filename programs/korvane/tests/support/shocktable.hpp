// The shock table of korvane's whole runs, shared by the table on the
// micro bases and the one on bases of 10 regions: each exogenous tax and
// wedge variable of the example's closure, one at a time, uniform 5 per
// cent, and what a row of it must show.
#pragma once

#include <string>
#include <vector>

#include "programs/korvane/tests/support/simrun.hpp"

namespace korvane::testing {

// The rows' variables, with their sets where the row shocks a part.
const std::vector<const char*>& shockTableVariables();

// The variable's text reduced to letters and digits, for a test's name.
std::string shockTableName(const std::string& variable);

// Why the row cannot run, or empty.  By Gragg's method the first
// calculation's updated margin supply goes below 0 (VST(trd07,reg01) -2.82
// on micro after 5 per cent of tfmsub; tfdsub alike), the range check
// refuses it and the next step's system is singular.
std::string shockTableSkip(Method method, const std::string& variable);

// One row: the run on `variant` (with synthdb's further sizes in
// `synthdbArgs`, `regions` regions; 0 leaves the count unchecked) ends
// well, the slack of the market the model leaves out (Walras' law) is
// within 1e-5 of 0, and synthdb's check of a base holds on the updated
// data.  GoogleTest failures of the calling test; the run's folder goes
// when the row passed.
void expectShockTableRow(const char* variant, Method method, const char* variable,
                         const std::vector<std::string>& synthdbArgs = {}, std::size_t regions = 0);

}  // namespace korvane::testing
