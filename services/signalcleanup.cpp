#include "services/signalcleanup.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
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
// (services/runfolder.hpp), and a descriptor of the file the run made
// there, held until the file is renamed or removed: the kernel never gives
// the inode of a file held open to another, so the leaf is the run's file
// exactly while its device and inode are the descriptor's (on any file
// system, one that keeps no time of making included).  The name as the
// run gave it, for the run's own look-ups.  A slot is in use while its
// name's first character is not 0.
struct Slot {
    std::array<char, kPathMax> given{};
    std::array<char, kLeafMax> leaf{};
    int dirFd = -1;
    unsigned long long dirDev = 0;
    unsigned long long dirIno = 0;
    int heldFd = -1;      // the file's descriptor (-1: none could be kept: the file is claimed by nobody)
    bool ownsFd = false;  // the lists close it (a journal's is the journal's own)
    bool known = false;   // false: a name another process of the run makes (no descriptor the run holds)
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

}  // namespace

// The leaf is the file open on `heldFd`: the same device and inode
// (fstat of the descriptor, statx of the leaf, not through a final link;
// async-signal-safe).  None held: it is not.
bool leafIsHeld(int dirFd, const char* leaf, int heldFd)
{
    if (heldFd < 0) return false;
    struct stat held {};
    struct statx sx {};
    if (::fstat(heldFd, &held) != 0) return false;
    if (::statx(dirFd, leaf, AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) != 0) return false;
    return sx.stx_ino == held.st_ino && sx.stx_dev_major == major(held.st_dev) &&
           sx.stx_dev_minor == minor(held.st_dev);
}

namespace {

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
    // A file listed that the run could not keep open, so that it claims
    // nothing of it: the run has named it.
    bool unheld = false;
    for (const Slot& f : l.files) unheld = unheld || (f.given[0] != '\0' && f.known && f.heldFd < 0);
    if (unheld) append(line, at, sizeof line, " (The files named above that it could not keep open are left for you to remove.)");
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
    // Only through the folder held, and only the file the run holds open
    // there: another file at the name (a user's renamed over it, or in a
    // copy of a folder moved meanwhile) stays.
    for (const Slot& f : l.files) {
        if (f.given[0] == '\0' || f.dirFd < 0) continue;
        if (f.known && !leafIsHeld(f.dirFd, f.leaf.data(), f.heldFd)) continue;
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

// The slot's descriptor, closed where the lists own it.  Signals blocked.
void dropHeld(Slot& f)
{
    if (f.ownsFd && f.heldFd >= 0) (void)::close(f.heldFd);
    f.heldFd = -1;
    f.ownsFd = false;
}

// Lists the leaf with the descriptor `heldFd` of its file (-1: none held;
// `owns`: the lists close it), or none at all where the run holds no
// descriptor of its own for a name (`known` false).  A descriptor the
// lists cannot take is closed.
void listFile(const std::string& given, const RunFolder& folder, const std::string& leaf, int heldFd, bool owns,
              bool known)
{
    Lists& l = lists();
    CleanupSignalsBlocked blocked;
    if (given.size() >= kPathMax || leaf.empty() || leaf.size() >= kLeafMax) {
        l.unreached = true;
        if (owns && heldFd >= 0) (void)::close(heldFd);
        return;
    }
    Slot* free = nullptr;
    for (Slot& f : l.files) {
        if (f.given[0] == '\0') {
            if (free == nullptr) free = &f;
        } else if (slotIs(f, given, &folder, leaf)) {
            free = &f;   // listed again: the later file holds
            break;
        }
    }
    if (free == nullptr) {
        if (owns && heldFd >= 0) (void)::close(heldFd);
        return;
    }
    // Emptied first: the handler never finds the slot half rewritten.
    free->given[0] = '\0';
    dropHeld(*free);
    free->dirFd = folder.fd;
    free->dirDev = folder.dev;
    free->dirIno = folder.ino;
    std::memcpy(free->leaf.data(), leaf.c_str(), leaf.size() + 1);
    free->known = known;
    free->heldFd = heldFd;
    free->ownsFd = owns && heldFd >= 0;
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
            dropHeld(f);
            listed = true;
        }
    }
    return listed;
}

// The slot of the name, or null.
const Slot* slotOf(const std::string& path)
{
    if (path.empty()) return nullptr;
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    for (const Slot& f : lists().files)
        if (slotIs(f, path, folder, leaf)) return &f;
    return nullptr;
}

