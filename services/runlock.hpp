// One run per Solution file name.  The work files of a simulation take
// their names from its Solution file, so two runs with one Solution file
// name in one folder would write each other's work files.  A run holds an
// exclusive lock on "<Solution file>.lock" from the moment it knows the
// name, before it opens its named log or creates, truncates or deletes any
// output or work file; a second run is refused.
//
// The lock is flock's on a file made when missing and never removed: the
// kernel releases it when the process ends, however it ends, and a lock
// file removed while another run waits on it would let two runs hold
// locks on two different files of one name.
#pragma once

#include <string>

#include "services/core/errmsg.hpp"

namespace services {

// The suffix of the lock file, added to the Solution file's full name.
inline constexpr std::string_view kRunLockSuffix = ".lock";

// Takes the lock of the Solution file's name; taking it again for the same
// name does nothing.  When another process holds it: the problem line
// naming the Solution file, and "E-Another run is using Solution file ...".
// A lock file that cannot be made or locked at all (a folder that does not
// exist, a file system without locks) is left to the opens that follow,
// which report what is wrong with the folder.
void takeRunLock(const std::string& solutionFile, ErrMsg& err);

// Whether this process holds the lock of that Solution file's name.
[[nodiscard]] bool holdsRunLock(const std::string& solutionFile);

}  // namespace services
