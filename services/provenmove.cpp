// The one way a run removes or renames a file another run left
// (removeProvenFile, renameProvenFile), and a file it listed and now
// removes itself (removeOwnListedFile): the file is moved aside, without
// replacing anything, to a name of this run's own that its journal lists
// first; it decides there, under the file's own lock and through a
// descriptor of its own, whether that is still the very file listed, and
// puts back anything that is not.  It also says why a removal or a rename
// did not happen (whyNot).

#include "services/leftovers.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/iofault.hpp"
#include "services/leftovers_detail.hpp"
#include "services/linewriter.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"

namespace services {

using namespace leftovers_detail;

namespace {

// The name a removal moves a file aside to: a name of this run's own,
// which nothing of another run or of the user's has (the process number
// makes it so among the runs of one PID namespace; a name taken anyway is
// passed over, since the move never replaces).
constexpr std::string_view kAsidePrefix = "zvdel";
constexpr std::string_view kServantAsidePrefix = "servant-zvdel";

std::string nextAsideName(int dirFd, AsideProof proof)
{
    static unsigned long long counter = 0;
    const std::string_view prefix = proof == AsideProof::journal ? kAsidePrefix : kServantAsidePrefix;
    for (;;) {
        std::string name = std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        struct stat sb {};
        if (::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return name;
    }
}

// Whether the file of the name is the one listed (its inode and time of
// making on the device `listed` gives: the one its journal is on), and
// its descriptor then (read-only, not through a final link).
int openIfListed(int dirFd, const std::string& name, const JournalEntry& listed, struct stat& sb, Removal& why,
                 int& code)
{
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        code = errno;
        // Gone, or a symbolic link (ELOOP) or another kind of file now.
        why = code == ENOENT || code == ELOOP || code == ENXIO ? Removal::changed : Removal::failed;
        return -1;
    }
    JournalEntry id;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || !descriptorIdentity(fd, id) ||
        !sameFileInFolder(listed, id, listed.dev)) {
        (void)::close(fd);
        why = Removal::changed;
        return -1;
    }
    return fd;
}

}  // namespace

bool removeOwnListedFile(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    Journal* j = folder == nullptr ? nullptr : keptJournal(*folder);
    const std::string leaf = leafName(path);
    if (j == nullptr || j->listed.count(leaf) == 0) return false;
    const JournalEntry listed = j->listed.at(leaf).id;
    const std::string given = folderText(path);
    const std::string shown = heldFolder(".") == folder ? std::string() : folderShownName(*folder, given);
    if (removeProvenFile(folder->fd, given, shown, leaf, listed, AsideProof::journal).what != Removal::removed)
        return false;
    (void)unjournalRunFile(path);
    return true;
}

std::string leftovers_detail::whyNot(const std::string& what, const RemovalOutcome& out,
                                     const std::function<std::string(const std::string&)>& shown, std::string_view done)
{
    const std::string cannot = what + " cannot be " + std::string(done);
    switch (out.what) {
    case Removal::removed:
    case Removal::changed: return {};
    case Removal::held: return what + " is in use by another process";
    case Removal::notOurs: return what + " is another user's";
    case Removal::failed: return cannot + " (" + systemText(out.code) + ")";
    case Removal::unrecorded: return cannot + " safely (this run cannot keep a journal of its own there)";
    case Removal::asideTaken:
        return cannot + " now (the name '" + shown(out.aside) + "' it was to be moved aside to was taken meanwhile)";
    case Removal::unsafe:
        return cannot + " safely (the file system cannot rename a file without the risk of replacing another)";
    case Removal::changedByMove:
        return what + " was another file once this run had moved it aside to check it (a file system that copies a "
                      "file as it renames it, as an overlay does, gives it another identity), so it is left as it is";
    case Removal::targetChanged: return what + " holds another file than when its renames began";
    case Removal::claimed: return what + " is listed by a run that is still running";
    }
    return {};
}

bool looksSetAside(std::string_view name)
{
    return name.size() > kAsidePrefix.size() && name.substr(0, kAsidePrefix.size()) == kAsidePrefix &&
           isRunTail(name.substr(kAsidePrefix.size()));
}

