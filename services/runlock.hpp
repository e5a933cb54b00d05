// One run per name.  The work files of a simulation take their names from
// its Solution file, the intermediate versions of its updated data (".ud3"
// to ".ud9") from each updated file's stem, and the check files of the
// extra statements, the E2K file and the Display file (".exs", ".inx",
// ".e2k", ".dis") from the root of a ".cmf" Command file, beside the
// Command file wherever the run is started; so two runs that share one of
// those names would write and delete each other's files; and two runs
// that name one log would each delete the other's.  A run holds an
// exclusive lock on a lock file of every such name
// from the moment it knows the names, before it opens its named log or
// creates, truncates or deletes any output or work file; a second run
// that shares a name is refused.
//
//   Solution file "korvane.sl4"            lock "korvane.sl4.lock"
//   updated data "basedata-upd.har"        lock "basedata-upd.lock"
//     (and "basedata-upd.dat": one stem, one lock)
//   intermediate base "tmp"                lock "tmp.lock"
//   Command file "../cf/korvane.cmf"       lock "../cf/korvane.cmf.lock"
//     (and "../cf/korvane.CMF": one root, one lock)
//   named log "../shared/k.log"            lock "../shared/k.log.lock"
//
// Each lock file lies in the folder of the names it keeps apart, so two
// runs started from two folders that would make names in one folder
// exclude each other as two runs in that folder do.
//
// A lock is flock's on a regular file made when missing and never removed:
// the kernel releases it when the process ends, however it ends, and a lock
// file removed while another run waits on it would let two runs hold locks
// on two different files of one name.  The locks of one call are taken in
// the order of their absolute names, so two runs that start together may
// both be refused but never both run.
//
// The lock fails closed: a lock name that is a directory, a symbolic link
// (dangling or not) or anything but a regular file, or that cannot be
// opened or locked, refuses the run, naming the lock file and why (a call
// the system refuses, as a container's filter may refuse flock, named as
// such).  Two cases go on: a folder that does not exist (the open of the
// file itself reports it) and a file system without locks (flock fails
// with ENOLCK or EOPNOTSUPP), with a warning, once for each file system,
// that two runs there are not kept apart: counted with the run's warnings
// and repeated in its last lines.  A lock taken on a FUSE mount (sshfs,
// bindfs), whose locks hold only among the runs that reach it through that
// mount unless it forwards them (which nothing records where a run can
// read it), is warned of the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services {

struct RunFolder;

// The suffix of a lock file, added to the Solution file's full name or to
// a stem.
inline constexpr std::string_view kRunLockSuffix = ".lock";

// What a locked name is to the run; it chooses the lock file's name and
// the words of the messages.
enum class RunNameKind {
    solution,                // the Solution file: the work files' names
    commandFile,             // a ".cmf" Command file: the names made from its root
    updatedData,             // an updated data file: its stem
    updatedTerminal,         // the updated terminal data file: its stem
    updatedFormulaInitial,   // the updated formula-initial data file: its stem
    intermediateBase,        // a base the user gave to intermediate versions
    log,                     // the log the Command file names
};

struct RunName {
    RunNameKind kind = RunNameKind::solution;
    std::string name;   // as the user gave it ("<cmf>" replaced)
};

// The lock file of a name: the Solution file's full name with ".lock"; a
// Command file's root with ".cmf.lock" (its suffix in any case; empty when
// it has none, as it then names nothing from its root); an updated file's
// intermediate stem (intermediateStem, services/filenames) with ".lock",
// or its whole name with ".lock" when it has no stem; an intermediate base
// and a named log with ".lock".  Empty for a blank name.
[[nodiscard]] std::string runLockFile(const RunName& name);

