// A program started as a process that the test steers while it runs: it is
// started in its own process group (its servants join it), its terminal
// output goes to a file outside its folder, and the test signals it at a
// moment chosen by what its folder shows, then waits for its end.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <sys/types.h>

#include "services/runfolder.hpp"
#include "services/tests/support/process_runner.hpp"

namespace services::testing {

struct RunningProcess {
    pid_t pid = -1;
    std::string outputPath;   // standard output and error together
};

// Starts the program, its standard input and the disk's limits as
// runProcess sets them; pid -1 (and a test failure) when it cannot start.
RunningProcess startProcess(const ProcessStart& start, const std::string& outputPath);
// The same with the fault seam's ZV_IO_FAULT set to `fault` ("rename:1:stop",
// say) for this run alone: set for its start, cleared right after.
RunningProcess startProcessWithFault(const ProcessStart& start, const std::string& fault,
                                     const std::string& outputPath);

// Polls (every few milliseconds) until `ready` holds or the process has
// ended; true when `ready` held while the process still ran.  No time
// limit: however slow the machine, only what the process does decides (a
// program that hangs is left to the test runner's own limit).
bool waitWhileRunning(const RunningProcess& p, const std::function<bool()>& ready);

// Waits (as waitWhileRunning) until the process has stopped itself, as the
// I/O fault seam's holds do: true when it is held so, false when it ended
// first.  SIGCONT lets it go on.
bool waitUntilStoppedItself(const RunningProcess& p);

// Stops the process (SIGSTOP) and waits until it has stopped: true when it
// is held, false when it ended first.  SIGCONT lets it go on.
bool holdProcess(const RunningProcess& p);

// Whether the process is stopped now (held by a fault seam's hold or by
// SIGSTOP).
bool isStopped(pid_t pid);

// The process's children now (its servants, say).
std::vector<pid_t> childrenOf(pid_t pid);

struct ProcessEnd {
    int exitCode = -1;   // -1: not ended by exit
    int signal = 0;      // the signal that ended it, if one did
    std::string output;
};

// Waits for the end of the process (reaping it).
ProcessEnd waitProcess(RunningProcess& p);

// The processes of the group, zombies left out (servants of the
// program started, reaped by whoever adopted them).
int livingInGroup(pid_t group);

// Waits until no process of the group lives (without a time limit, as
// waitWhileRunning); true then.
bool groupEnds(pid_t group);

// The number of a process that has ended and been reaped (for a file that
// names the process that made it); -1 and a test failure when none could
// be made.
pid_t endedProcess();

// Whether every staged temporary in the folder is listed in a run's
// journal there: a run held (or killed) between making a file and listing
// it leaves that one file unproven, which a test of the clean-up waits past.
bool everyTemporaryJournaled(const std::string& directory);

// The text of the journals the process keeps in the folder ("" when none).
std::string runJournalText(const std::string& folder, pid_t pid);
// Whether they list the file (a name in the folder) now.
bool runJournalLists(const std::string& folder, pid_t pid, const std::string& file);

// What a killed run leaves in the folder: a file of each name (made with
// `text` and the name where none is there), and its journal, which nobody
// holds, listing each with its identity as a run lists its files (with
// the device `writtenDevice` where it is not 0: the journal written while
// the file system was mounted on another device).  The journal's path.
std::string plantDeadRunFiles(const std::string& folder, const std::vector<std::string>& names,
                              const std::string& text = "the killed run's ", unsigned long long writtenDevice = 0);

// Files of the user's under temporary names ("zvxx1.e2k" ...): one of each
// stem with each suffix of the work files runs make under such names
// (services::kNeverKeptTemporary), holding "the user's " and its name.
// The names, with their inodes.
std::map<std::string, unsigned long long> plantUsersTemporaries(const std::string& folder,
                                                                const std::vector<std::string>& stems);
// Whether each of them is still there untouched (inode and bytes); a
// test failure for each that is not.
void expectUsersTemporariesUntouched(const std::string& folder,
                                     const std::map<std::string, unsigned long long>& planted);

// A run of `start` in `folder` (beside the user's temporaries `planted`)
// held by the fault seam at its first removal of another run's file
// ("unlink:1:stop") and SIGKILLed there, its output in `outputPath`; then
// the next run of `start`.  The killed run left temporaries, each listed in
// its journal; the next run ends exit 0 and removes exactly those: only the
// user's stay, untouched, and no journal is left.  A test failure for what
// is not so.
void expectTheNextRunRemovesAKilledRunsTemporaries(const ProcessStart& start, const std::string& folder,
                                                   const std::map<std::string, unsigned long long>& planted,
                                                   const std::string& outputPath);

// A file as a test finds it again: its inode and its bytes.
// The names in the folder ("." and ".." left out).
std::set<std::string> namesIn(const std::string& folder);

// A file as the tests tell one file from another across runs: the run's
// own identity of it (device, inode, time of making).  An inode number is
// given again as soon as the file that had it is gone, so a file a later
// run makes at a name may have the number of the one it replaced (more
// often on a busy machine, where other processes free and take numbers
// meanwhile); its time of making is its own.  The file at `path` as it is
// now (a link is not followed); inode 0: nothing there.
services::FileId identityOf(const std::string& path);
// Each regular file of a folder, by its name.
std::map<std::string, services::FileId> identitiesIn(const std::string& folder);

struct FileSeen {
    unsigned long long ino = 0;
    std::string bytes;
    bool operator==(const FileSeen&) const = default;
};
// The file of the name in the folder as it is now (inode 0: none there).
FileSeen fileSeen(const std::string& folder, const std::string& name);

// Files of the user's under a journal's name form ("zvrun12-1.jnl"),
// which no run made: one of text, an empty one, and one whose first line
// is a journal's own line giving another file's identity (that of
// `listedFile`, a file of the folder, which it lists too, as a dead run's
// journal lists its files).  None proves itself a journal: every run
// leaves them, and `listedFile`.  The names, as they are now.
std::map<std::string, FileSeen> plantUsersJournalForms(const std::string& folder, const std::string& listedFile);
// Whether each of `planted` is still there untouched (inode and bytes),
// each named once in `output` as a file left as it is.  A test failure for
// each that is not.
void expectUsersFilesLeftAndNamedOnce(const std::string& folder, const std::map<std::string, FileSeen>& planted,
                                      const std::string& output);
// The line a clean-up gives a file it leaves because it only looks like an
// unfinished run's.
std::string leftAsItIsLine(const std::string& name);

// The user's files of a journal's name form (plantUsersJournalForms, the
// file the forged one lists being "victim.txt") in `folder`, which holds a
// complete run's files; then a run of `logRun`, whose Command file names
// its log "zvrun1-1.jnl" and its other files otherwise, and a run of `run`
// (the example's Command file): each ends exit 0, the log holds its whole
// run, and every one of those files, the log among them for the second
// run, stays untouched and is named once by each run; no journal is left.
// A test failure for what is not so.
void expectUsersFilesOfAJournalsFormStay(const ProcessStart& logRun, const ProcessStart& run, const std::string& folder);

// A run of `killed` held by the fault seam right before each of its first
// `writes` journal operations in turn ("journal:N:stop"; the first: its
// journal made and locked, nothing written in it), each in a folder that
// `prepare(N)` makes afresh and names, and SIGKILLed there; then a run of
// `next` in that folder (another Command file's), which ends exit 0 and
// removes exactly what the killed run's journal proves its own (the files
// it lists that are still the files listed, and the journal), and leaves a
// journal the kill left without its first line, naming it once.  A test
// failure for what is not so.
void expectARunKilledAtEachJournalWriteLeavesWhatItsJournalProves(const ProcessStart& killed, const ProcessStart& next,
                                                                  const std::function<std::string(int)>& prepare,
                                                                  int writes, const std::string& outputPath);

// The names a run of `start` makes in place in `folder` (a path from the
// run's own folder, "." for it): its work files and its log, as its
// journal there lists them ("+" lines), not its staged outputs'
// temporaries, not the temporary names, which are made only where no
// file has the name, and not the names its removals move files aside to.  The run is held by the fault seam right after its
// first rename ("rename:1:stop": its work files all made, none deleted
// yet), read there, and let go; it must end exit 0.
std::set<std::string> namesMadeInPlace(const ProcessStart& start, const std::string& folder,
                                       const std::string& outputPath);

// A symbolic link at each of `names` (names a run makes in place, from
// namesMadeInPlace), of each kind in a run of its own: links whose target
// is gone (into a folder outside the run's, which has no file of the
// name) and links to files of the user's outside the run's folder.  Each
// run of `start` in the folder `fresh(kind)` makes afresh ("dangling",
// "live") ends as a run without them does (exit 0), deletes each link with
// its line and says it was a link, makes a file of its own at each name
// it keeps, and leaves every target as it was (no file made where a link
// led nowhere).  `outside` is a folder the test owns, outside the run's.
// A test failure for what is not so.
void expectLinksAtNamesMadeInPlaceGo(ProcessStart start, const std::set<std::string>& names,
                                     const std::function<std::string(const std::string&)>& fresh,
                                     const std::string& outside);

// The last n for which `fires(n)` holds, where it holds for 1..last and for
// no n past it (the I/O fault seam's N-th operation of a kind: a run with a
// fault past its last such operation meets none): doubled up, then halved
// back; 0 when it does not hold for 1.
long lastThatFires(const std::function<bool(long)>& fires);

}  // namespace services::testing
