#include "multistep/servants.hpp"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "blocks/mslave.hpp"
#include "harray/headerlist.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/jobs.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services::switches;

using namespace services;
using blocks::mslave;

namespace {

constexpr std::string_view kOutputName = "servant-output";
constexpr std::string_view kNonzeroWorkName = "zvxxx.w5k";
constexpr std::string_view kRunningName = "servant-running.ms0";
constexpr std::string_view kFinishedName = "servant-finished.ms0";
constexpr std::string_view kStopName = "servant-stop";
constexpr std::string_view kMasterStopName = "master-stop";
constexpr std::string_view kLogName = "servant-log.ms0";
// The master's word to a servant that has finished: its versions of the
// data are the master's now (listed in the master's journal).
constexpr std::string_view kTakenName = "servant-taken";
// How often a finished servant looks for that word: the master looks for
// its Finished file once a second.
constexpr auto kTakenPoll = std::chrono::milliseconds(10);

// Polls of a servant's process when it is to end: a servant that has
// written its Finished file ends within moments; one told to stop needs
// at most a pass.
constexpr int kReapPolls = 10;
constexpr int kTermPolls = 5;

// What the master knows of each slot beyond the shared block: its
// directory held open and locked, and its process once reaped.
struct SlotState {
    int dirFd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    bool reaped = false;
    std::int32_t waitStatus = 0;
    // The servant's versions taken over (its Taken file written): once a
    // servant started.
    bool taken = false;
    // The start-up logs in this run's folder when the servant was started,
    // by name with their inodes: those there afterwards that are not are
    // what the servant (started in this folder) made before it used its own.
    std::map<std::string, ino_t> startUpLogsBefore;
    bool launched = false;
    // Its log appended to this run's (pqaslf).
    bool logAppended = false;
    // A folder this run made and could neither hold nor remove again: named
    // by its identity (dev, ino) in the last lines, as the held ones are.
    bool leftUnheld = false;
    // The servant, finished, was stopped by this run because its Taken file
    // could not be written (said then, with the system's words).
    bool stoppedForTaken = false;
};

struct ServantState {
    std::array<SlotState, 3> slots{};
    ServantLaunch launch;
    // In a servant: its directory, held open, and the master's process.
    int ownDirFd = -1;
    pid_t parent = 0;
    // In a master: the Solution file its directories are named from.
    std::string solutionFile;
    // In a master: the first servant that stopped with a fatal error, and
    // its message from its Master Stop file; for one that ended with an
    // error's exit status without that report, how it ended instead.
    int failedServant = 0;
    std::string servantFailure;
    std::string unreportedEnd;
    // In a servant: its Finished file was refused once (said with its
    // error), so that the one its error exit writes says it is a second.
    bool finishedRefused = false;
};

ServantState& state()
{
    static ServantState s;
    return s;
}

void closeFd(int& fd)
{
    if (fd >= 0) (void)::close(fd);
    fd = -1;
}

const bool stateReset = registerReset([] {
    ServantState& s = state();
    for (SlotState& slot : s.slots) closeFd(slot.dirFd);
    closeFd(s.ownDirFd);
    s = ServantState{};
});

SlotState& slot(int k) { return state().slots[static_cast<std::size_t>(k - 1)]; }
blocks::ServantFileNames& names(int k) { return mslave().slave[static_cast<std::size_t>(k - 1)]; }

// Where slot k's folder is now, against the name the master made it at:
// still there; moved from it (another folder, or nothing, at the name); or
// out of reach (its file system gone, its server lost: the system's error
// in `code`), so that nothing can be told of it.
enum class AtName { same, moved, unreached };
struct FolderSeen {
    AtName at = AtName::same;
    int code = 0;
};
FolderSeen folderAtName(int k);

// The system's words for an error.
std::string words(int code) { return std::generic_category().message(code); }

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + "'" + names[i] + "'";
    return list;
}

// "servant folder 'a'" or "servant folders 'a' and 'b'", with the verb of
// one or of several.
std::string foldersText(const std::vector<std::string>& names, std::string_view one, std::string_view several)
{
    const bool single = names.size() == 1;
    return std::string(single ? "servant folder " : "servant folders ") + quotedList(names) + " " +
           std::string(single ? one : several);
}

// Where the folder held open on fd is now, as the kernel tells it (empty
// when it cannot, or the folder is gone).
std::string whereHeldFolderIs(int fd)
{
    if (fd < 0) return {};
    std::array<char, 4096> buf{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    const std::string path(buf.data(), static_cast<std::size_t>(n));
    return path.ends_with(" (deleted)") ? std::string() : path;
}

// What is said of slot k's folder, moved from its name since the master
// made it: where it is now (or that it cannot be found), and that nothing
// at its name is the run's.  `emptied`: the run has removed its files there.
std::string movedFolderText(int k, bool emptied)
{
    const std::string name = "'" + trimmed(names(k).workdir) + "'";
    const std::string now = whereHeldFolderIs(slot(k).dirFd);
    return "servant folder made as " + name +
           (now.empty() ? std::string(" cannot be found")
                        : " is now '" + now + "'," + (emptied ? " emptied," : "") + " and stays for you to remove") +
           " (nothing at " + name + " is this run's)";
}

// What the master says of the servant directories it holds when it keeps
// them for inspection, the one text of the signal's line and of a failed
// run's last lines: "servant folder 'x' stays for inspection, and the next
// run with Solution file 'y' removes it"; empty when it holds none.  One
// moved away from its name since the master made it is named where it is:
// the next run does not find it there.  One out of reach is said to be, as
// all that the run can know of it.
std::string keptDirectoriesText()
{
    std::vector<std::string> kept, unreached, parts;
    int code = 0;
    for (int k = 1; k <= 3; ++k) {
        if (slot(k).dirFd < 0 && !slot(k).leftUnheld) continue;
        const FolderSeen seen = folderAtName(k);
        const std::string name = trimmed(names(k).workdir);
        if (seen.at == AtName::same) kept.push_back(name);
        if (seen.at == AtName::unreached) {
            unreached.push_back(name);
            code = seen.code;
        }
        if (seen.at == AtName::moved) parts.push_back(movedFolderText(k, false));
    }
    const std::string solution = "the next run with Solution file '" + state().solutionFile + "'";
    const bool one = kept.size() == 1;
    if (!kept.empty())
        parts.insert(parts.begin(), foldersText(kept, "stays", "stay") + " for inspection, and " + solution +
                                        " removes " + (one ? "it" : "them"));
    if (!unreached.empty())
        parts.insert(parts.begin() + (kept.empty() ? 0 : 1),
                     foldersText(unreached, "cannot", "cannot") + " be reached (" + words(code) + "): " + solution +
                         " that reaches " + (unreached.size() == 1 ? "it removes it" : "them removes them"));
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "; its ") + p;
    return text;
}

// A signal that stops the master leaves the servant directories it holds
// (the handler removes files only) for inspection; its line says which,
// and who removes them.
void noteKeptDirectories()
{
    const std::string kept = keptDirectoriesText();
    setSignalStopNote(kept.empty() ? std::string() : "; its " + kept + "; its other unfinished files are deleted.");
}
std::int32_t& doing(int k) { return mslave().doingkmstslbyslave[static_cast<std::size_t>(k - 1)]; }
bool used(int k) { return mslave().dokmstslbyslave[static_cast<std::size_t>(k - 1)] != 0; }

void say(std::string_view fmt, std::string_view text, std::int32_t i)
{
    ErrMsg shown;
    zvto1(fmt, text, i, shown);
}

std::string stamp()
{
    std::string s = blanks(40);
    ErrMsg e;
    zvtdc(s, e);
    return trimmed(s);
}

std::string join(std::string_view dir, std::string_view name, ErrMsg& err)
{
    std::string full = blanks(512);
    zvflfn(trimmedView(dir), name, full, err);
    return full;
}

// ---- Files in a directory held open ----

// The directory a protocol file is in: the one held open on dirFd, else
// the folder held of its full name (-1: none).
int directoryOf(int dirFd, std::string_view fullName)
{
    if (dirFd >= 0) return dirFd;
    const RunFolder* folder = folderOfFile(trimmed(fullName));
    return folder == nullptr ? -1 : folder->fd;
}

