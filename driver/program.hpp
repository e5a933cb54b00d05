// The program descriptor: what one model program gives the shared
// main-program template.  Everything the template does not take from here
// is the same for every program; the data programs and the simulating
// programs differ in `kind`, which selects the run loop and the sizing.
#pragma once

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
    std::int32_t flag1 = 0;                  // 34: program flag 1
    std::int32_t flag8 = 0;                  // 35: program flag 8
    std::int32_t flag2 = 0;                  // 36: program flag 2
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
    void (*releaseAll)(services::ErrMsg& err) = nullptr;     // ssdaac
};

struct ProgramDescriptor {
    std::string_view name;       // the program's name, as in its identity
    std::string_view nameCopy;   // its copy, the name the run frame reports
    const blocks::ProgramIdentity* identity = nullptr;   // identity and creation texts
    std::span<const DriverEntry> drivers;
    modelaccess::StorageProcedures procedures;
    StorageHooks storage;
    ProgramKind kind = ProgramKind::data;
};

}  // namespace driver
