#include "services/stagedfiles.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

struct Staged {
    std::string finalName;      // as the run named it
    std::string finalKey;       // fileKey of the name: two spellings of one file meet
    std::string temp;           // the name on disk; empty while none exists
    // The folder the temporary was made in, held: its renames and its
    // removal are leaves there (a folder moved during the run is the one
    // its files are in; a copy put back at the old name is not the run's).
    // The temporary is the run's own while its name leads to the file the
    // signal lists hold open for it (heldLeaf): never judged by its name.
    const RunFolder* folder = nullptr;
    std::int64_t startSize = 0;  // bytes at markStagedStart
    bool keep = false;           // takes its name at the rename point
    bool unfinished = false;     // kept already, but the run has more to write into it
    bool broken = false;         // its closer could not write it whole: it goes at the rename point
};

struct Registry {
    std::vector<Staged> files;
    // The folders a file took a name in, held, with the name the run gave
    // the folder: each is flushed once the renames are done.
    std::vector<std::pair<const RunFolder*, std::string>> renamedFolders;
    // Where the new file of a final name whose rename failed was left.
    std::vector<std::pair<std::string, std::string>> leftAt;
    int stagingCreations = 0;
    bool failedRunKeepsFinalNames = false;
    std::string solutionFile;   // the run's Solution file, when it has one
    // A result of the run kept though it may be incomplete ("<final
    // name>.failed" at once), deleted as incomplete, or one its closer could
    // not write whole: the set of the run's new files is not whole, and no
    // final name changes, at whatever end.
    bool resultsIncomplete = false;
    // The last rename point gave the run's files their final names, and
    // none was kept under a failed run's name.
    bool finalNamesTaken = false;
    // Final names whose every failed run's name was taken: their files are
    // kept under their temporaries' names, and the lines say why.
    std::set<std::string> allTaken;
    // Final names whose temporary a removal left (another file at its
    // name, or one the run cannot tell from another), which its line
    // named: no line says it deleted.
    std::set<std::string> leftAtRemoval;
    // The files retained as possibly incomplete, as a signal's line names
    // them: from their rename on, before the run's own lines say so.
    std::string retainedAtSignal;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// A staged file of an earlier run context is that run's business: a fresh
// context starts with none (its temporaries are left where they are).
const bool kRegistered = registerReset([] { registry() = Registry{}; });

Staged* findResult(const std::string& name)
{
    auto& r = registry().files;
    if (name.empty() || r.empty()) return nullptr;
    const std::string key = fileKey(name);
    for (Staged& s : r)
        if (s.finalName == name || s.finalKey == key) return &s;
    return nullptr;
}

// The entry of a name with a temporary on disk now.
Staged* findFinal(const std::string& name)
{
    Staged* s = findResult(name);
    return s != nullptr && !s->temp.empty() ? s : nullptr;
}

Staged* findTemp(const std::string& diskName)
{
    if (diskName.empty()) return nullptr;
    for (Staged& s : registry().files)
        if (s.temp == diskName) return &s;
    return nullptr;
}

Staged& declare(const std::string& name)
{
    if (Staged* s = findResult(name)) return *s;
    Staged s;
    s.finalName = name;
    s.finalKey = fileKey(name);
    return registry().files.emplace_back(std::move(s));
}

// The one place where the staging of a temporary ends (renamed, deleted or
// kept under another name): the name stays a staged result of the run.  The
// temporary leaves the signal list here, once nothing of the run's is under
// its name any more: a signal before that removes it.
void endStaging(Staged& s)
{
    forgetSignalCleanupFile(s.temp);
    s.temp.clear();
    s.startSize = 0;
    s.keep = false;
    s.unfinished = false;
    s.broken = false;
}

// The folder a staged file's names are leaves of: the one held since its
// temporary was made; by name where none could be held.
int dirOf(const Staged& s) { return s.folder != nullptr ? s.folder->fd : AT_FDCWD; }
std::string nameIn(const Staged& s, const std::string& name) { return s.folder != nullptr ? leafName(name) : name; }

// What a look at a staged file's temporary found: the run's own file, or
// not (gone, another file there, or what cannot be told, with the
// system's error: the file the run holds, or the name, could not be read).
struct LeafCheck {
    HeldLeaf now = HeldLeaf::same;
    int code = 0;
};

LeafCheck checkLeaf(const Staged& s)
{
    LeafCheck c;
    c.now = heldLeaf(s.temp, &c.code);
    // Listed for naming only (past the lists' share of descriptors, where
    // no time of making is told): its device and inode are all that can be
    // read of it, and the run gives it its name on them.
    if (c.now == HeldLeaf::inodeOnly) c.now = HeldLeaf::same;
    return c;
}

// What a rename of a staged file gives where the temporary's name is not
// proven to lead to the file the run holds (another file there, none, or
// what cannot be told: the check says which): the file there is not known
// to be the run's, and no rename takes it anywhere.
constexpr int kNotOurs = -1;

// A rename of a staged file through the fault seam, from its temporary to
// a name in the same folder, only while the temporary is the run's file
// (checked right before it: kNotOurs otherwise, with what the check found).
int renameFile(const Staged& s, const std::string& from, const std::string& to, LeafCheck& found)
{
    if (const int fault = ioFault(IoOp::Rename); fault != 0) return fault;
    if (found = checkLeaf(s); found.now != HeldLeaf::same) return kNotOurs;
    if (::renameat(dirOf(s), nameIn(s, from).c_str(), dirOf(s), nameIn(s, to).c_str()) != 0) return errno;
    ioRenamed();
    return 0;
}

// A rename through the fault seam that never replaces what stands at the
// new name (EEXIST then), also when another process makes it meanwhile.
// A file system without such a rename gets a link, which refuses an
// existing name as well, and the old name's removal; one without links
// either keeps the file where it is.
int renameNoReplace(const Staged& s, const std::string& from, const std::string& to, LeafCheck& found)
{
    if (const int fault = ioFault(IoOp::Rename); fault != 0) return fault;
    if (found = checkLeaf(s); found.now != HeldLeaf::same) return kNotOurs;
    const int dir = dirOf(s);
    const std::string a = nameIn(s, from);
    const std::string b = nameIn(s, to);
    if (const int code = services::renameNoReplace(dir, a, b); code != 0) {
        if (!cannotRenameWithoutReplacing(code) && code != ENOTSUP) return code;
        if (::linkat(dir, a.c_str(), dir, b.c_str(), 0) != 0) return errno;
        (void)::unlinkat(dir, a.c_str(), 0);
    }
    ioRenamed();
    return 0;
}

// The name under which a failed run keeps a file of that final name.
std::string failedName(const std::string& finalName) { return finalName + ".failed"; }

// The numbered failed names tried after "<final name>.failed".
constexpr int kFailedNumbers = 999;

// What a failed run's file kept under another name now has.
struct KeptName {
    std::string name;       // the name it has now (the temporary's when none other could be given)
    bool renamed = false;   // it has a failed run's name
    bool allTaken = false;  // every failed run's name was taken
    bool notOurs = false;   // the temporary's name is not proven to lead to the run's file
    LeafCheck check;        // what the look found then
};

// Gives the temporary a failed run's name, never one that something
// stands at: "<final name>.failed" when that is free, otherwise the first
// free "<final name>.failed-<n>".  Nothing proves a file at such a name an
// earlier failed run's (a user may have named a file so): it stays as it
// is.  Where no rename can be made (a read-only folder) the file keeps its
// temporary's name.  Either way no clean-up removes it: its staging ends,
// and with it its run's claim.
KeptName renameAsFailed(const Staged& s, const std::string& temp, const std::string& finalName)
{
    const std::string first = failedName(finalName);
    for (int n = 0; n <= kFailedNumbers; ++n) {
        const std::string name = n == 0 ? first : first + "-" + std::to_string(n);
        LeafCheck found;
        const int code = renameNoReplace(s, temp, name, found);
        if (code == 0) return {name, true, false, false, {}};
        if (code == kNotOurs) return {temp, false, false, true, found};
        if (code != EEXIST) break;
        if (n == kFailedNumbers) {
            registry().allTaken.insert(finalName);
            return {temp, false, true, false, {}};
        }
    }
    return {temp, false, false, false, {}};
}

// The note of a file kept under its temporary's name because every failed
// run's name was taken.
std::string allTakenNote(const std::string& finalName)
{
    return "'" + failedName(finalName) + "' to '" + failedName(finalName) + "-" + std::to_string(kFailedNumbers) +
           "' are taken, and left as they were";
}

// Where a failed run's file could not have "<final name>.failed" (taken)
// and went to a numbered name, what the line adds: which names were taken,
// each left as it was.  Empty otherwise.
std::string takenNote(const std::string& finalName, const std::string& keptAs)
{
    if (registry().allTaken.count(finalName) != 0 && !keptAs.starts_with(failedName(finalName)))
        return allTakenNote(finalName);
    const std::string first = failedName(finalName);
    const std::string numbered = first + "-";
    if (!keptAs.starts_with(numbered)) return {};
    const std::string digits = keptAs.substr(numbered.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return {};
    if (digits == "1") return "'" + first + "' is taken, and left as it was";
    return "'" + first + "' to '" + numbered + std::to_string(std::stoi(digits) - 1) +
           "' are taken, and left as they were";
}

// "'<kept name>'.)", with the names found taken where it is a numbered one.
std::string keptAsTail(const std::string& finalName, const std::string& keptAs)
{
    const std::string note = takenNote(finalName, keptAs);
    return "'" + keptAs + "'" + (note.empty() ? std::string(".)") : ": " + note + ".)");
}

// The line of a failed run's file kept under another name.
std::string keptLine(const std::string& finalName, const std::string& keptAs)
{
    return " (This failed run's new file '" + finalName + "' is kept as " + keptAsTail(finalName, keptAs);
}

void noteLeftAt(const std::string& finalName, const std::string& where)
{
    auto& left = registry().leftAt;
    for (auto& [final, at] : left) {
        if (final == finalName) {
            at = where;
            return;
        }
    }
    left.emplace_back(finalName, where);
}

// A file kept under its temporary's name once its staging has ended:
// whether the run's journal still lists it (its "- name" line could not be
// written, nor the journal removed), so that the next run in its folder
// removes it.  Asked where a line names the file.
bool keptUnrecorded(const std::string& temp) { return runJournalStillLists(temp); }

// What becomes of such a file, said after the name it is left under: the
// next run reads the journal the disk holds ("may" where the run could not
// flush it there), and acts on it only where it can prove it this run's.
std::string unrecordedTail(const std::string& temp)
{
    const std::string head = "': this run could not record that it keeps it, ";
    switch (laterRunWithListed(temp)) {
    case ListedFate::namedOnly:
        return head + "but its journal there cannot prove itself this run's on this file system, so each later run "
                      "in this folder names it and removes none.)";
    case ListedFate::mayBeRemoved: return head + "so the next run in this folder may remove it.)";
    case ListedFate::removed: break;
    }
    return head + "so the next run in this folder removes it.)";
}

// The line for such a file.
std::string unrecordedLine(const std::string& finalName, const std::string& temp)
{
    return " (This failed run's new file '" + finalName + "' is left as '" + temp + unrecordedTail(temp);
}

bool failWith(IoStatus& st, int code)
{
    st = ioStatusFromErrno(code);
    return false;
}

// Hands the file's bytes to the disk: through its unit when it is open
// there (buffered writes first), otherwise through the descriptor the run
// holds of it (never a file its name leads to now).
bool syncToDisk(const std::string& diskName, IoStatus& st)
{
    if (const int unit = unitOfOpenFile(diskName); unit != 0) {
        if (RecordFile* f = unitFile(unit); f != nullptr) return f->sync(st);
    }
    const ListedDescriptor held(diskName);
    if (held.fd() < 0) return failWith(st, EBADF);
    int code = ioFault(IoOp::Sync);
    if (code == 0 && ::fsync(held.fd()) != 0) code = errno;
    return code == 0 || failWith(st, code);
}

// Deletes a temporary and ends its staging, closing it first when it is
// open on a unit; only while its name leads to the file the run holds (a
// file of another at the name stays, and so does one the run cannot tell
// from another: each named by the removal).  Whether it is gone from its
// name; one left is noted, so that no line says it deleted.
bool removeTemporary(Staged& s)
{
    const std::string temp = s.temp;
    if (const int unit = unitOfOpenFile(temp); unit != 0) {
        IoStatus ignored;
        if (!closeUnit(unit, false, ignored) && unitFile(unit) != nullptr) (void)closeUnit(unit, true, ignored);
    }
    // What the run cannot tell (found by the close, or before) stays as
    // it is, whatever a look would find now.
    bool gone = cannotTellNoted(temp) == 0;
    if (gone && !temp.empty() && isSignalCleanupFile(temp)) gone = removeSignalCleanupFile(temp) != ListedRemoval::left;
    if (!gone) registry().leftAtRemoval.insert(s.finalName);
    if (!s.temp.empty()) endStaging(s);
    return gone;
}

// The folder a staged file took a name in, to be flushed after the renames.
void noteRenamedFolder(const Staged& s)
{
    if (s.folder == nullptr) return;
    auto& folders = registry().renamedFolders;
    for (const auto& [held, given] : folders)
        if (held == s.folder) return;
    folders.emplace_back(s.folder, folderText(s.finalName));
}

std::int64_t sizeOnDisk(const Staged& s)
{
    if (const int unit = unitOfOpenFile(s.temp); unit != 0) {
        if (const RecordFile* f = unitFile(unit)) return f->size();
    }
    struct stat sb {};
    const ListedDescriptor held(s.temp);
    return held.fd() >= 0 && ::fstat(held.fd(), &sb) == 0 ? static_cast<std::int64_t>(sb.st_size) : 0;
}

// The rename point's failures report as this routine.
constexpr RoutineTrace kRenameTrace{"RENAMESTAGED"};
constexpr std::string_view kRenameFailed = "E-Could not rename new file";

// The lines of a rename that failed: the final name, the system's reason,
// and where the new file is now.
void sayRenameFailure(const std::string& finalName, const IoStatus& st)
{
    zvtowe("t", 0, "x", "");
    zvtowe("t", 0, "x", "   ** ERROR giving the new file its name '" + finalName + "'.");
    zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(st.code, 6) + ".)");
    for (const auto& [final, at] : registry().leftAt) {
        if (final != finalName) continue;
        if (keptUnrecorded(at)) {
            zvtowe("t", 0, "x", "      (The new file is left as '" + at + unrecordedTail(at));
            continue;
        }
        zvtowe("t", 0, "x", "      (The new file is kept as " + keptAsTail(final, at));
    }
    assign(zvbas1().iomsgstring, st.message);
    zvtios(st.code);
}

}  // namespace

