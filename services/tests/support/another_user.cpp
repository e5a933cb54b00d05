#include "services/tests/support/another_user.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace services::testing {
namespace {

namespace fs = std::filesystem;

// The modes of what every user may run or enter (0755), and read (0644).
constexpr fs::perms kEnterable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// The first path the user cannot reach as asked (run the first, read the
// others), checked in a child that becomes that user; empty where every
// one is reached.  The child only calls the system (it is a fork of a
// test that may have threads): it reports the path's place and the error,
// and the words are made here.
std::string unreachedAs(uid_t uid, gid_t gid, const std::vector<std::string>& paths)
{
    struct Report {
        int at;      // -1: the child could not become the user
        int error;
    };
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        Report r{-1, 0};
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            r.error = errno;
        } else {
            r.at = static_cast<int>(paths.size());
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (::access(paths[i].c_str(), i == 0 ? X_OK : R_OK) != 0) {
                    r = Report{static_cast<int>(i), errno};
                    break;
                }
            }
        }
        (void)!::write(pipeFds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Report r{-1, ECHILD};
    const bool said = pid > 0 && ::read(pipeFds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    ::close(pipeFds[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!said) return "the check as that user could not be made";
    if (r.at < 0) return std::string("this process cannot become that user (") + std::strerror(r.error) + ")";
    if (r.at == static_cast<int>(paths.size())) return {};
    return "'" + paths[static_cast<std::size_t>(r.at)] + "': " + std::strerror(r.error);
}

// The program and each file beside it of its name, copied into `folder`
// (made): the program runnable and the files readable by every user,
// whatever modes the originals have.  The copies, the program first.
std::vector<std::string> copyProgram(const fs::path& program, const fs::path& folder, std::error_code& ec)
{
    std::vector<std::string> copies;
    fs::create_directories(folder, ec);
    if (!ec) fs::permissions(folder, kEnterable, ec);
    if (ec) return copies;
    const std::string leaf = program.filename().string();
    const auto copy = [&](const fs::path& from, fs::perms mode) {
        const fs::path to = folder / from.filename();
        if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::permissions(to, mode, ec);
        if (!ec) copies.push_back(to.string());
    };
    copy(program, kEnterable);
    for (const auto& e : fs::directory_iterator(program.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > leaf.size() + 1 && name.starts_with(leaf + ".") && e.is_regular_file()) copy(e.path(), kReadable);
    }
    return copies;
}

}  // namespace

AnotherUsersPlace::AnotherUsersPlace(const std::string& program, const std::string& scratch, uid_t uid, gid_t gid)
{
    // The test's folder first; a fresh one under /tmp itself (not under
    // TMPDIR, which may be as closed as the checkout) where that fails.
    std::string tried;
    for (const bool underTmp : {false, true}) {
        std::string place = scratch;
        if (underTmp) {
            std::string templ = "/tmp/zvuser-XXXXXX";
            if (::mkdtemp(templ.data()) == nullptr) {
                tried += std::string("; no folder can be made under /tmp: ") + std::strerror(errno);
                break;
            }
            place = templ;
            madeUnderTmp_ = place;
        }
        std::error_code ec;
        std::vector<std::string> copies;
        if (::chmod(place.c_str(), 0755) != 0) ec.assign(errno, std::generic_category());
        if (!ec) copies = copyProgram(program, fs::path(place) / "bin", ec);
        std::string why = ec ? "'" + place + "': " + ec.message() : unreachedAs(uid, gid, copies);
        if (why.empty()) {
            place_ = place;
            program_ = copies.front();
            return;
        }
        tried += (tried.empty() ? "" : "; ") + why;
    }
    why_ = "the user uid " + std::to_string(uid) + " can reach no copy of " + program + " here (" + tried + ")";
}

AnotherUsersPlace::~AnotherUsersPlace()
{
    std::error_code ec;
    if (!madeUnderTmp_.empty()) fs::remove_all(madeUnderTmp_, ec);
}

std::string AnotherUsersPlace::folderWith(const std::string& name, const std::string& from, mode_t mode) const
{
    const fs::path dir = fs::path(place_) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(from)) {
        const fs::path to = dir / e.path().filename();
        fs::copy_file(e.path(), to);
        fs::permissions(to, kReadable);
    }
    (void)::chmod(dir.c_str(), mode);
    return dir.string();
}

}  // namespace services::testing
