// Getting past a structurally singular left-hand side: each equation the
// LU routine could not match becomes the trivial equation 1 x (its paired
// variable) = 0, and the altered equations and variables are recorded on
// the Solution file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/core/errmsg.hpp"

namespace linear {

struct PqsingArgs {
    int unit = 0;                              // UNIT: the Solution file
    std::int32_t n = 0;                        // N = TOTROW
    std::span<float> rhs;                      // RHS(1..N)
    float rhsval = 0.0f;                       // RHSVAL: right-hand side of an altered row
    std::int32_t nz = 0;                       // NZ: entries, in and out
    std::span<const std::string> eqnames;      // EQNAMES: the K altered equations, 128 characters
    std::span<const std::string> varnames;     // VARNAMES: the K altered variables, 128 characters
    std::span<const std::int32_t> colptr;      // COLPTR(1..N): column starts, column N ends at NZ
    std::int32_t k = 0;                        // K: rows to alter
    std::span<const std::int32_t> rows;        // ROWS(1..K)
    std::span<const std::int32_t> colof;       // COLOF(row): the column paired with an altered row
};

// On entry the nonzero arrays hold the left-hand side in column order
// (EQCOEF, EQROW with COLPTR).  Writes "STSE" and "STSV" to the unit, fills
// EQCOL, removes every entry of the altered rows (the others keep their
// order) and appends one entry 1.0 per altered row in its paired column;
// RHS of the altered rows becomes RHSVAL.  Work is proportional to N + NZ
// + K: the altered rows are flagged once.
//
// Nothing is written and nothing changed unless the modified matrix fits
// all three nonzero arrays ("E-MMNZ not large enough to modify
// equations"), or when a record cannot be written.
void pqsing(PqsingArgs& args, services::ErrMsg& err);

}  // namespace linear