StageCreations::StageCreations() { ++registry().stagingCreations; }
StageCreations::~StageCreations() { --registry().stagingCreations; }
bool stagingCreations() { return registry().stagingCreations > 0; }

void stageResult(const std::string& name)
{
    if (!name.empty()) (void)declare(name);
}

bool isStagedResult(const std::string& name) { return findResult(name) != nullptr; }

bool isStagedFile(const std::string& finalName) { return findFinal(finalName) != nullptr; }

std::string stagedDiskName(const std::string& name)
{
    const Staged* s = findFinal(name);
    return s == nullptr ? name : s->temp;
}

std::string stagedShownName(const std::string& diskName)
{
    const Staged* s = findTemp(diskName);
    return s == nullptr ? diskName : s->finalName;
}

std::string stagedKeptName(const std::string& finalName)
{
    for (const auto& [final, at] : registry().leftAt)
        if (final == finalName) return at;
    return finalName;
}

std::vector<std::string> stagedFileNames()
{
    std::vector<std::string> names;
    for (const Staged& s : registry().files)
        if (!s.temp.empty()) names.push_back(s.finalName);
    return names;
}

bool commitStagedFile(const std::string& finalName, IoStatus& st)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) {
        st.clear();
        return true;
    }
    Staged& s = *found;
    // Not the run's file, or not known to be: it stays where it is, and no
    // rename takes it anywhere.  What cannot be told is named, with the
    // system's words.
    const auto notOurs = [&](const LeafCheck& c, const std::string& temp) {
        if (c.now != HeldLeaf::cannotTell) return failWith(st, ENOENT);
        tellCannotTell(temp, c.code);
        return failWith(st, c.code);
    };
    // The bytes belong on the disk before the file takes the final name: a
    // run or a machine that stops after the rename leaves it whole.  The
    // temporary stays on the signal list until it has gone or been renamed.
    if (const LeafCheck c = checkLeaf(s); c.now != HeldLeaf::same) {
        const std::string temp = s.temp;
        endStaging(s);
        return notOurs(c, temp);
    }
    if (!syncToDisk(s.temp, st)) {
        // Not safely on the disk: never given the final name, and not left.
        removeTemporary(s);
        return false;
    }
    const std::string temp = s.temp;
    int code = 0;
    LeafCheck check;
    {
        CleanupSignalsBlocked blocked;
        code = renameFile(s, temp, s.finalName, check);
        if (code == 0 || code == kNotOurs) endStaging(s);
    }
    // Another file at its name since the check: not the run's, left.
    if (code == kNotOurs) return notOurs(check, temp);
    if (code != 0) {
        // The new file stays whole under a name that shows whose it is.
        std::string where = temp;
        {
            CleanupSignalsBlocked blocked;
            where = renameAsFailed(s, temp, s.finalName).name;
            endStaging(s);
        }
        noteLeftAt(finalName, where);
        return failWith(st, code);
    }
    noteRenamedFolder(s);
    st.clear();
    return true;
}

