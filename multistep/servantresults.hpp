// A servant's results: its part of the multi-step solutions (MSTSOL of its
// calculation, TBCOL rows by NSUBTO + 1 columns) in its output file
// "servant-output", header "MSTS"; the master reads them into its own
// MSTSOL once the servant's Finished file exists.
#pragma once

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// Servant: writes its output file (under a temporary name, renamed into
// place when complete, before its Finished file).
void pqwslo(ErrMsg& err);
// Master: reads the output file of slot k into MSTSOL of calculation k.
void pqrslo(int k, ErrMsg& err);

}  // namespace multistep
