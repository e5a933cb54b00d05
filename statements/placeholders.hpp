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

// Placeholder for the model compiler's routine for the logical of a read into
// a CSOW coefficient; it only fails with "E-Routine should not be called".
void qbcdfa(services::ErrMsg& err);
// Placeholder for the model compiler's routine for writing generated code
// lines; it only fails with "E-Routine should not be called".
void qbcdsc(services::ErrMsg& err);
// Placeholder for the model compiler's routine for the integer index offset
// over intertemporal sets; it only fails with "E-Routine should not be
// called".
void qbsaor(services::ErrMsg& err);
// Placeholder for the model compiler's routine for the coefficient of a
// formula or the variable of an update; it only fails with "E-Routine should
// not be called".
void qbscvi(services::ErrMsg& err);
// Placeholder that no code of these programs calls; it only fails with
// "E-Routine should not be called".
void qbsel(services::ErrMsg& err);
// Placeholder for the model compiler's routine for a nested comment in line
// mode; it only fails with "E-Routine should not be called".
void qbsesc(services::ErrMsg& err);
// Placeholder for the model compiler's routine for the next line of the model
// description in line mode; it only fails with "E-Routine should not be
// called".
void qbsgnl(services::ErrMsg& err);
// Placeholder that no code of these programs calls; it only fails with
// "E-Routine should not be called".
void qbsgnt(services::ErrMsg& err);
// Placeholder for the model compiler's routine for a "!" comment in line mode;
// it only fails with "E-Routine should not be called".
void qbsgsc(services::ErrMsg& err);
// Placeholder for the model compiler's semantic-error report, which a semantic
// error outside the extra statements would reach; it only fails with
// "E-Routine should not be called".
void qbsme(services::ErrMsg& err);
// Placeholder for the model compiler's syntax-error report, which a syntax
// error outside the extra statements would reach; it only fails with
// "E-Routine should not be called".
void qbsse(services::ErrMsg& err);
// Placeholder that no code of these programs calls; it only fails with
// "E-Routine should not be called".
void qbssnm(services::ErrMsg& err);
// Placeholder that no code of these programs calls; it only fails with
// "E-Routine should not be called".
void qbincp(services::ErrMsg& err);
// Placeholder for the model compiler's routine for the token records of set
// mappings in an argument; it only fails with "E-Routine should not be
// called".
void qbtmo(services::ErrMsg& err);

}  // namespace statements
