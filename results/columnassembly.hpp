// One solution column made ready for its backsolve: the linear solve's raw
// column (CUMCOL) turned into the full vector of the condensed variables
// (FULSOL: endogenous values, exogenous zeros, shock values) and put into
// the variable storage.  In a complementarity model's approximate run the
// column's solution and the results at the start of the step are kept
// (column 1 in CPFSOL and CPMSOL, subtotals on the Current Step Subtotals
// file) so that a step redone up to a fraction can restore and scale them.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct ColumnCall {
    std::int32_t calculation = 1;   // KMSTSL
    std::int32_t pass = 1;
    std::int32_t column = 1;        // 1 the full solution, s + 1 subtotal s
    std::int32_t tshock = 0;        // shocks of this pass (SHOCK, SHLST in hsinc5)
    int cssUnit = 0;                // the Current Step Subtotals work file
    bool cssOpen = false;
};

// Assembles column `column` into FULSOL and the variable storage; sets
// TBCOL in the first pass of the run and TOTCOL when a saved column is
// read back.  Allocates nothing.
void pqpbu(const ColumnCall& call, ErrMsg& err);

}  // namespace results
