#include "services/stop.hpp"

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/leftovers.hpp"
#include "services/logfile.hpp"
#include "services/linewriter.hpp"
#include "services/recfile.hpp"
#include "services/runlock.hpp"
#include "services/runcontrol.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"

namespace services {
namespace {

constexpr int kFullReportLimit = 20;

constexpr std::string_view kCompletedEnd = " (The program has completed without error.)";
constexpr std::string_view kFailedEnd = " (The program terminated with an error.)";
constexpr std::string_view kLostLastLines =
    " (The program terminated with an error: its files have their new names, but its last lines were lost.)";

void say(std::string_view line) { zvtowe("t", 0, "x", line); }
void toFile(int unit, std::string_view line) { zvtowe("f", unit, "a", line); }

// Steps of the stop work on a message of their own, so that a failure in one
// of them neither stops the sequence nor makes the output engine refuse to
// print; the final message takes the failure over.
void takeFailure(const ErrMsg& step, ErrMsg& err)
{
    if (step.isError()) err = step;
}

std::string rightAligned(std::int64_t value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) >= width) return digits;
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// A run already failing closes its files quietly and keeps its first error;
// in a run that has not failed, a close that fails (lines the disk refused)
// makes it fail.
void closeUnit(int unit, std::string_view status, ErrMsg& err)
{
    ErrMsg step;
    if (err.isError()) step = err;
    clseq(unit, status, step);
    takeFailure(step, err);
}

void reportArithmeticFlags(ErrMsg& err)
{
    int any = 0;
    std::string names = blanks(128);
    ErrMsg step;
    zvaprb(1, any, names, step);
    if (any == 0) return;
    const bool fatal = zvbas1().arithmeticproblemfatal;
    say(fatal ? "%% Have encountered the arithmetic problem:" : "%%WARNING. Have encountered the arithmetic problem:");
    say(trimmedView(names));
    if (!err.isError()) err.set(fatal ? "E-Arithmetic problem" : "W-Arithmetic problem");
}

void summariseArithmeticWarnings(ErrMsg& err)
{
    const Zvbas1& b = zvbas1();
    const std::int32_t n = b.numberarithmeticproblemsfound;
    if (b.arithmeticproblemfatal || n <= 0) return;
    say(" ");
    say(" %%WARNING. There have been " + rightAligned(n, n > 9999 ? 9 : 4) + " arithmetic problems.");
    if (n <= kFullReportLimit) {
        say(R"( Search for "arithmetic problem" in your LOG file to see them.)");
    } else {
        say(R"( Search for "arithmetic problem" in your LOG file )");
        say("  to see the first " + rightAligned(kFullReportLimit, 5) + " of these.");
    }
    if (!err.isError()) {
        std::int32_t one = 1;
        zvwrn("in", one);
        err.set("W-Have been arithmetic problems");
    }
}

void closeInputFiles(ErrMsg& err)
{
    ErrMsg step;
    std::string letter = blanks(1);
    int unit = 0;
    zvsti(letter, unit, step);
    takeFailure(step, err);
    if (letter != "n" && !step.isError()) closeUnit(unit, "keep", err);

    step.clear();
    int storing = 0;
    zvsif(storing, unit, step);
    takeFailure(step, err);
    if (storing != 0 && !step.isError()) {
        ErrMsg shown;
        zviefn(0, unit, "Inputs are stored on file", shown);
        takeFailure(shown, err);
        closeUnit(unit, "keep", err);
    }
}

// The file chosen for deletion on success ("?o") or on error ("?e").
void settleChosenFile(std::string_view query, bool deleteIt, std::string_view reason, ErrMsg& err)
{
    int on = 0;
    int unit = 0;
    std::string name = blanks(512);
    ErrMsg step;
    zvdfro(query, on, unit, name, step);
    takeFailure(step, err);
    if (on == 0) return;
    if (deleteIt) {
        say(" ");
        say(reason);
        say("(Specified file is " + std::string(trimmedView(name)) + ")");
        closeUnit(unit, "delete", err);
    } else {
        closeUnit(unit, "keep", err);
    }
}

void warningSummary(const ErrMsg& err)
{
    std::int32_t count = 0;
    zvwrn("hm", count);
    if (count <= 0) return;
    say(" (There were " + rightAligned(count, 9) + " warnings.)");
    say(" (If you have a LOG file, search for '%%W' to see them.)");
    if (err.first() == 'W') {
        say(" (The last was:");
        const std::string text = err.trimmed();
        std::string line = "  '" + (text.size() > 2 ? text.substr(2) : std::string()) + "')";
        if (line.size() > 75) line.resize(75);
        say(line);
    }
}

// The end of the log: what the stop's last steps need of it.
struct LogEnd {
    bool open = false;     // a log took the run's lines and is still to close
    int unit = 0;
    std::string name;
    bool leads = true;     // its name still leads to the file written
    int untold = 0;        // the system's error where the name or the file written could not be read
    bool closed = true;    // its close took every line
    std::string unsynced;  // why it could not be handed to the disk ("" it was)
};

// The start-up log the stop deletes at its end (a run refused at its
// locks), while it is still the run's log; empty when none.
std::string temporaryLogToDrop(const std::string& letter, int logUnit)
{
    if (!temporaryLogDroppedAtEnd() || (letter != "l" && letter != "b")) return {};
    std::string logName;
    std::string access;
    (void)inquireUnit(logUnit, logName, access);
    return isTemporaryName(std::filesystem::path(logName).filename().string()) ? logName : std::string();
}

// The log's own last lines after the stop's: logging ends, and the log
// takes the line of the run's end, which the terminal does not get.  A
// temporary log dropped at the end goes here.
LogEnd finishLog(const std::string& letter, int logUnit, ErrMsg& err)
{
    LogEnd end;
    if (letter != "l" && letter != "b") return end;
    ErrMsg step;
    zvslog(0, logUnit, letter, step);
    takeFailure(step, err);
    std::string logName;
    std::string access;
    (void)inquireUnit(logUnit, logName, access);
    if (!temporaryLogToDrop(letter, logUnit).empty()) {
        ErrMsg quiet = err;
        clseq(logUnit, "delete", quiet);
        setSignalKeptLog({});
        return end;
    }
    end.open = true;
    end.unit = logUnit;
    end.name = logName;
    // Only while the name, as the user's path reaches it now, still leads
    // to the file written: another run or process may have removed or
    // replaced it, or put a link to another folder at its folder's name.
    // Where the name or the file written cannot be read (a network file
    // system whose connection has dropped) the run cannot tell either way.
    struct stat named {};
    struct stat held {};
    const RecordFile* written = unitFile(logUnit);
    const auto untold = [&] {
        end.leads = false;
        end.untold = errno != 0 ? errno : EIO;
    };
    if (logName.empty()) {
        end.leads = true;
    } else if (written == nullptr) {
        end.leads = false;
    } else if (::fstat(written->descriptor(), &held) != 0) {
        untold();
    } else if (::stat(logName.c_str(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) end.leads = false;
        else untold();
    } else {
        end.leads = named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    }
    std::string stamp = blanks(40);
    step.clear();
    zvtdc(stamp, step);
    std::string line = " This run ended " + std::string(trimmedView(stamp));
    if (line.size() > 75) line.resize(75);
    toFile(logUnit, " ");
    toFile(logUnit, line);
    return end;
}

// The log's close, which can still lose its last lines (a disk that
// refuses the last flush, an NFS server the close): that makes a run not
// failed so far a failed one, with the close's report.
void closeLog(LogEnd& end, ErrMsg& err)
{
    if (!end.open) return;
    // Handed to the disk before its close: the run deleted the earlier
    // file of its name when it made it, and a machine stop right after
    // the run must find the run's log whole, not an empty file.  A log on
    // a device that keeps nothing (EINVAL) has nothing to hand over.
    if (RecordFile* f = unitFile(end.unit); f != nullptr && !logLost()) {
        IoStatus st;
        if (!f->sync(st) && st.code != EINVAL) end.unsynced = st.message;
    }
    closeUnit(end.unit, "keep", err);
    end.closed = unitFile(end.unit) == nullptr;
}

// The terminal's line on the log, once its close is settled: whether the
// log took the run's lines.
void sayLogLine(const LogEnd& end, bool silent)
{
    if (!end.open || silent) return;
    const std::string quoted = "'" + end.name + "'";
    if (!end.unsynced.empty())
        say(" %%WARNING. Could not flush the log file " + quoted + " (" + end.unsynced +
            "): a machine stop now may leave it short.");
    if (logLost()) {
        say(" (Output was also written to the log file " + quoted + " until a write to it failed.)");
    } else if (!end.closed) {
        say(" (Output was also written to the log file " + quoted + ", but its close failed:");
        say("  it may lack the run's last lines.)");
    } else if (end.leads) {
        showFileName(0, "Output has also been written to log file", end.name, false);
    } else if (end.untold != 0) {
        say(" (Output was also written to the log file " + quoted +
            ", but this run cannot tell whether it is still the file it made there (" +
            std::generic_category().message(end.untold) + "): it is left as it is.)");
    } else {
        say(" (Output was also written to a log file " + quoted + ", but that name no longer leads to it:");
        say("  another run or process has removed or replaced it.)");
    }
}

void writeReport(ErrMsg& err)
{
    int on = 0;
    int unit = 0;
    ErrMsg step;
    zvrpt(on, unit, step);
    takeFailure(step, err);
    if (on == 0 || step.isError()) return;
    const Zvbas1& b = zvbas1();
    toFile(unit, b.programfullpathnameknown ? "Full path name of EXE known = yes" : "Full path name of EXE known = no");
    if (b.programfullpathnameknown) {
        std::string line = "Full path name of EXE = " + std::string(trimmedView(b.programfullpathname));
        if (line.size() > 1024) line.resize(1024);
        toFile(unit, line);
    }
    toFile(unit, b.currentdirectoryknown ? "Current directory known = yes" : "Current directory known = no");
    if (b.currentdirectoryknown) toFile(unit, "CurrentDirectory = " + std::string(trimmedView(b.currentdirectory)));
    toFile(unit, b.zvinternalerroroccurred ? "Internal error = yes" : "Internal error = no");
    toFile(unit, err.isError() ? "Status = error" : "Status = ok");
    if (err.isError()) {
        std::string line = "Error = " + err.trimmed();
        if (line.size() > 100) line.resize(100);
        toFile(unit, line);
    }
    closeUnit(unit, "keep", err);
}

}  // namespace

namespace {

std::string& noResultsReason()
{
    static std::string why;
    return why;
}

const bool kReasonReset = registerReset([] { noResultsReason().clear(); });

// A run without results: no staged file takes a name, and the work files
// it made go (closed first where still open on a unit).
void dropRunFiles()
{
    discardStagedFiles();
    for (const std::string& path : signalCleanupFiles()) {
        if (const int unit = unitOfOpenFile(path); unit != 0) {
            IoStatus ignored;
            if (!services::closeUnit(unit, false, ignored) && unitFile(unit) != nullptr)
                (void)services::closeUnit(unit, true, ignored);
        }
        (void)removeSignalCleanupFile(path);
    }
}

}  // namespace

int exitCodeFor(const ErrMsg& err, bool internalErrorOccurred)
{
    if (internalErrorOccurred) return 4;
    if (err.startsWith("E2")) return 2;
    if (err.isError()) return 1;
    return 0;
}

void zvstop(ErrMsg err)
{
    // A stop entered again from inside the stop (a report that fails while
    // the files are being closed) ends the process at once instead of
    // running the sequence a second time.
    int stopping = 0;
    zvistp(stopping);
    if (stopping != 0) exitProcess(exitCodeFor(err, zvbas1().zvinternalerroroccurred));
    zvsstp(1);
    // Background jobs of the run (servants) end before the run does, on
    // every way out, so that none is left running without its master; a
    // failed run keeps what they leave for inspection, and says so last.
    const std::string keptForInspection = stopRunningJobs(exitCodeFor(err, zvbas1().zvinternalerroroccurred) != 0);

    std::string policy = blanks(1);
    std::string occurred = blanks(1);
    zvdphs("m", policy, occurred, 0, err);

    reportArithmeticFlags(err);
    summariseArithmeticWarnings(err);
    closeInputFiles(err);
    takeOutputLoss(err);
    if (!noResultsReason().empty()) {
        say(" ");
        say(" (" + noResultsReason() + ")");
        dropRunFiles();
        say(" (This run has no results: the files from before it keep their names, and it has written no new");
        say("  or updated file. Its work files are deleted.)");
    } else {
        // The staged files the run's closers have not settled (a run that
        // ended before it closed its main files): the rename point, as
        // there.
        renameStagedOutputs(err);
    }
    settleChosenFile("?o", !err.isError(), "(Ran ok so deleting specified file)", err);
    settleChosenFile("?e", err.isError(), "(Ran with error so deleting specified file)", err);

    std::string letter = blanks(1);
    int logUnit = 0;
    int silent = 0;
    {
        // Every file of the run is settled: a late signal removes none,
        // and the run's journals go, in one step.  A start-up log the stop
        // deletes at its end (a run refused at its locks) holds the run's
        // lines until then: a signal from now on keeps it, and its line
        // says so.
        const CleanupSignalsBlocked settling;
        std::string logging = blanks(1);
        int unit = 0;
        ErrMsg quiet;
        zvlog(logging, unit, quiet);
        const std::string dropped = quiet.isError() ? std::string() : temporaryLogToDrop(logging, unit);
        forgetSignalCleanupFiles();
        if (!dropped.empty()) setSignalKeptLog(dropped);
    }
    {
        // These queries see the final message: a run that failed before its
        // command line was read has the silence flag still unset, which is
        // then reset quietly and the first error stands.
        ErrMsg step = err;
        zvlog(letter, logUnit, step);
        takeFailure(step, err);
        step = err;
        zvsil(silent, step);
        takeFailure(step, err);
        if (silent == 0 && letter == "l") {
            step.clear();
            zvslog(1, logUnit, "b", step);
            takeFailure(step, err);
        }
    }

    for (const std::string& line : runLockWarnings()) say(line);
    takeOutputLoss(err);
    // A run that has not failed holds the terminal's copy of its last lines
    // until the log has taken them: a write to the log that fails there
    // makes the run a failed one before the terminal has shown it ending
    // well.
    const bool holding = !err.isError() && (letter == "l" || letter == "b") && !logLost();
    if (holding) holdTerminalLines();
    say(" ");
    if (!keptForInspection.empty()) say(" (This failed run's " + keptForInspection + ".)");
    say(err.isError() ? kFailedEnd : kCompletedEnd);
    // A run that failed after its files took their final names (each whole)
    // says so: the folder holds its new results.
    if (err.isError() && stagedFilesTookFinalNames())
        say(" (Its files have their new names: each was written whole before the run failed.)");
    warningSummary(err);
    {
        const Zvbas1& b = zvbas1();
        ErrMsg step;
        zvrelaps(" Total elapsed time is:", " ", " ", " ", b.runstartyear, b.runstartdayno,
                 b.runstartsecondsno, step);
        takeFailure(step, err);
    }
    say(" ");
    LogEnd log = finishLog(letter, logUnit, err);
    // The log's close is settled before the terminal shows how the run
    // ended: a close that fails is reported first, as a lost write is.
    std::vector<std::string> lines;
    if (holding) lines = takeHeldTerminalLines();
    closeLog(log, err);
    if (holding) {
        if (outputLost() || !log.closed) {
            // The log lost some of them: the loss is reported first, and
            // the terminal shows the run ending with an error.
            takeOutputLoss(err);
            for (std::string& l : lines)
                if (l == " " + std::string(kCompletedEnd)) l = " " + std::string(kLostLastLines);
        }
        writeTerminalLines(lines);
    }
    sayLogLine(log, silent != 0);
    if (outputLost() && !err.isError()) {
        // The terminal lost one of the run's last lines: its files have
        // their names, but the run did not end well.
        takeOutputLoss(err);
        say(kLostLastLines);
    }
    writeReport(err);
    exitProcess(exitCodeFor(err, zvbas1().zvinternalerroroccurred));
}

void zvstopWithoutResults(std::string_view why)
{
    noResultsReason() = std::string(why);
    zvstop(ErrMsg{});
}

}  // namespace services
