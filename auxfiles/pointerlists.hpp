// Component lists in pointer form: for a list of V variables, one count
// per variable (0 none chosen, N(v) all chosen, otherwise the number
// chosen) and, for the partly chosen variables only, their chosen
// component numbers in increasing order.  Written under a header in write
// type "ha" (the counts at the header, the list at the header with its
// fourth letter "L") or "4b" (a header record, then both as labelled
// integer vectors).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// V = v, the counts p (declared size p.size()), the list c(1..l) (declared
// size c.size()).
void wrptr(int unit, std::string_view header, std::string_view writeType, std::string_view longName,
           std::int32_t v, std::span<const std::int32_t> p, std::int32_t l, std::span<const std::int32_t> c,
           ErrMsg& err);

// Reads a list back with full checking against the component counts n of
// the v variables; `sizeName` names the size that bounds c in a message.
// A list not in strictly increasing order leaves the warning
// "W-Components not in increasing order", which callers treat as success.
void rptrd(int unit, std::string_view header, std::string_view readType, std::int32_t v,
           std::span<const std::int32_t> n, std::span<std::int32_t> p, std::int32_t& l, std::span<std::int32_t> c,
           std::string_view sizeName, ErrMsg& err);

}  // namespace auxfiles
