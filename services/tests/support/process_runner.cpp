#include "services/tests/support/process_runner.hpp"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace services::testing {

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kFilterArch = 0;
#endif

// Installs the filter that refuses the calls (in the child, before the
// program): a call of another architecture, and every call not named, is
// let through.  False where the system will not take it.
bool refuseCalls(const std::vector<ProcessStart::RefusedCall>& refused)
{
    if (refused.empty()) return true;
    if (kFilterArch == 0) return false;
    std::vector<sock_filter> f;
    const auto load = [&](std::uint32_t offset) { f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); };
    load(offsetof(seccomp_data, arch));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    load(offsetof(seccomp_data, nr));
    for (const ProcessStart::RefusedCall& c : refused) {
        const auto number = static_cast<std::uint32_t>(c.number);
        const auto answer = SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(c.error) & SECCOMP_RET_DATA);
        if (c.flag == 0) {
            f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
            f.push_back(BPF_STMT(BPF_RET | BPF_K, answer));
            continue;
        }
        // The call, and then the bits of its argument (the low word, where
        // a flag is): refused only with one of them; the call's number is
        // loaded again for the next.
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 4));
        load(static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * c.argument));
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, static_cast<std::uint32_t>(c.flag), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, answer));
        load(offsetof(seccomp_data, nr));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

int runRefusingCalls(const std::vector<ProcessStart::RefusedCall>& refused, const std::function<int()>& inChild,
                     std::string& said)
{
    int out[2];
    if (::pipe(out) != 0) return -2;
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (!refuseCalls(refused)) _exit(125);
        _exit(inChild());
    }
    ::close(out[1]);
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child < 0 || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

std::vector<ProcessStart::RefusedCall> fstatRefused()
{
    // The C library's fstat is a newfstatat of the descriptor with an
    // empty path (AT_EMPTY_PATH); the plain call where there is one.
    std::vector<ProcessStart::RefusedCall> refused = {{SYS_newfstatat, EIO, 3, AT_EMPTY_PATH}};
#ifdef SYS_fstat
    refused.push_back({SYS_fstat, EIO});
#endif
    return refused;
}

bool callFiltersWork(std::string& why)
{
    if (kFilterArch == 0) {
        why = "the call filter is written for x86-64 and AArch64 only";
        return false;
    }
    // A child installs a filter that refuses getppid: whether it took.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!refuseCalls({{static_cast<long>(SYS_getppid), ENOTSUP}})) _exit(2);
        _exit(syscall(SYS_getppid) == -1 && errno == ENOTSUP ? 0 : 3);
    }
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool works = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!works) why = "this machine does not let a process filter its system calls (seccomp)";
    return works;
}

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
    if (start.umask >= 0) (void)::umask(static_cast<mode_t>(start.umask));
    if (start.uid >= 0 && setgroups(0, nullptr) != 0) _exit(126);
    if (start.gid >= 0 && setgid(static_cast<gid_t>(start.gid)) != 0) _exit(126);
    if (start.uid >= 0 && setuid(static_cast<uid_t>(start.uid)) != 0) _exit(126);
    // Last: the filter refuses the calls of the program, not of this start.
    if (!refuseCalls(start.refused)) _exit(126);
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
