// The master and servant passes of the simulating main program.  A master
// hands whole multi-step calculations of a subinterval to servants (copies
// of the program in directories of their own) after its first solve,
// skips those calculations and collects their results before the
// extrapolation; a servant runs the preliminary pass on its master's sets,
// skips every subinterval and calculation but its own, takes its first
// pass from its master's first solve and hands its results back.  Every
// start of, wait for and message to a servant goes through the servant
// module (multistep/servants.hpp), whose waits watch the servant's
// process: a servant that dies never leaves its master waiting.
//
// Each function is a hook of one stage of the run loops: it returns the
// stage the machine goes to instead of the rest of its stage, or nothing
// when that stage goes on as usual.
#pragma once

#include <optional>

#include "driver/mainprogram.hpp"
#include "driver/runloop.hpp"
#include "multistep/masterfill.hpp"
#include "multistep/servants.hpp"

namespace driver {

// Subinterval body, after the entry count: a servant learns its
// subinterval in subinterval 1 and skips the others (in subinterval 1
// after its preliminary pass).
std::optional<Stage> servantSubintervalEntry(MainRun& run, Failure& failure, services::ErrMsg& err);

// Pass set-up, after the pass counter: a servant skips the subintervals
// and calculations not its own; a master reads its servants' stop files,
// waits for them in the last iteration and collects their results, and
// skips the calculations they do.
std::optional<Stage> servantPassEntry(MainRun& run, Failure& failure, services::ErrMsg& err);

// Pass set-up, after the set-mapping values: a servant's preliminary pass
// goes to the memory sizing (on its master's sets), its first pass
// straight to the servant start with its master's closure and shocks.
std::optional<Stage> servantPassPaths(MainRun& run, Failure& failure, services::ErrMsg& err);

// The memory sizing of a servant's preliminary pass: the sets, subsets
// and mappings from its master's Slave Set file.
[[nodiscard]] bool servantSets(Failure& failure, services::ErrMsg& err);

// The servant start stage: a servant's first pass takes its master's
// first-step results and goes on to the backsolves.
Stage servantStart(MainRun& run, Failure& failure, services::ErrMsg& err);

// Start of the backsolves: after the first solve of a subinterval a master
// starts its servants, and skips the rest of calculation 1 when a servant
// does it.
std::optional<Stage> servantBacksolveStart(MainRun& run, Failure& failure, services::ErrMsg& err);

// Before the update of a pass: a master checks its servants' stop files,
// a servant whether its master told it to stop.
std::optional<Stage> servantUpdateChecks(MainRun& run, Failure& failure, services::ErrMsg& err);

// After the update's announcement: the pause of debug switch 142 in a
// master or a servant.
[[nodiscard]] bool servantUpdatePause(Failure& failure, services::ErrMsg& err);

// End of a step whose range tests failed: a master under automatic
// accuracy stops its servants before the redo; a servant tells its master
// and ends.
[[nodiscard]] bool masterStopsForRedo(MainRun& run, Failure& failure, services::ErrMsg& err);
std::optional<Stage> servantRangeFailure(MainRun& run, Failure& failure, services::ErrMsg& err);

// Multi-step tail: a skip to it is not the end of a calculation of this
// process (no shock check, no times); a servant that finished its own
// calculation writes its results and ends.
bool calculationSkipped(MainRun& run);
std::optional<Stage> servantCalculationEnd(MainRun& run, Failure& failure, services::ErrMsg& err);

// A master's jump request after a servant's stop file: none, the end of
// the step ("8260"), or the internal error "E-Unexpected MasterJumpsTo:"
// with the 10-character code.
std::optional<Stage> masterJump(const multistep::MasterStop& stop, Failure& failure, services::ErrMsg& err);

// The files a master copies into its servants' directories, from the
// run's channels and names.
multistep::MasterFiles masterFiles(const MainRun& run);

// The shocks of a pass (in the main program), for a servant's first pass.
void passShocksOfServant(MainRun& run, services::ErrMsg& err);

}  // namespace driver