bool commitStagedFiles(std::string& failedName, IoStatus& st)
{
    bool ok = true;
    st.clear();
    for (const std::string& name : stagedFileNames()) {
        IoStatus one;
        if (commitStagedFile(name, one) || !ok) continue;
        ok = false;
        failedName = name;
        st = one;
    }
    return ok;
}

void discardStagedFile(const std::string& finalName)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) return;
    removeTemporary(*found);
}

void discardStagedFiles()
{
    for (const std::string& name : stagedFileNames()) discardStagedFile(name);
}

std::string keepStagedTemporary(const std::string& finalName)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) return finalName;
    const std::string temp = found->temp;
    endStaging(*found);
    return temp;
}

std::string keepStagedAsFailed(const std::string& finalName)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) return finalName;
    const std::string temp = found->temp;
    CleanupSignalsBlocked blocked;
    const KeptName kept = renameAsFailed(*found, temp, found->finalName);
    if (kept.renamed) noteRenamedFolder(*found);
    // Kept from now on: a signal before the run's own line about it names
    // it too, never "deleted" (the signals wait until this is set).
    if (!kept.notOurs) {
        registry().retainedAtSignal += " (%%Information. Retained (possibly incomplete) file '" + kept.name + "'.)";
        setSignalKeptFiles(registry().retainedAtSignal);
    }
    const std::string shownFinal = found->finalName;
    if (kept.notOurs && kept.check.now == HeldLeaf::cannotTell && cannotTellUnsaid(temp))
        zvtowe("t", 0, "x", " (This run cannot tell whether the file at '" + temp + "' is still its new file of '" +
                                shownFinal + "' (" + ioStatusFromErrno(kept.check.code).message +
                                "): that file is left as it is.)");
    else if (kept.notOurs && kept.check.now == HeldLeaf::gone)
        zvtowe("t", 0, "x", " (The new file of '" + shownFinal + "' has gone from its name '" + temp +
                                "': something other than this run removed it.)");
    else if (kept.notOurs)
        zvtowe("t", 0, "x", " (Another file has taken the name '" + temp + "' the new file of '" + shownFinal +
                                "' had: that file is not this run's, and it is left as it is.)");
    endStaging(*found);
    if (!kept.renamed && keptUnrecorded(kept.name)) zvtowe("t", 0, "x", unrecordedLine(shownFinal, kept.name));
    // The report of retained files names it; why it has a numbered name is
    // said here.
    if (!takenNote(shownFinal, kept.name).empty()) zvtowe("t", 0, "x", keptLine(shownFinal, kept.name));
    registry().resultsIncomplete = true;
    registry().finalNamesTaken = false;
    return kept.notOurs ? std::string() : kept.name;
}

