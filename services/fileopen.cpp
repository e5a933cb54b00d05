#include "services/fileopen.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "services/convert.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/leftovers.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace services {
namespace {

enum class Status { Old, Wro, New, Nwk, Bad };
enum class Form { Header, Unformatted, Formatted, Print, Bad };

Status decodeStatus(std::string_view s)
{
    const std::string t = lowerAscii(trimmedView(s));
    if (t == "old") return Status::Old;
    if (t == "wro") return Status::Wro;
    if (t == "new") return Status::New;
    if (t == "nwk") return Status::Nwk;
    return Status::Bad;
}

Form decodeForm(std::string_view s)
{
    const std::string t = lowerAscii(trimmedView(s));
    if (t == "header") return Form::Header;
    if (t == "unformatted") return Form::Unformatted;
    if (t == "formatted") return Form::Formatted;
    if (t == "print") return Form::Print;
    return Form::Bad;
}

[[nodiscard]] bool isNew(Status s) { return s == Status::New || s == Status::Nwk; }

Oseq& oseqBlock()
{
    static Oseq o;
    return o;
}

Zvcvnm& zvcvnmBlock()
{
    static Zvcvnm z;
    return z;
}

CreationRecordReader& creationReader()
{
    static CreationRecordReader r;
    return r;
}

const bool kRegistered = registerReset([] {
    oseqBlock() = Oseq{};
    zvcvnmBlock() = Zvcvnm{};
});

// Runs its action when the scope ends, on every return.
template <class F>
struct AtExit {
    F action;
    ~AtExit() { action(); }
};
// Spelled out for compilers without deduction from aggregate initialisers.
template <class F>
AtExit(F) -> AtExit<F>;

// What stands at the name, as a leaf of its folder held (not through a
// final link where `follow` is false): 0, or the system's error.
[[nodiscard]] int statAtName(const std::string& path, bool follow, struct stat& sb)
{
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr) return errno != 0 ? errno : ENOENT;
    const std::string leaf = leafName(path);
    return ::fstatat(folder->fd, leaf.empty() ? "." : leaf.c_str(), &sb, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

// Existence by name.  False with inquiryFailed when the system cannot tell.
[[nodiscard]] bool existsByName(const std::string& path, bool& inquiryFailed, int& status)
{
    inquiryFailed = false;
    struct stat sb {};
    // A result file still being written exists under its temporary name.
    const int code = statAtName(stagedDiskName(path), true, sb);
    if (code == 0) return true;
    if (code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG) return false;
    inquiryFailed = true;
    status = code;
    return false;
}

// A look-up of the name the system could not answer (no descriptor left
// to reach its folder, say): its words go with the report.
void recordInquiryFailure(int status)
{
    oseqBlock().iostat = status;
    oseqBlock().iostatKnown = 1;
    oseqBlock().inquiryFailed = 1;
    assign(zvbas1().iomsgstring, std::strerror(status));
}

void recordIoFailure(const IoStatus& st)
{
    oseqBlock().iostat = st.code;
    oseqBlock().iostatKnown = 1;
    assign(zvbas1().iomsgstring, st.message);
}

[[nodiscard]] bool openOnUnit(int unit, const std::string& path, FileAccess access, FileForm form,
                FileStatus status, FileAction action, std::int64_t recl, IoStatus& st,
                bool keptInPlace = false)
{
    OpenRequest request;
    request.keptInPlace = keptInPlace;
    request.path = path;
    request.access = access;
    request.form = form;
    request.status = status;
    request.action = action;
    request.recl = recl;
    return openUnit(unit, request, st);
}

// Whether a symbolic link stands at the name, whatever it leads to (or
// nowhere).
[[nodiscard]] bool linkAtName(const std::string& path)
{
    struct stat sb {};
    return statAtName(path, false, sb) == 0 && S_ISLNK(sb.st_mode);
}

// The symbolic link at the name removed itself (never what it leads to),
// in the proven way: moved aside, found there to be the link seen, and
// unlinked; anything else put at the name meanwhile stays.  0 (the name
// leads to nothing now), or the error (EEXIST: another file is there).
[[nodiscard]] int removeLinkAtName(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr) return errno != 0 ? errno : ENOENT;
    const std::string leaf = leafName(path);
    struct statx sx {};
    if (statxOf(folder->fd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, sx) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(sx.stx_mode)) return EEXIST;
    const FileId seen = fileIdOf(sx);
    const CleanupSignalsBlocked waiting;
    const AsideOutcome out = removeFileThroughAside(folder->fd, leaf, seen);
    switch (out.step) {
    case AsideStep::removed: return 0;
    case AsideStep::notTheFile: return EEXIST;
    case AsideStep::notRemoved:
    case AsideStep::cannotTell: return out.code;
    case AsideStep::notMoved: return out.code == ENOENT ? 0 : out.code;
    }
    return EIO;
}

// Another user's claim on what stands at the name (a file of another
// user's, or one another user's run's journal lists): whose it is, in the
// words of the lines; empty where it is this user's to delete.  Two users
// who share a folder (a group's, or a sticky one as /tmp) never delete
// each other's logs and work files.
std::string anotherUsersClaim(const std::string& path)
{
    const RunFolder* folder = folderOfFile(path);
    const std::string leaf = leafName(path);
    struct stat sb {};
    if (folder == nullptr || leaf.empty() || ::fstatat(folder->fd, leaf.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (sb.st_uid != ::geteuid()) return "it belongs to " + userText(sb.st_uid);
    std::string journal;
    unsigned owner = 0;
    if (S_ISREG(sb.st_mode) && listedByAnotherUser(*folder, leaf, journal, owner))
        return "the journal '" + journal + "' of a run of " + userText(owner) + " lists it";
    return {};
}

// Deletes the existing file of the name for a new one: it is opened as an
// existing file and closed with delete, and is then gone.  A symbolic link
// there is removed itself, never opened, whether what it leads to exists
// or not: that is never the run's to touch.  The run says so.  False, with
// the status of the step that failed, when the file stays; err holds only
// a failure of the output.  Another user's file stays, untouched
// (kAnotherUsersFile, and `whose` says whose it is).
[[nodiscard]] bool deleteExistingForNew(int unit, const std::string& path, FileAccess access, FileForm form,
                                        std::int64_t recl, std::string_view shownName, IoStatus& io, ErrMsg& err,
                                        std::string* whose = nullptr)
{
    if (std::string claim = anotherUsersClaim(path); !claim.empty()) {
        // Said as the log's refusal says it, in one sentence that the
        // open's line puts in brackets.
        io = ioStatusOf(kAnotherUsersFile);
        io.message = "It is another user's file: " + claim + "; this run does not delete it";
        if (whose != nullptr) *whose = std::move(claim);
        return false;
    }
    bool inquiryAgain = false;
    int inqStatus = 0;
    const bool link = linkAtName(path);
    bool removed = false;
    if (link) {
        const int code = removeLinkAtName(path);
        removed = code == 0;
        if (!removed) io = ioStatusFromErrno(code);
    } else {
        removed = openOnUnit(unit, path, access, form, FileStatus::Old, FileAction::Read, recl, io) &&
                  closeUnit(unit, false, io) && !existsByName(path, inquiryAgain, inqStatus) && !inquiryAgain;
    }
    if (!removed) {
        if (unitFile(unit) != nullptr) {
            IoStatus ignored;
            (void)closeUnit(unit, true, ignored);
        }
        if (io.ok()) io = ioStatusFromErrno(inquiryAgain ? inqStatus : EEXIST);
        return false;
    }
    zvto1(R"(\n  (Existing file \b'%s'\b has been deleted.))", trimmedView(shownName), 0, err);
    if (link && !err.isError()) zvto("  (It was a symbolic link: what it led to is left as it was.)", err);
    return true;
}

// The lines shared by several failure explanations.
void explainOwnedOrReadOnly(ErrMsg& err)
{
    zvto1(R"( Alternatively, perhaps the file is owned by another \n%s.)", "  user, or is read only", 0, err);
}

void explainGeneral(ErrMsg& err)
{
    zvto2(" This may be because this file does not exist, or",
          R"(\n  because this is not a legal file name,\n%s\n%s)",
          "  or an existing version of this file may be in use",
          "  in another application. [If so, you will need to", 0, 0, err);
    if (err.isError()) return;
    zvto1(R"(  close the file in that application before\n%s])", "  proceeding here.", 0, err);
    if (err.isError()) return;
    explainOwnedOrReadOnly(err);
}

// The lines of a file that may be in use by another process.
void explainInUse(ErrMsg& err)
{
    zvto1(" It seems that the file may be in use in %s.", "another application", 0, err);
    if (!err.isError())
        zvto1(R"( [If so, you will need to close the file in \n%s.])", "  that application before proceeding here",
              0, err);
}

// The advice of a refused open, as its error tells it (openAdvice).
// `direct`: the direct-access open's general lines.
void explainAdvice(OpenAdvice advice, bool making, bool direct, ErrMsg& err)
{
    switch (advice) {
    case OpenAdvice::general:
        if (!direct) return explainGeneral(err);
        zvto2(R"(\n This may be because this file does not exist, or)",
              R"(\n  because this is not a legal file name, or\n%s)", "   for one of several other reasons.", "", 0, 0,
              err);
        return;
    case OpenAdvice::none: return;
    case OpenAdvice::notThere: return zvto("  It seems that the file does not exist.", err);
    case OpenAdvice::noFolder: return zvto("  It seems that the folder it is to be made in does not exist.", err);
    case OpenAdvice::notALegalName: return zvto("  It seems that this is not a legal file name.", err);
    case OpenAdvice::inUse: return explainInUse(err);
    case OpenAdvice::notPermitted:
        if (making) return zvto(" Perhaps writing is not permitted in this directory.", err);
        return zvto1(R"( Perhaps the file is owned by another \n%s.)", "  user, or is read only", 0, err);
    }
}

// The error of the last sequential open (0: the system gave none).
[[nodiscard]] int lastOpenError() { return oseqBlock().iostatKnown != 0 ? oseqBlock().iostat : 0; }

// The explanation of a failed general open; false when an error ended it.
[[nodiscard]] bool explainFailure(std::string_view name, Status status, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPSFPN"};
    const int reason = oseqBlock().omess;
    const OpenAdvice advice = openAdvice(lastOpenError(), isNew(status));
    if (isNew(status)) {
        zvto1(R"(\n \%\% UNABLE TO CREATE NEW FILE \b'%t'.)", name, 0, err);
        if (err.isError()) return false;
        if (reason == 2 && (advice == OpenAdvice::general || advice == OpenAdvice::inUse)) {
            zvto2(" It seems that the file already exists but cannot %s.",
                  R"( Maybe the existing version of this file is\n%s)", "be deleted",
                  "   in use in another application.", 0, 0, err);
            if (!err.isError())
                zvto1(R"( [If so, you will need to close the file in \n%s.])",
                      "  that application before proceeding here", 0, err);
            if (!err.isError()) explainOwnedOrReadOnly(err);
        } else if (reason == 2 && advice == OpenAdvice::notPermitted) {
            zvto1(" It seems that the file already exists but cannot %s.", "be deleted", 0, err);
            if (!err.isError()) explainAdvice(OpenAdvice::notPermitted, false, false, err);
        } else if (reason == 2) {
            // The system refused the deletion for a reason of its own (no
            // descriptor left, a sick disk): its words follow.
            zvto(" The existing file of that name could not be deleted:", err);
        } else if (reason == 3) {
            zvto1(R"( Unable to write to new file \n%s)", name, 0, err);
            if (!err.isError() && (advice == OpenAdvice::general || advice == OpenAdvice::inUse ||
                                   advice == OpenAdvice::notPermitted))
                zvto1(R"( Is this file open in another application or\n%s)",
                      " is writing not permitted in this directory?", 0, err);
        } else if (reason == 5) {
            // Another user's file at the name: whose it is.
            zvto1(R"( It is another user's file: \b%t.)", trimmedView(zvbas1().iomsgstring), 0, err);
            if (!err.isError())
                zvto(" This run does not delete another user's file: remove it as that user, or choose another "
                     "name for this run's file.",
                     err);
        } else if (reason == 0) {
            explainAdvice(advice, true, false, err);
        } else {
            kTrace.internal("E-Expect OMESS=0. new/nwk cases", err);
            return false;
        }
    } else {
        // The file that failed: a staged result is read back under its
        // temporary name.
        const std::string given(trimmedView(name));
        const std::string disk = stagedDiskName(given);
        const bool temporary = !disk.empty() && disk != given;
        zvto1(R"(\n \%\% UNABLE TO OPEN EXISTING FILE \b'%t'.)", temporary ? std::string_view(disk) : name, 0, err);
        if (!err.isError() && temporary)
            zvto1(R"(  (This run's new '%t',\n   under that name until the run ends.))", given, 0, err);
        if (err.isError()) return false;
        if (reason == 1 && (advice == OpenAdvice::general || advice == OpenAdvice::inUse)) {
            explainInUse(err);
            if (!err.isError()) explainOwnedOrReadOnly(err);
        } else if (reason == 1) {
            explainAdvice(advice, false, false, err);
        } else if (reason == 4) {
            zvto("  It seems that the file does not exist.", err);
        } else if (reason == 21) {
            zvto2("This file is a Fujitsu binary file. You need to %t",
                  R"(\n to a Lahey binary file before this program %t.)", "convert it", "read it", 0, 0,
                  err);
        } else if (reason == 22) {
            zvto2("This file is a Lahey binary file. You need to %t",
                  R"(\n to a Fujitsu binary file before this program %t.)", "convert it", "read it", 0,
                  0, err);
        } else if (reason == 0) {
            explainAdvice(advice, false, false, err);
        } else {
            zvto1(" [OMESS=%i]", "", reason, err);
            kTrace.internal("E-Expect OMESS=0. old/wro cases", err);
            return false;
        }
    }
    if (err.isError()) return false;
    if (oseqBlock().iostatKnown) {
        zvtios(oseqBlock().iostat);
        if (oseqBlock().inquiryFailed)
            zvto1("     [IOSTAT value is %i, an Inquire error.]", "", oseqBlock().iostat, err);
        else
            zvto1("     [IOSTAT value is %i.]", "", oseqBlock().iostat, err);
    }
    return !err.isError();
}

}  // namespace

OpenAdvice openAdvice(int code, bool making)
{
    switch (code) {
    case 0: return OpenAdvice::general;
    case ENOENT:
    case ENOTDIR: return making ? OpenAdvice::noFolder : OpenAdvice::notThere;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL: return OpenAdvice::notALegalName;
    case EBUSY:
    case ETXTBSY:
    // Another process made or holds the name meanwhile.
    case EEXIST: return OpenAdvice::inUse;
    case EACCES:
    case EPERM:
    case EROFS: return OpenAdvice::notPermitted;
    // No descriptor, memory, space or quota left, a sick disk, a folder at
    // the name, the run's own reasons (a file open on another unit, one
    // that is not the run's): the system's words say it all.
    default: return OpenAdvice::none;
    }
}

bool explainRefusedOpen(std::string_view name, std::string_view status, ErrMsg& err)
{
    const Status st = decodeStatus(status);
    if (st == Status::Bad) {
        RoutineTrace{"OPSEQ"}.internal("E-Unexpected STATUS", err);
        return false;
    }
    return explainFailure(trimmedView(name), st, err);
}

Oseq& oseq() { return oseqBlock(); }
Zvcvnm& zvcvnm() { return zvcvnmBlock(); }
void setCreationRecordReader(CreationRecordReader reader) { creationReader() = std::move(reader); }

bool openNewInPlace(int unit, const OpenRequest& request, IoStatus& st, ErrMsg& err)
{
    const std::string& path = request.path;
    OpenRequest fresh = request;
    if (isReservedTempName(path)) {
        fresh.status = FileStatus::Replace;
        const bool ok = openUnit(unit, fresh, st);
        if (ok) takeReservedTempName(path);
        else giveBackTempName(path);
        return ok;
    }
    fresh.status = FileStatus::New;
    // A staged result of the run is made afresh under a temporary name by
    // openUnit; the earlier file of its name stays until the rename point.
    if (isStagedResult(path)) return openUnit(unit, fresh, st);
    sweepFolderBeforeMaking(path);
    // Tried again only when another process makes the name between the
    // delete and the creation.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        struct stat sb {};
        // A file open on another unit stays: openUnit refuses it below.
        if (unitOfOpenFile(path) == 0 && statAtName(path, false, sb) == 0 &&
            !deleteExistingForNew(unit, path, request.access, request.form, request.recl, path, st, err))
            return false;
        if (err.isError()) return false;
        if (openUnit(unit, fresh, st)) return true;
        if (st.code != EEXIST) return false;
    }
    return false;
}

void opnofh(std::string_view /*name*/, int /*nameLength*/, int /*iostat*/)
{
    // Only builds of two other compilers report anything more here.
}

void opseq2(int unit, std::string_view name, std::string_view status, std::string_view form,
            int requestedRecl, int& reclUsed, int& opened, int /*ignored*/, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPSEQ2"};
    oseqBlock() = Oseq{};
    opened = 0;
    reclUsed = 0;
    const Status st = decodeStatus(status);
    const Form fm = decodeForm(form);
    if (st == Status::Bad || (fm != Form::Formatted && fm != Form::Unformatted)) {
        kTrace.internal("E-Unexpected STATUS or FORM", err);
        return;
    }
    const bool formatted = fm == Form::Formatted;
    const FileForm fileForm = formatted ? FileForm::Formatted : FileForm::Unformatted;
    if (formatted && requestedRecl > 0) {
        const std::int32_t maxRecl = zvbnf1("mxrecl", err);
        if (kTrace.failed(err)) return;
        reclUsed = std::max(std::min(requestedRecl, maxRecl), 80);
        int u = unit;
        zvunit(reclUsed >= 1000 ? std::string("w999") : "w" + std::to_string(reclUsed), u, err);
        if (kTrace.failed(err)) return;
    }
    const std::string path(trimmedView(name));
    // A staged result of the run is made afresh under a temporary name: an
    // earlier file of its name stays until the run renames the new one.
    const bool staged = isNew(st) && !isReservedTempName(path) && (isStagedResult(path) || stagingCreations());
    if (staged) stageResult(path);
    // A temporary name this run reserved is taken over as it is: deleting
    // and re-creating it would open a gap in which another run could take
    // the name.
    const bool reserved = isNew(st) && isReservedTempName(path);
    // The open takes a reserved name over, or gives it back with its file
    // when it fails: a run that cannot write leaves no empty files behind.
    AtExit settleReservation{[&] {
        if (!reserved) return;
        if (opened) {
            takeReservedTempName(path);
            return;
        }
        // A probe line the disk refused keeps the file on the unit: drop it
        // with its unwritten line.
        if (unit >= kFirstUnit && unit <= kLastUnit) {
            UnitEntry& entry = zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)];
            if (entry.file && entry.file->path() == path) entry.file.reset();
        }
        giveBackTempName(path);
    }};
    auto& o = oseqBlock();

    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt > 1) {
            zvsleep(20);
            o.omess = 0;
            o.iostatKnown = 0;
        }
        const int passes = st == Status::Old ? 1 : 2;
        bool tryOk = true;
        bool errorPath = false;
        IoStatus io;
        for (int pass = 1; pass <= passes && tryOk; ++pass) {
            const bool last = pass == passes;
            bool inquiryFailed = false;
            int inqStatus = 0;
            if (!isNew(st)) {
                const bool exists = existsByName(path, inquiryFailed, inqStatus);
                if (inquiryFailed) {
                    recordInquiryFailure(inqStatus);
                    opnofh(name, static_cast<int>(sigLen(name)), inqStatus);
                    return;
                }
                if (!exists) {
                    o.omess = 4;
                    tryOk = false;
                    break;
                }
                if (st == Status::Old && !formatted) {
                    zvlahtbf(stagedDiskName(path), o.omess, err);
                    if (kTrace.failed(err)) return;
                    if (o.omess != 0) {
                        tryOk = false;
                        break;
                    }
                }
                const FileAction action = st == Status::Old ? FileAction::Read : FileAction::ReadWrite;
                if (!openOnUnit(unit, path, FileAccess::Sequential, fileForm, FileStatus::Old, action, 0,
                                io)) {
                    tryOk = false;
                    errorPath = true;
                    break;
                }
                RecordFile* f = unitFile(unit);
                if (f == nullptr) {
                    o.omess = 1;
                    tryOk = false;
                    break;
                }
                if (last && !f->rewind(io)) {
                    o.omess = 1;
                    tryOk = false;
                    errorPath = true;
                    IoStatus ignored;
                    (void)closeUnit(unit, true, ignored);
                    break;
                }
                if (!last && !closeUnit(unit, true, io)) {
                    o.omess = 1;
                    tryOk = false;
                    errorPath = true;
                    break;
                }
                continue;
            }
            // "new" and "nwk".
            if (!reserved) {
                if (!staged) sweepFolderBeforeMaking(path);
                // A link at the name is one whatever it leads to: one that
                // leads nowhere goes as one that leads to a file does.
                const bool exists = existsByName(path, inquiryFailed, inqStatus) || (!staged && linkAtName(path));
                if (inquiryFailed) {
                    recordInquiryFailure(inqStatus);
                    opnofh(name, static_cast<int>(sigLen(name)), inqStatus);
                    return;
                }
                if (exists) {
                    // A new file replaces an existing one of its name, but never
                    // one of the run's input files (the Command file, the
                    // Stored-input file, an original data file).
                    const auto& svc = commandFileServices();
                    if (!svc.pqoutck) {
                        kTrace.internal("E-Command-file services not installed", err);
                        return;
                    }
                    svc.pqoutck("new file", name, err);
                    if (kTrace.failed(err)) return;
                }
                // A staged result leaves the earlier file until the run
                // renames the new one over it.
                if (exists && !staged) {
                    IoStatus dio;
                    std::string whose;
                    const bool removed =
                        deleteExistingForNew(unit, path, FileAccess::Sequential, fileForm, 0, name, dio, err, &whose);
                    if (kTrace.failed(err)) return;
                    if (!removed && dio.code == kAnotherUsersFile) {
                        // Another user's: no later try deletes it either.
                        // The explanation says whose it is.
                        o.omess = 5;
                        o.iostatKnown = 0;
                        assign(zvbas1().iomsgstring, whose);
                        return;
                    }
                    if (!removed) {
                        o.omess = 2;
                        o.iostat = dio.code;
                        o.iostatKnown = 1;
                        assign(zvbas1().iomsgstring, dio.message);
                        tryOk = false;
                        break;
                    }
                }
            }
            // "nwk" makes the log and the files of the basic options, kept
            // in place whatever ends the run: never listed as a work file,
            // so no journal line can leave one for a later run to remove.
            // A temporary name stays listed as its reservation listed it.
            if (!openOnUnit(unit, path, FileAccess::Sequential, fileForm,
                            reserved ? FileStatus::Replace : FileStatus::New, FileAction::ReadWrite, 0,
                            io, st == Status::Nwk)) {
                tryOk = false;
                errorPath = true;
                break;
            }
            if (unitFile(unit) == nullptr || !existsByName(path, inquiryFailed, inqStatus)) {
                o.omess = 0;
                tryOk = false;
                break;
            }
            if (!last) {
                // Prove that a record can be written before handing the
                // file over.
                RecordFile* f = unitFile(unit);
                const std::string_view probe = "OPSEQ2";
                bool ok = formatted ? f->writeLine(probe, io)
                                    : f->writeRecord(std::as_bytes(std::span(probe.data(), probe.size())),
                                                     io);
                ok = closeUnit(unit, reserved, io) && ok;
                if (ok && staged) ok = !isStagedFile(path);
                else if (ok && !reserved) ok = !existsByName(path, inquiryFailed, inqStatus);
                if (!ok) {
                    if (unitFile(unit) != nullptr) {
                        IoStatus ignored;
                        (void)closeUnit(unit, true, ignored);
                    }
                    // The system's words, where it refused the write or
                    // the close.
                    if (io.code != 0) recordIoFailure(io);
                    o.omess = 3;
                    tryOk = false;
                    break;
                }
            }
        }
        if (tryOk) {
            opened = 1;
            if (attempt > 1) {
                zvto1(R"( [OPSEQ2. Success with ThisTry=%i. File="%t"])", path, attempt, err);
                if (err.isError()) kTrace.trace();
            }
            return;
        }
        if (errorPath) {
            recordIoFailure(io);
            opnofh(name, static_cast<int>(sigLen(name)), io.code);
        }
    }
}

