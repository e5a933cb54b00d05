// The process's contact with its surroundings, behind seams that tests replace:
//
//   - terminal: every line meant for standard output goes to the terminal
//     sink (default: stdout).  The line arrives without its line end.
//   - error stream: lines for standard error (default: stderr).
//   - terminal input: one line at a time (default: stdin); false at end.
//   - exit: the process ends through exitProcess, which calls the exit hook
//     (default: std::exit).  A test hook throws, so a test can catch the
//     code; a hook that returns is followed by std::exit.
//   - clock: one reading of date and time of day (default: the system clock
//     in local time); one reading serves a whole stamp so date and time
//     never come from two different days.
//
// Resetting restores every default.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace services {

using LineSink = std::function<bool(std::string_view line)>;   // false: the write failed
using LineSource = std::function<bool(std::string& line)>;     // false: end of input
using ExitHook = std::function<void(int code)>;

struct ClockReading {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool ok = true;  // false when the system could not give the time
};
using ClockSource = std::function<ClockReading()>;

void setTerminalSink(LineSink sink);
void setErrorSink(LineSink sink);
void setTerminalSource(LineSource source);
void setExitHook(ExitHook hook);
void setClock(ClockSource clock);
void resetPlatform();

// Writes one line to standard output / standard error; false when it failed
// (errno then tells why).
[[nodiscard]] bool terminalWrite(std::string_view line);
[[nodiscard]] bool errorWrite(std::string_view line);
// Reads one line from the terminal without its line end; false at end of input.
[[nodiscard]] bool terminalRead(std::string& line);
[[noreturn]] void exitProcess(int code);
ClockReading readClock();

// The exception a test exit hook throws (see ExitCatcher in tests).
struct ProcessExit {
    int code;
};

}  // namespace services
