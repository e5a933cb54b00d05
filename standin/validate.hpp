// Checks run on the derived tables before anything is written: a violation
// stops the writer with the rule, the model and the object named.
#pragma once

#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"

namespace standin {

// C2: argument counts 0..7 adding up to the argument-set entries, argument
//     sets 1..NUMST (a fixed extent negative).
// C7: in file order the numbers of statements with records and of
//     zero-divide defaults strictly increase.
// C8: reads, writes and displays have one coefficient entry, a zero-divide
//     default at most one, formula entries within the coefficients.
// C17: a coefficient read by some statement and written by no formula has
//     exactly one read, numbered before every statement that reads it.
void validate(const Manifest& m, const Derived& d, services::ErrMsg& err);

}  // namespace standin