// Takes the locks of all the names (blank ones and those this process
// holds already are passed over), in the order of their lock files'
// absolute names.  When one is held by another process: the problem line
// naming this run's file of that lock, "E-Another run is using <kind>
// <name>", and the locks this call took are given back.  When one cannot
// be made or locked: the line naming the lock file and why, "E-Cannot lock
// <lock file>: <why>", and likewise; where the system's error says that
// the folder cannot be written to (a read-only file system, a folder that
// refuses to make the file), the line says that a run writes its files
// there, otherwise that what stands at the name is in the way.
void takeRunLocks(const std::vector<RunName>& names, ErrMsg& err);

// The lock of the Solution file's name alone (a run without a Command
// file, which learns its names one by one); takeRunLock of a name held
// already does nothing.
void takeRunLock(const std::string& solutionFile, ErrMsg& err);
void takeRunLock(const RunName& name, ErrMsg& err);

// Whether this process holds the lock of that Solution file's name, or of
// that name.
[[nodiscard]] bool holdsRunLock(const std::string& solutionFile);
[[nodiscard]] bool holdsRunLock(const RunName& name);

// The leaves of the lock files this process holds in the folder held (a
// rename set records them: a run that finishes the set takes them again).
[[nodiscard]] std::vector<std::string> runLockLeavesIn(const RunFolder& folder);

// Another run's locks, held by this process while it finishes that run's
// rename set (services/leftovers.hpp), given back when it goes: each a leaf
// of a folder open on a descriptor, opened (made where missing, as a run
// makes it; not through a final link) and locked without waiting.  A lock
// file this process holds already counts as held.
class BorrowedRunLocks {
public:
    BorrowedRunLocks() = default;
    ~BorrowedRunLocks();
    BorrowedRunLocks(const BorrowedRunLocks&) = delete;
    BorrowedRunLocks& operator=(const BorrowedRunLocks&) = delete;
    // False where another process holds it, or it cannot be opened or
    // locked (errno then: EWOULDBLOCK for one held).
    bool take(int dirFd, const std::string& leaf);

private:
    std::vector<int> fds_;
};

// The warnings of the run's locks (each file system warned of once, and
// counted as a warning), as the run's last lines repeat them: a file
// system without locks, and one whose locks hold within one mount only.
[[nodiscard]] std::vector<std::string> runLockWarnings();

// What a failed flock's error says: the file system has no locks
// (ENOLCK, EOPNOTSUPP: some network and FUSE file systems), or the system
// refuses the call itself (EPERM, ENOSYS: flock refuses no open file so;
// an older container runtime's filter does).
[[nodiscard]] bool fileSystemHasNoLocks(int code);
[[nodiscard]] bool lockCallRefused(int code);
// A failed flock in the words of the lines: the call refused named as
// such ("the system refuses the call flock (Operation not permitted)"),
// otherwise the system's words.
[[nodiscard]] std::string lockFailureText(int code);

// A lock of the run that the file system of `path` (on the device `dev`)
// cannot take (fileSystemHasNoLocks): the run goes on, with a warning once
// for each such file system, counted and repeated in the last lines (a run
// lock's, a servant folder's): two runs there are not kept apart.
void warnFileSystemWithoutLocks(const std::string& path, unsigned long long dev, int code);

// Whether the file open on `fd` is on a FUSE file system (sshfs, bindfs,
// exFAT through FUSE), whose locks hold only among the processes that
// reach it through the same mount.
[[nodiscard]] bool onFuseMount(int fd);

namespace detail {
// A test's seam: while set nonzero, every flock of a lock file fails with
// this errno (ENOLCK, EOPNOTSUPP: the file system without locks).
void failRunLocksWith(int error);
// A test's seam: while set, every file system a lock is taken on shows as
// a FUSE mount.
void seeFuseMounts(bool all);
// What the warning of a lock on a FUSE mount says of the other ways to
// the mount's files, from the mount's source as the system records it
// ("host:/path": another machine's files; "/dev/...": a disk's driver;
// "/path": a folder shown again).
[[nodiscard]] std::string fuseOtherWays(std::string_view source);
}  // namespace detail

}  // namespace services
