// The installer of the statement support: fills the entries of lower
// folders' seam tables that this folder owns (the arithmetic-error report
// of the floating-point check).  Called by each program's start-up and by
// tests that need the real routines.
#pragma once

namespace statements {

void install();

}  // namespace statements