// Whether a regular file of that name is in the directory (a link there
// is nobody's file of the protocol).
bool existsIn(int dirFd, std::string_view fullName, std::string_view name)
{
    struct stat sb {};
    const int in = directoryOf(dirFd, fullName);
    return in >= 0 && ::fstatat(in, std::string(name).c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(sb.st_mode);
}

// The first line of a protocol file: false when there is no such file, it
// is not a regular file of this user's, or it cannot be read.
[[nodiscard]] bool readFirstLine(int dirFd, std::string_view fullName, std::string_view name, std::string& line)
{
    const int in = directoryOf(dirFd, fullName);
    const int fd = in < 0 ? -1 : ::openat(in, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) {
        (void)::close(fd);
        return false;
    }
    std::array<char, 512> buf{};
    ssize_t got = 0;
    do {
        got = ::read(fd, buf.data(), buf.size());
    } while (got < 0 && errno == EINTR);
    (void)::close(fd);
    if (got < 0) return false;
    line.assign(buf.data(), static_cast<std::size_t>(got));
    if (const auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Writes a one-line file for the other side: under a temporary name,
// renamed into place once complete.  Its own message: false on failure,
// with the system's reason in `why` where given, and in `opened` whether
// the file was opened (so that what failed was its write, its flush to the
// disk or its naming).
[[nodiscard]] bool writeLineFile(std::string_view fullName, std::string_view line, IoStatus* why = nullptr,
                                 bool* opened = nullptr)
{
    const std::string path = trimmed(fullName);
    // A name not formed yet is no file: never one called " " in the
    // working directory.
    if (path.empty() || path == " ") return false;
    ErrMsg e;
    int unit = 0;
    zvuni2("new", unit, std::string_view("SERVANTLINE"), e);
    if (e.isError()) return false;
    OpenRequest request;
    request.path = path;
    request.form = FileForm::Formatted;
    request.status = FileStatus::Staged;
    request.action = FileAction::Write;
    IoStatus st;
    bool ok = openUnit(unit, request, st);
    if (opened != nullptr) *opened = ok;
    if (ok) {
        RecordFile* f = unitFile(unit);
        ok = f != nullptr && f->writeLine(line, st);
        IoStatus closing;
        if (!closeUnit(unit, true, closing) && ok) {
            ok = false;
            st = closing;
        }
        if (ok) ok = commitStagedFile(path, st);
        if (!ok) discardStagedFile(path);
    }
    ErrMsg freeing;
    zvunit("end", unit, freeing);
    if (why != nullptr) *why = st;
    return ok;
}

// The lines of a servant's protocol file that could not be written: its
// name and the system's words.
void sayNotWritten(std::string_view kind, std::string_view fullName, const IoStatus& why)
{
    say(R"(\n \%\% Could not write the Servant %t file)", kind, 0);
    say("    %t", "'" + trimmed(fullName) + "': " + (why.message.empty() ? std::string("no reason given") : why.message),
        0);
}

// The names in the directory held open on dirFd, "." and ".." left out;
// false when it cannot be read (errno says why).
[[nodiscard]] bool namesIn(int dirFd, std::vector<std::string>& names)
{
    names.clear();
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (d == nullptr) {
        const int code = errno;
        if (listFd >= 0) (void)::close(listFd);
        errno = code;
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    return true;
}

// Unlinks the protocol names of a directory held open; other names stay.
void unlinkProtocolNames(int dirFd)
{
    std::vector<std::string> names;
    if (!namesIn(dirFd, names)) return;
    for (const std::string& n : names)
        if (isProtocolName(n)) (void)::unlinkat(dirFd, n.c_str(), 0);
}

// The files of a kept servant directory no master holds (held open on
// fd, locked, and found to hold only protocol names): each one found now,
// with its identity, goes only while it is still that file
// (services::removeProvenFile); a file put there since stays, and with it
// the directory.
void removeLeftoverFiles(int dirFd, const std::string& dir)
{
    std::vector<std::string> names;
    if (!namesIn(dirFd, names)) return;
    std::vector<std::pair<std::string, JournalEntry>> found;
    for (const std::string& n : names) {
        JournalEntry id;
        if (isProtocolName(n) && leafIdentity(dirFd, n, id)) found.emplace_back(n, id);
    }
    for (const auto& [name, id] : found)
        (void)removeProvenFile(dirFd, dir, dir, name, id, AsideProof::servantFolder);
}

// Whether the file system of the directory open on fd, which shows modes
// that let others in, keeps no modes (FAT, exFAT): every file there shows
// the modes it was mounted with, and a change of them fails or does not
// hold.  The proof takes others' access away and, where that holds, gives
// it back at once.  `seamed`: the fault seam's file system that keeps no
// modes, whose change of them fails.
[[nodiscard]] bool keepsNoModes(int fd, const struct stat& sb, bool seamed)
{
    if (seamed) return true;
    const mode_t modes = sb.st_mode & 07777;
    if (::fchmod(fd, modes & ~mode_t{077}) != 0) return errno == EPERM;
    struct stat now {};
    const bool held = ::fstat(fd, &now) == 0 && (now.st_mode & 077) == 0;
    (void)::fchmod(fd, modes);
    return !held;
}

// Whether the directory open on fd is fit for the protocol: the user's
// own, no group or other access (where its file system keeps modes: on
// one that keeps none who may reach it is the file system's to say, as
// for every other folder of the run there); with onlyProtocol, holding
// nothing but protocol names.  `why` says what is wrong; `code` is the
// system's error where one stopped the check (0: the folder itself is
// unfit).
[[nodiscard]] bool directoryFit(int fd, bool onlyProtocol, std::string& why, int& code)
{
    code = 0;
    struct stat sb {};
    if (::fstat(fd, &sb) != 0) {
        code = errno;
        why = "it cannot be examined (" + words(code) + ")";
        return false;
    }
    if (!S_ISDIR(sb.st_mode)) {
        why = "it is not a directory";
        return false;
    }
    if (sb.st_uid != ::geteuid()) {
        why = "it belongs to another user (" + userText(sb.st_uid) + ")";
        return false;
    }
    // The fault seam's file system that keeps no modes shows them so.
    const bool seamed = ioFault(IoOp::Modes) != 0;
    if (seamed) sb.st_mode = (sb.st_mode & ~mode_t{0777}) | 0755;
    if ((sb.st_mode & 077) != 0 && !keepsNoModes(fd, sb, seamed)) {
        why = "others have access to it";
        return false;
    }
    if (!onlyProtocol) return true;
    std::vector<std::string> names;
    if (!namesIn(fd, names)) {
        code = errno;
        why = "it cannot be read (" + words(code) + ")";
        return false;
    }
    for (const std::string& n : names) {
        if (!isProtocolName(n)) {
            why = "it holds the file \"" + n + "\"";
            return false;
        }
    }
    return true;
}

// Opens a directory without following a final link, as a leaf of the
// folder held that its name's text leads to.
int openDirectory(const std::string& path)
{
    const RunFolder* in = folderOfFile(path);
    return in == nullptr ? -1 : ::openat(in->fd, leafName(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// What stands at the leaf (the name itself, or the aside name it was
// moved to) against the directory held: that directory, another (or
// nothing), or what the check cannot tell, where the name cannot be read
// (a network file system whose connection has dropped: `why` gets the
// system's error).  What cannot be told is never taken for another folder
// nor removed.
services::AsideFound heldDirectoryAt(int dirFd, const std::string& leaf, const void* held, int& why)
{
    struct stat sb {};
    const struct stat& h = *static_cast<const struct stat*>(held);
    if (::fstatat(dirFd, leaf.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return services::AsideFound::another;
        why = errno != 0 ? errno : EIO;
        return services::AsideFound::cannotTell;
    }
    return S_ISDIR(sb.st_mode) && sb.st_dev == h.st_dev && sb.st_ino == h.st_ino ? services::AsideFound::theFile
                                                                                   : services::AsideFound::another;
}

// What the lines of a servant folder the run cannot use advise: what is
// at its name (remove or rename it), the folder it is to be in (another),
// or nothing, where the reason says nothing of either (no descriptor,
// memory or space left, a sick disk: the system's words say it all).
enum class Advice { none, removeOrRename, anotherFolder };

// The advice for the system's error `code` that stopped the look at a
// servant folder (0: the folder itself is unfit), as for every refused
// open (openAdvice): a link or a file at its name, or its modes, are the
// user's to change; a folder that refuses to let one be made asks for
// another.
Advice adviceFor(int code, bool making)
{
    if (code == 0 || code == ELOOP || code == ENOTDIR) return making ? Advice::anotherFolder : Advice::removeOrRename;
    if (openAdvice(code, making) != OpenAdvice::notPermitted) return Advice::none;
    return making ? Advice::anotherFolder : Advice::removeOrRename;
}

// The lines of a servant folder the run cannot use: why, what became of it
// where the run made it (`made`: removed again, or why it stays), and the
// advice.
void reportUnusableDirectory(const std::string& dir, const std::string& why, Advice advice,
                             std::string_view made = {})
{
    say("\\n \\%\\% Cannot use \"%t\" as a servant directory,", dir, 0);
    say(made.empty() ? "    since %t." : "    since %t;", why, 0);
    if (!made.empty()) say("    %t", made, 0);
    if (advice == Advice::removeOrRename) say("    Remove or rename it, or choose another Solution file name.", "", 0);
    if (advice == Advice::anotherFolder) say("    Choose a Solution file in another folder, or run without servants.", "", 0);
}

}  // namespace

namespace detail {

FolderRemoval removeServantFolderAs(const RunFolder& in, const std::string& leaf, const struct stat& held)
{
    int why = 0;
    switch (heldDirectoryAt(in.fd, leaf, &held, why)) {
    case services::AsideFound::another: return {FolderRemoval::another, 0, {}};
    case services::AsideFound::cannotTell: return {FolderRemoval::cannotTell, why, {}};
    case services::AsideFound::theFile: break;
    }
    const CleanupSignalsBlocked waiting;
    const std::string aside = asideName(in.fd, std::string(leaf) + ".zvdel");
    const AsideOutcome out = removeThroughAside(in.fd, leaf, aside, AT_REMOVEDIR, &heldDirectoryAt, &held, true);
    // Where what was moved aside could not go back to its name, it is
    // under the aside name now.
    const std::string leftAs = out.back != 0 ? aside : std::string();
    switch (out.step) {
    case AsideStep::removed: return {FolderRemoval::removed, 0, {}};
    case AsideStep::notTheFile: return {FolderRemoval::another, 0, leftAs};
    case AsideStep::cannotTell: return {FolderRemoval::cannotTell, out.code != 0 ? out.code : EIO, leftAs};
    default: return {FolderRemoval::refused, out.code != 0 ? out.code : EIO, leftAs};
    }
}

}  // namespace detail

namespace {

using detail::FolderRemoval;

// Removes the empty directory of identity `held`, the leaf of the folder
// held `in` (detail::removeServantFolderAs).
FolderRemoval removeDirectoryAs(const RunFolder& in, const std::string& leaf, const struct stat& held)
{
    return detail::removeServantFolderAs(in, leaf, held);
}

// The same for the directory open on fd, a leaf of the folder held of its
// name: the names the run gave it lead to no folder from then on.
FolderRemoval removeHeldDirectory(int fd, const std::string& dir)
{
    struct stat held {};
    const RunFolder* in = folderOfFile(dir);
    if (in == nullptr || ::fstat(fd, &held) != 0) return {FolderRemoval::cannotTell, errno != 0 ? errno : EBADF, {}};
    const FolderRemoval out = removeDirectoryAs(*in, leafName(dir), held);
    if (out.result == FolderRemoval::removed) forgetRemovedFolder(fd);
    return out;
}

// What is said of a servant folder the run cannot tell from another
// (`why`, the system's error; `leftAs`: the aside name it is under, where
// it could not go back to its own), after "cannot tell whether it is
// still the folder it made there".
std::string untoldFolderTail(int why, const std::string& leftAs)
{
    return " (" + words(why) + ")" + (leftAs.empty() ? std::string() : ", and it is under the name '" + leftAs + "' now");
}

// ---- A servant's versions of the data ----

// The intermediate versions of the data files that slot k's servant
// writes into its master's folder: version k + 4 of each (never the data
// file itself or its updated version, which a version's slot may name).
// With `keptOut` those the run keeps are left out: closed and kept by the
// master's extrapolation (the option SUP, debug switch 173), and not
// deleted since by the closing of the data files after a failure.
std::vector<std::string> servantVersions(int k, bool keptOut = false)
{
    std::vector<std::string> out;
    const tables::Hsinc5& t = tables::hsinc5();
    if (!t.afnTable.allocated()) return out;
    for (int i = 1; i <= t.mmnfl; ++i) {
        const std::string name = trimmed(t.afn(i, k + 4));
        if (name.empty() || name == trimmed(t.afn(i, 1)) || name == trimmed(t.afn(i, 2))) continue;
        if (keptOut && t.afs(i, k + 4) == 'k') continue;
        out.push_back(name);
    }
    return out;
}

// Removes what is under the names of slot k's versions, the user's regular
// files only.  The names are the run's own (it holds their stems).  Those
// the run keeps stay: the versions SUP names are the run's results
// whichever process computed them.
void removeServantVersions(int k)
{
    for (const std::string& name : servantVersions(k, true)) {
        // As leaves of the folder held, and only the file found there now
        // (moved aside, found to be that file, unlinked).
        const RunFolder* folder = folderOfFile(name);
        const std::string leaf = leafName(name);
        struct statx sx {};
        if (folder == nullptr ||
            statxOf(folder->fd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_UID | STATX_INO | STATX_BTIME,
                    sx) != 0 ||
            !S_ISREG(sx.stx_mode) || sx.stx_uid != ::geteuid())
            continue;
        const FileId found = fileIdOf(sx);
        const CleanupSignalsBlocked waiting;
        (void)removeFileThroughAside(folder->fd, leaf, found);
    }
}

// A servant's own versions of the data, once its master has gone and no
// run reads them: each only while it is still the file its journal lists
// (another run may have made a file of the name since, with its master's
// Solution file).
void removeOwnVersions(int k)
{
    for (const std::string& name : servantVersions(k)) (void)removeOwnListedFile(name);
}

// A version that another process holds locked (a run's clean-up of this
// folder, which holds a dead run's file only while it removes it, or one
// stopped there) keeps the take-over waiting for as long as it holds it:
// said once before the wait, so that a run that waits is not taken for
// one that hangs.
void sayIfHeldByAnother(int k, const std::string& name)
{
    const RunFolder* folder = folderOfFile(name);
    if (folder == nullptr) return;
    const int fd = ::openat(folder->fd, leafName(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    (void)::close(fd);
    if (!held) return;
    say("\\n (This run waits for '%t', a version of the data", name, 0);
    say("    of the servant doing multi-step calculation %i: another process", "", k);
    say("    %t", "holds it locked, as a run does while it removes what a dead run", 0);
    say("    %t", "left in this folder, or while it is stopped there. This run goes", 0);
    say("    %t", "on once that process lets go of it.)", 0);
}

// The versions slot k's servant has left under their names, listed in the
// master's journal of its folder with their identities now (each held
// locked as it is listed: a clean-up that finds the servant dead either
// reads the line or has removed the version before): a master killed from
// here on leaves them proven its own to the next run there.  The servant's
// journal listed them only while they were staged.
void listServantVersions(int k)
{
    for (const std::string& name : servantVersions(k)) {
        sayIfHeldByAnother(k, name);
        (void)takeOverRunFile(name);
        // The master reads it as a file of its run's own from now on.
        adoptRunFile(name);
    }
}

// Whether every version of the data slot k's servant leaves is a regular
// file under its name.
bool versionsThere(int k)
{
    for (const std::string& name : servantVersions(k)) {
        const RunFolder* folder = folderOfFile(name);
        struct stat sb {};
        if (folder == nullptr || ::fstatat(folder->fd, leafName(name).c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(sb.st_mode))
            return false;
    }
    return true;
}

// The hand-over of a servant's versions, once the master knows that the
// servant has settled them (its Finished or Master Stop file exists), or
// before it waits for its end (pqaslf) or stops it: listed in the
// master's journal, then the servant's Taken file tells the servant,
// which waits for that word before it ends (writeslavefinishedfile).
// Once a servant.  A Taken file that cannot be written would leave the
// servant waiting: it is asked to end instead, its files settled.
void takeServantVersions(int k)
{
    SlotState& s = slot(k);
    const std::int64_t pid = mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)];
    if (s.taken || pid <= 0) return;
    s.taken = true;
    const bool held = ioPassedAt(IoOp::TakeOver, k);
    listServantVersions(k);
    if (held) ioHoldAgain();
    ErrMsg formed;
    const std::string taken = join(names(k).workdir, kTakenName, formed);
    IoStatus why;
    if (writeLineFile(taken, "Taken", &why)) return;
    if (s.reaped) return;
    zvsignaljob(pid, false);
    // A finished servant, whose results are whole and this run's now: the
    // run goes on with them, and says why it stopped that servant.  (One
    // that has not finished, or ended its run on an error or a redo, its
    // Master Stop file written, is being stopped anyway; one whose versions
    // are gone is told of where they are read.)
    if (!existsIn(s.dirFd, names(k).finishedfile, kFinishedName) ||
        existsIn(s.dirFd, names(k).masterstopfile, kMasterStopName) || !versionsThere(k))
        return;
    s.stoppedForTaken = true;
    say("\\n \\%\\%WARNING. This run could not write the Servant Taken file", "", 0);
    say("    %t", "'" + trimmed(taken) + "': " + (why.message.empty() ? std::string("no reason given") : why.message) +
                     ".", 0);
    say("    %t", "It has taken over the versions of the data of the servant doing", 0);
    say("    %t", "multi-step calculation " + std::to_string(k) + " (its results are whole), and stops that servant,", 0);
    say("    %t", "which waits for that file: its log ends with that stop.", 0);
    zvwrnAdd(1);
}

// ---- Processes ----

// Reaps slot k's servant when it has ended, waiting up to `polls` whole
// seconds (pauses of the given kind) and no longer than it takes to end;
// true once it has ended (or there is none).
bool reap(int k, int polls, PauseKind kind = PauseKind::AwaitServant)
{
    SlotState& s = slot(k);
    const std::int64_t pid = mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)];
    if (pid <= 0 || s.reaped) return true;
    for (int i = 0;; ++i) {
        std::int32_t status = 0;
        if (zvawaitjob(pid, i == 0 ? 0 : 1, {kind, k}, status) == 1) {
            s.reaped = true;
            s.waitStatus = status;
            return true;
        }
        if (i >= polls) return false;
    }
}

// Stops slot k's servant if it still runs, and reaps it: its Servant Stop
// file first, then a termination request, then a kill.  Bounded: a kill
// cannot be refused.
void stopAndReap(int k)
{
    const std::int64_t pid = mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)];
    if (pid <= 0 || slot(k).reaped) return;
    if (!reap(k, 0)) {
        // A servant that has finished waits for its master's word.
        takeServantVersions(k);
        // A Stop file that cannot be written (its folder out of reach, a
        // full disk) is no request to wait for.
        if (!writeLineFile(names(k).stopfile, "slave-stop") || !reap(k, kReapPolls)) {
            zvsignaljob(pid, false);
            if (!reap(k, kTermPolls)) {
                zvsignaljob(pid, true);
                while (!reap(k, 1)) {
                }
            }
        }
    }
    // What it left under the versions' names is the master's now.
    listServantVersions(k);
    doing(k) = 0;
}

bool hasEnded(int k)
{
    if (!mslave().masteruseszvisjobdone) return false;
    return reap(k, 0) && mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)] > 0;
}

std::string endText(int k) { return jobEndText(slot(k).waitStatus); }

// Whether slot k's servant was ended by a signal that is sent from outside
// (a kill, the system's when memory runs out, a terminal's), not one of a
// fault of its own (an abort, a bad address).
bool killedFromOutside(int k)
{
    const std::int32_t status = slot(k).waitStatus;
    if (!slot(k).reaped || status < 0 || !WIFSIGNALED(status)) return false;
    const int sig = WTERMSIG(status);
    return sig == SIGKILL || sig == SIGTERM || sig == SIGINT || sig == SIGHUP || sig == SIGQUIT;
}

// The start-up logs in this run's folder ("zvxx1.log" ... "zvx99.log", the
// names every run logs under until its own log takes over), with their
// inodes.
std::map<std::string, ino_t> startUpLogsHere()
{
    std::map<std::string, ino_t> logs;
    for (int n = 1; n <= 99; ++n) {
        const std::string name = temporaryStem(n) + ".log";
        struct stat sb {};
        if (::lstat(name.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) logs.emplace(name, sb.st_ino);
    }
    return logs;
}

FolderSeen folderAtName(int k)
{
    const SlotState& s = slot(k);
    if (s.dirFd < 0 && !s.leftUnheld) return {};
    // The folder held answers first: on a file system that has gone it
    // cannot, whatever a name's look-up finds in a cache.
    struct stat held {};
    if (s.dirFd >= 0 && ::fstat(s.dirFd, &held) != 0) return {AtName::unreached, errno};
    struct stat sb {};
    const std::string dir = trimmed(names(k).workdir);
    if (::lstat(dir.c_str(), &sb) != 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR) return {AtName::moved, 0};
        return {AtName::unreached, code};
    }
    if (!S_ISDIR(sb.st_mode) || sb.st_dev != s.dev || sb.st_ino != s.ino) return {AtName::moved, 0};
    return {};
}

// Slot k's log, looked at in its folder held (wherever that is now): 0 and
// `sb` where there is a file of its name, else the system's error (ENOENT:
// none).
int lookAtLog(int k, struct stat& sb)
{
    const int in = directoryOf(slot(k).dirFd, names(k).logfile);
    if (in < 0) return ENOENT;
    return ::fstatat(in, std::string(kLogName).c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Where what slot k's servant met is to be read, for the line that tells
// the user: its log in its folder once it has one; else the start-up log
// it made in this run's folder before it came to its own (one that was not
// there when it started); else nowhere, its terminal lines having gone to
// no file.
std::string whereServantSaidIt(int k)
{
    struct stat sb {};
    const std::string log = trimmed(names(k).logfile);
    const int look = lookAtLog(k, sb);
    if (look == 0 && S_ISREG(sb.st_mode) && sb.st_size > 0) return "see its log '" + log + "'.";
    // A folder out of reach tells nothing of what is in it.
    if (look != 0 && look != ENOENT) return "its log '" + log + "' cannot be read (" + words(look) + ").";
    std::vector<std::string> made;
    for (const auto& [name, ino] : startUpLogsHere()) {
        const auto before = slot(k).startUpLogsBefore.find(name);
        if (before == slot(k).startUpLogsBefore.end() || before->second != ino) made.push_back("'" + name + "'");
    }
    if (made.empty()) return "it made no log: what it met is on no file.";
    std::string list = made.front();
    for (std::size_t i = 1; i < made.size(); ++i) list += (i + 1 == made.size() ? " or " : ", ") + made[i];
    return "see its start-up log " + list + " in this run's folder.";
}

// The start-up logs in this run's folder that were not there when one of
// its servants started, as "servants' start-up logs 'a' and 'b' stay, with
// what they met"; empty when none.
std::string servantStartUpLogsText()
{
    std::vector<std::string> made;
    for (const auto& [name, ino] : startUpLogsHere()) {
        for (int k = 1; k <= 3; ++k) {
            const auto before = slot(k).startUpLogsBefore.find(name);
            if (slot(k).launched && (before == slot(k).startUpLogsBefore.end() || before->second != ino)) {
                made.push_back("'" + name + "'");
                break;
            }
        }
    }
    if (made.empty()) return {};
    std::string list = made.front();
    for (std::size_t i = 1; i < made.size(); ++i) list += (i + 1 == made.size() ? " and " : ", ") + made[i];
    return "servants' start-up log" + std::string(made.size() == 1 ? " " : "s ") + list +
           (made.size() == 1 ? " stays" : " stay") + ", with what they met";
}

// Whether slot k's folder has stopped the run (said, and the error set):
// replaced since the master made and filled it, a servant started there
// would work on a folder of another's; out of reach (its file system gone),
// nothing of its servant's can be seen there.
bool stopForFolder(int k, const RoutineTrace& trace, ErrMsg& err)
{
    const FolderSeen seen = folderAtName(k);
    if (seen.at == AtName::same) return false;
    const std::string name = "'" + trimmed(names(k).workdir) + "'";
    if (seen.at == AtName::unreached) {
        say("\\n \\%\\% The servant folder %t", name + " cannot be reached (" + words(seen.code) + "):", 0);
        say("    %t", "this run cannot see its servant's files there.", 0);
        trace.fail("E-Cannot reach servant directory", err);
        return true;
    }
    say("\\n \\%\\% The servant folder %t", name + " is not the one this run made", 0);
    say("    %t", "and filled for the servant: another folder, or nothing, has taken its name.", 0);
    trace.fail("E-Servant directory replaced", err);
    return true;
}

}  // namespace

// ---- Names ----

bool isProtocolName(std::string_view name)
{
    auto isOrTemp = [name](std::string_view base) {
        return name == base || (name.size() > base.size() && name.substr(0, base.size()) == base &&
                                name[base.size()] == '.');
    };
    return (name.size() > 8 && name.substr(0, 8) == "servant-") || isOrTemp(kMasterStopName) ||
           isOrTemp(kNonzeroWorkName);
}

std::string servantDirectoryName(std::string_view solutionFile, int k)
{
    std::string_view name = stripTrailing(solutionFile);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    std::string dir(name);
    dir += "-ms";
    dir += static_cast<char>('0' + k);
    for (char& c : dir) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '+' || c == '-' || c == '@';
        if (!plain) c = '@';
    }
    return dir;
}

void slaveshortnames(ErrMsg& err)
{
    (void)err;
    auto& ms = mslave();
    const std::string out(kOutputName);
    assign(ms.slaveswkshortname, out + ".swk");
    assign(ms.slavepwkshortname, out + ".pwk");
    assign(ms.slavesbtshortname, out + ".sbt");
    assign(ms.slavebcvshortname, out + ".bcv");
    assign(ms.slaveiwkshortname, out + ".iwk");
    assign(ms.slaveensshortname, out + ".en0");
    assign(ms.slavepnsshortname, out + ".pn0");
    assign(ms.slavepqmnzworkshortname, kNonzeroWorkName);
}

namespace {

// The names of every file of a servant directory.
void formNames(std::string_view dir, blocks::ServantFileNames& n, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"MasterSlaveFileNames"};
    auto& ms = mslave();
    assign(n.workdir, dir);
    struct Entry {
        std::string* name;
        std::string_view file;
    };
    const std::array<Entry, 19> table{{
        {&n.cmffile, "servant-cmf.cmf"},
        {&n.xsfile, "servant-xs"},
        {&n.xtfile, "servant-xt"},
        {&n.setinfofile, "servant-set.ms0"},
        {&n.slcinfofile, "servant-slc.ms0"},
        {&n.jobinfofile, "servant-job.ms0"},
        {&n.logfile, kLogName},
        {&n.outputfile, kOutputName},
        {&n.stopfile, kStopName},
        {&n.masterstopfile, kMasterStopName},
        {&n.finishedfile, kFinishedName},
        {&n.runningfile, kRunningName},
        {&n.swkfile, trimmedView(ms.slaveswkshortname)},
        {&n.pwkfile, trimmedView(ms.slavepwkshortname)},
        {&n.sbtfile, trimmedView(ms.slavesbtshortname)},
        {&n.bcvfile, trimmedView(ms.slavebcvshortname)},
        {&n.iwkfile, trimmedView(ms.slaveiwkshortname)},
        {&n.ensfile, trimmedView(ms.slaveensshortname)},
        {&n.pnsfile, trimmedView(ms.slavepnsshortname)},
    }};
    for (const Entry& e : table) {
        *e.name = join(dir, e.file, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace

void masterslavefilenames(std::string_view solutionFile, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"MasterSlaveFileNames"};
    auto& ms = mslave();
    // The job service answers for a real process here, so the master asks
    // it on every system; debug switch 204 leaves the files alone to tell.
    if (pqdebg()(kDebugUpdateModeReport) != 0) ms.masteruseszvisjobdone = 0;
    slaveshortnames(err);
    if (kTrace.failed(err)) return;
    state().solutionFile = trimmed(solutionFile);
    for (int k = 1; k <= 3; ++k) {
        formNames(servantDirectoryName(solutionFile, k), names(k), err);
        if (err.isError()) return;
    }
}

// ---- The master's directories ----

void masterSetUp(std::int32_t calculations, std::string_view solutionFile, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"MasterSetUp"};
    auto& ms = mslave();
    if (calculations < 2 || calculations > 3 || ms.numberslaves < 1 || ms.numberslaves > 2)
        return kTrace.internal("E-Unexpected servant set-up", err);
    if (calculations == 2 && ms.numberslaves == 2) {
        say(" [Will only use one servant since only doing 2 %t.]", "multi-step calculations", 0);
        ms.numberslaves = 1;
    }
    const int down = pqdebg()(kDebugServantOnFirstCalculation) != 0 ? 1 : 0;
    ms.dokmstslbyslave = {0, 0, 0};
    ms.slavekmstsl = {0, 0, 0};
    for (int j = 0; j < ms.numberslaves; ++j) {
        const int k = calculations - j - down;
        ms.dokmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
        ms.slavekmstsl[static_cast<std::size_t>(k - 1)] = k;
    }
    masterslavefilenames(solutionFile, err);
    if (kTrace.failed(err)) return;
    masterPrepareServantDirectories(err);
    (void)kTrace.failed(err);
}

namespace {

// A folder this run has just made at slot k's name (of identity `madeAs`,
// a leaf of the folder held `in`) and cannot use: removed again in the
// proven way, or, where that fails, left, named by its identity in the
// run's last lines and removed by the next run with the Solution file.
// What became of it, for the lines that say why it cannot be used.
std::string giveUpMadeDirectory(int k, const RunFolder& in, const struct stat& madeAs)
{
    const FolderRemoval out = removeDirectoryAs(in, leafName(trimmed(names(k).workdir)), madeAs);
    if (out.result == FolderRemoval::removed) return "this run made it and has removed it.";
    // Another folder at its name since: nothing of the run's is there.
    SlotState& s = slot(k);
    s.leftUnheld = true;
    s.dev = madeAs.st_dev;
    s.ino = madeAs.st_ino;
    noteKeptDirectories();
    const std::string next = "the next run with Solution file '" + state().solutionFile + "'";
    if (out.result == FolderRemoval::cannotTell)
        return "this run made it and cannot tell whether it is still the folder it made there" +
               untoldFolderTail(out.code, out.leftAs) + ": it is left as it is, and " + next +
               " that can read it removes it.";
    return "this run made it and cannot remove it (" + words(out.code != 0 ? out.code : ESTALE) + "): it stays, and " +
           next + " removes it.";
}

}  // namespace

void masterPrepareServantDirectories(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"MasterPrepareServantDirectories"};
    for (int k = 1; k <= 3; ++k) {
        if (!used(k) || slot(k).dirFd >= 0 || slot(k).leftUnheld) continue;
        const std::string dir = trimmed(names(k).workdir);
        const RunFolder* in = folderOfFile(dir);
        const bool made = in != nullptr && ::mkdirat(in->fd, leafName(dir).c_str(), 0700) == 0;
        const int makeErrno = in == nullptr ? errno : made ? 0 : errno;
        if (!made && makeErrno != EEXIST) {
            reportUnusableDirectory(dir, "it cannot be made (" + words(makeErrno) + ")", adviceFor(makeErrno, true));
            return kTrace.fail("E-Cannot make servant directory", err);
        }
        // What the run made there, known before anything can fail: a
        // directory it made and cannot use goes again, or is named.
        struct stat madeAs {};
        const bool known = made && ::fstatat(in->fd, leafName(dir).c_str(), &madeAs, AT_SYMLINK_NOFOLLOW) == 0;
        // The folder given up (its descriptor, if any, closed): what became
        // of it, where the run made it.
        const auto giveUp = [&](int fd) -> std::string {
            struct stat id = madeAs;
            const bool have = known || (made && fd >= 0 && ::fstat(fd, &id) == 0);
            if (fd >= 0) (void)::close(fd);
            if (!made) return {};
            if (have) return giveUpMadeDirectory(k, *in, id);
            return "this run made it, and it stays: the next run with Solution file '" + state().solutionFile +
                   "' removes it.";
        };
        // Of a folder the run made, only another folder can help, and only
        // where the reason is the folder's.
        const auto advise = [&](int code) {
            const Advice a = adviceFor(code, false);
            return made && a != Advice::none ? Advice::anotherFolder : a;
        };
        const int fd = openDirectory(dir);
        if (fd < 0) {
            const int e = errno;
            const std::string why = e == ELOOP || e == ENOTDIR ? std::string("it is not a directory")
                                                               : "it cannot be opened (" + words(e) + ")";
            reportUnusableDirectory(dir, why, advise(e), giveUp(-1));
            return kTrace.fail("E-Cannot use servant directory", err);
        }
        std::string why;
        int whyCode = 0;
        // A directory just made is empty; one found must be an earlier
        // run's leftover, with nothing of the user's in it.
        if (!directoryFit(fd, !made, why, whyCode)) {
            reportUnusableDirectory(dir, why, advise(whyCode), giveUp(fd));
            return kTrace.fail("E-Cannot use servant directory", err);
        }
        struct stat sb {};
        (void)::fstat(fd, &sb);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            // A file system without locks: the run goes on, warned once for
            // it, as its run locks there do (two runs there are not kept
            // apart).  Any other refusal is said with the system's words.
            if (fileSystemHasNoLocks(code)) {
                warnFileSystemWithoutLocks(dir, sb.st_dev, code);
            } else {
                const std::string became = giveUp(fd);
                if (code == EWOULDBLOCK) {
                    reportUnusableDirectory(dir, "another run is using it", advise(0), became);
                    return kTrace.fail("E-Servant directory in use by another run", err);
                }
                // A refused lock tells nothing of the folder.
                reportUnusableDirectory(dir, "it cannot be locked: " + lockFailureText(code), Advice::none, became);
                return kTrace.fail("E-Cannot use servant directory", err);
            }
        }
        // Its files are the protocol's, which the master and the next
        // run's sweep of servant directories remove: no journal there.
        // Every file the master names in it is in the directory checked.
        (void)holdFolderAs(dir, fd);
        keepNoJournalIn(dir);
        SlotState& s = slot(k);
        s.dirFd = fd;
        s.dev = sb.st_dev;
        s.ino = sb.st_ino;
        noteKeptDirectories();
    }
}

int removeStaleServantDirectories(std::string_view solutionFile)
{
    int removed = 0;
    for (int k = 1; k <= 3; ++k) {
        const std::string dir = servantDirectoryName(solutionFile, k);
        const int fd = openDirectory(dir);
        if (fd < 0) continue;
        std::string why;
        int code = 0;
        // A directory a live master holds is locked; one of the user's
        // own, or not fit, is no leftover of this system's.  On a file
        // system without locks nothing tells a live master's: the run goes
        // on as its run locks there do (warned of as they are).
        if ((::flock(fd, LOCK_EX | LOCK_NB) == 0 || fileSystemHasNoLocks(errno)) && directoryFit(fd, true, why, code)) {
            removeLeftoverFiles(fd, dir);
            if (removeHeldDirectory(fd, dir).result == FolderRemoval::removed) ++removed;
        }
        (void)::close(fd);
    }
    return removed;
}

void masterEmptyServantDirectory(int k, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"MasterEmptyServantDirectory"};
    const SlotState& s = slot(k);
    if (s.dirFd < 0) return kTrace.internal("E-Servant directory not prepared", err);
    unlinkProtocolNames(s.dirFd);
}

void masterdeleteslaveworkfiles(int k)
{
    stopAndReap(k);
    SlotState& s = slot(k);
    if (s.dirFd < 0) return;
    const std::string dir = trimmed(names(k).workdir);
    // Nothing of the run's is held open there once its names go: a file
    // system that keeps a hidden copy of a file removed while open (FUSE
    // mounts: sshfs, bindfs, exFAT) would keep the folder from going.
    if (const RunFolder* held = heldFolderOf(s.dirFd)) forgetSignalCleanupFilesIn(*held);
    const FolderSeen seen = folderAtName(k);
    unlinkProtocolNames(s.dirFd);
    // Removed only while its name still leads to the directory held:
    // never another directory put in its place.  One that stays is named:
    // where it is now, once moved from its name (emptied of the run's
    // files, the user's to remove); one out of reach, as all that is known.
    const auto tell = [](const std::string& text) { zvtowe("t", 0, "x", " (" + text + ".)"); };
    if (seen.at == AtName::moved) {
        tell("The " + movedFolderText(k, true));
    } else if (seen.at == AtName::unreached) {
        tell("The servant folder '" + dir + "' cannot be reached (" + words(seen.code) + "); it is left as it is, " +
             "and the next run with Solution file '" + state().solutionFile + "' that reaches it removes it");
    } else if (const FolderRemoval out = removeHeldDirectory(s.dirFd, dir); out.result == FolderRemoval::another) {
        tell("The " + movedFolderText(k, true));
    } else if (out.result == FolderRemoval::cannotTell) {
        // Neither removed nor called another's: left, with the system's
        // words, for a run that can read it.
        tell("The servant folder '" + dir + "' is left as it is: this run cannot tell whether it is still the folder "
             "it made there" + untoldFolderTail(out.code, out.leftAs) + "; the next run with Solution file '" +
             state().solutionFile + "' that can read it removes it");
    } else if (out.result == FolderRemoval::refused) {
        const int code = out.code;
        std::vector<std::string> left;
        std::string holds;
        if (code == ENOTEMPTY && namesIn(s.dirFd, left) && !left.empty()) holds = ": it holds '" + left.front() + "'";
        tell("The servant folder '" + dir + "' cannot be removed (" + words(code) + ")" + holds +
             "; it is left as it is");
    }
    closeFd(s.dirFd);
    noteKeptDirectories();
}

namespace {

// The files a servant makes in its master's folder rather than its own:
// its calculation's intermediate versions of the data files (version
// k + 4 of each) and its work files under temporary names, each listed in
// the servant's journal there.  The master reads the versions when it
// extrapolates and deletes them with its own, but for those its
// extrapolation kept (SUP) and the closing of its data files kept too, as
// it keeps its own (a run that fails after that closing, at its Solution
// file's, keeps them; one that fails before it deletes them); after a
// failure, or a servant that a signal ended, the rest would stay.  The
// names are the run's own (it holds their stems), and its servants have
// ended: nothing else uses them.
void removeServantFilesInFolder()
{
    // A servant killed before its own clean-up left its journal: what it
    // lists goes as every dead run's files go.
    (void)removeDeadRunFilesAgain(".");
    if (pqdebg()(kDebugKeepWorkFiles) != 0) return;
    for (int k = 1; k <= 3; ++k)
        if (used(k)) removeServantVersions(k);
}

}  // namespace

std::string masterEndServants(bool runFailed)
{
    if (mslave().ismaster == 0) return {};
    for (int k = 1; k <= 3; ++k) stopAndReap(k);
    removeServantFilesInFolder();
    // A failed run's directories, with its servants' logs, stay for
    // inspection, held until the process ends; the next run with the
    // Solution file removes them (removeStaleServantDirectories).  So do
    // the start-up logs its servants made in this run's folder and did not
    // take over (one that stopped before its own log did): each holds what
    // its servant met.
    if (runFailed) {
        // A folder that holds nothing (no servant was started in it: the
        // run stopped before, or its first pass was its whole run) has
        // nothing to inspect: it goes, and the lines say so.
        std::vector<std::string> emptied;
        for (int k = 1; k <= 3 && pqdebg()(kDebugKeepWorkFiles) == 0; ++k) {
            SlotState& s = slot(k);
            std::vector<std::string> in;
            if (s.dirFd < 0 || folderAtName(k).at != AtName::same || !namesIn(s.dirFd, in) || !in.empty()) continue;
            if (removeHeldDirectory(s.dirFd, trimmed(names(k).workdir)).result != FolderRemoval::removed) continue;
            closeFd(s.dirFd);
            emptied.push_back(trimmed(names(k).workdir));
        }
        if (!emptied.empty()) noteKeptDirectories();
        std::string text = keptDirectoriesText();
        if (!emptied.empty())
            text += (text.empty() ? "" : "; its ") + foldersText(emptied, "held nothing, and is removed",
                                                                 "held nothing, and are removed");
        const std::string logs = servantStartUpLogsText();
        if (!logs.empty()) text += (text.empty() ? "" : "; its ") + logs;
        return text;
    }
    if (pqdebg()(kDebugKeepWorkFiles) != 0) {
        for (SlotState& s : state().slots) closeFd(s.dirFd);
        return {};
    }
    for (int k = 1; k <= 3; ++k) masterdeleteslaveworkfiles(k);
    return {};
}

// ---- One-line files ----

void isslavejobrunning(int k, bool& running, ErrMsg& /*err*/)
{
    running = existsIn(slot(k).dirFd, names(k).runningfile, kRunningName);
}

void zvisslavejobfinished(int k, bool& finished, ErrMsg& /*err*/)
{
    // Debug switch 143 asks the job service alone.
    if (pqdebg()(kDebugAskJobServiceAlone) != 0) {
        finished = reap(k, 0) && mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)] > 0;
        return;
    }
    finished = existsIn(slot(k).dirFd, names(k).finishedfile, kFinishedName);
}

