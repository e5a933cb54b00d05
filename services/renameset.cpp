// A dead run's begun rename sets: each read from its journal
// (readRenameSets), its other folders reached by the paths it recorded
// (reachPart), the state of each of its files told (accountFile), and the
// set decided from them all (detail::decideRenameSet): its waiting files
// given their names in every folder it spans (finishSet), or its mixture
// named (nameMixture), or all of it left for a later run (nameLeftSet),
// or, where no name of it changed, its new files removed in every folder
// reached (removeUnbegunSet), or no set to settle (settleRenameSets).  A
// journal stays only while what it says is still true: it decides which
// of a set's files and journals stay, and, at the run's end, which
// journals this run named go once its own renames have made what they say
// untrue (settleNamedSets).

#include "services/leftovers.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/iofault.hpp"
#include "services/leftovers_detail.hpp"
#include "services/linewriter.hpp"
#include "services/runfolder.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"

namespace services {

using namespace leftovers_detail;

namespace {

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

}  // namespace

std::vector<RenameSet> leftovers_detail::readRenameSets(std::string_view text)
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
            open.parts.push_back(SetPart{std::string(line), {}, {}, {}});
        } else if (what == 'G' && open.parts.size() > 1) {
            open.parts.back().given = std::string(line);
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

std::vector<std::pair<std::string, JournalEntry>> leftovers_detail::asideLines(std::string_view text)
{
    // Every identity an aside name was listed with, the earlier ones too: a
    // finisher lists the earlier file it exchanges out of a final name
    // under the aside name that held the new file (renameProvenFile), and
    // one killed before the exchange leaves the new file there.
    std::vector<std::pair<std::string, JournalEntry>> asides;
    forEachJournalLine(text, [&](char what, std::string_view line) {
        JournalEntry e;
        if (what != '+') return;
        const auto rest = afterIdentity(line, e);
        if (!rest || rest->size() < 2 || rest->front() != ' ') return;
        const std::string_view name = rest->substr(1);
        if (looksSetAside(name)) asides.emplace_back(std::string(name), e);
    });
    return asides;
}

namespace {

// Whether the journal text records a set with the token.
bool recordsSet(std::string_view text, const std::string& token)
{
    const std::vector<RenameSet> sets = readRenameSets(text);
    return std::any_of(sets.begin(), sets.end(), [&](const RenameSet& s) { return s.token == token; });
}

}  // namespace

std::string leftovers_detail::quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + n + "'";
    return list;
}

namespace {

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
    std::string reachedAs;     // the text a clean-up of the folder reaches it by
    unsigned long long dev = 0;
    bool journalRead = false;  // the journal that records the set there is read (and held)
    std::map<std::string, JournalEntry> listed;
    std::vector<std::pair<std::string, JournalEntry>> asides;
    std::string unreached;     // why the folder cannot be read ("": read)
    std::string unjournalled;  // why no journal there tells where its new files wait ("": one does)
    bool busy = false;         // the journal there is in use by another process (a clean-up acting on it)
    [[nodiscard]] std::string shown(const std::string& leaf) const
    {
        return folder == "." ? leaf : (std::filesystem::path(folder) / leaf).string();
    }
};

// The folder a set's run recorded for another part, as its own lines
// named it: the text it gave, where that text leads from this run's
// folder to the very folder reached (a run of the same folder names its
// files so too); otherwise in full.
void nameReachedPart(PartSeen& p, const struct stat& dirStat)
{
    const std::string& given = p.part->given;
    if (given.empty() || given.find('\n') != std::string::npos) return;
    const RunFolder* own = heldFolder(".");
    if (own == nullptr) return;
    const OwnedFd there(::openat(own->fd, given.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat sb {};
    if (there.get() < 0 || ::fstat(there.get(), &sb) != 0 || sb.st_dev != dirStat.st_dev || sb.st_ino != dirStat.st_ino)
        return;
    p.folder = given;
    p.reachedAs = given;
}

// Another folder of a set, reached by the path its run recorded: the
// journal there that records the set with the same token, proving itself,
// dead (locked here) and this user's.  Where the folder is reached but no
// such journal read, its files are told by their identities alone.
void reachPart(const RenameSet& set, const SetPart& part, PartSeen& p)
{
    p.part = &part;
    p.folder = part.path;
    p.reachedAs = part.path;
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
        else nameReachedPart(p, dirStat);
    }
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
        const bool dead = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        if (dead) {
            const auto asides = asideLines(text);
            p.asides.insert(p.asides.end(), asides.begin(), asides.end());
        }
        if (!recordsSet(text, set.token)) continue;
        if (!dead) {
            p.busy = true;
            continue;
        }
        p.journal = std::move(fd);
        p.journalRead = true;
        p.dev = id.dev;
        p.listed = readJournal(text);
    }
    if (!p.journalRead)
        p.unjournalled = "its journal in the folder '" + (p.folder == "." ? part.path : p.folder) + "' " +
                         (p.busy ? "is in use by another process" : "cannot be found");
}

