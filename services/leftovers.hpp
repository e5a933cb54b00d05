// What a run that ended without its own clean-up (SIGKILL, a crash, a
// machine stop) leaves: the staged temporaries of its outputs
// (services/stagedfiles.hpp gives the scheme) and its work files, those
// under temporary names ("zvxx1.el2" ..., made by zvtmn2) included.  A file
// is removed by a later run only when that run can prove it is a dead
// run's own: every run lists each file it makes, in each folder where it
// makes one, in a journal of its own there ("zvrun<process>-<n>.jnl"),
// with the file's device, inode and time of making, and holds an exclusive
// lock (flock) on the journal for its whole life; a file it renames,
// deletes or keeps leaves the list.  The journal's first line is its own
// identity, so that it proves itself (readJournalOwnLine); a file of its
// name form that does not is left.  A journal that nobody holds is a dead
// run's, on any machine or in any PID namespace that shares the kernel: its
// listed files that still are the very files it listed (same inode and
// time of making, on the folder's device; a regular file of this user)
// and that nobody holds locked go, and then the journal.  Nothing is
// judged by its name or by a process number alone, and nothing is written
// into the files themselves.
// A file that looks like a staged temporary, or has a temporary name of a
// work file that a run never keeps, but that no journal lists (a failed run
// kept it, a run killed before it could list it, a run of another system, a
// user's file) is left, and the run says so once.
//
// A removal never unlinks a name it has not just proven: the file at the
// name is moved aside, without replacing anything, to a name of the
// cleaning run's own in the same folder (listed first in the cleaning
// run's journal there with the identity it must have), checked there, and
// unlinked only when it is the file listed; anything else goes back to its
// name (removeProvenFile).
//
// One header for four units, each of which calls only those before it
// (but for the run's end, which settles the dead runs' sets it named
// before its own journals go):
// services/runjournal.cpp (the run's own journals, and the journal's text
// and names), services/provenmove.cpp (the one removal or rename of
// another run's file), services/renameset.cpp (a dead run's rename sets:
// read, reached, decided, finished or named) and services/sweep.cpp (a
// folder's clean-up); what they share, and nothing else includes, is in
// services/leftovers_detail.hpp.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/runfolder.hpp"