void keepStagedFile(const std::string& finalName)
{
    if (Staged* s = findFinal(finalName); s != nullptr && !s->broken) s->keep = true;
}

void stagedFileClosed(const std::string& finalName, bool whole)
{
    Staged* s = findFinal(finalName);
    if (s == nullptr) return;
    s->broken = s->broken || !whole;
    s->keep = !s->broken;
    // From now on the run's set of new files is not whole, also when
    // another closer deletes the file before the rename point does.
    if (s->broken) {
        registry().resultsIncomplete = true;
        registry().finalNamesTaken = false;
    }
}

bool isKeptStagedFile(const std::string& finalName)
{
    const Staged* s = findFinal(finalName);
    return s != nullptr && s->keep;
}

void keepFinalNamesAfterFailure() { registry().failedRunKeepsFinalNames = true; }

void setStagedSolutionFile(const std::string& finalName) { registry().solutionFile = finalName; }

void markStagedUnfinished(const std::string& finalName)
{
    if (Staged* s = findFinal(finalName)) s->unfinished = true;
}

void markStagedFinished(const std::string& finalName)
{
    if (Staged* s = findFinal(finalName)) s->unfinished = false;
}

bool stagedFilesTookFinalNames() { return registry().finalNamesTaken; }

void markStagedStart(const std::string& finalName)
{
    if (Staged* s = findFinal(finalName)) s->startSize = sizeOnDisk(*s);
}

