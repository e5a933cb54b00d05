// Range restrictions of coefficients: at the place where the Auxiliary
// Statement file holds a restriction, the statement driver hands the
// coefficient's values here; the record is always read, so the file stays
// in step with the statements, and the values are tested when the
// restriction applies to this pass.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

struct RangeCheckPass {
    std::int32_t pass = 1;                 // pass number of the multi-step solution
    std::int32_t solution = 1;             // multi-step solution number
    std::int32_t subintervals = 1;         // subintervals started so far
    double subintervalLength = 0.0;        // passed on to the range test
    float minimumSubintervalLength = 0.0f;
    char action = ' ';
};

// Reads the "cv" record group from the Auxiliary Statement file on `unit`
// and tests `values` (first argument fastest).  The range-test settings
// come from pqrcw2, automatic accuracy from pqrcw1, post-simulation pass 3
// from pqpostsim1, the coefficient table from hsinc1 and the set sizes
// from hsinc5.  `inRange`, `rtsiok`: the main program's switches.
void pqpcuv(const RangeCheckPass& pass, int unit, std::span<const float> values, std::int32_t& inRange,
            std::int32_t& rtsiok, ErrMsg& err);

}  // namespace statements
