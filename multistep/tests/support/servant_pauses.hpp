// The servant protocol's pauses in a test whose master runs in the test's
// process, a master's second shortened to `second` of real time.
//
// The fixed pauses (before a servant is started, before the first look for
// its Running file) are counted: how many a run makes depends on the run
// alone, so a test may give them a budget.  The polls are not counted: how
// many a run makes depends on how fast its servants work.  Two of them end
// as soon as what they wait for has happened rather than after the
// shortened second, because the protocol counts them: a look for a slot's
// Running file ends once the file is there, its servant has ended its run
// (its Finished file) or its process has, and a wait for the end of a
// servant that has finished ends once it has.  So no
// count of polls runs out however slow the machine is; a servant that
// never writes its Running file and never ends is a hang, which the test
// runner's own limit reports.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "blocks/mslave.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"

namespace multistep::testing {

class ServantPauses {
public:
    explicit ServantPauses(std::chrono::milliseconds second) : second_(second) {}

    // The hook to install (services::setSleepHook); it refers to this
    // object, which must outlive the run.
    services::SleepHook hook()
    {
        return [this](std::int32_t seconds, const services::Pause& pause) { take(seconds, pause); };
    }

    // The seconds the fixed pauses asked for so far, and that in the
    // shortened time.
    [[nodiscard]] std::int64_t fixedSeconds() const { return fixed_; }
    [[nodiscard]] std::chrono::milliseconds fixedTime() const { return second_ * fixed_; }
    void clear() { fixed_ = 0; }

private:
    static bool ended(std::int64_t pid)
    {
        if (pid <= 0) return true;
        // WNOWAIT leaves the servant to the master, which reaps it.
        siginfo_t info{};
        info.si_pid = 0;
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
        return info.si_pid == static_cast<pid_t>(pid);
    }

    static void until(const auto& done)
    {
        while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void take(std::int32_t seconds, const services::Pause& pause)
    {
        const bool slotKnown = pause.slot >= 1 && pause.slot <= 3;
        const auto index = static_cast<std::size_t>(slotKnown ? pause.slot - 1 : 0);
        const std::int64_t pid = blocks::mslave().slaveprocesshandle[index];
        switch (pause.kind) {
        case services::PauseKind::Fixed:
            fixed_ += seconds;
            break;
        case services::PauseKind::AwaitRunning:
            if (slotKnown) {
                const std::string running = services::trimmed(blocks::mslave().slave[index].runningfile);
                const std::string finished = services::trimmed(blocks::mslave().slave[index].finishedfile);
                until([&] {
                    std::error_code ec;
                    return std::filesystem::exists(running, ec) || std::filesystem::exists(finished, ec) || ended(pid);
                });
                return;
            }
            break;
        case services::PauseKind::AwaitEnd:
            if (slotKnown) {
                until([&] { return ended(pid); });
                return;
            }
            break;
        case services::PauseKind::AwaitServant:
        case services::PauseKind::Retry:
            break;
        }
        std::this_thread::sleep_for(second_ * seconds);
    }

    std::chrono::milliseconds second_;
    std::int64_t fixed_ = 0;
};

}  // namespace multistep::testing
