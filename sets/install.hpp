// The installer of the set subsystem: fills the entries of lower folders'
// seam tables that this folder owns (the set-expression evaluator that the
// extra-statement compiler calls).  Called by each program's start-up and
// by tests that need the real routines.
#pragma once

namespace sets {

void install();

}  // namespace sets
