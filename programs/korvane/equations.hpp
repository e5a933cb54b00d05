// korvane's equation drivers, each a table of its equations and their
// submatrices in model order, run by the equation-driver engine of the kit:
// the routine of a submatrix that needs arithmetic, or the simple
// submatrix's "sf" records read through pqcsm2.  The main program calls
// them in the equation phase of a pass, one after the other.
#pragma once

#include "driver/gensubmatrix.hpp"

namespace korvane {

// m00013: market clearing of traded, imported and domestic goods and of
// endowments, private expenditure and regional income (equations 1 to 6).
const driver::EquationDriver& m00013Table();
// m00014: capital stock, the global bank, supply and factor prices, price
// targets, import prices and demand, input prices and zero profits
// (equations 7 to 12, 20, 22, 23, 29 and 32).
const driver::EquationDriver& m00014Table();

// ---- The tables of the later drivers (one line each) ----

// m00015 to m00018 (equations_m15_m18.cpp): utility to rorglobal, globalinv
// to phhldindex, vgdp_r to vwldex, vwldout to qwldout.
const driver::EquationDriver& m00015Table();
const driver::EquationDriver& m00016Table();
const driver::EquationDriver& m00017Table();
const driver::EquationDriver& m00018Table();

// m00019 and m00020 (equations_m19_m20.cpp): tradebal_i to lintfdtfm, linktfdtfm2 to o_powerofunsct.
const driver::EquationDriver& m00019Table();
const driver::EquationDriver& m00020Table();

// m00021 to m00023 (equations_m21_m23.cpp): o_powerofsksct to
// o_poweroftgct2, o_poweroftgct3 to o_poweroftgct8, o_poweroftgct9 to
// o_poweroftgct1b.
const driver::EquationDriver& m00021Table();
const driver::EquationDriver& m00022Table();
const driver::EquationDriver& m00023Table();

// m00024 to m00026 (equations_m24_m26.cpp): o_poweroftgct2b to 5b, 6b to 9b, 10b to 12b.
const driver::EquationDriver& m00024Table();
const driver::EquationDriver& m00025Table();
const driver::EquationDriver& m00026Table();

}  // namespace korvane
