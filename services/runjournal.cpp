// The run's own journals (services/leftovers.hpp): one in each folder
// where the run makes a file, made exclusively and locked at the first,
// its own identity its first line; each file listed as it is made and
// given up as it is renamed, deleted or kept; the rename set recorded in
// every folder of it before the first rename (beginRenameSet) and the
// journals flushed then (flushRunJournals); the journals ended at the
// run's end (endRunJournals).  It decides what a journal lists and when
// that is on the disk, what replaces a journal whose line cannot be
// written, and what the run says of a file no journal can list and of a
// journal that cannot be removed.  It also reads and writes the journal's
// text and names, the one format every clean-up reads.

#include "services/leftovers.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "services/core/context.hpp"
#include "services/iofault.hpp"
#include "services/leftovers_detail.hpp"
#include "services/linewriter.hpp"
#include "services/runfolder.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"

namespace services {

using namespace leftovers_detail;

namespace {

// A journal's key: the folder held (one entry a folder while it exists).
const RunFolder* journalKey(const RunFolder& f) { return &f; }

}  // namespace

JournalState& leftovers_detail::journals()
{
    static JournalState j;
    return j;
}

Journal* leftovers_detail::keptJournal(const RunFolder& folder)
{
    auto& byFolder = journals().byFolder;
    const auto it = byFolder.find(journalKey(folder));
    return it == byFolder.end() || it->second.fd < 0 ? nullptr : &it->second;
}

namespace {

// What a journal's name leads to now: the journal the run holds open (the
// leaf's device and inode its descriptor's: the kernel gives the inode of
// a file held open to no other, so this proves it on any file system),
// another file or none, or nothing the run can tell, where its descriptor
// or its name cannot be read (a network file system whose connection has
// dropped, on which a file the server made at the name meanwhile may show
// the same inode number): `why` gets the system's error.
enum class JournalAtName { held, notHeld, cannotTell };
JournalAtName journalAtName(const Journal& j, int& why)
{
    struct stat held {};
    if (::fstat(j.fd, &held) != 0) {
        why = errno != 0 ? errno : EIO;
        return JournalAtName::cannotTell;
    }
    JournalEntry named;
    if (!leafIdentity(j.folder->fd, j.leaf, named)) {
        if (errno == ENOENT) return JournalAtName::notHeld;
        why = errno != 0 ? errno : EIO;
        return JournalAtName::cannotTell;
    }
    const unsigned long long heldDev = (static_cast<unsigned long long>(major(held.st_dev)) << 32) | minor(held.st_dev);
    return named.dev == heldDev && named.ino == held.st_ino ? JournalAtName::held : JournalAtName::notHeld;
}

// The error a journal's removal gives where the run cannot tell whether
// its name still leads to it: it is left, never removed.
constexpr int kJournalUntold = -1;

// A journal's write or removal through the fault seam.  Removed through
// the folder held, and only while its name still leads to the journal
// itself: a file put at its name (a copy, in a folder put back where the
// run's was moved from) is not the run's; its own is gone from its name
// then, and nothing of the run's is left to remove.  What the run cannot
// tell stays (kJournalUntold, the system's error in `why`).
int unlinkJournal(const Journal& j, int* why = nullptr)
{
    if (const int fault = ioFault(IoOp::Journal); fault != 0) return fault;
    int untold = 0;
    switch (journalAtName(j, untold)) {
    case JournalAtName::notHeld: return 0;
    case JournalAtName::cannotTell:
        if (why != nullptr) *why = untold;
        return kJournalUntold;
    case JournalAtName::held: break;
    }
    // ENOENT: gone from its name already (its folder removed with it).
    return ::unlinkat(j.folder->fd, j.leaf.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace

std::string leftovers_detail::systemText(int code) { return std::generic_category().message(code); }

namespace {

// A file of the run as the lines name it: by its name in the run's own
// folder, otherwise in full, in the folder where the kernel has it now.
std::string shownPath(const RunFolder& folder, const std::string& given, const std::string& leaf)
{
    if (heldFolder(".") == &folder) return leaf;
    return (std::filesystem::path(folderShownName(folder, given)) / leaf).string();
}

bool stillListedFile(const RunFolder& folder, const std::string& leaf, const JournalEntry& listed);
int flushJournal(Journal& j);

// Whether a later run can prove the journal this run's: its own line has a
// time of making, and the file still has the identity that line gives.
bool provesItself(const Journal& j)
{
    JournalEntry now;
    return j.own.birth != 0 && descriptorIdentity(j.fd, now) && now.ino == j.own.ino && now.birth == j.own.birth;
}

// What the run's end says of a journal that could not be removed, and of
// the files it still lists that are still there (each said once a run).
// `untold`: the run left it because it cannot tell whether its name still
// leads to it (`code`, the system's error, is why).
void tellJournalStays(Journal& j, int code, bool untold = false)
{
    std::vector<std::string> atRisk;
    for (const auto& [leaf, listed] : j.listed)
        if (stillListedFile(*j.folder, leaf, listed.id)) atRisk.push_back(leaf);
    const std::string journal = shownPath(*j.folder, j.given, j.leaf);
    const std::string head =
        " (This run's journal '" + journal +
        (untold ? "' is left as it is: this run cannot tell whether it is still the file it made there ("
                : "' cannot be removed (") +
        systemText(code) + ")";
    // A later run acts only on a journal that proves itself: where its
    // own line does not (no time of making, or an identity the file has
    // not kept), each later run names it and what it still lists, and
    // removes none of it.  One the run cannot read now proves itself
    // where it is the journal, and has a time of making.
    const bool proves = untold ? j.own.birth != 0 : provesItself(j);
    if (!proves) {
        const bool ends = atRisk.empty() && !j.setLines.empty();
        zvtowe("t", 0, "x", head +
                                "; it cannot prove itself this run's journal on this file system, so each later run "
                                "in this folder names it" +
                                (atRisk.empty() ? std::string() : " and the files it still lists") + " and removes none" +
                                (ends ? ", until a complete run has replaced every name of its set" : std::string()) +
                                ".)");
        for (const std::string& leaf : atRisk) {
            if (!journals().toldAtRisk.insert(leafKey(*j.folder, leaf)).second) continue;
            zvtowe("t", 0, "x", " (The file '" + shownPath(*j.folder, j.given, leaf) +
                                    "' is left, and this run's journal still lists it: no later run removes it.)");
        }
        return;
    }
    // What the next run reads is what the disk holds: "may" where the
    // journal could not be flushed there.
    const bool onDisk = flushJournal(j) == 0;
    const std::string removes = onDisk ? "removes" : "may remove";
    const std::string where = untold ? "where it is, " : "";
    zvtowe("t", 0, "x", head +
                            (atRisk.empty() ? "; it lists none of the run's files, and " + where +
                                                  "a later run in this folder " + removes + " it.)"
                                            : "; " + where + "the next run in this folder " + removes +
                                                  " the files it still lists.)"));
    for (const std::string& leaf : atRisk) {
        if (!journals().toldAtRisk.insert(leafKey(*j.folder, leaf)).second) continue;
        zvtowe("t", 0, "x", " (The file '" + shownPath(*j.folder, j.given, leaf) +
                                "' is left, and this run's journal still lists it: the next run in this folder " +
                                removes + " it.)");
    }
}

// The line of a journal that stays to tell a set broken after its first
// rename.
std::string journalStaysLine(const Journal& j)
{
    return " (This run's journal '" + shownPath(*j.folder, j.given, j.leaf) +
           "' stays: it tells the next run in its folder which names hold this run's new files, until a complete "
           "run replaces them.)";
}

// Ends the journals: each removed (`remove`), its lock given up.  `tell`:
// the run's end, whose lines say what a journal that stays means.
void closeJournals(bool remove, bool tell)
{
    for (const Journal& spoiled : journals().spoiled) {
        int why = 0;
        const int code = remove ? unlinkJournal(spoiled, &why) : 0;
        const std::string journal = shownPath(*spoiled.folder, spoiled.given, spoiled.leaf);
        if (tell && code == kJournalUntold)
            zvtowe("t", 0, "x", " (This run's journal '" + journal +
                                    "' is left as it is: this run cannot tell whether it is still the file it made "
                                    "there (" + systemText(why) + "); it lists none of the run's files.)");
        else if (tell && code != 0)
            zvtowe("t", 0, "x", " (This run's journal '" + journal + "' cannot be removed (" + systemText(code) +
                                    "); it lists none of the run's files, and it is left as it is.)");
        forgetSignalCleanupJournal(*spoiled.folder, spoiled.leaf);
        (void)::close(spoiled.fd);
    }
    journals().spoiled.clear();
    for (auto& [folder, j] : journals().byFolder) {
        if (j.fd < 0) continue;
        if (remove && j.keepsSet) {
            // The run's set broke after its first rename: the journal tells
            // the next runs which names hold its new files.  Said with the
            // rename point's account, unless it was made since in place of
            // the one said.
            if (tell && !j.staysTold) zvtowe("t", 0, "x", journalStaysLine(j));
        } else if (remove) {
            int why = 0;
            const int code = unlinkJournal(j, &why);
            if (tell && code == kJournalUntold) {
                tellJournalStays(j, why, true);
            } else if (tell && code != 0) {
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

// The signal handler's lists are below the journals: they list each file
// of theirs in its journal, and end the journals with their own end,
// through what is installed here, before any file can be listed.
const bool kSignalCleanupJournals = [] {
    installSignalCleanupJournals({
        [](const std::string& path, const FileId& made) { journalRunFile(path, made); },
        [](const std::string& path) { journalRunFile(path); },
        unjournalRunFile,
        endRunJournals,
        runJournalStarted,
    });
    return true;
}();

bool digitsOnly(std::string_view s)
{
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool leftovers_detail::isRunTail(std::string_view tail)
{
    const std::size_t dash = tail.find('-');
    return dash != std::string_view::npos && digitsOnly(tail.substr(0, dash)) && digitsOnly(tail.substr(dash + 1));
}

namespace {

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

}  // namespace

std::string leftovers_detail::identityText(const JournalEntry& id)
{
    return std::to_string(id.dev) + " " + std::to_string(id.ino) + " " + std::to_string(id.birth);
}

namespace {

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
        addSignalCleanupJournal(folder, leaf, fd, fresh.path, held.birth != 0);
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
    // One that keeps a broken set keeps it, and no signal removes it.
    if (fresh != nullptr && old.keepsSet && !fresh->setLines.empty()) {
        fresh->keepsSet = true;
        forgetSignalCleanupJournal(folder, fresh->leaf);
    }
    return true;
}

// Whether the leaf of the folder held still is the file listed.
bool stillListedFile(const RunFolder& folder, const std::string& leaf, const JournalEntry& listed)
{
    JournalEntry now;
    return leafIdentity(folder.fd, leaf, now) && now == listed;
}

}  // namespace

std::string leftovers_detail::readHead(int fd)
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

std::string leftovers_detail::readAll(int fd)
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

namespace {

bool unlistIn(const RunFolder& folder, const std::string& leaf);

}  // namespace

bool leftovers_detail::listAside(int dirFd, const std::string& folder, const std::string& leaf, const JournalEntry& id,
                                 bool onDisk)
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

void leftovers_detail::unlistAside(int dirFd, const std::string& leaf)
{
    if (const RunFolder* held = heldFolderOf(dirFd)) (void)unlistIn(*held, leaf);
}

std::optional<std::string_view> leftovers_detail::afterIdentity(std::string_view text, JournalEntry& e)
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

void leftovers_detail::takeJournalLines(std::string_view text, std::map<std::string, JournalEntry>& files)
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

void endRunJournals()
{
    settleNamedSets();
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
    // and what its final name holds now, and the run locks that lie there
    // (a run that finishes the set takes them).
    const auto part = [](const RunFolder& folder, const std::vector<const RenameSetFile*>& its, char kind,
                         std::string& lines) {
        std::size_t count = 0;
        for (const RenameSetFile* f : its) {
            const JournalEntry& temp = f->id;
            if (!isJournalFileName(f->temp) || !isJournalFileName(f->finalName) ||
                f->temp.find('\n') != std::string::npos || f->finalName.find('\n') != std::string::npos)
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
            // And as the run's lines name its files there, for a later
            // run's lines of the set.
            if (const Journal* there = keptJournal(*other);
                there != nullptr && !there->given.empty() && there->given.find('\n') == std::string::npos)
                lines += "G " + there->given + "\n";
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

std::vector<std::string> keepRenameSetJournals()
{
    // The journal says that the run ended among its renames, so that a
    // later run names the set as a failed run's, not as a stopped one's.
    // Should the line not reach the disk, the set is named all the same.
    constexpr std::string_view kBroken = "B broken\n";
    std::vector<std::string> lines;
    for (auto& [folder, j] : journals().byFolder) {
        if (j.fd < 0 || j.setLines.empty()) continue;
        j.keepsSet = true;
        if (appendLine(j, std::string(kBroken)) == 0) j.setLines += kBroken;
        // A signal from now on leaves it: it is all that tells the mixture.
        forgetSignalCleanupJournal(*j.folder, j.leaf);
        j.staysTold = true;
        lines.push_back(journalStaysLine(j));
    }
    return lines;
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

ListedFate laterRunWithListed(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    Journal* j = folder == nullptr ? nullptr : keptJournal(*folder);
    if (j == nullptr) return ListedFate::namedOnly;
    const auto listed = j->listed.find(leafName(path));
    // A file listed without a time of making proves nothing either, in a
    // journal that does.
    if (!provesItself(*j) || (listed != j->listed.end() && listed->second.id.birth == 0)) return ListedFate::namedOnly;
    return flushJournal(*j) == 0 ? ListedFate::removed : ListedFate::mayBeRemoved;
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

std::vector<std::string> leftovers_detail::journalNamesIn(int dirFd)
{
    std::vector<std::string> names;
    (void)forEachNameIn(dirFd, [&](std::string_view name) {
        if (isJournalName(name)) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

bool leftovers_detail::isOwnJournal(int fd)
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

}  // namespace services
