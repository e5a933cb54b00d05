// The run loops of the main program as a state machine: every place the
// loops are entered or jumped to is a stage, each stage is one function
// that does its work and names the stage that follows, and the failures
// are transitions to the error exit carrying how the run failed.  The data
// programs run the same machine with the simulation switches off.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/program.hpp"

namespace driver {

// Every entry and jump target of the loops, in the order of the road of
// one simulation.  Some are reached only in their regimes: servantStart by
// a servant, the redo entry by complementarity runs, postSimulationJob by a
// run with post-simulation statements.
enum class Stage : std::uint8_t {
    subintervalHead,       // next subinterval (also the accurate run, the post-simulation job, a skipping servant)
    subintervalBody,       // the redo entry
    multiStepHead,         // one multi-step calculation
    passHead,              // one pass of the calculation
    passEntry,             // also the extra pass
    passSetUp,             // per-pass switches and the preliminary allocations
    newtonReentry,         // a Newton correction step repeats the pass from here
    readsAndFormulas,      // the reads-and-formulas drivers, closure and shock placement
    extraStatements,       // the extra statements and the coefficient-value files
    memorySizing,          // after the preliminary pass (and post-simulation pass 2)
    equations,             // equation assembly and the solve
    afterEquations,        // the extrapolation and take-results passes land here
    servantStart,          // a servant's first pass lands here
    backsolves,            // backsolves and results of the pass
    updates,               // the update statements
    endOfStep,             // after the updates (the master's jump "8260" lands here)
    passTail,
    extraPass,             // the check for the extra pass after a calculation's last pass
    multiStepTail,
    subintervalTail,       // end of a subinterval: next, redo, accurate run, post-simulation job
    postSimulationJob,
    normalEnd,             // the three entries of the normal end and the error exit end the machine
    errorExit,
};

inline constexpr int kStageCount = static_cast<int>(Stage::errorExit) + 1;

std::string_view stageName(Stage stage);

// The entries of the normal end: the whole end after the subinterval loop;
// from its step 7 (a run without simulation, a closure-only run, a servant
// after its calculation); from its step 16 (a servant told to stop).
enum class NormalEntry : std::uint8_t { whole, fromTotals, servantStop };

// The entries of the error exit: a callee's message (the common entry), a
// message the main program set, an internal inconsistency, a failure of the
// start operation itself (no data files exist yet).
enum class ErrorEntry : std::uint8_t { common, mainProgram, internal, start };

ErrorEntry errorEntry(Failure failure);

// One stage entered, with the run position at its entry.
struct Transition {
    Stage stage = Stage::subintervalHead;
    std::int32_t ksint = 0;
    std::int32_t kmstsl = 0;
    std::int32_t passNumber = 0;
    std::int32_t passCounter = 0;
    std::int32_t isextp = 0;
    std::int32_t entryCount = 0;
    // For the ends: the entry taken.
    NormalEntry normalEntry = NormalEntry::whole;
    ErrorEntry errorEntry = ErrorEntry::common;
    Failure failure = Failure::callee;

