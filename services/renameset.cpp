// A dead run's begun rename sets: each read from its journal
// (readRenameSets), its other folders reached by the paths it recorded
// (reachPart), the state of each of its files told (accountFile), and the
// set decided from them all (detail::decideRenameSet): its waiting files
// given their names in every folder it spans (finishSet), or its mixture
// named (nameMixture), or all of it left for a later run, or no set to
// settle (settleRenameSets).  It decides which of a set's files and
// journals stay, and when the journal of a named mixture this run holds
// goes (settleHeldMixtures, at the run's end).

#include "services/leftovers.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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

namespace {

// Whether the journal text records a set with the token.
bool recordsSet(std::string_view text, const std::string& token)
{
    const std::vector<RenameSet> sets = readRenameSets(text);
    return std::any_of(sets.begin(), sets.end(), [&](const RenameSet& s) { return s.token == token; });
}

}  // namespace

bool leftovers_detail::heldAsMixture(const Identity& key)
{
    for (const HeldMixture& m : journals().mixtures) {
        struct stat sb {};
        if (::fstat(m.fd.get(), &sb) == 0 && Identity{sb.st_dev, sb.st_ino} == key) return true;
    }
    return false;
}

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

void leftovers_detail::settleHeldMixtures()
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

}  // namespace services
