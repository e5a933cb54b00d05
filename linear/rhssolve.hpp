// The solves of one pass: with the LU factors in hand, every right-hand-side
// column of the pass (the cumulative solution and one per subtotal) becomes
// its solution in place, each with refinement, failure reports, equation
// checks and the column scaling undone.  In pass 1 of the first of two or
// three multi-step calculations the first-pass right-hand sides of the
// others are solved too, with the same factors.
#pragma once

#include <cstdint>
#include <span>

#include "linear/solvedata.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// What every column's solve needs besides its numbers.
struct SolveContext {
    const LhsStore* lhs = nullptr;
    SolveWork work;
    Ma48Arrays ma48;
};

struct Pqs3cArgs {
    std::int32_t mmnrow = 0;           // MMNROW: leading dimension of CUMCOL
    std::int32_t totrow = 0;           // TOTROW
    float* cumcol = nullptr;           // CUMCOL(MMNROW, MMSBT+1)
    std::int32_t pass = 1;             // the pass number
    std::int32_t kmstsl = 1;           // KMSTSL
    std::int32_t nmstsl = 1;           // NMSTSL
    std::int32_t mbncol = 0;           // MBNCOL: leading dimension of MSTSOL
    float* mstsol = nullptr;           // MSTSOL(MBNCOL, MMSBT+1, DMSTSL)
    std::int32_t nsubto = 0;           // NSUBTO
    std::int32_t mmsbt = 0;            // MMSBT
    int scaleq = 0;                    // SCALEQ: the left-hand side was scaled
    std::span<const float> rscal;      // RSCAL
    std::span<const float> cscal;      // CSCAL
    SolveContext solve;
};

// The switches of block pqpf1 are read: word 11 (processor times), 15
// (refinement), 16 (equation warnings).
void pqs3c(const Pqs3cArgs& a, services::ErrMsg& err);

// Columns 1..NSUBTO+1 of the set b (leading dimension ld) in place.
void pqs1c(const Pqs3cArgs& a, float* b, std::int32_t ld, services::ErrMsg& err);

}  // namespace linear