bool stagedFileGrew(const std::string& finalName)
{
    const Staged* s = findFinal(finalName);
    return s != nullptr && sizeOnDisk(*s) > s->startSize;
}

RenamePoint settleStagedFiles(bool failed, std::optional<CleanupSignalsBlocked>& untilSaid)
{
    RenamePoint out;
    Registry& r = registry();
    // A temporary whose name no longer leads to the file the run holds:
    // gone from the disk (removed by someone else), or another file at its
    // name (put there by someone else; nothing proves one the run did not
    // keep open its own).  The run has not got every output it announced,
    // so it fails, and no final name changes; what is at the name is not
    // the run's: it stays, named.
    // One whose name or held descriptor cannot be read (a network file
    // system whose connection has dropped) is proven neither way: it
    // stays, named with the system's words, as not known to be the run's.
    const auto lost = [&](Staged& s, const LeafCheck& c) {
        if (c.now == HeldLeaf::gone) {
            if (out.vanished.empty()) out.vanished = s.finalName;
        } else if (c.now == HeldLeaf::other) {
            out.replaced.emplace_back(s.finalName, s.temp);
        } else {
            out.unproven.push_back({s.finalName, s.temp, ioStatusFromErrno(c.code != 0 ? c.code : EIO)});
            // The account's lines name it (renameStagedOutputs): no other
            // says it again.
            noteCannotTell(s.temp, c.code, true);
        }
        endStaging(s);
    };
    // What takes a name: the files kept, and the ones closed whole that no
    // closer decided on (a normal end keeps them; after a failure too, as
    // they were written whole).  One still open on a unit goes.
    std::vector<std::size_t> going;
    for (const std::string& name : stagedFileNames()) {
        Staged* s = findFinal(name);
        if (s == nullptr) continue;
        if (s->broken) {
            // Its closer could not write it whole: it goes (closed first
            // where it is still open on its unit), the earlier file of its
            // name stays, and the run's set of new files is not whole.
            out.incomplete.push_back(s->finalName);
            removeTemporary(*s);
            continue;
        }
        if (!s->keep && unitOfOpenFile(s->temp) != 0) {
            discardStagedFile(name);
            continue;
        }
        if (const LeafCheck now = checkLeaf(*s); now.now != HeldLeaf::same) {
            lost(*s, now);
            continue;
        }
        going.push_back(static_cast<std::size_t>(s - r.files.data()));
    }
    // A failed run that keeps its Solution file (it takes a name here)
    // gives everything it keeps its final name with it, but only when every
    // file it keeps is whole: the Solution file with everything the run
    // writes into it, no file retained as possibly incomplete.  Otherwise
    // the final names would hold a mixture (a short Solution file beside
    // the earlier updated data): every file kept takes a failed run's name.
    bool solutionKept = r.failedRunKeepsFinalNames;
    if (const Staged* sol = r.solutionFile.empty() ? nullptr : findFinal(r.solutionFile)) {
        for (const std::size_t i : going)
            if (&r.files[i] == sol) solutionKept = true;
    }
    bool unfinished = false;
    for (const std::size_t i : going)
        if (r.files[i].unfinished) unfinished = true;
    // A result not whole (kept as possibly incomplete, deleted as
    // incomplete, not written whole) keeps every final name from the run,
    // at a normal end as after a failure.
    const bool finalNames = !r.resultsIncomplete && (!failed || (solutionKept && !unfinished));
    out.finalNames = finalNames;
    // Each on the disk first.  One that cannot be written there is deleted,
    // and then no final name changes: the others are kept as a failed run's.
    std::vector<std::size_t> synced;
    for (const std::size_t i : going) {
        Staged& s = r.files[i];
        IoStatus st;
        if (syncToDisk(s.temp, st)) {
            synced.push_back(i);
            continue;
        }
        const std::string finalName = s.finalName;
        const bool gone = removeTemporary(s);
        if (out.syncFailed.empty()) {
            out.syncFailed = finalName;
            out.syncFailedGone = gone;
            out.st = st;
        } else if (gone) {
            out.syncFailedToo.emplace_back(finalName, st);
        }
    }
    // Each still the run's own once on the disk (a flush may take long),
    // with its identity from what the run holds of it, for the set's
    // record: every file of the set is recorded, however many, or none
    // takes its final name.
    std::map<std::size_t, FileId> ids;
    std::erase_if(synced, [&](std::size_t i) {
        LeafCheck now = checkLeaf(r.files[i]);
        if (now.now == HeldLeaf::same) {
            errno = 0;
            if (listedIdentity(r.files[i].temp, ids[i])) return false;
            now = {HeldLeaf::cannotTell, errno != 0 ? errno : EIO};
        }
        lost(r.files[i], now);
        return true;
    });
    const auto anyLost = [&] { return !out.vanished.empty() || !out.replaced.empty() || !out.unproven.empty(); };
    bool toFinal = finalNames && out.syncFailed.empty() && !anyLost();
    // The set's renames begin: each journal says so, with the files it
    // lists and the names they take, so that a run that finds this one
    // killed among them finishes them (each file was whole before the
    // first) or names the mixture.  What each final name holds is read
    // then too, once: a file of another user's there is replaced by the
    // run's (outputs are what the Command file asks a run to replace),
    // never without a line naming it and its owner, whose name is looked
    // up here, not while the renames hold the signals back.
    std::map<std::size_t, std::string> othersAt;
    if (toFinal) {
        std::vector<RenameSetFile> set;
        for (const std::size_t i : synced) {
            const Staged& s = r.files[i];
            struct stat sb {};
            if (::fstatat(dirOf(s), nameIn(s, s.finalName).c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 &&
                sb.st_uid != ::geteuid())
                othersAt[i] = userText(sb.st_uid);
            if (s.folder != nullptr) set.push_back({s.folder, leafName(s.temp), leafName(s.finalName), ids.at(i)});
        }
        out.journalsUnwritten = beginRenameSet(set);
    }
    // The journals with them: what they list of the run's files is on the
    // disk before any name changes.
    out.journalsUnflushed = flushRunJournals();
    {
        // Held past this point, until the caller has said the account: a
        // signal that comes among the renames takes effect after it.
        untilSaid.emplace();
        for (const std::size_t i : synced) {
            Staged& s = r.files[i];
            const std::string temp = s.temp;
            LeafCheck check;
            int code = toFinal ? renameFile(s, temp, s.finalName, check) : 0;
            if (toFinal && code == 0) {
                out.renamed.push_back(s.finalName);
                if (const auto other = othersAt.find(i); other != othersAt.end())
                    out.othersReplaced.emplace_back(s.finalName, other->second);
                noteRenamedFolder(s);
                endStaging(s);
                continue;
            }
            if (toFinal) {
                // From the first rename that fails on, the new files are
                // kept as a failed run's: the account says which is where.
                toFinal = false;
                if (code != kNotOurs) {
                    out.renameFailed = s.finalName;
                    out.st = ioStatusFromErrno(code);
                }
            }
            const KeptName kept =
                code == kNotOurs ? KeptName{temp, false, false, false, {}} : renameAsFailed(s, temp, s.finalName);
            if (code == kNotOurs || kept.notOurs) {
                // Gone, another file has taken its name, or it could not
                // be read, since the check: not known to be the run's, so
                // it goes nowhere, and stays, named as that check found
                // it (a look again could find otherwise).
                out.unchanged.push_back(s.finalName);
                lost(s, code == kNotOurs ? check : kept.check);
                continue;
            }
            if (kept.renamed) noteRenamedFolder(s);
            out.keptAs.emplace_back(s.finalName, kept.name);
            if (s.unfinished) out.unfinished.push_back(s.finalName);
            if (!out.renameFailed.empty() || !out.syncFailed.empty() || anyLost()) out.unchanged.push_back(s.finalName);
            endStaging(s);
            if (!kept.renamed && keptUnrecorded(kept.name)) out.unrecorded.push_back(kept.name);
        }
        // A set broken after its first rename (a rename refused, a file of
        // it gone or replaced since its check): the final names hold a
        // mixture, which the lines name, and the journals keep the set so
        // that later runs name it too, until a complete run replaces it.
        const bool broken = !out.renamed.empty() && (!out.renameFailed.empty() || anyLost());
        out.brokenSet = broken;
        if (broken) {
            out.journalsStay = keepRenameSetJournals();
            // On the disk before a signal can end the run: the journals are
            // then all that tells the next runs of the mixture.
            for (std::string& journal : flushRunJournals()) out.journalsUnflushed.push_back(std::move(journal));
        }
        // Told before the signals are let through: one that came during
        // the renames says so after the account.
        if (!out.keptAs.empty() || broken) setSignalRenamed(SignalRenamed::asTheLinesSay);
        else if (!out.renamed.empty()) setSignalRenamed(SignalRenamed::finalNames);
    }
    if (!out.keptAs.empty() || out.brokenSet) r.finalNamesTaken = false;
    else if (!out.renamed.empty()) r.finalNamesTaken = true;
    for (const auto& [final, at] : out.keptAs) noteLeftAt(final, at);
    return out;
}

bool settleStagedFiles(bool failed, std::string& failedName, IoStatus& st)
{
    std::optional<CleanupSignalsBlocked> untilSaid;
    const RenamePoint p = settleStagedFiles(failed, untilSaid);
    st = p.st;
    failedName = !p.renameFailed.empty() ? p.renameFailed : !p.syncFailed.empty() ? p.syncFailed : p.vanished;
    if (failedName.empty() && !p.replaced.empty()) failedName = p.replaced.front().first;
    if (failedName.empty() && !p.unproven.empty()) {
        failedName = p.unproven.front().finalName;
        st = p.unproven.front().st;
    }
    return failedName.empty();
}

std::vector<std::string> syncRenamedFolders()
{
    std::vector<std::string> failed;
    auto& folders = registry().renamedFolders;
    // The folders held: one moved meanwhile is flushed where it is, never
    // a copy at its old name.
    for (const auto& [folder, given] : folders)
        if (const int code = flushFolder(*folder); code != 0)
            failed.push_back(folderShownName(*folder, given) + "': " + ioStatusFromErrno(code).message);
    folders.clear();
    return failed;
}

void renameStagedOutputs(ErrMsg& err)
{
    // A run whose terminal or log lost a line has failed; its new files take
    // their final names only as a failed run's may (every one whole, the
    // Solution file among them), and the stop then says so.
    takeOutputLoss(err);
    // A failure found here is the run's first only when it had none: it
    // then ends the lines with its message, as every failure does.
    const bool failedBefore = err.isError();
    // From the renames until the account below is said, the signals wait:
    // the handler's line says the files are where these lines say.
    std::optional<CleanupSignalsBlocked> untilSaid;
    const RenamePoint p = settleStagedFiles(failedBefore, untilSaid);
    auto quoted = [](const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + n + "'";
        return list;
    };
    // A file its closer could not write whole has gone: said first, as
    // every incomplete file deleted is.
    for (const std::string& name : p.incomplete) reportIncompleteDeleted(name);
    if (!p.syncFailed.empty()) {
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** ERROR writing the new file '" + p.syncFailed + "' to the disk.");
        zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(p.st.code, 6) + ".)");
        assign(zvbas1().iomsgstring, p.st.message);
        zvtios(p.st.code);
        // One the run could not tell from another stays, as its line has
        // said.
        zvtowe("t", 0, "x",
               p.syncFailedGone ? " (The new file has been deleted; no name of this run's files has changed.)"
                                : " (No name of this run's files has changed.)");
        for (const auto& [final, why] : p.syncFailedToo)
            zvtowe("t", 0, "x", " (The new file of '" + final + "' could not be written to the disk either (" +
                                    why.message + "): it has been deleted.)");
        if (!err.isError()) err.set("E-Could not write new file to the disk");
    }
    if (!p.vanished.empty()) {
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** ERROR: the new file of '" + p.vanished + "' has gone from the disk before it took its name.");
        if (p.brokenSet) {
            // Gone among the renames: the names renamed before it hold the
            // new files (said below).
            zvtowe("t", 0, "x", " (Something other than this run removed it. The file of that name from before this run, if any, is left as it was.)");
        } else {
            zvtowe("t", 0, "x", " (Something other than this run removed it. The file of that name from before this run, if any, is left as it was;");
            zvtowe("t", 0, "x", "  no name of this run's files has changed.)");
        }
        if (!err.isError()) err.set("E-New file has gone from the disk");
    }
    for (const auto& [final, temp] : p.replaced) {
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** ERROR: the new file of '" + final + "' has gone from the disk before it took its name.");
        zvtowe("t", 0, "x", " (Another file has taken the name '" + temp +
                                "' it had: that file is not this run's, and it is left as it is. The file of the name '" +
                                final + "' from before this run, if any, is left as it was.)");
        if (!err.isError()) err.set("E-New file has gone from the disk");
    }
    for (const RenamePoint::Unproven& u : p.unproven) {
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** ERROR: this run cannot tell whether the file at '" + u.temp +
                                "' is still its new file of '" + u.finalName + "' (" + u.st.message + ").");
        zvtowe("t", 0, "x", " (That file is left as it is, under that name. The file of the name '" + u.finalName +
                                "' from before this run, if any, is left as it was.)");
        if (!err.isError()) err.set("E-Could not check new file");
    }
    if ((!p.replaced.empty() || !p.unproven.empty()) && p.renamed.empty() && p.renameFailed.empty())
        zvtowe("t", 0, "x", " (No name of this run's files has changed.)");
    if (!p.renameFailed.empty()) {
        sayRenameFailure(p.renameFailed, p.st);
        if (!err.isError()) err.set(kRenameFailed);
    }
    if (!p.renameFailed.empty() || p.brokenSet) {
        if (!p.renamed.empty())
            zvtowe("t", 0, "x", " (These names hold this run's new files: " + quoted(p.renamed) + ".)");
        zvtowe("t", 0, "x", " (These names hold the files from before this run, or none: " + quoted(p.unchanged) + ".)");
    }
    // Another user's file replaced at its name: once each, whatever else
    // the run's end says of its files.
    for (const auto& [final, whose] : p.othersReplaced)
        zvtowe("t", 0, "x", " (The file '" + final + "' of user " + whose + (whose.find(',') != std::string::npos ? "," : "") +
                                " is replaced by this run's.)");
    for (const auto& [final, at] : p.keptAs) {
        if (std::find(p.unrecorded.begin(), p.unrecorded.end(), at) != p.unrecorded.end()) {
            zvtowe("t", 0, "x", unrecordedLine(final, at));
            continue;
        }
        // One the run had more to write into lacks its tail: said as every
        // file retained possibly incomplete is, not as a whole one.
        if (std::find(p.unfinished.begin(), p.unfinished.end(), final) != p.unfinished.end()) {
            showFileName(0, "%%Information. Retained (possibly incomplete) file", at, true);
            if (const std::string note = takenNote(final, at); !note.empty())
                zvtowe("t", 0, "x", " (Kept under that name: " + note + ".)");
            continue;
        }
        zvtowe("t", 0, "x", keptLine(final, at));
    }
    for (const std::string& line : p.journalsStay) zvtowe("t", 0, "x", line);
    // A run that has not failed so far, but whose set of new files is not
    // whole (one deleted or kept as incomplete), has failed all the same:
    // none of its files took a final name.
    if (!p.finalNames && !err.isError()) err.set("E-Incomplete new file");
    // The outputs are whole on the disk; a journal that may not be is said:
    // after a machine stop before the run's end, the next run may find its
    // files unproven.
    for (const std::string& journal : p.journalsUnwritten) {
        zvtowe("t", 0, "x", " %%WARNING. Could not record in this run's journal '" + journal +
                                ". Should the run be killed while its new files take their names, the next run in "
                                "that folder cannot finish the renames.");
        std::int32_t one = 1;
        zvwrn("in", one);
    }
    for (const std::string& journal : p.journalsUnflushed) {
        zvtowe("t", 0, "x", " %%WARNING. Could not flush this run's journal '" + journal + ".");
        std::int32_t one = 1;
        zvwrn("in", one);
    }
    untilSaid.reset();
    for (const std::string& folder : syncRenamedFolders()) {
        zvtowe("t", 0, "x", " %%WARNING. Could not flush the folder '" + folder + ".");
        std::int32_t one = 1;
        zvwrn("in", one);
    }
    if (!failedBefore && err.isError()) kRenameTrace.report(err);
}

