// Routines that only the model compiler provides, which the shared parser
// code names behind conditions these programs never meet (line mode, the
// model compiler's own error reports, generated code, formulas and
// updates).  Each reports through zvncal that it must not be called and
// fails, so that reaching one ends the run as an internal error instead of
// going unnoticed.  Their callers' other arguments are not passed: nothing
// here would read them.  (The token writer's placeholder qbttk9 lives with
// the token writer.)
#pragma once

#include "services/core/errmsg.hpp"

namespace statements {

void qbcdfa(services::ErrMsg& err);   // logical of a read into a CSOW coefficient
void qbcdsc(services::ErrMsg& err);   // writing generated code lines
void qbsaor(services::ErrMsg& err);   // integer index offset over intertemporal sets
void qbscvi(services::ErrMsg& err);   // coefficient of a formula, variable of an update
void qbsel(services::ErrMsg& err);
void qbsesc(services::ErrMsg& err);   // nested comment, line mode
void qbsgnl(services::ErrMsg& err);   // next line of the model description, line mode
void qbsgnt(services::ErrMsg& err);
void qbsgsc(services::ErrMsg& err);   // "!" comment, line mode
void qbsme(services::ErrMsg& err);    // the model compiler's semantic-error report
void qbsse(services::ErrMsg& err);    // the model compiler's syntax-error report
void qbssnm(services::ErrMsg& err);
void qbincp(services::ErrMsg& err);
void qbtmo(services::ErrMsg& err);    // token records of set mappings in an argument

}  // namespace statements
