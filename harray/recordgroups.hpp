// Labelled and unlabelled record groups: every record of a group starts with
// (a label and) the number of records of the group still to come, so a group
// is stepped over reading only those two fields of each record.  Tag records
// mark positions found by a forward search that wraps once to the start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Steps over `groups` labelled groups whose records all begin with `label`;
// each label read lands in `buffer` (same length as the label).
void skarb(int unit, std::int32_t groups, std::string_view label, std::string& buffer, ErrMsg& err);
// Steps over `groups` unlabelled groups.
void skar(int unit, std::int32_t groups, ErrMsg& err);
// Positions the file just after the next record beginning with `tag`,
// searching forward and then once from the start; found 0 leaves the file
// rewound and the message blank.
void psfils(int unit, std::string_view tag, std::string& buffer, std::int32_t& found, ErrMsg& err);
// As psfils, but a missing tag is an error.
void posfil(int unit, std::string_view tag, std::string& buffer, ErrMsg& err);
// Backspaces the file by n records (n <= 0 does nothing).
void zvbsp(int unit, std::int32_t n, ErrMsg& err);

}  // namespace harray
