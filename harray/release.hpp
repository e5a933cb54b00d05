// The program and release version integers written on the Header Array
// files a program creates.
#pragma once

#include "services/core/errmsg.hpp"

namespace harray {

// Writes header "XXPR": the program version integer (1 while unset) and the
// release integer (-1 before the release text has been asked for).
void zvwpri(int unit, services::ErrMsg& err);

}  // namespace harray
