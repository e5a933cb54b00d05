// The convergence watch of a simulation split into subintervals, and the
// end-of-run warnings on convergence and on how well the solves satisfied
// the equations.
//
// Every pass adds its solution to per-column statistics of the absolute
// change per unit of simulation length (pqsmv); the end of each
// subinterval attempt compares the subinterval's largest change with the
// average over the earlier subintervals and reports a sudden jump of a
// column whose multi-step solutions oscillated and diverged (pqcrmv); the
// end of the run lists the columns so reported (pqwmve) and warns about
// equations not satisfied accurately (xqrens).
//
// Column i is the i-th component of the results list: the components of
// the variables with results (BVCNCP, module hsinc1), in order.  Run
// positions and lengths are double-precision fractions of the whole
// simulation; the statistics are single precision, as stored.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// The per-column statistics (module hsinc5, DIMMV entries each, of which
// the first `columns` are used).  The spans are views of the arrays: the
// routines write through them.  Every span holds at least `columns`
// entries.
struct ConvergenceStatistics {
    std::int32_t columns = 0;             // TBCOL
    std::span<float> maxChange;           // MVMAXC: largest change per unit length in this subinterval
    std::span<float> meanChange;          // MVMEAC: its length-weighted average in this subinterval
    std::span<float> previousMean;        // MVMEAP: the average over the earlier subintervals
    std::span<std::int32_t> lastProblem;  // MVSINT: last subinterval with a reported problem, 0 none
    std::span<char> diverged;             // MVXTPC: 'b' when this subinterval's solutions diverged
};

// The run's statistics (hsinc5: TBCOL, MVMAXC ... MVXTPC).  With memory
// sharing they are on their work file between uses: bring them back
// (sets::pqarmv) before taking this view.
ConvergenceStatistics runConvergenceStatistics();

// The results list: the number of components of each variable with
// results, BVCNCP(1 .. NUMBVC).  The names come from the model tables
// through the component-name routine.
struct ResultsList {
    std::span<const std::int32_t> components;
};

// The run's results list (hsinc1).
ResultsList runResultsList();

// Where the pass just solved stands in its subinterval.
struct PassPosition {
    double length = 1.0;            // B: the subinterval's length
    std::int32_t steps = 1;         // N: steps of this multi-step calculation
    std::int32_t step = 1;          // s, from 1
    std::int32_t calculation = 1;   // KMSTSL, from 1
    std::int32_t subinterval = 1;   // KSINT
};

// After the backsolves of a pass: the change of every column over the
// step (FULSOL, at least `columns` entries) into the statistics.  The
// first step of the first calculation of a subinterval attempt starts them
// afresh (and, in subinterval 1, clears MVSINT).  One pass over the
// columns, nothing allocated or printed; it cannot fail.
void pqsmv(std::span<const float> fulsol, const PassPosition& at, const ConvergenceStatistics& stats);

// What the end of a subinterval attempt knows.  `done` and `length` are
// taken as they stand after automatic accuracy (or the main program) has
// moved the run position on: A includes this subinterval when it was
// accepted, B is the length set for the next one.
struct SubintervalEnd {
    int automaticAccuracy = 0;      // pqrcw1 word 1
    std::int32_t accepted = 1;      // accepted flag of automatic accuracy
    std::int32_t stop = 0;          // its stop request: the subinterval failed at its minimum length
    std::int32_t subinterval = 1;   // KSINT
    double done = 0.0;              // A
    double length = 1.0;            // B
};

// At the end of every subinterval attempt: reports " %%Convergence
// problem with ..." for every column that diverged and moved more than 20
// times its previous average, folds the subinterval into that average, and
// turns the stop request of automatic accuracy into "E-Insufficient
// accuracy".  A rejected attempt (automatic accuracy, not accepted, no
// stop) changes nothing.  "E-I,BVC problem" (internal) for a column
// beyond the results list.
void pqcrmv(const SubintervalEnd& end, const ResultsList& list, const ConvergenceStatistics& stats, ErrMsg& err);

// At the normal end of the run: lists the columns with a reported
// convergence problem and leaves "W-Convergence problems"; nothing when
// none was reported.
void pqwmve(const ResultsList& list, const ConvergenceStatistics& stats, ErrMsg& err);

// At the end of a run that simulated: the warning about `warnings`
// equations not satisfied very accurately (block xqwens), with its manual
// reference; more than 100 end the run with "E-Too many equations not well
// satisfied".  A failure of the printing is not the run's error.
void xqrens(std::int32_t warnings, ErrMsg& err);

}  // namespace multistep
