// One right-hand side solved with the LU factors of the pass, then improved
// by iterative refinement: residual of the iterate, a correction from the
// same factors, until the residuals stop decreasing, vanish or the limit of
// corrections is reached.  Components whose final value is a thousand times
// smaller than the largest value they took during refinement have lost
// figures by cancellation and are warned about.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "linear/solvedata.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

struct M4828iArgs {
    std::string_view caller;          // caller kind code, 4 characters ("pqhs"; "xq" gets no warnings)
    const LhsStore* lhs = nullptr;
    SolveWork work;                   // RHS filled by the caller
    std::span<float> x;               // X: the right-hand side on entry, the solution on return
    std::string_view label;           // the column label (64 characters)
    int eqwarn = 0;                   // equation warnings on (passed through)
    int refine = 0;                   // iterative refinement on
    Ma48Arrays ma48;                  // with MA48
};

// Results in X, the work vectors, NOITER and ERRMAX of block ma28h, INFO and
// ERROR; err blank, a warning ("W-...") or an error.
void m4828i(const M4828iArgs& a, services::ErrMsg& err);

// The count of failures to decrease after one more residual (sum and
// largest magnitude) against the previous one: one for each that did not
// fall, none when one fell while the other stayed exactly equal.  The
// refinement stops, without the new iterate, once the count passes 1.
std::int32_t nbadAfter(std::int32_t nbad, double sumres, double maxres, double sumrs0, double maxrs0);

// The accuracy warnings of one right-hand side: x the solution, largest the
// largest magnitude each component took, in the order of the condensed
// variables' endogenous components (module hsinc1).  At most 10 lines unless
// debug switch 42 is set; every type and size under switch 29.
void refinementWarnings(std::string_view label, std::span<const float> x, std::span<const float> largest,
                        services::ErrMsg& err);

}  // namespace linear
