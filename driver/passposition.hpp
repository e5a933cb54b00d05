// The pass's place in its calculation, the calculation's solution (MSTSOL)
// out of memory and back, and the lines that time a stretch of a pass:
// what the phase files of the main program and the servant hooks share.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/mainprogram.hpp"
#include "services/core/errmsg.hpp"

namespace driver {

// The last pass of the run's last calculation (or the extrapolation's
// pass): no later pass reads what this one leaves.
bool finalPass();

// Whether this pass writes the last version of the updated data.
bool lastUpdatePass(const MainRun& run);

// The pass whose parity chooses the version of the updated data a pass
// writes (the version it reads is the other).
std::int32_t updateParityPass(const MainRun& run);

// MSTSOL to its work file and the memory freed; back into memory (read
// from the file, or zero when `read` is false).
void mstsolOut(services::ErrMsg& err);
void mstsolBack(bool read, services::ErrMsg& err);

// The elapsed time since `from`, led by `lead`; a CPU time in the line
// `fmt` ("... %r seconds."): a failure to print is a callee's.
[[nodiscard]] bool elapsedSince(std::string_view lead, const Stamp& from, Failure& failure, services::ErrMsg& err);
[[nodiscard]] bool cpuLine(std::string_view fmt, float seconds, Failure& failure, services::ErrMsg& err);

}  // namespace driver
