// The search for a chain of declared subsets leading from one set of the run
// tables up to another, as every parser and record writer of the extra
// statements asks it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace statements {

// Whether `small` is `big` or leads up to it through subsets 1 to numss of
// the run tables; those of the post-simulation part are passed over when
// skipPostsim.  `room` entries of chain search, named `roomName` in the
// limit's report.  When found and `chain` is given, the chain's subset
// numbers (from the small set upwards) are appended to it.  false only
// when err is set.
[[nodiscard]] bool runTableChain(std::int32_t small, std::int32_t big, std::int32_t numss, bool skipPostsim, std::int32_t room,
                   std::string_view roomName, bool& found, std::int32_t& depth, std::vector<std::int32_t>* chain,
                   services::ErrMsg& err);

}  // namespace statements
