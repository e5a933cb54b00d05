// Starts a program as a separate process, the way users start the model
// programs, and returns what a run leaves for its caller: the exit code and
// everything written to the terminal (standard output and error together,
// caught through a pipe whatever the run can or cannot write).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace services::testing {

struct ProcessResult {
    int exitCode = -1;      // -1: the program did not end by exit
    std::string output;
    long peakKilobytes = 0; // the run's peak resident memory
};

struct ProcessStart {
    std::string program;            // the path that is executed (argv[0] too)
    std::vector<std::string> args;
    std::string directory;          // the working directory of the run
    std::string input;              // standard input
    std::string inputDirectory;     // where ".stdin" is made; the run's directory when empty
    bool noFileGrowth = false;      // files can be made but not written
    long long maxFileBytes = -1;    // a disk that fills: no file grows past this many bytes (-1: no limit)
    // Limits of the machine's set in the child before the program is
    // executed (setrlimit: RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_NOFILE ...),
    // each soft and hard, with every signal as the program finds it by
    // default (SIGXFSZ not ignored, as maxFileBytes ignores it) and no
    // descriptor open but the standard three, so that a limit on the
    // descriptors counts the program's own.
    struct Limit {
        int resource = 0;
        unsigned long long value = 0;
    };
    std::vector<Limit> limits = {};
    // System calls the program finds refused, as an older container
    // runtime's filter or a file system refuses them: a seccomp filter the
    // child installs right before the program is executed answers each
    // with its error (EPERM, EINVAL, ENOLCK ...); with `flag` nonzero, only
    // a call whose argument `argument` (0-based) has one of those bits
    // (renameat2 with RENAME_NOREPLACE, unlinkat with AT_REMOVEDIR).  Ask
    // callFiltersWork first: where the machine has no such filters the
    // child ends with exit code 126.
    struct RefusedCall {
        long number = 0;
        int error = 0;
        int argument = 0;
        unsigned long flag = 0;
    };
    std::vector<RefusedCall> refused = {};
    // The user the program runs as (setgid, then setuid, in the child; -1:
    // the test's own): a process that may change its user only.
    long long uid = -1;
    long long gid = -1;
    // The umask the program starts with (-1: the test's own), for runs
    // whose files other users read (a group's folder: 002).
    int umask = -1;
};

// Whether this machine lets a process install a filter of its system calls
// (ProcessStart::refused); false with `why` where it does not (a kernel
// without seccomp filters, an architecture the filter is not written for).
bool callFiltersWork(std::string& why);
// `inChild` run in a fork of the test that refuses the calls (the same
// filter, installed in the child): the child's exit code (what `inChild`
// returns), with what it wrote to its standard output in `said`.  -1
// where the machine filters no calls, -2 where the child did not end by
// exit.
int runRefusingCalls(const std::vector<ProcessStart::RefusedCall>& refused, const std::function<int()>& inChild,
                     std::string& said);
// The calls a network file system whose connection has dropped fails for a
// descriptor of its (fstat, with EIO), the leaves' own look-ups let
// through.
std::vector<ProcessStart::RefusedCall> fstatRefused();

// Runs the program to its end.  The standard input is fed from a hidden
// file ".stdin".  A failure to start is a test
// failure and returns exit code -1.
ProcessResult runProcess(const ProcessStart& start);

namespace detail {
// For the starts of services/tests/support/process_control.hpp: the
// standard input's file written (its path), and, in the child, the disk's
// limits of the start set and the program executed.
std::string writeInput(const ProcessStart& start);
[[noreturn]] void limitAndExec(const ProcessStart& start, std::vector<char*>& argv);
}  // namespace detail

}  // namespace services::testing
