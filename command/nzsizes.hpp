// Starting sizes of the nonzero arrays.  The left-hand-side matrix lives in
// three nonzero arrays (values, row and column indices) whose sizes MMNZ1,
// MMNZ and MMNZ2 grow on demand; a user who knows how large they must become
// can say so with "start with MMNZ =", "start with MMNZ1 =" and
// "start with MMNZ2 =".  The sizes are made consistent with the sparse LU
// package in use (MA48 or MA28) and echoed; any other "start with" statement
// is refused.
#pragma once

#include <cstdint>
#include <string_view>

#include "blocks/pqstmnz.hpp"
#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// caller: "pq" generated program, "hs" interpreter, "xq" single-step program
// ("xq" has no "start with MMNZ2 =").  ma48: the MA48 routines are used.
// Results are -1 when not given; they are also left in pqstmnz().
void pqsnz(std::string_view caller, int ma48, std::int32_t& mmnz, std::int32_t& mmnz1, std::int32_t& mmnz2,
           ErrMsg& err);

}  // namespace command
