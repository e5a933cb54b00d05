// Closing, rewinding and positioning the files of units.  Closing does not
// give the unit back: the caller does that afterwards (services/units.hpp).
// While the run is already failing (an error message held on entry) or
// stopping, these operations go on past errors and add none of their own,
// so that the error being reported is not replaced.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Closes the unit's file with status "keep" or "delete" (lower case), with
// up to four tries.  A temporary converted copy is always deleted.
void clfile(int unit, std::string_view status, ErrMsg& err);
// Checks the connection, rewinds, closes and clears the Header Array mark.
void clseq(int unit, std::string_view status, ErrMsg& err);
// Rewinds the unit's file.
void zvrew(int unit, ErrMsg& err);
// Positions a sequential file ("header", "formatted" or "unformatted")
// after its last record, so that the next write appends.
void endseq(int unit, std::string_view form, int& positioned, ErrMsg& err);

}  // namespace services
