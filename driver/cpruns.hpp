// The two runs of every subinterval of a model with complementarities, on
// the main program's state machine: the approximate run (one Euler
// calculation whose steps are taken as fractions of the subinterval and
// redone more gradually when a state changes inside one), then the
// accurate run of the same subinterval with the user's method and the
// closure and shocks the states found call for.  Each function is one
// branch of a stage function of the main program's pass (driver/pass*.cpp),
// called from a hook of a few lines there; each returns false with err set
// and `failure` saying how when the run must leave through the error exit.
//
// The switches are the shared ones the library reads: cplog1 word 2 (the
// approximate run, `keepIntermediate`) and word 1 (the accurate run),
// cplog2 word 2 (steps by fractions) and word 1 (the step is redone), the
// fractions of cpdbl2, cplog7 (no accurate run follows) and cplog8 (the
// subtotals belong to the approximate run).
#pragma once

#include <cstdint>

#include "driver/mainprogram.hpp"
#include "services/core/errmsg.hpp"

namespace driver {

// The approximate and the accurate run under way.
bool cpApproximateRun();
bool cpAccurateRun();

// Run set-up, after the solution-method statements: whether the regime
// runs (the model has complementarities, the run simulates and the
// approximate run is wanted) and the user's calculations kept for the
// accurate run.
void cpSettle(MainRun& run);

// Subinterval body: the approximate run starts at an entry whose
// approximate run is not under way (the closure and shocks of the user put
// back from the second entry on), else the accurate run does; the
// subtotals are in force in the run cplog8 names.
[[nodiscard]] bool cpSubintervalEntry(MainRun& run, Failure& failure, services::ErrMsg& err);

// Multi-step head: the step fractions of the calculation (the first step
// one standard length).
void cpCalculationFractions(const MainRun& run, bool preliminaryFirst);

// Pass set-up, before the Newton re-entry: the state-change switch moved
// on, the fractions done so far, and the last step's passes cut to the
// pass that reaches the end.
[[nodiscard]] bool cpPassMessages(MainRun& run, Failure& failure, services::ErrMsg& err);

// Per-pass switches: the submatrices needed on pass 1 of calculation 1
// (of condensed variables with endogenous or shocked components) and the
// subtotal count of the approximate run.
[[nodiscard]] bool cpPassSwitches(MainRun& run, Failure& failure, services::ErrMsg& err);

// End of a step in the approximate run: the states after the step and
// the step control; `redo` is set when the step is redone more gradually
// from the backsolves of the same pass.
[[nodiscard]] bool cpEndOfStep(MainRun& run, bool& redo, Failure& failure, services::ErrMsg& err);

// End of a step whose range tests failed: automatic accuracy is restored
// and the approximate run ends (the subinterval is redone).
void cpRangeFailure();

// End of a step: the approximate run has reached its end and an accurate
// run follows.
bool cpApproximateRunDone(const MainRun& run);

// Pass tail of the approximate run by fractions: whether another pass
// follows (the passes grown to hold it); false outside that run's regime,
// where the pass number decides.
bool cpFractionPasses(MainRun& run, bool& another);

// End of a subinterval of the accurate run: the final levels of the
// subinterval and the state check "end-subint".
[[nodiscard]] bool cpEndOfAccurateRun(MainRun& run, Failure& failure, services::ErrMsg& err);

// End of the approximate run and start of the accurate run: the shocks
// checked and rescaled, the accurate settings, the states ("acc"), every
// submatrix again, and the subinterval number and entry count lowered so
// that the subinterval head starts the same subinterval again.
[[nodiscard]] bool cpStartAccurateRun(MainRun& run, Failure& failure, services::ErrMsg& err);

// Final pass of the accurate run whose subtotals are the approximate
// run's: `taken` when it is, the subtotal count and the subtotal files
// back for the columns of the final pass.
[[nodiscard]] bool cpFinalPassSubtotals(MainRun& run, bool& taken, Failure& failure, services::ErrMsg& err);

// Normal end, step 6: the states over the whole simulation ("end"), one
// array per complementarity on the SLC file.
[[nodiscard]] bool cpFinalCheck(MainRun& run, Failure& failure, services::ErrMsg& err);

}  // namespace driver
