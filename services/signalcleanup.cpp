#include "services/signalcleanup.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"
#include "services/runfolder.hpp"

namespace services {
namespace {

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kLeafMax = 256;
constexpr std::size_t kFiles = 512;
constexpr std::size_t kProcesses = 16;
constexpr std::size_t kNote = 2048;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A file the handler removes: a leaf in a folder the run holds
// (services/runfolder.hpp), and the identity of the file the run made
// there, which the leaf must still have; the name as the run gave it, for
// the run's own look-ups.  A slot is in use while its name's first
// character is not 0.
struct Slot {
    std::array<char, kPathMax> given{};
    std::array<char, kLeafMax> leaf{};
    int dirFd = -1;
    unsigned long long dirDev = 0;
    unsigned long long dirIno = 0;
    FileId id;
    bool known = false;   // false: a name another process of the run makes (no identity the run holds)
};

// Fixed storage: the handler reads it as it stands, so nothing here may be
// allocated or moved once the handler can run.
struct Lists {
    std::array<Slot, kFiles> files{};
    std::array<pid_t, kProcesses> processes{};
    std::array<char, kNote> note{};   // empty: the default words
    int logFd = -1;
    bool terminal = true;
    int renamed = 0;   // what the run's rename point did (SignalRenamed)
    std::array<char, kPathMax> keptLog{};   // the temporary log while it is the run's log
    // A file the handler cannot reach (its folder could not be held, or
    // its name is past the lists' room): the run has said so of its folder.
    bool unreached = false;
};

// Every change of the lists is made with the signals blocked
// (CleanupSignalsBlocked), so the handler finds every entry either whole
// or absent.
Lists& lists()
{
    static Lists l;
    return l;
}

void closeLog(Lists& l)
{
    if (l.logFd >= 0) (void)::close(l.logFd);
    l.logFd = -1;
}

const bool kRegistered = registerReset([] {
    forgetSignalCleanupFiles();
    CleanupSignalsBlocked blocked;
    Lists& l = lists();
    l.processes.fill(0);
    l.note[0] = '\0';
    l.renamed = 0;
    l.keptLog[0] = '\0';
    l.unreached = false;
    closeLog(l);
    l.terminal = true;
});

// ---- The handler: async-signal-safe calls only ----

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void append(char* line, std::size_t& at, std::size_t size, const char* text)
{
    for (; *text != '\0' && at + 1 < size; ++text) line[at++] = *text;
    line[at] = '\0';
}

extern "C" void onRunSignal(int sig)
{
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    Lists& l = lists();
    char line[kNote + 64];
    std::size_t at = 0;
    append(line, at, sizeof line, "\n %% Run stopped by the signal ");
    append(line, at, sizeof line, name);
    // After the rename point the folder holds the run's new files, not the
    // earlier ones: the line says which set it holds.
    const char* settled = l.renamed == 1   ? "; its new files have their names already, and its work files are deleted."
                          : l.renamed == 2 ? "; its files are where the lines above say, and its work files are deleted."
                                           : "; its unfinished files are deleted.";
    append(line, at, sizeof line, l.note[0] != '\0' ? l.note.data() : settled);
    if (l.unreached) append(line, at, sizeof line, " (Those in the folder named above are left for you to remove.)");
    if (l.keptLog[0] != '\0') {
        append(line, at, sizeof line, " (Its log so far is kept in '");
        append(line, at, sizeof line, l.keptLog.data());
        append(line, at, sizeof line, "'.)");
    }
    append(line, at, sizeof line, "\n");
    if (l.terminal) writeAll(STDOUT_FILENO, line, at);
    if (l.logFd >= 0) writeAll(l.logFd, line, at);
    // The servants first, so that they stop writing; each removes its own
    // files on the way out.
    for (const pid_t pid : l.processes)
        if (pid > 0) (void)::kill(pid, SIGTERM);
    // Only through the folder held, and only the file the run made there:
    // another file at the name (a user's renamed over it, or in a copy of
    // a folder moved meanwhile) stays.
    for (const Slot& f : l.files) {
        if (f.given[0] == '\0' || f.dirFd < 0) continue;
        if (f.known) {
            struct statx sx {};
            if (::statx(f.dirFd, f.leaf.data(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0) continue;
            const FileId now = fileIdOf(sx);
            if (now.dev != f.id.dev || now.ino != f.id.ino) continue;
            if (f.id.birth != 0 && now.birth != f.id.birth) continue;
        }
        (void)::unlinkat(f.dirFd, f.leaf.data(), 0);
    }
    ::_exit(1);
}

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    (void)pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() { (void)pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void installSignalCleanup()
{
    // The lists exist before the handler can first read them.
    (void)lists();
    struct sigaction action {};
    action.sa_handler = onRunSignal;
    sigemptyset(&action.sa_mask);
    // One signal's clean-up is not interrupted by another's.
    for (const int s : kSignals) sigaddset(&action.sa_mask, s);
    for (const int s : kSignals) {
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) != 0) continue;
        // A run started with the signal ignored (under nohup, or in the
        // background of a shell without job control) keeps it so.
        if (before.sa_handler == SIG_IGN) continue;
        (void)::sigaction(s, &action, nullptr);
    }
}

namespace {

// Whether the slot is the file of that name: the same name as given, or
// the same leaf of the same folder.
bool slotIs(const Slot& f, const std::string& given, const RunFolder* folder, const std::string& leaf)
{
    if (f.given[0] == '\0') return false;
    if (given == f.given.data()) return true;
    return folder != nullptr && f.dirDev == folder->dev && f.dirIno == folder->ino && leaf == f.leaf.data();
}

void listFile(const std::string& given, const RunFolder& folder, const std::string& leaf, const FileId* id)
{
    Lists& l = lists();
    CleanupSignalsBlocked blocked;
    if (given.size() >= kPathMax || leaf.empty() || leaf.size() >= kLeafMax) {
        l.unreached = true;
        return;
    }
    Slot* free = nullptr;
    for (Slot& f : l.files) {
        if (f.given[0] == '\0') {
            if (free == nullptr) free = &f;
        } else if (slotIs(f, given, &folder, leaf)) {
            free = &f;   // listed again: the later identity holds
            break;
        }
    }
    if (free == nullptr) return;
    free->dirFd = folder.fd;
    free->dirDev = folder.dev;
    free->dirIno = folder.ino;
    std::memcpy(free->leaf.data(), leaf.c_str(), leaf.size() + 1);
    free->known = id != nullptr;
    free->id = id != nullptr ? *id : FileId{};
    std::memcpy(free->given.data(), given.c_str(), given.size() + 1);
}

// The slots of that name, emptied; whether there were any.
bool unlistFile(const std::string& given, const RunFolder* folder, const std::string& leaf)
{
    bool listed = false;
    CleanupSignalsBlocked blocked;
    for (Slot& f : lists().files) {
        if (slotIs(f, given, folder, leaf)) {
            f.given[0] = '\0';
            listed = true;
        }
    }
    return listed;
}

// The folder held of a file the run lists.  Where it cannot be held no
// clean-up reaches the file: the last line says so, and the journal's
// writer names the folder.
const RunFolder* folderToList(const std::string& path)
{
    if (path.empty()) return nullptr;
    const RunFolder* folder = folderOfFile(path);
    if (folder != nullptr || errno == ENOENT) return folder;   // ENOENT: nothing made there
    {
        CleanupSignalsBlocked blocked;
        lists().unreached = true;
    }
    journalRunFile(path);
    return nullptr;
}

}  // namespace

void addSignalCleanupFile(const std::string& path, const FileId& made)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return;
    listFile(path, *folder, leafName(path), &made);
    // The journal proves the file the run's to a later run's clean-up, if
    // this one cannot remove it (SIGKILL).
    journalRunFile(path, made);
}

void addSignalCleanupFile(const std::string& path, int fd)
{
    FileId made;
    if (!path.empty() && descriptorIdentity(fd, made, true)) addSignalCleanupFile(path, made);
}

void addSignalCleanupName(const std::string& path)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return;
    listFile(path, *folder, leafName(path), nullptr);
    journalRunFile(path);
}

void addSignalCleanupJournal(const RunFolder& folder, const std::string& leaf, const FileId& id,
                             const std::string& shown)
{
    listFile(shown, folder, leaf, &id);
}

void forgetSignalCleanupJournal(const RunFolder& folder, const std::string& leaf)
{
    (void)unlistFile(std::string(), &folder, leaf);
}

void forgetSignalCleanupFile(const std::string& path)
{
    if (path.empty()) return;
    if (unlistFile(path, folderOfFile(path), leafName(path))) unjournalRunFile(path);
}

bool removeSignalCleanupFile(const std::string& path)
{
    if (path.empty()) return false;
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    Slot found;
    bool listed = false;
    for (const Slot& f : lists().files) {
        if (slotIs(f, path, folder, leaf)) {
            found = f;
            listed = true;
            break;
        }
    }
    bool removed = false;
    if (listed && found.dirFd >= 0)
        removed = found.known ? unlinkLeafIfSame(found.dirFd, found.leaf.data(), found.id) == 0
                              : ::unlinkat(found.dirFd, found.leaf.data(), 0) == 0;
    forgetSignalCleanupFile(path);
    return removed;
}

void keepAtSignal(const std::string& path)
{
    if (!path.empty()) (void)unlistFile(path, folderOfFile(path), leafName(path));
}

void forgetSignalCleanupFiles()
{
    {
        CleanupSignalsBlocked blocked;
        for (Slot& f : lists().files) f.given[0] = '\0';
    }
    // What the run keeps is kept: no later clean-up may remove it.
    endRunJournals();
}

void addSignalCleanupProcess(pid_t pid)
{
    if (pid <= 0) return;
    CleanupSignalsBlocked blocked;
    auto& p = lists().processes;
    for (const pid_t q : p)
        if (q == pid) return;
    for (pid_t& q : p) {
        if (q == 0) {
            q = pid;
            return;
        }
    }
}

void forgetSignalCleanupProcess(pid_t pid)
{
    if (pid <= 0) return;
    CleanupSignalsBlocked blocked;
    for (pid_t& q : lists().processes)
        if (q == pid) q = 0;
}

void setSignalCleanupLog(int unit, char letter)
{
    int fd = -1;
    if (unit != 0 && (letter == 'b' || letter == 'l')) {
        if (const RecordFile* f = unitFile(unit); f != nullptr)
            fd = ::open(f->path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    }
    CleanupSignalsBlocked blocked;
    Lists& l = lists();
    closeLog(l);
    l.logFd = fd;
    l.terminal = letter != 'l';
}

void setSignalRenamed(SignalRenamed what)
{
    CleanupSignalsBlocked blocked;
    lists().renamed = what == SignalRenamed::finalNames ? 1 : what == SignalRenamed::asTheLinesSay ? 2 : 0;
}

void setSignalKeptLog(std::string_view path)
{
    CleanupSignalsBlocked blocked;
    auto& k = lists().keptLog;
    const std::size_t length = path.size() < kPathMax ? path.size() : 0;
    if (length > 0) std::memcpy(k.data(), path.data(), length);
    k[length] = '\0';
}

std::string signalKeptLog() { return std::string(lists().keptLog.data()); }

void setSignalStopNote(std::string_view note)
{
    CleanupSignalsBlocked blocked;
    auto& n = lists().note;
    const std::size_t length = std::min(note.size(), kNote - 1);
    if (length > 0) std::memcpy(n.data(), note.data(), length);
    n[length] = '\0';
}

std::vector<std::string> signalCleanupFiles()
{
    std::vector<std::string> out;
    for (const Slot& f : lists().files)
        if (f.given[0] != '\0') out.emplace_back(f.given.data());
    return out;
}

int signalCleanupFileCount()
{
    int n = 0;
    for (const Slot& f : lists().files)
        if (f.given[0] != '\0') ++n;
    return n;
}

bool isSignalCleanupFile(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    for (const Slot& f : lists().files)
        if (slotIs(f, path, folder, leaf)) return true;
    return false;
}

}  // namespace services
