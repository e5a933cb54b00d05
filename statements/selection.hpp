// Per-pass statement selection: before each pass, which reads, formulas,
// writes, displays and assertions are carried out (DOIG of the statement
// table) and which coefficients the pass needs (CSCALC of the coefficient
// table).
//
// The selection works back from what the pass must produce (submatrices,
// updates, coefficient-value files, levels, range tests, set mappings) to
// the reads and formulas that supply it: a backward walk over the
// statements in which each selected statement marks the coefficients it
// reads.  In the preliminary pass and post-simulation pass 2 a forward walk
// then selects the writes and assertions whose coefficients have become
// available.  DOIG and CSCALC keep their values between calls.
//
// The tables are those of modules hsinc1 and hsinc5; the pass flags come
// from the blocks pqprei (preliminary pass, set formulas), pqpostsim1
// (post-simulation passes), cplog1 and cplog1a (the accurate run), pqbas1
// (DOASCH) and DEBG(176) (debug print).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// The main program's switches for one call; integers are switches unless
// named otherwise.
struct PassSwitches {
    std::int32_t doAllReadsAndFormulas = 0;   // DEBG(14), DOALLI
    int auxTableUnit = 0;                     // channel of the Auxiliary Table file
    char rangeTestInitial = 'n';              // pqrcw2 word 1; 'n': no range test of initial values
    std::int32_t step = 1;                    // pqpf1 word 3
    std::int32_t solution = 1;                // pqpf1 word 6
    std::int32_t subinterval = 1;             // pqpf1 word 1
    std::int32_t writes = 0;                  // write statements carried out at all
    std::int32_t displays = 0;
    std::int32_t assertions = 0;
    std::int32_t allStepsWrites = 0;          // option DWS: writes on every ordinary pass
    std::int32_t allStepsDisplays = 0;        // its copy for displays (off in a servant)
    std::int32_t simulation = 0;              // PGDSIM
    std::int32_t equations = 0;               // submatrices computed on this run
    std::int32_t modelStatements = 0;         // statements of the model; above: extra statements
    std::int32_t modelDisplay = 0;            // flags from the head of the Auxiliary Statement file
    std::int32_t modelWrite = 0;
    std::int32_t firstPassCoefficientFile = 0;
    std::int32_t updatedValues = 0;
    std::int32_t nucs = 0;                    // NUCS
    std::int32_t systemCoefficients = 0;      // coefficient files take 1..NUMCS, not 1..NUCS
    std::int32_t levels = 0;                  // dolevl
};

// Selects the statements and coefficients of the next pass (DOIG and
// CSCALC).
void pqrftd(const PassSwitches& sw, ErrMsg& err);

}  // namespace statements