void opseq(int unit, std::string_view name, std::string_view status, std::string_view form,
           int requestedRecl, int& reclUsed, int& opened, ErrMsg& err)
{
    opseq2(unit, name, status, form, requestedRecl, reclUsed, opened, 0, err);
    if (err.isError()) RoutineTrace{"OPSEQ"}.trace();
}

void opsfpn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int requestedRecl, int& reclUsed, int& opened, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPSFPN"};
    opened = 0;
    oseqBlock().omess = 0;
    const Status st = decodeStatus(status);
    const Form fm = decodeForm(form);
    if (st == Status::Bad || fm == Form::Bad) {
        kTrace.internal("E-UNEXPECTED STATUS: " + std::string(status) + " OR TYPE: " + std::string(form), err);
        return;
    }
    if (fm == Form::Print && !isNew(st)) {
        kTrace.internal("E-PRINT FILES CANNOT BE OLD FILES", err);
        return;
    }
    if (sigLen(name) > kMaxFileName) {
        kTrace.internal("E-CONVNM not long enough", err);
        return;
    }
    const bool binary = fm == Form::Header || fm == Form::Unformatted;
    bool converted = false;
    std::string toOpen = padded(name, kMaxFileName);
    if (st == Status::Old && binary) {
        // A staged result read back is read under its temporary name.
        zvcvbf(stagedDiskName(std::string(trimmedView(name))), converted, toOpen, err);
        if (kTrace.failed(err)) return;
    }
    auto& cv = zvcvnmBlock();
    cv.converted = converted ? 'y' : 'n';
    assign(cv.openedName, toOpen);
    assign(cv.givenName, name);

    opseq2(unit, toOpen, status, binary ? "unformatted" : "formatted", requestedRecl, reclUsed, opened, 0,
           err);
    if (kTrace.failed(err)) return;
    if (!opened) {
        // A copy that could not be opened is of no further use.
        if (converted) {
            removeConvertedCopy(toOpen);
        }
        if (!explainFailure(name, st, err)) kTrace.trace();
        return;
    }
    if (converted) {
        zvuni2("tempcopy", unit, std::string_view(), err);
        std::string answer = blanks(1);
        if (!err.isError()) zvuni2("tempc?", unit, answer, err);
        if (kTrace.failed(err)) return;
        if (answer != "y") {
            kTrace.internal("E-Expect UNDESC=y but found UNDESC=" + answer, err);
            return;
        }
    }
    setzvishafile(unit, 0, err);
    if (!err.isError() && fm == Form::Header) setzvishafile(unit, 1, err);
    int echo = 0;
    int echoInput = 0;
    if (!err.isError()) zvefo(echo, err);
    if (!err.isError()) zveci(echoInput, err);
    if (kTrace.failed(err)) return;
    const std::string word = fm == Form::Header        ? "header"
                             : fm == Form::Unformatted ? "binary"
                             : fm == Form::Formatted   ? "text"
                                                       : "print";
    if (isNew(st)) {
        if (echo) zviefn(0, unit, "Opened new " + word + " file", err);
        if (err.isError()) kTrace.trace();
        return;
    }
    if (st == Status::Wro) {
        if (echo) zviefn(0, unit, "Opened, for writing, " + word + " file", err);
        if (!err.isError() && fm == Form::Header) zvrew(unit, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    if (echo) {
        zviefn(0, unit, "Opened, as " + word + ", existing file", err);
        if (kTrace.failed(err)) return;
    }
    if (creationReader()) {
        ErrMsg cerr;
        const std::string kind = fm == Form::Header ? "header" : binary ? "unformatted" : "formatted";
        creationReader()(unit, kind, echo && echoInput ? 1 : 0, 0, cerr);
        // A line of the terminal or the log that could not be written is
        // the run's failure, not the file's: the output it promised is
        // incomplete.
        if (cerr.startsWith("E-WRITE ERROR")) {
            err = cerr;
            kTrace.trace();
            return;
        }
        if (cerr.isError()) {
            err.set("W-Problem reading Creation Information");
            zvwrnAdd(1);
            ErrMsg out;
            zvto1(R"(\n  \%\% WARNING. Problem in reading the %s.)", "Creation Information from this file.",
                  0, out);
            if (fm == Form::Header) zvto("    (Is this file really a Header Array file?)", out);
            zvto(" Despite that, continue executing the program.", out);
        }
    }
    if (fm == Form::Header) {
        ErrMsg rerr;
        zvrew(unit, rerr);
        if (rerr.isError()) {
            err = rerr;
            kTrace.trace();
        }
    }
}

void opflpn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int& opened, ErrMsg& err)
{
    int reclUsed = 0;
    opsfpn(unit, name, status, form, 0, reclUsed, opened, err);
    if (err.isError()) RoutineTrace{"OPFLPN"}.trace();
}

