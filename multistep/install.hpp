// The installer of the multi-step folder: fills the entries of the lower
// folders' seam tables that this folder owns.  None yet: its routines so
// far (pqpop) are called by the main program directly.  Called by each
// program's start-up, like every folder's installer, so that entries added
// later are filled without touching the start-up.
#pragma once

namespace multistep {

void install();

}  // namespace multistep
