#include "services/linewriter.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace services {
namespace {

// Longest terminal line the cleaning copy takes.
constexpr std::size_t kMaxTerminalLine = 4096;

char letterOf(std::string_view s) { return s.empty() ? ' ' : s[0]; }

std::string formed(char mode, std::string_view text)
{
    if (mode == 'x') return " " + std::string(text);
    return std::string(text);
}

std::string rightJustified12(long long n)
{
    std::string s = std::to_string(n);
    if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
    return s;
}

// A write to the terminal or to the log that failed.  A user learns what a
// run did from one of the two, so a run that lost a line of either cannot
// end as a success: the stop turns such a run into a failed one.  The lost
// stream is not written again (a report of the failure would write to it
// and fail once more): a lost log's lines are dropped, a lost terminal's
// go to the standard error stream, so that the run does not go on silent.
struct LostStream {
    bool lost = false;
    bool reported = false;
    int status = 0;
    std::string message;
    int unit = 0;
    const RecordFile* file = nullptr;
    std::string name;
};

struct OutputFaults {
    LostStream terminal;
    LostStream log;
    // The terminal's lines waiting while held, each as it would be written.
    bool holding = false;
    std::vector<std::string> held;
};

OutputFaults& outputFaults()
{
    static OutputFaults f;
    return f;
}

const bool kFaultsReset = registerReset([] { outputFaults() = OutputFaults{}; });

std::string statusText(int status, std::string_view message)
{
    return message.empty() ? std::string(std::strerror(status)) : std::string(message);
}

// The log unit's file, while the unit that lost a line is still the log.
[[nodiscard]] bool isLostLog(int unit, const RecordFile* file)
{
    const LostStream& l = outputFaults().log;
    return l.lost && unit == l.unit && file == l.file && unit == zvrun().integer(3);
}

// A terminal line: to standard output, or to the standard error stream
// once standard output is lost.
[[nodiscard]] bool writeTerminalLine(std::string_view line)
{
    OutputFaults& f = outputFaults();
    if (f.holding) {
        f.held.emplace_back(line);
        return true;
    }
    if (f.terminal.lost) {
        (void)errorWrite(line);
        return true;
    }
    errno = 0;
    if (terminalWrite(line)) return true;
    f.terminal.lost = true;
    f.terminal.status = errno != 0 ? errno : EIO;
    return false;
}

// Unit 0 is the standard error stream; units 51..290 write through the
// record file attached to their table entry.
[[nodiscard]] bool writeToUnit(int unit, std::string_view line, IoStatus& st)
{
    if (unit == 0) {
        errno = 0;
        if (errorWrite(line)) return true;
        st = ioStatusFromErrno(errno != 0 ? errno : EIO);
        return false;
    }
    if (unit < kFirstUnit || unit > kLastUnit) {
        st = ioStatusFromErrno(EBADF);
        return false;
    }
    const auto& file = zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file;
    if (!file) {
        st = ioStatusFromErrno(EBADF);
        return false;
    }
    if (isLostLog(unit, file.get())) return true;
    // The log is what a user reads while a long run goes on and after one
    // that was killed: each of its lines reaches the file at once.
    const bool isLog = unit == zvrun().integer(3);
    if (file->writeLine(line, st) && (!isLog || file->flush(st))) return true;
    if (isLog) {
        LostStream& l = outputFaults().log;
        if (!l.lost) {
            l = LostStream{};
            l.lost = true;
            l.status = st.code != 0 ? st.code : EIO;
            l.message = st.message;
            l.unit = unit;
            l.file = file.get();
            std::string access;
            (void)inquireUnit(unit, l.name, access);
        }
    }
    return false;
}

// Keeps the run time's text of the failed write where the error-text display
// finds it.
void noteIoMessage(int status, std::string_view message)
{
    if (!message.empty()) assign(zvbas1().iomsgstring, message);
    else assign(zvbas1().iomsgstring, std::strerror(status));
}

void reportTerminalWriteFailure(int status, ErrMsg& err)
{
    outputFaults().terminal.reported = true;
    zvtowe("t", 0, "x", "  **ERROR during write to unit *");
    zvtowe("t", 0, "x", "     (IOSTAT value is " + rightJustified12(status) + ".)");
    noteIoMessage(status, {});
    zvtios(status);
    zvtowe("t", 0, "x", " (The terminal (standard output) cannot be written: the run's further lines go to the error stream.)");
    RoutineTrace{"ZVTOW"}.fail("E-WRITE ERROR in ZVTOW ", err);
}

void reportUnitWriteFailure(int unit, const IoStatus& st, ErrMsg& err)
{
    const int status = st.code != 0 ? st.code : EIO;
    LostStream& l = outputFaults().log;
    const bool log = l.lost && unit == l.unit;
    if (log) l.reported = true;
    zvtowe("f", 0, "a", "  ** ERROR during write to unit number " + rightJustified12(unit));
    zvtowe("t", 0, "x", " ");
    zvtowe("t", 0, "x", " ?? Is the disk full?");
    zvtowe("f", 0, "a", "     (IOSTAT value is " + rightJustified12(status) + ".)");
    zvtun(unit);
    noteIoMessage(status, st.message);
    zvtios(status);
    if (log) {
        // The terminal may be in a file the user never reads: the cause
        // goes to the error stream as well.
        zvtowe("f", 0, "a", "  " + statusText(status, st.message));
        zvtowe("t", 0, "x", " (The log file '" + l.name + "' cannot be written: it lacks the run's lines from here on.)");
    }
    RoutineTrace{"ZVTOW"}.fail("E-WRITE ERROR in ZVTOW ", err);
}

// The width checks of a log or unit line, then the write.
void writeChecked(int unit, char mode, std::string_view body, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOW"};
    int width = 0;
    zvwide(unit, width, err);
    if (kTrace.failed(err)) return;
    if (width < 2) {
        kTrace.internal("E - Output line length too short", err);
        return;
    }
    const int usable = mode == 'x' ? width - 1 : width;
    if (static_cast<long long>(body.size()) > usable) {
        kTrace.internal("E - Character string too long", err);
        return;
    }
    IoStatus st;
    if (!writeToUnit(unit, formed(mode, body), st)) {
        reportUnitWriteFailure(unit, st, err);
        return;
    }
}

}  // namespace