void writeslaverunningfile(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WriteSlaveRunningFile"};
    IoStatus why;
    bool opened = false;
    if (!writeLineFile(mslave().thisslaverunningfile, "Running", &why, &opened)) {
        sayNotWritten("Running", mslave().thisslaverunningfile, why);
        kTrace.fail(opened ? "E-Could not write Servant Running file" : "E-Could not open Servant Running file", err);
    }
}

namespace {

// Whether this servant's master has ended: its parent is another, or
// nobody holds the servant's directory locked any more (the master holds
// it for its whole life: this tells also where the master ended before
// the servant first asked for its parent).
bool masterHasGone()
{
    const ServantState& s = state();
    if (s.parent != 0 && ::getppid() != s.parent) return true;
    if (s.ownDirFd < 0 || ::flock(s.ownDirFd, LOCK_EX | LOCK_NB) != 0) return false;
    (void)::flock(s.ownDirFd, LOCK_UN);
    return true;
}

// A servant that has finished ends only once its master has taken over its
// versions of the data (its Taken file), so that no moment leaves them
// listed in no journal: its own listed them only while they were staged.
// A master that has gone takes nothing: nobody reads them, and the servant
// removes them (the names are its master's run's own).
void awaitMasterTaking()
{
    const auto& ms = mslave();
    const ServantState& s = state();
    ErrMsg formed;
    const std::string taken = join(ms.thisslaveworkdir, kTakenName, formed);
    for (bool looked = false; !existsIn(s.ownDirFd, taken, kTakenName); looked = true) {
        if (masterHasGone()) return removeOwnVersions(ms.thisslavekmstsl);
        if (!looked) ioPassed(IoOp::Handover);
        std::this_thread::sleep_for(kTakenPoll);
    }
    ioPassed(IoOp::Handover);
}

}  // namespace

