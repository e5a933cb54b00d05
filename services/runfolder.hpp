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
    friend bool operator==(const FileId&, const FileId&) = default;
};

// A folder held: its descriptor (O_RDONLY | O_DIRECTORY, closed only when
// the run context ends), its device and inode.
struct RunFolder {
    int fd = -1;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    bool gone = false;   // removed since: another folder may have its inode number now
};

// The folder of the file a name leads to (its text up to the last "/",
// "." for none), as the kernel resolves it now, held from its first use;
// null where it cannot be opened.  One folder is held once whatever name
// leads to it.
[[nodiscard]] const RunFolder* folderOfFile(const std::string& path);
// The same for a folder's own name.
[[nodiscard]] const RunFolder* heldFolder(const std::string& folder);
// The folder open on `dirFd` (a descriptor of the caller's), held.
[[nodiscard]] const RunFolder* heldFolderOf(int dirFd);
// The leaf of a name: its text after the last "/" ("" for a name that
// ends with one).
[[nodiscard]] std::string leafName(std::string_view path);
// The folder part of a name, as given ("." for none, "/" for the root).
[[nodiscard]] std::string folderText(std::string_view path);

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

namespace detail {
// From now on the identities read carry no time of making, as on a file
// system that does not tell it (for the tests).
void setNoBirthTimes(bool none);
}  // namespace detail

}  // namespace services
