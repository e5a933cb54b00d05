/*
 * Starts programs as children in process groups of their own, watches them through waitid and
 * /proc, and checks what runs leave in a folder. A started child's pid stays in its RunningProcess
 * until waitProcess reaps it; the watching calls before that look without reaping, so they can be
 * repeated. The larger expectations hold a run at a chosen I/O operation, kill it or let it go on,
 * and compare the folder's names, inodes and bytes with what the journals list. Planting comes
 * before a run, and the map it returns is handed to the matching expectation after it.
 */
#include "services/tests/support/process_control.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/leftovers.hpp"

namespace services::testing {

namespace {

// The file's bytes, or those read before a read failed.  A process's
// /proc entry fails its read (ESRCH) once the process has ended between
// the open and the read, which a stream turns into an exception: the
// group's count takes such a process as gone.
std::string contents(const std::string& path)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // An interrupted read is tried again. Any other failure ends the loop as the end of the
        // file does, so a missing file, an empty one and one that fails at its first read look
        // alike to the caller.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// The process's state letter in /proc ("pid (comm) state ..."; the
// command may hold blanks and parentheses, so the state is the first field
// after its last ')'); 0 when it cannot be read.
char stateOf(const std::string& statText)
{
    const auto close = statText.rfind(')');
    // In "7 (a) b) S 1" the last ')' is at index 7, so the state is the character at index 9, 'S'.
    // The size check covers a text cut off right after the parenthesis.
    return close != std::string::npos && close + 2 < statText.size() ? statText[close + 2] : '\0';
}

bool ended(pid_t pid)
{
    // A zombie has ended; waitid with WNOWAIT leaves it for waitProcess.
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child is still running; a si_pid left at 0 is
    // what tells that case from an ended child.
    info.si_pid = 0;
    // A failing call, as for a child already reaped, counts as ended, so that the waiting loops
    // stop instead of polling for good.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid == pid;
}

}  // namespace

RunningProcess startProcess(const ProcessStart& start, const std::string& outputPath)
{
    RunningProcess p;
    p.outputPath = outputPath;
    const std::string inPath = detail::writeInput(start);
    std::vector<std::string> all{start.program};
    all.insert(all.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change or grow from here until
    // the child has made its exec.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        (void)setpgid(0, 0);
        // Both files are opened before the chdir below, so a relative path is taken from the
        // parent's folder and not from start.directory.
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves the child without running the parent's exit handlers or flushing its copied
        // stdio buffers, which would print the test's output twice. The test sees the 127 as the
        // exit code.
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        if (chdir(start.directory.c_str()) != 0) _exit(127);
        detail::limitAndExec(start, argv);
    }
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << start.program;
        return p;
    }
    // Both sides set the group, so that it is set before either goes on.
    (void)setpgid(pid, pid);
    p.pid = pid;
    return p;
}

RunningProcess startProcessWithFault(const ProcessStart& start, const std::string& fault,
                                     const std::string& outputPath)
{
    ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
    // The fork copies the environment, so the variable is needed only across this call; unsetting
    // it afterwards keeps the fault from children started later.
    RunningProcess p = startProcess(start, outputPath);
    ::unsetenv("ZV_IO_FAULT");
    return p;
}