void writeslavefinishedfile(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WriteSlaveFinishedFile"};
    {
        // Once its Finished file is there its versions are its master's,
        // which reads them: a signal that ends the servant from then on
        // leaves them (its journal still lists them, so that what a killed
        // servant leaves is proven a run's while no master lists it).
        const CleanupSignalsBlocked settling;
        IoStatus why;
        bool opened = false;
        if (!writeLineFile(mslave().thisslavefinishedfile, "Finished", &why, &opened)) {
            if (!err.isError()) {
                sayNotWritten("Finished", mslave().thisslavefinishedfile, why);
                // Its open, or what came after it: its write, its flush to
                // the disk, its naming.
                kTrace.fail(opened ? "E-Could not write Servant Finished file" : "E-Could not open Servant Finished file",
                            err);
                state().finishedRefused = true;
            }
            return;
        }
        for (const std::string& name : servantVersions(mslave().thisslavekmstsl)) keepAtSignal(name);
    }
    // The one the error exit writes after a refused one tells the master of
    // that error (its Master Stop file holds it).
    say(" [Servant Finished file created %t.]", stamp(), 0);
    if (state().finishedRefused) say(" [That was its second try, after the error above.]", "", 0);
    ioPassed(IoOp::Handover);
    awaitMasterTaking();
}

