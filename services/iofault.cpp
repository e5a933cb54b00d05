#include "services/iofault.hpp"

#include <algorithm>
#include <array>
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
// One rule a kind of IoOp, whose last kind is Exchange.
constexpr int kKinds = static_cast<int>(IoOp::Exchange) + 1;

// Each kind (in the order of IoOp): its name in the variable, whether it
// can be made to fail, and whether the process can be held at it.
struct KindRule {
    std::string_view name;
    bool fails;
    bool holds;
};
constexpr std::array<KindRule, kKinds> kKindRules{{{"write", true, false},
                                                   {"fsync", true, true},
                                                   {"rename", true, true},
                                                   {"logwrite", true, true},
                                                   {"journal", true, true},
                                                   {"lock", true, true},
                                                   {"tempname", false, true},
                                                   {"modes", true, false},
                                                   {"handover", false, true},
                                                   {"make", false, true},
                                                   {"finish", true, true},
                                                   {"takeover", false, true},
                                                   {"unlink", true, true},
                                                   {"exchange", false, true}}};
// Each kind's rule stands at its place in IoOp.
static_assert(kKindRules[static_cast<int>(IoOp::Write)].name == "write" &&
              kKindRules[static_cast<int>(IoOp::Sync)].name == "fsync" &&
              kKindRules[static_cast<int>(IoOp::Rename)].name == "rename" &&
              kKindRules[static_cast<int>(IoOp::LogWrite)].name == "logwrite" &&
              kKindRules[static_cast<int>(IoOp::Journal)].name == "journal" &&
              kKindRules[static_cast<int>(IoOp::Lock)].name == "lock" &&
              kKindRules[static_cast<int>(IoOp::TempName)].name == "tempname" &&
              kKindRules[static_cast<int>(IoOp::Modes)].name == "modes" &&
              kKindRules[static_cast<int>(IoOp::Handover)].name == "handover" &&
              kKindRules[static_cast<int>(IoOp::Make)].name == "make" &&
              kKindRules[static_cast<int>(IoOp::Finish)].name == "finish" &&
              kKindRules[static_cast<int>(IoOp::TakeOver)].name == "takeover" &&
              kKindRules[static_cast<int>(IoOp::Unlink)].name == "unlink" &&
              kKindRules[static_cast<int>(IoOp::Exchange)].name == "exchange");

// One kind's fault: the operation at which it comes, and its error (0:
// stop after it instead of failing).
struct Fault {
    bool active = false;
    long at = 0;
    int code = 0;
};

// A fault of the closes or the opens of one file: the end of the name of
// the file whose closes (opens) fail, the close (open) of that file from
// which they do, and the error (0: none).
struct NamedFault {
    std::string nameEnd;
    long at = 0;
    int code = 0;
    long count = 0;
};

struct Seam {
    bool read = false;
    std::array<Fault, kKinds> faults{};
    std::array<long, kKinds> counts{};
    NamedFault close;
    NamedFault open;
    // The end of the name of the file whose listing in a journal holds the
    // run ("listed:TEXT:stop"; empty: none), until it has held it once.
    std::string listedHold;
    long secondMilliseconds = 0;   // "second:MS": a whole-second pause takes MS ms (0: a second)
};

// The errno a fault's last field names; 0 for none of them.
int errorOf(std::string_view what)
{
    return what == "EIO" ? EIO : what == "ENOSPC" ? ENOSPC : what == "EROFS" ? EROFS : 0;
}

// The errno an open fault's last field names: besides a sick disk's, what
// the system refuses an open for that says nothing of the file (no
// descriptor or memory left) and a refusal of access, which a test run by
// root cannot meet otherwise; 0 for none of them.
int openErrorOf(std::string_view what)
{
    if (const int code = errorOf(what); code != 0) return code;
    return what == "ENOMEM" ? ENOMEM : what == "EMFILE" ? EMFILE : what == "ENFILE" ? ENFILE
           : what == "EACCES" ? EACCES : 0;
}

