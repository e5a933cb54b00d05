// korvane's update drivers: m00028 to m00030 turn the step's solution into
// the changes of the 66 coefficients the model updates, each followed by
// its update-mode write.
#pragma once

#include "driver/genupdate.hpp"
#include "driver/program.hpp"

namespace korvane {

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
