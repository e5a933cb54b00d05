// The two accuracy summaries of a simulation on the Solution file: the
// variables' lines at header "ACSV" and the updated data's at "ACSD"
// (module zvaccsum).  Header echo is off while they are written; a failure
// leaves it off.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// "i": both summaries emptied (no file used).  "w": the summaries with
// lines written to the Header Array file on toUnit.  "rw": ACSV and ACSD
// copied from the file on fromUnit to the one on toUnit where present.
void zvwiacs(std::string_view action, int toUnit, int fromUnit, ErrMsg& err);

}  // namespace auxfiles