// The state of a file of a set now, and where its new file waits.
struct FileAccount {
    const SetFile* file = nullptr;
    PartSeen* part = nullptr;
    detail::SetFileState state = detail::SetFileState::unreached;
    std::string at;            // waiting: the name its new file has now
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
    // Its final name's file the one from before the set (none where there
    // was none), or another since.
    const bool priorUntouched = f.prior.ino == 0 ? !finalThere : finalThere && sameFileInFolder(f.prior, now, part.dev);
    if (!priorUntouched) {
        a.state = SetFileState::replaced;
        return a;
    }
    // A part whose journal is not read: where its new file waits is not
    // known (the run may have given it up), but its name has not changed.
    if (!part.journalRead) {
        a.state = SetFileState::untouched;
        return a;
    }
    a.state = SetFileState::changed;
    // The new file still listed (a file the run gave up, kept where it
    // is, is not).
    const auto still = part.listed.find(f.tempLeaf);
    if (still == part.listed.end() || still->second.ino != f.temp.ino || still->second.birth != f.temp.birth) return a;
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

// Why a file of the set keeps it from being finished, as the lines say it.
std::string whyState(const FileAccount& a)
{
    using detail::SetFileState;
    const std::string final = a.part->shown(a.file->finalLeaf);
    switch (a.state) {
    case SetFileState::replaced: return "the name '" + final + "' holds another file than when its renames began";
    case SetFileState::changed: return "the new file of '" + final + "' is not there as that run left it";
    case SetFileState::untouched: return a.part->unjournalled;
    case SetFileState::unreached: return a.part->unreached;
    default: return {};
    }
}

// Gives each waiting file of the set its final name, in every folder of
// it, holding the run locks the set records (those the dead run held) from
// the first rename to the last, and each only while its name holds what
// the account found there.  What it gave, what it could not do, and
// whether the set's files are to stay for a later run (a reason that may
// pass: a lock another run holds, a rename the system refused).  The
// locks are held, and once it has given a name SIGTERM, SIGINT and SIGHUP
// wait, until the caller has read the set again and said its fate (both
// let go with it): a run of those names that starts meanwhile is refused
// at its locks, and none renames over the set while its line is made.
struct Finished {
    std::vector<std::string> given;
    std::string why;
    bool keep = false;
    std::unique_ptr<BorrowedRunLocks> locks = std::make_unique<BorrowedRunLocks>();
    std::unique_ptr<CleanupSignalsBlocked> signalsWait;
};

Finished finishSet(std::vector<FileAccount>& files, std::vector<PartSeen>& parts)
{
    using detail::SetFileState;
    Finished done;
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
                if (done.locks->take(p.dirFd, lock)) continue;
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
            done.why = now.state == SetFileState::replaced ? whyState(now) : "the new file of '" + final +
                                                                                 "' is not there as that run left it";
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
                a.state = SetFileState::replaced;
                done.why = whyState(a);
            } else {
                const std::string what = "the new file of '" + final + "'";
                done.why = out.what == Removal::failed
                               ? what + " cannot be given its name (" + systemText(out.code) + ")"
                               : whyNot(what, out, [&](const std::string& n) { return a.part->shown(n); },
                                        "given its name");
                done.keep = out.what != Removal::changed;
            }
            return done;
        }
        if (!done.signalsWait) done.signalsWait = std::make_unique<CleanupSignalsBlocked>();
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

