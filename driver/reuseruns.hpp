// Runs that do not build their equations the usual way: closure analysis
// ("simulation = analyse-closure ;" and "simulation = policy-closure-
// analyse ;"), which skips every submatrix and ends after the top of the
// Solution file, and runs from an earlier run's Equations and BCV files,
// whose first pass takes its sets, its coefficient values and its
// equations from those files instead of carrying out the statements.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/program.hpp"
#include "services/core/errmsg.hpp"

namespace driver {

struct MainRun;

// The closure-analysis mode in force: "analyse-closure",
// "policy-closure-analyse", or empty.
std::string_view closureAnalysisMode();

// Before the equations: a closure-analysis run says that it skips the
// submatrices, and true then (the pass goes straight to its solve steps).
[[nodiscard]] bool skipSubmatricesForClosureAnalysis(services::ErrMsg& err);

// After the closure routine: in a closure-analysis run its error is
// forgiven (the run goes on to write the SLC and Solution files the user
// studies the closure with), saying so; any other error stands.
void forgiveClosureError(services::ErrMsg& err);

// Start-up: the run-file opener found an existing Equations file with the
// SLC file ("BCV file") that goes with it; the run's reuse switch follows.
void markEarlierRunFiles(MainRun& run);

// Start-up: such a run has no levels results (the levels before the
// simulation are not on those files), saying so when they were asked for.
void earlierRunLevels(MainRun& run, services::ErrMsg& err);

// The reads and formulas of the preliminary pass and of the first pass of
// such a run: the set and subset tables from the BCV file unless the
// coefficient layout is already fixed, and in the first pass the
// coefficient values, after which the file is closed and kept.
void earlierRunTables(bool preliminary, services::ErrMsg& err);

// The sizing after the preliminary pass of such a run: every coefficient
// allocated (no statement allocates them), the Equations file's counts
// checked against the model's (`rows` and `columns` of the condensed
// system), and the nonzero arrays allocated at twice its nonzeros (its
// nonzeros in a run that does not simulate) or at the starting sizes when
// those are larger.  A mismatch is the main program's own finding (in
// `failure`), any other error a callee's.
void earlierRunSizing(MainRun& run, std::int32_t rows, std::int32_t columns, Failure& failure, services::ErrMsg& err);

}  // namespace driver
