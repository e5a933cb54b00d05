// The extrapolation pass: the last pass of every subinterval, in which no
// linear system is solved.  For each solution column (the subtotals first,
// the cumulative column last) the two or three multi-step solutions of the
// subinterval become one extrapolated vector, which is added to what the
// earlier subintervals accumulated for the column (ENDSOL), written to the
// ENS work file for the next subinterval and reported to the XAC file.
// With a single multi-step calculation the pass takes the calculation's own
// result instead.
//
// The run's state is read where the main program keeps it: the solution
// arrays and sizes in hsinc5, the result variables in hsinc1, the run
// position in pqpf1 (subinterval 1, subintervals 2, calculation 6,
// calculations 7), the files in pqun1 and pqlg1 (XAC 11/18, PNS 28, ENS
// 29).  The columns must come in the same order in every subinterval: the
// PNS and ENS files are positioned record by record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "closure/componenttext.hpp"
#include "multistep/accumulate.hpp"
#include "multistep/xacreport.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;
using services::FArray;

// One call of the pass.
struct PassColumn {
    std::int32_t column = 1;       // 1 cumulative, s + 1 subtotal s
    // The approximate run of a complementarity model whose subtotals are
    // kept: the subtotal column's single solution is accumulated in place
    // and the ENS file rewritten from column 2 on.
    bool subtotalsOnly = false;
};

// Extrapolates (or takes over) one column and accumulates it into ENDSOL.
// With three calculations the cumulative column's counts by code and by
// figures replace mainCodes and mainFigures, which automatic accuracy reads.
void pqpext(const PassColumn& call, CodeCounts& mainCodes, FigureCounts& mainFigures, ErrMsg& err);

// The extrapolated column: entry i of `extrapolated` from MSTSOL(i, column,
// 1 .. calculations) for the tbcol components of the variables with
// results.  calculations must be 2 or 3; another count is refused with
// the program's own message for it, without the internal-error banner.  A
// component whose extrapolation raised an arithmetic problem is reported
// by name and the column finished before the routine fails.
void pqrext(std::int32_t calculations, const std::array<std::int32_t, 3>& steps, std::int32_t column,
            std::int32_t subtotals, const FArray<float>& mstsol, const ResultVariables& variables,
            const closure::SetTables& sets, std::int32_t tbcol, std::span<float> extrapolated, ErrMsg& err);

}  // namespace multistep