// What the set's names hold, as the lines list them: those that hold the
// dead run's new files, those that hold the files from before it or
// others, and, by folder, those that cannot be seen.
struct NamesHeld {
    std::vector<std::string> renamed;
    std::vector<std::string> others;
    std::vector<std::pair<std::string, std::vector<std::string>>> unseen;
};

NamesHeld namesHeld(const std::vector<FileAccount>& files)
{
    NamesHeld held;
    for (const FileAccount& a : files) {
        const std::string final = a.part->shown(a.file->finalLeaf);
        if (a.state == detail::SetFileState::renamed) {
            held.renamed.push_back(final);
        } else if (a.state != detail::SetFileState::unreached) {
            held.others.push_back(final);
        } else {
            auto it = std::find_if(held.unseen.begin(), held.unseen.end(),
                                   [&](const auto& u) { return u.first == a.part->part->path; });
            if (it == held.unseen.end()) it = held.unseen.insert(held.unseen.end(), {a.part->part->path, {}});
            it->second.push_back(a.file->finalLeaf);
        }
    }
    return held;
}

std::string unseenText(const NamesHeld& held)
{
    std::string text;
    for (const auto& [folder, names] : held.unseen)
        text += " What these names in the folder '" + folder + "' hold cannot be seen: " + quotedList(names) + ".";
    return text;
}

// What becomes of the journal that names a set, as the end of its line
// says it.
enum class JournalFate {
    goes,      // the set is over in its folder: it goes now
    lasts,     // it stays until a complete run replaces the names (and that run removes it)
    waits,     // it stays with the new files that wait, for a later run to give them their names
};

std::string fateText(const FolderSeen& seen, const JournalSeen& js, JournalFate fate, const std::vector<std::string>& kept)
{
    const std::string journal = "Its journal '" + seen.shown(js.name) + "'";
    switch (fate) {
    case JournalFate::goes:
        return " " + journal + " goes: each name of the set in its folder holds that run's new file or a later one.)";
    case JournalFate::waits:
        return " " + journal + " stays with the new files that wait (" + quotedList(kept) +
               "): a later run gives them their names once it can, unless a complete run replaces these names "
               "first.)";
    case JournalFate::lasts: break;
    }
    return " " + journal + " stays, to say so, until a complete run replaces them.)";
}

// The line of a mixture that is not finished, said once the set's fate is
// known: which names this run gave (if any), why the rest cannot take
// theirs, which final names hold the dead run's new files, which the files
// from before, which cannot be seen, and what becomes of the journal; once
// a run a set (by its token: the set's parts in other folders say no
// more).
void nameMixture(const FolderSeen& seen, const JournalSeen& js, const RenameSet& set,
                 const std::vector<FileAccount>& files, const std::vector<std::string>& given, const std::string& why,
                 JournalFate fate, const std::vector<std::string>& kept)
{
    const NamesHeld held = namesHeld(files);
    // A folder of the set that cannot be seen: each folder's journal says
    // what it can of its own names.
    const std::string token = (set.token.empty() ? identityText(js.id) : set.token) +
                              (held.unseen.empty() ? std::string() : " " + seen.shown(js.name));
    if (!journals().toldSets.insert(token).second) return;
    const std::string gave = given.empty()      ? ", and"
                             : given.size() == 1 ? ": this run has given " + quotedList(given) + " its name, but"
                                                 : ": this run has given " + quotedList(given) + " theirs, but";
    zvtowe("t", 0, "x", " (A run that has ended " + std::string(endedAmongRenames(set)) + gave +
                            " the rest cannot take theirs" + (set.broken ? std::string() : ": " + why) +
                            ". These names hold that run's new files: " + quotedList(held.renamed) + "." +
                            (held.others.empty() ? std::string()
                                                 : " These names hold the files from before that run, or others: " +
                                                       quotedList(held.others) + ".") +
                            unseenText(held) + fateText(seen, js, fate, kept));
}

