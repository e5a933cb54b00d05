// The routines of the Command-file subsystem that the folders below reach
// through their tables of services: the answer readers, the help and the
// switches of the basic options, the Command file's root and "<cmf>"
// replacement, and the check that keeps new files off the run's inputs.
// A program calls install() once at start-up, before zvstrt; tests whose
// routines need these call it in their set-up.
#pragma once

namespace command {

// Fills the Command-file entries of services::CommandFileServices, keeping
// the entries other folders filled.
void install();

}  // namespace command
