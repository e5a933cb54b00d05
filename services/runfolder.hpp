// The folders a run writes in, each known by a handle opened once and held
// for the run's life, and the leaf operations through it.
//
// A run's claim on a file (its journal line, its signal list, a lock, a
// removal) is made from what the run holds, never from a name read again:
// the folder of a name is the one the kernel resolves for it (through
// symbolic links and "..", as every open does; never a ".." dropped by
// text), opened (O_DIRECTORY) and held by its device and inode, and the
// file is a leaf in it, reached through that descriptor (openat,
// renameat2, unlinkat, statx).  The identity a run lists for a file it
// made is the one of the descriptor it made it through.  A folder moved
// during the run stays the folder held: what the run removes there goes
// from the folder it made its files in, never from another one put at the
// old name.  Where the run holds no folder or no identity for a file, it
// claims nothing of it.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace services {

// A file's identity as the run holds it: device, inode and the time it was
// made (ns; 0 where the file system does not tell it).
struct FileId {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    unsigned long long birth = 0;
    friend auto operator<=>(const FileId&, const FileId&) = default;
};

// A folder held: its descriptor (O_RDONLY | O_DIRECTORY, closed only when
// the run context ends), its device and inode.
struct RunFolder {
    int fd = -1;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    bool gone = false;   // removed since: another folder may have its inode number now
};

// The folder of a folder's text, as the run first reached it: the first
// use of a text opens the folder and every later use takes that folder,
// wherever the name leads by then (a folder moved during the run, and
// another put at its name, a link or a copy, are not reached by the text
// again).  A text of several levels ("a/b", "../cF", "/tmp/x") is reached
// level by level, each level a text of its own held in the folder its
// front reached ("a/b" is "b" in the folder "a" is; ".." the parent of
// the folder before it, as the kernel resolves it there; a level "." is
// the folder before it), so that every name with the same front meets the
// same folders.  A relative text starts from the run's own folder ("."),
// the one the process started in (no process of the system changes its
// working folder).  Null, with errno, where a level cannot be opened (a
// use that fails holds nothing: a later one tries again).  One folder is
// held once whatever text leads to it.
[[nodiscard]] const RunFolder* heldFolder(const std::string& folder);
// The folder of the file a name leads to: heldFolder of its text up to
// the last "/" ("." for none).
[[nodiscard]] const RunFolder* folderOfFile(const std::string& path);
// The folder open on `dirFd` (a descriptor of the caller's), held.
[[nodiscard]] const RunFolder* heldFolderOf(int dirFd);
// The folder open on `dirFd`, held, and the one `text` leads to from now
// on: a folder the run has just made or opened itself under that name (a
// servant's), so that the files it names there are in the folder it
// checked.
const RunFolder* holdFolderAs(const std::string& text, int dirFd);
// The run has removed the folder open on `dirFd` itself (a servant's): no
// text leads to it any more, and the next use of one reaches what the
// kernel resolves then (the folder made again under the name).  A folder
// held stays open (the lists may name its descriptor).
void forgetRemovedFolder(int dirFd);
// The leaf of a name: its text after the last "/" ("" for a name that
// ends with one).
[[nodiscard]] std::string leafName(std::string_view path);
// The folder part of a name, as given ("." for none, "/" for the root).
[[nodiscard]] std::string folderText(std::string_view path);

// A user as the lines name one, a file's owner: "alice, uid 1000" ("uid
// 1000" where the system has no name for it).
[[nodiscard]] std::string userText(unsigned uid);

// The key two spellings of one file share: its folder's device and inode
// and its leaf; where the folder cannot be opened, the name as given.
[[nodiscard]] std::string fileKey(const std::string& path);
// The same key for a leaf of a folder held.
[[nodiscard]] std::string leafKey(const RunFolder& folder, const std::string& leaf);

// A folder as a run's lines name it: the path the kernel gives the folder
// held now (a folder moved during the run is named where it is), the name
// as given where none can be read.
[[nodiscard]] std::string folderShownName(const RunFolder& folder, const std::string& given);

// The identity a statx reading gives (async-signal-safe: the signal
// handler reads its files' identities so).
[[nodiscard]] FileId fileIdOf(const struct statx& sx);
// A statx reading of `path` in the folder open on `dirFd` (as statx(2):
// `flags`, `mask`), the one way the run reads one.  Where the system
// refuses the call itself (EPERM or ENOSYS: an older container runtime's
// filter, an old kernel), fstatat's reading in its place, which tells no
// time of making: the run then proves nothing by one, as on a file system
// that does not tell it.  0, or -1 with errno (async-signal-safe).
int statxOf(int dirFd, const char* path, int flags, unsigned int mask, struct statx& sx);
// The system's error where it has refused statx in this process (0: it
// has not), for the lines that say why nothing could be proved.
[[nodiscard]] int statxRefusal();
// The identity of the file open on `fd`.  `made`: only for a regular file
// of this user (false otherwise).
[[nodiscard]] bool descriptorIdentity(int fd, FileId& id, bool made = false);
// The identity of the leaf in the folder open on `dirFd`, not through a
// final link.
[[nodiscard]] bool leafIdentity(int dirFd, const std::string& leaf, FileId& id);
// Whether `now` (read in the folder of device `folderDev`) is the file
// `listed`: the same inode and time of making, on the folder's device.  The
// device a journal wrote is not compared: a file system mounted again
// elsewhere (a disk image on another loop device) gives its folder another
// device number, and the files in it with it.
[[nodiscard]] bool sameFileInFolder(const FileId& listed, const FileId& now, unsigned long long folderDev);

