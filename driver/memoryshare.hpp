// Memory sharing around the solve of a pass.  While the LU factorisation
// runs, the model's coefficient arrays can give their room to it (CSSHM:
// the values are kept on the Update Work file and read back after the
// solve), and the nonzero arrays are cut back to their equation-phase
// size afterwards (NZSHM).  The coefficients are away between
// `shareBeforeSolve` and `restoreSharedCoefficients`; every way out of
// the solve that goes on with the run (the end of the solve, a singular
// matrix that redoes the subinterval) passes the restore first, since the
// next statement to run may read any coefficient.
#pragma once

#include <array>
#include <cstdint>

#include "services/core/errmsg.hpp"

namespace driver {

struct MainRun;

// Where the model's coefficient values are while a solve runs.
enum class SharedCoefficients : std::uint8_t {
    inPlace,    // in the model's arrays
    onFile,     // on the Update Work file, the arrays released (CSSHM)
    dropped,    // released without a copy: a run that only writes its Equations file
};

// What memory sharing keeps across one solve.
struct SolveSharing {
    SharedCoefficients coefficients = SharedCoefficients::inPlace;
    bool nonzeros = false;                    // the sizes below were taken
    std::array<std::int32_t, 2> nonzeroSizes{};   // MMNZ, MMNZ1 before the solve
};

// Before the solve of a pass that is neither the final pass nor one of
// the post-simulation job: the coefficients go to the Update Work file and
// their arrays are released when the run simulates under CSSHM; a run
// under NZSHM that writes a new Equations file (and so does not simulate)
// releases them without a copy; under NZSHM the nonzero sizes are kept.
void shareBeforeSolve(MainRun& run, services::ErrMsg& err);

// After the solve: under NZSHM the largest sizes seen are kept for the
// memory reports and the nonzero arrays go back to their size before the
// solve, dropping the room the factorisation added.  Does nothing when
// the sizes were not taken, or a second time.
void restoreSharedNonzeros(MainRun& run, services::ErrMsg& err);

// The coefficient arrays allocated again (those of the simulation, not
// the post-simulation ones) and their values read back from the Update
// Work file, when `shareBeforeSolve` put them there and they are not back
// yet; a second call does nothing.
void restoreSharedCoefficients(MainRun& run, services::ErrMsg& err);

// Both restores, in the order of the end of the solve: a way out of the
// solve that goes on with the run calls this.
void restoreAfterSolve(MainRun& run, services::ErrMsg& err);

// The solution arrays (FULSOL, CPMSOL, and LSTSOL for the two-step
// methods) around the backsolves of a pass, when they live on their work
// file (USESOL1WK): brought back before, read back after pass 1 of the
// calculation (LSTSOL carries over from pass to pass), and moved out
// after.
void solutionArraysBack(const MainRun& run, services::ErrMsg& err);
void solutionArraysOut(services::ErrMsg& err);

// The convergence statistics around their update in a backsolved column
// when they live on their work file (USEMVWK): their count fixed on the
// first pass of the run, brought back (read back except on that pass) and
// moved out again.
void statisticsBack(const MainRun& run, services::ErrMsg& err);
void statisticsOut(services::ErrMsg& err);

// The accuracy texts (USEFGAWK: VNFGA, read back after subinterval 1) and
// the convergence statistics (USEMVWK) around the extrapolation of a
// column in the final pass, and out (the texts freed) after it.
void extrapolationGroupsBack(services::ErrMsg& err);
void extrapolationGroupsOut(services::ErrMsg& err);

// A singular matrix at a step after the first under automatic accuracy is
// not an error: the subinterval is redone shorter.  When `err` holds such
// a solve's failure, clears it, says so, clears RTSIOK and brings back what
// memory sharing took away (the redo reads and writes the coefficients
// again); true then, with `err` set only when the saying or the restore
// failed.  False, `err` untouched, for any other failure.
[[nodiscard]] bool singularRedo(MainRun& run, services::ErrMsg& err);

}  // namespace driver
