// A clean-up of a folder (removeDeadRunFiles), in three steps: what the
// folder holds now, read once (readFolder: its journals, dead or live, and
// the names that look like a run's files); each begun rename set of a
// dead run finished or named in every folder it spans (settleRenameSets,
// services/renameset.cpp); and what is proven a dead run's removed
// (removeProvenListed), the rest named (sweepFolder).  It decides which
// journals are dead runs' of this user that prove themselves, which of
// their files a live run still lists (liveClaim), and what is only named:
// a journal that cannot prove itself, a file nothing proves a run's, a
// name of a run's form that no journal lists.

#include "services/leftovers.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/leftovers_detail.hpp"
#include "services/linewriter.hpp"
#include "services/runfolder.hpp"
#include "services/stagedfiles.hpp"

namespace services {

using namespace leftovers_detail;

namespace {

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

bool looksStaged(std::string_view name)
{
    const std::size_t mark = name.rfind(kStagedMark);
    return mark != std::string_view::npos && mark > 0 && isRunTail(name.substr(mark + kStagedMark.size()));
}

namespace {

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
// this clean-up holds and dead ones are not another's), and for each later
// one only what may have changed: a journal whose size or time of change
// is not what was read is read on from where it was read, and where one
// has gone from its name or another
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
    if (holding.count(id) != 0 || isOwnJournal(fd.get())) return false;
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
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && seen.heldKeys().count(it->id) == 0)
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
    // A file of a set may wait at an aside name it lists, under any of
    // the identities it listed the name with (a finisher's exchange).
    for (const auto& [file, entry] : asideLines(text)) {
        seen.asides.emplace_back(file, entry);
        JournalEntry now;
        if (leafIdentity(seen.dirFd, file, now) && now.dev == dev && now.ino == entry.ino && now.birth == entry.birth)
            seen.accounted.insert(file);
    }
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

// A dead journal whose begun set this run names or leaves, as the
// clean-up read it, for this run's end (settleNamedSets).
void readAtTheEnd(const FolderSeen& seen, const JournalSeen& js, bool unproven)
{
    NamedSet named;
    named.dirFd = seen.dirFd;
    named.folder = seen.folder;
    named.name = js.name;
    named.id = js.id;
    named.sets = js.sets;
    named.listed = js.listed;
    named.unproven = unproven;
    journals().namedSets.push_back(std::move(named));
}

// A dead journal that cannot prove itself: never acted on, but named,
// with every file it lists still there and each begun set with what its
// final names hold (where times of making on both sides tell it), once a
// run.
void nameUnprovenJournal(const FolderSeen& seen, const JournalSeen& js)
{
    tellLeft(seen.shown(js.name), js.sb);
    for (const auto& [file, entry] : js.listed) tellUnproven(seen, file);
    const bool begun = std::any_of(js.sets.begin(), js.sets.end(),
                                   [](const RenameSet& set) { return !set.parts.front().files.empty(); });
    if (!begun) return;
    // Read again at this run's end: a complete run of the set's names
    // (its own journal proves its files) ends what it says.
    readAtTheEnd(seen, js, true);
    if (!journals().toldSets.insert(identityText(js.id)).second) return;
    constexpr std::string_view kUntil = " Each run says so until a complete run of those names has replaced them all, "
                                        "and that run removes the journal.)";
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
                                    " hold that run's new files." + std::string(kUntil));
        else if (!renamed.empty() && !others.empty())
            zvtowe("t", 0, "x", head + ", but it cannot prove itself that run's journal, so this run renames "
                                       "nothing. These names hold the files it lists as that run's new files: " +
                                    quotedList(renamed) + ". These names hold the files from before that run, or others: " +
                                    quotedList(others) + "." + std::string(kUntil));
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
    // Its set is named, or left: read again at this run's end, which
    // removes it once its renames have made what it says untrue.
    if (js.readAtEnd) readAtTheEnd(seen, js, false);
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