void opsfl(int unit, int nameGiven, std::string_view name, std::string_view status,
           std::string_view form, int suffixGiven, std::string_view suffix, int defaultGiven,
           std::string_view defaultName, int requestedRecl, int& reclUsed, std::string& fullName,
           int& fullNameLength, int essential, int& opened, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPSFL"};
    assign(fullName, "");
    fullNameLength = 1;
    opened = 0;
    const std::string_view sfx = suffixGiven ? trimmedView(suffix) : std::string_view();
    if (suffixGiven && (suffix.empty() || isBlank(suffix))) {
        kTrace.internal("E-Invalid SUFFIX", err);
        return;
    }
    bool offerDefault = defaultGiven != 0;
    for (;;) {
        std::string candidate;
        bool failedOpen = false;
        bool tookDefault = false;
        if (nameGiven) {
            if (sigLen(name) > kMaxFileName) {
                kTrace.internal("E-NAMEXS too short", err);
                return;
            }
            candidate = std::string(trimmedView(name));
        } else {
            if (suffixGiven) {
                zvto(R"(\n Input the full name (excluding suffix) of this file.)", err);
                if (!err.isError())
                    zvto2("  (The suffix '%s' will be ", "appended automatically to your input.)", sfx, "",
                          0, 0, err);
            } else {
                zvto(R"(\n Input the full name (INCLUDING suffix) of this file.)", err);
            }
            if (kTrace.failed(err)) return;
            if (offerDefault) {
                if (isBlank(defaultName)) {
                    kTrace.internal("E-Unexpected DEFNM", err);
                    return;
                }
                if (sigLen(defaultName) + sfx.size() > fullName.size()) {
                    kTrace.internal("E-DEFNM plus SUFFIX too long", err);
                    return;
                }
                zvto1(R"(   Enter a CARRIAGE-RETURN to use the name \b   '%t'.)", defaultName, 0, err);
                if (kTrace.failed(err)) return;
            }
            const auto& svc = commandFileServices();
            if (!svc.zvincs) {
                kTrace.internal("E-Command-file services not installed", err);
                return;
            }
            std::string answer = blanks(kMaxFileName);
            svc.zvincs(answer, err);
            if (kTrace.failed(err)) return;
            if (offerDefault && isBlank(answer)) {
                candidate = std::string(trimmedView(defaultName));
                tookDefault = true;
            } else if (!offerDefault && !answer.empty() && answer[0] == ' ') {
                zvto(" Filenames should not begin with a blank character.", err);
                if (kTrace.failed(err)) return;
                failedOpen = true;
            } else {
                candidate = std::string(trimmedView(answer));
            }
        }

        if (!failedOpen) {
            std::string full = candidate;
            if (suffixGiven) {
                const bool hasSuffix =
                    candidate.size() >= sfx.size() &&
                    equalTrimmedNoCase(std::string_view(candidate).substr(candidate.size() - sfx.size()), sfx);
                if (!hasSuffix) full += sfx;
            }
            if (full.size() > fullName.size()) {
                if (nameGiven) {
                    kTrace.internal(suffixGiven ? "E-NAME plus SUFFIX too long" : "E-NAME too long", err);
                    return;
                }
                // A typed name is never cut: a shorter name is another file.
                zvto1(R"( The name "%t" is too long for this file (at most %i characters).)", full,
                      static_cast<std::int32_t>(fullName.size()), err);
                if (kTrace.failed(err)) return;
                failedOpen = true;
            } else {
                assign(fullName, full);
                fullNameLength = static_cast<int>(sigLen(fullName));
                if (fullNameLength < 1) {
                    kTrace.internal("E-Invalid LUSNAM", err);
                    return;
                }
                if (fullNameLength != nlfnam(full, static_cast<int>(full.size()), err)) {
                    kTrace.internal("E-Unexpected NLFNAM value", err);
                    return;
                }
                opsfpn(unit, fullName, status, form, requestedRecl, reclUsed, opened, err);
                if (kTrace.failed(err)) return;
                if (opened) return;
            }
        }

        if (essential) {
            kTrace.fail("E-Unable to open an essential file", err);
            return;
        }
        int recovery = 0;
        zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        if (!recovery) {
            kTrace.fail("E-Unexpected input in non-recovery mode", err);
            return;
        }
        if (nameGiven) return;
        bool tryAgain = false;
        zvdfnm(tryAgain, err);
        if (kTrace.failed(err)) return;
        if (!tryAgain) return;
        if (tookDefault) offerDefault = false;
    }
}