    bool operator==(const Transition&) const = default;
};

// One line per transition, for golden logs: the stage name and the
// position words; an end adds its entry.
std::string formatTransition(const Transition& t);

// A whole run's transitions for the tests that run a program in-process:
// while `sink` is set, every transition is appended to it as well.
void observeTransitions(std::vector<Transition>* sink);
std::vector<Transition>* transitionObserver();

// Decisions of the multi-step loop that depend on nothing but their
// inputs.

// The passes of calculation `kmstsl` and whether it is the extrapolation
// pass.
struct CalculationPasses {
    std::int32_t steps = 0;
    std::int32_t passes = 1;
    std::int32_t isextp = 0;
};
struct CalculationShape {
    bool equations = false;       // the run forms and solves equations
    bool simulates = false;       // PGDSIM
    bool extrapolate = false;     // the last iteration extrapolates
    bool postSimulation = false;  // the post-simulation job
    std::int32_t kmstsl = 1;
    std::int32_t bound = 1;       // the calculation bound
    std::int32_t nmstsl = 1;
    std::int32_t steps = 0;       // MSTSL(KMSTSL) (0 beyond the third calculation)
    bool gragg = false;
};
CalculationPasses calculationPasses(const CalculationShape& shape);

// Under automatic accuracy a subinterval whose end fraction comes within
// 2^-21 of the end of the simulation completes it: the rounding of the
// lengths must not leave a sliver of a last subinterval.  Compared in
// double precision.
inline constexpr double kAutomaticCompletion = 1.0 - 1.0 / 2097152.0;
inline bool completesSimulation(double end) { return end >= kAutomaticCompletion; }

// The column of the data files' versions that the read statements of a
// pass use (outside the post-simulation job): column 1 in the preliminary
// pass and pass 1 of subinterval 1, 8 or 9 in pass 1 of later subintervals
// (by the subinterval's parity), 3 and 4 alternating after pass 1.
std::int32_t readColumn(bool preliminary, std::int32_t passCounter, std::int32_t ksint);

// The per-pass switches of the equations, recomputed for every pass.
struct PassPosition {
    bool simulates = false;        // PGDSIM
    bool preliminary = false;
    bool postSimulation = false;   // a pass of the post-simulation job
    bool servant = false;
    std::int32_t passCounter = 0;
    std::int32_t kmstsl = 1;
    std::int32_t ksint = 1;
    std::int32_t entryCount = 1;
};
// KZC: pass 1 keeps zero coefficients unless IZ1 was taken, later passes
// (Newton correction steps included) only with KZ2; the preliminary pass
// leaves `current`.
std::int32_t keepZeroCoefficients(std::int32_t passCounter, std::int32_t current, std::int32_t keepStep1,
                                  std::int32_t keepLater);
// ECHO1: every activity is echoed in the preliminary and post-simulation
// passes and with EAA; a simulating program also echoes pass 1 of its
// first attempt (of calculation 1 unless a servant, whose calculation is
// its own).
bool echoPass(const PassPosition& at, bool echoAll);
// FMRHSC: the right-hand sides are formed except with reused equations in
// subinterval 1, in the first pass of a run that writes its Equations
// file, with debug switch 12, and in a program that does not simulate.
std::int32_t formRightHandSides(const PassPosition& at, bool reuse, bool writesEquations, bool noRightHandSides);

// The coefficient-value files a pass writes after its statements, in
// order: each a file kind ("slc", "udc", "avc") and the set-and-subset
// word the writer takes.
struct CoefficientFileState {
    bool slc = false, cvl = false, udc = false, avc = false;   // the files wanted
    bool firstPassFirstAttempt = false;   // pass 1 of calculation 1 of subinterval 1, entry 1
    std::int32_t postSimulationPass = 0;  // 0 outside the post-simulation job, else 1 to 3
    bool threePassJob = false;            // DOPOSTSIMPASS3
    bool postsimPass1 = false;            // DOPOSTSIMPASS1
    bool postsimPass2 = false;            // DOPOSTSIMPASS2
};
struct CoefficientFileWrite {
    std::string_view kind;
    std::string_view word;
    bool operator==(const CoefficientFileWrite&) const = default;
};
std::vector<CoefficientFileWrite> coefficientFileWrites(const CoefficientFileState& s);

// The update-version code of a pass (the file-table column its updates
// write): 2 after the last pass of a calculation of a run that does not
// extrapolate, the calculation number + 4 when it does, else 3 and 4 by
// the pass number's parity.
std::int32_t updateCode(bool lastPass, bool extrapolating, std::int32_t kmstsl, std::int32_t passNumber);

// The solution columns of a pass in the order they are worked on: the
// subtotals 2, ..., NSUBTO + 1 first and the cumulative column 1 last, so
// that the subtotals compound on the previous pass's cumulative values.
std::vector<std::int32_t> solutionColumns(std::int32_t nsubto);

// The first sizes of the three nonzero arrays (MMNZ, MMNZ1, MMNZ2):
// 50,000 each (10 under debug switch 71); the "start with MMNZ =" sizes
// when given, except under nonzero memory sharing; a servant takes its
// master's sizes where they are larger.
std::array<std::int32_t, 3> firstNonzeroSizes(bool tinyStart, bool sharedNonzeros, const std::array<std::int32_t, 3>& startWith,
                                              const std::array<std::int32_t, 3>* master);

}  // namespace driver
