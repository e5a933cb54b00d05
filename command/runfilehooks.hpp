// Installs into RunFileServices the Header Array routines that the run files
// need and that exist: creation records, closing new files, typed writes and
// reads, header search and transfer.  The services of units not built yet
// (model description, history text, text forms, servants) stay empty and
// report an internal error if a run needs them.
#pragma once

namespace command {

void installRunFileServices();

}  // namespace command