bool waitWhileRunning(const RunningProcess& p, const std::function<bool()>& ready)
{
    if (p.pid <= 0) return false;
    for (;;) {
        if (ended(p.pid)) return false;
        // The process is looked at again after ready(), so true means that the condition was met
        // and the process was still alive afterwards. What ready() saw may otherwise be the state
        // a finished run left.
        if (ready()) return !ended(p.pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool holdProcess(const RunningProcess& p)
{
    // kill takes 0 as the caller's own group and -1 as every process it may signal, so a pid that
    // names no child must be turned away first.
    if (p.pid <= 0 || ::kill(p.pid, SIGSTOP) != 0) return false;
    // The signal arrives when the kernel delivers it, not when kill
    // returns: the state seen in the folder holds only once it has.
    for (;;) {
        siginfo_t info{};
        // WEXITED lets the wait return also when the process ends before the stop reaches it;
        // without it the call would not report that end. WNOWAIT leaves the status for
        // waitProcess, and si_code then tells a stop from an end.
        if (::waitid(P_PID, static_cast<id_t>(p.pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            return false;
        }
        return info.si_code == CLD_STOPPED;
    }
}

ProcessEnd waitProcess(RunningProcess& p)
{
    ProcessEnd e;
    if (p.pid <= 0) return e;
    int status = 0;
    while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the number may be given to another process, so it is forgotten here. A second
    // waitProcess on the same object then returns the default result at once.
    p.pid = -1;
    if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    // Read only after the process has been waited for, so that its own last writes are included.
    e.output = contents(p.outputPath);
    return e;
}

bool isStopped(pid_t pid)
{
    const char state = stateOf(contents("/proc/" + std::to_string(pid) + "/stat"));
    // The kernel shows 'T' for a stop by a signal and 't' for a stop under a tracer; both count
    // here, while waitUntilStoppedItself takes only the first.
    return state == 'T' || state == 't';
}

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> out;
    // The main thread's task id is the pid itself, hence the number twice in the path. The file
    // holds pids parted by blanks; one that cannot be read gives an empty list.
    std::istringstream in(contents("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    for (pid_t c = 0; in >> c;) out.push_back(c);
    return out;
}

bool waitUntilStoppedItself(const RunningProcess& p)
{
    // This sends no signal and only polls: the process has to stop by itself, as one started with
    // a ":stop" fault does. False means that it ended, or never started.
    return waitWhileRunning(p, [&] { return stateOf(contents("/proc/" + std::to_string(p.pid) + "/stat")) == 'T'; });
}

int livingInGroup(pid_t group)
{
    int n = 0;
    DIR* d = ::opendir("/proc");
    if (d == nullptr) return 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Only the entries of /proc that are all digits are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = contents("/proc/" + name + "/stat");
        // "pid (comm) state ppid pgrp ...": the command may hold blanks
        // and parentheses, so fields are counted after its last ')'.
        const auto close = stat.rfind(')');
        // A process that ended since readdir gave its name has no text left to read, and is passed
        // over.
        if (close == std::string::npos || close + 2 >= stat.size()) continue;
        char state = 0;
        long ppid = 0, pgrp = 0;
        // From "12 (sh) S 3 12 ..." the scan starts at "S 3 12", giving state S, parent 3 and
        // group 12.
        if (std::sscanf(stat.c_str() + close + 2, "%c %ld %ld", &state, &ppid, &pgrp) != 3) continue;
        // A zombie keeps its entry and its group number until its parent reaps it. Counting it
        // would keep groupEnds waiting for a process that no longer runs.
        if (pgrp == group && state != 'Z' && state != 'X') ++n;
    }
    ::closedir(d);
    return n;
}

bool groupEnds(pid_t group)
{
    while (livingInGroup(group) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

// Gives the pid of a child that has ended and been reaped, so that the number belongs to no
// process until the kernel hands it out again. plantDeadRunFiles puts it into a journal's name to
// make the journal look like a dead run's.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid < 0 || ::waitpid(pid, nullptr, 0) != pid) {
        ADD_FAILURE() << "no process to end";
        return -1;
    }
    return pid;
}

bool everyTemporaryJournaled(const std::string& directory)
{
    std::set<std::string> listed;
    std::vector<std::string> temporaries;
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (isJournalName(name)) {
            for (const auto& [file, entry] : readJournal(contents(directory + "/" + name))) listed.insert(file);
        } else if (looksStaged(name)) {
            temporaries.push_back(name);
        }
    }
    ::closedir(d);
    // Compared only after the whole scan, because readdir keeps no order and may give a temporary
    // before the journal that lists it. A folder with no temporaries passes.
    for (const std::string& t : temporaries)
        if (listed.count(t) == 0) return false;
    return true;
}

std::string runJournalText(const std::string& folder, pid_t pid)
{
    // The dash after the pid keeps run 12 from also taking the journals of run 123, whose number
    // begins with the same digits.
    const std::string mine = std::string(kJournalPrefix) + std::to_string(pid) + "-";
    std::string text;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return text;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (isJournalName(name) && name.starts_with(mine)) text += contents(folder + "/" + name);
    }
    ::closedir(d);
    return text;
}

bool runJournalLists(const std::string& folder, pid_t pid, const std::string& file)
{
    return readJournal(runJournalText(folder, pid)).count(file) != 0;
}

// Leaves a folder as a dead run would: the named files, and a journal under an ended process's pid
// that lists each by device, inode and birth time. A name already present keeps its file and bytes
// and is only listed. A `writtenDevice` other than 0 is written in place of the real device
// number, in the entries and in the journal's own line alike.
std::string plantDeadRunFiles(const std::string& folder, const std::vector<std::string>& names,
                              const std::string& text, unsigned long long writtenDevice)
{
    const pid_t gone = endedProcess();
    const std::string journal = folder + "/" + std::string(kJournalPrefix) + std::to_string(gone) + "-1" +
                                std::string(kJournalSuffix);
    std::string lines;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (::access(path.c_str(), F_OK) != 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0) << path;
            const std::string bytes = text + name;
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                ::close(fd);
            }
        }
        struct statx sx {};
        // Not following links means that a name which is a symbolic link is listed with the link's
        // own identity, not its target's.
        EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx), 0) << path;
        // The major number fills the upper 32 bits and the minor the lower: 8 and 1 give
        // 34359738369.
        const unsigned long long device =
            writtenDevice != 0 ? writtenDevice
                               : (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
        // Birth time in nanoseconds since the epoch, so 2 s and 5 ns become 2000000005; it is 0
        // where the file system reports none.
        const unsigned long long birth =
            (sx.stx_mask & STATX_BTIME) != 0
                ? static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1'000'000'000ULL + sx.stx_btime.tv_nsec
                : 0;
        lines += "+ " + std::to_string(device) + " " + std::to_string(sx.stx_ino) + " " + std::to_string(birth) + " " +
                 name + "\n";
    }
    // The journal has to exist before its first line can be composed, since that line holds the
    // journal's own inode. That is why the entries are gathered in `lines` first and written in
    // one go after it.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << journal;
    if (fd >= 0) {
        // Its first line proves it a run's journal: its own identity.
        JournalEntry own;
        EXPECT_TRUE(leafIdentity(AT_FDCWD, journal, own)) << journal;
        if (writtenDevice != 0) own.dev = writtenDevice;
        lines = journalOwnLine(own) + lines;
        EXPECT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        ::close(fd);
    }
    return journal;
}

