// Range tests of coefficient values: the run-wide warning counters, the
// test of one coefficient against one restriction, and the end-of-run
// totals.
//
// The counts and print limits live in block pqrcw1 (words 2 to 7), the
// assertion-warning totals in pqbas1; the settings of the range tests
// ("range test initial values", "range test updated values") in pqrcw2.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"
#include "statements/seams.hpp"

namespace results {

using services::ErrMsg;

// Clears the range-warning counts and sets their print limits (5), clears
// the assertion-warning count and sets its limit (5) and the most failure
// positions recorded for one assertion (20).  Called once before the
// subinterval loop; it cannot fail.
void pqirwa(ErrMsg& err);

// Tests every component of one coefficient against one restriction (see
// statements::RangeTest), reports failing components, counts them and
// settles the caller's two flags: `inRange`, the continue flag (cleared
// when the failure asks for the subinterval to be redone), and `accepted`,
// the acceptance flag (the caller sets it to 1 before the call).  A range
// failure is never an error: `err` stays blank or holds the kind's "W-"
// warning.  An operator or bound that is not one of the system's is an
// internal error (a damaged Auxiliary Statement file).
void pqcuv(const statements::RangeTest& test, std::int32_t& inRange, std::int32_t& accepted, ErrMsg& err);

// Prints the end-of-run totals of range-check and assertion warnings
// (nothing when there were none).
void pqerwa(ErrMsg& err);

}  // namespace results