// The line of a set none of whose names can be seen to have changed, but
// that cannot be read whole: it stays, with the new files that wait in
// its folder, which of its names hold what said from its own folder.
void nameLeftSet(const FolderSeen& seen, const JournalSeen& js, const RenameSet& set,
                 const std::vector<FileAccount>& files, const std::string& why, const std::vector<std::string>& kept)
{
    const std::string token = set.token.empty() ? identityText(js.id) : set.token;
    if (!journals().toldSets.insert(token + " " + seen.shown(js.name)).second) return;
    std::vector<std::string> here;
    for (const FileAccount& a : files)
        if (a.part->part == &set.parts.front()) here.push_back(a.part->shown(a.file->finalLeaf));
    zvtowe("t", 0, "x", " (The journal '" + seen.shown(js.name) + "' of a run that has ended stays" +
                            (kept.empty() ? std::string() : ", with its new files " + quotedList(kept)) + ": its run " +
                            std::string(endedAmongRenames(set)) + ", and " + why +
                            ", so whether any of its names changed is not known. These names in its folder hold the "
                            "files from before that run, or others: " +
                            quotedList(here) +
                            ". A later run that can read the whole set gives the rest their names or names them, "
                            "unless a complete run replaces these names first.)");
}

// A set none of whose names changed, in any folder it reached: it never
// began, so its new files go in each of them, said once: those of this
// folder and of a folder whose journal tells them with this clean-up, and
// those of a folder whose journal is not read (lost with a power cut, or
// removed) through the identities this journal records.
void removeUnbegunSet(const JournalSeen& js, const RenameSet& set,
                      const std::vector<FileAccount>& files)
{
    using detail::SetFileState;
    std::vector<std::pair<const FileAccount*, std::string>> newFiles;
    for (const FileAccount& a : files) {
        if (a.state == SetFileState::waiting) {
            newFiles.emplace_back(&a, a.at);
        } else if (a.state == SetFileState::untouched) {
            JournalEntry now;
            if (leafIdentity(a.part->dirFd, a.file->tempLeaf, now) && sameFileInFolder(a.file->temp, now, a.part->dev))
                newFiles.emplace_back(&a, a.file->tempLeaf);
        }
    }
    if (newFiles.empty()) return;
    const std::string token = set.token.empty() ? identityText(js.id) : set.token;
    if (journals().toldSets.insert(token).second) {
        std::vector<std::string> shownFiles;
        for (const auto& [a, at] : newFiles) shownFiles.push_back(a->part->shown(at));
        zvtowe("t", 0, "x", " (A run that has ended was stopped before any of its new files took its name, so each "
                            "name keeps the file from before that run: this run removes its new files " +
                                quotedList(shownFiles) + ".)");
    }
    for (const auto& [a, at] : newFiles) {
        if (a->state != SetFileState::untouched) continue;
        JournalEntry proving = a->file->temp;
        proving.dev = a->part->dev;
        const auto shown = [&](const std::string& n) { return a->part->shown(n); };
        const RemovalOutcome out = removeProvenFile(a->part->dirFd, a->part->folder,
                                                    a->part->folder == "." ? "" : a->part->folder, at, proving,
                                                    AsideProof::journal);
        if (const std::string stays = whyNot("it", out, shown); !stays.empty())
            zvtowe("t", 0, "x", " (The file '" + shown(at) + "' of a run that has ended stays: " + stays + ".)");
    }
}

// Whether the set is over in the folder of the journal at hand: each
// final name it records there holds that run's new file, or another file
// than the one from before (a later run's).
bool overHere(const std::vector<FileAccount>& files, const PartSeen& here)
{
    bool any = false;
    for (const FileAccount& a : files) {
        if (a.part != &here) continue;
        any = true;
        if (a.state != detail::SetFileState::renamed && a.state != detail::SetFileState::replaced) return false;
    }
    return any;
}

}  // namespace

