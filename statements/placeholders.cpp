/*
 * Gives each placeholder the same body: a call to notHere with the routine's own trace name, so
 * that the error trace shows which one was reached.
 */
#include "statements/placeholders.hpp"

#include "services/errors.hpp"
#include "statements/tokens.hpp"

namespace statements {

namespace {

// name: the routine's trace name, 6 characters.
void notHere(std::string_view name, services::ErrMsg& err)
{
    // The error is registered first and the trace entry follows without a test, since this path
    // has no successful outcome.
    zvncal(name, err);
    services::RoutineTrace{name}.trace();
}

}  // namespace

void qbcdfa(services::ErrMsg& err) { notHere("QBCDFA", err); }
void qbcdsc(services::ErrMsg& err) { notHere("QBCDSC", err); }
void qbsaor(services::ErrMsg& err) { notHere("QBSAOR", err); }
void qbscvi(services::ErrMsg& err) { notHere("QBSCVI", err); }
// Five-letter names carry a trailing blank to fill the 6 characters that notHere expects.
void qbsel(services::ErrMsg& err) { notHere("QBSEL ", err); }
void qbsesc(services::ErrMsg& err) { notHere("QBSESC", err); }
void qbsgnl(services::ErrMsg& err) { notHere("QBSGNL", err); }
void qbsgnt(services::ErrMsg& err) { notHere("QBSGNT", err); }
void qbsgsc(services::ErrMsg& err) { notHere("QBSGSC", err); }
void qbsme(services::ErrMsg& err) { notHere("QBSME ", err); }
void qbsse(services::ErrMsg& err) { notHere("QBSSE ", err); }
void qbssnm(services::ErrMsg& err) { notHere("QBSSNM", err); }
void qbincp(services::ErrMsg& err) { notHere("QBINCP", err); }
void qbtmo(services::ErrMsg& err) { notHere("QBTMO ", err); }

}  // namespace statements
