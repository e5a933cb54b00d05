#include "services/signalcleanup.hpp"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/fsys.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"

namespace services {
namespace {

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kFiles = 512;
constexpr std::size_t kProcesses = 16;
constexpr std::size_t kNote = 2048;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Fixed storage: the handler reads it as it stands, so nothing here may be
// allocated or moved once the handler can run.  A slot is in use while its
// first character is not 0.
struct Lists {
    std::array<std::array<char, kPathMax>, kFiles> files{};
    std::array<pid_t, kProcesses> processes{};
    std::array<char, kNote> note{};   // empty: the default words
    int logFd = -1;
    bool terminal = true;
    int renamed = 0;   // what the run's rename point did (SignalRenamed)
    std::array<char, kPathMax> keptLog{};   // the temporary log while it is the run's log
};

// Every change of the lists is made with the signals blocked
// (CleanupSignalsBlocked), so the handler finds every entry either whole
// or absent.
Lists& lists()
{
    static Lists l;
    return l;
}

void closeLog(Lists& l)
{
    if (l.logFd >= 0) (void)::close(l.logFd);
    l.logFd = -1;
}

const bool kRegistered = registerReset([] {
    forgetSignalCleanupFiles();
    CleanupSignalsBlocked blocked;
    Lists& l = lists();
    l.processes.fill(0);
    l.note[0] = '\0';
    l.renamed = 0;
    l.keptLog[0] = '\0';
    closeLog(l);
    l.terminal = true;
});

// ---- The handler: async-signal-safe calls only ----

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void append(char* line, std::size_t& at, std::size_t size, const char* text)
{
    for (; *text != '\0' && at + 1 < size; ++text) line[at++] = *text;
    line[at] = '\0';
}

extern "C" void onRunSignal(int sig)
{
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    Lists& l = lists();
    char line[kNote + 64];
    std::size_t at = 0;
    append(line, at, sizeof line, "\n %% Run stopped by the signal ");
    append(line, at, sizeof line, name);
    // After the rename point the folder holds the run's new files, not the
    // earlier ones: the line says which set it holds.
    const char* settled = l.renamed == 1   ? "; its new files have their names already, and its work files are deleted."
                          : l.renamed == 2 ? "; its files are where the lines above say, and its work files are deleted."
                                           : "; its unfinished files are deleted.";
    append(line, at, sizeof line, l.note[0] != '\0' ? l.note.data() : settled);
    if (l.keptLog[0] != '\0') {
        append(line, at, sizeof line, " (Its log so far is kept in '");
        append(line, at, sizeof line, l.keptLog.data());
        append(line, at, sizeof line, "'.)");
    }
    append(line, at, sizeof line, "\n");
    if (l.terminal) writeAll(STDOUT_FILENO, line, at);
    if (l.logFd >= 0) writeAll(l.logFd, line, at);
    // The servants first, so that they stop writing; each removes its own
    // files on the way out.
    for (const pid_t pid : l.processes)
        if (pid > 0) (void)::kill(pid, SIGTERM);
    for (const auto& f : l.files)
        if (f[0] != '\0') (void)::unlink(f.data());
    ::_exit(1);
}

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    (void)pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() { (void)pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void installSignalCleanup()
{
    // The lists exist before the handler can first read them.
    (void)lists();
    struct sigaction action {};
    action.sa_handler = onRunSignal;
    sigemptyset(&action.sa_mask);
    // One signal's clean-up is not interrupted by another's.
    for (const int s : kSignals) sigaddset(&action.sa_mask, s);
    for (const int s : kSignals) {
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) != 0) continue;
        // A run started with the signal ignored (under nohup, or in the
        // background of a shell without job control) keeps it so.
        if (before.sa_handler == SIG_IGN) continue;
        (void)::sigaction(s, &action, nullptr);
    }
}

namespace {

void listFile(const std::string& abs)
{
    if (abs.size() >= kPathMax) return;
    Lists& l = lists();
    CleanupSignalsBlocked blocked;
    std::array<char, kPathMax>* free = nullptr;
    for (auto& f : l.files) {
        if (f[0] == '\0') {
            if (free == nullptr) free = &f;
        } else if (abs == f.data()) {
            return;
        }
    }
    if (free == nullptr) return;
    std::memcpy(free->data(), abs.c_str(), abs.size() + 1);
}

}  // namespace

void addSignalCleanupFile(const std::string& path)
{
    if (path.empty()) return;
    const std::string abs = absoluteOf(path);
    listFile(abs);
    // The journal proves the file the run's to a later run's clean-up, if
    // this one cannot remove it (SIGKILL).
    journalRunFile(abs);
}

void addSignalCleanupJournal(const std::string& path)
{
    if (!path.empty()) listFile(absoluteOf(path));
}

namespace {

// Takes the file off the handler's list; whether it was on it.
bool unlistFile(const std::string& abs)
{
    bool listed = false;
    CleanupSignalsBlocked blocked;
    for (auto& f : lists().files) {
        if (f[0] != '\0' && abs == f.data()) {
            f[0] = '\0';
            listed = true;
        }
    }
    return listed;
}

}  // namespace

void forgetSignalCleanupFile(const std::string& path)
{
    if (path.empty()) return;
    const std::string abs = absoluteOf(path);
    if (unlistFile(abs)) unjournalRunFile(abs);
}

void keepAtSignal(const std::string& path)
{
    if (!path.empty()) (void)unlistFile(absoluteOf(path));
}

void forgetSignalCleanupFiles()
{
    {
        CleanupSignalsBlocked blocked;
        for (auto& f : lists().files) f[0] = '\0';
    }
    // What the run keeps is kept: no later clean-up may remove it.
    endRunJournals();
}

void addSignalCleanupProcess(pid_t pid)
{
    if (pid <= 0) return;
    CleanupSignalsBlocked blocked;
    auto& p = lists().processes;
    for (const pid_t q : p)
        if (q == pid) return;
    for (pid_t& q : p) {
        if (q == 0) {
            q = pid;
            return;
        }
    }
}

void forgetSignalCleanupProcess(pid_t pid)
{
    if (pid <= 0) return;
    CleanupSignalsBlocked blocked;
    for (pid_t& q : lists().processes)
        if (q == pid) q = 0;
}

void setSignalCleanupLog(int unit, char letter)
{
    int fd = -1;
    if (unit != 0 && (letter == 'b' || letter == 'l')) {
        if (const RecordFile* f = unitFile(unit); f != nullptr)
            fd = ::open(f->path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    }
    CleanupSignalsBlocked blocked;
    Lists& l = lists();
    closeLog(l);
    l.logFd = fd;
    l.terminal = letter != 'l';
}

void setSignalRenamed(SignalRenamed what)
{
    CleanupSignalsBlocked blocked;
    lists().renamed = what == SignalRenamed::finalNames ? 1 : what == SignalRenamed::asTheLinesSay ? 2 : 0;
}

void setSignalKeptLog(std::string_view path)
{
    CleanupSignalsBlocked blocked;
    auto& k = lists().keptLog;
    const std::size_t length = path.size() < kPathMax ? path.size() : 0;
    if (length > 0) std::memcpy(k.data(), path.data(), length);
    k[length] = '\0';
}

std::string signalKeptLog() { return std::string(lists().keptLog.data()); }

void setSignalStopNote(std::string_view note)
{
    CleanupSignalsBlocked blocked;
    auto& n = lists().note;
    const std::size_t length = std::min(note.size(), kNote - 1);
    if (length > 0) std::memcpy(n.data(), note.data(), length);
    n[length] = '\0';
}

std::vector<std::string> signalCleanupFiles()
{
    std::vector<std::string> out;
    for (const auto& f : lists().files)
        if (f[0] != '\0') out.emplace_back(f.data());
    return out;
}

int signalCleanupFileCount()
{
    int n = 0;
    for (const auto& f : lists().files)
        if (f[0] != '\0') ++n;
    return n;
}

bool isSignalCleanupFile(const std::string& path)
{
    const std::string abs = absoluteOf(path);
    for (const auto& f : lists().files)
        if (f[0] != '\0' && abs == f.data()) return true;
    return false;
}

}  // namespace services