void zvtow(std::string_view dest, int unit, std::string_view mode, std::string_view text, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOW"};
    bool toTerminal = false;
    bool toUnit = false;
    switch (letterOf(dest)) {
    case 't': toTerminal = true; break;
    case 'f': toUnit = true; break;
    case 'b': toTerminal = toUnit = true; break;
    case 'u': (unit == 0 ? toTerminal : toUnit) = true; break;
    default: kTrace.internal("E-Unexpected ACT", err); return;
    }
    const char m = letterOf(mode);
    if (m != 'a' && m != 'x') {
        kTrace.internal("E-Unexpected SPACE", err);
        return;
    }
    if (toUnit) {
        int connected = 0;
        zvflatun(unit, 1, "internal", connected, err);
        if (kTrace.failed(err)) return;
        if (connected == 0) return;
    }
    const std::string_view body = text.substr(0, sigLen(text));

    if (toTerminal) {
        std::string setting(1, ' ');
        int logUnit = 0;
        zvlog(setting, logUnit, err);
        if (kTrace.failed(err)) return;
        if (body.size() > kMaxTerminalLine) {
            ErrMsg own;
            zvto1(" N1=%i", " ", static_cast<std::int32_t>(body.size()), own);
            kTrace.internal("E-TempString is too short", err);
            return;
        }
        // Control characters would upset the terminal and hide the line in
        // the log: they show as "?" and are counted for the engine's report.
        std::string clean(body.size(), ' ');
        int found = 0;
        int firstPos = 0;
        int count = 0;
        zvrmcc2(body, "", "", '?', 1, clean, found, firstPos, count, err);
        if (kTrace.failed(err)) return;
        zvtoxx().count += count;
        const char s = setting[0];
        if (s == 'n' || s == 'b') {
            if (!writeTerminalLine(formed(m, clean))) {
                reportTerminalWriteFailure(outputFaults().terminal.status, err);
                return;
            }
        }
        if (s == 'l' || s == 'b') {
            writeChecked(logUnit, m, clean, err);
            if (err.isError()) return;
        }
    }
    if (toUnit) {
        // Units receive the text as it is: control characters are data there.
        writeChecked(unit, m, body, err);
    }
}

void zvtowe(std::string_view dest, int unit, std::string_view mode, std::string_view text)
{
    bool toTerminal = false;
    bool toUnit = false;
    switch (letterOf(dest)) {
    case 't': toTerminal = true; break;
    case 'f': toUnit = true; break;
    case 'u': (unit == 0 ? toTerminal : toUnit) = true; break;
    default: return;
    }
    const char m = letterOf(mode);
    if (m != 'a' && m != 'x') return;
    const std::size_t len = sigLen(text);
    const std::string line = formed(m, len == 0 ? std::string_view(" ") : text.substr(0, len));
    IoStatus st;
    if (toTerminal) {
        const char s = zvrun().flag(19);
        // This writer reports nothing: a line that cannot be written is lost.
        if (s == 'n' || s == 'b') (void)writeTerminalLine(line);
        if (s == 'b' || s == 'l') (void)writeToUnit(zvrun().integer(3), line, st);
    }
    if (toUnit) (void)writeToUnit(unit, line, st);
}

void holdTerminalLines() { outputFaults().holding = true; }

std::vector<std::string> takeHeldTerminalLines()
{
    OutputFaults& f = outputFaults();
    f.holding = false;
    std::vector<std::string> lines;
    lines.swap(f.held);
    return lines;
}

void writeTerminalLines(const std::vector<std::string>& lines)
{
    // Each written as a line of the terminal is, a lost terminal's to the
    // error stream, the one whose write failed too: nothing held is lost
    // unseen.  The loss is taken where the run ends.
    for (const std::string& line : lines)
        if (!writeTerminalLine(line)) (void)errorWrite(line);
}

bool outputLost() { return outputFaults().terminal.lost || outputFaults().log.lost; }

bool logLost() { return outputFaults().log.lost; }

void takeOutputLoss(ErrMsg& err)
{
    OutputFaults& f = outputFaults();
    // Each report sets the message, unless an earlier failure holds it.
    ErrMsg own;
    if (f.terminal.lost && !f.terminal.reported) reportTerminalWriteFailure(f.terminal.status, err.isError() ? own : err);
    if (f.log.lost && !f.log.reported) {
        IoStatus st;
        st.code = f.log.status;
        st.message = f.log.message;
        reportUnitWriteFailure(f.log.unit, st, err.isError() ? own : err);
    }
    if (!outputLost() || err.isError()) return;
    RoutineTrace{"ZVTOW"}.fail("E-WRITE ERROR in ZVTOW ", err);
}

void zvwide(int unit, int& width, ErrMsg& err)
{
    int w = unit;
    zvunit("width", w, err);
    if (err.isError()) {
        RoutineTrace{"ZVWIDE"}.trace();
        return;
    }
    width = w;
}

}  // namespace services
