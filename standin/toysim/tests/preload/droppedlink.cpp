// A network file system whose connection drops at the run's rename point,
// for a run started as a process by a test: loaded ahead of the C library
// (LD_PRELOAD), once the run has given a staged file its name (a rename
// from a name with ".zvnew" in it; ZV_TEST_DROPPED_LINK=rename) or has
// flushed one to the disk (=flush), every fstat of a descriptor of a file
// still at such a name fails with EIO, as one over a connection that has
// dropped does; the names themselves are still read.  Every other call,
// and a run without the variable, goes on.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool dropped = false;

bool atStagedName(const char* path) { return path != nullptr && std::strstr(path, ".zvnew") != nullptr; }

// Whether the descriptor's file is at a staged temporary's name now
// (async-signal-safe: a run's signal handler reads its descriptors too).
bool heldAtStagedName(int fd)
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
    return atStagedName(target);
}

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// The event after which the link is down ("rename" or "flush"; empty:
// never).
const char* dropsAfter()
{
    static const char* const when = [] {
        const char* v = std::getenv("ZV_TEST_DROPPED_LINK");
        return v != nullptr ? v : "";
    }();
    return when;
}

bool refused(int fd) { return dropped && fd >= 0 && heldAtStagedName(fd); }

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
    if (rc == 0 && atStagedName(from) && std::strcmp(dropsAfter(), "rename") == 0) dropped = true;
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
    const bool staged = std::strcmp(dropsAfter(), "flush") == 0 && heldAtStagedName(fd);
    const int rc = real(fd);
    if (rc == 0 && staged) dropped = true;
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
