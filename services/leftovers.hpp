// What a run that ended without its own clean-up (SIGKILL, a crash, a
// machine stop) leaves: the staged temporaries of its outputs
// (services/stagedfiles.hpp gives the scheme) and its work files.  A file
// is removed by a later run only when that run can prove it is a dead
// run's own: every run lists each file it makes, in each folder where it
// makes one, in a journal of its own there ("zvrun<process>-<n>.jnl"),
// with the file's device, inode and time of making, and holds an exclusive lock (flock) on
// the journal for its whole life; a file it renames, deletes or keeps
// leaves the list.  A journal that nobody holds is a dead run's, on any
// machine or in any PID namespace that shares the kernel: its listed files
// that still are the very files it listed (same device, inode and time of
// making, a regular file of this user) and that nobody holds locked go, and then the
// journal.  Nothing is judged by its name or by a process number alone,
// and nothing is written into the files themselves.  A file that looks
// like a staged temporary but that no journal lists (a failed run kept
// it, a run of another system, a user's file) is left, and the run says so
// once.
//
// And the work files under temporary names ("zvxx1.e2k" ... "zvx99.e2k",
// made by zvtmn2), whose names tell no process: the run that makes one
// holds a shared lock on it (flock, on a descriptor of its own kept until
// the name is given up or the process ends), so a file of such a name that
// nobody holds locked is a dead run's.  A run removes those of the work
// files a run always deletes (the E2K, RDT, element and EXS files) at its
// start, and a master once its servants have ended (a killed servant
// leaves its own in the master's folder).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// The journal's name: kJournalPrefix "<process>-<n>" kJournalSuffix.
inline constexpr std::string_view kJournalPrefix = "zvrun";
inline constexpr std::string_view kJournalSuffix = ".jnl";

// From now on the run keeps journals of the files it makes (the main
// program starts them for every run but a servant's, whose folder its
// master removes).
void startRunJournal();
[[nodiscard]] bool runJournalStarted();
// A servant, once it knows it is one: no journal from now on (its master,
// and the next run of its master's Solution file, clean up after it); a
// journal made so far goes, the files it lists unlisted.
void stopRunJournal();
// A file the run has made (absolute name): listed in the journal of its
// folder, which is made at the first.  Nothing before startRunJournal, for
// a name that is not a regular file of this user, or where no journal can
// be kept.
void journalRunFile(const std::string& absolute);
// The run no longer claims the file (renamed, deleted, or kept where it
// is): no clean-up removes it.  Where the journal's "- name" line cannot be
// written, the journal is replaced by one that lists the rest (the old one
// removed); false where neither can be done: the journal still lists the
// file, and a later run that finds the run dead removes it while it is
// still the file listed.
bool unjournalRunFile(const std::string& absolute);
// Whether the run gave the file up but its journal still lists it (above):
// the caller that keeps the file under that name says that the next run in
// its folder removes it, and the run's end does not say it again.
[[nodiscard]] bool runJournalStillLists(const std::string& absolute);
// The run has settled every file: its journals go.  A journal that cannot
// be removed stays, with a line that says why and what it means: the
// files it still lists that are still there go with the next run in the
// folder (each named, unless said before), or it lists none and is itself
// all that is left.
void endRunJournals();
// A folder the run removes whole itself (a servant's directory): no
// journal is kept there.
void keepNoJournalIn(const std::string& folder);
// The journals the run holds now (for the tests).
[[nodiscard]] std::vector<std::string> runJournalFiles();

// In the folder (once a run, whatever name leads to it): the files of dead
// runs' journals that are still the files listed and that nobody holds,
// then each journal whose files are all gone.  A file listed without a time
// of making (a file system that does not tell it) proves nothing: it stays,
// and the run says so once for the folder.  A dead journal that stays (a
// file it lists is held, or cannot be removed) is named once, with why.  A
// file that looks like a staged temporary and that no journal lists is
// left, with a line that says so (once a file, under the name the user
// gave).  The number of files removed.
int removeDeadRunFiles(const std::string& folder);

// One journal's files, from its text: the name in the folder, and the
// identity listed.  A line cut short, or any line not of the form, is
// passed over; a name listed again takes the later identity; a name that
// leaves the list ("- name") is gone from it.
struct JournalEntry {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    unsigned long long birth = 0;   // when the file was made (ns), 0 where unknown
};
[[nodiscard]] std::map<std::string, JournalEntry> readJournal(std::string_view text);
// Whether a name can stand in a journal: a name in the folder, no "/".
[[nodiscard]] bool isJournalFileName(std::string_view name);
// Whether the name is a journal's ("zvrun4711-1.jnl").
[[nodiscard]] bool isJournalName(std::string_view fileName);
// Whether the name has the form of a staged temporary ("x.har.zvnew4711-1").
[[nodiscard]] bool looksStaged(std::string_view fileName);

namespace detail {
// From now on the identities read here carry no time of making, as on a
// file system that does not tell it (for the tests).
void setNoBirthTimes(bool none);
}  // namespace detail

// Creates the file of a temporary name exclusively (O_CREAT|O_EXCL) and
// takes its shared lock; the descriptor, or -1 with errno set (EEXIST: the
// name is taken).  A file removed as a dead run's in the moment between
// the two is made again.
[[nodiscard]] int createHeldTemporary(const std::string& path);
// Keeps the descriptor (and with it the lock) of the run's temporary name
// until the name is given up; a name held before is given up first.
void holdTemporaryName(const std::string& path, int fd);
// The run no longer uses the name (its file is deleted): the lock goes.
// Nothing for a name not held.
void releaseTemporaryName(const std::string& path);
// Whether the name is one of zvtmn2's ("zvxx1" ... "zvx99" and a suffix).
[[nodiscard]] bool isTemporaryName(std::string_view fileName);
// Removes, in the folder, the files of temporary names with the suffixes
// of the work files a run always deletes (".e2k", ".rdt", ".el2", ".exs") that no
// process holds: regular files of this user only.  The number removed.
int removeDeadTemporaryNames(const std::string& folder = ".");

}  // namespace services
