/*
 * Moves whole record bodies between a unit's sequential file and memory and turns failures into
 * reports. The record templates of the header fetch and store raw bytes through here, and the read
 * failures all meet in reportFailure.
 */
#include "tables/statementrecords.hpp"

#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"

namespace tables {

namespace {

// The run time's status for a unit with no file connected.
constexpr int kNoFileStatus = 9;

void reportFailure(int unit, bool endOfFile, int code, RecordReadReport report, services::ErrMsg& err)
{
    // End of file is tested first, so it is reported alike under Plain and Stop, and code is then
    // ignored.
    if (endOfFile) {
        services::zveofe(unit, err);
        return;
    }
    if (report == RecordReadReport::Plain) {
        services::zvrerr(unit, code, err);
        return;
    }
    // The printing gets an ErrMsg of its own, so err carries only the short message set below.
    services::ErrMsg print;
    services::zvto2(R"(\n  **STOP since error during read from unit number %i.)",
                    R"(\n     (IOSTAT value is %i.))", "", "", unit, code, print);
    err.set("E--READ ERROR");
}

}  // namespace

bool readStatementBody(int unit, std::vector<std::byte>& body, RecordReadReport report,
                       services::ErrMsg& err)
{
    services::RecordFile* f = services::unitFile(unit);
    if (f == nullptr) {
        reportFailure(unit, false, kNoFileStatus, report, err);
        return false;
    }
    services::IoStatus st;
    if (f->readRecord(body, st)) return true;
    reportFailure(unit, st.endOfFile(), st.code, report, err);
    return false;
}

void reportShortRecord(int unit, RecordReadReport report, services::ErrMsg& err)
{
    // The record was read, so this counts as a read error and not as end of file.
    reportFailure(unit, false, services::kShortRecord, report, err);
}

bool writeStatementBody(int unit, std::span<const std::byte> body, services::ErrMsg& err)
{
    services::RecordFile* f = services::unitFile(unit);
    if (f == nullptr) {
        services::zvwerr(unit, kNoFileStatus, err);
        return false;
    }
    services::IoStatus st;
    if (f->writeRecord(body, st)) return true;
    services::zvwerr(unit, st.code, err);
    return false;
}

bool writeTypeRecord(int unit, std::string_view type, services::ErrMsg& err)
{
    // lead keeps its 4 blanks, so "st" gives a body of 6 bytes.
    TypeRecord t;
    t.type = services::padded(type, 2);
    return writeStatementRecord(unit, t, err);
}

}  // namespace tables
