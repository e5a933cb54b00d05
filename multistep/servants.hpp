// Master and servant processes: a master hands whole multi-step
// calculations of a subinterval to servants, copies of this program, one
// per slot k = 1..3 (the number of the calculation), each in a directory
// of its own.  They share nothing but the files of that directory; each
// side learns what the other did by a file's existence, and the master
// also watches each servant's process.
//
// Safety of the directory.  Its name comes from the Solution file's, so
// it may name something of the user's.  The master uses an existing path
// only when it is a leftover of an earlier run: a real directory (no
// link), the user's own, without group or other access, holding only the
// protocol's names; otherwise the run stops before any servant starts,
// naming it.  The master holds each directory open (never following a
// link) under an exclusive lock for the run, so a second run with the same
// Solution name stops instead of sharing it; emptying and removal unlink
// only protocol names through that descriptor.  A servant checks its
// directory the same way.
//
// Every file one side writes for the other (all but the servant's log) is
// written under a temporary name and renamed into place when complete
// (the unit layer's staged open kind), so no reader sees a part-written
// file.  Waits are whole-second sleeps (services::zvsleep), and each wait
// also tests the servant's process: a servant that died ends the wait at
// once with the reason, never a wait for ever.
//
// The servant's versions of the data, in its master's folder, are listed
// in its own journal only while they are staged; once it has finished it
// waits (in short polls) for its master's Taken file, which the master
// writes once it has listed them in its journal, so that a master killed
// at any moment after leaves them proven its own.  A servant whose master
// has gone removes them itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runfolder.hpp"

struct stat;

