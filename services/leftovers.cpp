#include "services/leftovers.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"

namespace services {
namespace {

// The descriptors that hold the run's temporary names, by name.
std::map<std::string, int>& heldNames()
{
    static std::map<std::string, int> held;
    return held;
}

// The run's journals, by folder: the descriptor (-1: none can be kept
// there) and the journal's name.
struct Journal {
    int fd = -1;
    std::string path;
};

struct JournalState {
    bool enabled = false;
    std::map<std::string, Journal> byFolder;
    std::set<std::string> swept;   // folders cleaned up by this run
    std::set<std::string> told;    // files the run has said it leaves
};

JournalState& journals()
{
    static JournalState j;
    return j;
}

void closeJournals(bool remove)
{
    for (auto& [folder, j] : journals().byFolder) {
        if (j.fd < 0) continue;
        if (remove) (void)::unlink(j.path.c_str());
        (void)::close(j.fd);
    }
    journals().byFolder.clear();
}

const bool kHeldReset = registerReset([] {
    for (const auto& [name, fd] : heldNames()) (void)::close(fd);
    heldNames().clear();
    closeJournals(true);
    journals() = JournalState{};
});

// The work files under temporary names that a run never keeps.
constexpr std::array<std::string_view, 4> kAlwaysDeleted{".e2k", ".rdt", ".el2", ".exs"};

bool digitsOnly(std::string_view s)
{
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "<digits>-<digits>": the tail of a journal's or a staged temporary's name.
bool isRunTail(std::string_view tail)
{
    const std::size_t dash = tail.find('-');
    return dash != std::string_view::npos && digitsOnly(tail.substr(0, dash)) && digitsOnly(tail.substr(dash + 1));
}

std::string folderOfPath(const std::string& absolute)
{
    const std::filesystem::path p(absolute);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string leafOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

int lockRetrying(int fd, int how)
{
    int rc = 0;
    while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return rc;
}

// Appends one whole line (one write: O_APPEND keeps the lines of the
// journal whole).
void appendLine(int fd, const std::string& line)
{
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The run's journal of a folder, made at the first file it lists there;
// -1 where none can be kept (a folder that refuses it, no locks there).
int journalOf(const std::string& folder)
{
    auto& j = journals();
    if (const auto it = j.byFolder.find(folder); it != j.byFolder.end()) return it->second.fd;
    Journal made;
    const std::string stem = (std::filesystem::path(folder) / kJournalPrefix).string() + std::to_string(::getpid()) + "-";
    for (int n = 1; n <= 999 && made.fd < 0; ++n) {
        const std::string path = stem + std::to_string(n) + std::string(kJournalSuffix);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        if (lockRetrying(fd, LOCK_EX) != 0) {
            // Unlocked it would prove nothing: the files stay unlisted.
            (void)::unlink(path.c_str());
            (void)::close(fd);
            break;
        }
        // A sweep that found the empty journal before its lock removed it.
        struct stat sb {};
        if (::fstat(fd, &sb) != 0 || sb.st_nlink == 0) {
            (void)::close(fd);
            --n;
            continue;
        }
        made = {fd, path};
        // A signal that ends the run removes the journal with the files.
        addSignalCleanupJournal(path);
    }
    j.byFolder.emplace(folder, made);
    return made.fd;
}

// Whether a regular file of this user stands at the name, and its identity.
bool ownRegularFile(const std::string& path, struct stat& sb)
{
    return ::lstat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_uid == ::geteuid();
}

// The identity a journal lists: device, inode and the time the file was
// made, in nanoseconds (0 where the file system does not tell it; an
// inode number alone is soon given to another file).
bool identityOf(int dirfd, const char* path, int flags, JournalEntry& id)
{
    struct statx sx {};
    if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_TYPE | STATX_BTIME, &sx) != 0)
        return false;
    id.dev = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.ino = sx.stx_ino;
    id.birth = (sx.stx_mask & STATX_BTIME) != 0
                   ? static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1'000'000'000ULL + sx.stx_btime.tv_nsec
                   : 0;
    return true;
}

bool sameFile(const JournalEntry& a, const JournalEntry& b)
{
    return a.dev == b.dev && a.ino == b.ino && a.birth == b.birth;
}

std::string readAll(int fd)
{
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > (64u << 20)) break;
    }
    return text;
}

// Removes the file of the name when it is still the one listed and nobody
// holds it locked; true when it went.
bool removeListedFile(const std::string& path, const JournalEntry& l)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat held {};
    struct stat named {};
    JournalEntry id;
    const bool gone = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                      identityOf(fd, "", AT_EMPTY_PATH, id) && sameFile(id, l) &&
                      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ownRegularFile(path, named) &&
                      named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0;
    (void)::close(fd);
    return gone;
}

void tellLeft(const std::string& path)
{
    if (!journals().told.insert(path).second) return;
    zvtowe("t", 0, "x", " (The file '" + path + "' looks like an unfinished run's file; it is left as it is.)");
}

}  // namespace

