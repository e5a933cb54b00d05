/*
 * Asks the system about its folders, files, memory, processors and environment, and starts,
 * watches and signals background processes. A job's life runs from zvlaunchjob, which hands out
 * the process id as processHandle, through zvisjobdone or zvawaitjob, which reap it, to
 * jobEndText, which words the wait status. zvsignaljob only sends a signal, so the job must still
 * be reaped after it. The launch enters the process for signal clean-up and the look that finds it
 * ended takes it out. Two replaceable functions are shared state: the pause hook, asked before a
 * real sleep, and the stop entry behind stopRunningJobs.
 */
#include "services/jobs.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/iofault.hpp"
#include "services/output.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"

namespace services {

namespace {

// Built at the first call, so start-up code in another source file that sets the hook already
// finds it constructed.
SleepHook& sleepHook()
{
    static SleepHook hook;
    return hook;
}

// The constant exists for its initializer, which registers the reset at program start.
const bool sleepHookReset = registerReset([] { sleepHook() = nullptr; });

std::function<std::string(bool)>& runningJobsStop()
{
    static std::function<std::string(bool)> stop;
    return stop;
}

// Puts a found name into the caller's text (512 characters when the caller
// gave none); false, with the text blank, when there is no name or it does
// not fit.
[[nodiscard]] bool putName(std::string_view name, std::string& out)
{
    if (out.empty()) out = blanks(512);
    // The text's size is its capacity: a name of exactly that size still fits.
    if (name.empty() || name.size() > out.size()) {
        out.assign(out.size(), ' ');
        return false;
    }
    assign(out, name);
    return true;
}

// Reads the next run of digits of text from pos; false when none is there.
[[nodiscard]] bool nextNumber(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
    if (pos >= text.size()) return false;
    std::int64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        // Tested at each digit, so the 64-bit sum cannot overflow however long the run is.
        // "2147483648" fails at its tenth digit, with value untouched and pos still on that digit.
        if (v > INT32_MAX) return false;
        ++pos;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

void zvgetcurrentdirectory(std::string& directory, int& found)
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    found = putName(ec ? std::string() : cwd.native(), directory) ? 1 : 0;
}

void zvgetprogrampathname(std::string& path, int& found, int& third)
{
    third = 0;
    std::error_code ec;
    // The kernel's own link names the program whatever argv[0] says and wherever the current
    // directory is now.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    found = putName(ec ? std::string() : exe.native(), path) ? 1 : 0;
}

void zvosversion(std::int32_t& platform, std::int32_t& major, std::int32_t& minor,
                 std::int32_t& build, std::int32_t& known)
{
    // The failure answer is set first and the numbers are parsed into locals, so an early return
    // leaves no half-read version behind.
    platform = major = minor = build = -1;
    known = 0;
    struct utsname u {};
    if (uname(&u) != 0) return;
    // The release reads "6.1.0-18-amd64" or similar: major, minor, patch.
    const std::string_view release(u.release);
    std::size_t pos = 0;
    std::int32_t ma = 0, mi = 0, pa = 0;
    if (!nextNumber(release, pos, ma) || pos >= release.size() || release[pos] != '.') return;
    if (!nextNumber(release, pos, mi)) return;
    // "6.1.0-18-amd64" gives 6, 1 and 0. In "6.1-rc2" a dash follows the minor number, so the
    // build stays 0 and the 2 is not taken for it.
    if (pos < release.size() && release[pos] == '.') {
        if (!nextNumber(release, pos, pa)) pa = 0;
    }
    platform = 0;
    major = ma;
    minor = mi;
    build = pa;
    known = 1;
}

void zvfileexists(std::string_view name, int& known, int& exists, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVFILEEXISTS"};
    known = 1;
    exists = 0;
    const std::string_view significant = name.substr(0, sigLen(name));
    if (significant.empty() || isBlank(significant)) return;
    // A staged result of the run exists under its temporary's name.
    const std::string path = stagedDiskName(std::string(significant));
    struct stat sb {};
    // stat follows links: a link to a file counts as that file, and one whose target is gone gives
    // ENOENT, so absent.
    if (::stat(path.c_str(), &sb) == 0) {
        exists = S_ISDIR(sb.st_mode) ? 0 : 1;
        return;
    }
    // Only a name that leads nowhere means absent.  A file that cannot be
    // inspected may well be there: calling it absent would let a delete
    // report success with the file still in place.
    const int status = errno;
    if (status == ENOENT || status == ENOTDIR) return;
    ErrMsg shown;
    zvto1(R"(\n Unable to find out whether file "%t" exists)", path, 0, shown);
    zvto1(" (%t)", std::generic_category().message(status), 0, shown);
    // exists is still 0 here, so a caller must look at err before taking 0 for absent.
    kTrace.fail("E-Unable to find out whether a file exists", err);
}

void zvsleep(std::int32_t milliseconds, Pause pause)
{
    const std::int32_t seconds = milliseconds / 1000;
    if (seconds < 1) return;
    if (sleepHook()) {
        sleepHook()(seconds, pause);
        return;
    }
    struct timespec want {};
    want.tv_sec = seconds;
    if (const long ms = ioSecondMilliseconds(); ms > 0) {
        // ms is the length given to one second: 3 seconds at 1500 make 4500, so 4 s and
        // 500,000,000 ns. The remainder keeps tv_nsec below one billion, as nanosleep demands.
        const long long total = static_cast<long long>(seconds) * ms;
        want.tv_sec = static_cast<time_t>(total / 1000);
        want.tv_nsec = static_cast<long>(total % 1000) * 1'000'000L;
    }
    struct timespec left {};
    // A signal may end the pause early; sleep the rest.
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

void setSleepHook(SleepHook hook) { sleepHook() = std::move(hook); }

void zvdirexists(std::string_view name, int& known, int& exists)
{
    known = 1;
    exists = 0;
    const std::string_view significant = name.substr(0, sigLen(name));
    if (significant.empty() || isBlank(significant)) return;
    struct stat sb {};
    // Unlike zvfileexists, a failed stat of whatever cause reads as 0 here, with no error raised.
    if (::stat(std::string(significant).c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) exists = 1;
}

void mem_stat(MemStatus& status)
{
    // In 64 bits throughout: a machine's memory passes 2 GiB long since.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long free = ::sysconf(_SC_AVPHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for what it cannot tell, hence the tests. Widened before the product:
    // 4,194,304 pages of 4096 bytes are 17,179,869,184.
    status.totalPhysical = pages > 0 && size > 0 ? static_cast<std::int64_t>(pages) * size : 0;
    status.availablePhysical = free > 0 && size > 0 ? static_cast<std::int64_t>(free) * size : 0;
}

std::int64_t zvgetphysicalram()
{
    MemStatus status;
    mem_stat(status);
    return status.totalPhysical;
}

std::int32_t getnumlogicalproc()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 && n < INT32_MAX ? static_cast<std::int32_t>(n) : 1;
}

void zvgetenvwin32(std::string_view variable, std::string& value, std::int32_t& length, int& ok)
{
    ErrMsg shown;
    zvto1("Calling ZVGetEnvWin32", "", 0, shown);
    if (value.empty()) value = blanks(512);
    const std::string name(trimmedView(variable));
    // A name of blanks only trims to nothing and is answered like an unset variable.
    const char* found = name.empty() ? nullptr : std::getenv(name.c_str());
    if (found == nullptr || std::strlen(found) > value.size()) {
        assign(value, "?");
        length = 1;
        ok = 0;
        return;
    }
    assign(value, found);
    length = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::strlen(found)));
    ok = 1;
}

std::int32_t winexecwait() { return 0; }

std::int32_t zvlaunchjob(const std::vector<std::string>& argv, std::int64_t& threadHandle,
                         std::int64_t& processHandle, std::string& reason)
{
    threadHandle = 0;
    processHandle = 0;
    reason.clear();
    if (argv.empty() || argv.front().empty() || argv.front().front() != '/') {
        reason = "the program is not named by an absolute path";
        return -1;
    }
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    // The pointers lead into argv's own strings, which must stay unchanged until the spawn
    // returns; the cast only meets the C signature.
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    // The posix_spawn family returns its error number, so rc, not errno, gives the reason.
    if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
        reason = std::generic_category().message(rc);
        return -1;
    }
    // The job's terminal lines go to its log; what it reads comes from its
    // files.  Its error output stays this process's, so a crash shows.
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The first failure skips the steps after it, yet the actions are destroyed either way.
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No environment of its own: the job sees this process's, as a program
    // started by the user would.
    if (rc == 0) rc = posix_spawn(&pid, words.front(), &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        reason = std::generic_category().message(rc);
        return -1;
    }
    processHandle = pid;
    addSignalCleanupProcess(pid);
    return 0;
}

