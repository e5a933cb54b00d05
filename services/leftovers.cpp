#include "services/leftovers.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/fsys.hpp"
#include "services/stagedfiles.hpp"

namespace services {
namespace {

// The process of a temporary's tail "<process>-<n>"; 0 when the tail is
// not of that form.
long tailProcess(std::string_view tail)
{
    long pid = 0;
    std::size_t i = 0;
    for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i) {
        if (pid > 1'000'000'000L) return 0;
        pid = pid * 10 + (tail[i] - '0');
    }
    if (i == 0 || i >= tail.size() || tail[i] != '-') return 0;
    const std::size_t digits = tail.size() - i - 1;
    if (digits == 0 || digits > 3) return 0;
    for (++i; i < tail.size(); ++i)
        if (tail[i] < '0' || tail[i] > '9') return 0;
    return pid;
}

// The descriptors that hold the run's temporary names, by name.
std::map<std::string, int>& heldNames()
{
    static std::map<std::string, int> held;
    return held;
}

const bool kHeldReset = registerReset([] {
    for (const auto& [name, fd] : heldNames()) (void)::close(fd);
    heldNames().clear();
});

// The work files under temporary names that a run never keeps.
constexpr std::array<std::string_view, 3> kAlwaysDeleted{".e2k", ".rdt", ".el2"};

}  // namespace

bool processGone(long pid)
{
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

namespace {

// Removes a regular file of this user.
bool removeOwnFile(const std::string& path)
{
    struct stat sb {};
    if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) return false;
    return ::unlink(path.c_str()) == 0;
}

// The temporaries of dead processes in the folder whose names start with
// prefix (empty: of every final name).
int removeDeadTemporariesIn(const std::filesystem::path& folder, const std::string& prefix)
{
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> doomed;
    const long self = static_cast<long>(::getpid());
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        std::size_t mark = prefix.size();
        if (prefix.empty()) {
            mark = name.rfind(kStagedMark);
            if (mark == std::string_view::npos || mark == 0) continue;
            mark += kStagedMark.size();
        }
        const long pid = tailProcess(name.substr(mark));
        if (pid == 0 || pid == self || !processGone(pid)) continue;
        doomed.emplace_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : doomed)
        if (removeOwnFile((folder / name).string())) ++removed;
    return removed;
}

std::filesystem::path folderOf(const std::filesystem::path& p)
{
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

}  // namespace

int removeDeadStagedTemporaries(const std::string& finalName)
{
    if (finalName.empty()) return 0;
    const std::filesystem::path final(finalName);
    return removeDeadTemporariesIn(folderOf(final), final.filename().string() + std::string(kStagedMark));
}

int removeDeadRunLeftovers(const std::string& solutionFile)
{
    if (solutionFile.empty()) return 0;
    const std::filesystem::path solution(solutionFile);
    int removed = removeDeadTemporariesIn(folderOf(solution), std::string());
    // The work files a run names from its Solution file.
    std::filesystem::path stem = solution;
    stem.replace_extension();
    for (const char* suffix : {".cdk", ".sbt", ".swk", ".pwk", ".iwk", ".ewk", ".uwk", ".dwk", ".rdt", ".pn0", ".en0", ".css"})
        if (removeOwnFile(stem.string() + suffix)) ++removed;
    return removed;
}

int createHeldTemporary(const std::string& path)
{
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_SH)) != 0 && errno == EINTR) {
        }
        // A file system without locks: the name is used unheld.
        if (locked != 0) return fd;
        // Another run's sweep may have found the file before it was
        // locked; it removes it under its own exclusive lock, so once ours
        // is granted the file either still has its name or has none.
        struct stat sb {};
        if (::fstat(fd, &sb) != 0 || sb.st_nlink > 0) return fd;
        (void)::close(fd);
    }
}

void holdTemporaryName(const std::string& path, int fd)
{
    if (fd < 0) return;
    auto& held = heldNames();
    const std::string key = absoluteOf(path);
    if (const auto it = held.find(key); it != held.end()) {
        if (it->second != fd) (void)::close(it->second);
        it->second = fd;
        return;
    }
    held.emplace(key, fd);
}

void releaseTemporaryName(const std::string& path)
{
    if (heldNames().empty()) return;
    auto& held = heldNames();
    const auto it = held.find(absoluteOf(path));
    if (it == held.end()) return;
    (void)::close(it->second);
    held.erase(it);
}

bool isTemporaryName(std::string_view name)
{
    // "zvxx" and one digit 1-9, or "zvx" and two digits 10-99; then a
    // suffix from its point.
    if (name.size() < 7 || name.substr(0, 3) != "zvx" || name[5] != '.') return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name[3] == 'x') return name[4] >= '1' && name[4] <= '9';
    return name[3] >= '1' && name[3] <= '9' && digit(name[4]);
}

int removeDeadTemporaryNames(const std::string& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (!isTemporaryName(name)) continue;
        for (const std::string_view suffix : kAlwaysDeleted)
            if (name.substr(5) == suffix) candidates.emplace_back(name);
    }
    ::closedir(d);
    int removed = 0;
    const std::filesystem::path dir(folder);
    for (const std::string& name : candidates) {
        const std::string path = (dir / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Unheld: no run of this system uses the name.  Removed only while
        // the name still leads to the file locked here.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0)
            ++removed;
        (void)::close(fd);
    }
    return removed;
}

}  // namespace services
