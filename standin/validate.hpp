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

// The parts of validate, which runs validateArguments first.
// C1 head counts recounted from the rows; TPCR 0.  C3 one creation text.
// C4 the switch rules and the counts of displays and writes.
void validateHead(const Manifest& m, const Derived& d, services::ErrMsg& err);
// C5 statement kinds and first entries; C6 read and write tables.
void validateStatements(const Manifest& m, const Derived& d, services::ErrMsg& err);
// C10 set records and tables; C11 set kinds; C12 subsets.
void validateSets(const Manifest& m, const Derived& d, services::ErrMsg& err);
// C13 subsets compose one way only.
void validateChains(const Manifest& m, services::ErrMsg& err);
// The simulation tables: C15 statuses of equations and variables, C16
// submatrices and their "sf" descriptions (rows in reverse argument
// order), C18 one UPDATE and one read per updated coefficient.
void validateSimulation(const Manifest& m, const Derived& d, services::ErrMsg& err);
// C20 complementarities: names unique, levels coefficients of their
// variables over the same sets, the variables the closure start sets
// condensed ("$del_Comp" among them), the bounds their kind asks for.
void validateComplementarities(const Manifest& m, services::ErrMsg& err);
// C2, C7, C8, C17.
void validateArguments(const Manifest& m, const Derived& d, services::ErrMsg& err);

}  // namespace standin
