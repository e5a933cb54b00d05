// The program descriptor: what one model program gives the shared
// main-program template.  Everything the template does not take from here
// is the same for every program; the data programs and the simulating
// programs differ in `kind`, which selects the run loop and the sizing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "blocks/identities.hpp"
#include "modelaccess/storage.hpp"
#include "services/errors.hpp"

namespace driver {

// What the main program hands every driver of a pass: the values of the
// driver argument list that are the main program's own variables (the
// numbers are the positions in that list).  Everything else the list
// carries (units, display settings, run position) the library routines
// read from the shared blocks themselves.  The generated-code kit builds
// its statement context from this.
struct PassArguments {
    std::int32_t dataVersion = 1;            // 7: which version of the data files the statements read
    std::int32_t coefficientFile = 0;        // 8: the coefficient-file switch
    std::int32_t subintervalRuns = 0;        // 12: times the subinterval head was passed
    std::int32_t files = 0;                  // 14: NUMFL, extra statements' files included
    std::int32_t rangeSwitch = 1;            // 16: cleared by a failing range check
    double subintervalLength = 1.0;          // 19
    float minimumSubintervalLength = 0.0f;   // 20: single precision, as the range test takes it
    char subintervalMode = ' ';              // 21: the action on a failed range test (blank: none)
    std::int32_t subintervalAccepted = 1;    // 24: 1 from the start of a run; changed only by a master
    std::int32_t flag1 = 0;                  // 34: program flag 1, the model's displays are done
    std::int32_t flag8 = 0;                  // 35: program flag 8, the model's writes and transfers are done
    std::int32_t flag2 = 0;                  // 36: program flag 2, the model has variables and equations
    std::int32_t passCount = 0;              // 39: passes done, the preliminary pass counting 0
    std::int32_t passes = 0;                 // 40: number of passes of the calculation
    std::int32_t firstCalculationFirstPass = 0;   // 51
    std::int32_t firstPassOfRun = 0;         // 52: FSTPAS
    std::int32_t laterPass = 0;              // 53
    std::int32_t extraPass = 0;              // 54: the post-simulation extra pass (never in a data program)
};

// One generated driver (m00001, m00002, ...): carries out its statements
// of the current pass and reports failure through err.  A callable, so that
// a wrapper (the tests' lockstep harness) can carry the driver it wraps.
using DriverFn = std::function<void(PassArguments& arguments, services::ErrMsg& err)>;

struct DriverEntry {
    std::string_view tag;   // "M00001": the driver's trace name
    DriverFn run = nullptr;
};

// What the main program hands the equation drivers (m00013 ...): the
// values of their 43-slot argument list that are the main program's own
// (numbers as in that list).  The units, the nonzero arrays (17-21) and
// the row-wise store (24-28) the submatrix routines take from their
// modules; slot 44 is the message.
struct EquationArguments {
    std::int32_t dataVersion = 1;            // 7
    std::int32_t writeColumn = 0;            // 8
    std::int32_t subinterval = 1;            // 10
    std::int32_t subintervals = 1;           // 11
    std::int32_t subintervalRuns = 0;        // 12: entry count of the subinterval body
    std::int32_t solutionColumn = 0;         // 13
    std::int32_t extrapolationColumn = 0;    // 14: pqext
    std::int32_t files = 0;                  // 15
    std::int32_t step = 0;                   // 22: word 3 of pqpf1
    std::int32_t passCount = 0;              // 23
    std::int32_t calculations = 1;           // 29: NMSTSL
    std::int32_t methodStart = 0;            // 34: the start-up word of the solution-method reading
    // 35, 36: the switches of the kept first-pass nonzeros, as the
    // submatrix routines read them: STRHS (entries of shocked columns are
    // also written to the EWK file) and the EWK entry count, which the
    // callees raise.
    std::int32_t strhs = 0;                  // 35
    std::int32_t ewkEntries = 0;             // 36
    std::int32_t equations = 0;              // 37: the equations switch
    std::int32_t ndewk = 0;                  // 38: NDEWK, the ninth program flag of the head
    std::int32_t reportNewtonErrors = 0;     // 39: word 2 of delnewtl
    std::int32_t firstCalculationFirstPass = 0;   // 40
    std::int32_t firstPassOfRun = 0;         // 41
    std::int32_t laterPass = 0;              // 42
    std::int32_t saveInitial = 0;            // 43: save updated formula(initial) data
};

// The backsolve driver (m00027), called once per solution column: its
// 7-slot list (units 5 and 6 from their block); slot 8 is the message.
struct BacksolveArguments {
    std::int32_t subinterval = 1;            // 1
    std::int32_t subintervals = 1;           // 2
    std::int32_t subintervalRuns = 0;        // 3
    std::int32_t solutionColumn = 0;         // 4
    std::int32_t firstPassOfRun = 0;         // 7
};

// The update drivers (m00028 ...): the main program's own values of their
// 39-slot list; slot 40 is the message.  16 and 24 come back cleared on a
// range failure.
struct UpdateArguments {
    std::int32_t dataVersion = 1;            // 7
    std::int32_t updateCode = 0;             // 8: the update-version code as the write column
    std::int32_t subinterval = 1;            // 10
    std::int32_t subintervals = 1;           // 11
    std::int32_t subintervalRuns = 0;        // 12
    std::int32_t extrapolationColumn = 0;    // 13, 15: pqext
    std::int32_t files = 0;                  // 14
    std::int32_t continueSubinterval = 1;    // 16: CONTSI
    std::int32_t calculation = 1;            // 17: word 6 of pqpf1
    std::int32_t automaticAccuracy = 0;      // 18
    double subintervalLength = 1.0;          // 19
    std::int32_t rangeOption = 0;            // 20
    char rangeLetter = ' ';                  // 21
    std::int32_t rangeTestsPassed = 1;       // 24: RTSIOK
    std::int32_t step = 0;                   // 26
    std::int32_t steps = 0;                  // 27
    std::int32_t passCount = 0;              // 28
    std::int32_t passes = 0;                 // 29
    std::int32_t methodStart = 0;            // 34
    std::int32_t noElementLabels = 0;        // 35: option "nel"
    std::int32_t firstCalculationFirstPass = 0;   // 36
    std::int32_t firstPassOfRun = 0;         // 37
    std::int32_t laterPass = 0;              // 38
    std::int32_t saveInitial = 0;            // 39: option "sui"
};

template <typename Arguments>
struct GroupDriver {
    std::string_view tag;   // the driver's trace name
    std::function<void(Arguments& arguments, services::ErrMsg& err)> run = nullptr;
};

// The drivers of a simulating program by group, in call order: the
// reads-and-formulas drivers before the shock placement and after it (the
// placement checkpoint lies between), the equation drivers, the backsolve
// drivers (per solution column) and the update drivers.  korvane's shape
// is 7 + 5 / 14 / 1 / 3.
struct DriverGroups {
    std::span<const DriverEntry> first;
    std::span<const DriverEntry> second;
    std::span<const GroupDriver<EquationArguments>> equations;
    std::span<const GroupDriver<BacksolveArguments>> backsolves;
    std::span<const GroupDriver<UpdateArguments>> updates;
};

// How a stretch of the main program failed: the error exit prints the
// trace line alone for a callee's failure, the trace and the message for
// one the main program found itself (its own stops and the end-of-file
// and read-error reports), and the internal-error banner first for an
// internal error (exit code 4).
enum class Failure { callee, found, internal };

enum class ProgramKind {
    data,        // reads, formulas and writes in one pass after the preliminary pass
    simulating,  // solves the linearised model over steps and subintervals
};

// The per-program allocation and release of coefficient storage, called by
// the start-up (allocation) and the ends (release).  The lookups the model
// access layer needs are in `procedures`.
struct StorageHooks {
    void (*allocateAll)(services::ErrMsg& err) = nullptr;    // ssalac
    // Every coefficient in turn, post-simulation ones included (ssal1c over
    // all numbers): a run from an earlier run's files reads them all.
    void (*allocateEach)(services::ErrMsg& err) = nullptr;
    void (*releaseAll)(services::ErrMsg& err) = nullptr;     // ssdaac
    // A simulating program's update and variable arrays: allocated once the
    // set sizes are known (after the preliminary pass), and released and
    // allocated again around the phases that do not need them under memory
    // sharing.  Allocating skips the arrays that already have storage.
    void (*allocateUpdates)(services::ErrMsg& err) = nullptr;    // ssaluc
    void (*releaseUpdates)(services::ErrMsg& err) = nullptr;     // ssdauc
    void (*allocateVariables)(services::ErrMsg& err) = nullptr;  // ssalvc
    void (*releaseVariables)(services::ErrMsg& err) = nullptr;   // ssdavc
};

struct ProgramDescriptor {
    std::string_view name;       // the program's name, as in its identity
    std::string_view nameCopy;   // its copy, the name the run frame reports
    const blocks::ProgramIdentity* identity = nullptr;   // identity and creation texts
    std::span<const DriverEntry> drivers;        // a data program's, in call order
    DriverGroups groups;                         // a simulating program's
    modelaccess::StorageProcedures procedures;
    StorageHooks storage;
    ProgramKind kind = ProgramKind::data;
};

}  // namespace driver
