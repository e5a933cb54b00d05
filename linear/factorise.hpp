// The factorisation kernel of one sparse block along a given pivot order,
// and the factor storage that the solve, the refactorisation and the LU
// file share.  Columns 1..NP of the order are factorised one at a time by a
// left-looking method (a structure search, then the numeric update, then a
// threshold pivot preferring the recommended rows); the remaining columns,
// with the rows still without a pivot, form a dense block factorised at the
// end by a dense kernel.
//
// Storage (FACT reals, IRNF integers, LFACT each; K the columns in pivot
// order):
//   FACT(1) = CNTL(3), FACT(2) = CNTL(4), IRNF(1) = entries dropped,
//   IRNF(2) = MF (rows of the full part).
//   U part of column K: IPTRL(K-1)+1 .. IPTRU(K) (IPTRL(0) = 2): IRNF the
//   step k whose pivot row the entry lies in, FACT minus the updated value
//   times the reciprocal of pivot k, in postorder of the structure search.
//   L part: IPTRU(K)+1 .. IPTRL(K): first the pivot (row, 1/pivot), then the
//   rows still without a pivot with their updated values.  Empty: no pivot.
//   Full part from IF1 = IPTRL(N)+1: the MF x NF dense factors by columns,
//   then in IRNF the MF row numbers and the dense kernel's pivot record.
//
// ma50bg grows on demand: it returns INFO(1) = 11 with holdInt(33) the
// length it needs; the caller enlarges FACT and IRNF (keeping positions 1 to
// the old LFACT) and calls again with everything else unchanged.  ma50b, the
// plain form, counts instead and ends with INFO(1) = -3 and an estimate.
#pragma once

#include <cstdint>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// The held state of ma50bg (the system's HoldInt50B and HoldReal50B).  A
// caller reads holdInt(1) (0 fresh, 1 after a growth request), holdInt(3),
// holdInt(33) (the least LFACT to go on) and holdInt(34) (LFACT at the
// request), named in linear/codes.hpp; the rest is the kernel's own.
class Ma50bHold {
public:
    std::int32_t& holdInt(int i);

private:
    friend class Ma50bRun;
    std::int32_t stop_ = 0;      // (1)
    std::int32_t dropped_ = 0;   // (3): candidates of the current column were dropped
    std::int32_t need_ = 0;      // (33)
    std::int32_t oldLfact_ = 0;  // (34)
    std::int32_t other_ = 0;     // any other position: not meaningful to a caller

    std::int32_t k = 0, j = 0, mf = 0, nf = 0, if2 = 0, top = 0, last = 0, npiv = 0, nkept = 0;
    std::int32_t keptPivots = 0;   // pivots of the columns kept from the factors held
    std::int64_t notStored = 0;
    bool counting = false, fullSetUp = false;
    float u = 0;
};

// Factorises one sparse block along the pivot order given, returning
// INFO(1) = 11 and the length needed in holdInt(33) when FACT and IRNF must
// grow before the call is repeated.
void ma50bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aval,
            const std::int32_t* arow, const std::int32_t* acolst, const Ma50Cntl& cntl,
            const Ma50Icntl& icntl, std::int32_t* ip, const std::int32_t* iq, std::int32_t np,
            std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
            std::int32_t* iptru, float* w, std::int32_t* iw, Ma50Info& info, float& rinfo,
            std::int32_t ndebg, const std::int32_t* debg, Ma50bHold& hold,
            services::ErrMsg& err);

// The plain factorisation: with too little room it counts on and ends with
// INFO(1) = -3 and an estimate of the length needed.
void ma50b(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aval,
           const std::int32_t* arow, const std::int32_t* acolst, const Ma50Cntl& cntl,
           const Ma50Icntl& icntl, std::int32_t* ip, const std::int32_t* iq, std::int32_t np,
           std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
           std::int32_t* iptru, float* w, std::int32_t* iw, Ma50Info& info, float& rinfo);

}  // namespace linear
