#include "services/fsys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/iofault.hpp"
#include "services/jobs.hpp"
#include "services/linewriter.hpp"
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

namespace fs = std::filesystem;
namespace {

std::vector<std::string>& arguments()
{
    static std::vector<std::string> a;
    return a;
}

std::string pathOf(std::string_view name) { return std::string(trimmedView(name)); }

// The directories this run made, by device and inode: whatever name later
// leads to one of them, and only to one of them, is this run's to empty.
struct MadeDirectory {
    dev_t dev = 0;
    ino_t ino = 0;
};

std::vector<MadeDirectory>& madeDirectories()
{
    static std::vector<MadeDirectory> made;
    return made;
}

const bool kMadeDirectoriesReset = registerReset([] { madeDirectories().clear(); });

}  // namespace

std::string rightJustified(std::int64_t value, int width, Overflow overflow)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) > width)
        return overflow == Overflow::widen ? digits : std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

bool inquireUnitFileName(int unit, std::string& name, int& status)
{
    status = 0;
    if (unit < kFirstUnit || unit > kLastUnit) {
        status = kNotConnected;
        assign(name, "");
        return false;
    }
    std::string found;
    std::string access;
    (void)inquireUnit(unit, found, access);   // no file: the blank name
    assign(name, found);
    return true;
}

void zvflexst(std::string_view name, bool& exists, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVFLEXST"};
    int known = 0;
    int found = 0;
    // On POSIX the existence test always knows: a status it cannot read is
    // an error, never "unknown".
    zvfileexists(name, known, found, err);
    if (kTrace.failed(err)) return;
    exists = found != 0;
}

void zvtd1fl(std::string_view name, std::string_view method, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTD1FL"};
    if (equalTrimmed(method, "opsys")) {
        // The system's own removal of the one name: a missing file or a
        // failure is found by the existence test that follows.
        // A staged result of the run: its temporary goes, never an
        // earlier file of its final name.
        const std::string path = pathOf(name);
        if (isStagedFile(path)) {
            discardStagedFile(path);
            return;
        }
        // Through its folder held, and only the file found there (where
        // the run made one, only that file), removed in the proven way
        // while it is open; the run's lists drop it once it is gone.
        OpenRequest request;
        request.path = path;
        request.access = FileAccess::Stream;
        request.action = FileAction::Read;
        IoStatus st;
        if (auto file = RecordFile::open(request, st); file && file->close(false, st)) forgetSignalCleanupFile(path);
        return;
    }
    if (!equalTrimmed(method, kDeleteByOpening)) {
        kTrace.unexpected("MethodToUse ", method, err);
        return;
    }
    int echo = 0;
    zvefo(echo, err);
    if (kTrace.failed(err)) return;
    zvsefo(0);
    int unit = 0;
    std::string desc = "DELFIL";
    zvuni2("new", unit, desc, err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, name, "old", "formatted", opened, err);
    if (kTrace.failed(err)) return;
    if (opened) {
        clseq(unit, "delete", err);
        if (kTrace.failed(err)) return;
    }
    zvunit("end", unit, err);
    if (kTrace.failed(err)) return;
    zvsefo(echo);
}

void zvd1fl(std::string_view name, bool reportFailure, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVD1FL"};
    for (int attempt = 1; attempt <= 6; ++attempt) {
        zvtd1fl(name, attempt % 2 == 1 ? std::string_view("opsys") : kDeleteByOpening, err);
        if (kTrace.failed(err)) return;
        zvsleep(12);
        bool exists = true;
        zvflexst(name, exists, err);
        if (kTrace.failed(err)) return;
        if (!exists) return;
        if (attempt < 6) zvsleep(28);
    }
    if (!reportFailure) return;
    zvto1(R"(\n Unable to delete file "%t")", name, 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Unable to delete file", err);
}

namespace {

// Copies the bytes of the file open on `in` into a new file `to`, made
// exclusively as a leaf of its folder held (with the source's modes), by
// plain reads and writes so that a failure is the system's own error (a
// full disk is ENOSPC, never a general I/O error) and each write is one the
// fault seam counts.  A copy that fails half-way is no copy: the file made
// goes, in the proven way (only while it is still the one made).  0, or the
// errno met.
int copyBytes(int in, const std::string& to)
{
    struct stat sb {};
    if (::fstat(in, &sb) != 0) return errno;
    const RunFolder* folder = folderOfFile(to);
    if (folder == nullptr) return errno != 0 ? errno : ENOENT;
    const std::string leaf = leafName(to);
    int out = -1;
    do {
        out = ::openat(folder->fd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       sb.st_mode & 07777);
    } while (out < 0 && errno == EINTR);
    if (out < 0) return errno;
    int failure = 0;
    std::vector<char> buffer(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(in, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) failure = errno;
            break;
        }
        at += got;
        for (ssize_t done = 0; done < got && failure == 0;) {
            if (const int fault = ioFault(IoOp::Write, to); fault != 0) {
                failure = fault;
                break;
            }
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) failure = errno;
            else done += put;
        }
        if (failure != 0) break;
    }
    if (failure != 0) {
        FileId made;
        if (descriptorIdentity(out, made)) {
            const CleanupSignalsBlocked waiting;
            (void)removeFileThroughAside(folder->fd, leaf, made);
        }
    }
    if (::close(out) != 0 && failure == 0) failure = errno;
    return failure;
}

}  // namespace

