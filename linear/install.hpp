// The installer of the linear folder: fills the entries of the lower
// folders' seam tables that this folder owns (the row and column counts of
// the condensed system that the size check of the run tables calls),
// keeping the entries other folders filled.  Called by each program's
// start-up and by tests that need the real routines.
#pragma once

namespace linear {

void install();

}  // namespace linear
