// The closure's toy model, its Auxiliary Statement and Table files written
// by the build from the stand-in manifest toy-closure, read as a program's
// start-up reads them.
//
//   sets        1 REG {usa, eu, row}   2 COM {food, mfg}
//               3 REGX {row, usa}, a subset of REG out of REG's order
//               4 TIME, indices 0 to 3 (stem t)   5 TFWD, indices 1 to 3, an
//               intertemporal subset of TIME
//               6 IND, 4 elements whose names are unknown (its size read)
//               7 EMPTY, no elements
//   variables   1 p(COM,REG) c   2 q(REG) c   3 g c (a scalar)   4 b(REG) b
//               5 vs(REG) s      6 vo(REG) o  7 $cp1_e(REG) c    8 $cp1_d(REG) c
//               9 $cp1_lb(REG) c              10 $del_Comp c
//   equations   1 E_c c   2 E_e e (left out of the system)   3 E_b b (gives b)
//               4-6 E_cp1_e, E_cp1_lb, E_cp1_d c: the complementarity CP1 of q
//               (lower bound 0), its expression $cp1_e
//   coefficients 1 NIND (IND's size)   2 QLEV (q's levels)   3 ELEV ($cp1_e's levels)
//   20 columns: p 6, q 3, g 1, $cp1_e 3, $cp1_d 3, $cp1_lb 3, $del_Comp 1
#pragma once

#include <cstdint>
#include <string>

#include "auxfiles/auxhead.hpp"
#include "services/core/errmsg.hpp"

namespace closure::testing {

// The folder the build wrote the pair into, and the pair's program name.
std::string toyKitDir();
inline constexpr const char* kToyKitProgram = "toyclosure";
// The size the model's data give the set of unknown names (its coefficient
// NIND, number 1): whoever answers the model access layer's reads gives it.
inline constexpr std::int32_t kToyKitIndustries = 4;

// Reads <dir>/<program>.axs and .axt as a program's start-up does (pqraxs,
// the start-up tables, pqrxt1, pqrxt2, the fixed names parked and put into
// the element store), then carries out the set and subset statements after
// "BCBC" in file order as the preliminary pass does.  The records of the
// other statements are passed over, found by the record map
// <program>.axs.map.  The model access layer must be installed (a size-only
// set reads its size through it).
void loadToyPair(const std::string& dir, const std::string& program, auxfiles::AuxStatementHead& head,
                 services::ErrMsg& err);

}  // namespace closure::testing
