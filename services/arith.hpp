// Arithmetic checks.  The model's single-precision arithmetic does not stop
// on overflow, division by zero or an invalid operation; the processor's
// sticky exception flags are read and cleared around every generated
// statement instead.  Such problems are fatal by default, or warnings (only
// the first 20 reported in full).  Two further checks guard integer
// arithmetic that sizes arrays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Reads the flags (invalid operation, division by zero, overflow); clears all
// of them afterwards when `clear` is non-zero.  names: the problem text,
// blank when none, cut to names' length.
void zvaprb(int clear, int& any, std::string& names, ErrMsg& err);

// Checks and clears the flags after a calculation and reports a problem
// found, fatal or a warning as the run is set (zvapw3 with stop on when
// problems are fatal).
void zvaprw(std::string_view description, std::string_view place, ErrMsg& err);
// zvaprw for a generated statement: p not 0 adds the statement's own report
// (code -100 for statement q, or -120 for s when r is not 0).
void zvaprw2(int p, int q, int r, int s, std::string_view description, std::string_view place,
             ErrMsg& err);
// zvapw3 without a statement report.
void zvapw2(std::string_view description, std::string_view place, int stop, int& found,
            ErrMsg& err);
// Reads and clears the flags and the integer-overflow mark; on a problem
// prints what it was and where ("description" and "place"), then, when
// problems are fatal, sets found and (stop not 0) fails with "E-Arithmetic
// problem - ...", else counts a warning and sets "W-Arithmetic problem - ...".
// Only the first 20 warnings are printed in full.
void zvapw3(int p, int q, int r, int s, std::string_view description, std::string_view place,
            int stop, int& found, ErrMsg& err);

// Names a variable component ("x(a,b)") for the report; supplied by the
// closure unit, which owns the variable, set and element tables.
using ComponentNamer = std::function<void(int variable, std::int64_t component, std::string& text,
                                          ErrMsg& err)>;
// After the calculation of one variable component: when a flag or the
// integer-overflow mark is up, reports the problem as zvapw2 does, its place
// being placePrefix followed by the component's name.
void zvapsc(int stop, int variable, std::int64_t component, std::string_view description,
            std::string_view placePrefix, const ComponentNamer& namer, int& found, ErrMsg& err);

// a op b for op "+", "-", "*" or "^" on integers that size arrays; 1, with
// the integer-overflow mark set, when the exact result leaves 32 bits (and
// 1 at once while the mark is already set or for any other op).
std::int32_t zvintop(std::string_view op, std::int32_t a, std::int32_t b);
// zvintop with a real a, computed in single precision and truncated toward
// zero; another op is an internal error.
std::int32_t zvrintop(std::string_view op, float a, std::int32_t b, ErrMsg& err);

// Prepares the flags for reading; runs once, on the first zvaprb.
void mxcsr_init();

// The failing-expression report of the statement being calculated
// (codes -100 and -120).  The statement-support unit installs it; until then
// nothing is printed.
using StatementErrorReporter = std::function<void(int code, int statementValue, ErrMsg& err)>;
void setStatementErrorReporter(StatementErrorReporter reporter);

// manreftt of the manual references: prints where the manual explains a
// topic (the reference printed with an arithmetic problem).  The manual
// references install it; a report that needs it before then is an internal
// error.
using ManualReference = std::function<void(std::string_view topic, std::string_view oldReference, ErrMsg& err)>;
void setManualReference(ManualReference reference);

}  // namespace services
