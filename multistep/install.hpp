// The installer of the multi-step folder: fills the entries of the lower
// folders' seam tables that this folder owns (the servant directories'
// removal at the close-down of the run files, the stop of running
// servants on the run's way out, the shocks of a subinterval for the
// check of shocked results).  Called by each program's start-up, like
// every folder's installer.
#pragma once

namespace multistep {

void install();

}  // namespace multistep