// Makes a file for each stem with each suffix of kNeverKeptTemporary, its text naming itself, and
// returns the inodes by name for expectUsersTemporariesUntouched. O_EXCL makes a name already
// taken a test failure, and that name is left out of the map.
std::map<std::string, unsigned long long> plantUsersTemporaries(const std::string& folder,
                                                                const std::vector<std::string>& stems)
{
    std::map<std::string, unsigned long long> planted;
    for (const std::string& stem : stems) {
        for (const std::string_view suffix : kNeverKeptTemporary) {
            const std::string name = stem + std::string(suffix);
            const std::string path = folder + "/" + name;
            const std::string bytes = "the user's " + name;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0) << path;
            if (fd < 0) continue;
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            struct stat sb {};
            EXPECT_EQ(::fstat(fd, &sb), 0);
            ::close(fd);
            planted[name] = sb.st_ino;
        }
    }
    return planted;
}

void expectUsersTemporariesUntouched(const std::string& folder,
                                     const std::map<std::string, unsigned long long>& planted)
{
    for (const auto& [name, ino] : planted) {
        const std::string path = folder + "/" + name;
        struct stat sb {};
        if (::lstat(path.c_str(), &sb) != 0) {
            ADD_FAILURE() << "the user's " << name << " is gone";
            continue;
        }
        // The inode shows that the file was not replaced, the bytes that it was not rewritten in
        // place; a new file with the same text could pass the second check alone.
        EXPECT_EQ(sb.st_ino, ino) << name;
        EXPECT_EQ(contents(path), "the user's " + name) << name;
    }
}

