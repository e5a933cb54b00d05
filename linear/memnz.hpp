// Bringing every left-hand-side nonzero of a pass into memory after the
// equations have been collected (pqcmnz): the nonzeros that overflowed to
// the E2K work file come back, and the arrays are given room for the LU
// decomposition that follows (2 x EQNZ + TOTROW entries when the run goes
// on to solve, exactly EQNZ when it does not).  The contents pass through
// the E2K file while the arrays are allocated again.
#pragma once

#include <cstdint>

#include "blocks/e2wk.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

struct PqcmnzInput {
    bool pgdsim = false;            // the run goes on to solve
    bool mema = false;              // passed to the memory report
    bool svef = false;              // the Equations file is written in this pass
    std::int32_t memb = 1;          // number of subintervals, for the memory report
    bool use48 = true;              // MA48 (else MA28)
    bool cpu = false;               // report processor times
    std::int32_t totrow = 0;
};

// Brings the pass's nonzeros back from the E2K work file, or enlarges the
// arrays in memory for a run that goes on to solve.
void pqcmnz(const PqcmnzInput& in, const blocks::E2wk& e2wk, services::ErrMsg& err);

// The memory report of the run's arrays with the nonzero arrays at sizes
// n1, n2, n3 (MMNZ, MMNZ1, MMNZ2), after they have grown.
void nzMemoryReport(const PqcmnzInput& in, std::int32_t n1, std::int32_t n2, std::int32_t n3, services::ErrMsg& err);

}  // namespace linear
