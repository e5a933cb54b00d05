// One record of a direct-access file by its number: the token records of
// the statement language (4 characters) and the element files of extra
// sets (12 characters) are read and written this way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

// Reads record `record` of the direct-access file on `unit` into `text`, as
// many characters as text holds (the file's record length must be at least
// that).  A failed read prints the record number, then the read-error
// report ("E-Read error").
void qbgtrc(int unit, std::int32_t record, std::string& text, ErrMsg& err);

// Writes `text` as record `record`; a failed write prints the record number,
// then the write-error report ("E-WRITE ERROR").
void qbptrc(int unit, std::int32_t record, std::string_view text, ErrMsg& err);

}  // namespace tables
