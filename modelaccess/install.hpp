// The installer of the model access layer: fills the entries of the lower
// folders' seam tables that this layer owns (the model-access table of
// tables/, the statement support's pqwcvv).  Called by each program's
// start-up, after the program has installed its StorageProcedures, and by
// tests that need the real routines.
#pragma once

namespace modelaccess {

void install();

}  // namespace modelaccess
