// The right-hand sides of a pass formed from the shocked columns of the
// complete equation matrix, when the collector did not form them while
// collecting (pqsim1), through pqstrh (one right-hand-side column, with
// subtotals) and xqcirh (the column of all shocks, no subtotals).  The
// matrix is then in the nonzero arrays sorted by column, column c at
// entries COLPTR(c) .. COLPTR(c + 1) - 1.
//
// Right-hand sides are accumulated in single precision, multiply-add in
// entry order.  Every shock index is checked against TSHOCK, every row
// against TOTROW, before it is used.
#pragma once

#include <cstdint>
#include <span>

#include "closure/passshocks.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// Right-hand-side column j (1 all shocks, 1 + t subtotal t) of slice s (1
// CUMCOL, 2 and 3 planes of MSTSOL): cleared over TOTROW rows, then for
// the k-th column marked "s" in SHENV(c, 1) that is also marked in
// SHENV(c, j), shock(k) x each of its entries.
void pqstrh(std::span<const float> shock, std::int32_t tshock, std::int32_t totrow, std::int32_t totcol,
            std::int32_t j, std::int32_t slice, services::ErrMsg& err);

// What xqcirh walks: the condensed variables' sizes and the shocked
// components (counts SHCOMP, list SHLST of the partly shocked ones).
struct ShockedComponents {
    std::int32_t variables = 0;                   // NUMCVC
    std::span<const std::int32_t> ncp;            // CVCNCP
    std::span<const std::int32_t> shcomp;         // SHCOMP
    std::span<const std::int32_t> shlst;          // SHLST(1 .. TSHLST)
    std::span<const float> shock;                 // SHOCK(1 .. TSHOCK)
};

// One right-hand-side column of TOTROW rows in target: cleared, then every
// shocked component's column times its shock.
void xqcirh(const ShockedComponents& shocked, std::int32_t totrow, std::span<float> target, services::ErrMsg& err);

struct Pqsim1Input {
    bool fmrhsc = true;                           // the collector formed this pass's right-hand side
    bool redo = false;                            // the subinterval is being done again
    closure::PassPosition position;               // step, pass, calculation, calculations, MSTSL, subintervals
    closure::AccuracyShare accuracy;
    closure::PassShockVariables variables;        // names, kinds, SHCOMP
    std::span<const std::int32_t> ncp;            // CVCNCP
    std::span<const std::int32_t> shlst;          // SHLST(1 .. TSHLST)
    std::int32_t tshock = 0;                      // TSHOCK
    int swkUnit = 0;
    char newtan = 'u';                            // u usual, c usual and Newton, n Newton only
    std::int32_t totrow = 0;
    std::int32_t totcol = 0;
};

// Forms the right-hand sides of the pass into CUMCOL (and, at pass 1 of the
// first of two or three calculations, those of calculations 2 and 3 into
// MSTSOL), reading the total shocks from the shock work file and splitting
// them for the pass.  SHOCK (hsinc5) holds this pass's shocks afterwards.
void pqsim1(const Pqsim1Input& in, services::ErrMsg& err);

// After the solve of pass 1 ("u" or "c"): SHOCK holds this pass's shocks
// again (pqsim1 may have left those of a later calculation there), read
// from the shock work file and split, with the Newton shock for "c".
// Nothing to do without shocks.
void passShocksAgain(const Pqsim1Input& in, services::ErrMsg& err);

// The share of every shock that the right-hand sides of the pass of `in`
// hold: what the split gives a change of 1.  On the first pass of a run a
// percentage change's levels value moves by the same share.
[[nodiscard]] float shareOfEachShock(const Pqsim1Input& in, services::ErrMsg& err);

}  // namespace linear