void opfile(int unit, std::string_view status, std::string_view form, std::string& fullName,
            int& opened, ErrMsg& err)
{
    int reclUsed = 0;
    int length = 0;
    opsfl(unit, 0, " ", status, form, 0, " ", 0, " ", 0, reclUsed, fullName, length, 0, opened, err);
    if (err.isError()) RoutineTrace{"OPFILE"}.trace();
}

void opapps(int unit, std::string_view status, std::string_view form, std::string_view suffix,
            std::string& fullName, int& opened, ErrMsg& err)
{
    int reclUsed = 0;
    int length = 0;
    opsfl(unit, 0, " ", status, form, 1, suffix, 0, " ", 0, reclUsed, fullName, length, 0, opened, err);
    if (err.isError()) RoutineTrace{"OPAPPS"}.trace();
}

void opflps(int unit, std::string_view status, std::string_view form, std::string_view name,
            std::string_view suffix, std::string& fullName, int& opened, ErrMsg& err)
{
    int reclUsed = 0;
    int length = 0;
    opsfl(unit, 1, name, status, form, 1, suffix, 0, " ", 0, reclUsed, fullName, length, 0, opened, err);
    if (err.isError()) RoutineTrace{"OPFLPS"}.trace();
}

namespace {

// Decodes the direct-access arguments; false for an unknown status or form.
[[nodiscard]] bool decodeDirect(std::string_view status, std::string_view form, int characters, int integers,
                int reals, bool& isOld, bool& formatted, std::int64_t& recl)
{
    const Status st = decodeStatus(status);
    const Form fm = decodeForm(form);
    if ((st != Status::Old && st != Status::New) || (fm != Form::Formatted && fm != Form::Unformatted))
        return false;
    isOld = st == Status::Old;
    formatted = fm == Form::Formatted;
    recl = formatted ? std::int64_t{characters}
                     : 4 * (std::int64_t{integers} + std::int64_t{reals}) + std::int64_t{characters};
    return true;
}

}  // namespace