// Flushes the folder's names to the disk (a flush the fault seam counts):
// 0, or the system's error.  A file system that does not flush folders
// (EINVAL) has nothing to flush.
int flushFolder(const RunFolder& folder);

// The leaf in the folder open on `dirFd` (a folder held), removed when it
// is still the file `id` (device, inode and time of making): 0, ESTALE
// when another file is at the name, or the system's error.
int unlinkLeafIfSame(int dirFd, const std::string& leaf, const FileId& id);

// A file renamed from one name to another, each a leaf of its folder held
// (renameat; a file at `to` is replaced): 0, or the system's error.
int renameLeaf(const std::string& from, const std::string& to);

// A leaf of the folder open on `dirFd` renamed to another there, never
// over a file at `to` (renameat2 with RENAME_NOREPLACE): 0, or the
// system's error (EEXIST: `to` is taken; EINVAL, ENOSYS: the file system
// cannot rename without replacing, and ENOSYS too where the system refuses
// the call itself, EPERM from a container's filter: then the run takes the
// way of such a file system).
int renameNoReplace(int dirFd, const std::string& from, const std::string& to);
// Whether a rename's error says that no rename without replacing can be
// made there (EINVAL, ENOSYS, as renameNoReplace gives them).
[[nodiscard]] bool cannotRenameWithoutReplacing(int code);

// The proven removal: a name is unlinked only once it is proven the file
// meant, and the proof is made where nothing else can come between it and
// the unlink.  The leaf `name` of the folder open on `dirFd` is moved aside
// to `aside` (renameat2 with RENAME_NOREPLACE: nothing is replaced), what
// was moved is checked there by `isTheFile(dirFd, aside)`, and it is
// unlinked there (with `unlinkFlags`: AT_REMOVEDIR for a folder) only when
// it is the file; anything else goes back to `name`, again without
// replacing (a file put at the name meanwhile keeps it, and what was moved
// keeps the aside name).  What the check cannot tell (the file or the
// descriptor it is checked against could not be read: a network file
// system whose connection has dropped) is proven neither way: it goes back
// too, and is never unlinked nor called another file.  The caller chooses
// the aside name (asideName), lists it where a kill between the move and
// the unlink must leave a file the next run can prove, and holds the
// clean-up signals while the file is away from its name.  On a file system
// that cannot rename without replacing (EINVAL, ENOSYS) nothing is moved;
// with `inPlaceWhereNoAside` the check is then made at the name itself and
// the name unlinked right after it (the run's own file, held open, whose
// removal must not fail there), otherwise the file stays (notMoved).
enum class AsideStep {
    removed,
    notMoved,     // the move failed (`code`: ENOENT nothing at the name, EEXIST the aside name taken ...)
    notTheFile,   // another file: back at its name (`back` 0), or left under the aside name
    notRemoved,   // the file, but its unlink failed (`code`): back at its name, or under the aside name
    cannotTell,   // the check could not read what it checks (`code`): back at its name (`back` 0, or never
                  // moved), or left under the aside name
};
struct AsideOutcome {
    AsideStep step = AsideStep::notMoved;
    int code = 0;
    int back = 0;   // the move back: 0, or its error (EEXIST: another file has the name now)
};
// What a check found at the aside name: the file meant, another file (or
// none), or nothing it can tell, with the system's error in `why`.
enum class AsideFound { theFile, another, cannotTell };
using AsideVerdict = AsideFound (*)(int dirFd, const std::string& aside, const void* context, int& why);
[[nodiscard]] AsideOutcome removeThroughAside(int dirFd, const std::string& name, const std::string& aside,
                                              int unlinkFlags, AsideVerdict isTheFile, const void* context,
                                              bool inPlaceWhereNoAside = false);
// The same with a check that always tells (a folder held open against the
// one moved aside).
using AsideCheck = bool (*)(int dirFd, const std::string& aside, const void* context);
[[nodiscard]] AsideOutcome removeThroughAside(int dirFd, const std::string& name, const std::string& aside,
                                              int unlinkFlags, AsideCheck isTheFile, const void* context,
                                              bool inPlaceWhereNoAside = false);
// The check of a file known by its identity: whether what was moved aside
// is the file of the FileId `id` points to (inode and time of making, not
// through a final link); what cannot be read there cannot be told.
[[nodiscard]] AsideFound asideIsFile(int dirFd, const std::string& aside, const void* id, int& why);
// The proven removal of the leaf `name` while it is the file `id`, moved
// aside to a fresh name of kRemovalAsidePrefix's and checked there by its
// identity (asideIsFile), in place where nothing can be moved aside.
[[nodiscard]] AsideOutcome removeFileThroughAside(int dirFd, const std::string& name, const FileId& id);
// A name of this run's own in the folder open on `dirFd` to move a file
// aside to: `prefix`, the process's number, "-" and a count
// ("zvdel4711-3"), free now.
[[nodiscard]] std::string asideName(int dirFd, std::string_view prefix);
// The prefix of the aside names in a folder with journals (a clean-up
// knows a file so named as one a run moved aside to remove it).
inline constexpr std::string_view kRemovalAsidePrefix = "zvdel";

namespace detail {
// From now on the identities read carry no time of making, as on a file
// system that does not tell it (for the tests).
void setNoBirthTimes(bool none);
}  // namespace detail

}  // namespace services
