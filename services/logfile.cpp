/*
 * Makes the log a run starts with under a temporary name, and later either moves its lines to
 * another unit, deletes it or leaves it in place. zvtlog opens the file and makes it the log
 * through zvslog; zvplog and zvtlg find it again through zvlog and refuse to go on when the letter
 * they get is not the one they expect. The log's name and the drop flag live in function statics
 * that registered resets clear. zvaptf stands apart: it copies an existing text file to a unit.
 */
#include "services/logfile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/startup.hpp"
#include "services/units.hpp"

namespace services {
namespace {

// Bounds the search for a name: a folder where no open succeeds ends in an error, not in an
// endless loop.
constexpr int kTempLogAttempts = 200;

// The start-up log's name, once it is made.
std::string& startUpLogName()
{
    static std::string name;
    return name;
}
const bool kStartUpLogReset = registerReset([] { startUpLogName().clear(); });

// Null both for a unit outside the table and for one with no file attached, so callers test one
// thing. The unit table keeps ownership of the file.
RecordFile* fileOn(int unit)
{
    if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
    return zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file.get();
}

// Writes one line to the unit's file; a failure is reported as a write error.
[[nodiscard]] bool writeLineTo(int unit, std::string_view line, ErrMsg& err)
{
    RecordFile* f = fileOn(unit);
    IoStatus st;
    if (f != nullptr && f->writeLine(line, st)) return true;
    // Without a file there is no IoStatus code to pass on, so 9 stands in for it.
    zvwerr(unit, f == nullptr ? 9 : st.code, err);
    return false;
}

}  // namespace

void zvtlog(std::string_view identity, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTLOG"};
    int unit = 0;
    zvunit("new", unit, err);
    if (kTrace.failed(err)) return;
    std::string suffix = blanks(12);
    int suffixLength = 0;
    zvsuf("log", suffix, suffixLength, err);
    if (kTrace.failed(err)) return;
    // A view into suffix, which must therefore stay unchanged while the names are built below.
    const std::string_view logSuffix = std::string_view(suffix).substr(0, static_cast<std::size_t>(suffixLength));

    zvsefo(0);
    std::string name = blanks(512);
    std::string previous = blanks(512);
    int opened = 0;
    // opened still 0 after opseq2 means that this name could not be had: it becomes previous, from
    // which zvtmn2 gets the next one. An error in err ends the search at once.
    for (int attempt = 1; attempt <= kTempLogAttempts && opened == 0; ++attempt) {
        zvtmn2(logSuffix, previous, name, err);
        if (kTrace.failed(err)) return;
        int reclUsed = 0;
        opseq2(unit, trimmedView(name), "nwk", "formatted", 0, reclUsed, opened, 0, err);
        if (kTrace.failed(err)) return;
        previous = name;
    }
    zvsefo(1);
    if (opened == 0) {
        // Why and where: a file made here for the purpose tells the
        // system's reason (no permission, the device full ...).
        std::string why = "the names zvxx1" + std::string(logSuffix) + " to zvx99" + std::string(logSuffix) +
                          " are taken";
        // Made and removed as a leaf of the run's folder held, where the
        // log was to be.
        const std::string probe = "zvxxx.zvprobe" + std::to_string(::getpid());
        const RunFolder* here = heldFolder(".");
        // O_EXCL makes the open fail on an existing file, so the probe never writes into one that
        // was there before.
        const int fd = here == nullptr ? -1
                                       : ::openat(here->fd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = std::strerror(errno);
        } else {
            // Creating an entry can succeed on a full device; writing a byte and forcing it out
            // brings that error to light. If all of it works, the text about taken names stands.
            if (::write(fd, "x", 1) != 1 || ::fsync(fd) != 0) why = std::strerror(errno);
            FileId made;
            // Removed while fd is still open: the system cannot give the file's identity to
            // another file meanwhile, so the comparison holds.
            if (descriptorIdentity(fd, made)) (void)unlinkLeafIfSame(here->fd, probe, made);
            (void)::close(fd);
        }
        std::error_code ignored;
        const std::string folder = std::filesystem::current_path(ignored).string();
        zvtowe("t", 0, "x", " %% Cannot make a temporary log file in the folder '" + folder + "': " + why + ".");
        kTrace.fail("E-Unable to open temporary log file", err);
        return;
    }
    zvslog(1, unit, "b", err);
    if (kTrace.failed(err)) return;
    // Listed as a work file since its making (a signal deletes it, and the
    // next run removes a killed run's) until keepStartUpLog.
    startUpLogName() = trimmed(name);

    std::string stamp = blanks(40);
    zvtdc(stamp, err);
    if (kTrace.failed(err)) return;
    std::string release = blanks(70);
    relinf(release, err);
    zvtog("f", unit, R"(\n This VARNOCK log file was created %t by the program)",
          R"(\n  %t\n which accesses some of the routines in)", R"( the VARNOCK software release\n  %t\n)",
          stamp, padded(identity, 70), release, 0, 0, 0.0f, 0.0f, err);
    if (err.isError()) kTrace.trace();
}

namespace {
bool& temporaryLogDropped()
{
    static bool dropped = false;
    return dropped;
}
const bool kDropReset = registerReset([] { temporaryLogDropped() = false; });
}  // namespace

void dropTemporaryLogAtEnd() { temporaryLogDropped() = true; }

void keepStartUpLog()
{
    const std::string& name = startUpLogName();
    // Gone already (a named log has taken over), or never made.
    if (name.empty() || !isSignalCleanupFile(name)) return;
    // In one step: a signal finds the log either listed or kept.
    CleanupSignalsBlocked blocked;
    forgetSignalCleanupFile(name);
    setSignalKeptLog(name);
}

bool temporaryLogDroppedAtEnd() { return temporaryLogDropped(); }

// Moves the temporary log's lines to newUnit, which must already be open for writing, then deletes
// the temporary file. It does not itself make newUnit the log.
void zvplog(int newUnit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPLOG"};
    int silent = 0;
    zvsil(silent, err);
    if (kTrace.failed(err)) return;
    std::string letter = blanks(1);
    int tempUnit = 0;
    zvlog(letter, tempUnit, err);
    if (kTrace.failed(err)) return;
    // A silent run must have "l" and any other run "b". With "n", for example, the call stops
    // here, before the file is touched.
    if (letter != (silent != 0 ? "l" : "b")) {
        kTrace.internal("E-Unexpected TLOGCH", err);
        return;
    }
    // The marker goes in as the last line before the rewind, so the copy knows where the log ends.
    // Reaching end of file without meeting it is therefore an error, not a normal end.
    if (!writeLineTo(tempUnit, kLogTakeOverMarker, err)) { kTrace.trace(); return; }
    zvrew(tempUnit, err);
    if (kTrace.failed(err)) return;

    RecordFile* temp = fileOn(tempUnit);
    std::string line;
    for (;;) {
        IoStatus st;
        if (temp == nullptr || !temp->readLine(line, st)) {
            if (temp != nullptr && temp->writeFailed()) {
                // The read handed the log's buffered lines to the system
                // first, and that write failed (a full disk): a write error,
                // with the system's reason and the file's name.
                zvwerr(tempUnit, st.code, err);
            } else if (st.endOfFile()) {
                zvto2(R"(\n  **STOP since end of file reached during)",
                      R"(\n    a read statement from unit number %i.)", " ", " ", tempUnit, 0, err);
                err.set("E--END OF FILE DURING READ");
            } else {
                zvto2(R"(\n  **STOP since error during read from unit number %i.)",
                      R"(\n     (IOSTAT value is %i.))", " ", " ", tempUnit, temp == nullptr ? 9 : st.code, err);
                err.set("E--READ ERROR");
            }
            kTrace.report(err);
            return;
        }
        // Longer lines lose their tail: of 1100 characters the first 1024 are copied.
        if (line.size() > 1024) line.resize(1024);
        if (equalTrimmed(line, kLogTakeOverMarker)) break;
        // Lines are kept without trailing blanks; a blank line keeps one.
        if (!writeLineTo(newUnit, trimmedView(padded(line, std::max<std::size_t>(line.size(), 1))), err)) {
            kTrace.trace();
            return;
        }
    }
    // Reached only once the marker was read and every line before it written; a failure earlier
    // returns with the temporary log not deleted.
    clseq(tempUnit, "delete", err);
    // The kept name is cleared only when the delete succeeded, since only then is there no file
    // left to keep.
    if (!err.isError()) setSignalKeptLog({});
    if (err.isError()) kTrace.trace();
}

// Ends the use of the temporary log. With inUse 0 only the report of zvlfrp is made. Otherwise
// keep 0 deletes the file and any other value leaves it and the log setting alone; inUse becomes 0
// only if no step failed.
void zvtlg(int& inUse, int keep, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTLG"};
    if (inUse != 0) {
        std::string letter = blanks(1);
        int unit = 0;
        zvlog(letter, unit, err);
        if (kTrace.failed(err)) return;
        // Stricter than zvplog: "l" is refused here too.
        if (letter != "b") {
            kTrace.internal("E-Unexpected TLOGCH", err);
            return;
        }
        if (keep == 0) {
            clseq(unit, "delete", err);
            if (kTrace.failed(err)) return;
            setSignalKeptLog({});
            // Must come before zvlfrp, which returns on "n" and so does not report the name of a
            // file just deleted.
            zvslog(0, unit, "n", err);
            if (kTrace.failed(err)) return;
        }
        inUse = 0;
    }
    zvlfrp(err);
    if (err.isError()) kTrace.trace();
}

void zvlfrp(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVLFRP"};
    int stopping = 0;
    zvistp(stopping);
    // While the run is stopping, or when err already holds an error, failures in here go to own
    // and are dropped: the report must not replace the error that matters.
    const bool lenient = stopping != 0 || err.isError();
    ErrMsg own;
    ErrMsg& e = lenient ? own : err;
    int on = 0;
    int rptUnit = 0;
    zvrpt(on, rptUnit, e);
    if (e.isError()) {
        if (!lenient) kTrace.trace();
        return;
    }
    if (on == 0) return;
    std::string letter = blanks(1);
    int logUnit = 0;
    zvlog(letter, logUnit, e);
    if (e.isError()) {
        if (!lenient) kTrace.trace();
        return;
    }
    if (letter == "n") return;
    zvfnrp("Log file", logUnit, e);
    if (e.isError() && !lenient) kTrace.trace();
}

// Copies the lines of an existing text file to outUnit, which must be open. The source is closed
// with "keep", so it survives the copy.
void zvaptf(int outUnit, std::string_view fileName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVAPTF"};
    int unit = 0;
    zvuni2("new", unit, std::string_view("TXTFIL"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, fileName, "old", "formatted", opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) {
        // Nothing was opened on the unit, so it is given back without a close.
        zvunit("end", unit, err);
        kTrace.fail("E-Unable to open old text file", err);
        return;
    }
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    RecordFile* in = fileOn(unit);
    std::string line;
    for (;;) {
        IoStatus st;
        if (in == nullptr || !in->readLine(line, st)) {
            // End of file is the normal way out here, unlike in zvplog, where the marker has to
            // come first.
            if (st.endOfFile()) break;
            zvrerr(unit, in == nullptr ? 9 : st.code, err);
            kTrace.trace();
            return;
        }
        // A line of 300 characters is copied as its first 256.
        if (line.size() > 256) line.resize(256);
        if (!writeLineTo(outUnit, trimmedView(line.empty() ? std::string(" ") : line), err)) {
            kTrace.trace();
            return;
        }
    }
    clseq(unit, "keep", err);
    if (kTrace.failed(err)) return;
    // The unit number is released only after the file on it is closed.
    zvunit("end", unit, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace services
