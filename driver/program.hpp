// The program descriptor: what one model program gives the shared
// main-program template.  Everything the template does not take from here
// is the same for every program; the data programs and the simulating
// programs differ in `kind`, which selects the run loop and the sizing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "blocks/identities.hpp"
#include "modelaccess/storage.hpp"
#include "services/errors.hpp"

namespace driver {

// The generated drivers' shared argument block (the 55 positions every
// driver receives); defined with the generated-code kit.
struct DriverContext;

// One generated driver (m00001, m00002, ...): runs its statements of the
// current pass against the context and reports failure through err.
using DriverFn = void (*)(DriverContext& context, services::ErrMsg& err);

struct DriverEntry {
    std::string_view tag;   // "M00001": the driver's trace name
    DriverFn run = nullptr;
};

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
