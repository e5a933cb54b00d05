#include "services/iofault.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace services {
namespace {

#if defined(ZV_FAULT_SEAMS)
struct Seam {
    bool read = false;
    bool active = false;
    IoOp op = IoOp::Write;
    long at = 0;        // the operation that fails (or after which the process stops)
    int code = 0;       // 0: stop after it instead of failing
    long counts[5] = {0, 0, 0, 0, 0};
};

Seam& seam()
{
    static Seam s;
    if (s.read) return s;
    s.read = true;
    const char* raw = std::getenv("ZV_IO_FAULT");
    if (raw == nullptr) return s;
    const std::string_view text(raw);
    const auto c1 = text.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return s;
    const std::string_view kind = text.substr(0, c1);
    const std::string_view what = text.substr(c2 + 1);
    if (kind == "write") s.op = IoOp::Write;
    else if (kind == "fsync") s.op = IoOp::Sync;
    else if (kind == "rename") s.op = IoOp::Rename;
    else if (kind == "logwrite") s.op = IoOp::LogWrite;
    else if (kind == "lock") s.op = IoOp::Lock;
    else return s;
    long n = 0;
    for (const char ch : text.substr(c1 + 1, c2 - c1 - 1)) {
        if (ch < '0' || ch > '9' || n > 100'000'000L) return s;
        n = n * 10 + (ch - '0');
    }
    if (n <= 0) return s;
    if (what == "EIO") s.code = EIO;
    else if (what == "ENOSPC") s.code = ENOSPC;
    else if (what == "stop" && (s.op == IoOp::Rename || s.op == IoOp::Lock)) s.code = 0;
    else return s;
    if (s.op == IoOp::Lock && s.code != 0) return s;
    s.at = n;
    s.active = true;
    return s;
}
#endif

}  // namespace

int ioFault([[maybe_unused]] IoOp op, [[maybe_unused]] std::string_view path)
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    if (op == IoOp::Write && path.ends_with(".log")) op = IoOp::LogWrite;
    if (!s.active || op != s.op) return 0;
    const long n = ++s.counts[static_cast<int>(op)];
    if (n != s.at || s.code == 0) return 0;
    // Said on the error stream, so that a sweep knows the fault came.
    static constexpr const char* kKinds[] = {"write", "fsync", "rename", "logwrite", "lock"};
    const std::string line = std::string("[ZV_IO_FAULT: ") + kKinds[static_cast<int>(op)] + " " + std::to_string(n) +
                             " fails with " + (s.code == EIO ? "EIO" : "ENOSPC") +
                             (op == IoOp::LogWrite ? " on '" + std::string(path) + "'" : std::string()) + "]\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    return s.code;
#else
    return 0;
#endif
}

void ioRenamed()
{
#if defined(ZV_FAULT_SEAMS)
    const Seam& s = seam();
    if (s.active && s.op == IoOp::Rename && s.code == 0 && s.counts[static_cast<int>(IoOp::Rename)] == s.at)
        (void)::raise(SIGSTOP);
#endif
}

void ioLocked()
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    if (s.active && s.op == IoOp::Lock && ++s.counts[static_cast<int>(IoOp::Lock)] == s.at) (void)::raise(SIGSTOP);
#endif
}

}  // namespace services
