#include "services/leftovers.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/linewriter.hpp"
#include "services/runfolder.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"

namespace services {
namespace {

// A file a journal lists: its line, and the identity the line gives.
struct Listed {
    std::string line;
    JournalEntry id;
};

// The run's journals, by folder: the descriptor (-1: none can be kept
// there), the folder held it is in and its name there, its own identity
// (from its descriptor), and the files it lists now (name in the folder,
// its "+" line).
struct Journal {
    int fd = -1;
    const RunFolder* folder = nullptr;
    std::string leaf;
    std::string path;                // as the lines name it, and the tests
    std::string given;               // the folder as the run first named it
    FileId own;
    std::map<std::string, Listed> listed;
    std::set<std::string> givenUp;   // listed still, though the run gave them up
    std::string setLines;            // the rename sets begun (beginRenameSet), for a journal made in its place
    bool keepsSet = false;           // a set of the run broken after its first rename: the journal stays, to tell it
    bool cut = false;                // a line was cut short by a failed write
    int unkept = 0;                  // why none can be kept there (0: none on purpose, or kept)
    bool unlocked = false;           // none, since no lock can be had there (no locks, or flock refused)
    // On the disk: every line but "- name" ones flushed since it was
    // written, and its name in its folder; after a flush that failed what
    // the disk holds is not known, whatever later flushes do.
    bool flushed = false;
    bool nameFlushed = false;
    int flushFailed = 0;             // the error of the flush that failed
    bool flushTold = false;          // the run has warned of that failure (once)
};

// A directory or file by device and inode: a folder swept, a file told
// of, once whatever name led to it.
using Identity = std::pair<unsigned long long, unsigned long long>;

// A journal's key: the folder held (one entry a folder while it exists).
const RunFolder* journalKey(const RunFolder& f) { return &f; }

// A descriptor of this file's own, closed when it goes out of scope (-1:
// none); moved with what holds it.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int descriptor) : fd_(descriptor) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }
    [[nodiscard]] int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) (void)::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A file of a rename set (beginRenameSet): the identity of its temporary
// and of what its final name held when the set began (0: nothing), and
// both names, leaves of the folder of its part.
struct SetFile {
    JournalEntry temp;
    JournalEntry prior;
    std::string tempLeaf;
    std::string finalLeaf;
};
// The set's files in one folder, and the run locks its run held there.
struct SetPart {
    std::string path;   // another part's folder, as the kernel named it ("" for the journal's own)
    std::vector<SetFile> files;
    std::vector<std::string> locks;
};
// A rename set as one folder's journal records it: its own part first,
// then those of the set's other folders; the token every part of the set
// carries; how many files the set had here and in all.
struct RenameSet {
    std::vector<SetPart> parts{1};
    std::string token;
    std::size_t here = 0;
    std::size_t total = 0;
    bool broken = false;   // its run ended among its renames ("B" line), not stopped there
};

// A dead run's journal that names a mixture of its set: held locked by
// this run until its end, which removes it once no final name holds that
// run's new file any more (a complete run has replaced them).
struct HeldMixture {
    OwnedFd fd;
    int dirFd = -1;            // the folder held
    std::string folder;        // as the run names it
    std::string name;
    JournalEntry id;
    RenameSet set;
};

struct JournalState {
    bool enabled = false;
    bool servant = false;            // keeps journals, clears no folder
    std::map<const RunFolder*, Journal> byFolder;
    std::set<Identity> swept;        // folders cleaned up by this run
    std::set<Identity> examined;     // other runs' journals read by its clean-ups
    std::set<Identity> toldUnproven; // folders said to tell no time of making
    std::set<std::string> toldSets;  // rename sets named (by their token, or their journal's identity)
    std::vector<HeldMixture> mixtures;
    std::set<Identity> told;         // files the run has said it leaves
    std::set<std::string> toldAtRisk;  // files said to go with the next run (leafKey)
    std::set<std::string> toldUnlisted; // files said to be listed in no journal (leafKey)
    std::set<std::string> toldUnreached; // folders the run could not hold (as named)
    // Journals made that could not write their own line, nor be removed
    // then: removed at the run's end where they can be.
    std::vector<Journal> spoiled;
};

JournalState& journals()
{
    static JournalState j;
    return j;
}

// The run's journal of the folder, where it keeps one there (null: none,
// or none can be kept).
Journal* keptJournal(const RunFolder& folder)
{
    auto& byFolder = journals().byFolder;
    const auto it = byFolder.find(journalKey(folder));
    return it == byFolder.end() || it->second.fd < 0 ? nullptr : &it->second;
}

// A journal's write or removal through the fault seam.  Removed through
// the folder held, and only while its name still leads to the journal
// itself: a file put at its name (a copy, in a folder put back where the
// run's was moved from) is not the run's; its own is gone from its name
// then, and nothing of the run's is left to remove.
int unlinkJournal(const Journal& j)
{
    if (const int fault = ioFault(IoOp::Journal); fault != 0) return fault;
    const int code = unlinkLeafIfSame(j.folder->fd, j.leaf, j.own);
    // ENOENT: gone from its name already (its folder removed with it).
    return code == ESTALE || code == ENOENT ? 0 : code;
}

std::string systemText(int code) { return std::generic_category().message(code); }

// A file of the run as the lines name it: by its name in the run's own
// folder, otherwise in full, in the folder where the kernel has it now.
std::string shownPath(const RunFolder& folder, const std::string& given, const std::string& leaf)
{
    if (heldFolder(".") == &folder) return leaf;
    return (std::filesystem::path(folderShownName(folder, given)) / leaf).string();
}

bool stillListedFile(const RunFolder& folder, const std::string& leaf, const JournalEntry& listed);
int flushJournal(Journal& j);

// What the run's end says of a journal that could not be removed, and of
// the files it still lists that are still there (each said once a run).
void tellJournalStays(Journal& j, int code)
{
    std::vector<std::string> atRisk;
    for (const auto& [leaf, listed] : j.listed)
        if (stillListedFile(*j.folder, leaf, listed.id)) atRisk.push_back(leaf);
    const std::string journal = shownPath(*j.folder, j.given, j.leaf);
    // What the next run reads is what the disk holds: "may" where the
    // journal could not be flushed there.
    const bool onDisk = flushJournal(j) == 0;
    const std::string removes = onDisk ? "removes" : "may remove";
    zvtowe("t", 0, "x", " (This run's journal '" + journal + "' cannot be removed (" + systemText(code) +
                            (atRisk.empty() ? "); it lists none of the run's files, and a later run in this folder " +
                                                  removes + " it.)"
                                            : "); the next run in this folder " + removes +
                                                  " the files it still lists.)"));
    for (const std::string& leaf : atRisk) {
        if (!journals().toldAtRisk.insert(leafKey(*j.folder, leaf)).second) continue;
        zvtowe("t", 0, "x", " (The file '" + shownPath(*j.folder, j.given, leaf) +
                                "' is left, and this run's journal still lists it: the next run in this folder " +
                                removes + " it.)");
    }
}

// Ends the journals: each removed (`remove`), its lock given up.  `tell`:
// the run's end, whose lines say what a journal that stays means.
void closeJournals(bool remove, bool tell)
{
    for (const Journal& spoiled : journals().spoiled) {
        const int code = remove ? unlinkJournal(spoiled) : 0;
        if (tell && code != 0)
            zvtowe("t", 0, "x", " (This run's journal '" + shownPath(*spoiled.folder, spoiled.given, spoiled.leaf) +
                                    "' cannot be removed (" + systemText(code) +
                                    "); it lists none of the run's files, and it is left as it is.)");
        forgetSignalCleanupJournal(*spoiled.folder, spoiled.leaf);
        (void)::close(spoiled.fd);
    }
    journals().spoiled.clear();
    for (auto& [folder, j] : journals().byFolder) {
        if (j.fd < 0) continue;
        if (remove && j.keepsSet && tell) {
            // The run's set broke after its first rename: the journal tells
            // the next runs which names hold its new files.
            zvtowe("t", 0, "x", " (This run's journal '" + shownPath(*j.folder, j.given, j.leaf) +
                                    "' stays: it tells the next run in its folder which names hold this run's new "
                                    "files, until a complete run replaces them.)");
        } else if (remove) {
            const int code = unlinkJournal(j);
            if (tell && code != 0) {
                tellJournalStays(j, code);
            } else if (tell) {
                // Said earlier to go with the next run: kept after all.
                for (const std::string& leaf : j.givenUp) {
                    if (journals().toldAtRisk.count(leafKey(*j.folder, leaf)) == 0) continue;
                    zvtowe("t", 0, "x", " (The file '" + shownPath(*j.folder, j.given, leaf) +
                                            "' is kept after all: this run could remove its journal in the end.)");
                }
            }
        }
        forgetSignalCleanupJournal(*j.folder, j.leaf);
        (void)::close(j.fd);
    }
    journals().byFolder.clear();
}

const bool kJournalsReset = registerReset([] {
    closeJournals(true, false);
    journals() = JournalState{};
});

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

int lockRetrying(int fd, int how)
{
    int rc = 0;
    while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return rc;
}

// Appends one whole line (one write: O_APPEND keeps the lines of the
// journal whole); the error when it could not be written whole (0: it
// was).  After a line cut short the next one starts on a line of its own,
// so that the piece joins nothing (a reader passes a line it cannot read).
int appendLine(Journal& j, const std::string& whole)
{
    const std::string line = j.cut ? "\n" + whole : whole;
    if (const int fault = ioFault(IoOp::Journal); fault != 0) return fault;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(j.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            if (left < line.size()) j.cut = true;
            return code;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    j.cut = false;
    // A "- name" line left off the disk leaves the file listed: the claims
    // made from the flush stand.
    if (!whole.starts_with("- ")) j.flushed = false;
    return 0;
}

// Flushes the journal's lines to the disk (its descriptor, and its folder
// for its name, each a flush the fault seam counts), where lines were
// written since; the error where it cannot be (0: it is on the disk).
int flushJournal(Journal& j)
{
    if (j.fd < 0 || j.flushFailed != 0 || j.flushed) return j.flushFailed;
    int code = ioFault(IoOp::Sync);
    if (code == 0 && ::fsync(j.fd) != 0) code = errno;
    if (code == 0 && !j.nameFlushed) {
        // The folder held, the one the journal was made in.
        code = flushFolder(*j.folder);
        j.nameFlushed = code == 0;
    }
    j.flushFailed = code;
    j.flushed = code == 0;
    return code;
}

std::string identityText(const JournalEntry& id)
{
    return std::to_string(id.dev) + " " + std::to_string(id.ino) + " " + std::to_string(id.birth);
}

// A file's line in a journal: "+ device inode birth name".
std::string listedLine(const JournalEntry& id, const std::string& leaf) { return "+ " + identityText(id) + " " + leaf + "\n"; }

// The run's journal of a folder held, made at the first file it lists
// there (through the folder's descriptor); null where none can be kept (a
// folder that refuses it, no locks there, no line can be written there:
// `unkept` says why).  Its first line, written under its lock before
// anything else, is its own identity, from its descriptor: what proves it
// a run's journal to a later run's clean-up.  `given`: the folder as the
// run names it.
Journal* journalOf(const RunFolder& folder, const std::string& given)
{
    auto& j = journals();
    const RunFolder* const key = journalKey(folder);
    if (const auto it = j.byFolder.find(key); it != j.byFolder.end())
        return it->second.fd < 0 ? nullptr : &it->second;
    Journal made;
    made.folder = &folder;
    made.given = given;
    const std::string stem = std::string(kJournalPrefix) + std::to_string(::getpid()) + "-";
    constexpr int kTries = 3;   // journals made and not kept, before the folder keeps none
    int tries = 0;
    for (int n = 1; n <= 999 && made.fd < 0 && tries < kTries; ++n) {
        const std::string leaf = stem + std::to_string(n) + std::string(kJournalSuffix);
        const int fd =
            ::openat(folder.fd, leaf.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            made.unkept = errno;
            if (errno == EEXIST) continue;
            break;
        }
        if (lockRetrying(fd, LOCK_EX) != 0) {
            // Unlocked it would prove nothing: the files stay unlisted.
            made.unkept = errno;
            made.unlocked = fileSystemHasNoLocks(errno) || lockCallRefused(errno);
            (void)::unlinkat(folder.fd, leaf.c_str(), 0);
            (void)::close(fd);
            break;
        }
        // The name still leads to the file held: a clean-up that found it
        // before its lock may have removed it, or moved it aside (and been
        // killed there), and another file may have its name since.
        JournalEntry held;
        JournalEntry named;
        if (!descriptorIdentity(fd, held)) {
            made.unkept = errno;
            (void)::unlinkat(folder.fd, leaf.c_str(), 0);
            (void)::close(fd);
            break;
        }
        if (!leafIdentity(folder.fd, leaf, named) || held != named) {
            (void)::close(fd);
            made.unkept = EEXIST;
            ++tries;
            --n;
            continue;
        }
        Journal fresh;
        fresh.fd = fd;
        fresh.folder = &folder;
        fresh.leaf = leaf;
        fresh.given = given;
        fresh.own = held;
        fresh.path = (std::filesystem::path(folderShownName(folder, given)) / leaf).string();
        // A signal that ends the run removes the journal with the files.
        addSignalCleanupJournal(folder, leaf, fd, fresh.path);
        if (const int code = appendLine(fresh, journalOwnLine(held)); code != 0) {
            // Without its own line it proves nothing: it goes, and another
            // is made in its place.
            made.unkept = code;
            ++tries;
            if (unlinkJournal(fresh) == 0) {
                forgetSignalCleanupJournal(folder, leaf);
                (void)::close(fd);
                --n;
                continue;
            }
            // It stays (removed at the run's end if it can be then), and
            // no other is tried: the folder refuses its journals' lines.
            j.spoiled.push_back(std::move(fresh));
            break;
        }
        made = std::move(fresh);
    }
    const auto [it, inserted] = j.byFolder.emplace(key, std::move(made));
    if (it->second.fd < 0 && it->second.unkept == 0) it->second.unkept = EIO;
    return it->second.fd < 0 ? nullptr : &it->second;
}

// Why no journal is kept in the folder; 0 where one is, or none on purpose.
int unkeptIn(const RunFolder& folder)
{
    const auto& byFolder = journals().byFolder;
    const auto it = byFolder.find(journalKey(folder));
    return it == byFolder.end() || it->second.fd >= 0 ? 0 : it->second.unkept;
}

// A file of the run that no journal lists: a kill would leave it, and no
// later run could prove it a dead run's.  Said once a file.
void tellUnlisted(const RunFolder& folder, const std::string& given, const std::string& leaf, int code)
{
    // No lock to be had there: none of the run's files there can be
    // listed, and the folder is said once for all of them.
    const auto& byFolder = journals().byFolder;
    if (const auto it = byFolder.find(journalKey(folder)); it != byFolder.end() && it->second.unlocked) {
        if (!journals().toldUnlisted.insert(leafKey(folder, "")).second) return;
        const std::string why = fileSystemHasNoLocks(code) ? "its file system has no locks (" + systemText(code) + ")"
                                                           : lockFailureText(code);
        zvtowe("t", 0, "x", " (This run keeps no journal in the folder '" + folderShownName(folder, given) + "': " +
                                why + ", so should it be killed, the files it makes there are left for you to "
                                      "remove.)");
        return;
    }
    if (!journals().toldUnlisted.insert(leafKey(folder, leaf)).second) return;
    zvtowe("t", 0, "x", " (The file '" + shownPath(folder, given, leaf) +
                            "' cannot be listed in this run's journal (" + systemText(code) +
                            "): should the run be killed, it is left for you to remove.)");
}

// A folder of the run's files that it could not open and hold (no
// descriptor left, say): none of its files can be listed, and a kill would
// leave them all.  Said once a folder.
void tellUnreached(const std::string& folder, int code)
{
    if (!journals().toldUnreached.insert(folder).second) return;
    zvtowe("t", 0, "x", " (The files this run makes in the folder '" + folder + "' cannot be listed in its journal (" +
                            systemText(code) + "): should the run be killed, they are left for you to remove.)");
}

// A line that could not be written (a "+ name" line, or a "- name" line
// of a file given up): the journal is removed and a new one lists the
// files the run still claims there (one that cannot be listed again is
// named, as a kill would leave it).  False when the journal cannot be
// removed: it lists what it listed.
bool replaceJournal(const RunFolder& folder)
{
    Journal* kept = keptJournal(folder);
    if (kept == nullptr || unlinkJournal(*kept) != 0) return false;
    Journal old = std::move(*kept);
    journals().byFolder.erase(journalKey(folder));
    forgetSignalCleanupJournal(folder, old.leaf);
    (void)::close(old.fd);
    for (const std::string& leaf : old.givenUp) old.listed.erase(leaf);
    if (old.listed.empty()) return true;
    Journal* fresh = journalOf(folder, old.given);
    for (const auto& [leaf, listed] : old.listed) {
        const int code = fresh != nullptr ? appendLine(*fresh, listed.line) : unkeptIn(folder) != 0 ? unkeptIn(folder) : EIO;
        if (code == 0) fresh->listed[leaf] = listed;
        else tellUnlisted(folder, old.given, leaf, code);
    }
    // A rename set begun goes with them: a kill among its renames is
    // finished, or named, from the new one.
    if (fresh != nullptr && !old.setLines.empty() && appendLine(*fresh, old.setLines) == 0) fresh->setLines = old.setLines;
    return true;
}

// Whether the leaf of the folder held still is the file listed.
bool stillListedFile(const RunFolder& folder, const std::string& leaf, const JournalEntry& listed)
{
    JournalEntry now;
    return leafIdentity(folder.fd, leaf, now) && now == listed;
}

// The head of a journal-form file: as much as its own line can take ("= "
// and three numbers of up to 20 digits), the end of the line included.
std::string readHead(int fd)
{
    constexpr std::size_t kOwnLineMost = 2 + 3 * 20 + 2 + 1;
    std::string text(kOwnLineMost, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (text.find('\n') < got) break;
    }
    text.resize(got);
    return text;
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

// The name a removal moves a file aside to: a name of this run's own,
// which nothing of another run or of the user's has (the process number
// makes it so among the runs of one PID namespace; a name taken anyway is
// passed over, since the move never replaces).
constexpr std::string_view kAsidePrefix = "zvdel";
constexpr std::string_view kServantAsidePrefix = "servant-zvdel";

std::string nextAsideName(int dirFd, AsideProof proof)
{
    static unsigned long long counter = 0;
    const std::string_view prefix = proof == AsideProof::journal ? kAsidePrefix : kServantAsidePrefix;
    for (;;) {
        std::string name = std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        struct stat sb {};
        if (::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return name;
    }
}

// The aside name listed in this run's journal of the folder open on
// `dirFd`, with the identity of the file the run moves there: should the
// run die before the file is gone, the next run in the folder proves it
// and removes it.
bool listAside(int dirFd, const std::string& folder, const std::string& leaf, const JournalEntry& id, bool onDisk)
{
    const RunFolder* held = heldFolderOf(dirFd);
    Journal* j = held == nullptr ? nullptr : journalOf(*held, folder.empty() ? std::string(".") : folder);
    if (j == nullptr) return false;
    const std::string line = listedLine(id, leaf);
    if (appendLine(*j, line) != 0) return false;
    j->listed[leaf] = Listed{line, id};
    // A file of a rename set moved aside is a whole new file that a later
    // run can still give its name after a machine stop: the line that
    // proves it this run's is on the disk first.
    if (onDisk) (void)flushJournal(*j);
    return true;
}

bool unlistIn(const RunFolder& folder, const std::string& leaf);

void unlistAside(int dirFd, const std::string& leaf)
{
    if (const RunFolder* held = heldFolderOf(dirFd)) (void)unlistIn(*held, leaf);
}

// Whether the file of the name is the one listed (its inode and time of
// making on the device `listed` gives: the one its journal is on), and
// its descriptor then (read-only, not through a final link).
int openIfListed(int dirFd, const std::string& name, const JournalEntry& listed, struct stat& sb, Removal& why,
                 int& code)
{
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        code = errno;
        // Gone, or a symbolic link (ELOOP) or another kind of file now.
        why = code == ENOENT || code == ELOOP || code == ENXIO ? Removal::changed : Removal::failed;
        return -1;
    }
    JournalEntry id;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || !descriptorIdentity(fd, id) ||
        !sameFileInFolder(listed, id, listed.dev)) {
        (void)::close(fd);
        why = Removal::changed;
        return -1;
    }
    return fd;
}

// A folder as the lines name it: in full, where the kernel has it,
// without a trailing "/".
std::string shownFolder(const std::string& folder)
{
    std::error_code ec;
    const std::string given = std::filesystem::absolute(folder, ec).string();
    const RunFolder* held = heldFolder(folder);
    std::string abs = held != nullptr ? folderShownName(*held, given) : ec ? folder : given;
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    return abs;
}

// A symbolic link at a name of a run's file (a journal's, a staged
// temporary's): no run's file, and it stays; said once.
void tellLink(int dirFd, const std::string& name, const std::string& path)
{
    struct stat sb {};
    if (::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(sb.st_mode)) return;
    if (!journals().told.insert({sb.st_dev, sb.st_ino}).second) return;
    zvtowe("t", 0, "x", " (The link '" + path + "' has the name of a run's file; it is no run's, and it is left as it is.)");
}

void tellNotRemoved(const std::string& path, const struct stat& sb)
{
    if (!journals().told.insert({sb.st_dev, sb.st_ino}).second) return;
    zvtowe("t", 0, "x", " (The file '" + path + "' looks like an unfinished run's file; this run does not remove it as one.)");
}

void tellLeft(const std::string& path, const struct stat& sb)
{
    if (!journals().told.insert({sb.st_dev, sb.st_ino}).second) return;
    zvtowe("t", 0, "x", " (The file '" + path + "' looks like an unfinished run's file; it is left as it is.)");
}

}  // namespace

namespace {

// The identity at the head of a journal line's text, "device inode birth"
// as identityText writes it: the text after it, or none where the text
// does not begin so.
std::optional<std::string_view> afterIdentity(std::string_view text, JournalEntry& e)
{
    const char* p = text.data();
    const char* const stop = p + text.size();
    bool first = true;
    for (unsigned long long* field : {&e.dev, &e.ino, &e.birth}) {
        if (!first) {
            if (p == stop || *p != ' ') return std::nullopt;
            ++p;
        }
        first = false;
        const auto r = std::from_chars(p, stop, *field);
        if (r.ec != std::errc{}) return std::nullopt;
        p = r.ptr;
    }
    return std::string_view(p, static_cast<std::size_t>(stop - p));
}

// Each whole line of a journal's text with a kind and its text ("+ ...":
// '+' and "..."); a line without its end was cut by the end of its run
// and is not read, nor one without the kind's form.
template <typename Line>
void forEachJournalLine(std::string_view text, Line&& take)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 3 || line[1] != ' ') continue;
        take(line[0], line.substr(2));
    }
}

}  // namespace

