#include "services/runfolder.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/iofault.hpp"

namespace services {
namespace {

// The folders held, each once; an entry never moves (callers keep
// pointers to it for the run context's life).
std::vector<std::unique_ptr<RunFolder>>& folders()
{
    static std::vector<std::unique_ptr<RunFolder>> held;
    return held;
}

// The tests' file system that does not tell when a file was made (kept
// across run contexts: a test's "next run" sees the same file system).
bool& noBirthTimes()
{
    static bool none = false;
    return none;
}

// A fresh run context holds no folder.  Registered at the first folder
// held, so that it comes after the resets of the units that hold folders
// (the journals and the signal lists end through them).
void registerFoldersReset()
{
    static const bool registered = registerReset([] {
        for (const auto& f : folders())
            if (f->fd >= 0) (void)::close(f->fd);
        folders().clear();
    });
    (void)registered;
}

// The entry of the folder open on `fd`, which it takes over (or closes,
// when the folder is held already).
const RunFolder* hold(int fd)
{
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISDIR(sb.st_mode)) {
        (void)::close(fd);
        return nullptr;
    }
    for (const auto& f : folders()) {
        if (f->gone || f->dev != sb.st_dev || f->ino != sb.st_ino) continue;
        // A folder removed since (a servant's, made again each
        // subinterval) may have left its inode number to the new one:
        // the one held is kept open (the lists may name its descriptor)
        // and no longer found.
        struct stat held {};
        if (::fstat(f->fd, &held) == 0 && held.st_nlink > 0) {
            (void)::close(fd);
            return f.get();
        }
        f->gone = true;
    }
    registerFoldersReset();
    auto made = std::make_unique<RunFolder>();
    made->fd = fd;
    made->dev = sb.st_dev;
    made->ino = sb.st_ino;
    return folders().emplace_back(std::move(made)).get();
}

}  // namespace

FileId fileIdOf(const struct statx& sx)
{
    FileId id;
    id.dev = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.ino = sx.stx_ino;
    id.birth = (sx.stx_mask & STATX_BTIME) != 0 && !noBirthTimes()
                   ? static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1'000'000'000ULL + sx.stx_btime.tv_nsec
                   : 0;
    return id;
}

const RunFolder* heldFolder(const std::string& folder)
{
    const char* name = folder.empty() ? "." : folder.c_str();
    int fd = -1;
    do {
        fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // A folder the run may write in but not list: held all the same (its
    // leaves are reached by name in it).
    if (fd < 0 && errno == EACCES) fd = ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? nullptr : hold(fd);
}

const RunFolder* folderOfFile(const std::string& path) { return heldFolder(folderText(path)); }

std::string folderText(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string(".")
           : slash == 0                    ? std::string("/")
                                           : std::string(path.substr(0, slash));
}

const RunFolder* heldFolderOf(int dirFd)
{
    const int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? nullptr : hold(fd);
}

std::string leafName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileKey(const std::string& path)
{
    const RunFolder* f = folderOfFile(path);
    return f == nullptr ? path : leafKey(*f, leafName(path));
}

std::string leafKey(const RunFolder& folder, const std::string& leaf)
{
    return std::to_string(folder.dev) + ":" + std::to_string(folder.ino) + "/" + leaf;
}

std::string folderShownName(const RunFolder& folder, const std::string& given)
{
    const std::string link = "/proc/self/fd/" + std::to_string(folder.fd);
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.c_str(), buf, PATH_MAX);
    if (n <= 0 || buf[0] != '/') return given;
    return std::string(buf, static_cast<std::size_t>(n));
}

bool descriptorIdentity(int fd, FileId& id, bool made)
{
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_TYPE | STATX_UID | STATX_BTIME, &sx) != 0) return false;
    if (made && (!S_ISREG(sx.stx_mode) || sx.stx_uid != ::geteuid())) return false;
    id = fileIdOf(sx);
    return true;
}

bool leafIdentity(int dirFd, const std::string& leaf, FileId& id)
{
    struct statx sx {};
    if (::statx(dirFd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_TYPE | STATX_BTIME, &sx) != 0)
        return false;
    id = fileIdOf(sx);
    return true;
}

bool sameFileInFolder(const FileId& listed, const FileId& now, unsigned long long folderDev)
{
    return now.dev == folderDev && now.ino == listed.ino && now.birth == listed.birth;
}

int unlinkLeafIfSame(int dirFd, const std::string& leaf, const FileId& id)
{
    FileId now;
    if (!leafIdentity(dirFd, leaf, now)) return errno;
    if (now != id) return ESTALE;
    return ::unlinkat(dirFd, leaf.c_str(), 0) == 0 ? 0 : errno;
}

int flushFolder(const RunFolder& folder)
{
    // Opened again through its own descriptor: one held for its path alone
    // (a folder the run may write in but not list) flushes nothing.
    const int fd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = ioFault(IoOp::Sync);
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    (void)::close(fd);
    return code == EINVAL ? 0 : code;
}

namespace detail {

void setNoBirthTimes(bool none) { noBirthTimes() = none; }

}  // namespace detail

}  // namespace services