// ---- Master: starting ----

void setServantLaunch(ServantLaunch launch) { state().launch = std::move(launch); }

std::int64_t servantProcess(int k)
{
    return slot(k).reaped ? 0 : mslave().slaveprocesshandle[static_cast<std::size_t>(k - 1)];
}

std::vector<std::string> servantArguments(int k, const ServantWords& words, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSTSL"};
    std::string program = state().launch.program;
    if (program.empty()) {
        program = blanks(4096);
        int found = 0, relative = 0;
        zvgetprogrampathname(program, found, relative);
        if (found == 0) {
            kTrace.internal("E-Expect to know full path name of program", err);
            return {};
        }
        program = trimmed(program);
    }
    std::vector<std::string> argv{program,
                                  "-servant" + std::to_string(k) + "=" + trimmed(names(k).workdir)};
    if (words.aa) argv.emplace_back("-aa");
    if (words.tr) argv.emplace_back("-tr");
    if (words.nrp) argv.emplace_back("-nrp");
    if (words.m28) argv.emplace_back("-m28");
    for (const std::string& w : words.method) argv.push_back(w);
    for (const std::string& w : state().launch.extraWords) argv.push_back(w);
    return argv;
}

void pqstsl(int k, const ServantWords& words, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSTSL"};
    const std::vector<std::string> argv = servantArguments(k, words, err);
    if (kTrace.failed(err)) return;
    if (pqdebg()(kDebugServantStartTimes) != 0) {
        say(" [Before starting servant to do multi-step calculation %i ,", "", k);
        say("\\n   master started waiting %t.]", stamp(), 0);
    }
    zvsleep(2000, {PauseKind::Fixed, k});
    if (pqdebg()(kDebugServantCommandLine) != 0) {
        std::string line;
        for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
        ErrMsg shown;
        zvto2(" Command for starting servant doing multi-step %t %i is:", "\\n  %t", "calculation", line, k, 0,
              shown);
    }
    auto& ms = mslave();
    const auto slotIndex = static_cast<std::size_t>(k - 1);
    // The slot's servant of an earlier subinterval is gone before its pid
    // is given up for the new one.
    stopAndReap(k);
    // What the servant writes into this folder goes too when a signal
    // stops the master (the servant's own signal removes only what is
    // unfinished).
    // The master's journal is in their folder before the servant can make
    // them, so that a clean-up that finds the servant dead finds the
    // master's take-over there too.
    for (const std::string& name : servantVersions(k)) {
        addSignalCleanupName(name);
        keepRunJournalFor(name);
    }
    // A folder replaced while this run filled it would start the servant
    // on what another put there; one out of reach could tell nothing of it.
    if (stopForFolder(k, kTrace, err)) return;
    std::string reason;
    slot(k).reaped = false;
    slot(k).waitStatus = 0;
    slot(k).taken = false;
    slot(k).startUpLogsBefore = startUpLogsHere();
    slot(k).launched = true;
    slot(k).logAppended = false;
    if (zvlaunchjob(argv, ms.slavethreadhandle[slotIndex], ms.slaveprocesshandle[slotIndex], reason) != 0) {
        say(" \\%\\% Did not launch servant to do multi-step calculation %i.", "", k);
        say("    (%t)", reason, 0);
        return kTrace.fail("E-Unable to launch servant job", err);
    }
    say(" [Servant to do multi-step calculation %i started %t.]", stamp(), k);
    for (int tries = 0; tries < 101; ++tries) {
        // The first pause is the protocol's; the others poll for a servant
        // slow to start.
        zvsleep(2000, {tries == 0 ? PauseKind::Fixed : PauseKind::AwaitRunning, k});
        bool running = false;
        isslavejobrunning(k, running, err);
        if (running) {
            if (pqdebg()(kDebugServantStartTimes) != 0) {
                ErrMsg shown;
                zvto2(" [After starting servant to do multi-step calculation %i ,",
                      "\\n   master stopped waiting %t. (NumReTries=%i.)]", "", stamp(), k, tries, shown);
            }
            return;
        }
        // A servant that has ended without its Running file never will,
        // nor one that has ended its run (its Finished file, and its
        // Master Stop file with the error that stopped it at its start:
        // it waits for this run's word before its process ends); nor can
        // one be seen in a folder out of reach.
        if (reap(k, 0) || existsIn(slot(k).dirFd, names(k).finishedfile, kFinishedName) ||
            existsIn(slot(k).dirFd, names(k).masterstopfile, kMasterStopName) ||
            folderAtName(k).at == AtName::unreached)
            break;
    }
    // Whether it ended by itself, before the master stops it, and the error
    // it reported.
    const bool endedItself = slot(k).reaped;
    std::string reported;
    if (!readFirstLine(slot(k).dirFd, names(k).masterstopfile, kMasterStopName, reported) ||
        !trimmedView(reported).starts_with("E"))
        reported.clear();
    stopAndReap(k);
    if (stopForFolder(k, kTrace, err)) return;
    say("\\n \\%\\% Sorry. It seems that the %t %i", "servant to do multi-step calculation", k);
    if (endedItself) say("    (It ended with %t.)", endText(k), 0);
    if (!reported.empty()) say("    (It stopped with the error \"%t\".)", trimmed(reported), 0);
    say("\\n    did not start running.\\n    %t", "Perhaps the servant met a run-time error:", 0);
    say("    %t", whereServantSaidIt(k), 0);
    kTrace.fail("E-Servant did not start running", err);
}