void opdir(int unit, std::string_view name, std::string_view status, std::string_view form,
           int characters, int integers, int reals, int& opened, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPDIR"};
    opened = 0;
    bool isOld = false;
    bool formatted = false;
    std::int64_t recl = 0;
    if (!decodeDirect(status, form, characters, integers, reals, isOld, formatted, recl)) {
        kTrace.fail("E-Unexpected STATUS or FORM", err);
        return;
    }
    const std::string path(trimmedView(name));
    const FileForm ff = formatted ? FileForm::Formatted : FileForm::Unformatted;
    IoStatus io;
    bool ok = false;
    if (isOld) {
        ok = openOnUnit(unit, path, FileAccess::Direct, ff, FileStatus::Old, FileAction::Read, recl, io);
    } else if (isReservedTempName(path)) {
        // A temporary name this run reserved is taken over as it is (the
        // empty file it created), never deleted and made again: in the gap
        // another run could take the name.  Nothing is reported: the file
        // was never the user's.
        ok = openOnUnit(unit, path, FileAccess::Direct, ff, FileStatus::Replace, FileAction::ReadWrite, recl, io);
        if (ok)
            takeReservedTempName(path);
        else
            giveBackTempName(path);
    } else {
        // A new file replaces an existing one of its name, but never one of
        // the run's input files.
        bool inquiryFailed = false;
        int inqStatus = 0;
        if (existsByName(path, inquiryFailed, inqStatus) || linkAtName(path)) {
            const auto& svc = commandFileServices();
            if (!svc.pqoutck) {
                kTrace.internal("E-Command-file services not installed", err);
                return;
            }
            svc.pqoutck("new file", name, err);
            if (err.isError()) {
                kTrace.trace();
                return;
            }
        }
        // A staged result is made afresh under a temporary name and the
        // earlier file stays; any other existing file goes first.
        const bool staged = isStagedResult(path) || stagingCreations();
        if (staged) stageResult(path);
        if (!staged) sweepFolderBeforeMaking(path);
        IoStatus dio;
        bool deleted = true;
        if (!staged && (existsByName(path, inquiryFailed, inqStatus) || linkAtName(path))) {
            // One that cannot be deleted makes the exclusive creation below
            // fail; the deletion's refusal says why, and another user's
            // file is said as such.
            deleted = deleteExistingForNew(unit, path, FileAccess::Direct, ff, recl, name, dio, err);
            if (kTrace.failed(err)) return;
        }
        if (dio.code == kAnotherUsersFile) {
            io = dio;
        } else {
            ok = openOnUnit(unit, path, FileAccess::Direct, ff, FileStatus::New, FileAction::ReadWrite, recl, io);
            if (!ok && !deleted && io.code == EEXIST && dio.code != 0) io = dio;
        }
    }
    if (ok) {
        opened = 1;
        return;
    }
    recordIoFailure(io);
    opnofh(name, static_cast<int>(sigLen(name)), io.code);
    zvto1("     (IOSTAT value is %i.)", "", io.code, err);
    if (err.isError()) kTrace.trace();
}

void opdpfn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int characters, int integers, int reals, int& opened, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPDPFN"};
    opened = 0;
    bool isOld = false;
    bool formatted = false;
    std::int64_t recl = 0;
    if (!decodeDirect(status, form, characters, integers, reals, isOld, formatted, recl)) {
        kTrace.fail("E-UNEXPECTED STATUS OR TYPE", err);
        return;
    }
    opdir(unit, name, status, form, characters, integers, reals, opened, err);
    if (kTrace.failed(err)) return;
    if (opened) {
        int echo = 0;
        zvefo(echo, err);
        if (!err.isError() && echo) zviefn(0, unit, isOld ? "Opened existing file" : "Opened new file", err);
        if (err.isError()) kTrace.trace();
        return;
    }
    zvto1(R"(\n **UNABLE TO OPEN FILE \b'%t'. )", name, 0, err);
    if (!err.isError()) explainAdvice(openAdvice(lastOpenError(), !isOld), !isOld, true, err);
    if (!err.isError() && lastOpenError() != 0) zvtios(lastOpenError());
    if (err.isError()) kTrace.trace();
}

}  // namespace services
