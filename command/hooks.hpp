// The general run services ask the Command-file subsystem for a few of its
// readers (answer lines, choice answers, help on the basic options) through
// services::CommandFileServices, since they are built before it.  A program
// installs them once at start-up, before anything is read at the terminal.
#pragma once

namespace command {

// Installs zvincs, ansck, zvibop and zvbhop into the services' table; the
// entries other subsystems fill are kept.
void installPromptServices();

}  // namespace command
