// The levels results of a simulation on the Solution file: which variables
// with results have levels values (LVOK) and their pre- and
// post-simulation levels (LEVB, LEVA); in the labelled-record form also the
// accumulated linear solution (LINS) and the levels of the
// cumulatively-retained endogenous components (STLV), whose list is read
// from the condensation work file (CNDWKFIL of module pqmemwf).  The
// arrays come from the model tables (NUMBVC, VCLVC1, BVCNCP) and the
// simulation arrays (TBCOL, ENDSOL, TLVAL, PRELEV, PSTLEV, TCNLST).
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// writeType "ha" or "4b"; which "A" all, "v" LVOK, "L" LINS, "b" LEVB, "a"
// LEVA.
void wrlsl4(int unit, std::string_view writeType, std::string_view which, ErrMsg& err);

}  // namespace auxfiles
