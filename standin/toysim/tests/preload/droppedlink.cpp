// A network file system whose connection drops during a run, for a run
// started as a process by a test: loaded ahead of the C library
// (LD_PRELOAD), once the run has given a staged file its name (a rename
// from a name with ".zvnew" in it; ZV_TEST_DROPPED_LINK=rename) or has
// flushed one to the disk (=flush), every fstat of a descriptor of a file
// still at such a name fails with EIO, as one over a connection that has
// dropped does; the names themselves are still read.  With =signal the
// link drops when the run is sent SIGUSR1 (a test sends it while the
// fault seam holds the run), and from then on for every file the run made
// in its folder: every name there but those the folder held when the run
// started and the run's journals (whose reading is the clean-up's
// business); with =signal+journals the run's journals too.  Every other
// call, and a run without the variable, goes on.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t dropped = 0;

bool atStagedName(const char* path) { return path != nullptr && std::strstr(path, ".zvnew") != nullptr; }

// The event after which the link is down ("rename", "flush" or "signal";
// empty: never).
const char* dropsAfter()
{
    static const char* const when = [] {
        const char* v = std::getenv("ZV_TEST_DROPPED_LINK");
        return v != nullptr ? v : "";
    }();
    return when;
}

// The run's folder and the names it held when the run started (=signal),
// read before the run's own code starts.
constexpr std::size_t kNames = 256;
constexpr std::size_t kName = 256;
char folder[4096];
std::size_t folderLength = 0;
char earlier[kNames][kName];
std::size_t earlierCount = 0;
bool everyMade = false;
bool journalsToo = false;

bool endsWith(const char* text, std::size_t length, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return length >= n && std::strncmp(text + length - n, tail, n) == 0;
}

// Whether the path is that of a file the run made in its folder: a leaf
// there (a file removed from its name while held shows " (deleted)" after
// it) that the folder did not hold at the start, and no journal.
bool madeByTheRun(const char* path)
{
    if (folderLength == 0 || std::strncmp(path, folder, folderLength) != 0 || path[folderLength] != '/') return false;
    const char* leaf = path + folderLength + 1;
    std::size_t length = std::strlen(leaf);
    if (endsWith(leaf, length, " (deleted)")) length -= std::strlen(" (deleted)");
    if (length == 0 || std::memchr(leaf, '/', length) != nullptr || (!journalsToo && endsWith(leaf, length, ".jnl")))
        return false;
    for (std::size_t k = 0; k < earlierCount; ++k)
        if (std::strlen(earlier[k]) == length && std::strncmp(earlier[k], leaf, length) == 0) return false;
    return true;
}

// Whether the descriptor's file is one the link's drop reaches: at a
// staged temporary's name now, or, with =signal, one the run made
// (async-signal-safe: a run's signal handler reads its descriptors too).
bool reachedByTheDrop(int fd)
{
    char link[64];
    char target[4096];
    std::size_t n = 0;
    const char* prefix = "/proc/self/fd/";
    for (; prefix[n] != '\0'; ++n) link[n] = prefix[n];
    char digits[16];
    std::size_t d = 0;
    for (unsigned v = static_cast<unsigned>(fd); d == 0 || v != 0; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) link[n++] = digits[--d];
    link[n] = '\0';
    const ssize_t got = ::readlink(link, target, sizeof target - 1);
    if (got <= 0) return false;
    target[got] = '\0';
    return everyMade ? madeByTheRun(target) : atStagedName(target);
}

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

bool refused(int fd) { return dropped != 0 && fd >= 0 && reachedByTheDrop(fd); }

extern "C" void dropTheLink(int) { dropped = 1; }

__attribute__((constructor)) void readTheStart()
{
    journalsToo = std::strcmp(dropsAfter(), "signal+journals") == 0;
    if (std::strcmp(dropsAfter(), "signal") != 0 && !journalsToo) return;
    if (::getcwd(folder, sizeof folder) == nullptr) return;
    folderLength = std::strlen(folder);
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* e = ::readdir(dir)) {
            if (earlierCount == kNames || std::strlen(e->d_name) >= kName) continue;
            std::strcpy(earlier[earlierCount++], e->d_name);
        }
        ::closedir(dir);
    }
    everyMade = true;
    struct sigaction action {};
    action.sa_handler = dropTheLink;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = next<Rename>("renameat");
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    const int rc = real(fromDir, from, toDir, to);
    if (rc == 0 && atStagedName(from) && std::strcmp(dropsAfter(), "rename") == 0) dropped = 1;
    return rc;
}

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const auto real = next<Sync>("fsync");
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    const bool staged = std::strcmp(dropsAfter(), "flush") == 0 && reachedByTheDrop(fd);
    const int rc = real(fd);
    if (rc == 0 && staged) dropped = 1;
    return rc;
}

namespace {

// The C library's fstat of that name, unless the link is down for the
// descriptor's file.
template <typename Buffer>
int statUnlessDropped(const char* name, int fd, Buffer* sb)
{
    using Stat = int (*)(int, Buffer*);
    static const auto real = next<Stat>(name);
    if (real == nullptr || refused(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, sb);
}

}  // namespace

extern "C" int fstat(int fd, struct stat* sb) { return statUnlessDropped("fstat", fd, sb); }
extern "C" int fstat64(int fd, struct stat64* sb) { return statUnlessDropped("fstat64", fd, sb); }
