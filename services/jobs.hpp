// Operating-system job services: the current directory, the full path of
// the running program, the operating system's version, the existence of a
// file or a directory, a pause in whole seconds, the machine's memory and
// processors, and background jobs: started from an argument vector (never
// a shell line) and watched by their process id.
//
// Logical outputs are int, set to 1 or 0.  Output texts are std::string
// whose size the caller chose; a name that does not fit that size is
// reported as not found rather than cut (a cut path names another file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services {

// The current working directory; found 0 and the text blank when the system
// cannot give it or it does not fit the text.  An empty text is given 512
// characters first.
void zvgetcurrentdirectory(std::string& directory, int& found);

// The full path of the running program; found 0 and the text blank when the
// system cannot give it or it does not fit.  The third output is always 0.
// An empty text is given 512 characters first.
void zvgetprogrampathname(std::string& path, int& found, int& third);

// The kernel's version: platform 0 (a Unix system), major and minor version
// and the build (patch) number from its release text; known 1.  When the
// system cannot tell, all four numbers are -1 and known is 0.
void zvosversion(std::int32_t& platform, std::int32_t& major, std::int32_t& minor,
                 std::int32_t& build, std::int32_t& known);

// known is always 1; exists is 1 when the name, up to its last non-blank
// character, names an existing file that is not a directory.  Only a name
// that leads nowhere gives 0; a file that cannot be inspected (a loop of
// links, a name too long ...) is an error naming the file.
void zvfileexists(std::string_view name, int& known, int& exists, ErrMsg& err);

// What a pause is for.  The pause is the same whatever it is for; the
// tag tells a test that shortens the pauses which ones are fixed by the
// servant protocol (a number of them that the run alone decides) and which
// poll for a servant (as many as the servant's work takes, so more on a
// loaded machine), and which servant slot a poll watches.
enum class PauseKind {
    Retry,          // between the retries of a file operation
    Fixed,          // the protocol's fixed pauses: before a servant is
                    // started, and before the first look for its Running file
    AwaitRunning,   // each later look for the slot's Running file
    AwaitServant,   // while the slot's servant works or is asked to stop
    AwaitEnd,       // for the end of a slot's servant that has finished
};
struct Pause {
    PauseKind kind = PauseKind::Retry;
    int slot = 0;   // 1 to 3 for the polls of a servant slot
};

// Pauses for milliseconds / 1000 whole seconds (integer division): any value
// below 1000 gives no pause.
void zvsleep(std::int32_t milliseconds, Pause pause = {});

// Tests replace the pause: the hook receives the whole seconds asked for
// (only values of at least 1) and what the pause is for.  An empty hook
// restores the real pause; a fresh run (resetRunContext) restores it too.
using SleepHook = std::function<void(std::int32_t seconds, const Pause& pause)>;
void setSleepHook(SleepHook hook);

// known is always 1; exists is 1 when the name, up to its last non-blank
// character, is a directory (a link to one counts, as for every other use
// of the name).
void zvdirexists(std::string_view name, int& known, int& exists);

// The machine's memory in bytes, total and not in use.
struct MemStatus {
    std::int64_t totalPhysical = 0;
    std::int64_t availablePhysical = 0;
};
void mem_stat(MemStatus& status);
// The total physical memory in bytes (0 when the system cannot tell).
std::int64_t zvgetphysicalram();
// The number of processors on line (at least 1).
std::int32_t getnumlogicalproc();

// The value of an environment variable: "?", length 1 and ok 0 when it is
// not set or does not fit the caller's text (an empty text is given 512
// characters first); a blank value and length 1 when it is set but empty.
// Prints "Calling ZVGetEnvWin32" first.
void zvgetenvwin32(std::string_view variable, std::string& value, std::int32_t& length, int& ok);

// Always 0: a job is never waited for in the foreground.
std::int32_t winexecwait();

// Starts a background job: argv[0] is the program, used as given (an
// absolute path; no search of PATH), the other words reach it one by one,
// whatever characters they hold.  Its standard input and output are
// /dev/null, its error output is this process's; it stays in this
// process's group, so that a terminal interrupt reaches it too.  Result 0
// with processHandle the job's process id, or -1 (handles 0) when the job
// could not be started; the system's reason is then in `reason`.
// threadHandle is always 0.
std::int32_t zvlaunchjob(const std::vector<std::string>& argv, std::int64_t& threadHandle,
                         std::int64_t& processHandle, std::string& reason);

// Whether the job has ended: waits up to waitMilliseconds (in whole
// seconds, as zvsleep) and reaps it when it has.  Result 1 with status its
// wait status (as waitpid gives it) when it ended now; 1 with status -1
// when there is no such child of this process (already reaped, or never
// ours); 0 while it runs.
std::int32_t zvisjobdone(std::int64_t threadHandle, std::int64_t processHandle, std::int32_t waitMilliseconds,
                         std::int32_t& status);

// Whether the job ends within `seconds`: reaped as soon as it has ended
// (looked for every few milliseconds), not at the end of a whole second.
// A test's pause hook, when one is installed, takes the wait instead (the
// whole seconds and what they are for), and the job is looked for after
// it.  Result and status as zvisjobdone's.
std::int32_t zvawaitjob(std::int64_t processHandle, std::int32_t seconds, Pause pause, std::int32_t& status);

// How a job ended, for a report: "exit status 3", "signal 9 (Killed)", or
// "an unknown status" for -1.
std::string jobEndText(std::int32_t status);

// Sends the job a termination request (SIGTERM) or a kill (SIGKILL).
void zvsignaljob(std::int64_t processHandle, bool kill);

// Stops the background jobs a run still has, on every way out: the run's
// stop operation calls the entry first, telling it whether the run has
// failed.  Its answer is what the jobs leave for inspection after a
// failure, for the run's last lines (a master's servant folders: "servant
// folder 'x' stays for inspection, and ..."); empty when nothing stays.
// The folder that starts jobs installs it; without one there is nothing
// to stop.
void setRunningJobsStop(std::function<std::string(bool runFailed)> stop);
[[nodiscard]] std::string stopRunningJobs(bool runFailed);

}  // namespace services
