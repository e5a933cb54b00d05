#include "services/tests/support/process_runner.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace services::testing {

namespace detail {

// In the child: the disk's limits, then the program.
[[noreturn]] void limitAndExec(const ProcessStart& start, std::vector<char*>& argv)
{
    if (start.noFileGrowth || start.maxFileBytes >= 0) {
        // A disk that takes no more data: files are created, every write
        // past the limit is refused.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = start.noFileGrowth ? 0 : static_cast<rlim_t>(start.maxFileBytes);
        const struct rlimit limit {bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (!start.limits.empty()) {
        (void)close_range(3, ~0U, 0);
        for (const ProcessStart::Limit& l : start.limits) {
            const struct rlimit limit {static_cast<rlim_t>(l.value), static_cast<rlim_t>(l.value)};
            if (setrlimit(l.resource, &limit) != 0) _exit(127);
        }
    }
    execv(start.program.c_str(), argv.data());
    _exit(127);
}

// The standard input's file, written.
std::string writeInput(const ProcessStart& start)
{
    const std::string inPath = (start.inputDirectory.empty() ? start.directory : start.inputDirectory) + "/.stdin";
    std::ofstream in(inPath);
    in << start.input;
    return inPath;
}

}  // namespace detail

namespace {

std::vector<std::string> argumentsOf(const ProcessStart& start)
{
    std::vector<std::string> all{start.program};
    all.insert(all.end(), start.args.begin(), start.args.end());
    return all;
}

std::vector<char*> argvOf(std::vector<std::string>& all)
{
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ProcessResult runProcess(const ProcessStart& start)
{
    const std::string inPath = detail::writeInput(start);
    std::vector<std::string> all = argumentsOf(start);
    std::vector<char*> argv = argvOf(all);
    ProcessResult r;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return r;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) _exit(127);
        close(out[0]);
        if (chdir(start.directory.c_str()) != 0) _exit(127);
        detail::limitAndExec(start, argv);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        ADD_FAILURE() << "cannot start " << start.program;
        return r;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) {
            r.output.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKilobytes = usage.ru_maxrss;
    return r;
}

}  // namespace services::testing