namespace services {

// A file's identity as a journal lists it: the one the run holds for the
// file (services/runfolder.hpp).  A journal and the files it lists are in
// one folder, so the device it wrote is its folder's: a later run proves
// them by inode and time of making on the device the folder has then.
using JournalEntry = FileId;

// The journal's name: kJournalPrefix "<process>-<n>" kJournalSuffix.
inline constexpr std::string_view kJournalPrefix = "zvrun";
inline constexpr std::string_view kJournalSuffix = ".jnl";

// From now on the run keeps journals of the files it makes (started for
// every run at its start, before its start-up log is made).
void startRunJournal();
// A servant, once it knows it is one: the journals it keeps from its
// start on are a servant's from now on, kept only outside its own folder
// (its start-up log, temporaries and data versions in its master's
// folder; its own folder is kept out by keepNoJournalIn), and it clears no
// folder itself, its master has (removeDeadRunFiles does nothing).
void keepJournalsAsServant();
[[nodiscard]] bool runJournalStarted();
// A file the run has made: listed, with the identity of the descriptor it
// made it through (`made`), in the journal of the folder the kernel
// resolves for the name (held, services/runfolder.hpp), which is made
// there at the first.  Nothing before startRunJournal.  Where the line
// cannot be written, the journal is replaced by one that lists the run's
// files there with this one (as for a "- name" line, below); where no
// journal can be kept, or the file cannot be listed again, the run says
// once that a kill would leave the file.
void journalRunFile(const std::string& path, const JournalEntry& made);
// The same for a file another process of the run made for it (a servant's
// versions in its master's folder): its identity read through the folder
// held; nothing for a name that is not a regular file of this user.
void journalRunFile(const std::string& path);
// A file another process of the run made and leaves to it (a servant's
// version of the data, taken over by its master): listed, as the line
// above, only while the run holds it locked (shared) and its name still
// leads to the file held, so that a clean-up that would remove it as a
// dead run's (which locks it exclusively first, and only then reads what
// the live runs list) either finds it listed or has removed it before.
// False where the name leads to no regular file of this user now, and
// nothing is listed.
bool takeOverRunFile(const std::string& path);
// The run's journal of the file's folder, made now where it keeps none
// there yet: a run that will take over files another process makes there
// (a master its servants' versions) has its journal in their folder before
// they can exist, so that a clean-up that finds their maker dead reads this
// run's journal too, and asks it again before it removes one.
void keepRunJournalFor(const std::string& path);
// The run no longer claims the file (renamed, deleted, or kept where it
// is): no clean-up removes it.  Where the journal's "- name" line cannot be
// written, the journal is replaced by one that lists the rest (the old one
// removed); false where neither can be done: the journal still lists the
// file, and a later run that finds the run dead removes it while it is
// still the file listed.
bool unjournalRunFile(const std::string& path);
// Whether the run gave the file up but its journal still lists it (above):
// the caller that keeps the file under that name says what a later run in
// its folder does with it (laterRunWithListed), and the run's end does not
// say it again.
[[nodiscard]] bool runJournalStillLists(const std::string& path);
// The run's journals to the disk, at its rename point with its staged
// files: each journal's lines written since its last flush, and its folder
// for its name (each an fsync the fault seam counts).  A journal whose
// flush fails is not known to be on the disk from then on.  The journals
// that cannot be flushed ("<journal>': <reason>", named as the run's lines
// name its files).
[[nodiscard]] std::vector<std::string> flushRunJournals();
// What a later run in the file's folder does with a file the run's journal
// there still lists (runJournalStillLists): removes it, may remove it (the
// journal, flushed first where lines were written since, is not known to
// be on the disk: a flush of it failed), or names it and removes none,
// where nothing there can prove the journal this run's or the file the one
// it lists (no time of making told: ext2 with small inodes, FUSE and
// network mounts, statx refused).  Every line that says
// what a later run does with such a file asks this.
enum class ListedFate { removed, mayBeRemoved, namedOnly };
[[nodiscard]] ListedFate laterRunWithListed(const std::string& path);
// A file the run listed and now removes itself after all (a servant's
// versions of the data, once its master has gone), through its folder
// held and only while it is still the very file its journal lists
// (removeProvenFile); it then leaves the list.  False where the journal
// does not list it or it stays.
bool removeOwnListedFile(const std::string& path);
// A staged file of the run's rename set: the folder held it is in, its
// temporary's and final name's leaves there, and the temporary's identity
// from what the run holds of it (the descriptor the signal lists keep, or
// past their share the identity they listed: listedIdentity), never read
// again through a descriptor of its own, so that a set records every file
// however many.
struct RenameSetFile {
    const RunFolder* folder = nullptr;
    std::string temp;
    std::string finalName;
    JournalEntry id;
};
// The renames of the set begin (each file flushed whole before): each
// journal of a folder of the set records, before the first rename, the
// whole set in one write: the files that take their names there ("> <the
// temporary's identity> <what the final name holds now, 0 0 0 for none>
// <temporary>/<final name>") and the run locks that lie there ("L
// <leaf>"); then each other folder of the set ("F <path>"), with its files
// ("<" lines) and locks; the token all parts share ("T ..."); and "* <here>
// <in all>".  A run that finds the journal dead and the set begun in any
// folder of it (a final name holding its new file) finishes it in every
// folder, holding the set's run locks, where each other file is there as
// the run left it, and otherwise names which final names hold which run's
// files (services/renameset.cpp).  The journals that could not
// record it ("<journal>': <reason>"); the caller flushes the journals
// after (flushRunJournals).
[[nodiscard]] std::vector<std::string> beginRenameSet(const std::vector<RenameSetFile>& files);
// The run's set broke after its first rename (a file of it gone, a rename
// refused): the journals that record it stay at the run's end, so that
// each later run names which final names hold which run's files until a
// complete run replaces them; no signal removes them from now on.  The
// lines that say so, one a journal, for the caller's account (the run's
// end does not say them again).
[[nodiscard]] std::vector<std::string> keepRenameSetJournals();
// The run has settled every file: its journals go.  A journal that cannot
// be removed stays, with a line that says why and what it means: the
// files it still lists that are still there go with the next run in the
// folder (each named, unless said before), or it lists none and is itself
// all that is left ("may" go, where it cannot be flushed to the disk).
void endRunJournals();
// A folder the run removes whole itself (a servant's directory): no
// journal is kept there.
void keepNoJournalIn(const std::string& folder);
// The journals the run holds now (for the tests).
[[nodiscard]] std::vector<std::string> runJournalFiles();

// In the folder (once a run, whatever name leads to it): the files of dead
// runs' journals that are still the files listed and that nobody holds,
// then each journal whose files are all gone.  Without a time of making (a
// file system that does not tell it) nothing is proven, a journal
// included: a journal or a file listed without one stays, and so does the
// journal that lists it; each is named, and the run says so once for the
// folder.  A dead journal that stays (a
// file it lists is held, or cannot be removed) is named once, with why.  A
// file that looks like a staged temporary and that no journal lists is
// left, with a line that says so (once a file, under the name the user
// gave); so is a file of a temporary name with one of kNeverKeptTemporary's
// suffixes.  The number of files removed.
int removeDeadRunFiles(const std::string& folder);
// The same for the journals of the folder that this run has not examined
// yet, once it has swept the folder: a master's, once its servants have
// ended (a killed servant leaves its journal in its master's folder).
int removeDeadRunFilesAgain(const std::string& folder);

// Another user's journal in the folder held that lists the leaf's file
// as it is now (its identity, time of making included; the journal proves
// itself by its first line), live or dead: that user's run's file, which
// no run of this user deletes.  The journal's name and its owner; false
// where none lists it.
[[nodiscard]] bool listedByAnotherUser(const RunFolder& folder, const std::string& leaf, std::string& journal,
                                       unsigned& owner);

// The one way a clean-up removes a file another run left: the file of
// `name` in the folder open on `dirFd`, once it is the file `listed`
// (inode and time of making on the folder's device; a regular file of
// this user that nobody holds locked, checked through `heldFd` when the
// caller has it open and locked already).  It is moved aside (renameat2, RENAME_NOREPLACE) to a
// name of this run's own in the folder, checked there through a descriptor
// of its own (O_NOFOLLOW, fstat and statx), and unlinked only when it is
// still the file listed; otherwise it goes back to its name, and where the
// name was taken again meanwhile it keeps the aside name and the run says
// both.  The aside name is proven this run's should the run die before it
// is gone: in a folder with journals it is listed in this run's journal
// there before the move (AsideProof::journal; where none can be kept the
// file stays); in a servant folder it is a protocol name, which that
// folder's own clean-up removes (AsideProof::servantFolder).  SIGTERM,
// SIGINT and SIGHUP wait while the file is away from its name.  `shown`:
// the folder as the run's lines name its files ("" for its own folder).
enum class AsideProof { journal, servantFolder };
enum class Removal {
    removed,
    changed,      // not the file listed (or gone): left as it is
    held,         // another process holds it locked
    notOurs,      // another user's
    failed,       // the system refused (`code`)
    unrecorded,   // no journal of this run can be kept there to list the aside name
    unsafe,       // the file system cannot rename without replacing (EINVAL, ENOSYS)
    asideTaken,   // the aside name (`aside`) was taken between its choice and the move
    changedByMove,  // moved aside, it was not the file checked (gone back): a swap, or a file
                    // system that copies a file as it renames it (an overlay's lower layer)
    targetChanged,  // renameProvenFile: the name it was to take held another file (it went back)
    claimed,        // a live run lists it (a master has taken it over): left as it is
};
struct RemovalOutcome {
    Removal what = Removal::changed;
    int code = 0;
    std::string aside;   // asideTaken: the name
};
[[nodiscard]] RemovalOutcome removeProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                              const std::string& name, const JournalEntry& listed,
                                              AsideProof proof, int heldFd = -1);
