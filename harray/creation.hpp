// Creation records: where a file came from (the writer's creation text, the
// release text, a time stamp and, on Header Array files, the compiler code),
// written first on every new file and read back, and reported, when an
// existing file is opened.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Long name of the compiler-code array "XXCP".
inline constexpr std::string_view kCompilerLongName = "Compiler used to build the program that created this file";

// Writes the creation records on a newly opened file of the given kind
// ("header", "formatted", "unformatted" or "print", any letter case); the
// first 70 characters of the creation text are used.
void wrcref(int unit, std::string_view creationText, std::string_view kind, ErrMsg& err);

// Reads the creation records of an existing file ("header", "formatted" or
// "unformatted") and, with print != 0, reports them on destUnit (0: the
// terminal).  A formatted or unformatted file with creation records is left
// at its first data record, one without them rewound.  print 0 does nothing
// at all for a Header Array file but rewind it.
void rcrepw(int unit, std::string_view kind, int print, int destUnit, ErrMsg& err);

}  // namespace harray
