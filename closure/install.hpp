// The installer of the closure folder: fills the entries of the lower
// folders' seam tables that this folder owns (the component numbers and
// texts of tables/, the element texts of the statement support's reports,
// the row names behind the model access layer's zveqn1), keeping the
// entries other folders filled.  Called by each program's start-up and by
// tests that need the real routines.
#pragma once

namespace closure {

void install();

}  // namespace closure