std::map<std::string, JournalEntry> readJournal(std::string_view text)
{
    std::map<std::string, JournalEntry> files;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A line without its end was cut by the end of its run: not read.
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 3 || line[1] != ' ') continue;
        const char what = line[0];
        line.remove_prefix(2);
        if (what == '-') {
            if (isJournalFileName(line)) files.erase(std::string(line));
            continue;
        }
        if (what != '+') continue;
        JournalEntry e;
        const char* p = line.data();
        const char* stop = p + line.size();
        auto r = std::from_chars(p, stop, e.dev);
        if (r.ec != std::errc{} || r.ptr == stop || *r.ptr != ' ') continue;
        r = std::from_chars(r.ptr + 1, stop, e.ino);
        if (r.ec != std::errc{} || r.ptr == stop || *r.ptr != ' ') continue;
        r = std::from_chars(r.ptr + 1, stop, e.birth);
        if (r.ec != std::errc{} || r.ptr == stop || *r.ptr != ' ') continue;
        const std::string_view name(r.ptr + 1, static_cast<std::size_t>(stop - r.ptr - 1));
        if (!isJournalFileName(name)) continue;
        files[std::string(name)] = e;
    }
    return files;
}

bool isJournalFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool isJournalName(std::string_view name)
{
    if (name.size() <= kJournalPrefix.size() + kJournalSuffix.size()) return false;
    if (name.substr(0, kJournalPrefix.size()) != kJournalPrefix) return false;
    if (name.substr(name.size() - kJournalSuffix.size()) != kJournalSuffix) return false;
    return isRunTail(name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size()));
}

bool looksStaged(std::string_view name)
{
    const std::size_t mark = name.rfind(kStagedMark);
    return mark != std::string_view::npos && mark > 0 && isRunTail(name.substr(mark + kStagedMark.size()));
}

void startRunJournal() { journals().enabled = true; }

bool runJournalStarted() { return journals().enabled; }

void journalRunFile(const std::string& absolute)
{
    if (!journals().enabled || absolute.empty()) return;
    const std::string leaf = leafOf(absolute);
    if (!isJournalFileName(leaf) || leaf.find('\n') != std::string::npos) return;
    struct stat sb {};
    JournalEntry id;
    if (!ownRegularFile(absolute, sb) || !identityOf(AT_FDCWD, absolute.c_str(), 0, id)) return;
    const int fd = journalOf(folderOfPath(absolute));
    if (fd < 0) return;
    appendLine(fd, "+ " + std::to_string(id.dev) + " " + std::to_string(id.ino) + " " + std::to_string(id.birth) + " " +
                       leaf + "\n");
}

void unjournalRunFile(const std::string& absolute)
{
    auto& j = journals();
    if (j.byFolder.empty() || absolute.empty()) return;
    const auto it = j.byFolder.find(folderOfPath(absolute));
    if (it == j.byFolder.end() || it->second.fd < 0) return;
    const std::string leaf = leafOf(absolute);
    if (!isJournalFileName(leaf) || leaf.find('\n') != std::string::npos) return;
    appendLine(it->second.fd, "- " + leaf + "\n");
}

void endRunJournals() { closeJournals(true); }

void keepNoJournalIn(const std::string& folder)
{
    auto& byFolder = journals().byFolder;
    const std::string key = absoluteOf(folder);
    std::string made;
    if (const auto it = byFolder.find(key); it != byFolder.end()) {
        if (it->second.fd >= 0) {
            made = it->second.path;
            (void)::unlink(made.c_str());
            (void)::close(it->second.fd);
        }
        byFolder.erase(it);
    }
    // The entry without a descriptor: no journal is made there.
    byFolder.emplace(key, Journal{});
    if (!made.empty()) forgetSignalCleanupFile(made);
}

std::vector<std::string> runJournalFiles()
{
    std::vector<std::string> out;
    for (const auto& [folder, j] : journals().byFolder)
        if (j.fd >= 0) out.push_back(j.path);
    return out;
}

int removeDeadRunFiles(const std::string& folderName)
{
    const std::string folder = folderName.empty() ? std::string(".") : folderName;
    auto& j = journals();
    if (!j.swept.insert(absoluteOf(folder)).second) return 0;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> journalNames;
    std::vector<std::string> stagedLooking;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (isJournalName(name)) journalNames.emplace_back(name);
        else if (looksStaged(name)) stagedLooking.emplace_back(name);
    }
    ::closedir(d);
    const std::filesystem::path dir(folder);
    std::set<std::string> accounted;   // listed by a journal, live or dead
    int removed = 0;
    for (const std::string& name : journalNames) {
        const std::string path = (dir / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat sb {};
        if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) {
            (void)::close(fd);
            continue;
        }
        // Locked: its run lives (or the lock cannot be told: the same).
        const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat again {};
        const bool stillNamed = ownRegularFile(path, again) && again.st_dev == sb.st_dev && again.st_ino == sb.st_ino;
        const auto listed = readJournal(readAll(fd));
        for (const auto& [file, entry] : listed) accounted.insert(file);
        if (dead && stillNamed) {
            bool all = true;
            for (const auto& [file, entry] : listed) {
                const std::string filePath = (dir / file).string();
                JournalEntry now;
                if (!identityOf(AT_FDCWD, filePath.c_str(), 0, now)) continue;
                if (removeListedFile(filePath, entry)) ++removed;
                else if (sameFile(now, entry)) all = false;
            }
            // The journal goes with the last file it could prove; one it
            // could not remove (held by a live run) keeps it for later.
            if (all) (void)::unlink(path.c_str());
        }
        (void)::close(fd);
    }
    for (const std::string& name : stagedLooking) {
        if (accounted.count(name) != 0) continue;
        const std::string path = (dir / name).string();
        struct stat sb {};
        if (::lstat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) tellLeft(folder == "." ? name : path);
    }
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