namespace {

// The files a journal's lines list, taken into `files` (a reader of a
// journal as it grows takes each new piece so).
void takeJournalLines(std::string_view text, std::map<std::string, JournalEntry>& files)
{
    forEachJournalLine(text, [&](char what, std::string_view line) {
        if (what == '-') {
            if (isJournalFileName(line)) files.erase(std::string(line));
            return;
        }
        if (what != '+') return;
        JournalEntry e;
        const std::optional<std::string_view> rest = afterIdentity(line, e);
        if (!rest || rest->empty() || rest->front() != ' ') return;
        const std::string_view name = rest->substr(1);
        if (!isJournalFileName(name)) return;
        files[std::string(name)] = e;
    });
}

}  // namespace

std::map<std::string, JournalEntry> readJournal(std::string_view text)
{
    std::map<std::string, JournalEntry> files;
    takeJournalLines(text, files);
    return files;
}

bool readJournalOwnLine(std::string_view text, JournalEntry& own)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || end < 2 || text[0] != '=' || text[1] != ' ') return false;
    JournalEntry e;
    const std::optional<std::string_view> rest = afterIdentity(text.substr(2, end - 2), e);
    if (!rest || !rest->empty()) return false;
    own = e;
    return true;
}

std::string journalOwnLine(const JournalEntry& own) { return "= " + identityText(own) + "\n"; }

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