void reportIncompleteDeleted(const std::string& finalName)
{
    registry().resultsIncomplete = true;
    registry().finalNamesTaken = false;
    // Left at its removal, which has named it: not deleted.
    if (registry().leftAtRemoval.count(finalName) != 0)
        zvtowe("t", 0, "x", " (Incomplete new file '" + finalName +
                                "' is not deleted: its file is left, as the line above says.)");
    else
        zvtowe("t", 0, "x", " (Incomplete new file '" + finalName + "' has been deleted.)");
    if (fileExists(finalName)) zvtowe("t", 0, "x", " (The file of that name from before this run is left as it was.)");
}

void closeWrittenOutput(int unit, ErrMsg& err)
{
    std::string name;
    std::string access;
    (void)inquireUnit(unit, name, access);
    clseq(unit, "keep", err);
    stagedFileClosed(name, !err.isError() && unitFile(unit) == nullptr);
}

void discardIncompleteOutput(int unit)
{
    std::string name;
    std::string access;
    (void)inquireUnit(unit, name, access);
    const bool written = isStagedFile(name) && stagedFileGrew(name);
    ErrMsg ignored;
    clseq(unit, "delete", ignored);
    discardStagedFile(name);
    if (written) reportIncompleteDeleted(name);
}

void reportStagedRenameFailure(const std::string& finalName, const IoStatus& st, ErrMsg& err)
{
    sayRenameFailure(finalName, st);
    kRenameTrace.fail(kRenameFailed, err);
}

