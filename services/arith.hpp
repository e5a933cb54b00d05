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

void zvaprw(std::string_view description, std::string_view place, ErrMsg& err);
void zvaprw2(int p, int q, int r, int s, std::string_view description, std::string_view place,
             ErrMsg& err);
void zvapw2(std::string_view description, std::string_view place, int stop, int& found,
            ErrMsg& err);
void zvapw3(int p, int q, int r, int s, std::string_view description, std::string_view place,
            int stop, int& found, ErrMsg& err);

// Names a variable component ("x(a,b)") for the report; supplied by the
// closure unit, which owns the variable, set and element tables.
using ComponentNamer = std::function<void(int variable, std::int64_t component, std::string& text,
                                          ErrMsg& err)>;
void zvapsc(int stop, int variable, std::int64_t component, std::string_view description,
            std::string_view placePrefix, const ComponentNamer& namer, int& found, ErrMsg& err);

std::int32_t zvintop(std::string_view op, std::int32_t a, std::int32_t b);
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