void zvcpfl(std::string_view fromName, std::string_view toName, ErrMsg& err)
{
    // A file the run has open on a unit is copied from its descriptor, its
    // buffered writes handed to the system first (a staged result under its
    // temporary's name); any other is opened as a leaf of its folder held,
    // and a name where the run made a file only while that file is there.
    const std::string from = stagedDiskName(pathOf(fromName));
    const std::string to = pathOf(toName);
    IoStatus failure;
    std::unique_ptr<RecordFile> opened;
    int in = -1;
    if (const int unit = unitOfOpenFile(from); unit != 0) {
        RecordFile* f = unitFile(unit);
        if (f != nullptr && f->flush(failure)) in = f->descriptor();
        else if (f == nullptr) failure = ioStatusOf(kNotConnected);
    } else {
        OpenRequest request;
        request.path = from;
        request.access = FileAccess::Stream;
        request.action = FileAction::Read;
        opened = RecordFile::open(request, failure);
        if (opened) in = opened->descriptor();
    }
    if (in >= 0)
        if (const int code = copyBytes(in, to); code != 0) failure = ioStatusFromErrno(code);
    if (in >= 0 && failure.ok()) return;
    ErrMsg out;
    zvto2(R"(\n Unable to copy file "%t")", R"(\n to "%t".)", from, to, 0, 0, out);
    zvto1(" (%t)", failure.message, 0, out);
    RoutineTrace{"ZVCPFL"}.fail("E-Unable to copy file", err);
}

void zvdfld(std::string_view directory, ErrMsg& err)
{
    const std::string dir = pathOf(directory);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    bool failed = static_cast<bool>(ec);
    ErrMsg out;
    if (failed) zvto2(R"(\n Unable to read directory "%t")", " (%t)", dir, ec.message(), 0, 0, out);
    for (; !failed && it != fs::directory_iterator(); it.increment(ec)) {
        // The entry itself, never what a link points to.
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec) continue;
        if (!fs::is_regular_file(st) && !fs::is_symlink(st)) continue;
        std::error_code rec;
        if (!fs::remove(it->path(), rec) && rec) {
            zvto2(R"(\n Unable to delete file "%t")", " (%t)", it->path().string(), rec.message(), 0, 0,
                  out);
            failed = true;
        }
    }
    if (ec && !failed) {
        zvto2(R"(\n Unable to read directory "%t")", " (%t)", dir, ec.message(), 0, 0, out);
        failed = true;
    }
    if (!failed) return;
    RoutineTrace{"ZVDFLD"}.fail("E-Unable to delete the files of directory " + dir, err);
}

void zvmkdir(std::string_view directory, ErrMsg& err)
{
    const std::string dir = pathOf(directory);
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
        struct stat sb {};
        if (::stat(dir.c_str(), &sb) == 0) madeDirectories().push_back({sb.st_dev, sb.st_ino});
        return;
    }
    if (!ec && fs::is_directory(dir, ec)) return;
    ErrMsg out;
    zvto2(R"(\n Unable to make directory "%t")", " (%t)", dir,
          ec ? ec.message() : std::string("a file of that name exists"), 0, 0, out);
    RoutineTrace{"ZVMKDIR"}.fail("E-Unable to make directory " + dir, err);
}

