/*
 * Builds throwaway file systems under a test's folder and takes them down again. The constructor
 * makes folders; mount() then does the real work once, through an image on a loop device, the
 * bindfs program or the kernel's overlay. A step that fails puts its reason in why_ and returns
 * false, while mounted_, tmpfsMounted_ and loopFd_ record what has been set up so that the
 * destructor can undo it. For an xfs the calls go mount(), cutPower(), mountAgain().
 */
#include "services/tests/support/scratch_mounts.hpp"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "services/tests/support/process_runner.hpp"

namespace services::testing {
namespace {

namespace fs = std::filesystem;

std::string because(const std::string& what, int code) { return what + ": " + std::strerror(code); }

// A file system's maker ("mkfs.ext2"), where the machine has one.
std::string mkfsProgram(const std::string& name)
{
    // The first folder with an executable of that name wins; an empty result tells mount() that
    // the machine has none.
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
        if (const std::string p = dir + name; ::access(p.c_str(), X_OK) == 0) return p;
    return {};
}

// The xfs's request to shut itself down (the kernel's interface, as its
// header gives it), with its log flushed first.
constexpr unsigned long kXfsGoingDown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kXfsGoingDownLogFlush = 0x1;

}  // namespace

ScratchMount::ScratchMount(Kind kind, const std::string& under) : kind_(kind), under_(under)
{
    // Errors of making the folders are not reported here: a missing folder shows up later, when
    // mount() fails and fills why_.
    std::error_code ec;
    fs::create_directories(under_, ec);
    path_ = (fs::path(under_) / "mnt").string();
    fs::create_directories(path_, ec);
    // Made now rather than in mount(), so that the caller can fill the lower folder in between.
    if (kind_ == Kind::overlayOnTmpfs || kind_ == Kind::overlayOnOneDisk || kind_ == Kind::fuseBind) fs::create_directories(lower(), ec);
}

std::string ScratchMount::lower() const { return (fs::path(under_) / "lower").string(); }

bool ScratchMount::mount()
{
    // A second call repeats the first outcome: a failed attempt is not tried again, and why_ keeps
    // its reason.
    if (tried_) return mounted_;
    tried_ = true;
    if (kind_ == Kind::ext2WithoutBirthTimes || kind_ == Kind::xfsImage) {
        const bool xfs = kind_ == Kind::xfsImage;
        const std::string type = xfs ? "xfs" : "ext2";
        const std::string mkfs = mkfsProgram("mkfs." + type);
        if (mkfs.empty()) {
            why_ = "no mkfs." + type + " here";
            return false;
        }
        const std::string image = (fs::path(under_) / (type + ".img")).string();
        {
            // Sparse: an xfs is at least 300 MB, of which it writes little.
            const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            // The size is in bytes: 320 << 20 makes a 320 MB image for xfs, 32 << 20 a 32 MB one
            // for ext2.
            if (fd < 0 || ::ftruncate(fd, (xfs ? 320LL : 32LL) << 20) != 0) {
                why_ = because("cannot make the image", errno);
                if (fd >= 0) ::close(fd);
                return false;
            }
            ::close(fd);
        }
        ProcessStart make;
        make.program = mkfs;
        // The ext2 maker needs -F to accept a plain file instead of a block device, and -I 128
        // sets the inode size that leaves no room for a time of making.
        make.args = xfs ? std::vector<std::string>{"-q", "-f", image}
                        : std::vector<std::string>{"-q", "-F", "-I", "128", image};
        make.directory = under_;
        if (const ProcessResult r = runProcess(make); r.exitCode != 0) {
            why_ = "mkfs." + type + " failed: " + r.output;
            return false;
        }
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            why_ = because("no loop devices", errno);
            return false;
        }
        const int img = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        // LOOP_CTL_GET_FREE names a free device but does not reserve it, so another process may
        // attach to it first. The search then asks for a new number, at most 20 times.
        for (int tries = 0; tries < 20 && loopFd_ < 0 && img >= 0; ++tries) {
            const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (n < 0) break;
            device_ = "/dev/loop" + std::to_string(n);
            const int loop = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
            if (loop < 0) continue;
            if (::ioctl(loop, LOOP_SET_FD, img) != 0) {
                ::close(loop);
                continue;   // taken by another meanwhile
            }
            loopFd_ = loop;
        }
        // Kept before the closes below can change errno.
        const int code = errno;
        ::close(control);
        // The loop device holds its own reference to the image, so this descriptor is no longer
        // needed.
        if (img >= 0) ::close(img);
        if (loopFd_ < 0) {
            why_ = because("no free loop device", code);
            return false;
        }
        loop_info64 info{};
        // Autoclear frees the device at its last close, so it does not outlive a test process that
        // ends without running the destructor. Until then loopFd_ keeps it attached, even while
        // nothing is mounted from it.
        info.lo_flags = LO_FLAGS_AUTOCLEAR;
        (void)::ioctl(loopFd_, LOOP_SET_STATUS64, &info);
        if (::mount(device_.c_str(), path_.c_str(), type.c_str(), 0, nullptr) != 0) {
            why_ = because("cannot mount the " + type + " image", errno);
            (void)::ioctl(loopFd_, LOOP_CLR_FD, 0);
            ::close(loopFd_);
            // Set back to -1 so that the destructor does not close the descriptor a second time.
            loopFd_ = -1;
            return false;
        }
        mounted_ = true;
        return true;
    }
    if (kind_ == Kind::fuseBind) {
        std::string bindfs;
        for (const char* p : {"/usr/bin/bindfs", "/bin/bindfs", "/usr/local/bin/bindfs"})
            if (bindfs.empty() && ::access(p, X_OK) == 0) bindfs = p;
        if (bindfs.empty()) {
            why_ = "no bindfs here (Debian's package bindfs)";
            return false;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = because("no FUSE device", errno);
            return false;
        }
        // Started with no output of its own: the mount's daemon it leaves
        // running keeps what it was given open.
        std::vector<std::string> args = {bindfs, lower(), path_};
        // argv points into the strings of args, so args must stay unchanged until the spawn; the
        // null pointer marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, bindfs.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        // Waits for the started process itself, again after an interrupting signal. When the spawn
        // failed there is no child and the loop is skipped.
        while (spawned == 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // posix_spawn returns its error code instead of setting errno, hence
            // strerror(spawned).
            why_ = "bindfs could not mount a folder (" + std::string(spawned != 0 ? std::strerror(spawned) : "it failed") +
                   ")";
            return false;
        }
        mounted_ = true;
        return true;
    }
    std::error_code ec;
    std::string layers = (fs::path(under_) / "layers").string();
    fs::create_directories(layers, ec);
    if (kind_ == Kind::overlayOnTmpfs) {
        tmpfs_ = layers;
        if (::mount("tmpfs", tmpfs_.c_str(), "tmpfs", 0, "size=64m") != 0) {
            why_ = because("cannot mount a tmpfs", errno);
            return false;
        }
        // Recorded apart from mounted_: if the overlay mount below fails, the destructor still has
        // this tmpfs to unmount.
        tmpfsMounted_ = true;
    }
    const std::string upper = (fs::path(layers) / "upper").string();
    const std::string work = (fs::path(layers) / "work").string();
    // Made after the tmpfs is mounted, since folders made earlier would be hidden beneath it. An
    // overlay needs its upper and work folders on one file system, so both lie in layers.
    fs::create_directories(upper, ec);
    fs::create_directories(work, ec);
    const std::string options = "lowerdir=" + lower() + ",upperdir=" + upper + ",workdir=" + work;
    if (::mount("overlay", path_.c_str(), "overlay", 0, options.c_str()) != 0) {
        why_ = because("cannot mount an overlay", errno);
        return false;
    }
    mounted_ = true;
    return true;
}