// The same way for a file of a dead run that a clean-up gives another name
// in the folder: a killed run's new file that takes its final name, only
// while that name holds `atTo` (ino 0: nothing), the file checked there
// after an exchange of the two names (RENAME_EXCHANGE; a check right
// before a rename over it where the file system has no exchange) and the
// names exchanged back when it is not.  The aside name's journal line is
// on the disk before the move.  Removal::removed once it has the name;
// Removal::targetChanged where the name held another file.
[[nodiscard]] RemovalOutcome renameProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                              const std::string& name, const std::string& to,
                                              const JournalEntry& listed, const JournalEntry& atTo);
// The one decision a clean-up makes of a dead run's begun rename set, from
// the state of each of its files in every folder of the set.
namespace detail {
enum class SetFileState {
    renamed,     // its final name holds the new file
    waiting,     // the new file is there as the run left it (at its temporary's name, or at a clean-up's aside
                 // name), its final name's file the one from before
    changed,     // its final name's file the one from before, but the new file is not there as the run left it
    replaced,    // its final name holds another file than the one from before (a later run's), or none now
    untouched,   // its final name's file the one from before, in a folder whose journal of the set is not read
                 // (gone, lost, or in use by another process): where its new file waits is not known
    unreached,   // in a folder of the set this run cannot read now
};
enum class SetVerdict {
    none,      // every final name holds a new file of it, or later files hold them and none waits: its files go
    notBegun,  // no final name changed, in any folder: it never began, and its new files go in every folder
    finish,    // give the waiting files their names
    name,      // a mixture that cannot be finished: named, and its journal stays while it lasts
    leave,     // nothing renamed where it can be seen, but not all can be: its files and journal stay
};
[[nodiscard]] SetVerdict decideRenameSet(const std::vector<SetFileState>& files);
}  // namespace detail

