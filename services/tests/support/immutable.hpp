// The immutable flag of a file or a folder (FS_IMMUTABLE_FL, which even
// the superuser's writes and removals obey), for the tests of what a run
// does where the system refuses to remove one of its files.  Setting it
// needs the superuser and a file system that keeps it (ext4, xfs, btrfs).
#pragma once

#include <string>

namespace services::testing {

// Sets or clears the flag through the file's descriptor (not through a
// final link): whether it could be done.
bool setImmutable(const std::string& path, bool on);

// Whether the flag can be set on a file made in `dir` (a probe, removed
// again); false with `why` otherwise.
bool immutableWorksIn(const std::string& dir, std::string& why);

// The flag set on `path` while this lives (cleared at its end, so that
// the test's folder can go whatever the test found).
class ImmutableWhile {
public:
    explicit ImmutableWhile(const std::string& path) : path_(path), set_(setImmutable(path, true)) {}
    ~ImmutableWhile() { clear(); }
    ImmutableWhile(const ImmutableWhile&) = delete;
    ImmutableWhile& operator=(const ImmutableWhile&) = delete;
    [[nodiscard]] bool set() const { return set_; }
    void clear()
    {
        if (set_) (void)setImmutable(path_, false);
        set_ = false;
    }

private:
    std::string path_;
    bool set_;
};

}  // namespace services::testing
