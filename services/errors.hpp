// Error reporting: the error trace, the internal-error banner, the run-wide
// warning count, the standard reports of failed allocations and failed reads
// and writes, and the consistency checks that name their place by a location
// code such as "E 1 110".
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Trace line of a routine returning because its callee failed.
void peret(std::string_view name);
// Trace of the routine that found the error: blank line, trace line, message.
void peretm(std::string_view name, const ErrMsg& err);
// Records an internal error and writes the boxed banner (unit 0: terminal).
void zvpger(int unit);
// Warning count: "st" sets, "in" adds, "hm" returns it in count.
void zvwrn(std::string_view action, std::int32_t& count);
inline void zvwrnAdd(std::int32_t n = 1) { zvwrn("in", n); }

void zvaerr(int status, ErrMsg& err);
void zvderr(int status, ErrMsg& err);
void zvwerr(int unit, int status, ErrMsg& err);
void zviwer(int status, ErrMsg& err);
void zvefer(int unit, int status, ErrMsg& err);
void zvrerr(int unit, int status, ErrMsg& err);
void zveofe(int unit, ErrMsg& err);

void tsteqi(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err);
void tstlei(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err);
void tsteqc(std::string_view a, std::string_view b, std::string_view code, ErrMsg& err);

}  // namespace services