void keepJournalsAsServant()
{
    journals().enabled = true;
    journals().servant = true;
}

bool runJournalStarted() { return journals().enabled; }

namespace {

// The file listed in the run's journal of the held folder (named `given`
// by the run), with the identity the run holds for it.
void listIn(const RunFolder& folder, const std::string& given, const std::string& leaf, const JournalEntry& id)
{
    if (!isJournalFileName(leaf) || leaf.find('\n') != std::string::npos) return;
    Journal* j = journalOf(folder, given);
    if (j == nullptr) {
        if (const int code = unkeptIn(folder); code != 0) tellUnlisted(folder, given, leaf, code);
        return;
    }
    const std::string line = listedLine(id, leaf);
    const int code = appendLine(*j, line);
    const auto prior = j->listed.find(leaf);
    const std::optional<Listed> before = prior == j->listed.end() ? std::nullopt : std::optional<Listed>(prior->second);
    const bool wasGivenUp = j->givenUp.erase(leaf) != 0;
    j->listed[leaf] = Listed{line, id};
    if (code == 0) return ioListed(leaf);
    // A line that could not be written lists nothing: the file is listed
    // again in a new journal, with the others there.
    if (replaceJournal(folder)) return;
    // The journal lists what it listed before.
    Journal& kept = journals().byFolder.at(journalKey(folder));
    if (before) kept.listed[leaf] = *before;
    else kept.listed.erase(leaf);
    if (wasGivenUp) kept.givenUp.insert(leaf);
    tellUnlisted(folder, given, leaf, code);
}

bool unlistIn(const RunFolder& folder, const std::string& leaf)
{
    Journal* kept = keptJournal(folder);
    if (kept == nullptr || kept->listed.count(leaf) == 0) return true;
    Journal& j = *kept;
    if (appendLine(j, "- " + leaf + "\n") == 0) {
        j.listed.erase(leaf);
        j.givenUp.erase(leaf);
        return true;
    }
    j.givenUp.insert(leaf);
    return replaceJournal(folder);
}

// The folder held of a file the run lists; null where the run keeps no
// journals, or the folder cannot be held (said, where a file may be there).
const RunFolder* folderToList(const std::string& path)
{
    if (!journals().enabled || path.empty()) return nullptr;
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr)
        if (const int code = errno; code != ENOENT) tellUnreached(folderText(path), code);
    return folder;
}

}  // namespace

void journalRunFile(const std::string& path, const JournalEntry& made)
{
    if (const RunFolder* folder = folderToList(path)) listIn(*folder, folderText(path), leafName(path), made);
}

void journalRunFile(const std::string& path)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return;
    const std::string leaf = leafName(path);
    struct stat sb {};
    JournalEntry id;
    if (::fstatat(folder->fd, leaf.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(sb.st_mode) ||
        sb.st_uid != ::geteuid() || !leafIdentity(folder->fd, leaf, id))
        return;
    listIn(*folder, folderText(path), leaf, id);
}