// ---- Master: watching ----

void pqcssf(int k, ErrMsg& /*err*/)
{
    // Best effort: a servant not told finishes its calculation normally.
    (void)writeLineFile(names(k).stopfile, "slave-stop");
}

void pqaslf(int k, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQASLF"};
    if (mslave().ismaster == 0) return kTrace.internal("E-Non-master should not call this routine", err);
    // The servant's log is complete only once its process has ended (it
    // has written its Master Stop or Finished file, and ends once its
    // versions are taken over).
    takeServantVersions(k);
    (void)reap(k, kReapPolls, PauseKind::AwaitEnd);
    std::string letter = blanks(1);
    int logUnit = 0;
    zvlog(letter, logUnit, err);
    if (kTrace.failed(err)) return;
    if (letter == "n" || logUnit == 0) return;
    // A servant that stopped before it made its own log (a full disk, no
    // inode left) left what it met elsewhere: the lines say where.
    struct stat sb {};
    const std::string log = trimmed(names(k).logfile);
    if (const int look = lookAtLog(k, sb); look != 0 && look != ENOENT) {
        say("\\n \\%\\% The log of the servant doing multi-step calculation %i cannot be read:", "", k);
        say("    %t", "'" + log + "': " + words(look) + ".", 0);
        return;
    }
    if (!S_ISREG(sb.st_mode)) {
        say("\\n \\%\\% The servant doing multi-step calculation %i made no log of its own:", "", k);
        say("    %t", whereServantSaidIt(k), 0);
        return;
    }
    say("Appending servant log from KMSTSL=%i to master log file", "", k);
    say("\\n &&& SERVANT LOG && Begin servant log file for %t %i.\\n", "multi-step calculation number", k);
    zvaptf(logUnit, log, err);
    if (kTrace.failed(err)) return;
    slot(k).logAppended = true;
    say("\\n &&& SERVANT LOG && End of servant log file for %t %i.\\n", "multi-step calculation number", k);
}

