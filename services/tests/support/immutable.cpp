/*
 * Changes one inode flag by reading the flags, altering that bit and writing them back; the probe
 * does the same on a throwaway file.
 */
#include "services/tests/support/immutable.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace services::testing {

bool setImmutable(const std::string& path, bool on)
{
    // O_NONBLOCK keeps the open from waiting for a writer where the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool immutableWorksIn(const std::string& dir, std::string& why)
{
    const std::string probe = dir + "/immutable-probe";
    std::ofstream(probe) << "x";
    errno = 0;
    const bool can = setImmutable(probe, true);
    // Saved before the two calls below can change errno. The flag is cleared before the unlink,
    // which an immutable file would refuse.
    const int code = errno;
    (void)setImmutable(probe, false);
    (void)::unlink(probe.c_str());
    if (!can)
        why = "this file system or process cannot make a file immutable (" +
              std::generic_category().message(code != 0 ? code : ENOTSUP) + ")";
    return can;
}

}  // namespace services::testing
