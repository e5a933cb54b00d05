#include "services/core/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace services {
namespace {

[[nodiscard]] bool stdoutWrite(std::string_view line)
{
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return false;
    return std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

[[nodiscard]] bool stderrWrite(std::string_view line)
{
    if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size()) return false;
    return std::fputc('\n', stderr) != EOF;
}

[[nodiscard]] bool stdinRead(std::string& line)
{
    if (!std::getline(std::cin, line)) return false;
    return true;
}

// Seconds and nanoseconds apart, never one count of nanoseconds, which
// 64 bits hold only up to the year 2262.
ClockReading systemClock()
{
    ClockReading r;
    timespec now{};
    std::tm tm{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &tm) == nullptr) {
        r.ok = false;
        return r;
    }
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    return r;
}

struct Platform {
    LineSink terminal = stdoutWrite;
    LineSink error = stderrWrite;
    LineSource input = stdinRead;
    ExitHook exitHook;
    ClockSource clock = systemClock;
};

Platform& platform()
{
    static Platform p;
    return p;
}

}  // namespace

void setTerminalSink(LineSink sink) { platform().terminal = sink ? std::move(sink) : stdoutWrite; }
void setErrorSink(LineSink sink) { platform().error = sink ? std::move(sink) : stderrWrite; }
void setTerminalSource(LineSource source) { platform().input = source ? std::move(source) : stdinRead; }
void setExitHook(ExitHook hook) { platform().exitHook = std::move(hook); }
void setClock(ClockSource clock) { platform().clock = clock ? std::move(clock) : systemClock; }
void resetPlatform() { platform() = Platform{}; }

bool terminalWrite(std::string_view line) { return platform().terminal(line); }
bool errorWrite(std::string_view line) { return platform().error(line); }
bool terminalRead(std::string& line) { return platform().input(line); }

void exitProcess(int code)
{
    std::fflush(stdout);
    if (platform().exitHook) platform().exitHook(code);
    std::exit(code);
}

ClockReading readClock() { return platform().clock(); }

}  // namespace services