namespace detail {

std::unique_ptr<RecordFile> openStaged(const OpenRequest& request, IoStatus& st)
{
    // A name made again by the same run starts afresh.
    discardStagedFile(request.path);
    OpenRequest temp = request;
    temp.status = FileStatus::New;
    // What dead runs left in the folder goes first (only what their
    // journals prove theirs).
    sweepFolderBeforeMaking(request.path);
    // The fault seam's refusal of the opens of a file reaches this first
    // one by its final name too (the temporary is the staged file's only
    // once it is made).
    if (const int fault = ioOpenFault(request.path); fault != 0) {
        st = ioStatusFromErrno(fault);
        return nullptr;
    }
    const std::string stem = request.path + std::string(kStagedMark) + std::to_string(::getpid()) + "-";
    for (int n = 1; n <= 999; ++n) {
        temp.path = stem + std::to_string(n);
        // Made and listed with the signals held: a signal never finds the
        // temporary made and not listed.
        const CleanupSignalsBlocked waiting;
        auto file = RecordFile::open(temp, st);
        if (!file) {
            if (st.code == EEXIST) continue;
            return nullptr;
        }
        // Held open by the signal lists from here until it is renamed or
        // removed: what proves the name the run's file at each rename and
        // removal, never what a name leads to afterwards.  A temporary the
        // run cannot hold (no descriptor left) is no output of the run's:
        // it goes at once, and the open fails with the system's reason.
        if (!holdSignalCleanupFile(temp.path, file->descriptor(), st)) {
            IoStatus ignored;
            (void)file->close(false, ignored);
            return nullptr;
        }
        Staged& s = declare(request.path);
        registry().leftAtRemoval.erase(s.finalName);
        s.temp = temp.path;
        s.folder = folderOfFile(s.temp);
        s.startSize = 0;
        s.keep = false;
        return file;
    }
    st = ioStatusFromErrno(EEXIST);
    return nullptr;
}

std::string stagedOpenName(const OpenRequest& request)
{
    const Staged* s = findFinal(request.path);
    return s == nullptr ? request.path : s->temp;
}

void stagedFileDeleted(const std::string& diskName)
{
    if (Staged* s = findTemp(diskName)) endStaging(*s);
}

}  // namespace detail
}  // namespace services
