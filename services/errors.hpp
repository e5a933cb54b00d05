// Error reporting: the error trace, the internal-error banner, the run-wide
// warning count, the standard reports of failed allocations and failed reads
// and writes, and the consistency checks that name their place by a location
// code such as "E 1 110".
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/memory.hpp"

namespace services {

// Trace line of a routine returning because its callee failed.
void peret(std::string_view name);
// Trace of the routine that found the error: blank line, trace line, message.
void peretm(std::string_view name, const ErrMsg& err);
// Whether the message is the one the trace last showed (peretm): a report
// that sets the message without showing it (zvwerr, zvrerr ...) followed
// by trace lines alone leaves it unshown, and the main program's error
// exit then shows it, so that a failed run's last lines always name its
// "E-" message.
[[nodiscard]] bool messageShown(const ErrMsg& err);
// Records an internal error and writes the boxed banner (unit 0: terminal).
void zvpger(int unit);
// Warning count (run-state integer 4): "st" sets, "in" adds, "hm" returns
// it in count; any other action does nothing.  A count not yet set reads 0.
void zvwrn(std::string_view action, std::int32_t& count);
inline void zvwrnAdd(std::int32_t n = 1) { zvwrn("in", n); }

// Failed allocation (status 5014, kNoMemoryStatus, when the program found no
// room itself): "E-Insufficient memory", no trace line of its own (the
// caller adds it with peretm).  A status meaning "already allocated" for
// the building compiler is an internal error.
void zvaerr(int status, ErrMsg& err);
// Failed release: "E-Deallocation error"; status 1 ("not allocated") is an
// internal error.
void zvderr(int status, ErrMsg& err);

// Reports of failed file operations.  Each prints even when the caller's
// message already holds an error, sets the message and adds no trace line.
// Reports a failed write on unit: "E-WRITE ERROR", marking the write error.
void zvwerr(int unit, int status, ErrMsg& err);   // "E-WRITE ERROR"; marks the write error
// Reports a failed internal write: "E-Internal write error".
void zviwer(int status, ErrMsg& err);             // "E-Internal write error"
// Reports a failed end-of-file write on unit: "E-ENDFILE error", unless
// the message already holds an error.
void zvefer(int unit, int status, ErrMsg& err);   // "E-ENDFILE error" unless already an error
// Reports a failed read on unit: "E-Read error".
void zvrerr(int unit, int status, ErrMsg& err);   // "E-Read error"
// Reports an end of file met during a read on unit: "E--END OF FILE
// DURING READ".
void zveofe(int unit, ErrMsg& err);               // "E--END OF FILE DURING READ"

// Consistency checks named by a location code such as "E 1 110": a failure
// is an internal error whose message is built from the code ("E--TYPE: 1
// POSITION: 110").  A code not beginning with "E" is a misuse, reported as
// a warning and an error mark on the message.
// The error returns of one routine: the one vocabulary every routine uses.
// The routine's name is fixed when the trace is made and each verb takes
// only the message, so a name and a message can never be swapped.
//
//     constexpr RoutineTrace kTrace{"PQONDF"};
//     cmpsc(..., err);
//     if (kTrace.failed(err)) return;              // a callee failed: pass it on
//     if (steps < 1) return kTrace.fail("E-Number of steps less than 1", err);
//     if (!kTrace.print(R"(\n (Method is euler.))", err)) return;
//
// Which verb serves which case:
//   failed(err)         a callee failed: adds the trace line (peret) and is
//                       true; false (and nothing printed) on success.
//   trace()             the same trace line, in tail position where the
//                       caller already knows the callee failed.
//   fail(msg, err)      this routine found the error: sets the message and
//                       writes it with the trace (peretm).
//   failFalse(msg, err) the same in a routine returning bool: is false, so
//                       "return kTrace.failFalse(msg, err);" is one line.
//   checkFailed(err)    a consistency check (tsteqi, tstlei ...) or a
//                       report that sets the message without a trace of
//                       its own (zvrerr, zvaerr ...) failed: writes the
//                       message with the trace (peretm) and is true; false
//                       (and nothing printed) when the message is no error.
//   report(err)         the same, in tail position where the caller knows
//                       the message holds the error.
//   internal(msg, err)  an error that cannot happen if the program is
//                       right: the internal-error banner (zvpger), then as
//                       fail; the run ends with exit code 4.
//   unexpected(what, value, err)
//                       an internal error naming the value found: the
//                       message is "E-Unexpected " + what + value, so what
//                       carries its separator ("CALLER: ").
//   noMemory(err)       an allocation failed: "E-Insufficient memory"
//                       (zvaerr with status 5014, or the status given), then
//                       the trace with the message (peretm).
//   print(fmt, err)     prints through the output engine; false (with the
//                       trace line) when printing failed.
struct RoutineTrace {
    // Explicit: a text never turns into a routine name by accident.
    constexpr explicit RoutineTrace(std::string_view routine) : name(routine) {}

    std::string_view name;

    [[nodiscard]] bool failed(const ErrMsg& err) const;
    void trace() const;
    void fail(std::string_view message, ErrMsg& err) const;
    [[nodiscard]] bool failFalse(std::string_view message, ErrMsg& err) const;
    [[nodiscard]] bool checkFailed(const ErrMsg& err) const;
    void report(const ErrMsg& err) const;
    void internal(std::string_view message, ErrMsg& err) const;
    void unexpected(std::string_view what, std::string_view value, ErrMsg& err) const;
    void noMemory(ErrMsg& err, int status = kNoMemoryStatus) const;
    [[nodiscard]] bool print(std::string_view fmt, ErrMsg& err) const;
    [[nodiscard]] bool print1(std::string_view fmt, std::string_view text, std::int32_t value, ErrMsg& err) const;
};

// Consistency checks: when a == b (tsteqi) or a <= b (tstlei) does not
// hold, both values are printed and the run fails with the check's code.
void tsteqi(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err);   // a == b
// Checks a <= b as tsteqi checks a == b.
void tstlei(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err);   // a <= b
// Texts equal apart from trailing blanks; texts of different declared
// lengths are also counted as a warning ("W-Warning in TSTEQC").
void tsteqc(std::string_view a, std::string_view b, std::string_view code, ErrMsg& err);

}  // namespace services