// Files said to be claimed by nobody, once each (their folders' keys).
std::set<std::string>& toldUnheld()
{
    static std::set<std::string> told;
    return told;
}

const bool kToldReset = registerReset([] { toldUnheld().clear(); });

// A file the run made but could not keep a descriptor of (the process's
// descriptors are all in use): nothing would prove it the run's when it
// removes it, so it claims nothing of it, and says so once.
void tellUnheld(const std::string& path, int code)
{
    if (!toldUnheld().insert(fileKey(path)).second) return;
    zvtowe("t", 0, "x", " (The file '" + path + "' cannot be kept open by this run (" +
                            std::generic_category().message(code) +
                            "), so nothing proves it its own: should the run be stopped, it is left for you to "
                            "remove.)");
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

namespace {

// Lists the regular file open on `fd` with a copy of the descriptor, and
// in the run's journal where it is this user's: 0.  The system's error
// where no descriptor can be kept (or its folder held); `listUnheld`: it
// is listed without one then, and named.  -1: not a regular file (nothing
// listed).
int listMadeFile(const std::string& path, int fd, bool listUnheld)
{
    struct stat sb {};
    if (path.empty() || ::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return -1;
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return errno != 0 ? errno : EBADF;
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (held < 0) {
        // Listed without a descriptor: no removal of the run's reaches it,
        // and no journal claims it for a later run.
        const int code = errno;
        if (listUnheld) {
            listFile(path, *folder, leafName(path), -1, false, true);
            tellUnheld(path, code);
        }
        return code;
    }
    listFile(path, *folder, leafName(path), held, true, true);
    // The journal proves the file the run's to a later run's clean-up, if
    // this one cannot remove it (SIGKILL).
    FileId made;
    if (descriptorIdentity(fd, made, true)) journalRunFile(path, made);
    return 0;
}

}  // namespace

bool addSignalCleanupFile(const std::string& path, int fd) { return listMadeFile(path, fd, true) == 0; }

bool holdSignalCleanupFile(const std::string& path, int fd, IoStatus& st)
{
    const int code = listMadeFile(path, fd, false);
    if (code > 0) st = ioStatusFromErrno(code);
    return code <= 0;
}

void addSignalCleanupName(const std::string& path)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return;
    listFile(path, *folder, leafName(path), -1, false, false);
    journalRunFile(path);
}

void addSignalCleanupJournal(const RunFolder& folder, const std::string& leaf, int fd, const std::string& shown)
{
    listFile(shown, folder, leaf, fd, false, true);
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

HeldLeaf heldLeaf(const std::string& path)
{
    const Slot* f = slotOf(path);
    if (f == nullptr) return HeldLeaf::unlisted;
    if (!f->known || f->heldFd < 0) return HeldLeaf::unheld;
    if (leafIsHeld(f->dirFd, f->leaf.data(), f->heldFd)) return HeldLeaf::same;
    struct stat sb {};
    return ::fstatat(f->dirFd, f->leaf.data(), &sb, AT_SYMLINK_NOFOLLOW) == 0 ? HeldLeaf::other : HeldLeaf::gone;
}

int heldDescriptor(const std::string& path)
{
    const Slot* f = slotOf(path);
    return f == nullptr || !f->known ? -1 : f->heldFd;
}

bool removeSignalCleanupFile(const std::string& path)
{
    const Slot* f = slotOf(path);
    if (f == nullptr) return false;
    bool removed = false;
    if (f->dirFd >= 0 && !f->known) {
        removed = ::unlinkat(f->dirFd, f->leaf.data(), 0) == 0;
    } else if (f->dirFd >= 0) {
        switch (heldLeaf(path)) {
        case HeldLeaf::same: removed = ::unlinkat(f->dirFd, f->leaf.data(), 0) == 0; break;
        case HeldLeaf::other: zvtowe("t", 0, "x", otherFileAtNameLine(path)); break;
        case HeldLeaf::unheld:
            if (struct stat sb {}; ::fstatat(f->dirFd, f->leaf.data(), &sb, AT_SYMLINK_NOFOLLOW) != 0) break;
            zvtowe("t", 0, "x", " (The file '" + path +
                                    "' is left for you to remove: this run could not keep it open to prove it its "
                                    "own.)");
            break;
        default: break;
        }
    }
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
        for (Slot& f : lists().files) {
            f.given[0] = '\0';
            dropHeld(f);
        }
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

bool isSignalCleanupFile(const std::string& path) { return slotOf(path) != nullptr; }

}  // namespace services
