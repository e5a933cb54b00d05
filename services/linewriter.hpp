// The line writer: puts finished lines on the terminal (and the log, as
// run-control flag 19 says) or on a unit.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

void zvtow(std::string_view dest, int unit, std::string_view mode, std::string_view text, ErrMsg& err);
// The unchecked twin: never reports, never fails visibly.
void zvtowe(std::string_view dest, int unit, std::string_view mode, std::string_view text);
void zvwide(int unit, int& width, ErrMsg& err);

}  // namespace services