std::int32_t zvisjobdone(std::int64_t /*threadHandle*/, std::int64_t processHandle, std::int32_t waitMilliseconds,
                         std::int32_t& status)
{
    status = 0;
    // waitpid takes 0 or a negative number as a group or any child, and would reap a process that
    // is not this job.
    if (processHandle <= 0) {
        status = -1;
        return 1;
    }
    const auto pid = static_cast<pid_t>(processHandle);
    // One look, one pause, one more look: 2500 looks at once, sleeps 2 s and looks again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int ws = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid, &ws, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == pid) {
            // Once reaped, the number may go to another process, so the signal clean-up must not
            // keep it.
            forgetSignalCleanupProcess(pid);
            status = ws;
            return 1;
        }
        // No such child is left, as on a second call after the status was collected; 1 ends the
        // caller's polling.
        if (got < 0) {
            forgetSignalCleanupProcess(pid);
            status = -1;
            return 1;
        }
        if (attempt == 0) zvsleep(waitMilliseconds);
    }
    return 0;
}

std::int32_t zvawaitjob(std::int64_t processHandle, std::int32_t seconds, Pause pause, std::int32_t& status)
{
    // A wait of 0 makes this a look without a pause.
    if (zvisjobdone(0, processHandle, 0, status) == 1) return 1;
    if (seconds < 1) return 0;
    if (sleepHook()) {
        sleepHook()(seconds, pause);
        return zvisjobdone(0, processHandle, 0, status);
    }
    // A look every 10 ms: a servant that has finished ends within moments.
    constexpr long kLookNanoseconds = 10'000'000L;
    struct timespec until {};
    (void)clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds;
    for (;;) {
        struct timespec now {};
        (void)clock_gettime(CLOCK_MONOTONIC, &now);
        // Tested before each sleep, so a look always follows the last sleep before 0 is returned.
        if (now.tv_sec > until.tv_sec || (now.tv_sec == until.tv_sec && now.tv_nsec >= until.tv_nsec)) return 0;
        struct timespec look {0, kLookNanoseconds};
        struct timespec left {};
        while (nanosleep(&look, &left) != 0 && errno == EINTR) look = left;
        if (zvisjobdone(0, processHandle, 0, status) == 1) return 1;
    }
}

std::string jobEndText(std::int32_t status)
{
    // -1 is zvisjobdone's mark for a missing child, not a wait status, so it is answered before
    // the macros.
    if (status < 0) return "an unknown status";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : std::string());
    }
    return "wait status " + std::to_string(status);
}

void zvsignaljob(std::int64_t processHandle, bool kill)
{
    // kill takes 0 or a negative number as a whole group, this process's own for 0. A positive
    // handle must be a job not yet reaped, as its number may be given again.
    if (processHandle <= 0) return;
    (void)::kill(static_cast<pid_t>(processHandle), kill ? SIGKILL : SIGTERM);
}

void setRunningJobsStop(std::function<std::string(bool)> stop) { runningJobsStop() = std::move(stop); }

std::string stopRunningJobs(bool runFailed)
{
    return runningJobsStop() ? runningJobsStop()(runFailed) : std::string();
}

}  // namespace services