// The operation a fault comes at: a whole number from 1; 0 for anything
// else.
long countOf(std::string_view digits)
{
    long n = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9' || n > 100'000'000L) return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// "close:TEXT:N:ERR" (or "open:..."): the text runs to the next to last
// colon.
void readNamed(NamedFault& fault, std::string_view kind, int (*error)(std::string_view), std::string_view text)
{
    const auto last = text.rfind(':');   // the one after the kind at least
    const auto before = text.rfind(':', last - 1);
    if (before == std::string_view::npos || before <= kind.size()) return;
    const int code = error(text.substr(last + 1));
    const long n = countOf(text.substr(before + 1, last - before - 1));
    if (code == 0 || n <= 0) return;
    fault = NamedFault{std::string(text.substr(kind.size(), before - kind.size())), n, code, 0};
}

// One "kind:N:ERR" of the variable; a malformed one sets nothing.
void readOne(Seam& s, std::string_view text)
{
    if (text.starts_with("close:")) return readNamed(s.close, "close:", errorOf, text);
    if (text.starts_with("open:")) return readNamed(s.open, "open:", openErrorOf, text);
    if (text.starts_with("second:")) {
        s.secondMilliseconds = std::min(countOf(text.substr(7)), 1000L);
        return;
    }
    if (constexpr std::string_view kListed = "listed:"; text.starts_with(kListed)) {
        const auto last = text.rfind(':');
        if (last > kListed.size() && text.substr(last + 1) == "stop")
            s.listedHold = std::string(text.substr(kListed.size(), last - kListed.size()));
        return;
    }
    const auto c1 = text.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return;
    const std::string_view kind = text.substr(0, c1);
    const std::string_view what = text.substr(c2 + 1);
    std::size_t k = 0;
    while (k < kKindRules.size() && kKindRules[k].name != kind) ++k;
    if (k == kKindRules.size()) return;
    const long n = countOf(text.substr(c1 + 1, c2 - c1 - 1));
    if (n <= 0) return;
    Fault f;
    // A file system that keeps no modes refuses their change as EPERM,
    // which no other kind takes.
    f.code = k == static_cast<std::size_t>(IoOp::Modes) ? (what == "EPERM" ? EPERM : 0) : errorOf(what);
    if (f.code != 0 ? !kKindRules[k].fails : what != "stop" || !kKindRules[k].holds) return;
    f.at = n;
    f.active = true;
    s.faults[k] = f;
}

Seam& seamState()
{
    static Seam s;
    return s;
}

Seam& seam()
{
    Seam& s = seamState();
    if (s.read) return s;
    s.read = true;
    const char* raw = std::getenv("ZV_IO_FAULT");
    if (raw == nullptr) return s;
    std::string_view text(raw);
    while (!text.empty()) {
        const auto comma = text.find(',');
        readOne(s, text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return s;
}

const char* errorName(int code)
{
    switch (code) {
    case EIO: return "EIO";
    case ENOSPC: return "ENOSPC";
    case EPERM: return "EPERM";
    case ENOMEM: return "ENOMEM";
    case EMFILE: return "EMFILE";
    case ENFILE: return "ENFILE";
    case EACCES: return "EACCES";
    default: return "EROFS";
    }
}

// The error of an operation of a named fault's file (one whose name ends
// with its text): from the N-th on, each fails; said on the error stream at
// the N-th.
int namedFault(NamedFault& f, std::string_view what, std::string_view name)
{
    if (f.code == 0 || !name.ends_with(f.nameEnd)) return 0;
    const long n = ++f.count;
    if (n < f.at) return 0;
    if (n == f.at) {
        const std::string line = "[ZV_IO_FAULT: " + std::string(what) + " " + std::to_string(n) + " of '" +
                                 std::string(name) + "' fails with " + errorName(f.code) + "]\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    }
    return f.code;
}
#endif

}  // namespace

int ioFault([[maybe_unused]] IoOp op, [[maybe_unused]] std::string_view path)
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    if (op == IoOp::Write && path.ends_with(".log")) op = IoOp::LogWrite;
    const auto k = static_cast<std::size_t>(op);
    const Fault& f = s.faults[k];
    if (!f.active) return 0;
    // A lock's hold comes after it is taken, where ioPassed counts it.
    if (f.code == 0 && op == IoOp::Lock) return 0;
    const long n = ++s.counts[k];
    if (f.code == 0) {
        // The holds of a flush, of a log's write, of a journal's line and
        // of a removal come before them: a run held at its first flush has
        // staged every output and renamed none; one held at its first
        // journal write has made and locked its journal and written
        // nothing there; one held at a removal has checked the file and
        // not yet locked nor moved it.
        if ((op == IoOp::Sync || op == IoOp::LogWrite || op == IoOp::Journal || op == IoOp::Unlink ||
             op == IoOp::Finish) && n == f.at)
            (void)::raise(SIGSTOP);
        return 0;
    }
    // A read-only file system stays so, and one that keeps no modes: every
    // later operation fails too.
    if (n < f.at || (n > f.at && f.code != EROFS && op != IoOp::Modes)) return 0;
    if (n == f.at) {
        // Said on the error stream, so that a sweep knows the fault came.
        const std::string line = "[ZV_IO_FAULT: " + std::string(kKindRules[k].name) + " " + std::to_string(n) +
                                 " fails with " + errorName(f.code) +
                                 (op == IoOp::LogWrite ? " on '" + std::string(path) + "'" : std::string()) + "]\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    }
    return f.code;
#else
    return 0;
#endif
}

long ioSecondMilliseconds()
{
#if defined(ZV_FAULT_SEAMS)
    return seam().secondMilliseconds;
#else
    return 0;
#endif
}

int ioCloseFault([[maybe_unused]] std::string_view name)
{
#if defined(ZV_FAULT_SEAMS)
    return namedFault(seam().close, "close", name);
#else
    return 0;
#endif
}

int ioOpenFault([[maybe_unused]] std::string_view name)
{
#if defined(ZV_FAULT_SEAMS)
    return namedFault(seam().open, "open", name);
#else
    return 0;
#endif
}

void ioRenamed()
{
#if defined(ZV_FAULT_SEAMS)
    const Seam& s = seam();
    const auto k = static_cast<std::size_t>(IoOp::Rename);
    const Fault& f = s.faults[k];
    if (f.active && f.code == 0 && s.counts[k] == f.at) (void)::raise(SIGSTOP);
#endif
}

void ioPassed([[maybe_unused]] IoOp op)
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    const auto k = static_cast<std::size_t>(op);
    const Fault& f = s.faults[k];
    if (f.active && f.code == 0 && ++s.counts[k] == f.at) (void)::raise(SIGSTOP);
#endif
}

void ioListed([[maybe_unused]] std::string_view name)
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    if (s.listedHold.empty() || !name.ends_with(s.listedHold)) return;
    s.listedHold.clear();
    (void)::raise(SIGSTOP);
#endif
}

bool ioPassedAt([[maybe_unused]] IoOp op, [[maybe_unused]] long which)
{
#if defined(ZV_FAULT_SEAMS)
    Seam& s = seam();
    const auto k = static_cast<std::size_t>(op);
    const Fault& f = s.faults[k];
    // Once: its count says whether it has held.
    if (!f.active || f.code != 0 || which != f.at || s.counts[k] != 0) return false;
    s.counts[k] = 1;
    (void)::raise(SIGSTOP);
    return true;
#else
    return false;
#endif
}

void ioHoldAgain()
{
#if defined(ZV_FAULT_SEAMS)
    (void)::raise(SIGSTOP);
#endif
}

namespace detail {

void rereadIoFault()
{
#if defined(ZV_FAULT_SEAMS)
    seamState() = Seam{};
#endif
}

}  // namespace detail

}  // namespace services