void leftovers_detail::settleRenameSets(FolderSeen& seen, JournalSeen& js)
{
    using detail::SetFileState;
    using detail::SetVerdict;
    for (const RenameSet& set : js.sets) {
        std::vector<PartSeen> parts(set.parts.size());
        parts[0].part = &set.parts[0];
        parts[0].dirFd = seen.dirFd;
        parts[0].folder = seen.folder;
        parts[0].dev = js.id.dev;
        parts[0].journalRead = true;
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
        // A set settled here is settled in each other folder it reached
        // too: the dead run's journals there go with what they told.
        const auto sweepOthers = [&] {
            for (std::size_t k = 1; k < parts.size(); ++k)
                if (parts[k].dirFd >= 0) seen.alsoSweep.push_back(parts[k].reachedAs);
        };
        SetVerdict verdict = detail::decideRenameSet(states());
        Finished done;
        if (verdict == SetVerdict::finish) {
            done = finishSet(files, parts);
            // Read again: what the names hold now, whoever changed them.
            for (FileAccount& a : files) a = accountFile(*a.file, *a.part);
            verdict = detail::decideRenameSet(states());
            if (verdict == SetVerdict::none && !done.given.empty())
                zvtowe("t", 0, "x", " (A run that has ended " + std::string(endedAmongRenames(set)) + ": this "
                                    "run has given the rest theirs, each written whole before the renames began: " +
                                        quotedList(done.given) + ".)");
        }
        if (verdict == SetVerdict::none || verdict == SetVerdict::notBegun) {
            if (verdict == SetVerdict::notBegun) removeUnbegunSet(js, set, files);
            sweepOthers();
            continue;
        }
        if (!done.given.empty()) sweepOthers();
        std::string why = done.why;
        if (why.empty())
            for (const FileAccount& a : files)
                if (a.state == SetFileState::unreached) {
                    why = whyState(a);
                    break;
                }
        if (why.empty())
            for (const FileAccount& a : files)
                if (a.state != SetFileState::renamed && a.state != SetFileState::waiting) {
                    why = whyState(a);
                    break;
                }
        // What stays: the set's waiting files here where the reason may
        // pass (a folder of it unread, a lock another run holds, a rename
        // refused), and the journal while what it says lasts.
        const bool over = overHere(files, parts[0]);
        const bool mayPass = done.keep || verdict == SetVerdict::leave ||
                             std::any_of(files.begin(), files.end(), [](const FileAccount& a) {
                                 return a.state == SetFileState::unreached ||
                                        (a.state == SetFileState::untouched && a.part->busy);
                             });
        std::vector<std::string> kept;
        if (mayPass)
            for (const FileAccount& a : files)
                if (a.part == &parts[0] && a.state == SetFileState::waiting) {
                    seen.keep.insert(a.at);
                    kept.push_back(seen.shown(a.at));
                }
        if (over) {
            // Over here, whatever another folder holds: the journal goes
            // now, with what it lists.
            if (verdict == SetVerdict::name)
                nameMixture(seen, js, set, files, done.given, why, JournalFate::goes, kept);
            continue;
        }
        if (js.stays.empty()) js.stays = "-";
        js.readAtEnd = true;
        if (verdict == SetVerdict::leave)
            nameLeftSet(seen, js, set, files, why, kept);
        else
            nameMixture(seen, js, set, files, done.given, why, kept.empty() ? JournalFate::lasts : JournalFate::waits,
                        kept);
    }
}

namespace detail {

SetVerdict decideRenameSet(const std::vector<SetFileState>& files)
{
    const auto count = [&](SetFileState s) { return static_cast<std::size_t>(std::count(files.begin(), files.end(), s)); };
    const std::size_t renamed = count(SetFileState::renamed);
    if (renamed == files.size()) return SetVerdict::none;
    if (renamed == 0) {
        // A part not seen may have taken its names: nothing of it goes.
        if (count(SetFileState::unreached) != 0) return SetVerdict::leave;
        // No final name changed anywhere: the set never began, whatever a
        // folder's journal says or lacks.
        if (count(SetFileState::replaced) == 0) return SetVerdict::notBegun;
        // Names that hold later files, and nothing of the set waits: over.
        if (count(SetFileState::waiting) == 0) return SetVerdict::none;
        // Later files at some names, new files waiting for the others:
        // whether the set began is not known.
        return SetVerdict::leave;
    }
    if (count(SetFileState::waiting) + renamed == files.size()) return SetVerdict::finish;
    return SetVerdict::name;
}

}  // namespace detail

