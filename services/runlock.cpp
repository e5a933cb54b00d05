#include "services/runlock.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace services {
namespace {

struct Held {
    std::string name;   // the Solution file's absolute name
    int fd = -1;
};

std::vector<Held>& held()
{
    static std::vector<Held> h;
    return h;
}

// A fresh run context holds no lock (an in-process test starts many runs).
const bool kRegistered = registerReset([] {
    for (const Held& h : held()) (void)::close(h.fd);
    held().clear();
});

std::string absoluteOf(const std::string& path)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

bool holdsRunLock(const std::string& solutionFile)
{
    const std::string abs = absoluteOf(solutionFile);
    for (const Held& h : held())
        if (h.name == abs) return true;
    return false;
}

void takeRunLock(const std::string& solutionFile, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TAKERUNLOCK"};
    if (solutionFile.empty() || holdsRunLock(solutionFile)) return;
    const std::string lockName = solutionFile + std::string(kRunLockSuffix);
    // Never truncated or written: the file only carries the lock.  The
    // servants this run starts do not inherit it.
    int fd = -1;
    do {
        fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        (void)::close(fd);
        if (why != EWOULDBLOCK) return;
        ErrMsg shown;
        zvto1(R"(\n \%\% Another run is using the Solution file \b'%t'.)", solutionFile, 0, shown);
        if (!shown.isError())
            zvto1(R"( Wait until it has ended, or choose another Solution file %t.)", "name", 0, shown);
        kTrace.fail("E-Another run is using Solution file " + solutionFile, err);
        return;
    }
    held().push_back({absoluteOf(solutionFile), fd});
}

}  // namespace services
