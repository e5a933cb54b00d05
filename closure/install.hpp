// The installer of the closure folder: fills the entries of the lower
// folders' seam tables that this folder owns (the component numbers, texts
// and membership flags of tables/, the element texts of the statement
// support's reports, the row names behind the model access layer's zveqn1,
// the row and column names of the matrix checks), keeping the entries
// other folders filled.  Called by each program's start-up and by tests
// that need the real routines.
#pragma once

#include "services/arith.hpp"

namespace closure {

void install();

// Names a component of a variable of the run's variable table ("x(a,b)")
// for services::zvapsc, through zvcta2.
services::ComponentNamer runVariableNamer();

}  // namespace closure