namespace {

void sayServantFatal(int k)
{
    say("\\n \\%\\% Servant running KMSTSL=%i has had fatal error\\n%t\\n", "    so must stop.", k);
}

// The first servant that stopped the run with a fatal error: its own
// message, or (`unreportedEnd`) how it ended without one.
void noteFailedServant(int k, std::string message, std::string unreportedEnd)
{
    ServantState& s = state();
    if (s.failedServant != 0) return;
    s.failedServant = k;
    s.servantFailure = std::move(message);
    s.unreportedEnd = std::move(unreportedEnd);
}

// A servant that has stopped (its Master Stop file read, or ended on an
// error of its own): its versions taken over and its log appended
// (pqaslf), its slot idle, and every other running servant told to stop.
void servantStopped(int k, ErrMsg& err)
{
    pqaslf(k, err);
    if (err.isError()) return;
    doing(k) = 0;
    for (int j = 1; j <= 3; ++j) {
        if (doing(j) == 0) continue;
        say("Master telling servant %i to stop ASAP", "", j);
        pqcssf(j, err);
    }
}

// Whether slot k's servant ended with an exit status that the error exit
// of a run gives (1, 2 or 4; a run stopped by SIGTERM, SIGINT or SIGHUP
// ends with 1 too): it stopped on its own, and its log says why.  Killed
// by a signal, or ended with any other status, it did not.
bool endedWithErrorExit(int k)
{
    const std::int32_t status = slot(k).waitStatus;
    if (status < 0 || !WIFEXITED(status)) return false;
    const int code = WEXITSTATUS(status);
    return code == 1 || code == 2 || code == 4;
}

}  // namespace

void pqmsse(std::int32_t /*calculations*/, bool autoAccuracy, MasterStop& stop, bool& accept1, bool& accept2,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQMSSE"};
    if (mslave().ismaster == 0) return kTrace.internal("E-Non-master should not call this routine", err);
    bool fatal = false;
    for (int k = 1; k <= 3; ++k) {
        if (doing(k) == 0) continue;
        // A servant that has finished has settled its versions, and waits
        // for the master to take them over before it ends.
        if (existsIn(slot(k).dirFd, names(k).finishedfile, kFinishedName)) takeServantVersions(k);
        std::string line;
        if (!existsIn(slot(k).dirFd, names(k).masterstopfile, kMasterStopName)) continue;
        stop.stop = true;
        if (!readFirstLine(slot(k).dirFd, names(k).masterstopfile, kMasterStopName, line))
            return kTrace.internal("E-Unable to open Master Stop file", err);
        line = padded(line, 70);
        if (trimmedView(line) == "outrange") {
            say("\\n \\%\\% Servant running KMSTSL=%i has encountered \\n%t", "     Coefficient out of range, so must stop.",
                k);
            if (!fatal) assign(stop.reason, "outrange");
        } else if (line.front() == 'E') {
            sayServantFatal(k);
            fatal = true;
            noteFailedServant(k, trimmed(line), {});
            assign(stop.reason, "fatal");
        } else {
            return kTrace.internal("E-Unexpected word in stop file:  " + trimmed(line), err);
        }
        servantStopped(k, err);
        if (kTrace.failed(err)) return;
    }
    if (fatal) return kTrace.fail("E-Stopping because a servant has stopped with fatal error", err);
    if (!stop.stop) return;
    if (trimmedView(stop.reason) != "outrange")
        return kTrace.internal("E-Unexpected StopReason:" + trimmed(stop.reason), err);
    if (!autoAccuracy) return kTrace.internal("E-Expect AUTAC0 true here", err);
    accept1 = false;
    accept2 = false;
    assign(stop.jumpTo, "8260");
}

