// Current results between the solution vectors and the variable storage:
// the model's own variable arrays in a generated program, SIMRES in the
// interpreting program (module pqbas1's ishesket).
//
// FULSOL and ENDSOL hold the condensed and backsolved variables (status c
// and b) one after another, each with all its components, in MBNCOL
// entries; SIMRES holds the c, b and substituted-out (B) variables from
// their VCWKST.  Omitted variables take room nowhere.
#pragma once

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// Gathers the current values of every c and b variable into FULSOL, after
// the backsolves of a pass.  Allocates nothing.
void pqcmpv(ErrMsg& err);

// Puts ENDSOL, the accumulated results, into the variable storage for the
// post-simulation statements; in the interpreter a substituted-out
// variable's SIMRES values become 0.
void pqetsp(ErrMsg& err);

}  // namespace results
