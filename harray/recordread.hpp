// One record of a file read for a routine that reports through its own
// trace: the next record, or the record that follows a header (the label
// record of the "4b" form), and the test that the fields taken from it were
// all there.  Each failure is reported as the file's read error followed by
// the caller's trace and the message.
#pragma once

#include <string_view>

#include "harray/core/records.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace harray {

using services::ErrMsg;

// A record read whole, its fields then taken in order (i32, text, skip ...).
using InRecord = detail::RecIn;

// Reads the next record on `unit` into `rec`; false after a reported
// failure (a read error or the end of the file).
[[nodiscard]] bool readNextRecord(int unit, InRecord& rec, const services::RoutineTrace& caller, ErrMsg& err);

// Positions `unit` just after header `header` (as posfil does) and reads
// the record that follows; false after a reported failure (the header not
// found: the caller's trace line alone).
[[nodiscard]] bool readRecordAfter(int unit, std::string_view header, InRecord& rec, const services::RoutineTrace& caller,
                     ErrMsg& err);

// True when a field taken from `rec` ran past the record's end; the short
// record is then reported.
[[nodiscard]] bool reportShort(int unit, const InRecord& rec, const services::RoutineTrace& caller, ErrMsg& err);

}  // namespace harray
