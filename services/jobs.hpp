// Operating-system job services: the current directory, the full path of
// the running program, the operating system's version, the existence of a
// file and a pause in whole seconds.
//
// Logical outputs are int, set to 1 or 0.  Output texts are std::string
// whose size the caller chose; a name that does not fit that size is
// reported as not found rather than cut (a cut path names another file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// The current working directory; found 0 and the text blank when the system
// cannot give it or it does not fit the text.  An empty text is given 512
// characters first.
void zvgetcurrentdirectory(std::string& directory, int& found);

// The full path of the running program; found 0 and the text blank when the
// system cannot give it or it does not fit.  The third output is always 0.
// An empty text is given 512 characters first.
void zvgetprogrampathname(std::string& path, int& found, int& third);

// The kernel's version: platform 0 (a Unix system), major and minor version
// and the build (patch) number from its release text; known 1.  When the
// system cannot tell, all four numbers are -1 and known is 0.
void zvosversion(std::int32_t& platform, std::int32_t& major, std::int32_t& minor,
                 std::int32_t& build, std::int32_t& known);

// known is always 1; exists is 1 when the name, up to its last non-blank
// character, names an existing file that is not a directory.  Only a name
// that leads nowhere gives 0; a file that cannot be inspected (a loop of
// links, a name too long ...) is an error naming the file.
void zvfileexists(std::string_view name, int& known, int& exists, ErrMsg& err);

// Pauses for milliseconds / 1000 whole seconds (integer division): any value
// below 1000 gives no pause.
void zvsleep(std::int32_t milliseconds);

// Tests replace the pause: the hook receives the whole seconds asked for
// (only values of at least 1).  An empty hook restores the real pause; a
// fresh run (resetRunContext) restores it too.
using SleepHook = std::function<void(std::int32_t seconds)>;
void setSleepHook(SleepHook hook);

}  // namespace services