namespace {

// removeProvenFile's way, for a file to remove (`renameTo` null) or to give
// a name in the folder (over what stands there): moved aside, checked
// there, then unlinked or renamed; anything else goes back.
// Gives the file at `from` the name `to` only while `to` holds `atTo` (ino
// 0: nothing there): without replacing where nothing is to be there;
// otherwise the two names exchanged and what came from `to` checked to be
// `atTo` (then unlinked: the set's new file replaces it) or exchanged back;
// where the file system cannot exchange, checked right before a rename
// over it.  0, ESTALE where `to` held another file, or the system's error.
int giveProvenName(int dirFd, const std::string& from, const std::string& to, const JournalEntry& atTo)
{
    if (atTo.ino == 0) {
        const int code = renameNoReplace(dirFd, from, to);
        if (cannotRenameWithoutReplacing(code)) {
            // No rename without replacing here: the name is checked empty
            // right before the rename over it.
            struct stat there {};
            if (::fstatat(dirFd, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return ESTALE;
            return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
        }
        return code == EEXIST ? ESTALE : code;
    }
    JournalEntry now;
    if (!leafIdentity(dirFd, to, now) || !sameFileInFolder(atTo, now, atTo.dev)) return ESTALE;
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_EXCHANGE) != 0) {
        const int code = errno;
        // No exchange here, or the call refused (a filter's EPERM; a real
        // permission fault fails the plain rename as well).
        if (code != EINVAL && code != ENOSYS && code != ENOTSUP && code != EPERM) return code;
        return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
    }
    // The fault seam's hold: the earlier file at `from`, not yet removed.
    ioPassed(IoOp::Exchange);
    if (leafIdentity(dirFd, from, now) && sameFileInFolder(atTo, now, atTo.dev)) {
        (void)::unlinkat(dirFd, from.c_str(), 0);
        return 0;
    }
    (void)::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_EXCHANGE);
    return ESTALE;
}

// giveProvenName, with the earlier file an exchange brings out of `to`
// listed first in this run's journal under the name it comes to, `from`
// (the line on the disk): a run killed right after the exchange leaves
// that file at a name the next run in the folder proves and removes, and
// one killed before it leaves the new file there, which its aside line
// before still proves (where no line can be written the exchange is made
// all the same: only such a kill would leave the earlier file unproven).
// The name leaves the list again where the file there is gone or is the
// new file again.
int giveListedName(int dirFd, const std::string& folder, const std::string& from, const std::string& to,
                   const JournalEntry& atTo, AsideProof proof)
{
    const bool exchanges = atTo.ino != 0 && proof == AsideProof::journal && listAside(dirFd, folder, from, atTo, true);
    const int done = giveProvenName(dirFd, from, to, atTo);
    JournalEntry there;
    if (exchanges && (!leafIdentity(dirFd, from, there) || !sameFileInFolder(atTo, there, atTo.dev)))
        unlistAside(dirFd, from);
    return done;
}

}  // namespace

