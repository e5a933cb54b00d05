// korvane's backsolve and update drivers: m00027 computes the 24
// variables substituted out of the condensed system once a pass is solved;
// m00028 to m00030 turn the step's solution into the changes of the 66
// coefficients the model updates, each followed by its update-mode write.
#pragma once

#include "driver/genbacksolve.hpp"
#include "driver/genupdate.hpp"
#include "driver/program.hpp"

namespace korvane {

// m00027 (backsolves.cpp): S01117 to S01140 in their fixed order.
const driver::BacksolveDriver& m00027Table();
void m00027(driver::BacksolveArguments& args, services::ErrMsg& err);

// m00028 to m00030 (updates.cpp): the percentage-change updates of the
// base data with VST's range check; VIWS (and the two update-mode writes
// after it) to SHR_GCT7 with VTMFSD's range check; the shares SHR_GCT8 to
// SHR_INTGCT12, each a slice of a change variable.
const driver::UpdateDriver& m00028Table();
const driver::UpdateDriver& m00029Table();
const driver::UpdateDriver& m00030Table();
void m00028(driver::UpdateArguments& args, services::ErrMsg& err);
void m00029(driver::UpdateArguments& args, services::ErrMsg& err);
void m00030(driver::UpdateArguments& args, services::ErrMsg& err);

}  // namespace korvane
