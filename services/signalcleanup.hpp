// What a run leaves behind when a signal ends it.  SIGTERM, SIGINT and
// SIGHUP end a run at once: nothing of the run's own code runs after them,
// so whatever must go has to be known beforehand.  The run lists here, as
// it makes them, the files that only it needs (the staged temporaries of
// its outputs and the work files it creates) and the processes it starts
// (its servants); the handler writes one line naming the signal to the
// terminal and to the log, sends SIGTERM to those processes (first, so that
// they stop writing), unlinks those of the files that are still the files
// listed, through the folders held, and ends the process with exit code 1.  An earlier file under a final name is never touched: a staged
// output's final name is not listed.
//
// A listed file that cannot be read when the signal comes (a network file
// system whose connection has dropped), or that the run has found so
// before, is proven neither way: it stays, and the line names it with the
// system's words.  A file the system will not remove (an immutable one)
// stays too, named with its words, and the journal that lists it stays
// with it, so that the next run in its folder removes it; the line says
// which, and that it is left for the user where no journal lists it.
// The handler does only async-signal-safe work (write, kill, fstat, statx,
// unlinkat, _exit) on storage filled beforehand.  Every change of the
// lists blocks the three signals while it writes, so the handler never
// sees a half-written entry.  The lists of files grow as the run needs
// (by pieces made whole before they are linked); the descriptors they
// hold stay within a share of the process's limit of open files, and a
// file listed past it is proven by its identity, time of making included.
#pragma once

#include <csignal>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace services {

// Blocks SIGTERM, SIGINT and SIGHUP for its life.  A file made and listed
// inside one is never seen by the handler made but not listed: a signal
// that comes meanwhile takes effect once the file is listed, and removes
// it.  One inside another keeps them blocked until the outer one ends.
class CleanupSignalsBlocked {
public:
    CleanupSignalsBlocked();
    ~CleanupSignalsBlocked();
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

private:
    sigset_t saved_{};
};

// Installs the handler for SIGTERM, SIGINT and SIGHUP.  A signal that the
// process was started with ignored (a run under nohup) stays ignored.
void installSignalCleanup();