namespace multistep {

using services::ErrMsg;

// ---- Names ----

// The directory of slot k (1..3) for a Solution file: its short name (after
// the last "/") less its last four characters, "-ms" and k; blanks and
// every character outside letters, digits and "._+-@" become "@".
std::string servantDirectoryName(std::string_view solutionFile, int k);
// Whether a name in a servant directory is one the protocol uses (or the
// temporary form of one): only such names are ever unlinked there.
[[nodiscard]] bool isProtocolName(std::string_view name);

// The seven work-file short names ("servant-output" with the work-file
// suffixes) and the nonzero-array work file's name "zvxxx.w5k".
void slaveshortnames(ErrMsg& err);
// Master, once at start-up: the short names, and for k = 1..3 the
// directory and the names of every exchange file, used slot or not.
void masterslavefilenames(std::string_view solutionFile, ErrMsg& err);

// ---- The master's directories ----

// Start-up of a master doing `calculations` multi-step calculations (2 or
// 3): which calculations the servants do (one servant does the last, two
// do 2 and 3; debug switch 145 moves them one calculation down), the
// names, and the directories of the used slots.
void masterSetUp(std::int32_t calculations, std::string_view solutionFile, ErrMsg& err);

// Makes (mode 0700), or takes over as a leftover, the directory of every
// used slot and holds it locked for the run.  Nothing is started when one
// cannot be used: the run stops naming it.
void masterPrepareServantDirectories(ErrMsg& err);
// At the start of a run that holds its Solution file's lock: removes the
// servant directories of that name that a master killed before its end
// left (no master holds them locked), when they hold only protocol files;
// any other directory of those names stays.  The number removed.
int removeStaleServantDirectories(std::string_view solutionFile);
// Unlinks the protocol files of slot k's directory (before each start).
void masterEmptyServantDirectory(int k, ErrMsg& err);
// End of the run for slot k: stops and reaps its servant if it still
// runs, empties the directory and removes it, and lets it go.  Errors are
// ignored (the run is ending).
void masterdeleteslaveworkfiles(int k);
// Every way out of a master: stops and reaps every servant still running
// (Servant Stop file, a bounded wait on the process, a termination
// request, a kill), then removes the directories, unless the run has
// failed or debug switch 124 keeps them.  After a failure the directories
// stay, held until the process ends, and the answer says so for the run's
// last lines ("servant folder 'x' stays for inspection, and the next run
// with Solution file 'y' removes it", the words of a signal's line); else
// it is empty.  Installed as the run's stop of running jobs.
std::string masterEndServants(bool runFailed);

// ---- Both sides: the protocol's one-line files ----

// Whether slot k's Running (Finished) file exists.
void isslavejobrunning(int k, bool& running, ErrMsg& err);
void zvisslavejobfinished(int k, bool& finished, ErrMsg& err);
// Servant: its Running file ("Running") and its Finished file
// ("Finished"); the latter with a message of its own, so that it can be
// written after a fatal error without losing the caller's message.  Once
// the Finished file is written the servant waits for its master's Taken
// file, or for its master's end (then it removes its versions of the
// data).
void writeslaverunningfile(ErrMsg& err);
void writeslavefinishedfile(ErrMsg& err);

// Ends an exchange file written on `unit` through the staged open kind:
// after a failed write (`err` set) it is deleted; else it is closed (a
// Header Array file with `harray::clnwhf`, `headerArray`) and renamed into
// place under `name`, a failed close or rename traced under `trace`.  The
// unit is given back either way.
void finishExchangeFile(int unit, const std::string& name, bool headerArray, const services::RoutineTrace& trace,
                        ErrMsg& err);

// ---- Master: starting and watching servants ----

// The master's command-line words a servant is started with too.  The
// servant's Command file is the master's, so a word given only on the
// master's command line is handed on, or the servant would do another
// calculation than the one the master extrapolates (other steps or
// method) or reuse pivots the master never wrote.
struct ServantWords {
    bool aa = false;
    bool tr = false;
    bool nrp = false;
    bool m28 = false;
    // "-si=", "-meth=", "-steps=", "-msc=" words as the master had them.
    std::vector<std::string> method;
};
// Starts the servant of slot k (argv: this program's absolute path,
// "-servant<k>=<dir>", then the words asked for) and returns when its
// Running file exists; a servant that ends before it ends the wait at once.
void pqstsl(int k, const ServantWords& words, ErrMsg& err);

struct MasterStop {
    bool stop = false;              // a Master Stop file was found
    std::string reason = services::blanks(70);
    std::string jumpTo = services::blanks(10);  // "8260": redo the subinterval
};
// Reads the Master Stop files of the running servants and reacts; the
// acceptance flags are set false on "outrange".
void pqmsse(std::int32_t calculations, bool autoAccuracy, MasterStop& stop, bool& accept1, bool& accept2,
            ErrMsg& err);
// At the error exit of a master that a servant's fatal error stopped:
// the first such servant's own error message, so that the run's last
// lines (terminal and log) say why the run stopped and not only that a
// servant did.  Nothing in any other run.
void repeatServantFailure();
// In a master, before it reads calculation k's version of the data: true
// where slot k was a servant's and the version is not there (the servant
// ended before its master took its versions over, and what it left went
// as a dead run's files): the servant's failure, said as for its fatal
// error (`err` set, exit 1), or, of one that had written its Finished
// file, as results lost.  False in any other run or case.
[[nodiscard]] bool servantVersionGone(int k, std::string_view name, ErrMsg& err);
// Waits until every started servant of slots 1..n has finished.  A
// servant that ended with an error's exit status (1, 2, 4) without its
// Master Stop file is a servant's fatal error, with lines that say so; one
// killed by a signal, or ended with another status, without its Finished
// file ended abnormally (an internal error).
void pqmwsf(std::int32_t n, bool autoAccuracy, bool reportTime, MasterStop& stop, bool& accept1, bool& accept2,
            ErrMsg& err);
// Tells the servant of slot k to stop (best effort: its own message).
void pqcssf(int k, ErrMsg& err);
// Appends the log of slot k to the master's log, once its process has
// ended (a bounded wait); nothing without a log.  A finished servant ends
// once its versions are taken over, which comes first.
void pqaslf(int k, ErrMsg& err);
// Before a redo of the subinterval: tells every running servant to stop
// and waits for all of them.
void masterStopServantsForRedo(std::int32_t n, bool autoAccuracy, MasterStop& stop, bool& accept1, bool& accept2,
                               ErrMsg& err);

// ---- Servant side ----

// The set-up a "-servant<k>=<dir>" word starts: the servant's names in its
// directory (checked as the master checks it), its Running file, its
// Command file "servant-cmf.cmf" as if named on the command line.
void becomeServant(std::int32_t k, std::string_view workDir, ErrMsg& err);
// Whether the master told this servant to stop (its Servant Stop file,
// deleted when found), or the master has gone.
void pqslst(bool& stop, ErrMsg& err);
// Writes the Master Stop file: "outrange", or (reason "fatal") the
// caller's message.  A file that cannot be made is not reported.
void pqcmsf(std::string_view reason, const ErrMsg& message, ErrMsg& err);

// ---- Tests ----

// The program a master starts as its servants and words added after the
// standard ones; an empty program restores this program's own path.
struct ServantLaunch {
    std::string program;
    std::vector<std::string> extraWords;
};
void setServantLaunch(ServantLaunch launch);
// The argument vector pqstsl would start slot k with.
std::vector<std::string> servantArguments(int k, const ServantWords& words, ErrMsg& err);
// The process id of slot k's servant (0 when none runs).
std::int64_t servantProcess(int k);

namespace detail {

// What the removal of an empty servant folder came to: removed, another
// folder (or nothing) at its name, one the system would not remove
// (`code`), or one the run cannot tell from another, where its name could
// not be read (`code`, the system's error: a network file system whose
// connection has dropped), which is left, never removed nor called
// another's.  `leftAs`: the aside name it stays under, where it could not
// go back to its own.
struct FolderRemoval {
    enum Result { removed, another, refused, cannotTell } result = removed;
    int code = 0;
    std::string leftAs;
};
// The empty folder of identity `held` (its device and inode), the leaf of
// the folder held `in`, removed in the proven way: moved aside to a
// protocol name, which the next run's sweep of servant folders knows,
// found there to be that folder, and removed.
FolderRemoval removeServantFolderAs(const services::RunFolder& in, const std::string& leaf, const struct stat& held);

}  // namespace detail

}  // namespace multistep
