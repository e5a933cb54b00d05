// The auxfiles folder's installer: fills the entries of the tables of
// services that lower folders reach it through.
#pragma once

namespace auxfiles {

// Fills command's run-file services owned here, keeping the entries other
// folders filled.  Called once by a program's start-up, before zvstrt.
void install();

}  // namespace auxfiles