namespace {

// This run's own new files in the folder open on `dirFd`, as its journal
// there records its rename sets: what proves a name replaced by this run.
std::vector<JournalEntry> ownSetFilesIn(int dirFd)
{
    std::vector<JournalEntry> own;
    const RunFolder* held = heldFolderOf(dirFd);
    const Journal* j = held == nullptr ? nullptr : keptJournal(*held);
    if (j == nullptr) return own;
    for (const RenameSet& set : readRenameSets(j->setLines))
        for (const SetFile& f : set.parts.front().files) own.push_back(f.temp);
    return own;
}

// Whether what the journal says of its folder is untrue now that this run
// has made its files: the set is over there (each final name its sets
// record there holds that run's new file or a later one); for a journal
// that cannot prove itself, each final name of its sets holds one of this
// run's own new files (this run's journal proves them), and each other
// name it lists none, one of those, or a file of a form every clean-up
// names by its form.
bool untrueNow(const NamedSet& m, unsigned long long dev)
{
    if (m.unproven) {
        const std::vector<JournalEntry> own = ownSetFilesIn(m.dirFd);
        const auto replaced = [&](const std::string& leaf) {
            JournalEntry now;
            if (!leafIdentity(m.dirFd, leaf, now)) return true;
            return std::any_of(own.begin(), own.end(), [&](const JournalEntry& e) {
                return e.ino == now.ino && e.birth == now.birth;
            });
        };
        // A file it lists of a form every clean-up names as it is (a
        // temporary of that run's) keeps no journal: it proves nothing of
        // the file either.
        for (const auto& [leaf, entry] : m.listed)
            if (!replaced(leaf) && !looksStaged(leaf) && !isTemporaryName(leaf) && !looksSetAside(leaf)) return false;
        for (const RenameSet& set : m.sets)
            for (const SetFile& f : set.parts.front().files)
                if (!replaced(f.finalLeaf)) return false;
        return true;
    }
    PartSeen here;
    here.dirFd = m.dirFd;
    here.folder = m.folder;
    here.dev = dev;
    std::vector<FileAccount> files;
    for (const RenameSet& set : m.sets) {
        here.part = &set.parts.front();
        for (const SetFile& f : set.parts.front().files) files.push_back(accountFile(f, here));
    }
    return overHere(files, here);
}

}  // namespace

void leftovers_detail::settleNamedSets()
{
    auto& named = journals().namedSets;
    for (NamedSet& m : named) {
        // The journal read then, still a dead run's: locked again here.
        const OwnedFd fd(::openat(m.dirFd, m.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        JournalEntry id;
        if (fd.get() < 0 || !descriptorIdentity(fd.get(), id) || id.ino != m.id.ino || id.birth != m.id.birth ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !untrueNow(m, id.dev))
            continue;
        const std::string shownDir = m.folder == "." ? "" : m.folder;
        // The set's new files that waited here go first (each still the
        // very file listed); the journal goes with the last, unless
        // another file it lists is still there (the clean-up could not
        // remove it then, and said why).
        const auto ofTheSet = [&](const JournalEntry& entry) {
            return std::any_of(m.sets.begin(), m.sets.end(), [&](const RenameSet& set) {
                const auto& here = set.parts.front().files;
                return std::any_of(here.begin(), here.end(), [&](const SetFile& f) {
                    return f.temp.ino == entry.ino && f.temp.birth == entry.birth;
                });
            });
        };
        bool left = false;
        if (!m.unproven)
            for (const auto& [leaf, entry] : m.listed) {
                JournalEntry now;
                if (!leafIdentity(m.dirFd, leaf, now) || now.ino != entry.ino || now.birth != entry.birth) continue;
                JournalEntry proving = entry;
                proving.dev = id.dev;
                left |= !ofTheSet(entry) ||
                        removeProvenFile(m.dirFd, m.folder, shownDir, leaf, proving, AsideProof::journal).what !=
                            Removal::removed;
            }
        if (!left) (void)removeProvenFile(m.dirFd, m.folder, shownDir, m.name, id, AsideProof::journal, fd.get());
    }
    named.clear();
}

}  // namespace services