// Uses the same start twice: the first run is held at its first unlink and killed, so its
// temporaries stay; the second runs normally and must remove them, spare the planted files and
// leave no journal. `planted` must name every temporary that is in the folder beforehand, since
// each other one found is put down to the killed run.
void expectTheNextRunRemovesAKilledRunsTemporaries(const ProcessStart& start, const std::string& folder,
                                                   const std::map<std::string, unsigned long long>& planted,
                                                   const std::string& outputPath)
{
    const auto inFolder = [&](const std::function<bool(const std::string&)>& pick) {
        std::set<std::string> names;
        DIR* d = ::opendir(folder.c_str());
        if (d == nullptr) return names;
        while (const dirent* e = ::readdir(d))
            if (pick(e->d_name)) names.insert(e->d_name);
        ::closedir(d);
        return names;
    };
    const auto temporaries = [&] { return inFolder([](const std::string& n) { return isTemporaryName(n); }); };

    RunningProcess killed = startProcessWithFault(start, "unlink:1:stop", outputPath);
    const bool held = waitUntilStoppedItself(killed);
    // Killed whether or not it was held, because waitProcess would block on a child that is still
    // stopped. For the same reason `held` is asserted only after the child has been reaped.
    ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
    const auto end = waitProcess(killed);
    ASSERT_TRUE(held) << end.output;
    std::set<std::string> its;
    for (const std::string& name : temporaries())
        if (planted.count(name) == 0) its.insert(name);
    // Without this the checks below would pass on an empty set and show nothing about a removal.
    EXPECT_FALSE(its.empty());
    std::set<std::string> listed;
    for (const std::string& journal : inFolder([](const std::string& n) { return isJournalName(n); }))
        for (const auto& [name, id] : readJournal(contents(folder + "/" + journal))) listed.insert(name);
    for (const std::string& name : its) EXPECT_EQ(listed.count(name), 1u) << name;

    const auto next = runProcess(start);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    std::set<std::string> users;
    for (const auto& [name, ino] : planted) users.insert(name);
    // Equality works both ways: nothing of the killed run remains, and none of the planted names
    // is missing.
    EXPECT_EQ(temporaries(), users) << "the killed run's: " << ::testing::PrintToString(its);
    expectUsersTemporariesUntouched(folder, planted);
    EXPECT_EQ(inFolder([](const std::string& n) { return isJournalName(n); }), std::set<std::string>{});
}

FileId identityOf(const std::string& path)
{
    FileId id;
    // On failure a new default FileId is returned rather than `id`, whatever the call may have
    // left in it.
    return leafIdentity(AT_FDCWD, path, id) ? id : FileId{};
}

std::map<std::string, FileId> identitiesIn(const std::string& folder)
{
    std::map<std::string, FileId> out;
    for (const std::string& name : namesIn(folder)) {
        struct stat sb {};
        const std::string path = folder + "/" + name;
        // lstat looks at the name itself, so a link to a regular file is left out, as folders are.
        if (::lstat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) out[name] = identityOf(path);
    }
    return out;
}

FileSeen fileSeen(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    struct stat sb {};
    // A name that is not there gives a default FileSeen and no test failure; reporting it is left
    // to the caller's comparison.
    if (::lstat(path.c_str(), &sb) != 0) return {};
    return FileSeen{sb.st_ino, contents(path)};
}

