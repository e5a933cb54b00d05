// The arithmetic-error report of a generated statement: what went wrong
// with which values, the statement and its active indices, the failing
// subexpression rebuilt as text, the whole expression, and the values of
// the statement's coefficients and variables written to the assertion and
// arithmetic failure file.  It always returns an error: the run stops.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// `code`: the failure code (2 to 35 from the generated code, -100 and -120
// from the floating-point check); `value`: the unit of the Auxiliary
// Statement file positioned at the statement's token-record group, or for
// -120 the completion number of the updates concerned.
void pqier(std::int32_t code, std::int32_t value, ErrMsg& err);

}  // namespace statements