RemovalOutcome leftovers_detail::moveProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                                const std::string& name, const JournalEntry& listed, AsideProof proof,
                                                int heldFd, const std::string* renameTo, const JournalEntry& atTo,
                                                const std::function<bool()>& claimedLive)
{
    RemovalOutcome out;
    struct stat sb {};
    int own = -1;
    if (heldFd < 0) {
        own = openIfListed(dirFd, name, listed, sb, out.what, out.code);
        if (own < 0) return out;
    } else if (::fstat(heldFd, &sb) != 0) {
        out.code = errno;
        out.what = Removal::failed;
        return out;
    }
    const OwnedFd ownHeld{own};
    if (sb.st_uid != ::geteuid()) {
        out.what = Removal::notOurs;
        return out;
    }
    const std::string aside = nextAsideName(dirFd, proof);
    if (proof == AsideProof::journal && !listAside(dirFd, folder, aside, listed, renameTo != nullptr)) {
        out.what = Removal::unrecorded;
        return out;
    }
    const auto line = [&](const std::string& n) { return (std::filesystem::path(shown) / n).string(); };
    // The fault seam's hold (and its faults) come before the file is
    // locked: a run that takes it over while this one is held there has
    // listed it by the time this one asks.
    const int fault = ioFault(IoOp::Unlink);
    if (fault == 0) {
        // Held through a descriptor of our own from here on: no other
        // process uses the file, and none can lock it until it is gone or
        // back.  What live runs list is asked only then: a run that took it
        // over before has listed it, and one that takes it over after
        // waits for the lock and finds it gone.
        Removal kept = Removal::removed;
        if (own >= 0 && ::flock(own, LOCK_EX | LOCK_NB) != 0) kept = Removal::held;
        else if (claimedLive && claimedLive()) kept = Removal::claimed;
        if (kept != Removal::removed) {
            if (proof == AsideProof::journal) unlistAside(dirFd, aside);
            out.what = kept;
            return out;
        }
    }
    // A signal ends the run once the file is gone or back at its name.
    const CleanupSignalsBlocked wait;
    if (const int code = fault != 0 ? fault : renameNoReplace(dirFd, name, aside); code != 0) {
        if (proof == AsideProof::journal) unlistAside(dirFd, aside);
        // A file system that cannot rename without replacing (NFS, 9p,
        // FUSE servers without it, or the call refused): the check and the
        // unlink (or the rename) are made at the name itself, under the
        // file's own lock, which this run holds, while the name leads to
        // the very file it holds open and checked.
        if (fault == 0 && cannotRenameWithoutReplacing(code)) {
            struct stat now {};
            if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != sb.st_dev ||
                now.st_ino != sb.st_ino) {
                out.what = Removal::changed;
                return out;
            }
            const int done = renameTo == nullptr ? (::unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno)
                                                 : giveListedName(dirFd, folder, name, *renameTo, atTo, proof);
            out.code = done;
            out.what = done == 0 ? Removal::removed : done == ESTALE ? Removal::targetChanged : Removal::failed;
            return out;
        }
        out.code = code;
        // EEXIST: the aside name's, taken since it was chosen.
        out.what = code == ENOENT                          ? Removal::changed
                   : cannotRenameWithoutReplacing(code) ? Removal::unsafe
                   : code == EEXIST                        ? Removal::asideTaken
                                                           : Removal::failed;
        if (code == EEXIST) out.aside = aside;
        return out;
    }
    // What was moved: the file listed, or one put at the name since it was
    // checked (which goes back).  A file that the move itself changed (a
    // file system that copies a file as it renames it, as an overlay copies
    // a lower layer's file up) is not the one checked either, and goes back
    // too: said as such.
    struct stat moved {};
    Removal seen = Removal::changed;
    int ignored = 0;
    const int at = openIfListed(dirFd, aside, listed, moved, seen, ignored);
    const bool listedFile = at >= 0 && moved.st_dev == sb.st_dev && moved.st_ino == sb.st_ino;
    if (at >= 0) (void)::close(at);
    int code = 0;
    if (listedFile) {
        const int done = renameTo == nullptr ? (::unlinkat(dirFd, aside.c_str(), 0) == 0 ? 0 : errno)
                                             : giveListedName(dirFd, folder, aside, *renameTo, atTo, proof);
        if (done == 0) {
            if (proof == AsideProof::journal) unlistAside(dirFd, aside);
            out.what = Removal::removed;
            return out;
        }
        code = done;
        out.what = done == ESTALE ? Removal::targetChanged : Removal::failed;
        out.code = code;
    } else {
        // The file checked, changed by its own move (the descriptor held
        // since the check now shows the file at the aside name), or one put
        // at the name since (a swap: the descriptor's file is elsewhere).
        JournalEntry held;
        JournalEntry there;
        const int checked = own >= 0 ? own : heldFd;
        if (descriptorIdentity(checked, held) && leafIdentity(dirFd, aside, there) && held == there)
            out.what = Removal::changedByMove;
    }
    const int back = renameNoReplace(dirFd, aside, name);
    if (proof == AsideProof::journal) unlistAside(dirFd, aside);
    if (back != 0) {
        const std::string which = listedFile ? "it is the file a run that has ended left, and it cannot be " +
                                                   std::string(renameTo == nullptr ? "removed" : "given its name")
                                             : "it is not the file a run that has ended left";
        const std::string after = back == EEXIST ? "another file has taken its name meanwhile"
                                                 : "it cannot be moved back (" + systemText(back) + ")";
        zvtowe("t", 0, "x", " (This run moved the file '" + line(name) + "' aside to '" + line(aside) +
                                "' to check it: " + which + ", and " + after + ", so it is left as '" + line(aside) +
                                "'.)");
    }
    return out;
}

RemovalOutcome removeProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                const std::string& name, const JournalEntry& listed, AsideProof proof, int heldFd)
{
    return moveProvenFile(dirFd, folder, shown, name, listed, proof, heldFd, nullptr, {}, {});
}

RemovalOutcome renameProvenFile(int dirFd, const std::string& folder, const std::string& shown,
                                const std::string& name, const std::string& to, const JournalEntry& listed,
                                const JournalEntry& atTo)
{
    return moveProvenFile(dirFd, folder, shown, name, listed, AsideProof::journal, -1, &to, atTo, {});
}

}  // namespace services