// A file of the run that a signal removes: a leaf in the folder the
// kernel resolves for the name, held by the run (services/runfolder.hpp),
// and a descriptor of the file the run made there, which the lists keep
// open (a copy of `fd`) until the file is renamed or removed.  The kernel
// never gives the inode of a file held open to another, so the leaf is
// the run's file exactly while its device and inode are the descriptor's:
// a proof on any file system, one that keeps no time of making included.
// The handler removes it through the folder's descriptor, and only while
// that holds: a user's file renamed over it, or a copy put at a moved
// folder's old name, stays.  Listing a name twice lists it once (the
// later file).  A listed file is also listed in the run's journal
// (services/leftovers.hpp) where it is this user's, with the identity of
// `fd`, and leaves it when it is forgotten.  Past the share of the
// process's descriptors the lists hold, or where no descriptor can be kept
// (the process's are all in use), the file is listed with the identity of
// `fd`, time of making included, which its leaf must still have; where the
// file system tells no time of making either, nothing proves the file the
// run's once its descriptor is closed: it is listed for naming only (the
// run says so, and false is returned), and neither a signal, nor the
// run's own removal, nor a later run's clean-up removes it; each names it
// (the journal lists it, without a time of making).  Nothing for a name
// that is not a regular file.
struct RunFolder;
struct IoStatus;
struct FileId;
bool addSignalCleanupFile(const std::string& path, int fd);
// The same for a staged temporary.  One listed for naming only takes its
// name at the rename point while its leaf is a file of this user's with
// the device and inode it was made with, all that can be read of it
// (heldLeaf: inodeOnly).  False with the system's reason where it cannot
// be listed at all (its descriptor cannot be read, its folder not held):
// the caller removes the file and fails its open.
[[nodiscard]] bool holdSignalCleanupFile(const std::string& path, int fd, IoStatus& st);
// A name another process of the run makes for it (a servant's versions in
// its master's folder): the run holds no descriptor of its own for it, and
// the handler removes whatever is at the leaf.
void addSignalCleanupName(const std::string& path);
void forgetSignalCleanupFile(const std::string& path);
// Every file listed in the folder held (a servant folder the run removes
// whole), its descriptor closed: nothing of the run's holds a file there
// open from now on.
void forgetSignalCleanupFilesIn(const RunFolder& folder);
// What the leaf of a listed file is now: the file the run holds open for
// it (or, listed past the lists' share of descriptors, the file of the
// identity listed), another file (or a link), nothing, what cannot be
// told (the descriptor the run holds, or the leaf, could not be read: a
// network file system whose connection has dropped; `why` gets the
// system's error), or not known (listed with neither a descriptor nor a
// time of making); or the name is not listed.  What cannot be told is
// proven neither the run's nor another's: it is never removed, never
// renamed onto a final name, and never called another's file.  A file
// listed for naming only whose leaf is still a regular file of this
// user's with the device and inode listed is `inodeOnly`: nothing more
// can be read of it (a file made at its name since may have its freed
// inode number), so nothing of the run's removes it, and only the rename
// point takes it for the run's.
enum class HeldLeaf { same, other, gone, cannotTell, unheld, unlisted, inodeOnly };
[[nodiscard]] HeldLeaf heldLeaf(const std::string& path, int* why = nullptr);
// Whether the leaf in the folder open on `dirFd` is, provably, the file
// open on `heldFd` (fstat of the one against statx of the other, not
// through a final link; async-signal-safe): false where either cannot be
// read.
[[nodiscard]] bool leafIsHeld(int dirFd, const char* leaf, int heldFd);
// The identity of a listed file from what the lists hold, never from its
// name: the descriptor's, or the identity it was listed with (past the
// share; one listed for naming only has no time of making).  False where
// the name is not listed, is listed with neither, or the descriptor
// cannot be read.
[[nodiscard]] bool listedIdentity(const std::string& path, FileId& id);
// The line of a file the run leaves because it cannot tell whether it is
// still the file it made there (the system's error `code`).
[[nodiscard]] std::string cannotTellLine(const std::string& path, int code);
// The line of a file of the run's that the system would not remove (its
// words): it stays where it is.
[[nodiscard]] std::string leftUnremovedLine(const std::string& path, const std::string& words);
// The run's one verdict on a file of its own that it cannot tell from
// another (the system's error `code`): found once (by heldLeaf, or by the
// check of a removal), it is what every later step takes, a close with
// delete, the stop's removal and the handler, never a second look that
// might find otherwise once the connection is back.  The file is left as
// it is.  `said`: its lines have been said already.
void noteCannotTell(const std::string& path, int code, bool said = false);
// The system's error noted for the file at that name (0: none).
[[nodiscard]] int cannotTellNoted(const std::string& path);
// The run has made a file at that name again: what it found of the one
// before is forgotten.
void forgetCannotTell(const std::string& path);
// Notes the verdict and says its line (cannotTellLine), once a file.
void tellCannotTell(const std::string& path, int code);
// Whether the lines of a file noted so have yet to be said (true once: a
// caller that says them in words of its own asks first).
[[nodiscard]] bool cannotTellUnsaid(const std::string& path);
// A descriptor of a listed file, for a flush or a reading of the very
// file the run made: the one the lists hold (they keep it), or, for a
// file listed by its identity (past the share of the process's
// descriptors the lists hold), one opened now through its folder and
// found to be that file (for one listed for naming only: a regular file
// of this user's with its device and inode), closed when this ends.
// fd() -1: neither.
class ListedDescriptor {
public:
    explicit ListedDescriptor(const std::string& path);
    ~ListedDescriptor();
    ListedDescriptor(ListedDescriptor&& other) noexcept;
    ListedDescriptor(const ListedDescriptor&) = delete;
    ListedDescriptor& operator=(const ListedDescriptor&) = delete;
    ListedDescriptor& operator=(ListedDescriptor&&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool owned_ = false;
};
// The listed file removed now, through its folder, when it is still the
// file the run holds (a name listed without a descriptor of the run's:
// whatever is there), and it leaves the lists: removed, gone from its name
// already, or left.  Another file at the name stays, and so do one the run
// holds no descriptor of and one it cannot tell from another (it could not
// be read): each is named, as is one the system would not remove.  A name
// not listed is left.
enum class ListedRemoval { removed, gone, left };
ListedRemoval removeSignalCleanupFile(const std::string& path);
// A work file of the run's that it could not open to delete it (no
// descriptor left to it, a disk that refuses the open): removed as above,
// with no open.  One not listed that is still there is named.
void removeUnopenedWorkFile(const std::string& path);
// A listed file that a signal from now on leaves, though the run's journal
// still lists it: a servant's versions of the data once they are its
// master's (should the servant be killed, its journal still proves them a
// run's files, and its master's, once it lists them, keeps them its own).
void keepAtSignal(const std::string& path);
// A journal of the run, open on `fd` (the journal's own descriptor, which
// the lists never close: it is forgotten here before it is closed):
// removed by a signal as a listed file, never itself journaled; `shown`
// names it in the lists.  `proves`: a later run can prove it the run's
// (its own line has a time of making), so that the handler's line of a
// file it still lists says what a later run does with that file.
void addSignalCleanupJournal(const RunFolder& folder, const std::string& leaf, int fd, const std::string& shown,
                             bool proves);
void forgetSignalCleanupJournal(const RunFolder& folder, const std::string& leaf);

// The end of the run has decided on every file: a signal from now on
// removes none (what the run keeps in place stays, a work file kept for
// inspection included), and the run's journals go.
void forgetSignalCleanupFiles();

// What the lists ask of the run's journals (services/leftovers.hpp), which
// are above this unit and install it at the program's start: a file listed
// here is listed in the journal of its folder too, with the identity of
// the descriptor it was made through (`listMade`) or, for a name another
// process makes or a folder the lists cannot hold, as the folder has it
// now (`listNamed`); a file forgotten here leaves that journal (`giveUp`);
// the end of the lists ends the journals (`end`); and whether the run
// keeps journals at all (`started`).  An entry not installed is not asked
// (no journals are kept then).
struct SignalCleanupJournals {
    void (*listMade)(const std::string& path, const FileId& made) = nullptr;
    void (*listNamed)(const std::string& path) = nullptr;
    bool (*giveUp)(const std::string& path) = nullptr;
    void (*end)() = nullptr;
    bool (*started)() = nullptr;
};
void installSignalCleanupJournals(const SignalCleanupJournals& journals);

// A process of the run that a signal ends by SIGTERM.
void addSignalCleanupProcess(pid_t pid);
void forgetSignalCleanupProcess(pid_t pid);

// The run's log, to which the handler's line goes too (besides the
// terminal unless the log setting is log only): the file on the unit,
// opened again here for appending.  Unit 0 or a letter other than "b" or
// "l" ends that.
void setSignalCleanupLog(int unit, char letter);

// What the handler's line says after the signal's name when the run keeps
// something (a master's servant folders, kept for inspection): the text,
// which begins with "; ".  Empty: "; its unfinished files are deleted.".
// A text too long for the fixed storage is cut.
void setSignalStopNote(std::string_view note);

// The files listed now (the names as the run gave them).
[[nodiscard]] std::vector<std::string> signalCleanupFiles();

// The temporary log while it is the run's log (a signal keeps it, and its
// line says so); empty once a named log has taken over or it is deleted.
void setSignalKeptLog(std::string_view path);
// The temporary log set above (empty when none).
[[nodiscard]] std::string signalKeptLog();

// The files of the run's that a signal leaves where they are because the
// run keeps them (a failed run's updated data, retained as possibly
// incomplete under a failed run's name from the moment of its rename,
// before the run's own lines can name it): the handler's line names them
// with `note`, text that begins with " (", until the rename point's
// account has said where every file is.  Empty: none.  A text too long for
// the fixed storage is cut.
void setSignalKeptFiles(std::string_view note);

// What the run's rename point did, for the line of a signal that comes
// after it: nothing yet, every new file took its final name, or the files
// are where the run's messages said (some kept under failed names).
enum class SignalRenamed { none, finalNames, asTheLinesSay };
void setSignalRenamed(SignalRenamed what);

// What is listed now (for the tests).
[[nodiscard]] int signalCleanupFileCount();
[[nodiscard]] bool isSignalCleanupFile(const std::string& path);

}  // namespace services
