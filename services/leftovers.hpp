// What a run that was killed (SIGKILL cannot be caught) leaves: the staged
// temporaries of its outputs, named by their final name and their process
// (services/stagedfiles.hpp gives the scheme).  The next
// run that makes one of those outputs removes the temporaries of that
// final name whose process no longer exists; the temporary of a process
// that still runs (another run writing the same name) is never touched.
//
// And the work files under temporary names ("zvxx1.e2k" ... "zvx99.e2k",
// made by zvtmn2), whose names tell no process: the run that makes one
// holds a shared lock on it (flock, on a descriptor of its own kept until
// the name is given up or the process ends), so a file of such a name that
// nobody holds locked is a dead run's.  A run removes those of the work
// files a run always deletes (the E2K, RDT and element files) at its start,
// and a master once its servants have ended (a killed servant leaves its
// own in the master's folder).
#pragma once

#include <string>
#include <string_view>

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

// Creates the file of a temporary name exclusively (O_CREAT|O_EXCL) and
// takes its shared lock; the descriptor, or -1 with errno set (EEXIST: the
// name is taken).  A file removed as a dead run's in the moment between
// the two is made again.
[[nodiscard]] int createHeldTemporary(const std::string& path);
// Keeps the descriptor (and with it the lock) of the run's temporary name
// until the name is given up; a name held before is given up first.
void holdTemporaryName(const std::string& path, int fd);
// The run no longer uses the name (its file is deleted): the lock goes.
// Nothing for a name not held.
void releaseTemporaryName(const std::string& path);
// Whether the name is one of zvtmn2's ("zvxx1" ... "zvx99" and a suffix).
[[nodiscard]] bool isTemporaryName(std::string_view fileName);
// Removes, in the folder, the files of temporary names with the suffixes
// of the work files a run always deletes (".e2k", ".rdt", ".el2") that no
// process holds: regular files of this user only.  The number removed.
int removeDeadTemporaryNames(const std::string& folder = ".");

}  // namespace services
