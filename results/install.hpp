// The installer of the results folder: fills the entries of the lower
// folders' seam tables that this folder owns (the statement support's
// pqcuv, the range test of a coefficient's values).  Called by each
// program's start-up and by tests that need the real routines.
#pragma once

namespace results {

void install();

}  // namespace results
