// The headers of a Header Array file in file order, the search for
// duplicate headers (equal apart from letter case) and the closing of a
// newly written Header Array file, which checks it for duplicates and
// applies the run's duplicate-header policy.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Lists (countOnly 0) or counts the headers of the file on the unit, which
// is rewound before and after.  The list entries must be at least 40
// characters long; capacity (named capacityName in messages) bounds the
// number stored.  Version-2 headers are taken whole.
void lsthd2(int unit, std::int32_t countOnly, std::int32_t capacity, std::string_view capacityName,
            std::span<std::string> list, std::int32_t& count, ErrMsg& err);

// Reports the duplicates among list(1..count): noDuplicates 1 when there
// are none; otherwise 0, the warning block is printed, the warning counted
// and err becomes "W-Duplicate headers".
void duphd(std::int32_t count, std::span<const std::string> list, std::int32_t& noDuplicates, ErrMsg& err);

// Closes a Header Array file the run has written ("keep", or "delete" in
// any case): a kept file is first checked for duplicate headers.
void clnwhf(int unit, std::string_view status, ErrMsg& err);

// The headers of the file in file order (40 characters each); the file is
// rewound before and after.  One pass; used where the whole list is needed.
void listHeaders(int unit, std::vector<std::string>& headers, ErrMsg& err);

}  // namespace harray