// Plants three files that have a journal's name but prove nothing: plain text, an empty file, and
// one with well-formed lines whose own line carries the identity of `listedFile`. The third lists
// a file that is really there, so only comparing its own line with the identity of the file
// holding it gives it away. `listedFile` must already exist in the folder.
std::map<std::string, FileSeen> plantUsersJournalForms(const std::string& folder, const std::string& listedFile)
{
    JournalEntry other;
    EXPECT_TRUE(leafIdentity(AT_FDCWD, folder + "/" + listedFile, other)) << listedFile;
    const std::string otherLine = "+ " + std::to_string(other.dev) + " " + std::to_string(other.ino) + " " +
                                  std::to_string(other.birth) + " " + listedFile + "\n";
    const std::pair<const char*, std::string> files[] = {
        {"zvrun12-1.jnl", "the user's notes\n"},
        {"zvrun7-3.jnl", ""},
        {"zvrun99-2.jnl", journalOwnLine(other) + otherLine},
    };
    std::map<std::string, FileSeen> planted;
    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path;
        if (fd < 0) continue;
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        planted[name] = fileSeen(folder, name);
    }
    return planted;
}

std::string leftAsItIsLine(const std::string& name)
{
    return "(The file '" + name + "' looks like an unfinished run's file; it is left as it is.)";
}

void expectUsersFilesLeftAndNamedOnce(const std::string& folder, const std::map<std::string, FileSeen>& planted,
                                      const std::string& output)
{
    for (const auto& [name, seen] : planted) {
        EXPECT_TRUE(fileSeen(folder, name) == seen) << name << " is gone or has changed";
        // Every planted file has to be unchanged, but only a name of one of these forms is also
        // expected in the run's output.
        if (!isJournalName(name) && !looksStaged(name) && !isNeverKeptTemporary(name)) continue;
        const std::string line = leftAsItIsLine(name);
        const auto at = output.find(line);
        EXPECT_NE(at, std::string::npos) << name << " is not named\n" << output;
        if (at != std::string::npos) {
            EXPECT_EQ(output.find(line, at + 1), std::string::npos) << name << " named twice";
        }
    }
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty set as an empty one.
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(d);
    return names;
}

