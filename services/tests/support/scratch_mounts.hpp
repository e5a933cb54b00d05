// File systems a test mounts for itself where the machine lets it (a
// process that may mount, with loop devices or overlays), in a folder of
// the test's own: an ext2 with 128-byte inodes, which tells no time of
// making and gives a freed inode number again at once, an xfs whose power
// a test can cut, and overlays. Each is unmounted (its loop device freed)
// when it goes out of scope.  Where one cannot be made, mounted() is false
// and why() says why: the test skips what needs it.
#pragma once

#include <string>

namespace services::testing {

class ScratchMount {
public:
    enum class Kind {
        ext2WithoutBirthTimes,   // a loop ext2 image, 128-byte inodes
        overlayOnTmpfs,          // upper layer on a tmpfs, lower a folder of the disk: each file shows its
                                 // layer's device, never the folder's
        overlayOnOneDisk,        // upper and lower layers folders of one disk
        fuseBind,                // the lower folder mounted again through FUSE (bindfs): its locks hold only
                                 // within the mount, it cannot rename without replacing, and it keeps a hidden
                                 // copy of a file removed while open
        xfsImage,                // a loop xfs image, whose power cut() cuts
    };
    // Made in `under` (a folder of the test's own).  For the overlays the
    // lower layer is `under`/lower, which the caller may fill before
    // mount() is asked for: the mount is made at the first call of path().
    ScratchMount(Kind kind, const std::string& under);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // The overlay's lower layer (the folder a FUSE mount shows), to fill
    // before the mount.
    [[nodiscard]] std::string lower() const;
    // Mounts (once); whether it is mounted.
    bool mount();
    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& why() const { return why_; }
    // The mounted folder.
    [[nodiscard]] const std::string& path() const { return path_; }
    // The xfs's power cut, as a machine stops: its log (the names it has
    // made so far) to the disk, then nothing more of it (the file system
    // shut down: every later operation there fails); what the page cache
    // held of the files' bytes is lost.  Whether it could be done (why()
    // says why not).
    bool cutPower();
    // Then unmounted and mounted again from its disk, as the machine
    // started again finds it (no process may hold a file there).
    bool mountAgain();

private:
    Kind kind_;
    std::string under_;
    std::string path_;
    std::string tmpfs_;
    std::string why_;
    std::string device_;   // the loop device
    int loopFd_ = -1;
    bool tried_ = false;
    bool mounted_ = false;
    bool tmpfsMounted_ = false;
};

}  // namespace services::testing
