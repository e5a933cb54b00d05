#include "services/linewriter.hpp"

#include <cerrno>
#include <cstring>
#include <string>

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
    if (!file->writeLine(line, st)) return false;
    // The log is what a user reads while a long run goes on and after one
    // that was killed: each of its lines reaches the file at once.
    if (unit == zvrun().integer(3)) return file->flush(st);
    return true;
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
    zvtowe("t", 0, "x", "  **ERROR during write to unit *");
    zvtowe("t", 0, "x", "     (IOSTAT value is " + rightJustified12(status) + ".)");
    noteIoMessage(status, {});
    zvtios(status);
    RoutineTrace{"ZVTOW"}.fail("E-WRITE ERROR in ZVTOW ", err);
}

void reportUnitWriteFailure(int unit, const IoStatus& st, ErrMsg& err)
{
    const int status = st.code != 0 ? st.code : EIO;
    zvtowe("f", 0, "a", "  ** ERROR during write to unit number " + rightJustified12(unit));
    zvtowe("t", 0, "x", " ");
    zvtowe("t", 0, "x", " ?? Is the disk full?");
    zvtowe("f", 0, "a", "     (IOSTAT value is " + rightJustified12(status) + ".)");
    zvtun(unit);
    noteIoMessage(status, st.message);
    zvtios(status);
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
            errno = 0;
            if (!terminalWrite(formed(m, clean))) {
                reportTerminalWriteFailure(errno != 0 ? errno : EIO, err);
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
        if (s == 'n' || s == 'b') (void)terminalWrite(line);
        if (s == 'b' || s == 'l') (void)writeToUnit(zvrun().integer(3), line, st);
    }
    if (toUnit) (void)writeToUnit(unit, line, st);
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
