// The pivot threshold U of the sparse LU routines: taken from an LU file
// whose decomposition is reused, from "Harwell parameter = * ;" of the
// Command file, or asked for at the terminal; kept between 0.01 and 1 and
// stored as word 18 of block pqpf1.
#pragma once

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// luUnit: the open LU file whose decomposition is in use, or 0.  A value
// outside [0.01, 1] is clamped with the warning "W-U must be between 0.01
// and one" left in the message.
void xqusp(int luUnit, ErrMsg& err);

// U clamped to [0.01, 1]; clamped is set when it was outside.
float clampPivotThreshold(float u, bool& clamped);

}  // namespace closure
