#include "services/signalcleanup.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/linewriter.hpp"
#include "services/recfile.hpp"
#include "services/runfolder.hpp"

namespace services {
namespace {

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kLeafMax = 256;
constexpr std::size_t kChunk = 128;   // the files a piece of the lists takes; the lists grow by pieces
constexpr std::size_t kProcesses = 16;
constexpr std::size_t kNote = 2048;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The run's journals as they installed themselves: constant, so that their
// installation at the program's start finds it whatever the order in
// which the units start.
constinit SignalCleanupJournals runJournals{};

// A file the handler removes: a leaf in a folder the run holds
// (services/runfolder.hpp), and a descriptor of the file the run made
// there, held until the file is renamed or removed: the kernel never gives
// the inode of a file held open to another, so the leaf is the run's file
// exactly while its device and inode are the descriptor's (on any file
// system, one that keeps no time of making included).  Past the share of
// the process's descriptors the lists hold (descriptorShare), a file is
// listed with the identity of the descriptor it was made through instead,
// time of making included, which the leaf must still have.  The name as
// the run gave it, for the run's own look-ups (the handler never reads
// it).  A slot is in use while `used` is set.
struct Slot {
    bool used = false;
    std::array<char, kLeafMax> leaf{};
    int dirFd = -1;
    unsigned long long dirDev = 0;
    unsigned long long dirIno = 0;
    int heldFd = -1;      // the file's descriptor (-1: none held)
    bool ownsFd = false;  // the lists close it (a journal's is the journal's own)
    bool known = false;   // false: a name another process of the run makes (no descriptor the run holds)
    FileId id;            // no descriptor held: the identity listed (no time of making: claimed by nobody)
    bool journal = false;     // one of the run's journals
    bool journaled = false;   // a file the run's journal of its folder lists
    bool proves = false;      // a journal a later run can prove the run's (its own line has a time of making)
    int untold = 0;           // the system's error where the run has found it cannot tell the file (it stays)
    std::string given;
    // Set by the handler alone (the process ends with it): whether the
    // file goes, the system's error where it could not be read, and where
    // its removal failed.
    bool goes = false;
    int unread = 0;
    int failed = 0;
};

// The lists' storage grows by pieces linked one after another: a piece is
// made whole, with the signals blocked, before the one before it links
// it, and none moves or goes until the process ends, so the handler walks
// them as they stand.
struct Chunk {
    std::array<Slot, kChunk> slots{};
    Chunk* next = nullptr;
};

// Storage the handler reads as it stands: nothing here moves once the
// handler can run, and the files' pieces only grow.
struct Lists {
    Chunk files;                 // the first piece; the others follow it
    int held = 0;                // the descriptors the lists hold (ownsFd)
    int heldMost = -1;           // the most they hold (-1: not yet read from the process's limit)
    std::array<pid_t, kProcesses> processes{};
    std::array<char, kNote> note{};   // empty: the default words
    int logFd = -1;
    bool terminal = true;
    int renamed = 0;   // what the run's rename point did (SignalRenamed)
    std::array<char, kPathMax> keptLog{};   // the temporary log while it is the run's log
    std::array<char, kNote> kept{};          // the files a signal leaves kept, as the handler names them
    // A file the handler cannot reach (its folder could not be held, or
    // its name is too long for it): the run has said so of its folder.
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

// Each slot of the lists, in order (async-signal-safe).
template <typename Visit>
void forEachSlot(Visit&& visit)
{
    for (Chunk* c = &lists().files; c != nullptr; c = c->next)
        for (Slot& f : c->slots) visit(f);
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
    l.kept[0] = '\0';
    l.unreached = false;
    l.heldMost = -1;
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

namespace {

// What a look at a leaf proves of the file the run made there: that it is
// that file, that it is not (another file, or none), or nothing, where the
// file the run holds or the leaf could not be read (a network file system
// whose connection has dropped answers EIO, ENOTCONN or ESTALE): neither
// may then be taken for the other.
enum class Proof { same, notSame, unread };

// A file listed with neither a descriptor nor a time of making: nothing
// proves it the run's, so nothing of the run's removes it, and the lines
// name it (async-signal-safe).
bool namingOnly(const Slot& f) { return f.used && f.known && f.heldFd < 0 && f.id.birth == 0; }

// The leaf against the file open on `heldFd`: the same device and inode
// (statx of the leaf, not through a final link, and fstat of the
// descriptor); `why` the system's error where either could not be read.
// No leaf at all is not the file, whatever the descriptor answers (a file
// removed on a network file system's server leaves it stale).
// Async-signal-safe.
Proof leafAgainstHeld(int dirFd, const char* leaf, int heldFd, int& why)
{
    struct statx sx {};
    if (statxOf(dirFd, leaf, AT_SYMLINK_NOFOLLOW, STATX_INO, sx) != 0) {
        if (errno == ENOENT) return Proof::notSame;
        why = errno;
        return Proof::unread;
    }
    struct stat held {};
    if (::fstat(heldFd, &held) != 0) {
        why = errno;
        return Proof::unread;
    }
    return sx.stx_ino == held.st_ino && sx.stx_dev_major == major(held.st_dev) &&
                   sx.stx_dev_minor == minor(held.st_dev)
               ? Proof::same
               : Proof::notSame;
}

// Whether the leaf of a listed file is still the file listed: the one the
// lists hold open, or, where they hold none, the file of the identity
// listed, time of making included (without one nothing proves it).
// Async-signal-safe.
Proof leafIsListed(const Slot& f, int& why)
{
    if (f.heldFd >= 0) return leafAgainstHeld(f.dirFd, f.leaf.data(), f.heldFd, why);
    if (f.id.birth == 0) return Proof::notSame;
    struct statx sx {};
    if (statxOf(f.dirFd, f.leaf.data(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, sx) != 0) {
        if (errno == ENOENT) return Proof::notSame;
        why = errno;
        return Proof::unread;
    }
    return fileIdOf(sx) == f.id ? Proof::same : Proof::notSame;
}

}  // namespace

bool leafIsHeld(int dirFd, const char* leaf, int heldFd)
{
    int why = 0;
    return heldFd >= 0 && leafAgainstHeld(dirFd, leaf, heldFd, why) == Proof::same;
}

namespace {

// Both outputs of the handler's line, as it is written.
void tellBoth(const Lists& l, const char* text, std::size_t length)
{
    if (l.terminal) writeAll(STDOUT_FILENO, text, length);
    if (l.logFd >= 0) writeAll(l.logFd, text, length);
}

// Whether a journal of the run in the folder of the slot stays: one that
// lists a file the handler could not remove (async-signal-safe).
bool journalStaysIn(const Slot& journal)
{
    bool stays = false;
    forEachSlot([&](const Slot& f) {
        stays = stays || (f.used && !f.journal && f.journaled && f.failed != 0 && f.dirDev == journal.dirDev &&
                          f.dirIno == journal.dirIno);
    });
    return stays;
}

// What a later run in the folder of the slot does with a file the run's
// journal there lists: 0 no journal of the run is listed there, 1 it
// removes the file, 2 it names it and removes none (nothing there proves
// the journal the run's: no time of making told).
int journalListedIn(const Slot& file)
{
    int listed = 0;
    forEachSlot([&](const Slot& f) {
        if (listed == 0 && f.used && f.journal && f.dirDev == file.dirDev && f.dirIno == file.dirIno)
            listed = f.proves ? 1 : 2;
    });
    return listed;
}

// The system's words for an error (a fixed table's text, as strerror's in
// the C locale; async-signal-safe).
const char* errorWords(int code)
{
    const char* words = ::strerrordesc_np(code);
    return words != nullptr ? words : "Unknown error";
}

extern "C" void onRunSignal(int sig)
{
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    Lists& l = lists();
    // What goes: only through the folder held, and only the file the run
    // holds open there (another file at the name, a user's renamed over
    // it or in a copy of a folder moved meanwhile, stays); one that cannot
    // be read now, or that the run has found so before, is not proven
    // either way, and stays, named below.
    forEachSlot([](Slot& f) {
        f.goes = false;
        f.unread = 0;
        f.failed = 0;
        if (!f.used || f.dirFd < 0) return;
        if (f.untold != 0) {
            f.unread = f.untold;
            return;
        }
        if (!f.known) {
            f.goes = true;
            return;
        }
        int why = 0;
        const Proof p = leafIsListed(f, why);
        f.goes = p == Proof::same;
        if (p == Proof::unread) f.unread = why != 0 ? why : EIO;
    });
    // The servants first, so that they stop writing; each removes its own
    // files on the way out.
    for (const pid_t pid : l.processes)
        if (pid > 0) (void)::kill(pid, SIGTERM);
    // The files, then the journals: a journal that lists a file the system
    // would not remove stays, so that the next run in its folder removes
    // that file.
    forEachSlot([](Slot& f) {
        if (f.goes && !f.journal && ::unlinkat(f.dirFd, f.leaf.data(), 0) != 0 && errno != ENOENT)
            f.failed = errno != 0 ? errno : EIO;
    });
    forEachSlot([](const Slot& f) {
        if (f.goes && f.journal && !journalStaysIn(f)) (void)::unlinkat(f.dirFd, f.leaf.data(), 0);
    });
    // A file listed for naming only stays too (nothing proves it the run's
    // once its descriptor is closed).
    const auto namedLeft = [](const Slot& f) {
        struct stat sb {};
        return namingOnly(f) && f.dirFd >= 0 && ::fstatat(f.dirFd, f.leaf.data(), &sb, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // Files the run keeps under the names they have now (a failed run's
    // updated data retained): named, unless the rename point's account
    // has said where every file is.
    const bool keeps = l.kept[0] != '\0' && l.renamed != 2;
    bool leaves = keeps;
    forEachSlot([&](const Slot& f) { leaves = leaves || f.unread != 0 || f.failed != 0 || namedLeft(f); });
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
    // Files it leaves: the sentence says so, and each is named after it.
    if (leaves && at > 0 && line[at - 1] == '.') {
        line[--at] = '\0';
        append(line, at, sizeof line, " except those named here.");
    }
    if (l.unreached) append(line, at, sizeof line, " (Those in the folder named above are left for you to remove.)");
    if (l.keptLog[0] != '\0') {
        append(line, at, sizeof line, " (Its log so far is kept in '");
        append(line, at, sizeof line, l.keptLog.data());
        append(line, at, sizeof line, "'.)");
    }
    tellBoth(l, line, at);
    if (keeps) tellBoth(l, l.kept.data(), std::strlen(l.kept.data()));
    // Each file the run could not read, or could not remove, with the
    // system's words and what becomes of it.
    forEachSlot([&](const Slot& f) {
        if (f.unread == 0 && f.failed == 0) return;
        char left[kLeafMax + 256];
        std::size_t n = 0;
        if (f.unread != 0) {
            append(left, n, sizeof left, " (It cannot tell whether '");
            append(left, n, sizeof left, f.leaf.data());
            append(left, n, sizeof left, "' is still the file it made there (");
            append(left, n, sizeof left, errorWords(f.unread));
            append(left, n, sizeof left, "): that file is left as it is.)");
        } else {
            append(left, n, sizeof left, " (The file '");
            append(left, n, sizeof left, f.leaf.data());
            append(left, n, sizeof left, "' could not be removed (");
            append(left, n, sizeof left, errorWords(f.failed));
            const int listed = f.journaled ? journalListedIn(f) : 0;
            append(left, n, sizeof left,
                   listed == 1   ? "): it is left, and this run's journal still lists it, so the next run in this "
                                   "folder removes it.)"
                   : listed == 2 ? "): it is left, and this run's journal still lists it, but that journal cannot "
                                   "prove itself this run's on this file system, so each later run in this folder "
                                   "names it and removes none.)"
                                 : "): it is left for you to remove.)");
        }
        tellBoth(l, left, n);
    });
    // Each file listed for naming only (nothing proves it the run's once
    // its descriptor is closed): left, and named.
    forEachSlot([&](const Slot& f) {
        if (!namedLeft(f)) return;
        char left[kLeafMax + 128];
        std::size_t n = 0;
        append(left, n, sizeof left, " (It could not keep '");
        append(left, n, sizeof left, f.leaf.data());
        append(left, n, sizeof left, "' open to prove it its own: that file is left for you to remove.)");
        tellBoth(l, left, n);
    });
    tellBoth(l, "\n", 1);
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
    if (!f.used) return false;
    if (given == f.given) return true;
    return folder != nullptr && f.dirDev == folder->dev && f.dirIno == folder->ino && leaf == f.leaf.data();
}

// The slot's descriptor, closed where the lists own it.  Signals blocked.
void dropHeld(Slot& f)
{
    if (f.ownsFd && f.heldFd >= 0) {
        (void)::close(f.heldFd);
        --lists().held;
    }
    f.heldFd = -1;
    f.ownsFd = false;
    f.id = FileId{};
}

// A free slot, the lists grown by a piece where none is left (null where
// no memory can be had: the file is then merely left, as it would be
// without the handler).  Signals blocked.
Slot* freeSlot()
{
    Chunk* last = nullptr;
    for (Chunk* c = &lists().files; c != nullptr; c = c->next) {
        for (Slot& f : c->slots)
            if (!f.used) return &f;
        last = c;
    }
    Chunk* grown = new (std::nothrow) Chunk;
    if (grown == nullptr) return nullptr;
    last->next = grown;
    return &grown->slots[0];
}

// Lists the leaf with the descriptor `heldFd` of its file (`owns`: the
// lists close it), or, with none (-1), with the identity `id` of the file
// (none: a file the run claims nothing of), or none at all where the run
// holds no descriptor of its own for a name (`known` false).  A descriptor
// the lists cannot take is closed.
void listFile(const std::string& given, const RunFolder& folder, const std::string& leaf, int heldFd, bool owns,
              bool known, const FileId& id = {}, bool journaled = false, bool journal = false, bool proves = false)
{
    Lists& l = lists();
    CleanupSignalsBlocked blocked;
    if (given.size() >= kPathMax || leaf.empty() || leaf.size() >= kLeafMax) {
        l.unreached = true;
        if (owns && heldFd >= 0) (void)::close(heldFd);
        return;
    }
    Slot* slot = nullptr;
    forEachSlot([&](Slot& f) {
        if (slot == nullptr && slotIs(f, given, &folder, leaf)) slot = &f;   // listed again: the later file holds
    });
    if (slot == nullptr) slot = freeSlot();
    if (slot == nullptr) {
        if (owns && heldFd >= 0) (void)::close(heldFd);
        return;
    }
    // Emptied first: the handler never finds the slot half rewritten.
    slot->used = false;
    dropHeld(*slot);
    slot->dirFd = folder.fd;
    slot->dirDev = folder.dev;
    slot->dirIno = folder.ino;
    std::memcpy(slot->leaf.data(), leaf.c_str(), leaf.size() + 1);
    slot->known = known;
    slot->heldFd = heldFd;
    slot->ownsFd = owns && heldFd >= 0;
    if (slot->ownsFd) ++l.held;
    slot->id = heldFd < 0 ? id : FileId{};
    slot->journal = journal;
    slot->journaled = journaled;
    slot->proves = proves;
    slot->untold = 0;
    slot->given = given;
    slot->used = true;
}

// The slots of that name, emptied; whether there were any.
bool unlistFile(const std::string& given, const RunFolder* folder, const std::string& leaf)
{
    bool listed = false;
    CleanupSignalsBlocked blocked;
    forEachSlot([&](Slot& f) {
        if (!slotIs(f, given, folder, leaf)) return;
        f.used = false;
        dropHeld(f);
        listed = true;
    });
    return listed;
}

// The slot of the name, or null.
const Slot* slotOf(const std::string& path)
{
    if (path.empty()) return nullptr;
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    const Slot* found = nullptr;
    forEachSlot([&](const Slot& f) {
        if (found == nullptr && slotIs(f, path, folder, leaf)) found = &f;
    });
    return found;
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

// A file listed for naming only because the lists hold their share of
// descriptors already, where nothing else proves a file: said once a
// folder (every later one there is listed so too).
void tellPastShare(const std::string& path, const RunFolder& folder, int share)
{
    if (!toldUnheld().insert(leafKey(folder, "")).second) return;
    const int refused = statxRefusal();
    const std::string why =
        refused != 0 ? "the system refuses the call statx (" + std::generic_category().message(refused) +
                           "), which tells when a file was made"
                     : "the file system of the folder '" + folderShownName(folder, folderText(path)) +
                           "' does not tell when a file was made";
    zvtowe("t", 0, "x", " (This run keeps open at most " + std::to_string(share) +
                            " of the files it makes, a quarter of its limit of open files, and " + why +
                            ": nothing proves the files it makes there past those its own once it has closed them, "
                            "so should the run be stopped, each is left, named, for you to remove.)");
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
    if (runJournals.listNamed) runJournals.listNamed(path);
    return nullptr;
}

}  // namespace

namespace {

// The most descriptors the lists hold at once: a quarter of the process's
// limit of open files, so that a run that lists many files keeps the rest
// for its own work.  Read once a run.
int descriptorShare()
{
    Lists& l = lists();
    if (l.heldMost < 0) {
        struct rlimit limit {};
        const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        constexpr rlim_t kMost = rlim_t{1} << 20;
        l.heldMost = static_cast<int>((soft == RLIM_INFINITY || soft > kMost ? kMost : soft) / 4);
    }
    return l.heldMost;
}

// Lists the regular file open on `fd` with a copy of the descriptor, and
// in the run's journal where it is this user's: 0.  Past the share of
// descriptors the lists hold, or where no copy can be had, the file is
// listed with the identity of `fd` instead, where that has a time of
// making (which proves the file as the descriptor does): 0 too.  Where
// it has none, the file is listed for naming only, with the device and
// inode it has (a signal, the run's own removal and a later run's clean-up
// name it and leave it), and said so: kNamingOnly.  Otherwise the system's
// error (or where its folder cannot be held), nothing listed.  -1: not a
// regular file (nothing listed).
constexpr int kNamingOnly = -2;

int listMadeFile(const std::string& path, int fd)
{
    struct stat sb {};
    if (path.empty()) return -1;
    // A descriptor that cannot be read (a network file system whose
    // connection has dropped) would prove nothing: the system's error.
    if (::fstat(fd, &sb) != 0) return errno != 0 ? errno : EIO;
    if (!S_ISREG(sb.st_mode)) return -1;
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return errno != 0 ? errno : EBADF;
    // A file made at the name anew: what the run could not tell of the
    // one before is that one's.
    forgetCannotTell(path);
    FileId id;
    const bool read = descriptorIdentity(fd, id);
    // The run's journal proves it the run's to a later run's clean-up:
    // a regular file of this user.
    FileId made;
    const bool mine = descriptorIdentity(fd, made, true);
    const bool journaled = mine && runJournals.started != nullptr && runJournals.started();
    // The same share of the process's descriptors wherever the file lies:
    // a run that lists many files keeps the rest of its limit for its work.
    const int share = descriptorShare();
    int held = -1;
    int refused = 0;   // why no copy could be had within the share
    if (lists().held < share) {
        held = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (held < 0) refused = errno != 0 ? errno : EMFILE;
    }
    int listed = 0;
    if (held >= 0) {
        listFile(path, *folder, leafName(path), held, true, true, {}, journaled);
    } else if (read && id.birth != 0) {
        listFile(path, *folder, leafName(path), -1, false, true, id, journaled);
    } else {
        // Nothing proves it the run's once its descriptor is closed: named,
        // never removed.
        listFile(path, *folder, leafName(path), -1, false, true, read ? FileId{id.dev, id.ino, 0} : FileId{},
                 journaled);
        if (refused != 0) tellUnheld(path, refused);
        else tellPastShare(path, *folder, share);
        listed = kNamingOnly;
    }
    // The journal proves the file the run's to a later run's clean-up, if
    // this one cannot remove it (SIGKILL); one listed without a time of
    // making is only named by it.
    if (mine && runJournals.listMade) runJournals.listMade(path, made);
    return listed;
}

}  // namespace

bool addSignalCleanupFile(const std::string& path, int fd) { return listMadeFile(path, fd) == 0; }

bool holdSignalCleanupFile(const std::string& path, int fd, IoStatus& st)
{
    const int code = listMadeFile(path, fd);
    if (code > 0) st = ioStatusFromErrno(code);
    return code <= 0;
}

void addSignalCleanupName(const std::string& path)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return;
    listFile(path, *folder, leafName(path), -1, false, false);
    if (runJournals.listNamed) runJournals.listNamed(path);
}

void addSignalCleanupJournal(const RunFolder& folder, const std::string& leaf, int fd, const std::string& shown,
                             bool proves)
{
    listFile(shown, folder, leaf, fd, false, true, {}, false, true, proves);
}

void forgetSignalCleanupJournal(const RunFolder& folder, const std::string& leaf)
{
    (void)unlistFile(std::string(), &folder, leaf);
}

void forgetSignalCleanupFile(const std::string& path)
{
    if (path.empty()) return;
    if (unlistFile(path, folderOfFile(path), leafName(path)) && runJournals.giveUp)
        (void)runJournals.giveUp(path);
}

void forgetSignalCleanupFilesIn(const RunFolder& folder)
{
    std::vector<std::string> there;
    forEachSlot([&](const Slot& f) {
        if (f.used && f.dirDev == folder.dev && f.dirIno == folder.ino) there.push_back(f.given);
    });
    for (const std::string& path : there) forgetSignalCleanupFile(path);
}

namespace {

// Whether the leaf of a file listed for naming only is still a regular
// file of this user's with the device and inode it was listed with: all
// that can be read of it (unlisted: false).
bool leafHasListedInode(const Slot& f, int& why)
{
    struct statx sx {};
    if (statxOf(f.dirFd, f.leaf.data(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_TYPE | STATX_UID, sx) != 0) {
        why = errno;
        return false;
    }
    const FileId now = fileIdOf(sx);
    return S_ISREG(sx.stx_mode) && sx.stx_uid == ::geteuid() && now.dev == f.id.dev && now.ino == f.id.ino;
}

}  // namespace

HeldLeaf heldLeaf(const std::string& path, int* why)
{
    const Slot* f = slotOf(path);
    if (f == nullptr) return HeldLeaf::unlisted;
    // Found so before: the run's verdict stands, whatever a look would
    // find now.
    int code = f->known ? f->untold : 0;
    if (code != 0) {
        if (why != nullptr) *why = code;
        return HeldLeaf::cannotTell;
    }
    if (f->known && namingOnly(*f) && f->id.ino != 0) {
        if (leafHasListedInode(*f, code)) return HeldLeaf::inodeOnly;
        if (code == 0) return HeldLeaf::other;
        if (code == ENOENT) return HeldLeaf::gone;
        noteCannotTell(path, code);
        if (why != nullptr) *why = code;
        return HeldLeaf::cannotTell;
    }
    if (!f->known || (f->heldFd < 0 && f->id.birth == 0)) return HeldLeaf::unheld;
    const auto cannotTell = [&] {
        if (code == 0) code = EIO;
        noteCannotTell(path, code);
        if (why != nullptr) *why = code;
        return HeldLeaf::cannotTell;
    };
    switch (leafIsListed(*f, code)) {
    case Proof::same: return HeldLeaf::same;
    case Proof::unread: return cannotTell();
    case Proof::notSame: break;
    }
    // Not the file listed: another file at the leaf, or none.
    struct stat sb {};
    if (::fstatat(f->dirFd, f->leaf.data(), &sb, AT_SYMLINK_NOFOLLOW) == 0) return HeldLeaf::other;
    if (errno == ENOENT) return HeldLeaf::gone;
    code = errno;
    return cannotTell();
}

ListedDescriptor::ListedDescriptor(const std::string& path)
{
    const Slot* f = slotOf(path);
    if (f == nullptr || !f->known) return;
    if (f->heldFd >= 0 || f->id.ino == 0) {
        fd_ = f->heldFd;
        return;
    }
    // Listed by its identity: a descriptor of the leaf, kept only where it
    // is the very file listed (for naming only: this user's regular file of
    // the device and inode listed, all that can be read of it).
    const int fd = ::openat(f->dirFd, f->leaf.data(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    FileId now;
    if (fd >= 0 && descriptorIdentity(fd, now, f->id.birth == 0) && now == f->id) {
        fd_ = fd;
        owned_ = true;
    } else if (fd >= 0) {
        (void)::close(fd);
    }
}

ListedDescriptor::~ListedDescriptor()
{
    if (owned_) (void)::close(fd_);
}

ListedDescriptor::ListedDescriptor(ListedDescriptor&& other) noexcept : fd_(other.fd_), owned_(other.owned_)
{
    other.owned_ = false;
}

bool listedIdentity(const std::string& path, FileId& id)
{
    const Slot* f = slotOf(path);
    if (f == nullptr || !f->known) return false;
    if (f->heldFd >= 0) return descriptorIdentity(f->heldFd, id);
    if (f->id.ino == 0) return false;
    id = f->id;
    return true;
}

std::string cannotTellLine(const std::string& path, int code)
{
    return " (The file '" + path + "' is left as it is: this run cannot tell whether it is still the file it made "
           "there (" + std::generic_category().message(code) + ").)";
}

std::string leftUnremovedLine(const std::string& path, const std::string& words)
{
    return " (The file '" + path + "' could not be removed (" + words + "): it is left for you to remove.)";
}

namespace {

// The files the run has found it cannot tell (by their keys): the
// system's error, and whether their lines have been said.
struct Untold {
    int code = 0;
    bool said = false;
};

std::map<std::string, Untold>& untoldFiles()
{
    static std::map<std::string, Untold> untold;
    return untold;
}

const bool kUntoldReset = registerReset([] { untoldFiles().clear(); });

}  // namespace

void noteCannotTell(const std::string& path, int code, bool said)
{
    if (path.empty()) return;
    Untold& u = untoldFiles()[fileKey(path)];
    if (u.code == 0) u.code = code != 0 ? code : EIO;
    u.said = u.said || said;
    // The handler takes the verdict too.
    CleanupSignalsBlocked blocked;
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    forEachSlot([&](Slot& f) {
        if (slotIs(f, path, folder, leaf) && f.untold == 0) f.untold = u.code;
    });
}

int cannotTellNoted(const std::string& path)
{
    if (untoldFiles().empty() || path.empty()) return 0;
    const auto it = untoldFiles().find(fileKey(path));
    return it == untoldFiles().end() ? 0 : it->second.code;
}

void forgetCannotTell(const std::string& path)
{
    if (!untoldFiles().empty() && !path.empty()) untoldFiles().erase(fileKey(path));
}

bool cannotTellUnsaid(const std::string& path)
{
    const auto it = path.empty() ? untoldFiles().end() : untoldFiles().find(fileKey(path));
    if (it == untoldFiles().end() || it->second.said) return false;
    it->second.said = true;
    return true;
}

void tellCannotTell(const std::string& path, int code)
{
    noteCannotTell(path, code);
    if (cannotTellUnsaid(path)) zvtowe("t", 0, "x", cannotTellLine(path, cannotTellNoted(path)));
}

ListedRemoval removeSignalCleanupFile(const std::string& path)
{
    const Slot* f = slotOf(path);
    if (f == nullptr) return ListedRemoval::left;
    ListedRemoval done = ListedRemoval::left;
    const auto unlinked = [&] {
        if (::unlinkat(f->dirFd, f->leaf.data(), 0) == 0) return ListedRemoval::removed;
        if (errno == ENOENT) return ListedRemoval::gone;
        // Refused (an immutable file, a folder turned read-only, a sick
        // disk): named, so that no line says it went.
        zvtowe("t", 0, "x", leftUnremovedLine(path, std::generic_category().message(errno)));
        return ListedRemoval::left;
    };
    if (f->dirFd >= 0 && !f->known) {
        done = unlinked();
    } else if (f->dirFd >= 0) {
        int why = 0;
        switch (heldLeaf(path, &why)) {
        case HeldLeaf::same: done = unlinked(); break;
        case HeldLeaf::gone: done = ListedRemoval::gone; break;
        case HeldLeaf::other: zvtowe("t", 0, "x", otherFileAtNameLine(path)); break;
        case HeldLeaf::cannotTell: tellCannotTell(path, why); break;
        case HeldLeaf::unheld:
            if (struct stat sb {}; ::fstatat(f->dirFd, f->leaf.data(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
                done = ListedRemoval::gone;
                break;
            }
            [[fallthrough]];
        case HeldLeaf::inodeOnly:
            zvtowe("t", 0, "x", " (The file '" + path +
                                    "' is left for you to remove: this run could not keep it open to prove it its "
                                    "own.)");
            break;
        case HeldLeaf::unlisted: break;
        }
    }
    forgetSignalCleanupFile(path);
    return done;
}

void removeUnopenedWorkFile(const std::string& path)
{
    if (isSignalCleanupFile(path)) {
        (void)removeSignalCleanupFile(path);
        return;
    }
    if (struct stat sb {}; !path.empty() && ::lstat(path.c_str(), &sb) == 0)
        zvtowe("t", 0, "x", " (The file '" + path + "' is left for you to remove: this run could not open it to delete it.)");
}

void keepAtSignal(const std::string& path)
{
    if (!path.empty()) (void)unlistFile(path, folderOfFile(path), leafName(path));
}

void forgetSignalCleanupFiles()
{
    {
        CleanupSignalsBlocked blocked;
        forEachSlot([](Slot& f) {
            f.used = false;
            dropHeld(f);
        });
    }
    // What the run keeps is kept: no later clean-up may remove it.
    if (runJournals.end) runJournals.end();
}

void installSignalCleanupJournals(const SignalCleanupJournals& journals) { runJournals = journals; }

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

namespace {

// A text of the handler's line in its fixed storage, cut where too long;
// written with the signals blocked, so the handler reads it whole.
void setNote(std::array<char, kNote>& storage, std::string_view text)
{
    CleanupSignalsBlocked blocked;
    const std::size_t length = std::min(text.size(), kNote - 1);
    if (length > 0) std::memcpy(storage.data(), text.data(), length);
    storage[length] = '\0';
}

}  // namespace

void setSignalKeptFiles(std::string_view note) { setNote(lists().kept, note); }

void setSignalStopNote(std::string_view note) { setNote(lists().note, note); }

std::vector<std::string> signalCleanupFiles()
{
    std::vector<std::string> out;
    forEachSlot([&](const Slot& f) {
        if (f.used) out.push_back(f.given);
    });
    return out;
}

int signalCleanupFileCount()
{
    int n = 0;
    forEachSlot([&](const Slot& f) { n += f.used ? 1 : 0; });
    return n;
}

bool isSignalCleanupFile(const std::string& path) { return slotOf(path) != nullptr; }

}  // namespace services
