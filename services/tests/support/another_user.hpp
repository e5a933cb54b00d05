// What a test needs to start a program as another user (ProcessStart::uid
// and gid, which only a process that may change its user can ask for): a
// copy of the program, with the files it reads beside itself, in a folder
// that user can reach, and room there for that user's runs.  Nothing of
// where the checkout lies is assumed: its build tree may be where only its
// owner can enter (a clone under root's home, mode 700), and the umask may
// have left the build's files, and the test's own, unreadable to others.
#pragma once

#include <string>
#include <sys/types.h>

namespace services::testing {

class AnotherUsersPlace {
public:
    // A place for the user `uid` (group `gid`): the test's own folder
    // `scratch`, made enterable by every user, where that user can reach
    // it; otherwise a fresh folder under /tmp, removed with this.  Then a
    // copy of `program` there, with each file beside it that shares its
    // name ("<program>.<suffix>": its Auxiliary files), which the user is
    // found to be able to run and read, checked as that user (the folders'
    // modes, their ACLs and a mount without execution all count).  Where
    // none is, ready() is false and why() says why: the test skips.
    AnotherUsersPlace(const std::string& program, const std::string& scratch, uid_t uid, gid_t gid);
    ~AnotherUsersPlace();
    AnotherUsersPlace(const AnotherUsersPlace&) = delete;
    AnotherUsersPlace& operator=(const AnotherUsersPlace&) = delete;

    [[nodiscard]] bool ready() const { return why_.empty(); }
    [[nodiscard]] const std::string& why() const { return why_; }
    // The copy of the program, to start as that user (or as this one).
    [[nodiscard]] const std::string& program() const { return program_; }
    // A fresh folder `name` in the place, with `mode` (01777, say, or
    // 02775 for a group's), holding a copy of each file of the folder
    // `from` readable by every user.
    [[nodiscard]] std::string folderWith(const std::string& name, const std::string& from, mode_t mode) const;

private:
    std::string place_;
    std::string program_;
    std::string why_;
    std::string madeUnderTmp_;   // the fresh folder under /tmp, where one was made
};

}  // namespace services::testing