bool madeByThisRun(std::string_view directory)
{
    struct stat sb {};
    if (::lstat(pathOf(directory).c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) return false;
    for (const MadeDirectory& d : madeDirectories())
        if (d.dev == sb.st_dev && d.ino == sb.st_ino) return true;
    return false;
}

void zvwndf(int unit, ErrMsg& err)
{
    IoStatus st;
    RecordFile* file = unitFile(unit);
    if (file != nullptr && file->endfile(st)) return;
    if (file == nullptr) st = ioStatusOf(kNotConnected);
    zvefer(unit, st.code, err);
    RoutineTrace{"ZVWNDF"}.trace();
}

void zviefn(int outputUnit, int unit, std::string_view text, ErrMsg& err)
{
    const bool pending = err.isError();
    std::string name = blanks(522);
    int status = 0;
    const bool known = inquireUnitFileName(unit, name, status);
    if (!known || isBlank(name)) {
        if (pending) return;
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** INQUIRE ERROR on unit number " + rightJustified(unit, 6) + ".");
        zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(status, 6) + ".)");
        zvtios(status);
        RoutineTrace{"ZVIEFN"}.fail("E-INQUIRE ERROR", err);
        return;
    }
    showFileName(outputUnit, text, trimmedView(name), pending);
}

void showFileName(int outputUnit, std::string_view text, std::string_view nm, bool pending)
{
    const bool toUnit = outputUnit != 0;
    const std::string_view dest = toUnit ? "u" : "t";
    const std::size_t room = text.size() + nm.size() + (toUnit ? 2 : 0);
    if (room <= 71) {
        zvtowe(dest, outputUnit, "x",
               std::string(toUnit ? "! (" : "(") + std::string(text) + " '" + std::string(nm) + "'.)");
        return;
    }
    zvtowe(dest, outputUnit, "x", std::string(toUnit ? "! (" : "(") + std::string(text));
    const std::string second = std::string(toUnit ? "! '" : " '") + std::string(nm) + "'.)";
    if (pending) {
        zvtowe(dest, outputUnit, "x", second);
        return;
    }
    // A long name wraps at the line width; a failure of this line is not
    // worth failing the caller for.
    ErrMsg ignored;
    if (toUnit) {
        zvtog("f", outputUnit, " %t", R"(\x)", R"(\x)", second, "", "", 0, 0, 0.0f, 0.0f, ignored);
    } else {
        zvto1(" %t", second, 0, ignored);
    }
}

void setProgramArguments(std::vector<std::string> args) { arguments() = std::move(args); }
const std::vector<std::string>& programArguments() { return arguments(); }

void zvcml(std::string& commandLine, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCML"};
    constexpr std::size_t kMaxArgument = 512;
    std::string line = " ";
    for (const auto& a : arguments()) {
        std::string_view arg = std::string_view(a).substr(0, sigLen(a));
        // Cut short, a file name could name another file, which the run
        // would then read, replace or delete: the argument is refused whole.
        if (arg.size() > kMaxArgument) {
            assign(commandLine, "");
            ErrMsg shown;
            zvto1(R"(\n Command-line argument longer than 512 characters:\n %t)", arg, 0, shown);
            return kTrace.fail("E-Command-line argument longer than 512 characters: " + std::string(arg), err);
        }
        arg = trimmedView(arg);
        // The word reader separates words at blanks and tabs: an argument
        // holding either is one word between double quotes.
        if (arg.find_first_of(" \t") == std::string_view::npos) {
            line += ' ';
            line += arg;
        } else {
            line += " \"";
            line += arg;
            line += '"';
        }
    }
    if (sigLen(line) > commandLine.size()) {
        assign(commandLine, "");
        return kTrace.fail("E-Command line too long", err);
    }
    assign(commandLine, line);
}

void zvcpmt(ErrMsg& err)
{
    if (!equalTrimmed(zvwopsys(), "windows")) return;
    zvto(R"(\n )", err);
    if (err.isError()) RoutineTrace{"ZVCPMT"}.trace();
}

void zvhop(std::string_view line, int longestCode, std::string& option, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVHOP"};
    const auto& svc = commandFileServices();
    if (!svc.zvibop || !svc.zvbhop) {
        kTrace.internal("E-Command-file services not installed", err);
        return;
    }
    bool found = false;
    bool all = false;
    svc.zvibop(line, longestCode, option, found, all, err);
    if (kTrace.failed(err)) return;
    if (!found && !all) {
        zvto1(" Either '%t' is not an option or no help is available yet.", option, 0, err);
    } else {
        svc.zvbhop(option, all, err);
    }
    if (err.isError()) kTrace.trace();
}

}  // namespace services
