// tessaly's equation drivers, each a table of its equations and their
// submatrices in model order, run by the equation-driver engine of the kit:
// the routine of a submatrix that needs arithmetic, or the simple
// submatrix's "sf" records read through pqcsm2.  The main program calls
// them in the equation phase of a pass, one after the other.
#pragma once

#include "driver/gensubmatrix.hpp"

namespace tessaly {

// ---- m00012 to m00015 (equations_m12_m15.cpp) ----
const driver::EquationDriver& m00012Table();
const driver::EquationDriver& m00013Table();
const driver::EquationDriver& m00014Table();
const driver::EquationDriver& m00015Table();

// ---- m00016 to m00019 (equations_m16_m19.cpp) ----
const driver::EquationDriver& m00016Table();
const driver::EquationDriver& m00017Table();
const driver::EquationDriver& m00018Table();
const driver::EquationDriver& m00019Table();

// ---- m00020 to m00022 (equations_m20_m22.cpp) ----
const driver::EquationDriver& m00020Table();
const driver::EquationDriver& m00021Table();
const driver::EquationDriver& m00022Table();
// The routines of m00023's first equations (dtbalratio to the first terms
// of ev_decomposition), s00945 to s00995, each after its equation's row:
// not a driver to run (m00023's simple submatrices lie between them), but
// the routines m00023's table takes up, and their subsets.
const driver::EquationDriver& m00023Routines();

// ---- m00023 and m00024 (equations_m23_m24.cpp) ----
const driver::EquationDriver& m00023Table();
const driver::EquationDriver& m00024Table();
// ---- m00025 and m00026 (equations_m25_m26.cpp) ----
const driver::EquationDriver& m00025Table();
const driver::EquationDriver& m00026Table();
// The routines of m00027's first equations (spfactprice3b to the first
// submatrix of taxbuget2), s01191 to s01218, each after its equation's
// row: not a driver to run (a simple submatrix of mpfactprice3a lies
// between them), but the routines m00027's table takes up, and their
// subsets.  taxbuget2's other routines are the twins of taxbuget's, the
// families of eqkit::tax with subset and set 11.
const driver::EquationDriver& m00027Routines();

// ---- m00027 to m00029 (equations_m27_m29.cpp) ----
const driver::EquationDriver& m00027Table();
const driver::EquationDriver& m00028Table();
const driver::EquationDriver& m00029Table();

}  // namespace tessaly
