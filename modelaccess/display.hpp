// Displays of model objects on the Display file.  The display statements
// and the writer's "dsp" destination both come through here, so the run's
// display settings reach pqdsp one way: the shared blocks pqdspi and pqdspl
// themselves, in which pqdsp keeps the page state and the clamped decimals
// from one display to the next.
#pragma once

#include "harray/display.hpp"
#include "services/core/errmsg.hpp"

namespace modelaccess {

// Writes one display of a model object (caller kind "pq", the run's set
// tables); the request's caller and tables are filled in here.  A failure
// comes back with pqdsp's trace; the caller adds its own line.
void displayModelObject(harray::DisplayRequest& request, services::ErrMsg& err);

}  // namespace modelaccess
