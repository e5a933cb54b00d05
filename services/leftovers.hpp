// What a run that was killed (SIGKILL cannot be caught) leaves: the staged
// temporaries of its outputs, "<final name>.zvnew<process>-<n>".  The next
// run that makes one of those outputs removes the temporaries of that
// final name whose process no longer exists; the temporary of a process
// that still runs (another run writing the same name) is never touched.
#pragma once

#include <string>

namespace services {

// Removes the staged temporaries of finalName left by processes that have
// ended: regular files of this user only, named exactly as the staging
// names them.  The number of temporaries removed.
int removeDeadStagedTemporaries(const std::string& finalName);

// What a killed run of a Solution file name left beside it, removed by the
// run that holds that name's lock once it has taken it (before anything
// else can refuse the run): the staged temporaries of every name in the
// Solution file's folder whose process has ended, and the work files named
// from the Solution file ("<stem>.cdk", ".sbt" ...: only a run of that
// name makes them, and none other runs now).  Regular files of this user
// only.  The number of files removed.
int removeDeadRunLeftovers(const std::string& solutionFile);

// Whether the process no longer exists (a process of another user counts
// as existing).
[[nodiscard]] bool processGone(long pid);

}  // namespace services
