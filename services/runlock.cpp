#include "services/runlock.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/iofault.hpp"
#include "services/output.hpp"
#include "services/runfolder.hpp"

namespace services {
namespace {

constexpr RoutineTrace kTrace{"TAKERUNLOCK"};

struct Held {
    std::string lockFile;   // the lock file's key (fileKey: its folder held, its leaf)
    int fd = -1;            // -1: another name of a file held, or no locks there
    dev_t dev = 0;
    ino_t ino = 0;
    bool noLocks = false;   // its file system has no locks (warned once)
};

std::vector<Held>& held()
{
    static std::vector<Held> h;
    return h;
}

int& failingFlock()
{
    static int e = 0;
    return e;
}

bool& fuseEverywhere()
{
    static bool all = false;
    return all;
}

// A fresh run context holds no lock (an in-process test starts many runs).
const bool kRegistered = registerReset([] {
    for (const Held& h : held())
        if (h.fd >= 0) (void)::close(h.fd);
    held().clear();
});

bool holdsLockFile(const std::string& lockFileKey)
{
    return std::any_of(held().begin(), held().end(), [&](const Held& h) { return h.lockFile == lockFileKey; });
}

std::string_view kindText(RunNameKind kind)
{
    switch (kind) {
    case RunNameKind::solution: return "Solution file";
    case RunNameKind::commandFile: return "Command file";
    case RunNameKind::updatedData: return "updated data file";
    case RunNameKind::updatedTerminal: return "updated terminal data file";
    case RunNameKind::updatedFormulaInitial: return "updated formula initial data file";
    case RunNameKind::intermediateBase: return "intermediate file base";
    case RunNameKind::log: return "log file";
    }
    return "file";
}

bool isStemKind(RunNameKind kind)
{
    return kind == RunNameKind::updatedData || kind == RunNameKind::updatedTerminal ||
           kind == RunNameKind::updatedFormulaInitial;
}

// What the other names of a locked name are made from, as the refusal
// calls it ("stem", "root"), and that part of the name; empty words for a
// name that gives none.
struct NamedFrom {
    std::string_view word;
    std::string base;
};

NamedFrom namedFrom(const RunName& n)
{
    if (isStemKind(n.kind)) {
        const std::string stem = intermediateStem(n.name);
        return {"stem", stem.empty() ? n.name : stem};
    }
    if (n.kind == RunNameKind::commandFile) return {"root", commandFileRoot(n.name)};
    return {};
}

// One lock to take: the name it keeps apart and its lock file (as named,
// and its key: two names of one lock file in one folder meet, whatever
// links and ".." lead there).
struct Wanted {
    RunName name;
    std::string lockFile;
    std::string key;
};

enum class Outcome { locked, alias, noLocks, noFolder, held, refused };

struct Attempt {
    Outcome outcome = Outcome::refused;
    Held entry;
    std::string why;              // refused, noLocks: what is wrong
    int code = 0;                 // noLocks: the system's error
    int openCode = 0;             // refused: the open's error (0: the file opened)
    bool obstructed = false;      // refused: what stands at the name is no lock file
    bool folderRefuses = false;   // refused: the folder cannot be written to
    bool callRefused = false;     // refused: the system refuses flock itself
};

// The lock file opened as a leaf of its folder held (by its name where
// the folder cannot be held: the open then says why).
int openRetrying(const std::string& name, int flags)
{
    const RunFolder* folder = folderOfFile(name);
    const std::string leaf = leafName(name);
    int fd = -1;
    do {
        fd = folder != nullptr && !leaf.empty() ? ::openat(folder->fd, leaf.c_str(), flags, 0666)
                                                : ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// What stands at a lock name the open refused: what is no lock file
// (`obstructed`), or else the system's words.
std::string whyNotOpened(const std::string& lockFile, int error, bool& obstructed)
{
    struct stat st {};
    obstructed = ::lstat(lockFile.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (obstructed && S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (obstructed && S_ISDIR(st.st_mode)) return "it is a directory";
    if (obstructed) return "it is not a regular file";
    return std::strerror(error);
}

Attempt attempt(const Wanted& w)
{
    Attempt a;
    const std::string& name = w.lockFile;
    // Never truncated or written: the file only carries the lock.  Not
    // followed through a symbolic link, and not inherited by the servants
    // this run starts.  A lock file another user made and left readable
    // only is locked through a read-only descriptor.
    constexpr int kCommon = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    // The fault seam's read-only file system refuses the open as one does.
    const int fault = ioFault(IoOp::Lock, w.lockFile);
    int fd = fault != 0 ? -1 : openRetrying(name, O_RDWR | O_CREAT | kCommon);
    int error = fault != 0 ? fault : errno;
    // Refused the making: a lock file that is there is opened to read;
    // none there (ENOENT) means the folder refused to make it.
    int again = 0;
    if (fd < 0 && error == EACCES) {
        fd = openRetrying(name, O_RDONLY | kCommon);
        again = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        struct stat st {};
        // A folder that does not exist: the open of the file itself says so.
        if (error == ENOENT && ::lstat(name.c_str(), &st) != 0) {
            a.outcome = Outcome::noFolder;
            return a;
        }
        a.why = whyNotOpened(w.lockFile, error, a.obstructed);
        a.openCode = error;
        a.folderRefuses = error == EROFS || (error == EACCES && again == ENOENT);
        return a;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        a.why = std::strerror(errno);
        (void)::close(fd);
        return a;
    }
    if (!S_ISREG(st.st_mode)) {
        (void)::close(fd);
        a.why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        a.obstructed = true;
        return a;
    }
    a.entry = {w.key, fd, st.st_dev, st.st_ino};
    // The same file under another name, locked already by this run: a
    // second lock on it would be refused by the first.
    for (const Held& h : held()) {
        if (h.fd >= 0 && h.dev == st.st_dev && h.ino == st.st_ino) {
            (void)::close(fd);
            a.entry.fd = -1;
            a.outcome = Outcome::alias;
            return a;
        }
    }
    int rc = 0;
    if (failingFlock() != 0) {
        rc = -1;
        errno = failingFlock();
    } else {
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
    }
    if (rc == 0) {
        a.outcome = Outcome::locked;
        return a;
    }
    const int why = errno;
    (void)::close(fd);
    a.entry.fd = -1;
    a.code = why;
    if (why == EWOULDBLOCK) {
        a.outcome = Outcome::held;
    } else if (fileSystemHasNoLocks(why)) {
        a.outcome = Outcome::noLocks;
        a.why = std::strerror(why);
    } else {
        a.why = lockFailureText(why);
        a.callRefused = lockCallRefused(why);
    }
    return a;
}

// Whether another process holds the lock of an existing lock file (a probe
// that takes and gives back the lock when it is free).
bool lockedElsewhere(const std::string& lockFile)
{
    const int fd = openRetrying(lockFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !failingFlock()) {
        int rc = 0;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        held = rc != 0 && errno == EWOULDBLOCK;
    }
    (void)::close(fd);
    return held;
}

// An error message that names a file: with its name where the whole
// message fits, without it otherwise (the lines before it name the file
// in full), so that no message shows a name cut short.
std::string namingWhole(const std::string& head, const std::string& name, const std::string& tail)
{
    const std::string whole = head + name + tail;
    return whole.size() <= ErrMsg::kLen ? whole : head + tail;
}

void reportHeld(const RunName& n, ErrMsg& err)
{
    const std::string kind(kindText(n.kind));
    const NamedFrom from = namedFrom(n);
    ErrMsg shown;
    zvto1(R"(\n \%\% Another run is using the )" + kind + R"( \b'%t')" + (from.word.empty() ? "." : ","), n.name, 0,
          shown);
    if (!shown.isError() && !from.word.empty())
        zvto1(" or another file named from its " + std::string(from.word) + R"( \b'%t'.)", from.base, 0, shown);
    if (!shown.isError()) zvto1(" Wait until it has ended, or choose another " + kind + " %t.", "name", 0, shown);
    kTrace.fail(namingWhole("E-Another run is using " + kind, " " + n.name, ""), err);
}

void reportRefused(const Wanted& w, const Attempt& a, ErrMsg& err)
{
    const std::string& why = a.why;
    // The advice follows what the open's error tells, as every refused
    // open's does: none where it says nothing of the name (no descriptor
    // or memory left, a sick disk), nor where the lock itself failed.
    const OpenAdvice advice = a.openCode != 0 ? openAdvice(a.openCode, true) : OpenAdvice::none;
    const std::string kind(kindText(w.name.kind));
    ErrMsg shown;
    zvto1(R"(\n \%\% Cannot lock \b'%t': )" + std::string(why) + ".", w.lockFile, 0, shown);
    if (!shown.isError())
        zvto1(" That lock keeps two runs from sharing the " + kind + R"( \b'%t'.)", w.name.name, 0, shown);
    // A folder that cannot be written to (read-only, or refusing to make
    // the lock file), whatever stands in it: a run writes its files beside
    // the file it is named from.
    if (!shown.isError() && a.callRefused) {
        zvto1(" A run needs file locks %t: run it where the system lets a program lock files.", "(flock)", 0, shown);
    } else if (!shown.isError() && a.folderRefuses) {
        const std::string given = folderText(w.lockFile);
        const RunFolder* folder = heldFolder(given);
        const std::string writes = w.name.kind == RunNameKind::log ? "A run writes its log file in its folder"
                                                                     : "A run writes its files beside its " + kind;
        zvto1(" " + writes + R"(: the folder \b'%t' must be one it may write to.)",
              folder != nullptr ? folderShownName(*folder, given) : given, 0, shown);
    } else if (!shown.isError() && (a.obstructed || advice == OpenAdvice::notPermitted)) {
        // What is no lock file, or a lock file this run may not open.
        zvto1(" Remove what stands at that name, or choose another " + kind + " %t.", "name", 0, shown);
    } else if (!shown.isError() && advice == OpenAdvice::notALegalName) {
        zvto1(" Choose another " + kind + " %t.", "name", 0, shown);
    }
    // The message names the call refused in few words: it has room for them.
    const std::string shortWhy = a.callRefused ? "flock refused (" + std::string(std::strerror(a.code)) + ")" : why;
    kTrace.fail(namingWhole("E-Cannot lock", " " + w.lockFile, ": " + shortWhy), err);
}

// The file systems warned of (their devices, and what of their locks),
// and the warnings as the run's last lines repeat them.
struct LockWarnings {
    std::vector<std::pair<unsigned long long, bool>> warned;   // device, one mount only (else: no locks)
    std::vector<std::string> lastLines;
};

LockWarnings& lockWarnings()
{
    static LockWarnings w;
    return w;
}

const bool kWarnedReset = registerReset([] { lockWarnings() = LockWarnings{}; });

// Whether the file system is to be warned of now (once for each, and
// kind of warning), counted as a warning of the run.
bool firstWarning(unsigned long long dev, bool oneMount)
{
    auto& w = lockWarnings().warned;
    if (std::find(w.begin(), w.end(), std::make_pair(dev, oneMount)) != w.end()) return false;
    w.emplace_back(dev, oneMount);
    std::int32_t one = 1;
    zvwrn("in", one);
    return true;
}

// A field of mountinfo with its escapes ("\040" for a space) undone.
std::string unescaped(std::string_view field)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && field.size() - i >= 4 && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The source of the mount of the device `dev`, as /proc/self/mountinfo
// records it (its first line: bind mounts of one file system share it);
// empty where it cannot be read.
std::string mountSourceOf(unsigned long long dev)
{
    std::ifstream in("/proc/self/mountinfo");
    const std::string want = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device;
        if (!(fields >> id >> parent >> device) || device != want) continue;
        // The fields after the lone "-": the type, the source.
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream rest(line.substr(dash + 3));
        std::string type, source;
        rest >> type >> source;
        return unescaped(source);
    }
    return {};
}

// A lock taken on a FUSE mount: once for each such file system.  Whether
// such a mount forwards its locks to the files it shows (bindfs can be
// told to) is recorded nowhere a run can read, so the warning holds
// either way.
void warnOneMountOnly(const std::string& lockFile, unsigned long long dev)
{
    if (!firstWarning(dev, true)) return;
    lockWarnings().lastLines.push_back(" %%WARNING. The file system of '" + lockFile +
                                       "' is a FUSE mount: its locks may keep apart only the runs that reach it "
                                       "through this mount.");
    const std::string source = mountSourceOf(dev);
    ErrMsg shown;
    if (source.empty())
        zvto1(R"(\n \%\% Warning: the file system of \b'%t' is a FUSE mount:)", lockFile, 0, shown);
    else
        zvto2(R"(\n \%\% Warning: the file system of \b'%t' is a FUSE mount of \b'%t':)", R"(\x)", lockFile, source, 0, 0,
              shown);
    if (!shown.isError())
        zvto1(R"( its locks may keep apart only the runs that reach it through this mount; a run that reaches the)"
              R"( same folder another way \b(%t) may not be kept apart \bfrom this one.)",
              detail::fuseOtherWays(source), 0, shown);
}

}  // namespace

bool fileSystemHasNoLocks(int code) { return code == ENOLCK || code == EOPNOTSUPP; }

bool lockCallRefused(int code) { return code == EPERM || code == ENOSYS; }

std::string lockFailureText(int code)
{
    if (lockCallRefused(code)) return std::string("the system refuses the call flock (") + std::strerror(code) + ")";
    return std::strerror(code);
}

void warnFileSystemWithoutLocks(const std::string& path, unsigned long long dev, int code)
{
    if (!firstWarning(dev, false)) return;
    lockWarnings().lastLines.push_back(" %%WARNING. The file system of '" + path +
                                       "' has no locks: two runs there are not kept apart.");
    ErrMsg shown;
    zvto1(R"(\n \%\% Warning: the file system of \b'%t' has no locks \b()" + std::string(std::strerror(code)) + ").",
          path, 0, shown);
    if (!shown.isError())
        zvto1(R"( Two runs there that share a Solution file name, \ban updated file's stem \bor a Command file's root)"
              R"( are not kept apart.)",
              "", 0, shown);
}

bool onFuseMount(int fd)
{
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs fs {};
    return fuseEverywhere() || (::fstatfs(fd, &fs) == 0 && fs.f_type == kFuseMagic);
}

namespace {

}  // namespace

std::string runLockFile(const RunName& name)
{
    if (isBlank(name.name)) return {};
    const std::string whole(trimmedView(name.name));
    if (name.kind == RunNameKind::commandFile) {
        const std::string root = commandFileRoot(whole);
        return root.empty() ? std::string() : root + ".cmf" + std::string(kRunLockSuffix);
    }
    if (isStemKind(name.kind)) {
        const std::string stem = intermediateStem(whole);
        return (stem.empty() ? whole : stem) + std::string(kRunLockSuffix);
    }
    return whole + std::string(kRunLockSuffix);
}

bool holdsRunLock(const RunName& name)
{
    const std::string lock = runLockFile(name);
    return !lock.empty() && holdsLockFile(fileKey(lock));
}

bool holdsRunLock(const std::string& solutionFile)
{
    return holdsRunLock(RunName{RunNameKind::solution, solutionFile});
}

void takeRunLocks(const std::vector<RunName>& names, ErrMsg& err)
{
    std::vector<Wanted> wanted;
    for (const RunName& n : names) {
        const std::string lock = runLockFile(n);
        if (lock.empty()) continue;
        wanted.push_back({RunName{n.kind, std::string(trimmedView(n.name))}, lock, fileKey(lock)});
    }
    // One order for every run: two runs that want two of the same locks
    // both try the first one first.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return a.key < b.key; });
    wanted.erase(std::unique(wanted.begin(), wanted.end(),
                             [](const Wanted& a, const Wanted& b) { return a.key == b.key; }),
                 wanted.end());
    const std::size_t before = held().size();
    const auto giveBack = [&] {
        for (std::size_t k = before; k < held().size(); ++k)
            if (held()[k].fd >= 0) (void)::close(held()[k].fd);
        held().resize(before);
    };
    for (const Wanted& w : wanted) {
        if (holdsLockFile(w.key)) continue;
        const Attempt a = attempt(w);
        switch (a.outcome) {
        case Outcome::locked:
            if (onFuseMount(a.entry.fd)) warnOneMountOnly(w.lockFile, a.entry.dev);
            [[fallthrough]];
        case Outcome::alias:
            held().push_back(a.entry);
            ioPassed(IoOp::Lock);
            break;
        case Outcome::noLocks: {
            warnFileSystemWithoutLocks(w.lockFile, a.entry.dev, a.code);
            Held unlocked = a.entry;
            unlocked.noLocks = true;
            held().push_back(unlocked);
            break;
        }
        case Outcome::noFolder: break;
        case Outcome::held: {
            giveBack();
            // Another run of the same Solution file name shares its stems
            // too: the Solution file names it best.
            const Wanted* shown = &w;
            for (const Wanted& other : wanted)
                if (other.name.kind == RunNameKind::solution && &other != &w && lockedElsewhere(other.lockFile))
                    shown = &other;
            return reportHeld(shown->name, err);
        }
        case Outcome::refused:
            giveBack();
            return reportRefused(w, a, err);
        }
    }
}

void takeRunLock(const RunName& name, ErrMsg& err) { takeRunLocks({name}, err); }

void takeRunLock(const std::string& solutionFile, ErrMsg& err)
{
    takeRunLocks({RunName{RunNameKind::solution, solutionFile}}, err);
}

std::vector<std::string> runLockWarnings() { return lockWarnings().lastLines; }

std::vector<std::string> runLockLeavesIn(const RunFolder& folder)
{
    // A held lock's key is its folder's leafKey and its leaf.
    const std::string front = leafKey(folder, "");
    std::vector<std::string> leaves;
    for (const Held& h : held())
        if (h.fd >= 0 && h.lockFile.starts_with(front)) leaves.push_back(h.lockFile.substr(front.size()));
    return leaves;
}

BorrowedRunLocks::~BorrowedRunLocks()
{
    for (const int fd : fds_) (void)::close(fd);
}

bool BorrowedRunLocks::take(int dirFd, const std::string& leaf)
{
    if (leaf.empty() || leaf.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    int fd = -1;
    do {
        fd = ::openat(dirFd, leaf.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno == 0 ? EINVAL : errno;
        (void)::close(fd);
        errno = code;
        return false;
    }
    // Held by this run already (a run that shares the dead run's names):
    // a second lock of its own would be refused by the first.
    for (const Held& h : held()) {
        if (h.fd >= 0 && h.dev == st.st_dev && h.ino == st.st_ino) {
            (void)::close(fd);
            return true;
        }
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int code = errno;
        (void)::close(fd);
        errno = code;
        return false;
    }
    fds_.push_back(fd);
    return true;
}

namespace detail {
std::string fuseOtherWays(std::string_view source)
{
    const std::string shown(source);
    // "host:path" (sshfs and the like): the files are another machine's.
    const std::size_t colon = source.find(':');
    if (!source.empty() && source.front() != '/' && colon != std::string_view::npos && colon > 0)
        return "on the machine that serves '" + shown + "', or through another mount";
    // A disk's FUSE driver (exFAT, NTFS): the disk is this machine's.
    if (source.starts_with("/dev/")) return "through another mount of '" + shown + "'";
    // A folder shown again (bindfs): the folder itself.
    if (source.starts_with("/")) return "in '" + shown + "' itself, or through another mount";
    return "through another mount";
}
void failRunLocksWith(int error) { failingFlock() = error; }
void seeFuseMounts(bool all) { fuseEverywhere() = all; }
}  // namespace detail

}  // namespace services