// Runs twice in one folder. The first run has to write its log as zvrun1-1.jnl, a name of a
// journal's form; that log then joins the planted files, so the second run must leave and name it
// just as it does the user's.
void expectUsersFilesOfAJournalsFormStay(const ProcessStart& logRun, const ProcessStart& run, const std::string& folder)
{
    const std::string victim = folder + "/victim.txt";
    const int fd = ::open(victim.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << victim;
    EXPECT_EQ(::write(fd, "the user's", 10), 10);
    ::close(fd);
    auto planted = plantUsersJournalForms(folder, "victim.txt");
    // The false journal lists this file, so it would be the one to go if a run believed that
    // journal.
    planted["victim.txt"] = fileSeen(folder, "victim.txt");
    ProcessStart first = logRun;
    first.directory = folder;
    const auto logged = runProcess(first);
    ASSERT_EQ(logged.exitCode, 0) << logged.output;
    expectUsersFilesLeftAndNamedOnce(folder, planted, logged.output);
    const FileSeen log = fileSeen(folder, "zvrun1-1.jnl");
    EXPECT_NE(log.bytes.find("(The program has completed without error.)"), std::string::npos) << log.bytes;
    planted["zvrun1-1.jnl"] = log;
    ProcessStart second = run;
    second.directory = folder;
    const auto ran = runProcess(second);
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    expectUsersFilesLeftAndNamedOnce(folder, planted, ran.output);
    for (const std::string& name : namesIn(folder))
        if (isJournalName(name)) {
            // The planted names were checked above, so a journal name outside the map can only
            // have been left by one of the two runs.
            EXPECT_EQ(planted.count(name), 1u) << "a journal is left: " << name;
        }
}

namespace {

// What the journals in the folder prove: the names they list that are
// still the files listed, and the journals; the files of a journal's name
// form that do not prove themselves.
struct Proven {
    std::set<std::string> removable;
    std::set<std::string> unproven;
};

Proven whatTheJournalsProve(const std::string& folder)
{
    Proven p;
    for (const std::string& name : namesIn(folder)) {
        if (!isJournalName(name)) continue;
        const std::string text = contents(folder + "/" + name);
        JournalEntry own;
        JournalEntry id;
        // The own line must be readable and must match the file's present identity. A copy of a
        // valid journal fails here, since the copy has an inode of its own, and what it lists is
        // then not considered.
        if (!readJournalOwnLine(text, own) || !leafIdentity(AT_FDCWD, folder + "/" + name, id) || own != id) {
            p.unproven.insert(name);
            continue;
        }
        // The journal itself belongs to the set, as the next run is expected to delete it together
        // with the files it proves.
        p.removable.insert(name);
        for (const auto& [file, listed] : readJournal(text)) {
            JournalEntry now;
            if (leafIdentity(AT_FDCWD, folder + "/" + file, now) && now == listed) p.removable.insert(file);
        }
    }
    return p;
}

}  // namespace

// For each n a folder from prepare(n) gets a run that is held before its n-th journal operation
// and killed, then a second run that must remove exactly what the journals prove. `writes` must
// not exceed the journal operations the first run makes: beyond them it ends without stopping, and
// the assertion on `held` ends the test.
void expectARunKilledAtEachJournalWriteLeavesWhatItsJournalProves(const ProcessStart& killed, const ProcessStart& next,
                                                                  const std::function<std::string(int)>& prepare,
                                                                  int writes, const std::string& outputPath)
{
    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("held before journal operation " + std::to_string(n));
        const std::string folder = prepare(n);
        ProcessStart first = killed;
        first.directory = folder;
        RunningProcess run = startProcessWithFault(first, "journal:" + std::to_string(n) + ":stop", outputPath);
        const bool held = waitUntilStoppedItself(run);
        // If it was not held, the run has ended or never started, and there is nothing to kill.
        if (held) {
            EXPECT_EQ(::kill(run.pid, SIGKILL), 0);
        }
        const auto end = waitProcess(run);
        ASSERT_TRUE(held) << end.output;
        // Worked out before the second run, which changes both the journals and the files they are
        // compared with.
        const Proven proven = whatTheJournalsProve(folder);
        // Held before its first line, the run's journal proves nothing.
        EXPECT_EQ(proven.unproven.size(), n == 1 ? 1u : 0u) << ::testing::PrintToString(proven.unproven);
        const std::set<std::string> before = namesIn(folder);
        ProcessStart second = next;
        second.directory = folder;
        const auto after = runProcess(second);
        ASSERT_EQ(after.exitCode, 0) << after.output;
        const std::set<std::string> left = namesIn(folder);
        std::set<std::string> removed;
        for (const std::string& name : before)
            if (left.count(name) == 0) removed.insert(name);
        // Equality catches a proven file left behind as well as an unproven one removed. Only
        // names from `before` can enter `removed`, so what the second run makes for itself plays
        // no part.
        EXPECT_EQ(removed, proven.removable) << after.output;
        for (const std::string& name : proven.unproven) {
            EXPECT_EQ(left.count(name), 1u) << name;
            const std::string line = leftAsItIsLine(name);
            const auto at = after.output.find(line);
            EXPECT_NE(at, std::string::npos) << name << "\n" << after.output;
            if (at != std::string::npos) {
                EXPECT_EQ(after.output.find(line, at + 1), std::string::npos) << name;
            }
        }
        for (const std::string& name : left)
            if (isJournalName(name)) {
                EXPECT_EQ(proven.unproven.count(name), 1u) << "left: " << name;
            }
    }
}