bool takeOverRunFile(const std::string& path)
{
    const RunFolder* folder = folderToList(path);
    if (folder == nullptr) return false;
    const std::string leaf = leafName(path);
    const OwnedFd fd(::openat(folder->fd, leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat sb {};
    if (fd.get() < 0 || ::fstat(fd.get(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) return false;
    // A clean-up that holds it (exclusively) is removing it, or has found
    // it listed: the lock waits for that.  Where the file system keeps no
    // locks no journal is kept either.
    (void)lockRetrying(fd.get(), LOCK_SH);
    JournalEntry held;
    JournalEntry named;
    if (!descriptorIdentity(fd.get(), held) || !leafIdentity(folder->fd, leaf, named) || held != named) return false;
    listIn(*folder, folderText(path), leaf, held);
    return true;
}

void keepRunJournalFor(const std::string& path)
{
    if (const RunFolder* folder = folderToList(path)) (void)journalOf(*folder, folderText(path));
}

bool unjournalRunFile(const std::string& path)
{
    if (journals().byFolder.empty() || path.empty()) return true;
    const RunFolder* folder = folderOfFile(path);
    return folder == nullptr || unlistIn(*folder, leafName(path));
}

bool runJournalStillLists(const std::string& path)
{
    auto& js = journals();
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr) return false;
    const auto it = js.byFolder.find(journalKey(*folder));
    const std::string leaf = leafName(path);
    if (it == js.byFolder.end() || it->second.givenUp.count(leaf) == 0) return false;
    // Listed as another file of the name (one the run made before under
    // it): a later run finds the name's file not the one listed.
    if (!stillListedFile(*folder, leaf, it->second.listed.at(leaf).id)) return false;
    js.toldAtRisk.insert(leafKey(*folder, leaf));
    return true;
}

bool removeOwnListedFile(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    Journal* j = folder == nullptr ? nullptr : keptJournal(*folder);
    const std::string leaf = leafName(path);
    if (j == nullptr || j->listed.count(leaf) == 0) return false;
    const JournalEntry listed = j->listed.at(leaf).id;
    const std::string given = folderText(path);
    const std::string shown = heldFolder(".") == folder ? std::string() : folderShownName(*folder, given);
    if (removeProvenFile(folder->fd, given, shown, leaf, listed, AsideProof::journal).what != Removal::removed)
        return false;
    (void)unjournalRunFile(path);
    return true;
}

namespace {
void settleHeldMixtures();
}  // namespace

void endRunJournals()
{
    settleHeldMixtures();
    closeJournals(true, true);
}

std::vector<std::string> beginRenameSet(const std::vector<RenameSetFile>& files)
{
    std::vector<std::string> failed;
    // The set's files by folder, in the order their folders first come.
    std::vector<std::pair<const RunFolder*, std::vector<const RenameSetFile*>>> byFolder;
    for (const RenameSetFile& f : files) {
        if (f.folder == nullptr) continue;
        auto it = std::find_if(byFolder.begin(), byFolder.end(), [&](const auto& p) { return p.first == f.folder; });
        if (it == byFolder.end()) it = byFolder.insert(byFolder.end(), {f.folder, {}});
        it->second.push_back(&f);
    }
    // One folder's part: its files, each with its temporary's identity
    // (from its descriptor) and what its final name holds now, and the
    // run locks that lie there (a run that finishes the set takes them).
    const auto part = [](const RunFolder& folder, const std::vector<const RenameSetFile*>& its, char kind,
                         std::string& lines) {
        std::size_t count = 0;
        for (const RenameSetFile* f : its) {
            JournalEntry temp;
            if (f->heldFd < 0 || !descriptorIdentity(f->heldFd, temp) || !isJournalFileName(f->temp) ||
                !isJournalFileName(f->finalName) || f->temp.find('\n') != std::string::npos ||
                f->finalName.find('\n') != std::string::npos)
                continue;
            JournalEntry prior;
            if (!leafIdentity(folder.fd, f->finalName, prior)) prior = JournalEntry{};
            lines += std::string(1, kind) + " " + identityText(temp) + " " + identityText(prior) + " " + f->temp + "/" +
                     f->finalName + "\n";
            ++count;
        }
        for (const std::string& lock : runLockLeavesIn(folder))
            if (isJournalFileName(lock) && lock.find('\n') == std::string::npos) lines += "L " + lock + "\n";
        return count;
    };
    // The token all parts carry: the identity of the set's first journal,
    // and the run's count of sets.
    static unsigned long long setsBegun = 0;
    std::string token;
    for (const auto& [folder, here] : byFolder)
        if (const Journal* j = keptJournal(*folder); j != nullptr && token.empty())
            token = std::to_string(j->own.dev) + "-" + std::to_string(j->own.ino) + "-" + std::to_string(j->own.birth) +
                    "-" + std::to_string(++setsBegun);
    for (const auto& [folder, here] : byFolder) {
        Journal* j = keptJournal(*folder);
        if (j == nullptr) continue;   // none kept there: the run has said so of its files
        std::string lines;
        const std::size_t count = part(*folder, here, '>', lines);
        // The set's other folders, each where the kernel has it now, with
        // its files: a run that finds the set begun in any folder of it
        // finishes, or names, the whole.
        for (const auto& [other, theirs] : byFolder) {
            if (other == folder) continue;
            const std::string path = folderShownName(*other, "");
            if (path.empty() || path.front() != '/' || path.find('\n') != std::string::npos) continue;
            lines += "F " + path + "\n";
            (void)part(*other, theirs, '<', lines);
        }
        lines += "T " + token + "\n";
        // One write: a reader takes the set whole, or none of it.
        lines += "* " + std::to_string(count) + " " + std::to_string(files.size()) + "\n";
        if (const int code = appendLine(*j, lines); code != 0)
            failed.push_back(shownPath(*j->folder, j->given, j->leaf) + "': " + systemText(code));
        else
            j->setLines += lines;
    }
    return failed;
}

void keepRenameSetJournals()
{
    // The journal says that the run ended among its renames, so that a
    // later run names the set as a failed run's, not as a stopped one's.
    // Should the line not reach the disk, the set is named all the same.
    constexpr std::string_view kBroken = "B broken\n";
    for (auto& [folder, j] : journals().byFolder) {
        if (j.fd < 0 || j.setLines.empty()) continue;
        j.keepsSet = true;
        if (appendLine(j, std::string(kBroken)) == 0) j.setLines += kBroken;
    }
}

std::vector<std::string> flushRunJournals()
{
    std::vector<std::string> failed;
    // A journal's failure is told once, however many rename points the
    // run comes to: what the disk holds is not known from then on.
    for (auto& [folder, j] : journals().byFolder)
        if (const int code = flushJournal(j); code != 0 && !j.flushTold) {
            j.flushTold = true;
            failed.push_back(shownPath(*j.folder, j.given, j.leaf) + "': " + systemText(code));
        }
    return failed;
}

bool runJournalOnDisk(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    Journal* j = folder == nullptr ? nullptr : keptJournal(*folder);
    return j != nullptr && flushJournal(*j) == 0;
}

void keepNoJournalIn(const std::string& folderName)
{
    const RunFolder* folder = heldFolder(folderName);
    if (folder == nullptr) return;
    auto& byFolder = journals().byFolder;
    const RunFolder* const key = journalKey(*folder);
    if (const auto it = byFolder.find(key); it != byFolder.end()) {
        if (it->second.fd >= 0) {
            (void)unlinkLeafIfSame(folder->fd, it->second.leaf, it->second.own);
            forgetSignalCleanupJournal(*folder, it->second.leaf);
            (void)::close(it->second.fd);
        }
        byFolder.erase(it);
    }
    // The entry without a descriptor: no journal is made there.
    Journal none;
    none.folder = folder;
    byFolder.emplace(key, std::move(none));
}

std::vector<std::string> runJournalFiles()
{
    std::vector<std::string> out;
    for (const auto& [folder, j] : journals().byFolder)
        if (j.fd >= 0) out.push_back(j.path);
    return out;
}

namespace {

// Each name in the folder open on `dirFd`, read now (through a
// descriptor of its own: a copy of `dirFd` would share its place in the
// listing); false where it cannot be listed.
template <typename Take>
bool forEachNameIn(int dirFd, Take&& take)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (d == nullptr) {
        if (listFd >= 0) (void)::close(listFd);
        return false;
    }
    while (const dirent* e = ::readdir(d)) take(std::string_view(e->d_name));
    ::closedir(d);
    return true;
}

// The journal names of the folder open on `dirFd`, read now, in order.
std::vector<std::string> journalNamesIn(int dirFd)
{
    std::vector<std::string> names;
    (void)forEachNameIn(dirFd, [&](std::string_view name) {
        if (isJournalName(name)) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the journal open on `fd` is one of this run's own.
bool isOwnJournal(int fd)
{
    JournalEntry id;
    if (!descriptorIdentity(fd, id)) return false;
    const auto& j = journals();
    for (const auto& [folder, kept] : j.byFolder)
        if (kept.fd >= 0 && kept.own == id) return true;
    for (const Journal& spoiled : j.spoiled)
        if (spoiled.own == id) return true;
    return false;
}

bool heldAsMixture(const Identity& key);

bool listedIn(const std::map<std::string, JournalEntry>& files, const JournalEntry& entry)
{
    // In one folder: the device is the folder's, whatever a line wrote.
    return std::any_of(files.begin(), files.end(),
                       [&](const auto& f) { return f.second.ino == entry.ino && f.second.birth == entry.birth; });
}

// Whether this run's own journal of the folder lists the file: this run
// has taken it over (a master its servant's versions), and it is its own.
bool listedByThisRun(int dirFd, const JournalEntry& entry)
{
    const RunFolder* held = heldFolderOf(dirFd);
    const Journal* j = held == nullptr ? nullptr : keptJournal(*held);
    if (j == nullptr) return false;
    return std::any_of(j->listed.begin(), j->listed.end(), [&](const auto& l) {
        return l.second.id.ino == entry.ino && l.second.id.birth == entry.birth;
    });
}

// removeProvenFile's way (below), also for a file to give a name
// (`renameTo`, only while that name holds `atTo`), and asking
// `claimedLive` once the file is locked whether a live run lists it.
RemovalOutcome moveProvenFile(int dirFd, const std::string& folder, const std::string& shown, const std::string& name,
                              const JournalEntry& listed, AsideProof proof, int heldFd, const std::string* renameTo,
                              const JournalEntry& atTo, const std::function<bool()>& claimedLive);

// ---- The clean-up of a folder, in three steps: what the folder holds now
// (readFolder), each begun rename set of a dead run finished or named in
// every folder it spans (settleRenameSets), and what is proven a dead
// run's removed (removeProvenListed). ----

// The one reader of a journal's rename sets (beginRenameSet writes them).
bool readSetFile(std::string_view line, SetFile& f)
{
    const auto rest = afterIdentity(line, f.temp);
    if (!rest || rest->empty() || rest->front() != ' ') return false;
    const auto names = afterIdentity(rest->substr(1), f.prior);
    if (!names || names->empty() || names->front() != ' ') return false;
    const std::string_view both = names->substr(1);
    const std::size_t slash = both.find('/');
    if (slash == std::string_view::npos) return false;
    f.tempLeaf = std::string(both.substr(0, slash));
    f.finalLeaf = std::string(both.substr(slash + 1));
    return isJournalFileName(f.tempLeaf) && isJournalFileName(f.finalLeaf);
}

std::vector<RenameSet> readRenameSets(std::string_view text)
{
    std::vector<RenameSet> sets;
    RenameSet open;
    forEachJournalLine(text, [&](char what, std::string_view line) {
        SetFile f;
        if (what == '>' && readSetFile(line, f)) {
            open.parts.front().files.push_back(std::move(f));
        } else if (what == '<' && open.parts.size() > 1 && readSetFile(line, f)) {
            open.parts.back().files.push_back(std::move(f));
        } else if (what == 'F' && line.front() == '/') {
            open.parts.push_back(SetPart{std::string(line), {}, {}});
        } else if (what == 'L' && isJournalFileName(line)) {
            open.parts.back().locks.emplace_back(line);
        } else if (what == 'T') {
            open.token = std::string(line);
        } else if (what == 'B') {
            for (RenameSet& set : sets) set.broken = true;
        } else if (what == '*') {
            JournalEntry counts;   // "here total 0"
            std::string three(line);
            three += " 0";
            const auto rest = afterIdentity(three, counts);
            if (rest && rest->empty()) {
                open.here = counts.dev;
                open.total = counts.ino;
                sets.push_back(std::move(open));
            }
            open = RenameSet{};
        }
    });
    return sets;
}

// A journal of the folder as a clean-up reads it.
struct JournalSeen {
    std::string name;
    // Held and locked while the clean-up acts on it: a dead one with a
    // rename set from its read to its removal (its set is decided before
    // any file of the folder goes); any other dead one let go once read and
    // locked again for its removal, so that a clean-up of many dead runs
    // holds few descriptors.
    OwnedFd fd;
    struct stat sb {};
    JournalEntry id;            // from its descriptor
    std::map<std::string, JournalEntry> listed;
    std::vector<RenameSet> sets;
    std::string stays;          // why it stays ("": it goes with its last file)
    bool holdToEnd = false;     // it names a mixture: held until the run's end (HeldMixture)
};

// A journal another run holds, as a clean-up last read it: what it lists,
// how far it was read (to the end of its last whole line), and its size
// and time of change then (a journal only grows: a line more changes its
// size, and is read on from there).
struct LiveJournal {
    std::string name;
    Identity id;
    long long read = 0;
    long long size = 0;
    struct timespec changed {};
    std::map<std::string, JournalEntry> listed;
};

// What a folder holds for its clean-up, read once.
struct FolderSeen {
    int dirFd = -1;
    std::string folder;                   // as the run names it ("." for its own)
    std::string shownDir;                 // "" for the run's own folder
    Identity dirId;
    std::vector<JournalSeen> handled;     // dead journals of this user that prove themselves, not read before
    std::vector<JournalSeen> unproven;    // dead ones whose own line does not prove them: only named
    std::vector<std::string> liveNames;   // journals others held at the read: read again once the dead ones are handled
    std::map<std::string, Identity> notLive;  // journals read that no other run held: this run's own and dead ones
    std::vector<std::pair<std::string, JournalEntry>> asides;  // the aside names the handled journals list
    // What the other live runs' journals list (liveClaim), read at the
    // first removal and then only where it may have changed.
    std::vector<LiveJournal> live;
    bool liveRead = false;
    std::set<std::string> accounted;      // listed by a journal, live or dead
    std::set<std::string> keep;           // files of a set that stays: no removal
    std::vector<std::string> lookingLeft; // names of a form a run gives its unfinished files
    std::vector<std::string> alsoSweep;   // other folders of a set finished here: swept too
    bool unprovable = false;              // a listed file or a journal without a time of making was found
    [[nodiscard]] std::string shown(const std::string& name) const
    {
        return folder == "." ? name : (std::filesystem::path(folder) / name).string();
    }
    // The journals this clean-up holds now: none of them is another live run's.
    [[nodiscard]] std::set<Identity> heldKeys() const
    {
        std::set<Identity> keys;
        for (const JournalSeen& js : handled)
            if (js.fd.get() >= 0) keys.insert({js.sb.st_dev, js.sb.st_ino});
        return keys;
    }
};

// Whether the journal text records a set with the token.
bool recordsSet(std::string_view text, const std::string& token)
{
    const std::vector<RenameSet> sets = readRenameSets(text);
    return std::any_of(sets.begin(), sets.end(), [&](const RenameSet& s) { return s.token == token; });
}

// Whether the journal (by its device and inode) is one this run holds as
// a mixture's (HeldMixture): locked by this run, a dead run's.
bool heldAsMixture(const Identity& key)
{
    for (const HeldMixture& m : journals().mixtures) {
        struct stat sb {};
        if (::fstat(m.fd.get(), &sb) == 0 && Identity{sb.st_dev, sb.st_ino} == key) return true;
    }
    return false;
}

// What the other live runs' journals of a folder list, for a clean-up
// about to remove a dead run's file: a file one of them lists is that
// run's, whatever a dead journal says of it (a master takes over the
// versions of the data its servants leave, and a servant killed before
// its master's word leaves them listed in its own journal alone).  A run
// takes such a file over only while it holds the file locked (shared,
// takeOverRunFile), and a clean-up asks only once it holds the file locked
// itself (exclusively, moveProvenFile): a listing made before that lock is
// read then, and a take-over after it finds the file gone.  The answer
// costs little for each file: the folder's journals are read at the first
// question (the journals somebody else holds locked: this run's own, those
// this clean-up holds, the mixtures' it holds and dead ones are not
// another's), and for each later one only what may have changed: a
// journal whose size or time of change is not what was read is read on
// from where it was read, and where one has gone from its name or another
// file has its name (its run has ended, or replaced it) the folder's
// journals are read again.  A run that lists files another process makes
// for it keeps its journal in their folder from before that process can
// make them (keepRunJournalFor), so no journal that may list a dead run's
// file is made after the dead journal was read.
//
// The journal of the name read into `out` where somebody else holds it:
// on from where `out` was read when it is the same file, from its start
// otherwise.  False for this run's own, one of `holding` (which this
// clean-up holds), a mixture's this run holds, and a dead one.
bool readLiveJournal(int dirFd, const std::string& name, const std::set<Identity>& holding, LiveJournal& out)
{
    const OwnedFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat sb {};
    if (fd.get() < 0 || ::fstat(fd.get(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    const Identity id{sb.st_dev, sb.st_ino};
    if (holding.count(id) != 0 || heldAsMixture(id) || isOwnJournal(fd.get())) return false;
    // Nobody holds it: a dead run's (the lock goes with the descriptor).
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;
    if (out.name != name || out.id != id || sb.st_size < out.read) {
        out = LiveJournal{};
        out.name = name;
        out.id = id;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::pread(fd.get(), buf, sizeof buf, static_cast<off_t>(out.read + static_cast<long long>(text.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > (64u << 20)) break;
    }
    // Whole lines only: the rest is read with the next piece.
    const std::size_t whole = text.rfind('\n') + 1;   // 0 where no line ends
    takeJournalLines(std::string_view(text).substr(0, whole), out.listed);
    out.read += static_cast<long long>(whole);
    out.size = sb.st_size;
    out.changed = sb.st_mtim;
    return true;
}

void readLiveJournals(FolderSeen& seen)
{
    const std::set<Identity> holding = seen.heldKeys();
    seen.live.clear();
    for (const std::string& name : journalNamesIn(seen.dirFd)) {
        // One read dead (or this run's) is no other run's now either,
        // while it is that file.
        if (const auto known = seen.notLive.find(name); known != seen.notLive.end()) {
            struct stat sb {};
            if (::fstatat(seen.dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 &&
                Identity{sb.st_dev, sb.st_ino} == known->second)
                continue;
        }
        LiveJournal lj;
        if (readLiveJournal(seen.dirFd, name, holding, lj)) seen.live.push_back(std::move(lj));
    }
    seen.liveRead = true;
}

// Whether another live run's journal of the folder lists the file (asked
// with the file locked by this clean-up).
bool liveClaim(FolderSeen& seen, const JournalEntry& entry)
{
    bool again = !seen.liveRead;
    for (auto it = seen.live.begin(); !again && it != seen.live.end();) {
        struct stat sb {};
        if (::fstatat(seen.dirFd, it->name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 ||
            Identity{sb.st_dev, sb.st_ino} != it->id) {
            again = true;
            break;
        }
        if (sb.st_size == it->size && sb.st_mtim.tv_sec == it->changed.tv_sec &&
            sb.st_mtim.tv_nsec == it->changed.tv_nsec) {
            ++it;
            continue;
        }
        // Its run has written since (it lives still: what it wrote is
        // read), or has ended.
        if (readLiveJournal(seen.dirFd, it->name, {}, *it)) ++it;
        else it = seen.live.erase(it);
    }
    if (again) readLiveJournals(seen);
    for (auto it = seen.live.begin(); it != seen.live.end(); ++it) {
        if (!listedIn(it->listed, entry)) continue;
        // Its run may have ended since it was read (and this clean-up may
        // hold its journal now): then what it lists is no live run's.
        const OwnedFd fd(::openat(seen.dirFd, it->name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat sb {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &sb) == 0 && Identity{sb.st_dev, sb.st_ino} == it->id &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && seen.heldKeys().count(it->id) == 0 && !heldAsMixture(it->id))
            return true;
    }
    return false;
}

// One journal-form file of the folder read (step 1): this run's own and
// live runs' list their files; a dead one of this user that proves itself
// is handled; a dead one with an identity line that does not prove it is
// named; anything else is no run's journal, named where it is not live.
void readJournalSeen(FolderSeen& seen, const std::string& name)
{
    auto& j = journals();
    JournalSeen js;
    js.name = name;
    const int fd = ::openat(seen.dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A link of the user's at a journal's name: no run's journal.
        if (errno == ELOOP) tellLink(seen.dirFd, name, seen.shown(name));
        return;
    }
    js.fd = OwnedFd(fd);
    if (::fstat(fd, &js.sb) != 0 || !S_ISREG(js.sb.st_mode) || !descriptorIdentity(fd, js.id)) return;
    const Identity key{js.sb.st_dev, js.sb.st_ino};
    const auto accountAll = [&] {
        for (const auto& [file, entry] : js.listed) seen.accounted.insert(file);
    };
    if (isOwnJournal(fd)) {
        seen.notLive[name] = key;
        js.listed = readJournal(readAll(fd));
        return accountAll();
    }
    // Locked: its run lives (or the lock cannot be told: the same).
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (dead) seen.notLive[name] = key;
    // Its head first: the rest only of a file whose first line is a
    // journal's own line.
    std::string text = readHead(fd);
    JournalEntry own;
    if (!readJournalOwnLine(text, own)) {
        if (dead) tellLeft(seen.shown(name), js.sb);
        return;
    }
    text += readAll(fd);
    js.listed = readJournal(text);
    // The device is the journal's own, as its descriptor shows it (an
    // overlay shows each file on its layer's device, never the folder's).
    const unsigned long long dev = js.id.dev;
    const bool ownLineTrue = sameFileInFolder(own, js.id, dev);
    if (!dead) {
        // A live run's files are its own, whatever its first line says.
        seen.liveNames.push_back(name);
        return accountAll();
    }
    if (js.sb.st_uid != ::geteuid()) {
        // Another user's run's journal: its files are that user's.
        accountAll();
        if (!ownLineTrue) tellLeft(seen.shown(name), js.sb);
        else if (j.examined.insert(key).second)
            zvtowe("t", 0, "x", " (The journal '" + seen.shown(name) +
                                    "' of another user's run that has ended stays, with the files it lists: this "
                                    "run removes only its own user's files.)");
        return;
    }
    JournalEntry named;
    const bool stillNamed = leafIdentity(seen.dirFd, name, named) && named == js.id;
    if (!stillNamed || !j.examined.insert(key).second) return accountAll();
    // A dead run's files are those still the files listed (another file at
    // a listed name is nobody's, and is told as any file of such a name).
    for (const auto& [file, entry] : js.listed) {
        JournalEntry now;
        if (leafIdentity(seen.dirFd, file, now) && now.dev == dev && now.ino == entry.ino &&
            (entry.birth == 0 || now.birth == entry.birth))
            seen.accounted.insert(file);
    }
    js.sets = readRenameSets(text);
    // Without a time of making its own identity proves nothing (an inode
    // number is given again at once), nor does an own line that gives
    // another identity than the journal has (a file system that changes a
    // file's inode number as it grows, a journal written where no times
    // of making were told and read where they are, or the other way
    // round): such a journal is never acted on, only named.
    if (!ownLineTrue || js.id.birth == 0) {
        seen.unprovable |= js.id.birth == 0;
        js.fd.reset();
        seen.unproven.push_back(std::move(js));
        return;
    }
    for (const auto& [file, entry] : js.listed)
        if (looksSetAside(file)) seen.asides.emplace_back(file, entry);
    if (js.sets.empty()) js.fd.reset();
    seen.handled.push_back(std::move(js));
}

// Step 1: what the folder holds now, read once: its journals (the dead
// ones this run handles held locked from here to the clean-up's end),
// what the live ones list, and the names that look like a run's files.
std::optional<FolderSeen> readFolder(const RunFolder& held, const std::string& folder)
{
    FolderSeen seen;
    seen.dirFd = held.fd;
    seen.folder = folder;
    seen.shownDir = folder == "." ? std::string() : folder;
    seen.dirId = {held.dev, held.ino};
    std::vector<std::string> journalNames;
    const bool listed = forEachNameIn(held.fd, [&](std::string_view name) {
        if (isJournalName(name)) journalNames.emplace_back(name);
        else if (looksStaged(name) || isNeverKeptTemporary(name) || looksSetAside(name))
            seen.lookingLeft.emplace_back(name);
    });
    if (!listed) return std::nullopt;
    std::sort(journalNames.begin(), journalNames.end());
    for (const std::string& name : journalNames) readJournalSeen(seen, name);
    return seen;
}

// A listed file that nothing proves its run's: named, where it is a
// regular file.  One of a name a run makes in place (a work file named
// from its Solution file) is not removed as a killed run's, but a run's
// own open of that name deletes it, as any file there: the line says no
// more than that.
void tellUnproven(const FolderSeen& seen, const std::string& file)
{
    struct stat sb {};
    if (::fstatat(seen.dirFd, file.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(sb.st_mode)) return;
    if (looksStaged(file) || isTemporaryName(file) || looksSetAside(file) || isJournalName(file))
        tellLeft(seen.shown(file), sb);
    else
        tellNotRemoved(seen.shown(file), sb);
}

std::string quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + n + "'";
    return list;
}

// A dead journal that cannot prove itself: never acted on, but named,
// with every file it lists still there and each begun set with what its
// final names hold (where times of making on both sides tell it), once a
// run.
void nameUnprovenJournal(const FolderSeen& seen, const JournalSeen& js)
{
    tellLeft(seen.shown(js.name), js.sb);
    for (const auto& [file, entry] : js.listed) tellUnproven(seen, file);
    if (!journals().toldSets.insert(identityText(js.id)).second) return;
    for (const RenameSet& set : js.sets) {
        std::vector<std::string> finals;
        std::vector<std::string> renamed;
        std::vector<std::string> others;
        bool told = js.id.birth != 0;
        for (const SetFile& f : set.parts.front().files) {
            finals.push_back(seen.shown(f.finalLeaf));
            JournalEntry now;
            const bool there = leafIdentity(seen.dirFd, f.finalLeaf, now);
            told = told && f.temp.birth != 0 && (!there || now.birth != 0);
            (there && sameFileInFolder(f.temp, now, js.id.dev) ? renamed : others).push_back(seen.shown(f.finalLeaf));
        }
        if (finals.empty()) continue;
        const std::string head = " (The journal '" + seen.shown(js.name) +
                                 "' says that its run was stopped while its new files took their names";
        if (!told)
            zvtowe("t", 0, "x", head + "; without a time of making nothing proves which of " + quotedList(finals) +
                                    " hold that run's new files.)");
        else if (!renamed.empty() && !others.empty())
            zvtowe("t", 0, "x", head + ", but it cannot prove itself that run's journal, so this run renames "
                                       "nothing. These names hold the files it lists as that run's new files: " +
                                    quotedList(renamed) + ". These names hold the files from before that run, or others: " +
                                    quotedList(others) + ".)");
    }
}

// A part of a begun set as this clean-up reads it: its folder, the
// journal there that records the set (held locked: its run is dead) and
// what it lists, and the aside names that dead journals there list (a
// clean-up killed among its renames leaves a file of the set there).
struct PartSeen {
    const SetPart* part = nullptr;
    int dirFd = -1;
    OwnedFd ownDir;            // another part's folder, opened here
    OwnedFd journal;           // another part's journal
    std::string folder;        // as the lines name the folder ("." for the run's own)
    unsigned long long dev = 0;
    std::map<std::string, JournalEntry> listed;
    std::vector<std::pair<std::string, JournalEntry>> asides;
    std::string unreached;     // why the part cannot be read ("": read)
    [[nodiscard]] std::string shown(const std::string& leaf) const
    {
        return folder == "." ? leaf : (std::filesystem::path(folder) / leaf).string();
    }
};

void noteAsides(PartSeen& p, const std::map<std::string, JournalEntry>& listed)
{
    for (const auto& [file, entry] : listed)
        if (looksSetAside(file)) p.asides.emplace_back(file, entry);
}

// Another folder of a set, reached by the path its run recorded: the
// journal there that records the set with the same token, proving itself,
// dead (locked here) and this user's.
void reachPart(const RenameSet& set, const SetPart& part, PartSeen& p)
{
    p.part = &part;
    p.folder = part.path;
    const int dir = ::open(part.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        p.unreached = "its new files in the folder '" + part.path + "' cannot be reached (" + systemText(errno) + ")";
        return;
    }
    p.ownDir = OwnedFd(dir);
    p.dirFd = dir;
    // The run's own folder is named as its files are, by their leaves.
    struct stat dirStat {};
    JournalEntry dirId;
    if (::fstat(dir, &dirStat) == 0 && descriptorIdentity(dir, dirId)) {
        p.dev = dirId.dev;
        const RunFolder* own = heldFolder(".");
        if (own != nullptr && own->dev == dirStat.st_dev && own->ino == dirStat.st_ino) p.folder = ".";
    }
    bool busy = false;
    for (const std::string& name : journalNamesIn(dir)) {
        OwnedFd fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat sb {};
        JournalEntry id;
        if (fd.get() < 0 || ::fstat(fd.get(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid() ||
            !descriptorIdentity(fd.get(), id) || id.birth == 0 || isOwnJournal(fd.get()))
            continue;
        std::string text = readHead(fd.get());
        JournalEntry own;
        if (!readJournalOwnLine(text, own) || !sameFileInFolder(own, id, id.dev)) continue;
        text += readAll(fd.get());
        const bool ours = heldAsMixture({sb.st_dev, sb.st_ino});
        const bool dead = ours || ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        if (!recordsSet(text, set.token)) {
            if (dead) noteAsides(p, readJournal(text));
            continue;
        }
        if (!dead) {
            busy = true;
            continue;
        }
        p.journal = std::move(fd);
        p.dev = id.dev;
        p.listed = readJournal(text);
        noteAsides(p, p.listed);
    }
    if (p.journal.get() < 0)
        p.unreached = "its journal in the folder '" + part.path + "' " +
                      (busy ? "is in use by another process" : "cannot be found");
}

// The state of a file of a set now, and where its new file waits.
struct FileAccount {
    const SetFile* file = nullptr;
    PartSeen* part = nullptr;
    detail::SetFileState state = detail::SetFileState::unreached;
    std::string at;            // waiting: the name its new file has now
    bool finalChanged = false; // changed: its final name holds another file than the set found there
};

FileAccount accountFile(const SetFile& f, PartSeen& part)
{
    using detail::SetFileState;
    FileAccount a;
    a.file = &f;
    a.part = &part;
    if (part.dirFd < 0) return a;
    JournalEntry now;
    const bool finalThere = leafIdentity(part.dirFd, f.finalLeaf, now);
    if (finalThere && sameFileInFolder(f.temp, now, part.dev)) {
        a.state = SetFileState::renamed;
        return a;
    }
    // A part whose journal cannot be read: what waits there is not known.
    if (!part.unreached.empty()) return a;
    a.state = SetFileState::changed;
    // Its final name's file the one from before the set, and the new file
    // still listed (a file the run gave up, kept where it is, is not).
    const bool priorUntouched = f.prior.ino == 0 ? !finalThere : finalThere && sameFileInFolder(f.prior, now, part.dev);
    a.finalChanged = !priorUntouched;
    const auto still = part.listed.find(f.tempLeaf);
    if (!priorUntouched || still == part.listed.end() || still->second.ino != f.temp.ino ||
        still->second.birth != f.temp.birth)
        return a;
    // At its temporary's name, or at the aside name of a clean-up stopped
    // while it gave the name (its journal lists the aside name with the
    // new file's identity).
    std::vector<std::string> places{f.tempLeaf};
    for (const auto& [aside, entry] : part.asides)
        if (entry.ino == f.temp.ino && entry.birth == f.temp.birth) places.push_back(aside);
    for (const std::string& at : places) {
        JournalEntry here;
        if (leafIdentity(part.dirFd, at, here) && sameFileInFolder(f.temp, here, part.dev)) {
            a.state = SetFileState::waiting;
            a.at = at;
            return a;
        }
    }
    return a;
}

// Why a removal or a rename of a dead run's file did not happen, as the
// line of a journal that stays says it ("" where nothing is to be said).
std::string whyNot(const std::string& what, const RemovalOutcome& out, const std::function<std::string(const std::string&)>& shown)
{
    switch (out.what) {
    case Removal::removed:
    case Removal::changed: return {};
    case Removal::held: return what + " is in use by another process";
    case Removal::notOurs: return what + " is another user's";
    case Removal::failed: return what + " cannot be removed (" + systemText(out.code) + ")";
    case Removal::unrecorded: return what + " cannot be removed safely (this run cannot keep a journal of its own there)";
    case Removal::asideTaken:
        return what + " cannot be removed now (the name '" + shown(out.aside) +
               "' it was to be moved aside to was taken meanwhile)";
    case Removal::unsafe:
        return what + " cannot be removed safely (the file system cannot rename a file without the risk of replacing "
                      "another)";
    case Removal::changedByMove:
        return what + " was another file once this run had moved it aside to check it (a file system that copies a "
                      "file as it renames it, as an overlay does, gives it another identity), so it is left as it is";
    case Removal::targetChanged: return what + " holds another file than when its renames began";
    case Removal::claimed: return what + " is listed by a run that is still running";
    }
    return {};
}

// Gives each waiting file of the set its final name, in every folder of
// it, holding the run locks the set records (those the dead run held) from
// the first rename to the last, and each only while its name holds what
// the account found there.  What it could not do, and whether the set's
// files are to stay for a later run (a reason that may pass: a lock
// another run holds, a rename the system refused).
struct Finished {
    std::vector<std::string> given;
    std::string why;
    bool keep = false;
};

Finished finishSet(std::vector<FileAccount>& files, std::vector<PartSeen>& parts)
{
    using detail::SetFileState;
    Finished done;
    BorrowedRunLocks locks;
    bool locked = false;
    for (FileAccount& a : files) {
        if (a.state != SetFileState::waiting) continue;
        const std::string final = a.part->shown(a.file->finalLeaf);
        // The fault seam's hold (and its faults) come before each, the
        // first before the locks are taken.
        if (const int fault = ioFault(IoOp::Finish); fault != 0) {
            done.why = "the new file of '" + final + "' cannot be given its name (" + systemText(fault) + ")";
            done.keep = true;
            return done;
        }
        for (PartSeen& p : parts) {
            if (locked) break;
            for (const std::string& lock : p.part->locks) {
                if (locks.take(p.dirFd, lock)) continue;
                const int code = errno;
                done.why = code == EWOULDBLOCK
                               ? "another run is using their names (it holds the lock '" + p.shown(lock) + "')"
                               : "the lock '" + p.shown(lock) + "' of their names cannot be taken (" +
                                     systemText(code) + ")";
                done.keep = true;
                return done;
            }
        }
        locked = true;
        // Read again under the locks: the new file where it was found, its
        // final name's file the one found there.
        const FileAccount now = accountFile(*a.file, *a.part);
        if (now.state != SetFileState::waiting || now.at != a.at) {
            a.state = now.state;
            done.why = now.finalChanged ? "the name '" + final + "' holds another file than when its renames began"
                                        : "the new file of '" + final + "' is not there as that run left it";
            return done;
        }
        JournalEntry proving = a.file->temp;
        proving.dev = a.part->dev;
        JournalEntry atFinal = a.file->prior;
        atFinal.dev = a.part->dev;
        const RemovalOutcome out = renameProvenFile(a.part->dirFd, a.part->folder, a.part->folder == "." ? "" : a.part->folder,
                                                    a.at, a.file->finalLeaf, proving, atFinal);
        if (out.what != Removal::removed) {
            if (out.what == Removal::targetChanged) {
                a.state = SetFileState::changed;
                done.why = "the name '" + final + "' holds another file than when its renames began";
            } else {
                done.why = "the new file of '" + final + "' cannot be given its name" +
                           (out.what == Removal::failed ? " (" + systemText(out.code) + ")"
                                                        : ": " + whyNot("it", out, [&](const std::string& n) {
                                                              return a.part->shown(n);
                                                          }));
                done.keep = out.what != Removal::changed;
            }
            return done;
        }
        a.state = SetFileState::renamed;
        done.given.push_back(final);
    }
    return done;
}

// How the set's run ended among its renames, as the lines say it.
std::string_view endedAmongRenames(const RenameSet& set)
{
    return set.broken ? "failed among the renames of its new files (its last lines said which names hold which files)"
                      : "was stopped while its new files took their names";
}

// The line of a mixture that is not finished: why, which final names hold
// the dead run's new files, which the files from before; once a run a set
// (by its token: the set's parts in other folders say no more).
void nameMixture(const FolderSeen& seen, const JournalSeen& js, const RenameSet& set,
                 const std::vector<FileAccount>& files, const std::string& why)
{
    const std::string token = set.token.empty() ? identityText(js.id) : set.token;
    if (!journals().toldSets.insert(token).second) return;
    std::vector<std::string> renamed;
    std::vector<std::string> others;
    for (const FileAccount& a : files)
        (a.state == detail::SetFileState::renamed ? renamed : others).push_back(a.part->shown(a.file->finalLeaf));
    zvtowe("t", 0, "x", " (A run that has ended " + std::string(endedAmongRenames(set)) +
                            ", and the rest cannot take theirs" + (set.broken ? std::string() : ": " + why) +
                            ". These names hold that run's new files: " + quotedList(renamed) +
                            ". These names hold the files from before that run, or others: " + quotedList(others) +
                            ". Its journal '" + seen.shown(js.name) +
                            "' stays, to say so, until a complete run replaces them.)");
}

// Step 2 for one dead journal's sets: each set begun, with a rename made
// in any folder of it, is finished or its mixture named; a set whose
// other folders cannot be read keeps its files.  What stays is marked in
// the folder (`keep`) and on the journal (`stays`, `holdToEnd`).
void settleRenameSets(FolderSeen& seen, JournalSeen& js)
{
    using detail::SetFileState;
    using detail::SetVerdict;
    for (const RenameSet& set : js.sets) {
        std::vector<PartSeen> parts(set.parts.size());
        parts[0].part = &set.parts[0];
        parts[0].dirFd = seen.dirFd;
        parts[0].folder = seen.folder;
        parts[0].dev = js.id.dev;
        parts[0].listed = js.listed;
        parts[0].asides = seen.asides;
        std::size_t recorded = set.parts[0].files.size();
        for (std::size_t k = 1; k < set.parts.size(); ++k) {
            reachPart(set, set.parts[k], parts[k]);
            recorded += set.parts[k].files.size();
        }
        std::vector<FileAccount> files;
        for (PartSeen& p : parts)
            for (const SetFile& f : p.part->files) files.push_back(accountFile(f, p));
        const auto states = [&] {
            std::vector<SetFileState> s;
            for (const FileAccount& a : files) s.push_back(a.state);
            // Files of the set no part here records (another folder not
            // recorded, lines not all there): not seen.
            if (set.parts[0].files.size() != set.here || recorded < set.total || (set.token.empty() && set.here < set.total))
                s.insert(s.end(), std::max<std::size_t>(set.total - std::min(recorded, set.total), 1),
                         SetFileState::unreached);
            return s;
        };
        SetVerdict verdict = detail::decideRenameSet(states());
        if (verdict == SetVerdict::none) continue;
        std::string why;
        bool keep = verdict == SetVerdict::leave;
        for (const FileAccount& a : files)
            if (a.state == SetFileState::unreached) {
                if (why.empty()) why = a.part->unreached;
                keep = true;
            }
        if (verdict == SetVerdict::finish) {
            Finished done = finishSet(files, parts);
            // The set's other folders are cleaned up with this one: the
            // dead run's journals there go with the set they told.
            for (std::size_t k = 1; k < parts.size(); ++k)
                if (!done.given.empty() && parts[k].journal.get() >= 0) seen.alsoSweep.push_back(parts[k].part->path);
            if (!done.given.empty())
                zvtowe("t", 0, "x", " (A run that has ended " + std::string(endedAmongRenames(set)) + ": this "
                                    "run has given the rest theirs, each written whole before the renames began: " +
                                        quotedList(done.given) + ".)");
            why = done.why;
            keep = done.keep;
            // Read again: what the names hold now, whoever changed them.
            for (FileAccount& a : files) a = accountFile(*a.file, *a.part);
            verdict = detail::decideRenameSet(states());
            if (verdict == SetVerdict::none) continue;
        }
        if (why.empty())
            for (const FileAccount& a : files)
                if (a.state == SetFileState::changed) {
                    const std::string final = a.part->shown(a.file->finalLeaf);
                    why = a.finalChanged ? "the name '" + final + "' holds another file than when its renames began"
                                         : "the new file of '" + final + "' is not there as that run left it";
                    break;
                }
        // What stays: the set's waiting files where the reason may pass,
        // and the journal while a mixture lasts.
        if (keep)
            for (const FileAccount& a : files)
                if (a.part == &parts[0] && a.state == SetFileState::waiting) seen.keep.insert(a.at);
        if (verdict == SetVerdict::leave) {
            if (js.stays.empty()) js.stays = "its run " + std::string(endedAmongRenames(set)) + ", and " + why;
            continue;
        }
        js.holdToEnd = !keep;
        if (js.stays.empty()) js.stays = "-";
        nameMixture(seen, js, set, files, why);
    }
}

// Step 3 for one dead journal: each file it lists that is still the very
// file listed and that no live run lists goes, and then the journal,
// unless a set keeps it or a file stays (named, with the first reason).
int removeProvenListed(FolderSeen& seen, JournalSeen& js)
{
    // Let go once read: locked again now, while it is the journal read
    // (another clean-up that has taken it meanwhile acts on it instead).
    if (js.fd.get() < 0) {
        OwnedFd fd(::openat(seen.dirFd, js.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        JournalEntry id;
        if (fd.get() < 0 || !descriptorIdentity(fd.get(), id) || id != js.id || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return 0;
        js.fd = std::move(fd);
    }
    const auto shown = [&](const std::string& n) { return seen.shown(n); };
    int removed = 0;
    std::string why = js.stays == "-" ? std::string() : js.stays;
    const unsigned long long dev = js.id.dev;
    for (const auto& [file, entry] : js.listed) {
        JournalEntry now;
        if (seen.keep.count(file) != 0) continue;
        if (!leafIdentity(seen.dirFd, file, now) || now.dev != dev || now.ino != entry.ino) continue;
        // Without a time of making an inode number proves nothing (it is
        // given again at once): the file stays, named, and so does the
        // journal that lists it.
        if (entry.birth == 0) {
            seen.unprovable = true;
            tellUnproven(seen, file);
            if (why.empty()) why = "its file '" + shown(file) + "' cannot be proved its run's";
            continue;
        }
        if (now.birth != entry.birth) continue;
        // One this run lists is this run's (a master's sweep after its
        // servants), and the dead run's claim on it ends; one another live
        // run lists (a master's take-over of a servant's versions), asked
        // once the removal holds the file locked, is that run's, and the
        // journal stays with it.
        JournalEntry proving = entry;
        proving.dev = dev;
        if (listedByThisRun(seen.dirFd, proving)) continue;
        const RemovalOutcome out = moveProvenFile(seen.dirFd, seen.folder, seen.shownDir, file, proving,
                                                  AsideProof::journal, -1, nullptr, {},
                                                  [&] { return liveClaim(seen, proving); });
        if (out.what == Removal::removed) ++removed;
        // The journal's line names the first that stays; each other is
        // named on its own.
        if (why.empty()) why = whyNot("its file '" + shown(file) + "'", out, shown);
        else if (const std::string also = whyNot("it", out, shown); !also.empty())
            zvtowe("t", 0, "x", " (The file '" + shown(file) + "' of a run that has ended stays: " + also + ".)");
    }
    if (js.holdToEnd && why.empty()) {
        // It names a mixture: held (locked) until this run's end, which
        // removes it once a complete run has replaced the set's files.
        HeldMixture m;
        m.fd = std::move(js.fd);
        m.dirFd = seen.dirFd;
        m.folder = seen.folder;
        m.name = js.name;
        m.id = js.id;
        m.set = js.sets.empty() ? RenameSet{} : js.sets.front();
        for (const RenameSet& set : js.sets)
            if (!set.parts.front().files.empty()) m.set = set;
        journals().mixtures.push_back(std::move(m));
        return removed;
    }
    if (js.stays == "-" && why.empty()) return removed;
    // The journal goes with the last file it could prove; one it could not
    // remove keeps it for a later run, which says so too.
    if (why.empty()) {
        JournalEntry proving = js.id;
        why = whyNot("it",
                     removeProvenFile(seen.dirFd, seen.folder, seen.shownDir, js.name, proving, AsideProof::journal,
                                      js.fd.get()),
                     shown);
    }
    if (!why.empty())
        zvtowe("t", 0, "x", " (The journal '" + shown(js.name) + "' of a run that has ended stays: " + why + ".)");
    return removed;
}

// A clean-up of the folder: the dead runs' journals there (those not
// examined before, `again`) and the files they prove their own.
int sweepFolder(const std::string& folderName, bool again)
{
    auto& j = journals();
    if (j.servant) return 0;
    const std::string folder = folderName.empty() ? std::string(".") : folderName;
    // The folder held: the one the run first reached by that name.
    const RunFolder* held = heldFolder(folder);
    if (held == nullptr) return 0;
    if (!j.swept.insert({held->dev, held->ino}).second && !again) return 0;
    std::optional<FolderSeen> seen = readFolder(*held, folder);
    if (!seen) return 0;
    int removed = 0;
    // The journals of runs live at the read are read again once the dead
    // ones are handled: a run that has ended meanwhile is handled then.
    std::size_t named = 0;
    std::size_t handled = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            const std::vector<std::string> live = std::move(seen->liveNames);
            seen->liveNames.clear();
            for (const std::string& name : live) readJournalSeen(*seen, name);
            // What lives is read afresh at the next removal: a journal
            // handled now is no other run's.
            seen->liveRead = false;
        }
        for (; named < seen->unproven.size(); ++named) nameUnprovenJournal(*seen, seen->unproven[named]);
        // Every set decided before any file goes: a file of a set may wait
        // at the aside name another dead journal lists.
        for (std::size_t k = handled; k < seen->handled.size(); ++k) settleRenameSets(*seen, seen->handled[k]);
        for (; handled < seen->handled.size(); ++handled) {
            removed += removeProvenListed(*seen, seen->handled[handled]);
            // Its lock goes with it: it is dealt with.
            seen->handled[handled].fd.reset();
        }
    }
    if (seen->unprovable && j.toldUnproven.insert(seen->dirId).second) {
        // The call that tells it refused: said as such, not as the file
        // system's.
        if (const int refused = statxRefusal(); refused != 0)
            zvtowe("t", 0, "x", " (The system refuses the call statx (" + systemText(refused) +
                                    "), which tells when a file was made, so what a killed run left in the folder '" +
                                    shownFolder(folder) +
                                    "' cannot be proved its own: this run removes none of it as a killed run's.)");
        else
            zvtowe("t", 0, "x", " (The file system of the folder '" + shownFolder(folder) +
                                    "' does not tell when a file was made, so what a killed run left there cannot be "
                                    "proved its own: this run removes none of it as a killed run's.)");
    }
    for (const std::string& name : seen->lookingLeft) {
        if (seen->accounted.count(name) != 0) continue;
        struct stat sb {};
        if (::fstatat(seen->dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(sb.st_mode)) tellLeft(seen->shown(name), sb);
        else if (S_ISLNK(sb.st_mode)) tellLink(seen->dirFd, name, seen->shown(name));
    }
    const std::vector<std::string> others = std::move(seen->alsoSweep);
    seen.reset();
    for (const std::string& other : others) removed += sweepFolder(other, false);
    return removed;
}

}  // namespace

namespace detail {

SetVerdict decideRenameSet(const std::vector<SetFileState>& files)
{
    const auto count = [&](SetFileState s) { return static_cast<std::size_t>(std::count(files.begin(), files.end(), s)); };
    const std::size_t renamed = count(SetFileState::renamed);
    // None took its name where the set can be seen: no mixture there (the
    // run was stopped before its first rename, or gave the set up), but a
    // part not seen may have taken its names: nothing of it goes then.
    if (renamed == 0) return count(SetFileState::unreached) == 0 ? SetVerdict::none : SetVerdict::leave;
    if (renamed == files.size()) return SetVerdict::none;
    if (count(SetFileState::changed) != 0 || count(SetFileState::unreached) != 0) return SetVerdict::name;
    return SetVerdict::finish;
}

}  // namespace detail

namespace {

void settleHeldMixtures()
{
    auto& mixtures = journals().mixtures;
    for (HeldMixture& m : mixtures) {
        // A final name that still holds the dead run's new file keeps the
        // mixture (and one in a folder that cannot be read may).
        bool lasts = false;
        for (const SetPart& part : m.set.parts) {
            const OwnedFd other(part.path.empty() ? -1 : ::open(part.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const int dir = part.path.empty() ? m.dirFd : other.get();
            if (dir < 0) lasts = true;
            for (const SetFile& f : part.files) {
                JournalEntry now;
                if (dir >= 0 && leafIdentity(dir, f.finalLeaf, now) && now.ino == f.temp.ino && now.birth == f.temp.birth)
                    lasts = true;
            }
        }
        if (lasts) continue;
        (void)removeProvenFile(m.dirFd, m.folder, m.folder == "." ? "" : m.folder, m.name, m.id, AsideProof::journal,
                               m.fd.get());
    }
    mixtures.clear();
}

}  // namespace

bool listedByAnotherUser(const RunFolder& folder, const std::string& leaf, std::string& journal, unsigned& owner)
{
    JournalEntry now;
    if (!leafIdentity(folder.fd, leaf, now) || now.birth == 0) return false;
    for (const std::string& name : journalNamesIn(folder.fd)) {
        const int fd = ::openat(folder.fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        const OwnedFd held{fd};
        struct stat sb {};
        JournalEntry id;
        JournalEntry own;
        if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid == ::geteuid() || !descriptorIdentity(fd, id))
            continue;
        const std::string text = readAll(fd);
        if (!readJournalOwnLine(text, own) || !sameFileInFolder(own, id, id.dev)) continue;
        const auto listed = readJournal(text);
        const auto it = listed.find(leaf);
        if (it == listed.end() || !sameFileInFolder(it->second, now, id.dev)) continue;
        journal = name;
        owner = sb.st_uid;
        return true;
    }
    return false;
}

int removeDeadRunFiles(const std::string& folder) { return sweepFolder(folder, false); }

int removeDeadRunFilesAgain(const std::string& folder) { return sweepFolder(folder, true); }

bool looksSetAside(std::string_view name)
{
    return name.size() > kAsidePrefix.size() && name.substr(0, kAsidePrefix.size()) == kAsidePrefix &&
           isRunTail(name.substr(kAsidePrefix.size()));
}

namespace {

// removeProvenFile's way, for a file to remove (`renameTo` null) or to give
// a name in the folder (over what stands there): moved aside, checked
// there, then unlinked or renamed; anything else goes back.
// Gives the file at `from` the name `to` only while `to` holds `atTo` (ino
// 0: nothing there): without replacing where nothing is to be there;
// otherwise the two names exchanged and what came from `to` checked to be
// `atTo` (then unlinked: the set's new file replaces it) or exchanged back;
// where the file system cannot exchange, checked right before a rename
// over it.  0, ESTALE where `to` held another file, or the system's error.
int giveProvenName(int dirFd, const std::string& from, const std::string& to, const JournalEntry& atTo)
{
    if (atTo.ino == 0) {
        const int code = renameNoReplace(dirFd, from, to);
        if (cannotRenameWithoutReplacing(code)) {
            // No rename without replacing here: the name is checked empty
            // right before the rename over it.
            struct stat there {};
            if (::fstatat(dirFd, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return ESTALE;
            return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
        }
        return code == EEXIST ? ESTALE : code;
    }
    JournalEntry now;
    if (!leafIdentity(dirFd, to, now) || !sameFileInFolder(atTo, now, atTo.dev)) return ESTALE;
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_EXCHANGE) != 0) {
        const int code = errno;
        // No exchange here, or the call refused (a filter's EPERM; a real
        // permission fault fails the plain rename as well).
        if (code != EINVAL && code != ENOSYS && code != ENOTSUP && code != EPERM) return code;
        return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
    }
    if (leafIdentity(dirFd, from, now) && sameFileInFolder(atTo, now, atTo.dev)) {
        (void)::unlinkat(dirFd, from.c_str(), 0);
        return 0;
    }
    (void)::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_EXCHANGE);
    return ESTALE;
}

RemovalOutcome moveProvenFile(int dirFd, const std::string& folder, const std::string& shown, const std::string& name,
                              const JournalEntry& listed, AsideProof proof, int heldFd, const std::string* renameTo,
                              const JournalEntry& atTo, const std::function<bool()>& claimedLive)
{
    RemovalOutcome out;
    struct stat sb {};
    int own = -1;
    if (heldFd < 0) {
        own = openIfListed(dirFd, name, listed, sb, out.what, out.code);
        if (own < 0) return out;
    } else if (::fstat(heldFd, &sb) != 0) {
        out.code = errno;
        out.what = Removal::failed;
        return out;
    }
    const OwnedFd ownHeld{own};
    if (sb.st_uid != ::geteuid()) {
        out.what = Removal::notOurs;
        return out;
    }
    const std::string aside = nextAsideName(dirFd, proof);
    if (proof == AsideProof::journal && !listAside(dirFd, folder, aside, listed, renameTo != nullptr)) {
        out.what = Removal::unrecorded;
        return out;
    }
    const auto line = [&](const std::string& n) { return (std::filesystem::path(shown) / n).string(); };
    // The fault seam's hold (and its faults) come before the file is
    // locked: a run that takes it over while this one is held there has
    // listed it by the time this one asks.
    const int fault = ioFault(IoOp::Unlink);
    if (fault == 0) {
        // Held through a descriptor of our own from here on: no other
        // process uses the file, and none can lock it until it is gone or
        // back.  What live runs list is asked only then: a run that took it
        // over before has listed it, and one that takes it over after
        // waits for the lock and finds it gone.
        Removal kept = Removal::removed;
        if (own >= 0 && ::flock(own, LOCK_EX | LOCK_NB) != 0) kept = Removal::held;
        else if (claimedLive && claimedLive()) kept = Removal::claimed;
        if (kept != Removal::removed) {
            if (proof == AsideProof::journal) unlistAside(dirFd, aside);
            out.what = kept;
            return out;
        }
    }
    // A signal ends the run once the file is gone or back at its name.
    const CleanupSignalsBlocked wait;
    if (const int code = fault != 0 ? fault : renameNoReplace(dirFd, name, aside); code != 0) {
        if (proof == AsideProof::journal) unlistAside(dirFd, aside);
        // A file system that cannot rename without replacing (NFS, 9p,
        // FUSE servers without it, or the call refused): the check and the
        // unlink (or the rename) are made at the name itself, under the
        // file's own lock, which this run holds, while the name leads to
        // the very file it holds open and checked.
        if (fault == 0 && cannotRenameWithoutReplacing(code)) {
            struct stat now {};
            if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != sb.st_dev ||
                now.st_ino != sb.st_ino) {
                out.what = Removal::changed;
                return out;
            }
            const int done = renameTo == nullptr ? (::unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno)
                                                 : giveProvenName(dirFd, name, *renameTo, atTo);
            out.code = done;
            out.what = done == 0 ? Removal::removed : done == ESTALE ? Removal::targetChanged : Removal::failed;
            return out;
        }
        out.code = code;
        // EEXIST: the aside name's, taken since it was chosen.
        out.what = code == ENOENT                          ? Removal::changed
                   : cannotRenameWithoutReplacing(code) ? Removal::unsafe
                   : code == EEXIST                        ? Removal::asideTaken
                                                           : Removal::failed;
        if (code == EEXIST) out.aside = aside;
        return out;
    }
    // What was moved: the file listed, or one put at the name since it was
    // checked (which goes back).  A file that the move itself changed (a
    // file system that copies a file as it renames it, as an overlay copies
    // a lower layer's file up) is not the one checked either, and goes back
    // too: said as such.
    struct stat moved {};
    Removal seen = Removal::changed;
    int ignored = 0;
    const int at = openIfListed(dirFd, aside, listed, moved, seen, ignored);
    const bool listedFile = at >= 0 && moved.st_dev == sb.st_dev && moved.st_ino == sb.st_ino;
    if (at >= 0) (void)::close(at);
    int code = 0;
    if (listedFile) {
        const int done = renameTo == nullptr ? (::unlinkat(dirFd, aside.c_str(), 0) == 0 ? 0 : errno)
                                             : giveProvenName(dirFd, aside, *renameTo, atTo);
        if (done == 0) {
            if (proof == AsideProof::journal) unlistAside(dirFd, aside);
            out.what = Removal::removed;
            return out;
        }
        code = done;
        out.what = done == ESTALE ? Removal::targetChanged : Removal::failed;
        out.code = code;
    } else {
        // The file checked, changed by its own move (the descriptor held
        // since the check now shows the file at the aside name), or one put
        // at the name since (a swap: the descriptor's file is elsewhere).
        JournalEntry held;
        JournalEntry there;
        const int checked = own >= 0 ? own : heldFd;
        if (descriptorIdentity(checked, held) && leafIdentity(dirFd, aside, there) && held == there)
            out.what = Removal::changedByMove;
    }
    const int back = renameNoReplace(dirFd, aside, name);
    if (proof == AsideProof::journal) unlistAside(dirFd, aside);
    if (back != 0) {
        const std::string which = listedFile ? "it is the file a run that has ended left, and it cannot be " +
                                                   std::string(renameTo == nullptr ? "removed" : "given its name")
                                             : "it is not the file a run that has ended left";
        const std::string after = back == EEXIST ? "another file has taken its name meanwhile"
                                                 : "it cannot be moved back (" + systemText(back) + ")";
        zvtowe("t", 0, "x", " (This run moved the file '" + line(name) + "' aside to '" + line(aside) +
                                "' to check it: " + which + ", and " + after + ", so it is left as '" + line(aside) +
                                "'.)");
    }
    return out;
}

}  // namespace

RemovalOutcome removeProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                const std::string& name, const JournalEntry& listed, AsideProof proof, int heldFd)
{
    return moveProvenFile(dirFd, folder, shown, name, listed, proof, heldFd, nullptr, {}, {});
}

RemovalOutcome renameProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                const std::string& name, const std::string& to, const JournalEntry& listed,
                                const JournalEntry& atTo)
{
    return moveProvenFile(dirFd, folder, shown, name, listed, AsideProof::journal, -1, &to, atTo, {});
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

bool isNeverKeptTemporary(std::string_view name)
{
    if (!isTemporaryName(name)) return false;
    return std::find(kNeverKeptTemporary.begin(), kNeverKeptTemporary.end(), name.substr(5)) != kNeverKeptTemporary.end();
}

}  // namespace services
