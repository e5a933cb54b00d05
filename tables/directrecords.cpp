/*
 * Moves one record between a caller's string and the direct-access file found by its unit number.
 * Reading and writing share one shape: a local status collects the outcome, and success returns at
 * once with err untouched. A failure prints the record number first and then passes the status
 * code to the error report.
 */
#include "tables/directrecords.hpp"

#include <cerrno>
#include <span>

#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"

namespace tables {

namespace {
constexpr services::RoutineTrace kGet{"QBGTRC"};
constexpr services::RoutineTrace kPut{"QBPTRC"};
}  // namespace

void qbgtrc(int unit, std::int32_t record, std::string& text, ErrMsg& err)
{
    services::IoStatus st;
    services::RecordFile* f = services::unitFile(unit);
    // A unit without a file gets EBADF, so it is reported like a failed transfer.
    if (f == nullptr) st.code = EBADF;
    else (void)f->readDirect(record, std::as_writable_bytes(std::span(text)), st);
    if (st.ok()) return;
    // The notice has its own ErrMsg, so trouble in printing it stays out of err.
    ErrMsg printErr;
    services::zvto1(R"(\n [Attempting to read record number %i of direct %t.])", "access file", record, printErr);
    services::zvrerr(unit, st.code, err);
    kGet.trace();
}

void qbptrc(int unit, std::int32_t record, std::string_view text, ErrMsg& err)
{
    services::IoStatus st;
    services::RecordFile* f = services::unitFile(unit);
    if (f == nullptr) st.code = EBADF;
    else (void)f->writeDirect(record, std::as_bytes(std::span(text.data(), text.size())), st);
    if (st.ok()) return;
    // Kept apart from err, as in qbgtrc.
    ErrMsg printErr;
    services::zvto1(R"(\n [Attempting to write record number %i of direct %t.])", "access file", record, printErr);
    services::zvwerr(unit, st.code, err);
    kPut.trace();
}

}  // namespace tables