// Holds the run at its first rename, reads the journals in `folder` (a path below start.directory)
// while they still exist, and then lets the run finish. The result is the journaled names that
// have none of the forms filtered out below, and it is empty where the folder cannot be opened.
std::set<std::string> namesMadeInPlace(const ProcessStart& start, const std::string& folder,
                                       const std::string& outputPath)
{
    std::set<std::string> names;
    RunningProcess held = startProcessWithFault(start, "rename:1:stop", outputPath);
    EXPECT_TRUE(waitUntilStoppedItself(held)) << "the run ended before its first rename";
    const std::string dir = start.directory + "/" + folder;
    DIR* d = ::opendir(dir.c_str());
    while (d != nullptr) {
        const dirent* e = ::readdir(d);
        if (e == nullptr) break;
        if (!isJournalName(e->d_name)) continue;
        // Every "+" line, whether given up since or not.
        std::istringstream lines(contents(dir + "/" + e->d_name));
        std::string mark, dev, ino, birth, name;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            // A line such as "+ 5 77 0 out.txt" gives the name out.txt; one with fewer than five
            // words or with another mark is skipped.
            if (!(words >> mark >> dev >> ino >> birth >> name) || mark != "+") continue;
            // The names a removal moves a file aside to are the run's own,
            // never one it makes in place.
            if (!looksStaged(name) && !isTemporaryName(name) && !looksSetAside(name)) names.insert(name);
        }
    }
    if (d != nullptr) ::closedir(d);
    // The run must be continued before the wait: waitpid without WUNTRACED does not return for a
    // stopped child.
    EXPECT_EQ(::kill(held.pid, SIGCONT), 0);
    const ProcessEnd end = waitProcess(held);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    return names;
}

// Puts a symbolic link at each name, pointing to a target under `outside`, then runs the program:
// once with no target there, once with targets holding the user's text. `fresh` must return a
// folder where the names are still free, and `outside` must not yet hold a "dangling" or "live"
// folder, because mkdir and symlink fail on a name that exists.
void expectLinksAtNamesMadeInPlaceGo(ProcessStart start, const std::set<std::string>& names,
                                     const std::function<std::string(const std::string&)>& fresh,
                                     const std::string& outside)
{
    ASSERT_FALSE(names.empty());
    for (const std::string kind : {"dangling", "live"}) {
        SCOPED_TRACE(kind);
        const bool live = kind == "live";
        start.directory = fresh(kind);
        const std::string targets = outside + "/" + kind;
        ASSERT_EQ(::mkdir(targets.c_str(), 0755), 0) << targets;
        for (const std::string& name : names) {
            const std::string target = targets + "/" + name;
            if (live) {
                std::ofstream(target) << "the user's " << name;
            }
            ASSERT_EQ(::symlink(target.c_str(), (start.directory + "/" + name).c_str()), 0) << name;
        }
        const ProcessResult run = runProcess(start);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::size_t said = 0;
        for (std::size_t at = 0; (at = run.output.find("(It was a symbolic link: ", at)) != std::string::npos; ++at)
            ++said;
        // One such note is expected for each link, so a link passed over in silence or reported
        // twice changes the count.
        EXPECT_EQ(said, names.size()) << run.output;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_NE(run.output.find("(Existing file '" + name + "' has been deleted.)"), std::string::npos)
                << run.output;
            struct stat sb {};
            // The run's own file, or none once the run has deleted it.
            if (::lstat((start.directory + "/" + name).c_str(), &sb) == 0) {
                EXPECT_TRUE(S_ISREG(sb.st_mode));
            }
            const std::string target = targets + "/" + name;
            // Writing through the link would have changed a live target's text, or created a
            // dangling one's file; both are looked at by the target's own path.
            if (live) {
                EXPECT_EQ(contents(target), "the user's " + name);
            } else {
                EXPECT_NE(::lstat(target.c_str(), &sb), 0) << "made through the link";
            }
        }
    }
}

// Finds the largest n for which fires(n) holds, or 0 if not even 1 does. fires must hold up to
// some number and fail for every one after it. With 5 as the last: 2 and 4 fire and 8 does not,
// then 6 fails and 5 fires, so 5 is returned.
long lastThatFires(const std::function<bool(long)>& fires)
{
    if (!fires(1)) return 0;
    long lo = 1;
    long hi = 2;
    while (fires(hi)) {
        lo = hi;
        hi *= 2;
    }
    // Here lo has fired and hi has not, and each step keeps it so; once they are neighbours, lo is
    // the answer.
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        (fires(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace services::testing
