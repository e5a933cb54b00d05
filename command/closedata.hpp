// Closing the data files: the open switches of the run's other files are
// cleared at program start (pqipfl); the data files held on the reading and
// writing channels are closed, and intermediate versions that have served
// their purpose deleted, at fixed points of a simulation (pqcdf); at the end
// of a run the temporary copies of converted originals are deleted and,
// after a failure, every file the run created is kept or deleted (pqcdfe).
//
// An original data file is never deleted here, whatever the file table says.
#pragma once

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// Clears the 29 switches of pqlg1.
void pqipfl();

// action 'c' after the reads and formulas of a pass, 'u' after the updates
// of a step, 'e' at the end of a subinterval.  accepted: the automatic
// accuracy check accepted the subinterval.
void pqcdf(char action, int terminalData, int perStep, int accepted, ErrMsg& err);

// At the end of a run deletes the temporary copies of converted data files
// and keeps the run's new data files, or after a failure keeps or deletes
// each one it created.  err holds the run's final message on entry (beginning "E"
// when the run failed) and holds it again on return, unless pqcdfe itself
// failed in a successful run.
void pqcdfe(int terminalData, ErrMsg& err);

// After a structurally singular first pass solved with modified equations
// (the run's one calculation then writes the updated files themselves),
// the option SUP keeps that calculation's own updated data too, as every
// calculation's: a copy of each updated Header Array file under its
// version 5's name, a work file kept.
void keepOnePassVersions(ErrMsg& err);

// The present subinterval has ended: its extrapolation wrote the version
// the next one starts from (accepted, under automatic accuracy: pqcdf 'e'
// says so itself).  A run that fails from here on keeps that version.
void noteSubintervalEnded();

}  // namespace command