bool ScratchMount::cutPower()
{
    if (kind_ != Kind::xfsImage || !mounted_) {
        why_ = "not a mounted xfs";
        return false;
    }
    // The shutdown request goes through a descriptor of the mounted folder. It is closed before
    // returning, because an open one would keep mountAgain() from unmounting.
    const int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::uint32_t how = kXfsGoingDownLogFlush;
    if (dir < 0 || ::ioctl(dir, kXfsGoingDown, &how) != 0) {
        why_ = because("cannot shut the xfs down", errno);
        if (dir >= 0) ::close(dir);
        return false;
    }
    ::close(dir);
    // mounted_ stays true: a file system that was shut down is still mounted and has to be
    // unmounted.
    return true;
}

bool ScratchMount::mountAgain()
{
    // Unmounted whole (no process may hold a file there: the caller has
    // ended them), so that the mount reads the disk again.
    if (::umount2(path_.c_str(), 0) != 0) {
        why_ = because("cannot unmount the xfs shut down", errno);
        return false;
    }
    // Cleared between the two steps, so that after a failed second mount the destructor does not
    // unmount a folder with nothing on it.
    mounted_ = false;
    // The same device can be used because loopFd_ kept it attached through the unmount. This mount
    // replays the log that cutPower() flushed.
    if (::mount(device_.c_str(), path_.c_str(), "xfs", 0, nullptr) != 0) {
        why_ = because("cannot mount the xfs again", errno);
        return false;
    }
    mounted_ = true;
    return true;
}

ScratchMount::~ScratchMount()
{
    // Undone in reverse order: the overlay before the tmpfs that holds its upper layer, and the
    // mount before its loop device. MNT_DETACH lets the unmount succeed even while a file there is
    // still open.
    if (mounted_) (void)::umount2(path_.c_str(), MNT_DETACH);
    if (tmpfsMounted_) (void)::umount2(tmpfs_.c_str(), MNT_DETACH);
    if (loopFd_ >= 0) {
        (void)::ioctl(loopFd_, LOOP_CLR_FD, 0);
        ::close(loopFd_);
    }
}

}  // namespace services::testing