bool servantVersionGone(int k, std::string_view name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQUDEX"};
    if (mslave().ismaster == 0 || k < 1 || k > 3 || !used(k)) return false;
    const std::string file = trimmed(name);
    struct stat sb {};
    const RunFolder* folder = file.empty() ? nullptr : folderOfFile(file);
    if (folder == nullptr || ::fstatat(folder->fd, leafName(file).c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT)
        return false;
    // One that had finished its calculation whole met no error of its own.
    if (existsIn(slot(k).dirFd, names(k).finishedfile, kFinishedName))
        say("\\n \\%\\% Servant running KMSTSL=%i had finished, but its results are lost\\n%t\\n", "    so must stop.", k);
    else
        sayServantFatal(k);
    const SlotState& s = slot(k);
    const std::string ended = s.reaped ? " with " + endText(k) : std::string();
    say("    %t", "(It ended" + ended + " before this run took over its versions of", 0);
    say("    %t", "the data, and its version '" + file + "' is gone: removed since as what", 0);
    say("    %t", "a run that has ended left.)", 0);
    noteFailedServant(k, "E-Its version of the data '" + file + "' is gone", {});
    kTrace.fail("E-Stopping because a servant has stopped with fatal error", err);
    return true;
}

void repeatServantFailure()
{
    const ServantState& s = state();
    if (mslave().ismaster == 0 || s.failedServant == 0) return;
    if (s.unreportedEnd.empty()) {
        say("\\n \\%\\% The servant doing multi-step calculation %i stopped the run with the error", "",
            s.failedServant);
        say("    (%t)", s.servantFailure, 0);
    } else {
        say("\\n \\%\\% The servant doing multi-step calculation %i stopped the run with an error", "",
            s.failedServant);
        // A servant that could not write its report could often not write
        // its log either (a file system turned read-only or full): its
        // error is then only on its error output, which is this run's.
        say("    %t", "that it could not report (it ended with " + s.unreportedEnd + "): what it met", 0);
        say("    %t", "is in its log '" + trimmed(names(s.failedServant).logfile) + "', or, where it could not", 0);
        say("    %t", "write there, on this run's error output.", 0);
    }
    std::string letter = blanks(1);
    int logUnit = 0;
    ErrMsg asked;
    zvlog(letter, logUnit, asked);
    if (asked.isError() || letter == "n" || logUnit == 0) return;
    if (slot(s.failedServant).logAppended)
        say("    (Its log, which tells more, is appended to this run's log file.)", "", 0);
    else
        say("    (It made no log of its own:\\n     %t)", whereServantSaidIt(s.failedServant), 0);
}

namespace {

// One poll of the stop files; a stop found is copied to the caller's.
void pollStops(bool autoAccuracy, MasterStop& stop, bool& accept1, bool& accept2, ErrMsg& err)
{
    MasterStop now;
    pqmsse(3, autoAccuracy, now, accept1, accept2, err);
    if (now.stop) {
        stop.stop = true;
        stop.reason = now.reason;
        stop.jumpTo = now.jumpTo;
    }
}

// A servant that ended with an error's exit status before it could write
// its report (its Master Stop file): a read-only or full file system, a
// signal it was sent to stop.  The master stops as for a reported fatal
// error, and says where the servant's own words are.
void servantEndedUnreported(int k, ErrMsg& err)
{
    sayServantFatal(k);
    say("    %t", "(It ended with " + endText(k) + " without writing its report, its Master", 0);
    say("    %t", "Stop file: its log, '" + trimmed(names(k).logfile) + "', says what it met,", 0);
    say("    %t", "or the error output where it could not write its log.)", 0);
    noteFailedServant(k, {}, endText(k));
    servantStopped(k, err);
}

}  // namespace

namespace {

// A servant that had finished its calculation (its Finished file) and then
// ended with an error's exit status or a signal: its results are whole and
// this run's, but what it wrote after them (its log's last lines, which a
// disk turned read-only or full refused) may be missing.  A warning, since
// the run goes on to its end with them.
void warnOfAnEndAfterFinishing(int k)
{
    const SlotState& s = slot(k);
    if (!s.reaped || (s.waitStatus >= 0 && WIFEXITED(s.waitStatus) && WEXITSTATUS(s.waitStatus) == 0)) return;
    // Stopped by this run, which has said why; or its versions gone (a
    // servant killed before this run took them over, and another run's
    // clean-up since), which this run says where it reads them: its results
    // are not whole.
    if (s.stoppedForTaken || !versionsThere(k)) return;
    say("\\n \\%\\%WARNING. The servant doing multi-step calculation %i ended with %t", endText(k), k);
    say("    %t", "after it had finished: its results are whole, but its log may lack its last", 0);
    say("    %t", "lines (its error output, which is this run's, says why).", 0);
    zvwrnAdd(1);
}

}  // namespace

void pqmwsf(std::int32_t n, bool autoAccuracy, bool reportTime, MasterStop& stop, bool& accept1, bool& accept2,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQMWSF"};
    for (int k = 1; k <= n && k <= 3; ++k) {
        if (doing(k) == 0) continue;
        int withoutRunning = 0;
        bool waited = false;
        std::int32_t y = 0, d = 0, s = 0;
        for (;;) {
            pollStops(autoAccuracy, stop, accept1, accept2, err);
            if (kTrace.failed(err)) return;
            if (doing(k) == 0) break;
            bool finished = false;
            zvisslavejobfinished(k, finished, err);
            if (finished) {
                // An "outrange" written just before the Finished file
                // would otherwise be lost, and the redo become a failure.
                pollStops(autoAccuracy, stop, accept1, accept2, err);
                if (kTrace.failed(err)) return;
                break;
            }
            if (!waited) {
                waited = true;
                say(" [Waiting for multi-step calculation %i to finish.]", "", k);
                say(" [Started waiting %t ]", stamp(), 0);
                if (reportTime) zvielaps(y, d, s, err);
            }
            if (hasEnded(k)) {
                // It may have finished in the moment between the tests.
                zvisslavejobfinished(k, finished, err);
                pollStops(autoAccuracy, stop, accept1, accept2, err);
                if (kTrace.failed(err)) return;
                if (doing(k) == 0 || finished) break;
                if (endedWithErrorExit(k)) {
                    servantEndedUnreported(k, err);
                    if (kTrace.failed(err)) return;
                    return kTrace.fail("E-Stopping because a servant has stopped with fatal error", err);
                }
                say("\\n \\%\\% Sorry, it seems that the servant running %t %i", "multi-step calculation", k);
                say("    ended with %t", endText(k), 0);
                if (killedFromOutside(k)) {
                    // No fault of the program's: the exit code still says
                    // that a servant did not finish, without the banner.
                    say("    has terminated abnormally.\\n    %t",
                        "It was ended from outside (another process, or the system short of memory):", 0);
                    say("    %t", whereServantSaidIt(k), 0);
                    zvbas1().zvinternalerroroccurred = true;
                    return kTrace.fail("E-Servant job has terminated abnormally", err);
                }
                say("    has terminated abnormally.\\n    %t", "Perhaps the servant met a run-time error:", 0);
                say("    %t", whereServantSaidIt(k), 0);
                return kTrace.internal("E-Servant job has terminated abnormally", err);
            }
            bool running = false;
            isslavejobrunning(k, running, err);
            // Neither its Running nor its Finished file can be seen in a
            // folder out of reach: no wait there ends.
            if (!running && folderAtName(k).at == AtName::unreached && stopForFolder(k, kTrace, err)) return;
            if (!running && ++withoutRunning >= 11) {
                say("\\n \\%\\% Sorry, it seems that the servant to run KMSTSL=%i %t", "did not", k);
                say("    actually run.\\n    %t", "Perhaps the servant met a run-time error:", 0);
                say("    %t", whereServantSaidIt(k), 0);
                return kTrace.internal("E-Servant job did not actually run", err);
            }
            zvsleep(1000, {PauseKind::AwaitServant, k});
        }
        if (doing(k) != 0) {
            doing(k) = 0;
            if (!waited) {
                say(" [Servant doing multi-step calculation %i has already %t.]", "finished", k);
            } else {
                say(" [Waiting finished %t ]", stamp(), 0);
                if (reportTime) {
                    ErrMsg shown;
                    zvrelaps(" Elapsed time for this wait is:", " ", " ", " ", y, d, s, shown);
                }
            }
            pqaslf(k, err);
            if (kTrace.failed(err)) return;
            warnOfAnEndAfterFinishing(k);
        }
    }
}

void masterStopServantsForRedo(std::int32_t n, bool autoAccuracy, MasterStop& stop, bool& accept1, bool& accept2,
                               ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQMWSF"};
    say(" [Master about to redo subint. Waiting for servants to finish.]", "", 0);
    for (int k = 1; k <= 3; ++k) {
        if (doing(k) == 0) continue;
        say(" [Master telling servant doing multi-step calculation %i %t.", "to stop ASAP", k);
        pqcssf(k, err);
    }
    pqmwsf(n, autoAccuracy, true, stop, accept1, accept2, err);
    (void)kTrace.failed(err);
}

// ---- Servant side ----

void becomeServant(std::int32_t k, std::string_view workDir, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"BecomeServant"};
    auto& ms = mslave();
    ms.isslave = 1;
    ms.thisslavekmstsl = k;
    assign(ms.thisslaveworkdir, trimmedView(workDir));
    const std::string dir = trimmed(workDir);
    ServantState& s = state();
    closeFd(s.ownDirFd);
    s.ownDirFd = openDirectory(dir);
    std::string why;
    int code = s.ownDirFd < 0 ? errno : 0;
    if (s.ownDirFd < 0)
        why = code == ELOOP || code == ENOTDIR ? std::string("it is not a directory")
                                               : "it cannot be opened (" + words(code) + ")";
    if (s.ownDirFd < 0 || !directoryFit(s.ownDirFd, false, why, code)) {
        reportUnusableDirectory(dir, why, adviceFor(code, false));
        return kTrace.fail("E-Cannot use servant directory", err);
    }
    // Every file it names in its folder is in the directory checked.
    (void)holdFolderAs(dir, s.ownDirFd);
    // Its own folder is its master's to remove: no journal there.  What it
    // makes elsewhere (its start-up log, its temporaries and data versions
    // in its master's folder) its journals list, from its start on, so that
    // what a killed servant leaves there is proven a dead run's.
    keepNoJournalIn(dir);
    keepJournalsAsServant();
    s.parent = ::getppid();
    // Its master removes the directory, or the next run of its master's
    // Solution file when the master has stopped too.
    setSignalStopNote("; its folder '" + dir +
                      "' stays for inspection until its master removes it, or else the next run with its "
                      "master's Solution file; its other unfinished files are deleted.");
    slaveshortnames(err);
    if (kTrace.failed(err)) return;
    blocks::ServantFileNames n;
    formNames(dir, n, err);
    if (kTrace.failed(err)) return;
    ms.thisslavecmffile = n.cmffile;
    ms.thisslavexsfile = n.xsfile;
    ms.thisslavextfile = n.xtfile;
    ms.thisslavesetinfofile = n.setinfofile;
    ms.thisslaveslcinfofile = n.slcinfofile;
    ms.thisslavejobinfofile = n.jobinfofile;
    ms.thisslavelogfile = n.logfile;
    ms.thisslaveoutputfile = n.outputfile;
    ms.thisslavestopfile = n.stopfile;
    ms.thisslavemasterstopfile = n.masterstopfile;
    ms.thisslavefinishedfile = n.finishedfile;
    ms.thisslaverunningfile = n.runningfile;
    ms.thisslaveswkfile = n.swkfile;
    ms.thisslavepwkfile = n.pwkfile;
    ms.thisslavesbtfile = n.sbtfile;
    ms.thisslaveiwkfile = n.iwkfile;
    ms.thisslaveensfile = n.ensfile;
    ms.thisslavepnsfile = n.pnsfile;
    ms.thisslavepqmnzworkfile = join(dir, kNonzeroWorkName, err);
    if (kTrace.failed(err)) return;
    writeslaverunningfile(err);
    if (kTrace.failed(err)) return;
    say(" [Servant Running file created %t.]", stamp(), 0);
    auto& b = zvbas1();
    assign(b.cmdfil, trimmedView(ms.thisslavecmffile));
    b.cmfcml = true;
    zvsrec(0);
}

void pqslst(bool& stop, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSLST"};
    stop = false;
    const auto& ms = mslave();
    if (ms.isslave == 0) return kTrace.internal("E-Non-servant should not call this routine", err);
    const ServantState& s = state();
    if (existsIn(s.ownDirFd, ms.thisslavestopfile, kStopName)) {
        stop = true;
        if (const int in = directoryOf(s.ownDirFd, ms.thisslavestopfile); in >= 0)
            (void)::unlinkat(in, std::string(kStopName).c_str(), 0);
        say(" [Servant running KMSTSL=%i has been told to stop by %t", "the master program.]", ms.thisslavekmstsl);
        return;
    }
    // A servant whose master has gone would compute for nobody.
    if (masterHasGone()) {
        stop = true;
        say(" [Servant running KMSTSL=%i stops since %t", "its master program has ended.]", ms.thisslavekmstsl);
    }
}

void pqcmsf(std::string_view reason, const ErrMsg& message, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCMSF"};
    std::string line;
    if (reason == "fatal") line = std::string(message.text());
    else if (reason == "outrange") line = "outrange";
    else return kTrace.internal("E-Unexpected StopReason: " + std::string(reason), err);
    // A Master Stop file that cannot be made is not reported: the master
    // learns from the Finished file that this servant ended.
    (void)writeLineFile(mslave().thisslavemasterstopfile, line);
}

void finishExchangeFile(int unit, const std::string& name, bool headerArray, const RoutineTrace& trace, ErrMsg& err)
{
    if (err.isError()) {
        ErrMsg closing;
        clseq(unit, "delete", closing);
    } else {
        if (headerArray) {
            harray::clnwhf(unit, "keep", err);
        } else {
            clseq(unit, "keep", err);
        }
        IoStatus io;
        if (!trace.failed(err) && !commitStagedFile(name, io)) {
            reportStagedRenameFailure(name, io, err);
            trace.trace();
        }
    }
    ErrMsg freeing;
    zvunit("end", unit, freeing);
}

}  // namespace multistep
