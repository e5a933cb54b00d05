/*
 * Each helper turns a failure into an error reported under the caller's trace plus a plain true or
 * false, so callers can stop at once.
 */
#include "harray/recordread.hpp"

#include <string>

#include "harray/recordgroups.hpp"
#include "services/recfile.hpp"

namespace harray {

bool readNextRecord(int unit, InRecord& rec, const services::RoutineTrace& caller, ErrMsg& err)
{
    int code = 0;
    const auto st = detail::readRec(unit, rec, code);
    if (st == detail::ReadStatus::Ok) return true;
    detail::reportRead(unit, st, code, err);
    caller.report(err);
    return false;
}

bool readRecordAfter(int unit, std::string_view header, InRecord& rec, const services::RoutineTrace& caller,
                     ErrMsg& err)
{
    std::string buffer(4, ' ');
    // Only the file position matters here; the label left in buffer is dropped.
    posfil(unit, header, buffer, err);
    if (caller.failed(err)) return false;
    return readNextRecord(unit, rec, caller, err);
}

bool reportShort(int unit, const InRecord& rec, const services::RoutineTrace& caller, ErrMsg& err)
{
    // Ask this after the fields are taken, since taking them is what reveals a short record.
    if (!rec.isShort()) return false;
    services::zvrerr(unit, services::kShortRecord, err);
    caller.report(err);
    return true;
}

}  // namespace harray
