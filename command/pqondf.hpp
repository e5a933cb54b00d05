// The start-up of a run's method and files, in one call: the units of the
// non-data files, the accuracy and method statements, then the naming,
// checking and opening of the files, which depend on the method.
#pragma once

#include <cstdint>

#include "command/accuracy.hpp"
#include "command/methods.hpp"
#include "command/runfiles.hpp"
#include "services/core/errmsg.hpp"

namespace command {

struct MethodAndFiles {
    RunOverrides overrides;          // option words of the command line
    MethodSettings method;           // out
    AccuracySettings accuracy;       // out
    std::int32_t dataWorkRecordLength = 0;   // out
    RunFileArgs files;               // in and out; equations and simulating are read from here
};

// Every failure returns with the routine's trace line "PQONDF".
void pqondf(MethodAndFiles& run, ErrMsg& err);

}  // namespace command
