// The user's view of a flag returned by the sparse LU routines: a singular
// left-hand side, arrays too small (with the sizes to give), refinement
// that did not converge, or a plain error naming the routine and the flag.
#pragma once

#include <cstdint>
#include <string_view>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// What the driver that called the LU routine knows about the failure.
struct LuFailure {
    std::string_view caller;        // CALLER: "pq", "hs" or "xq"
    std::string_view whichr;        // WHICHR: "ma28a", "ma48a", "ma48b" or "ma48c"
    std::int32_t iflag = 0;         // IFLAG of MA28A
    const Ma48Info* info = nullptr; // INFO of the MA48 routines
    std::string_view calctp;        // CALCTP: "1" or "m" (not read for "ma48c")
    std::int32_t val1 = 0;          // VAL1: MMNZ1
    std::string_view name1;         // NAME1: how the user sets it
    std::int32_t val2 = 0;          // VAL2: MMNZ
    std::string_view name2;         // NAME2
    std::int32_t minv1 = 0;         // MINV1: MINICN of MA28A
    std::int32_t minv2 = 0;         // MINV2: MINIRN of MA28A
};

// Reports the failure flag of the LU routines.  err: an "E" message for a failure (with the singular
// flag of pqsin1 set for a singular matrix), "W-Iterative refinement in
// MA48C did not converge" (warning count raised) for MA48C's -8, blank when
// the caller may go on.
void xqiflg(const LuFailure& f, services::ErrMsg& err);

}  // namespace linear