// Whether the name has the form of removeProvenFile's aside names in a
// folder with journals ("zvdel4711-1").
[[nodiscard]] bool looksSetAside(std::string_view fileName);

// A journal proves itself: its first line, written under its lock right
// after it is made and before any file is listed, is its own identity
// ("= device inode birth", as a listed file's).  A file of the journal's
// name form whose first line is not its own identity (an empty one
// included: a run killed between making its journal and writing that line
// leaves one) is no run's journal: a clean-up leaves it as it is and says
// so once.  The journal's own line, and whether the text's first line is
// one (a line cut short is not), with the identity it gives.
[[nodiscard]] std::string journalOwnLine(const JournalEntry& own);
[[nodiscard]] bool readJournalOwnLine(std::string_view text, JournalEntry& own);

// One journal's files, from its text: the name in the folder, and the
// identity listed (the journal's own line lists no file).  A line cut short, or any line not of the form, is
// passed over; a name listed again takes the later identity; a name that
// leaves the list ("- name") is gone from it.
[[nodiscard]] std::map<std::string, JournalEntry> readJournal(std::string_view text);
// Whether a name can stand in a journal: a name in the folder, no "/".
[[nodiscard]] bool isJournalFileName(std::string_view name);
// Whether the name is a journal's ("zvrun4711-1.jnl").
[[nodiscard]] bool isJournalName(std::string_view fileName);
// Whether the name has the form of a staged temporary ("x.har.zvnew4711-1").
[[nodiscard]] bool looksStaged(std::string_view fileName);

// Whether the name is one of zvtmn2's ("zvxx1" ... "zvx99" and a suffix).
[[nodiscard]] bool isTemporaryName(std::string_view fileName);
// The suffixes of the work files that runs make under temporary names and
// never keep (the RDT, E2K, element, statement and check files, the copies
// of the left-hand side); a temporary log (".log") is a run's log.  A file
// of a temporary name with one of them is a run's only where a journal
// lists it.
inline constexpr std::array<std::string_view, 7> kNeverKeptTemporary{".rdt", ".e2k", ".el2", ".exs",
                                                                       ".inx", ".lhs", ".olh"};
// Whether the name is a temporary name with one of those suffixes.
[[nodiscard]] bool isNeverKeptTemporary(std::string_view fileName);

}  // namespace services
