#include "services/runfolder.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The folder each text used so far leads to: the one its first use held.
std::unordered_map<std::string, const RunFolder*>& texts()
{
    static std::unordered_map<std::string, const RunFolder*> byText;
    return byText;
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
        texts().clear();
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

namespace {

// The system's error once it has refused statx in this process (0: not
// so far); a plain int, which the signal handler reads.
volatile int statxRefused = 0;

}  // namespace

int statxOf(int dirFd, const char* path, int flags, unsigned int mask, struct statx& sx)
{
    if (statxRefused == 0) {
        if (::statx(dirFd, path, flags, mask, &sx) == 0) return 0;
        const int code = errno;
        // statx refuses no file with EPERM (a file it may not reach gives
        // EACCES), yet a file system's server may: the call is refused
        // only where it refuses the root too.
        struct statx root {};
        if ((code != EPERM && code != ENOSYS) || ::statx(AT_FDCWD, "/", 0, STATX_INO, &root) == 0) {
            errno = code;
            return -1;
        }
        statxRefused = code;
    }
    struct stat sb {};
    if (::fstatat(dirFd, path, &sb, flags & (AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH | AT_NO_AUTOMOUNT)) != 0) return -1;
    sx = {};
    sx.stx_mask = STATX_BASIC_STATS;
    sx.stx_mode = static_cast<unsigned short>(sb.st_mode);
    sx.stx_nlink = static_cast<unsigned int>(sb.st_nlink);
    sx.stx_uid = sb.st_uid;
    sx.stx_gid = sb.st_gid;
    sx.stx_ino = sb.st_ino;
    sx.stx_size = static_cast<unsigned long long>(sb.st_size);
    sx.stx_blocks = static_cast<unsigned long long>(sb.st_blocks);
    sx.stx_blksize = static_cast<unsigned int>(sb.st_blksize);
    sx.stx_dev_major = major(sb.st_dev);
    sx.stx_dev_minor = minor(sb.st_dev);
    sx.stx_rdev_major = major(sb.st_rdev);
    sx.stx_rdev_minor = minor(sb.st_rdev);
    sx.stx_atime = {sb.st_atim.tv_sec, static_cast<unsigned int>(sb.st_atim.tv_nsec), 0};
    sx.stx_mtime = {sb.st_mtim.tv_sec, static_cast<unsigned int>(sb.st_mtim.tv_nsec), 0};
    sx.stx_ctime = {sb.st_ctim.tv_sec, static_cast<unsigned int>(sb.st_ctim.tv_nsec), 0};
    return 0;
}

int statxRefusal() { return statxRefused; }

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

namespace {

// One level of a folder's text opened in the folder `in` (AT_FDCWD for
// the text's start, "." or "/"): a folder the run may write in but not
// list is held all the same, for its path alone (its leaves are reached
// through it).
const RunFolder* openLevel(int in, const char* name)
{
    int fd = -1;
    do {
        fd = ::openat(in, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) fd = ::openat(in, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? nullptr : hold(fd);
}

// The folder of a text not used before, level by level.
const RunFolder* reach(const std::string& text)
{
    if (text == "." || text == "/") return openLevel(AT_FDCWD, text.c_str());
    // "a/b/" is "a/b", "//" is "/".
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == '/') --end;
    if (end < text.size()) return heldFolder(text.substr(0, end));
    const std::size_t slash = text.rfind('/');
    const RunFolder* front = slash == std::string::npos ? heldFolder(".")
                             : slash == 0                ? heldFolder("/")
                                                         : heldFolder(text.substr(0, slash));
    if (front == nullptr) return nullptr;
    const std::string level = slash == std::string::npos ? text : text.substr(slash + 1);
    return level == "." ? front : openLevel(front->fd, level.c_str());
}

}  // namespace

const RunFolder* heldFolder(const std::string& folder)
{
    static const std::string dot = ".";
    const std::string& text = folder.empty() ? dot : folder;
    auto& byText = texts();
    if (const auto it = byText.find(text); it != byText.end()) return it->second;
    const RunFolder* held = reach(text);
    if (held != nullptr) byText.emplace(text, held);
    return held;
}

const RunFolder* folderOfFile(const std::string& path) { return heldFolder(folderText(path)); }

const RunFolder* holdFolderAs(const std::string& text, int dirFd)
{
    const RunFolder* held = heldFolderOf(dirFd);
    // The caller has just made or opened the folder under this text: the
    // run's first reach of it, whatever a use before held.
    if (held != nullptr) texts()[text.empty() ? std::string(".") : text] = held;
    return held;
}

void forgetRemovedFolder(int dirFd)
{
    struct stat sb {};
    if (::fstat(dirFd, &sb) != 0) return;
    for (const auto& f : folders()) {
        if (f->gone || f->dev != sb.st_dev || f->ino != sb.st_ino) continue;
        f->gone = true;
        auto& byText = texts();
        for (auto it = byText.begin(); it != byText.end();)
            it = it->second == f.get() ? byText.erase(it) : std::next(it);
    }
}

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

std::string userText(unsigned uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        return std::string(found->pw_name) + ", uid " + std::to_string(uid);
    return "uid " + std::to_string(uid);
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
    std::string path(buf, static_cast<std::size_t>(n));
    // Only a path that leads to the folder now: the kernel's path of a
    // folder on a mount that has been detached (a network mount whose
    // connection dropped) is read from that mount's own root, and leads
    // nowhere or elsewhere; a removed folder's ends " (deleted)".
    struct stat at {};
    if (::stat(path.c_str(), &at) != 0 || at.st_dev != folder.dev || at.st_ino != folder.ino) return given;
    return path;
}

bool descriptorIdentity(int fd, FileId& id, bool made)
{
    struct statx sx {};
    if (statxOf(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_TYPE | STATX_UID | STATX_BTIME, sx) != 0) return false;
    if (made && (!S_ISREG(sx.stx_mode) || sx.stx_uid != ::geteuid())) return false;
    id = fileIdOf(sx);
    return true;
}

bool leafIdentity(int dirFd, const std::string& leaf, FileId& id)
{
    struct statx sx {};
    if (statxOf(dirFd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_TYPE | STATX_BTIME, sx) != 0) return false;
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

int renameLeaf(const std::string& from, const std::string& to)
{
    const RunFolder* a = folderOfFile(from);
    if (a == nullptr) return errno;
    const RunFolder* b = folderOfFile(to);
    if (b == nullptr) return errno;
    return ::renameat(a->fd, leafName(from).c_str(), b->fd, leafName(to).c_str()) == 0 ? 0 : errno;
}

namespace {

// Whether the system refuses renameat2 with RENAME_NOREPLACE itself (a
// container's filter answers EPERM before it looks at any name), asked
// once a process where a rename gave EPERM: a name that cannot exist
// gives ENOENT where the call is let through.
bool noReplaceRefused()
{
    static const bool refused =
        ::renameat2(AT_FDCWD, "", AT_FDCWD, "", RENAME_NOREPLACE) != 0 && (errno == EPERM || errno == ENOSYS);
    return refused;
}

}  // namespace

int renameNoReplace(int dirFd, const std::string& from, const std::string& to)
{
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int code = errno;
    return code == EPERM && noReplaceRefused() ? ENOSYS : code;
}

bool cannotRenameWithoutReplacing(int code) { return code == EINVAL || code == ENOSYS; }

AsideOutcome removeThroughAside(int dirFd, const std::string& name, const std::string& aside, int unlinkFlags,
                                AsideVerdict isTheFile, const void* context, bool inPlaceWhereNoAside)
{
    AsideOutcome out;
    int why = 0;
    if (const int code = renameNoReplace(dirFd, name, aside); code != 0) {
        out.code = code;
        // ENOENT from a file system whose files cannot be renamed at all
        // (procfs) while the name is there: as where none can be renamed
        // without replacing.
        struct stat sb {};
        const bool noRename = cannotRenameWithoutReplacing(code) ||
                              (code == ENOENT && ::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0);
        if (!inPlaceWhereNoAside || !noRename) return out;
        // No rename that refuses to replace: checked where it is.
        switch (isTheFile(dirFd, name, context, why)) {
        case AsideFound::theFile: break;
        case AsideFound::another:
            out.step = AsideStep::notTheFile;
            out.code = 0;
            return out;
        case AsideFound::cannotTell:
            out.step = AsideStep::cannotTell;
            out.code = why != 0 ? why : EIO;
            return out;
        }
        out.code = ::unlinkat(dirFd, name.c_str(), unlinkFlags) == 0 ? 0 : errno;
        out.step = out.code == 0 ? AsideStep::removed : out.code == ENOENT ? AsideStep::notMoved : AsideStep::notRemoved;
        return out;
    }
    switch (isTheFile(dirFd, aside, context, why)) {
    case AsideFound::theFile:
        if (::unlinkat(dirFd, aside.c_str(), unlinkFlags) == 0) {
            out.step = AsideStep::removed;
            return out;
        }
        out.step = AsideStep::notRemoved;
        out.code = errno;
        break;
    case AsideFound::another: out.step = AsideStep::notTheFile; break;
    case AsideFound::cannotTell:
        out.step = AsideStep::cannotTell;
        out.code = why != 0 ? why : EIO;
        break;
    }
    out.back = renameNoReplace(dirFd, aside, name);
    return out;
}

namespace {

// A check that always tells, as a verdict.
struct TellingCheck {
    AsideCheck check;
    const void* context;
};

AsideFound toldBy(int dirFd, const std::string& aside, const void* context, int& /*why*/)
{
    const auto& c = *static_cast<const TellingCheck*>(context);
    return c.check(dirFd, aside, c.context) ? AsideFound::theFile : AsideFound::another;
}

}  // namespace

AsideOutcome removeThroughAside(int dirFd, const std::string& name, const std::string& aside, int unlinkFlags,
                                AsideCheck isTheFile, const void* context, bool inPlaceWhereNoAside)
{
    const TellingCheck check{isTheFile, context};
    return removeThroughAside(dirFd, name, aside, unlinkFlags, &toldBy, &check, inPlaceWhereNoAside);
}

AsideFound asideIsFile(int dirFd, const std::string& aside, const void* id, int& why)
{
    FileId now;
    if (!leafIdentity(dirFd, aside, now)) {
        if (errno == ENOENT) return AsideFound::another;
        why = errno;
        return AsideFound::cannotTell;
    }
    return now == *static_cast<const FileId*>(id) ? AsideFound::theFile : AsideFound::another;
}

AsideOutcome removeFileThroughAside(int dirFd, const std::string& name, const FileId& id)
{
    return removeThroughAside(dirFd, name, asideName(dirFd, kRemovalAsidePrefix), 0, &asideIsFile, &id, true);
}

std::string asideName(int dirFd, std::string_view prefix)
{
    static unsigned long long counter = 0;
    for (;;) {
        std::string name = std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        struct stat sb {};
        if (::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return name;
    }
}

int flushFolder(const RunFolder& folder)
{
    int code = ioFault(IoOp::Sync);
    if (code == 0 && ::fsync(folder.fd) != 0) code = errno;
    // One held for its path alone (a folder the run may write in but not
    // list) is flushed through a descriptor opened again through it.
    if (code == EBADF) {
        const int fd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        code = ::fsync(fd) == 0 ? 0 : errno;
        (void)::close(fd);
    }
    return code == EINVAL ? 0 : code;
}

namespace detail {

void setNoBirthTimes(bool none) { noBirthTimes() = none; }

}  // namespace detail

}  // namespace services
